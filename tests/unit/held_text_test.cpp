// Held text comes out whole and in order however it falls against memory's
// room: held in memory, spilt to the temporary file in pieces larger and
// smaller than the room, and held again after a write, when the file holds
// less than before and nothing of the earlier hold may come back.
#include "held_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

constexpr std::size_t room = 64;

std::string lines(char letter, std::size_t count, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += std::string(length, letter) + "\r\n";
  return text;
}

TEST(HeldText, ComesOutWholeInOrderWhereverItWasKept) {
  std::string written;
  track::TextOutput out;
  out.attach_capture(&written);
  std::string messages_text;
  track::TextOutput messages;
  messages.attach_capture(&messages_text);
  documents::HeldText held(messages, room);
  struct Hold {
    const char* what;
    std::string pieces[3];
  };
  const Hold holds[] = {
      {"in memory alone", {lines('a', 2, 10), lines('b', 1, 5), ""}},
      {"past memory's room, in small pieces", {lines('c', 20, 8), lines('d', 20, 8), lines('e', 3, 1)}},
      {"a piece larger than the room", {lines('f', 1, 3), lines('g', 1, 200), lines('h', 1, 3)}},
      {"less than the file held before", {lines('i', 5, 10), lines('j', 1, 2), ""}},
      {"nothing", {"", "", ""}},
  };
  for (const Hold& hold : holds) {
    written.clear();
    std::string expected;
    for (const std::string& piece : hold.pieces) {
      held.add(piece);
      expected += piece;
    }
    held.write_to(out);
    out.flush();
    EXPECT_EQ(written, expected) << hold.what;
  }
  EXPECT_EQ(messages_text, "");
}

// Heights between marks come out without their marks, or not at all, in
// memory and where a mark and its height fall in different pieces of the file.
TEST(HeldText, KeepsOrDropsTheMarkedHeightsWhole) {
  std::string written;
  track::TextOutput out;
  out.attach_capture(&written);
  std::string messages_text;
  track::TextOutput messages;
  messages.attach_capture(&messages_text);
  documents::HeldText held(messages, room);
  const std::string mark(1, documents::height_mark);
  std::string tuples;
  std::string with_heights;
  std::string without_heights;
  for (int i = 0; i < 20; ++i) {
    const std::string position = "135.1,35." + std::to_string(i);
    const std::string height = ",4" + std::to_string(i);
    tuples += position + mark + height + mark + "\r\n";
    with_heights += position + height + "\r\n";
    without_heights += position + "\r\n";
  }
  struct Case {
    const char* what;
    std::size_t length;
    bool keeps_heights;
    std::string expected;
  };
  const Case cases[] = {
      {"in memory, kept", 40, true, with_heights.substr(0, 36)},
      {"in memory, dropped", 40, false, without_heights.substr(0, 30)},
      {"in the file, kept", tuples.size(), true, with_heights},
      {"in the file, dropped", tuples.size(), false, without_heights},
  };
  for (const Case& c : cases) {
    written.clear();
    // Pieces of 7 bytes, so that marks fall at every place of the file's pieces.
    for (std::size_t at = 0; at < c.length; at += 7)
      held.add(std::string_view(tuples).substr(at, std::min<std::size_t>(7, c.length - at)));
    held.write_to(out, c.keeps_heights);
    out.flush();
    EXPECT_EQ(written, c.expected) << c.what;
  }
  EXPECT_EQ(messages_text, "");
}

}  // namespace
