#include "options.h"

#include "decimal_reading.h"
#include "text_io.h"

namespace gpxtrack {

namespace {

constexpr std::string_view zone_option = "--time-zone";
constexpr std::int64_t largest_zone_hours = 24;  // logtrack | pcxtrack stamps lie 18 hours east of UTC

[[noreturn]] void fail_with(std::string_view start, std::string_view argument, std::string_view end) {
  track::standard_error().put_text(start);
  track::standard_error().put_text(argument);
  track::fail(track::standard_error(), end);
}

void set_zone_or_fail(std::string_view text, Options& options) {
  if (!read_zone(text, options.zone_seconds)) {
    fail_with("\n*Error - bad time zone '", text, "' (give +HH:MM or -HH:MM, at most 24:00).\n");
  }
  options.zone_given = true;
}

}  // namespace

bool read_zone(std::string_view text, std::int64_t& seconds) {
  if (text.size() != 6 || (text[0] != '+' && text[0] != '-') || text[3] != ':') return false;
  constexpr std::size_t digit_places[] = {1, 2, 4, 5};
  for (std::size_t i : digit_places) {
    if (!track::is_decimal_digit(text[i])) return false;
  }
  const std::int64_t hours = (text[1] - '0') * 10 + (text[2] - '0');
  const std::int64_t minutes = (text[4] - '0') * 10 + (text[5] - '0');
  if (minutes >= 60 || hours * 60 + minutes > largest_zone_hours * 60) return false;
  seconds = (hours * 3600 + minutes * 60) * (text[0] == '-' ? -1 : 1);
  return true;
}

Request read_options_or_fail(int argc, char** argv, Options& options) {
  options = Options{};
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "-h") return Request::help;
    if (argument == "--version") return Request::version;
    if (argument == zone_option) {
      if (i + 1 == argc) fail_with("\n*Error - ", argument, " needs a zone, such as +09:00.\n");
      set_zone_or_fail(argv[++i], options);
    } else if (argument.starts_with(zone_option) && argument[zone_option.size()] == '=') {
      set_zone_or_fail(argument.substr(zone_option.size() + 1), options);
    } else if (argument.size() > 1 && argument[0] == '-') {
      fail_with("\n*Error - unknown option '", argument, "' (see gpxtrack --help).\n");
    } else if (options.path != nullptr) {
      fail_with("\n*Error - one file at a time: '", argument, "' is a second one.\n");
    } else {
      options.path = argv[i];
    }
  }
  return options.path == nullptr ? Request::usage : Request::convert;
}

}  // namespace gpxtrack
