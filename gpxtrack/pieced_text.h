// A fixed text pieced together at compile time from a table: its writing
// runs once to count the bytes and once to fill an array of that size, so
// the text is a constant like any written by hand.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace gpxtrack {

class TextPiecer {
 public:
  // Without a place, only counts.
  constexpr explicit TextPiecer(char* place) : place_(place) {}

  constexpr TextPiecer& operator<<(std::string_view piece) {
    if (place_ != nullptr) std::copy(piece.begin(), piece.end(), place_ + size_);
    size_ += piece.size();
    return *this;
  }
  constexpr TextPiecer& repeat(char c, std::size_t count) {
    if (place_ != nullptr) std::fill_n(place_ + size_, count, c);
    size_ += count;
    return *this;
  }
  constexpr std::size_t size() const { return size_; }

 private:
  char* place_;
  std::size_t size_ = 0;
};

using TextWriting = void (*)(TextPiecer& text);

template <TextWriting write>
inline constexpr auto pieced_bytes = [] {
  constexpr std::size_t size = [] {
    TextPiecer count(nullptr);
    write(count);
    return count.size();
  }();
  std::array<char, size> bytes{};
  TextPiecer fill(bytes.data());
  write(fill);
  return bytes;
}();

// The text that `write` writes, as a constant.
template <TextWriting write>
inline constexpr std::string_view pieced_text{pieced_bytes<write>.data(), pieced_bytes<write>.size()};

}  // namespace gpxtrack
