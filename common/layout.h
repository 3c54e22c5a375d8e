// Fixed layouts described by their shape strings: a run of one field
// letter is a field of that many characters, every other character stands
// as it is. The code that writes or reads a layout names the field it
// means; offsets and lengths come from the shape at compile time.
//   Y year, M month, D day, b month abbreviation, h hour, m minute,
//   s second, S a sign (+ or -)
#pragma once

#include <cstddef>
#include <string_view>
#include <utility>

#include "decimal_digit.h"
#include "fixed_writing.h"

namespace track {

inline constexpr std::string_view layout_field_letters = "YMDbhmsS";

constexpr bool is_field_letter(char c) { return layout_field_letters.find(c) != std::string_view::npos; }

struct LayoutField {
  std::size_t offset;
  std::size_t length;
  constexpr std::size_t end() const { return offset + length; }
};

// The field of a letter: where its run starts and how long it is. A shape
// names each field once.
constexpr LayoutField layout_field(std::string_view shape, char letter) {
  const std::size_t offset = shape.find(letter);
  std::size_t length = 0;
  while (offset + length < shape.size() && shape[offset + length] == letter) ++length;
  return {offset, length};
}

namespace layout_detail {

template <const std::string_view& shape, std::size_t... places>
inline void put_literals(char* out, std::index_sequence<places...>) {
  ((is_field_letter(shape[places]) ? void() : void(out[places] = shape[places])), ...);
}

template <const std::string_view& shape, std::size_t... places>
inline bool literals_match(const char* text, std::index_sequence<places...>) {
  return ((is_field_letter(shape[places]) || text[places] == shape[places]) && ...);
}

constexpr bool is_digit_field(char letter) { return letter != 'b' && letter != 'S'; }

template <const std::string_view& shape, std::size_t... places>
inline bool digits_in_place(const char* text, std::index_sequence<places...>) {
  return ((!is_field_letter(shape[places]) || !is_digit_field(shape[places]) || is_decimal_digit(text[places])) && ...);
}

}  // namespace layout_detail

// Writes the shape's fixed characters into their places; the fields are the caller's.
template <const std::string_view& shape>
inline void put_layout_literals(char* out) {
  layout_detail::put_literals<shape>(out, std::make_index_sequence<shape.size()>{});
}

// Whether the text starts with the layout (what follows is the caller's).
template <const std::string_view& shape>
inline bool starts_with_layout(std::string_view text) {
  constexpr auto places = std::make_index_sequence<shape.size()>{};
  return text.size() >= shape.size() && layout_detail::literals_match<shape>(text.data(), places) &&
         layout_detail::digits_in_place<shape>(text.data(), places);
}

// Whether the text is exactly the layout: its fixed characters in place, a
// digit wherever a numeric field stands (a sign and a month name are the caller's to check).
template <const std::string_view& shape>
inline bool matches_layout(std::string_view text) {
  return text.size() == shape.size() && starts_with_layout<shape>(text);
}

// The value of a numeric field, in a text whose field holds digits.
template <const std::string_view& shape, char letter>
inline int digit_field(const char* text) {
  constexpr LayoutField field = layout_field(shape, letter);
  static_assert(field.length > 0 && field.length <= 4, "a field of one to four digits");
  int value = 0;
  for (std::size_t i = 0; i < field.length; ++i) value = value * 10 + (text[field.offset + i] - '0');
  return value;
}

// Writes a numeric field, zero-filled to its length.
template <const std::string_view& shape, char letter>
inline void put_digit_field(char* out, unsigned value) {
  constexpr LayoutField field = layout_field(shape, letter);
  static_assert(field.length == 2 || field.length == 4, "a field of two or four digits");
  if constexpr (field.length == 2) {
    put_two_digits(out + field.offset, value);
  } else {
    put_digits(out + field.offset, value, static_cast<int>(field.length));
  }
}

}  // namespace track
