// The text shortcuts against the ways they stand for: put_scaled_decimal
// against reading the double, multiplying and printf's digits, for every
// mode the programs use, and read_clock_fields against read_integer at each
// column. The input is the text, followed in the buffer by the rest of an
// input line or by nothing, so the 16-byte reads meet both.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "number_text.h"

namespace {

struct Mode {
  int power, width, precision;
  bool zero_fill;
};
// pcxtrack's three, dmslist's seconds, and the ends of the precisions.
constexpr Mode modes[] = {{0, 3, 7, true},  {2, 5, 5, true},  {4, 7, 3, true},
                          {0, 6, 5, false}, {0, 0, 0, false}, {3, 12, 9, true}};

void check_scaled(std::string_view text) {
  for (const Mode& m : modes) {
    char got[track::fixed_text_capacity];
    char want[track::fixed_text_capacity];
    const char* const got_end = track::put_scaled_decimal(got, text, m.power, m.width, m.precision, m.zero_fill);
    const double value = track::read_decimal(text) * std::pow(10.0, m.power);
    const char* const want_end = track::put_fixed(want, value, m.width, m.precision, m.zero_fill);
    if (std::string_view(got, static_cast<std::size_t>(got_end - got)) !=
        std::string_view(want, static_cast<std::size_t>(want_end - want))) {
      fuzz::violated("put_scaled_decimal differs from the double computation", text);
    }
  }
}

void check_clock(std::string_view text) {
  track::ClockFields fields{};
  if (!track::read_clock_fields(text, fields)) return;
  const std::size_t columns[] = {0, 3, 6, 11, 14, 17};
  const int values[] = {fields.month, fields.day, fields.year, fields.hour, fields.minute, fields.second};
  for (std::size_t f = 0; f < 6; ++f) {
    if (values[f] != track::read_integer(text.substr(columns[f]))) {
      fuzz::violated("read_clock_fields differs from read_integer", text);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  check_scaled(text);
  check_clock(text);
  const std::string line = text + ",07/01/2004,00:00:00,1,07/01/2004,00:00:00,1";
  check_scaled(line);
  check_clock(line);
  return 0;
}
