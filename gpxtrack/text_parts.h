// A track text or PCX5 file cut into parts of about equal bytes, each
// converted on its own (the page's workers), as a drive log is cut at its
// blocks; the parts' outputs joined in order are the whole run's bytes.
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
// waypoints, routes and tracks the lines before a cut gave and how many were
// skipped (the summary line's counts), whether a track or route is open at
// the cut (its start written), whether a skipped or dropped point's segment
// start waits for the next point, and, in PCX5, the number the next unnamed
// track is named by and the name an "H  TN" record left for it. That is the
// carry (TextCarry): each part takes it from the part before and gives it
// to the part behind, so the parts run in order for it; it is small, and a
// part's reading of its lines needs nothing else from before its start. Or
// the parts run side by side on carries guessed from the plan, each guess
// checked once the carry before it is known (guess_carry below), and a
// closing part that reads no line ends the run from the last carry. The
// plan's "H  TN" and route lines are not read by a part: the carry holds
// what they set, and whether an earlier track took the name already.
//
// The parts are of GPX, and of a caller's writer that joins at lines (the
// page's map, whose reader joins a track going on across a cut; see
// DocumentWriter::joins_at_lines). KML and GeoJSON write a geometry's
// heights by all its points, the trip table a track's row by all of them,
// and CSV numbers a track's segments and points from its start: for those,
// for any other writer of a caller's, for a drive log and for a file that
// cannot be read again, the first part is the whole run and the others
// write nothing.
//
// A file out of GPX's order (a waypoint or route behind the tracks) is
// read as the whole run reads it, once for each part of GPX's order: the
// first part reads the whole file for its waypoints (and PCX5's routes),
// then its own lines for the tracks; every other part reads its own lines
// for the tracks alone. The plan tells the parts whether the file is in
// GPX's order, by the same look at each line's start as the whole run's
// check, but up to the first Ctrl-Z only: the whole run's check looks behind
// it too, so a line out of order behind a Ctrl-Z, which no reader reads,
// still makes the whole run read in passes, and its parts may then differ.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>
#include <type_traits>
#include <vector>

#include "document_pipeline.h"
#include "gpxtrack.h"
#include "rereading.h"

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
  // Whether the whole file's lines come in GPX's order (the same in every cut).
  bool file_in_gpx_order = true;
  // The file's format, track text or PCX5 (the same in every cut), which a guessed carry is of.
  Format format = Format::track_text;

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

// The same for the file at `path` by the format its first bytes tell; a
// drive log, or a file that cannot be read, is one part, the whole.
std::vector<TextCut> plan_file_parts(const char* path, std::uint64_t most);

// A part of a text file's run: its cut, where the next part starts
// (no_line for the last) and whether it is the first and whether it ends
// the run (the document's end, the summary line and the failure of a file
// without points, which the counts make).
struct TextPart {
  TextCut cut{};
  std::uint64_t end = no_line;
  bool first = true;
  bool last = true;
};

// Part `index` of the plan's parts, run in order: the last ends the run.
TextPart text_part(const std::vector<TextCut>& plan, std::size_t index);

// The same for parts run side by side: none of them ends the run, so that
// no count of the lines before a part changes its bytes, and the closing
// part, which reads no line, ends it once the carry of the plan's last
// part is known (see the guessed carry below).
TextPart part_beside(const std::vector<TextCut>& plan, std::size_t index);
TextPart closing_part(const std::vector<TextCut>& plan);

// What only reading the lines before a cut tells (see above): the first
// part takes it empty, each gives it to the next.
struct TextCarry {
  // The counts so far, which the last part's summary line gives.
  std::uint64_t points = 0;
  std::uint64_t waypoints = 0;
  std::uint64_t routes = 0;
  std::uint64_t skipped = 0;
  // What the document left open, and the tracks it wrote.
  documents::OpenAtCut document{};
  // Track text: a skipped line's segment start, for the next point written.
  // PCX5: the track's next point starts a segment.
  bool segment_pending = false;
  // PCX5: the tracks so far, which number the unnamed ones' names, whether
  // the points behind belong to a named track, the route open and where the
  // order has reached, and the name an "H  TN" record left for the next track.
  std::uint64_t tracks = 0;
  bool track_named = false;
  bool route_open = false;
  bool in_route = false;
  Section reached = Section::none;
  std::array<char, documents::longest_track_text> next_name{};
  std::size_t next_name_length = 0;
  // What of the carry it took the part's run let into its bytes, beside
  // what always does (set as the run gives its carry out; all of them where
  // it failed, for then it did not say): the tracks' count, which PCX5
  // numbers an unnamed track's name by; whether points came before, which
  // keeps a track text's waypoint out of a single pass; and whether the
  // run named a track, whose names then replace those it took.
  bool tracks_numbered = false;
  bool points_asked = false;
  bool track_renamed = false;
  // The document comes whole from the first part: this part wrote nothing, whatever it took.
  bool whole_in_first_part = false;
};

// The page's script holds a plan's cuts and a carry between the calls of its
// workers as their bytes, copied in and out whole.
static_assert(std::is_trivially_copyable_v<TextCut> && std::is_trivially_copyable_v<TextCarry>);

// Parts side by side: part 0 runs on the empty carry and every other part
// at once on the carry guessed for it from the plan alone, the carry it
// takes in the common case, mid-way through one long track: a track open
// where a line of the tracks came before the cut (in PCX5, by the name an
// "H  TN" record gave it, the count at one track; a route open where the
// plan's latest R record still is), nothing pending, every count zero.
// Track text carries no track name: its one track is named by the file,
// which each part names itself.
TextCarry guess_carry(const std::vector<TextCut>& plan, std::size_t index);

// Once the carry part k took in is known (`actual`, the carry the part
// before gave out, itself known right), whether part k's run on `guessed`
// wrote the bytes it would have written on `actual`: everything that can
// change a part's bytes is equal. The counts that only add up (points,
// waypoints, routes, skipped lines, tracks written) may differ, and so may
// what the run did not let in (`out_of_guess`, the carry the run on the
// guess gave out, says what it let in): the track's names while a track is
// open at the cut, for only a track named afresh opens behind it; PCX5's
// tracks' count where no unnamed track took a number from it; whether
// points came before where no waypoint of a single pass asked. A guessed
// run that failed let everything in; a part of a document that comes whole
// from the first part, nothing.
bool carry_holds(const TextCarry& guessed, const TextCarry& actual, const TextCarry& out_of_guess);

// Where it holds, the carry the run on `actual` would have given out: the
// run on the guess's, its counts shifted by actual's less the guess's, and
// the track's names those it took in where it named no track of its own.
TextCarry carry_after(const TextCarry& out_of_guess, const TextCarry& guessed, const TextCarry& actual);

// A part as the readers get it: the part, and the carry they take in and give out.
struct TextPartRun {
  TextPart part;
  TextCarry& carry;
};

// The run's part of the text file the arguments name, the carry from the
// part before it in `carry` and, on return, the carry for the part behind.
// The parts of a run joined in order up to the first that fails (a status
// other than 0) give the bytes of the whole run, stdout and stderr; a
// part that is first and last is the whole run. With `writer`, the document
// is the writer's, and the first part is the whole run unless the writer
// joins at lines: then each part writes its own lines' document.
int run_text_part(track::Streams& streams, const TextPart& part, TextCarry& carry,
                  const documents::DocumentWriter* writer, int argc, char** argv);

}  // namespace gpxtrack
