// A message of gpxtrack, pieced together in a fixed buffer: fixed words,
// line numbers and a datum, file or argument's text, cut at the buffer's end.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

#include "document_pipeline.h"
#include "fixed_writing.h"

namespace gpxtrack {

// The longest message, as the pipeline carries it.
inline constexpr std::size_t message_capacity = documents::largest_message;

// Bytes that came from the input or the command line, shown in a message
// with every control character replaced by U+FFFD (as the GPX side replaces
// them), so that no message can drive the terminal it is shown on.
struct InputText {
  std::string_view bytes;
};

class TextMessage {
 public:
  // A piece that does not fit is cut, and the message still ends its line.
  TextMessage& operator<<(std::string_view piece) {
    const auto room = static_cast<std::size_t>(text_.data() + text_.size() - 1 - end_);
    if (piece.size() > room) {
      end_ = track::put_text(end_, piece.substr(0, room));
      *end_++ = '\n';
      full_ = true;
    } else if (!full_) {
      end_ = track::put_text(end_, piece);
    }
    return *this;
  }

  TextMessage& operator<<(std::uint64_t number) {
    std::array<char, std::numeric_limits<std::uint64_t>::digits10 + 1> digits{};
    const char* const digits_end = track::put_unsigned(digits.data(), number);
    return *this << std::string_view(digits.data(), static_cast<std::size_t>(digits_end - digits.data()));
  }

  TextMessage& operator<<(InputText input) {
    constexpr std::string_view replacement = "\xEF\xBF\xBD";
    std::string_view rest = input.bytes;
    while (!rest.empty()) {
      const auto control = std::find_if(rest.begin(), rest.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
      });
      const auto plain = static_cast<std::size_t>(control - rest.begin());
      *this << rest.substr(0, plain);
      if (plain == rest.size()) break;
      *this << replacement;
      rest.remove_prefix(plain + 1);
    }
    return *this;
  }

  std::string_view view() const { return {text_.data(), static_cast<std::size_t>(end_ - text_.data())}; }

 private:
  std::array<char, message_capacity> text_{};
  char* end_ = text_.data();
  bool full_ = false;
};

}  // namespace gpxtrack
