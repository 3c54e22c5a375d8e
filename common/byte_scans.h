// Scans over 16 bytes at a time, each beside the plain loop it stands for;
// the plain one alone where SSE2 is missing or a portable build asks for it.
// Included only by the few files whose hot loops use them.
#pragma once

#include <bit>
#include <cstddef>

#include "decimal_digit.h"

#if defined(__SSE2__) && !defined(TRACK_PORTABLE)
#include <emmintrin.h>
#define TRACK_SSE2_SCANS 1
#endif

namespace track {

// A scan reads all 16 bytes at its pointer; callers make sure they are there.
inline constexpr std::size_t scan_width = 16;

// Bit i set where byte i of the 16 passes the test.
template <typename Test>
unsigned plain_bits(const char* bytes, Test test) {
  unsigned bits = 0;
  for (std::size_t i = 0; i < scan_width; ++i) bits |= (test(bytes[i]) ? 1U : 0U) << i;
  return bits;
}

inline unsigned plain_digit_bits(const char* bytes) { return plain_bits(bytes, is_decimal_digit); }
inline unsigned plain_equal_bits(const char* bytes, char wanted) {
  return plain_bits(bytes, [wanted](char c) { return c == wanted; });
}

// Bit i set where byte i of the 16 equals byte i of the pattern.
inline unsigned plain_pattern_bits(const char* bytes, const char* pattern) {
  unsigned bits = 0;
  for (std::size_t i = 0; i < scan_width; ++i) bits |= (bytes[i] == pattern[i] ? 1U : 0U) << i;
  return bits;
}

// The first `wanted` in [p, end), or end.
inline const char* plain_find(const char* p, const char* end, char wanted) {
  while (p < end && *p != wanted) ++p;
  return p;
}

#if defined(TRACK_SSE2_SCANS)
inline unsigned sse2_digit_bits(const char* bytes) {
  const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i values = _mm_sub_epi8(chars, _mm_set1_epi8('0'));
  const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
  return static_cast<unsigned>(_mm_movemask_epi8(digits));
}

inline unsigned sse2_equal_bits(const char* bytes, char wanted) {
  const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chars, _mm_set1_epi8(wanted))));
}

inline unsigned sse2_pattern_bits(const char* bytes, const char* pattern) {
  const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i wanted = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chars, wanted)));
}

inline const char* sse2_find(const char* p, const char* end, char wanted) {
  for (; end - p >= static_cast<std::ptrdiff_t>(scan_width); p += scan_width) {
    const unsigned hits = sse2_equal_bits(p, wanted);
    if (hits != 0) return p + std::countr_zero(hits);
  }
  return plain_find(p, end, wanted);
}
#endif

inline unsigned digit_bits(const char* bytes) {
#if defined(TRACK_SSE2_SCANS)
  return sse2_digit_bits(bytes);
#else
  return plain_digit_bits(bytes);
#endif
}

inline unsigned equal_bits(const char* bytes, char wanted) {
#if defined(TRACK_SSE2_SCANS)
  return sse2_equal_bits(bytes, wanted);
#else
  return plain_equal_bits(bytes, wanted);
#endif
}

inline unsigned pattern_bits(const char* bytes, const char* pattern) {
#if defined(TRACK_SSE2_SCANS)
  return sse2_pattern_bits(bytes, pattern);
#else
  return plain_pattern_bits(bytes, pattern);
#endif
}

inline const char* find_byte(const char* p, const char* end, char wanted) {
#if defined(TRACK_SSE2_SCANS)
  return sse2_find(p, end, wanted);
#else
  return plain_find(p, end, wanted);
#endif
}

}  // namespace track
