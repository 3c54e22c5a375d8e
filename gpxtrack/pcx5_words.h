// The blank-separated words of a PCX5 record, for the readers of its
// records and the reading stage's T records alike.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <string_view>

#include "byte_scans.h"

namespace gpxtrack {

// The blank-separated words of a text, as many as fit. Sixteen bytes at a
// time, by where blanks start and end: the reading stage splits every T
// record, and byte by byte that took a third of its time. The tail of the
// text, short of sixteen bytes, is scanned byte by byte: nothing behind the
// text is read.
template <std::size_t count>
std::size_t split_words(std::string_view text, std::array<std::string_view, count>& words) {
  constexpr unsigned all_bits = (1U << track::scan_width) - 1;
  std::size_t found = 0;
  bool in_word = false;
  std::size_t start = 0;
  for (std::size_t at = 0; at < text.size(); at += track::scan_width) {
    const std::size_t left = text.size() - at;
    unsigned blanks = 0;
    if (left >= track::scan_width) {
      blanks = track::equal_bits(text.data() + at, ' ');
    } else {
      // Past the text's end counts as blank, which ends its last word.
      for (std::size_t i = 0; i < left; ++i) blanks |= (text[at + i] == ' ' ? 1U : 0U) << i;
      blanks |= all_bits & ~((1U << left) - 1);
    }
    // Where a byte differs from the one before it (before the first, a blank).
    unsigned edges = (blanks ^ ((blanks << 1) | (in_word ? 0U : 1U))) & all_bits;
    for (; edges != 0; edges &= edges - 1) {
      const std::size_t edge = at + static_cast<std::size_t>(std::countr_zero(edges));
      if (!in_word) {
        start = edge;
      } else {
        words[found++] = text.substr(start, edge - start);
        if (found == count) return found;
      }
      in_word = !in_word;
    }
  }
  // A text of whole scans may end inside its last word.
  if (in_word) words[found++] = text.substr(start);
  return found;
}

}  // namespace gpxtrack
