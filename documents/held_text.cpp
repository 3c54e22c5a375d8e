#include "held_text.h"

#include <algorithm>
#include <cstring>

namespace documents {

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

void HeldText::put_piece(track::TextOutput& out, std::size_t length, bool keeps_heights, bool& in_height) {
  char* const piece = memory_.get();
  char* const end = piece + length;
  char* mark = static_cast<char*>(std::memchr(piece, height_mark, length));
  if (mark == nullptr && (keeps_heights || !in_height)) {
    out.put_ended_lines({piece, length});
    return;
  }
  // Compacted in place: what stays is never longer than what was read.
  char* kept = piece;
  for (const char* from = piece; from < end; ++from) {
    if (*from == height_mark) {
      in_height = !in_height;
    } else if (keeps_heights || !in_height) {
      *kept++ = *from;
    }
  }
  out.put_ended_lines({piece, static_cast<std::size_t>(kept - piece)});
}

void HeldText::write_to(track::TextOutput& out, bool keeps_heights) {
  bool in_height = false;
  if (file_length_ > 0) {
    // The file first, then memory's rest, which goes to the file too so that memory can carry the file's pieces.
    put_in_file({memory_.get(), length_});
    length_ = 0;
    std::rewind(file_);
    for (std::size_t left = file_length_; left > 0;) {
      const std::size_t got = std::fread(memory_.get(), 1, std::min(left, memory_capacity_), file_);
      if (got == 0) track::fail(messages_, no_temporary_file_message);
      put_piece(out, got, keeps_heights, in_height);
      left -= got;
    }
    // The file is used again from its start: its length says how much of it is held.
    std::rewind(file_);
    file_length_ = 0;
    return;
  }
  if (length_ > 0) put_piece(out, length_, keeps_heights, in_height);
  length_ = 0;
}

}  // namespace documents
