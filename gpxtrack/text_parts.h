// A track text or PCX5 file cut into parts of about equal bytes, to be read
// side by side (the page's workers), as a drive log is cut at its blocks.
//
// A part learns what it needs from before its start from the plan, which one
// scan of the whole file makes before any part runs: for each cut, the byte
// where the part starts (a line's start, never between a CR and its LF), the
// number of its first line, and where the lines lie that set what the
// part's own lines are read with (the latest of each kind before the cut).
// A part reads those few lines, quietly and in the file's order, before its
// own first line, instead of reading everything before it. The scan looks
// at each line's first bytes only: one pass over the file's bytes, without
// the points' fields, times, positions or the datum's shift, so it costs a
// small part of a reading of the file, and it is made once, not once a part
// (a scan of the bytes before each part's start would cost the parts
// together about half the file's bytes again for every part but the first).
//
// What a scan cannot know is what only reading tells: how many points,
// waypoints and tracks the lines before a cut gave and how many were
// skipped (the summary line's counts), whether a track's first point or a
// dropped line's segment start lies behind a cut; and KML and GeoJSON write
// a geometry's heights by all its points, the trip table a track's row by
// all of them. Until the parts' run takes those across, a text file's run
// is whole (gpxtrack.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "gpxtrack.h"

namespace gpxtrack {

// The kinds of line that set how the lines behind them are read.
enum class StateLine : std::uint8_t {
  mode,               // track text: the first point or waypoint line in a known mode, which sets the mode
  datum,              // track text's Datum line; PCX5's M record
  coordinate_system,  // PCX5's U record
  zone,               // PCX5's "S Timezone=" setting
  date_format,        // PCX5's "S DateFormat=" setting
  track_fields,       // PCX5's F record without a name field, the T records' layout
  waypoint_fields,    // PCX5's F record with a name field, the W records' layout
  track_name,         // PCX5's "H  TN" record, the next track's name
  route,              // PCX5's R record whose route is still open at the cut
};
inline constexpr std::size_t state_line_kinds = static_cast<std::size_t>(StateLine::route) + 1;

// Where no line of a kind came before a cut.
inline constexpr std::uint64_t no_line = std::numeric_limits<std::uint64_t>::max();

// A part's start, as the plan gives it.
struct TextCut {
  std::uint64_t offset = 0;       // the byte of the part's first line
  std::uint64_t line_number = 1;  // that line's number, as the warnings give it
  // The byte where the latest line of each kind before the cut starts, or no_line.
  std::array<std::uint64_t, state_line_kinds> state_lines = [] {
    std::array<std::uint64_t, state_line_kinds> none{};
    none.fill(no_line);
    return none;
  }();
  // A line of the tracks came before the cut, as the check of GPX's order
  // sees it (a TP line, a T record): a waypoint behind the cut is out of that order.
  bool points_before = false;

  std::uint64_t state_line(StateLine kind) const { return state_lines[static_cast<std::size_t>(kind)]; }
};

// The text's parts, at most `most` of them (at least one, which starts at
// its first byte), each of about its share of the bytes: a cut lands at the
// first line start at or behind its share's end, so that a part holds at
// most one line more than its share. The shares are of all the bytes; the
// text ends at its first Ctrl-Z, as the readers read it, and no part starts
// behind its end. `format` is track text or PCX5.
std::vector<TextCut> plan_text_parts(std::string_view text, Format format, std::uint64_t most);

// The same for the file at `path`, read in the readers' blocks; a file that
// cannot be opened or read, or is no regular file, is one part, the whole.
std::vector<TextCut> plan_text_parts(const char* path, Format format, std::uint64_t most);

}  // namespace gpxtrack
