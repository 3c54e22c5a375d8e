// How many position records a walk through a drive log reads whole, found
// straight from the layout of the bytes in memory: what the drive-log fuzz
// targets hold the programs' points and warnings to.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "drive_log.h"

namespace fuzz {

// The layout's sizes and offsets as signed file positions.
constexpr std::int64_t at(std::size_t place) { return static_cast<std::int64_t>(place); }

class RecordCount {
 public:
  RecordCount(const std::uint8_t* data, std::size_t size) : data_(data), size_(static_cast<std::int64_t>(size)) {}

  std::uint64_t of_drivelog() {
    block(0);
    return records_;
  }

  std::uint64_t of_nyp() {
    using namespace drive_log;
    const std::int64_t trailer = size_ - static_cast<std::int64_t>(trailer_size);
    if (trailer < 0 || text_at(trailer + at(trailer_signature_offset), nyp_signature.size()) != nyp_signature) return 0;
    std::uint32_t directory = 0;
    word(trailer + at(trailer_directory_offset), directory);
    // A seek before the start of the file ends the walk, whatever lies at the fields' own places.
    const std::int64_t first_entry = offset(directory);
    if (first_entry < 0) return records_;
    for (std::int64_t entry = first_entry;; entry += at(entry_size)) {
      std::uint32_t end = 0;
      std::uint32_t block_offset = 0;
      if (!word(entry + at(entry_end_offset), end) || end == 0) break;
      if (text_at(entry + at(entry_tag_offset), log_block_tag.size()) != log_block_tag) continue;
      word(entry + at(entry_block_offset), block_offset);
      if (!block(offset(block_offset))) break;
    }
    return records_;
  }

 private:
  static std::int64_t offset(std::uint32_t value) { return static_cast<std::int32_t>(value); }

  bool holds(std::int64_t place, std::size_t length) const {
    return place >= 0 && place + static_cast<std::int64_t>(length) <= size_;
  }

  std::string_view text_at(std::int64_t place, std::size_t length) const {
    if (!holds(place, length)) return {};
    return {reinterpret_cast<const char*>(data_ + place), length};
  }

  bool word(std::int64_t place, std::uint32_t& value) const {
    if (!holds(place, 4)) return false;
    value = drive_log::be32(data_ + place);
    return true;
  }

  // Adds the block's whole records; false where the walk stops in it.
  bool block(std::int64_t start) {
    using namespace drive_log;
    std::uint32_t first_length = 0;
    std::uint32_t second_length = 0;
    std::uint32_t count = 0;
    if (start < 0 || !word(start + at(block_first_length_offset), first_length)) return false;
    const std::int64_t middle = start + at(block_head_size) + first_length;
    if (!word(middle + at(block_second_length_offset), second_length)) return false;
    const std::int64_t count_at = middle + at(block_middle_size) + second_length;
    if (!word(count_at, count)) return false;
    const std::int64_t whole = (size_ - count_at - at(block_count_size)) / at(record_size);
    records_ += std::min<std::uint64_t>(count, static_cast<std::uint64_t>(whole));
    return whole >= std::int64_t{count};
  }

  const std::uint8_t* data_;
  std::int64_t size_;
  std::uint64_t records_ = 0;
};

}  // namespace fuzz
