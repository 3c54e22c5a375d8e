/*
 * Turns the command line into an Options and a Request that tells the run what to do. One pass
 * over the arguments collects files and settings in whatever order they come, and each value is
 * checked by its own reader as it is met. Rules that join several options are checked after the
 * last argument, when the output format is settled. A bad argument ends the run with a message, so
 * Request::convert comes with options that have passed these checks.
 */
#include "options.h"

#include "decimal_reading.h"
#include "layout.h"
#include "pieced_text.h"
#include "stamp_shapes.h"
#include "text_message.h"
#include "text_output.h"
#include "zone_reading.h"

namespace gpxtrack {

namespace {

constexpr std::string_view zone_option = "--time-zone";
constexpr std::string_view format_option = "--format";
constexpr std::string_view summary_option = "--summary";
constexpr std::string_view stops_option = "--stops";
constexpr std::string_view stop_minutes_option = "--stop-minutes";
constexpr std::string_view stop_metres_option = "--stop-metres";
constexpr std::string_view stop_waypoints_option = "--stop-waypoints";
constexpr std::string_view totals_option = "--totals";
constexpr std::string_view whole_number_needed = " needs a whole number.\n";
constexpr std::string_view period_needed = " needs a period: day or month.\n";

// The ends of the two messages that list the formats.
constexpr void write_unknown_format_end(TextPiecer& text) {
  // The list is pieced from format_names, so the message ends "' (give gpx, kml, geojson or csv)."
  // and follows the table when a format is added.
  text << "' (give ";
  put_format_list(text);
  text << ").\n";
}
constexpr void write_format_needed_end(TextPiecer& text) {
  text << " needs a format: ";
  put_format_list(text);
  text << ".\n";
}

// Does not return, so the callers go on below it as if the value were good.
[[noreturn]] void fail_with(track::TextOutput& messages, std::string_view start, std::string_view argument,
                            std::string_view end) {
  TextMessage message;
  message << start << InputText{argument} << end;
  track::fail(messages, message.view());
}

void set_zone_or_fail(std::string_view text, Options& options, track::TextOutput& messages) {
  if (!track::read_zone(text, options.zone_seconds)) {
    fail_with(messages, "\n*Error - bad time zone '", text, "' (give +HH:MM or -HH:MM, at most 24:00).\n");
  }
  // Tells a given +00:00 from the zero that Options starts with.
  options.zone_given = true;
}

void set_format_or_fail(std::string_view text, Options& options, track::TextOutput& messages) {
  for (const FormatName& named : format_names) {
    // Case counts: "GPX" is an unknown format.
    if (text == named.name) {
      options.format = named.format;
      return;
    }
  }
  fail_with(messages, "\n*Error - unknown format '", text, pieced_text<write_unknown_format_end>);
}

// A whole number of the option's unit within its range: digits alone.
bool read_whole(std::string_view text, std::int64_t fewest, std::int64_t most, std::int64_t& value) {
  // Signs, points, blanks and the empty value of "--stop-metres=" are refused before the number is
  // read, so "+5" and "5.0" fail. "0" gets past this line and falls below the range.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
  value = track::read_integer(text);
  return value >= fewest && value <= most;
}

void set_stop_minutes_or_fail(std::string_view text, Options& options, track::TextOutput& messages) {
  std::int64_t minutes = 0;
  if (!read_whole(text, fewest_stop_minutes, most_stop_minutes, minutes)) {
    fail_with(messages, "\n*Error - bad stop length '", text, "' (give whole minutes, 1 to 1440).\n");
  }
  // "30" becomes 1800 seconds; with the range checked first, the length lies between 60 and 86400.
  options.stop_settings.length_seconds = static_cast<double>(minutes) * seconds_per_minute;
  // Kept apart from the value, since a given length may equal the default and must still be
  // refused for a format that uses no stops.
  options.stop_settings_given = true;
}

void set_stop_metres_or_fail(std::string_view text, Options& options, track::TextOutput& messages) {
  std::int64_t metres = 0;
  if (!read_whole(text, fewest_stop_metres, most_stop_metres, metres)) {
    fail_with(messages, "\n*Error - bad stop radius '", text, "' (give whole metres, 1 to 1000).\n");
  }
  options.stop_settings.radius_metres = static_cast<double>(metres);
  options.stop_settings_given = true;
}

void set_totals_or_fail(std::string_view text, Options& options, track::TextOutput& messages) {
  for (const TotalsName& named : totals_names) {
    if (text == named.name) {
      options.totals = named.period;
      return;
    }
  }
  fail_with(messages, "\n*Error - unknown period '", text, "' (give day or month).\n");
}

// "--name=value" or "--name value": the value, or false where the argument is
// another; a missing value is refused with `needed` behind the option's name.
bool option_value(std::string_view name, std::string_view needed, int argc, char** argv, int& i,
                  std::string_view& value, track::TextOutput& messages) {
  const std::string_view argument = argv[i];
  if (argument == name) {
    // Whatever follows the name is its value, even another option: "--stop-minutes --stops" fails
    // on "--stops" as a bad stop length. Just the end of the arguments counts as a missing value.
    if (i + 1 == argc) fail_with(messages, "\n*Error - ", argument, needed);
    // Moves the caller's index on to the value, or its loop would take the value for a file next.
    value = argv[++i];
    return true;
  }
  // The size is compared before the character behind the name is looked at. In "--stop-minutes=5"
  // the name has 14 characters, '=' stands at index 14 and the value starts at 15.
  if (argument.starts_with(name) && argument.size() > name.size() && argument[name.size()] == '=') {
    value = argument.substr(name.size() + 1);
    return true;
  }
  return false;
}

}  // namespace

Request read_options_or_fail(int argc, char** argv, Options& options, track::TextOutput& messages) {
  // Clears what an earlier call left, above all its list of paths.
  options = Options{};
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    // An empty argument counts as a file, and is tested before its first character is read; "-" is
    // standard input.
    if (options_end || argument.empty() || argument[0] != '-' || argument == "-") {
      // After "--", as for POSIX tools, every argument is a file, however it starts.
      if (options.paths.size() == most_files) fail_with(messages, "\n*Error - too many files: '", argument, "'.\n");
      // The pointers are argv's own, so argv must outlive the options.
      options.paths.push_back(argv[i]);
      continue;
    }
    if (argument == "--") {
      options_end = true;
      continue;
    }
    // Returns at once: arguments behind it are not checked, and options.path stays null.
    if (argument == "--help" || argument == "-h") return Request::help;
    // --summary, --stops and --format set the same field, so the last one given decides.
    if (argument == summary_option) {
      options.format = OutputFormat::summary;
      continue;
    }
    if (argument == stops_option) {
      options.format = OutputFormat::stops;
      continue;
    }
    if (argument == stop_waypoints_option) {
      options.stop_waypoints = true;
      continue;
    }
    if (argument == "--version") return Request::version;
    std::string_view value;
    // False means another option, with i unmoved, so the tests can follow one another.
    if (option_value(stop_minutes_option, whole_number_needed, argc, argv, i, value, messages)) {
      set_stop_minutes_or_fail(value, options, messages);
      continue;
    }
    if (option_value(stop_metres_option, whole_number_needed, argc, argv, i, value, messages)) {
      set_stop_metres_or_fail(value, options, messages);
      continue;
    }
    if (option_value(totals_option, period_needed, argc, argv, i, value, messages)) {
      set_totals_or_fail(value, options, messages);
      continue;
    }
    // The bare name is tested first, so in the "=" branch the argument is longer than the name and
    // the character behind it exists.
    if (argument == zone_option) {
      if (i + 1 == argc) fail_with(messages, "\n*Error - ", argument, " needs a zone, such as +09:00.\n");
      set_zone_or_fail(argv[++i], options, messages);
    } else if (argument.starts_with(zone_option) && argument[zone_option.size()] == '=') {
      set_zone_or_fail(argument.substr(zone_option.size() + 1), options, messages);
    } else if (argument == format_option) {
      if (i + 1 == argc) fail_with(messages, "\n*Error - ", argument, pieced_text<write_format_needed_end>);
      set_format_or_fail(argv[++i], options, messages);
    } else if (argument.starts_with(format_option) && argument[format_option.size()] == '=') {
      set_format_or_fail(argument.substr(format_option.size() + 1), options, messages);
    } else {
      fail_with(messages, "\n*Error - unknown option '", argument, "' (see gpxtrack --help).\n");
    }
  }
  // Comes before the checks below, so options without a file get the usage and not a complaint
  // about how they combine.
  if (options.paths.empty()) return Request::usage;
  // Only the tables take several files; a document is one file's.
  if (options.paths.size() > 1 && !takes_several_files(options.format)) {
    fail_with(messages, "\n*Error - one file at a time: '", options.paths[1], "' is a second one.\n");
  }
  // Checked after the loop because --format or --summary may stand behind --stop-waypoints.
  if (options.stop_waypoints && (takes_several_files(options.format) || options.format == OutputFormat::csv)) {
    track::fail(messages, "\n*Error - --stop-waypoints is for GPX, KML and GeoJSON, which have waypoints.\n");
  }
  if (options.stop_settings_given && !takes_several_files(options.format) && !options.stop_waypoints) {
    track::fail(messages,
                "\n*Error - --stop-minutes and --stop-metres are for --stops, --summary and --stop-waypoints.\n");
  }
  if (options.totals && options.format != OutputFormat::summary) {
    track::fail(messages, "\n*Error - --totals is for --summary: it adds up the trip table.\n");
  }
  options.path = options.paths.front();
  return Request::convert;
}

}  // namespace gpxtrack
