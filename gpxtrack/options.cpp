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

// The ends of the two messages that list the formats.
constexpr void write_unknown_format_end(TextPiecer& text) {
  text << "' (give ";
  put_format_list(text);
  text << ").\n";
}
constexpr void write_format_needed_end(TextPiecer& text) {
  text << " needs a format: ";
  put_format_list(text);
  text << ".\n";
}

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
  options.zone_given = true;
}

void set_format_or_fail(std::string_view text, Options& options, track::TextOutput& messages) {
  for (const FormatName& named : format_names) {
    if (text == named.name) {
      options.format = named.format;
      return;
    }
  }
  fail_with(messages, "\n*Error - unknown format '", text, pieced_text<write_unknown_format_end>);
}

}  // namespace

Request read_options_or_fail(int argc, char** argv, Options& options, track::TextOutput& messages) {
  options = Options{};
  bool options_end = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (options_end || argument.empty() || argument[0] != '-' || argument == "-") {
      // After "--", as for POSIX tools, every argument is a file, however it starts.
      if (options.paths.size() == most_files) fail_with(messages, "\n*Error - too many files: '", argument, "'.\n");
      options.paths.push_back(argv[i]);
      continue;
    }
    if (argument == "--") {
      options_end = true;
      continue;
    }
    if (argument == "--help" || argument == "-h") return Request::help;
    if (argument == summary_option) {
      options.format = OutputFormat::summary;
      continue;
    }
    if (argument == "--version") return Request::version;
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
  if (options.paths.empty()) return Request::usage;
  // Only the trip summary takes several files; a document is one file's.
  if (options.paths.size() > 1 && options.format != OutputFormat::summary) {
    fail_with(messages, "\n*Error - one file at a time: '", options.paths[1], "' is a second one.\n");
  }
  options.path = options.paths.front();
  return Request::convert;
}

}  // namespace gpxtrack
