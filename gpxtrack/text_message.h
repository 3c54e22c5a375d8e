// A message of the text readers, pieced together in a fixed buffer: fixed
// words, line numbers and a datum or file name, cut at the buffer's end.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string_view>

#include "fixed_writing.h"
#include "gpx_writer.h"
#include "text_io.h"
#include "track_text.h"

namespace gpxtrack {

// The fixed words of the longest message, and a name as long as the longest line.
inline constexpr std::size_t message_capacity = 160 + track::LineInput::longest_cut;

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

  std::string_view view() const { return {text_.data(), static_cast<std::size_t>(end_ - text_.data())}; }

 private:
  std::array<char, message_capacity> text_{};
  char* end_ = text_.data();
  bool full_ = false;
};

// "Warning - line N skipped: WHY." on the stream, as it is.
inline void put_skip_warning(track::TextOutput& messages, std::uint64_t line_number, std::string_view why) {
  TextMessage message;
  message << "Warning - line " << line_number << " skipped: " << why << ".\n";
  messages.put_text(message.view());
}

// The same behind the points before it.
inline void warn_skipped_line(gpx::GpxWriter& writer, track::TextOutput& messages, std::uint64_t line_number,
                              std::string_view why) {
  write_waiting_points(writer);
  put_skip_warning(messages, line_number, why);
}

// A fatal message of a text reader, after the document is closed so that it stays readable.
[[noreturn]] inline void fail_closed(gpx::GpxWriter& writer, track::TextOutput& messages, const TextMessage& message) {
  end_document(writer);
  track::fail(messages, message.view());
}

}  // namespace gpxtrack
