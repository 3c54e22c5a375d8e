#include "text_parts.h"

#include <algorithm>

#include "line_input.h"
#include "pcx5_records.h"
#include "track_reader.h"
#include "track_text.h"
#include "track_text_lines.h"

namespace gpxtrack {

namespace {

constexpr char end_of_text = '\x1A';  // Ctrl-Z, behind which the readers read nothing

// What the scan has seen so far: the cut it would give at the next line.
struct Scan {
  TextCut next{};
  bool in_route = false;  // PCX5: an R record's route, up to the next track or route
};

void note(Scan& scan, StateLine kind, std::uint64_t start) {
  scan.next.state_lines[static_cast<std::size_t>(kind)] = start;
}

// A line as the readers take it: without its CR, cut where they cut it.
std::string_view as_read(std::string_view line) {
  if (line.ends_with('\r')) line.remove_suffix(1);
  return line.substr(0, track::LineInput::longest_cut);
}

void scan_track_text_line(Scan& scan, std::string_view line, std::uint64_t start) {
  if (start == 0) {
    note(scan, StateLine::datum, start);
    return;
  }
  const bool point_line = line.starts_with(track::point_prefix);
  if (!point_line && !is_waypoint_line(line)) return;
  if (point_line) scan.next.points_before = true;
  if (scan.next.state_line(StateLine::mode) == no_line && track::mode_of_line(line) != track::no_mode)
    note(scan, StateLine::mode, start);
}

void scan_pcx5_line(Scan& scan, std::string_view line, std::uint64_t start) {
  if (!is_pcx5_record(line)) return;
  switch (line[0]) {
    case 'M':
      note(scan, StateLine::datum, start);
      return;
    case 'U':
      note(scan, StateLine::coordinate_system, start);
      return;
    case 'S': {
      const Setting::Kind kind = read_setting(line).kind;
      if (kind == Setting::Kind::zone || kind == Setting::Kind::unread_zone) note(scan, StateLine::zone, start);
      if (kind == Setting::Kind::date_format || kind == Setting::Kind::unread_date_format)
        note(scan, StateLine::date_format, start);
      return;
    }
    case 'F':
      note(scan, read_field_layout(line).named ? StateLine::waypoint_fields : StateLine::track_fields, start);
      return;
    case 'T':
      scan.next.points_before = true;
      scan.in_route = false;
      note(scan, StateLine::route, no_line);
      return;
    case 'R':
      scan.in_route = true;
      note(scan, StateLine::route, start);
      return;
    case 'H':
      if (line.starts_with(track_name_header)) note(scan, StateLine::track_name, start);
      if (line.starts_with(track_header) || line.starts_with(track_name_header)) {
        scan.in_route = false;
        note(scan, StateLine::route, no_line);
      }
      return;
    default:
      return;
  }
}

}  // namespace

std::vector<TextCut> plan_text_parts(std::string_view text, Format format, std::uint64_t most) {
  text = text.substr(0, std::min(text.size(), text.find(end_of_text)));
  const std::uint64_t parts = std::max<std::uint64_t>(most, 1);
  const std::uint64_t size = text.size();
  std::vector<TextCut> cuts{TextCut{}};
  Scan scan;
  std::uint64_t share = 1;  // the next share's end is share * size / parts
  std::uint64_t start = 0;
  while (start < size) {
    // The first line start at or behind a share's end starts the next part.
    if (start > 0 && share < parts && start >= share * size / parts) {
      scan.next.offset = start;
      cuts.push_back(scan.next);
      while (share < parts && start >= share * size / parts) ++share;
    }
    const std::size_t newline = text.find('\n', start);
    const std::uint64_t end = newline == std::string_view::npos ? size : newline + 1;
    const std::string_view line =
        as_read(text.substr(start, end - start - (newline == std::string_view::npos ? 0 : 1)));
    if (format == Format::pcx5) {
      scan_pcx5_line(scan, line, start);
    } else {
      scan_track_text_line(scan, line, start);
    }
    ++scan.next.line_number;
    start = end;
  }
  return cuts;
}

}  // namespace gpxtrack
