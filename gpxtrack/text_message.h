// A message of the text readers, pieced together in a fixed buffer: fixed
// words, line numbers and a datum or file name, cut at the buffer's end.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "document_pipeline.h"
#include "fixed_writing.h"
#include "line_input.h"
#include "rereading.h"
#include "text_output.h"
#include "track_text.h"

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

// Whether a line fills the longest cut a reader takes: then its end may be
// lost, and a line whose numbers matter is refused by name, not misread.
inline bool may_have_been_cut(std::string_view line) { return line.size() == track::LineInput::longest_cut; }

// "*Error - the WHAT (line N) is too long to be read: 255 characters or more."
inline TextMessage too_long_message(std::string_view what, std::uint64_t line_number) {
  TextMessage message;
  message << "*Error - the " << what << " (line " << line_number
          << ") is too long to be read: " << std::uint64_t{track::LineInput::longest_cut} << " characters or more.\n";
  return message;
}

// "Warning - line N skipped: WHY."
inline TextMessage skip_warning(std::uint64_t line_number, std::string_view why) {
  TextMessage message;
  message << "Warning - line " << line_number << " skipped: " << why << ".\n";
  return message;
}

// The warning behind the points before it.
inline void warn_skipped_line(documents::DocumentPipeline& pipeline, std::uint64_t line_number, std::string_view why) {
  pipeline.add_message(skip_warning(line_number, why).view());
}

// A point that the pipeline's reading stage dropped, as its batch is
// written: its warning in its place, and the counts the loop made with it.
inline void report_dropped(track::TextOutput& messages, std::uint64_t line_number, std::string_view why,
                           std::uint64_t& points, std::uint64_t& skipped) {
  messages.put_text(skip_warning(line_number, why).view());
  --points;
  ++skipped;
}

// "Warning - line N: the time runs back; the trip counts only its steps forward."
// The trip summary's, for the first point of a track that is earlier than
// the point before it, in its place among the other warnings.
inline void warn_time_back(track::TextOutput& messages, std::uint64_t line_number) {
  TextMessage message;
  message << "Warning - line " << line_number << ": the time runs back; the trip counts only its steps forward.\n";
  messages.put_text(message.view());
}

// A position that the reading stage read for point i: kept where it lies on
// the globe; otherwise the point is dropped with the reader's own reason.
template <class Reason>
void place_position(documents::Batch& batch, std::size_t i, bool readable, double latitude, double longitude,
                    Reason unreadable, Reason off_the_globe, Reason kept) {
  const bool on_the_globe = readable && std::fabs(latitude) <= 90 && std::fabs(longitude) <= 180;
  batch.dropped[i] = !readable ? unreadable : !on_the_globe ? off_the_globe : kept;
  batch.latitudes[i] = on_the_globe ? latitude : 0;
  batch.longitudes[i] = on_the_globe ? longitude : 0;
}

// While it lives, a read that fails mid-file closes the document first, as
// every other failure does: what was written so far stays readable.
class ClosedOnReadFailure {
 public:
  ClosedOnReadFailure(track::LineInput& input, documents::DocumentPipeline& pipeline) : input_(input) {
    close_document_on_failure(input_, pipeline);
  }
  ClosedOnReadFailure(const ClosedOnReadFailure&) = delete;
  ClosedOnReadFailure& operator=(const ClosedOnReadFailure&) = delete;
  ~ClosedOnReadFailure() { input_.before_failure(nullptr, nullptr); }

 private:
  track::LineInput& input_;
};

// A fatal message of a text reader, after the document is closed so that it stays readable.
[[noreturn]] inline void fail_closed(documents::DocumentPipeline& pipeline, track::TextOutput& messages,
                                     const TextMessage& message) {
  pipeline.end_document();
  track::fail(messages, message.view());
}

}  // namespace gpxtrack
