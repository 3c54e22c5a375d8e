// The test of a decimal digit, under both the number reading and the 16-byte
// scans, so that neither header includes the other for it.
#pragma once

namespace track {

inline bool is_decimal_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

}  // namespace track
