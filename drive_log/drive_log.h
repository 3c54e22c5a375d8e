// Decoding of the drive log: big-endian fields at fixed offsets, the NYP
// trailer, directory entries, position records, and the tests that decide
// which records become track points. Bytes in, values out; the converter
// decides what to write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "jst_shift.h"
#include "wild_point.h"

namespace drive_log {

constexpr std::uint32_t be32(const unsigned char* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]};
}

// The trailer: the last 44 bytes of an NYP file.
inline constexpr std::size_t trailer_size = 44;
inline constexpr std::size_t trailer_directory_offset = 4;   // 4 bytes: be32 offset of the first entry
inline constexpr std::size_t trailer_signature_offset = 32;  // 12 bytes: the signature
inline constexpr std::string_view nyp_signature = "SONY ITC NYP";

// A block directory entry.
inline constexpr std::size_t entry_size = 16;
inline constexpr std::size_t entry_tag_offset = 2;    // 4 bytes: "D1!!" for a log block
inline constexpr std::size_t entry_block_offset = 6;  // 4 bytes: be32 offset of the block
inline constexpr std::size_t entry_end_offset = 10;   // 4 bytes: be32, zero ends the directory
inline constexpr std::string_view log_block_tag = "D1!!";

// A log block header: the head, the first text, the middle, the second
// text, the record count. The texts' lengths move everything behind them.
inline constexpr std::size_t block_head_size = 10;
// 0: 2 bytes, be16, not used; 2: 4 bytes, be32, not used
inline constexpr std::size_t block_first_length_offset = 6;  // 4 bytes: be32 length of the first text
inline constexpr std::size_t block_middle_size = 49;
// 0: 44 bytes, eleven words not interpreted; 44: 1 byte not interpreted
inline constexpr std::size_t block_second_length_offset = 45;  // 4 bytes: be32 length of the second text
inline constexpr std::size_t block_count_size = 4;             // be32 number of records that follow

// A position record.
inline constexpr std::size_t record_size = 26;
inline constexpr std::size_t record_longitude_offset = 0;  // 4 bytes: binary angle
inline constexpr std::size_t record_latitude_offset = 4;   // 4 bytes: binary angle
inline constexpr std::size_t record_time_offset = 16;      // 4 bytes: seconds since 1970, UTC

// A block text keeps this many bytes and a terminating zero.
inline constexpr std::size_t text_capacity = 127;

// 2^32 units make 360 degrees; one degree is taken as 2^32 / 360 truncated,
// which factors as 3133 x 3808 so the fraction of a second needs no 64 bits.
inline constexpr std::uint32_t binary_units_per_degree = 11930464;
inline constexpr std::uint32_t units_factor_low = 3133;
inline constexpr std::uint32_t units_factor_high = 3808;

inline constexpr std::uint32_t time_floor = 315532800;      // 1980-01-01 00:00:00
inline constexpr std::uint32_t latitude_min = 238609280;    // 20 degrees
inline constexpr std::uint32_t latitude_max = 572662272;    // 48 degrees
inline constexpr std::uint32_t longitude_min = 1431655680;  // 120 degrees
inline constexpr std::uint32_t longitude_max = 1789569600;  // 150 degrees
inline constexpr std::uint32_t speed_limit = 107264;        // units per second, about 32.4 arc-seconds
inline constexpr std::int32_t segment_gap_seconds = 3;
inline constexpr std::uint32_t latitude_fraction_scale = 100000;    // 5 digits
inline constexpr std::uint32_t longitude_fraction_scale = 1000000;  // 6 digits

struct DriveRecord {
  std::uint32_t longitude;
  std::uint32_t latitude;
  std::uint32_t time;  // seconds since 1970, UTC
};

inline DriveRecord decode_record(const unsigned char* record) {
  return DriveRecord{be32(record + record_longitude_offset), be32(record + record_latitude_offset),
                     be32(record + record_time_offset)};
}

enum class Verdict { accepted, bad_time, bad_latitude, bad_longitude };

// What a block remembers of its last written point.
struct BlockState {
  std::uint32_t previous_time = 0;  // shifted
  std::uint32_t previous_latitude = 0;
  std::uint32_t previous_longitude = 0;
  bool has_previous = false;
  bool pending = true;  // the next written point starts a segment
};

struct Judgement {
  Verdict verdict;
  std::uint32_t shifted_time;  // UTC + 9 hours, modulo 2^32
  bool segment_start;
};

// Tests a record against the last written point of its block, in the
// converter's order. An accepted record becomes the last written point; a
// rejected one makes the next written point start a segment.
Judgement judge_record(BlockState& block, const DriveRecord& record);

// The record's place in degrees and its time as a neighbour for the
// wild-point rule, where the record tests' windows hold it (not before 1980,
// latitude 20-48, longitude 120-150); none outside them, for a record they
// refuse on its own (a zeroed one, say) can vouch for no other.
inline std::optional<track::TimedPlace> witness_place(const DriveRecord& record) {
  const std::uint32_t shifted = record.time + static_cast<std::uint32_t>(track::jst_offset_seconds);
  if (shifted < time_floor || record.latitude < latitude_min || record.latitude > latitude_max ||
      record.longitude < longitude_min || record.longitude > longitude_max) {
    return std::nullopt;
  }
  // A product, not the quotient the documents write: the rule needs no last bit, and the walk pays for every record.
  constexpr double degrees_per_unit = 1.0 / binary_units_per_degree;
  return track::TimedPlace{record.latitude * degrees_per_unit, record.longitude * degrees_per_unit, record.time};
}

struct DmsAngle {
  std::uint32_t degrees;
  std::uint32_t minutes;
  std::uint32_t seconds;
  std::uint32_t fraction;  // of a second, in units of 1 / scale
};

// Degrees, minutes, seconds and fraction of a binary angle by unsigned
// 32-bit integer arithmetic; no step exceeds 2^32 - 1.
constexpr DmsAngle dms_from_units(std::uint32_t units, std::uint32_t scale) {
  const std::uint32_t degrees = units / binary_units_per_degree;
  const std::uint32_t r1 = units % binary_units_per_degree * 60;
  const std::uint32_t r2 = r1 % binary_units_per_degree * 60;
  const std::uint32_t x = r2 % binary_units_per_degree;
  return DmsAngle{degrees, r1 / binary_units_per_degree, r2 / binary_units_per_degree,
                  x / units_factor_low * scale / units_factor_high};
}

}  // namespace drive_log
