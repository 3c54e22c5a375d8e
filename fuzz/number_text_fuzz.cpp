// The text shortcuts against the ways they stand for: put_scaled_decimal
// against reading the double, multiplying and printf's digits, for every
// mode the programs use, and read_clock_fields against read_integer at each
// column. The input is the text, followed in the buffer by the rest of an
// input line or by nothing, so the 16-byte reads meet both.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "clock_fields.h"
#include "decimal_reading.h"
#include "fixed_writing.h"
#include "fuzz_checks.h"
#include "number_oracles.h"
#include "scaled_decimal.h"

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
    const std::string want = oracles::scaled_by_double(text, m.power, m.width, m.precision, m.zero_fill);
    if (oracles::scaled_text(track::put_scaled_decimal, text, m.power, m.width, m.precision, m.zero_fill) != want) {
      fuzz::violated("put_scaled_decimal differs from the double computation", text);
    }
    if (oracles::scaled_text(track::put_scaled_decimal_plain, text, m.power, m.width, m.precision, m.zero_fill) !=
        want) {
      fuzz::violated("the plain put_scaled_decimal differs from the double computation", text);
    }
  }
}

void check_decimal(std::string_view text) {
  const double fast = track::read_decimal(text);
  const double plain = track::read_decimal_plain(text);
  if (!(fast == plain || (fast != fast && plain != plain)) || std::signbit(fast) != std::signbit(plain)) {
    fuzz::violated("the decimal-reading twins differ", text);
  }
}

void check_clock(std::string_view text) {
  track::ClockFields fields{};
  track::ClockFields plain_fields{};
  const bool read = track::read_clock_fields(text, fields);
  if (track::read_clock_fields_plain(text, plain_fields) != read) fuzz::violated("the clock-field twins differ", text);
  if (!read) return;
  if (std::memcmp(&fields, &plain_fields, sizeof fields) != 0) fuzz::violated("the clock-field twins differ", text);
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
  check_decimal(text);
  check_decimal(line);
  check_clock(line);
  return 0;
}
