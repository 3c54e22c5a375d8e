#include "text_parts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <memory>

#include "descriptor_io.h"
#include "line_input.h"
#include "pcx5_reading.h"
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
  // GPX's order, as the whole run's check of it sees each line's start.
  pcx5::Pcx5Order order{};
  Section reached = Section::none;
  bool in_gpx_order = true;
};

// A line of the section: out of GPX's order where a later section came before it.
void take_section(Scan& scan, Section section) {
  if (section == Section::none) return;
  if (section < scan.reached) scan.in_gpx_order = false;
  scan.reached = std::max(scan.reached, section);
}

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
  take_section(scan, point_line ? Section::tracks : is_waypoint_line(line) ? Section::waypoints : Section::none);
  if (!point_line && !is_waypoint_line(line)) return;
  if (point_line) scan.next.points_before = true;
  if (scan.next.state_line(StateLine::mode) == no_line && track::mode_of_line(line) != track::no_mode)
    note(scan, StateLine::mode, start);
}

void scan_pcx5_line(Scan& scan, std::string_view line, std::uint64_t start) {
  if (!is_pcx5_record(line)) return;
  take_section(scan, scan.order.section_of_record(line));
  switch (line[0]) {
    case 'M':
      note(scan, StateLine::datum, start);
      return;
    case 'U':
      note(scan, StateLine::coordinate_system, start);
      return;
    case 'S': {
      // A setting that cannot be read leaves the one before it in force.
      const Setting::Kind kind = read_setting(line).kind;
      if (kind == Setting::Kind::zone) note(scan, StateLine::zone, start);
      if (kind == Setting::Kind::date_format) note(scan, StateLine::date_format, start);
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

// The plan made line by line from the bytes as they come: each line is
// looked at by its first bytes alone, so a block's end may fall anywhere.
class Planner {
 public:
  Planner(Format format, std::uint64_t size, std::uint64_t most)
      : format_(format), size_(size), parts_(std::max<std::uint64_t>(most, 1)) {}

  // The next bytes; false once the text has ended (a Ctrl-Z).
  bool take(std::string_view bytes) {
    const std::size_t stop = bytes.find(end_of_text);
    const bool ended = stop != std::string_view::npos;
    bytes = bytes.substr(0, std::min(bytes.size(), stop));
    while (!bytes.empty()) {
      if (at_line_start_) start_line();
      const std::size_t newline = bytes.find('\n');
      const std::string_view piece = bytes.substr(0, std::min(bytes.size(), newline));
      const std::size_t kept = std::min(piece.size(), head_.size() - head_length_);
      std::copy_n(piece.begin(), kept, head_.begin() + static_cast<std::ptrdiff_t>(head_length_));
      head_length_ += kept;
      if (newline == std::string_view::npos) {
        offset_ += bytes.size();
        break;
      }
      offset_ += newline + 1;
      end_line();
      bytes.remove_prefix(newline + 1);
    }
    if (ended && !at_line_start_) end_line();
    ended_ = ended_ || ended;
    return !ended_;
  }

  std::vector<TextCut> finish() {
    if (!at_line_start_) end_line();
    for (TextCut& cut : cuts_) {
      cut.file_in_gpx_order = scan_.in_gpx_order;
      cut.format = format_;
    }
    return std::move(cuts_);
  }

 private:
  void start_line() {
    at_line_start_ = false;
    line_start_ = offset_;
    head_length_ = 0;
    // The first line start at or behind a share's end starts the next part.
    if (line_start_ == 0 || share_ >= parts_ || line_start_ < share_ * size_ / parts_) return;
    scan_.next.offset = line_start_;
    cuts_.push_back(scan_.next);
    while (share_ < parts_ && line_start_ >= share_ * size_ / parts_) ++share_;
  }

  void end_line() {
    at_line_start_ = true;
    const std::string_view line = as_read({head_.data(), head_length_});
    if (format_ == Format::pcx5) {
      scan_pcx5_line(scan_, line, line_start_);
    } else {
      scan_track_text_line(scan_, line, line_start_);
    }
    ++scan_.next.line_number;
  }

  Format format_;
  std::uint64_t size_;
  std::uint64_t parts_;
  std::uint64_t share_ = 1;  // the next share's end is share_ * size_ / parts_
  Scan scan_{};
  std::vector<TextCut> cuts_{TextCut{}};
  std::uint64_t offset_ = 0;  // of the next byte taken
  std::uint64_t line_start_ = 0;
  bool at_line_start_ = true;
  bool ended_ = false;
  // The line's first bytes, as many as the readers take and one more, for its CR.
  std::array<char, track::LineInput::longest_cut + 1> head_{};
  std::size_t head_length_ = 0;
};

}  // namespace

std::vector<TextCut> plan_file_parts(const char* path, std::uint64_t most) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {TextCut{}};
  std::array<char, first_bytes_size> first{};
  std::size_t length = 0;
  long got = 0;
  while (length < first.size() && (got = track::read_when_ready(fd, first.data() + length, first.size() - length)) > 0)
    length += static_cast<std::size_t>(got);
  ::close(fd);
  const Format format = format_of({first.data(), length});
  if (got < 0 || format == Format::drive_log) return {TextCut{}};
  return plan_text_parts(path, format, most);
}

TextPart text_part(const std::vector<TextCut>& plan, std::size_t index) {
  const bool last = index + 1 >= plan.size();
  return TextPart{plan[index], last ? no_line : plan[index + 1].offset, index == 0, last};
}

TextPart part_beside(const std::vector<TextCut>& plan, std::size_t index) {
  TextPart part = text_part(plan, index);
  part.last = false;
  return part;
}

TextPart closing_part(const std::vector<TextCut>& plan) {
  // The last part's start again, where it reads the lines before it that it
  // read there, but none of its own: nothing of them is left to read.
  return TextPart{plan.back(), plan.back().offset, false, true};
}

TextCarry guess_carry(const std::vector<TextCut>& plan, std::size_t index) {
  const TextCut& cut = plan[index];
  TextCarry guess;
  if (cut.format != Format::pcx5) {
    guess.document.track_open = cut.points_before;
    return guess;
  }
  // A route's points come before the tracks in GPX's order; out of it, the
  // parts read the tracks alone, and no route opens.
  const bool in_route = cut.state_line(StateLine::route) != no_line;
  const bool in_track = !in_route && cut.points_before;
  guess.in_route = in_route;
  guess.route_open = in_route && cut.file_in_gpx_order;
  guess.document.route_open = guess.route_open;
  guess.document.track_open = in_track;
  guess.track_named = in_track;
  guess.tracks = in_track ? 1 : 0;
  if (cut.file_in_gpx_order)
    guess.reached = guess.route_open ? Section::routes : in_track ? Section::tracks : Section::none;
  return guess;
}

namespace {

// A text of the carry as it holds it: no longer than its room, whatever bytes it crossed the page as.
template <std::size_t size>
std::string_view carried(const std::array<char, size>& text, std::size_t length) {
  return {text.data(), std::min(length, size)};
}

bool same_names(const documents::OpenAtCut& one, const documents::OpenAtCut& other) {
  return carried(one.track_name, one.track_name_length) == carried(other.track_name, other.track_name_length) &&
         carried(one.track_description, one.track_description_length) ==
             carried(other.track_description, other.track_description_length) &&
         one.track_described == other.track_described;
}

}  // namespace

bool carry_holds(const TextCarry& guessed, const TextCarry& actual, const TextCarry& out_of_guess) {
  if (out_of_guess.whole_in_first_part) return true;
  const documents::OpenAtCut& guessed_open = guessed.document;
  const documents::OpenAtCut& open = actual.document;
  if (guessed_open.track_open != open.track_open || guessed_open.route_open != open.route_open ||
      guessed_open.break_pending != open.break_pending) {
    return false;
  }
  // A point behind the cut opens a track by the names it took only where none is open.
  if (!open.track_open && !same_names(guessed_open, open)) return false;
  if (guessed.segment_pending != actual.segment_pending || guessed.track_named != actual.track_named ||
      guessed.route_open != actual.route_open || guessed.in_route != actual.in_route ||
      guessed.reached != actual.reached ||
      carried(guessed.next_name, guessed.next_name_length) != carried(actual.next_name, actual.next_name_length)) {
    return false;
  }
  if (out_of_guess.tracks_numbered && guessed.tracks != actual.tracks) return false;
  return !out_of_guess.points_asked || (guessed.points > 0) == (actual.points > 0);
}

TextCarry carry_after(const TextCarry& out_of_guess, const TextCarry& guessed, const TextCarry& actual) {
  if (out_of_guess.whole_in_first_part) {
    // Such a part gives out the carry it took.
    TextCarry after = actual;
    after.whole_in_first_part = true;
    return after;
  }
  TextCarry after = out_of_guess;
  // Unsigned: the shift wraps where the guess's count is the larger, and the sum comes right.
  after.points += actual.points - guessed.points;
  after.waypoints += actual.waypoints - guessed.waypoints;
  after.routes += actual.routes - guessed.routes;
  after.skipped += actual.skipped - guessed.skipped;
  after.tracks += actual.tracks - guessed.tracks;
  after.document.tracks_written += actual.document.tracks_written - guessed.document.tracks_written;
  if (!out_of_guess.track_renamed) {
    after.document.track_name = actual.document.track_name;
    after.document.track_name_length = actual.document.track_name_length;
    after.document.track_description = actual.document.track_description;
    after.document.track_description_length = actual.document.track_description_length;
    after.document.track_described = actual.document.track_described;
  }
  return after;
}

std::vector<TextCut> plan_text_parts(std::string_view text, Format format, std::uint64_t most) {
  Planner planner(format, text.size(), most);
  planner.take(text);
  return planner.finish();
}

std::vector<TextCut> plan_text_parts(const char* path, Format format, std::uint64_t most) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    if (fd >= 0) ::close(fd);
    return {TextCut{}};
  }
  Planner planner(format, static_cast<std::uint64_t>(status.st_size), most);
  // The blocks the readers read in (16 MiB in the page, where each read costs far more than its bytes).
  const std::unique_ptr<std::array<char, track::LineInput::block_size>> block(
      new std::array<char, track::LineInput::block_size>);
  long got = 0;
  while ((got = track::read_when_ready(fd, block->data(), block->size())) > 0) {
    if (!planner.take({block->data(), static_cast<std::size_t>(got)})) break;
  }
  ::close(fd);
  // A file that cannot be read to its end is read whole, whose run says why.
  if (got < 0) return {TextCut{}};
  return planner.finish();
}

}  // namespace gpxtrack
