#include "held_text.h"

#include <algorithm>
#include <cstring>

namespace gpx {

namespace {

constexpr std::string_view no_temporary_file_message =
    "\n*Error - can't hold the points in a temporary file (is TMPDIR's disk full?).\n";

}  // namespace

HeldText::~HeldText() {
  if (file_ != nullptr) std::fclose(file_);
}

void HeldText::put_in_file(std::string_view text) {
  if (file_ == nullptr) file_ = std::tmpfile();
  if (file_ == nullptr || std::fwrite(text.data(), 1, text.size(), file_) != text.size()) {
    track::fail(messages_, no_temporary_file_message);
  }
  file_length_ += text.size();
}

void HeldText::add(std::string_view text) {
  if (text.empty()) return;
  // Left unset: only the bytes a hold writes are ever read.
  if (memory_ == nullptr) memory_.reset(new char[memory_capacity_]);
  if (length_ + text.size() > memory_capacity_) {
    put_in_file({memory_.get(), length_});
    length_ = 0;
  }
  if (text.size() > memory_capacity_) {
    put_in_file(text);
    return;
  }
  std::memcpy(memory_.get() + length_, text.data(), text.size());
  length_ += text.size();
}

void HeldText::write_to(track::TextOutput& out) {
  if (file_length_ > 0) {
    // The file first, then memory's rest, which goes to the file too so that memory can carry the file's pieces.
    put_in_file({memory_.get(), length_});
    length_ = 0;
    std::rewind(file_);
    for (std::size_t left = file_length_; left > 0;) {
      const std::size_t got = std::fread(memory_.get(), 1, std::min(left, memory_capacity_), file_);
      if (got == 0) track::fail(messages_, no_temporary_file_message);
      out.put_ended_lines({memory_.get(), got});
      left -= got;
    }
    // The file is used again from its start: its length says how much of it is held.
    std::rewind(file_);
    file_length_ = 0;
    return;
  }
  if (length_ > 0) out.put_ended_lines({memory_.get(), length_});
  length_ = 0;
}

}  // namespace gpx
