// gpxtrack's command line: the file, the zone of a text file's times, and the document's format.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "pieced_text.h"
#include "stop_finder.h"
#include "text_output.h"
#include "trip_totals.h"

namespace gpxtrack {

// The document's format; the same reading writes each. The summary (the
// trip table) and the stops are tables of any number of files.
enum class OutputFormat { gpx, kml, geojson, csv, summary, stops };
constexpr bool takes_several_files(OutputFormat format) {
  return format == OutputFormat::summary || format == OutputFormat::stops;
}

// The formats that --format names, in the order that --help and the
// messages list them, with the words --help says of each.
struct FormatName {
  std::string_view name;
  OutputFormat format;
  std::string_view about;
};
inline constexpr std::array<FormatName, 4> format_names = {{
    {"gpx", OutputFormat::gpx, "the default"},
    {"kml", OutputFormat::kml, "KML 2.2, for Google Earth"},
    {"geojson", OutputFormat::geojson, "RFC 7946, for a GIS or a web map"},
    {"csv", OutputFormat::csv, "a row for each track point, for a spreadsheet"},
}};

// The names as a sentence lists them: "gpx, kml, geojson or csv".
constexpr void put_format_list(TextPiecer& text) {
  for (std::size_t i = 0; i < format_names.size(); ++i) {
    if (i > 0) text << (i + 1 == format_names.size() ? " or " : ", ");
    text << format_names[i].name;
  }
}

// The formats as --help describes them, "name (about)" listed as a sentence
// lists them; each line starts at `indent` columns and the list moves on to
// the next line where an entry would pass a terminal's 80 columns.
constexpr void put_format_descriptions(TextPiecer& text, std::size_t indent) {
  constexpr std::size_t terminal_width = 80;
  std::size_t column = indent;
  text.repeat(' ', indent);
  for (std::size_t i = 0; i < format_names.size(); ++i) {
    const FormatName& named = format_names[i];
    const std::string_view joint = i + 2 < format_names.size() ? "," : i + 2 == format_names.size() ? " or" : "";
    const std::size_t entry_size = named.name.size() + 2 + named.about.size() + 1 + joint.size();
    if (i > 0 && column + 1 + entry_size <= terminal_width) {
      text << " ";
      ++column;
    } else if (i > 0) {
      text << "\n";
      text.repeat(' ', indent);
      column = indent;
    }
    text << named.name << " (" << named.about << ")" << joint;
    column += entry_size;
  }
  text << "\n";
}

// The stop's length and radius as the options give them, in whole minutes
// and metres: from a minute (a wait at a crossing is shorter than the
// default) to a day, and from a metre to a kilometre (ten car parks
// across; the finder's plane stays within centimetres of the ellipsoid).
inline constexpr std::int64_t fewest_stop_minutes = 1;
inline constexpr std::int64_t most_stop_minutes = 24 * 60;
inline constexpr std::int64_t fewest_stop_metres = 1;
inline constexpr std::int64_t most_stop_metres = 1000;
inline constexpr double seconds_per_minute = 60;

// The most files one run takes: the trip summary's, as a shell passes them.
inline constexpr std::size_t most_files = 65536;

struct Options {
  const char* path = nullptr;        // the first file, "-" for standard input
  std::vector<const char*> paths{};  // every file, in order
  bool zone_given = false;
  std::int64_t zone_seconds = 0;  // how far the stamps lie east of UTC
  OutputFormat format = OutputFormat::gpx;
  stops::StopSettings stop_settings{};
  bool stop_settings_given = false;
  bool stop_waypoints = false;                      // the file's stops as the document's waypoints
  std::optional<documents::TotalsPeriod> totals{};  // the trip table added up by day or month
};

// The periods --totals names.
struct TotalsName {
  std::string_view name;
  documents::TotalsPeriod period;
};
inline constexpr std::array<TotalsName, 2> totals_names = {{
    {"day", documents::TotalsPeriod::day},
    {"month", documents::TotalsPeriod::month},
}};

enum class Request { convert, help, version, usage };

// Reads the arguments; a bad one ends the run with a message on `messages`.
Request read_options_or_fail(int argc, char** argv, Options& options, track::TextOutput& messages);

}  // namespace gpxtrack
