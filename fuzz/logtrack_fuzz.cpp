// Arbitrary bytes as a drive log, under both shapes: an NYP file and a
// DriveLog file. Besides the shared checks: every track point line has the
// fixed shape and lies inside the windows, no record gives more than one
// point, and every record read gives a point or a warning.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "drive_log_oracle.h"
#include "fuzz_checks.h"
#include "logtrack.h"
#include "program_run.h"

namespace {

bool digits(std::string_view line, std::size_t from, std::size_t count) {
  for (std::size_t i = from; i < from + count; ++i) {
    if (line[i] < '0' || line[i] > '9') return false;
  }
  return true;
}

int number(std::string_view line, std::size_t from, std::size_t count) {
  int value = 0;
  for (std::size_t i = from; i < from + count; ++i) value = value * 10 + (line[i] - '0');
  return value;
}

// "TP,DMS, DD.MMSSfffff, DDD.MMSSffffff,MM/DD/YYYY,HH:MM:SS,F"
void check_track_point(std::string_view line) {
  if (line.size() != 58) fuzz::violated("track point line not 58 characters", line);
  const bool shape = line.substr(0, 8) == "TP,DMS, " && digits(line, 8, 2) && line[10] == '.' && digits(line, 11, 9) &&
                     line.substr(20, 2) == ", " && digits(line, 22, 3) && line[25] == '.' && digits(line, 26, 10) &&
                     line[36] == ',' && digits(line, 37, 2) && line[39] == '/' && digits(line, 40, 2) &&
                     line[42] == '/' && digits(line, 43, 4) && line[47] == ',' && digits(line, 48, 2) &&
                     line[50] == ':' && digits(line, 51, 2) && line[53] == ':' && digits(line, 54, 2) &&
                     line[56] == ',' && (line[57] == '0' || line[57] == '1');
  if (!shape) fuzz::violated("track point line out of shape", line);
  const int latitude = number(line, 8, 2);
  const int longitude = number(line, 22, 3);
  const bool latitude_inside = (latitude >= 20 && latitude < 48) || line.substr(8, 12) == "48.000000000";
  const bool longitude_inside = (longitude >= 120 && longitude < 150) || line.substr(22, 14) == "150.0000000000";
  if (!latitude_inside || !longitude_inside) fuzz::violated("track point outside the windows", line);
  if (number(line, 11, 2) > 59 || number(line, 13, 2) > 59 || number(line, 26, 2) > 59 || number(line, 28, 2) > 59) {
    fuzz::violated("minutes or seconds of 60 or more", line);
  }
  if (number(line, 43, 4) < 1980) fuzz::violated("time before 1980", line);
}

// A whole warning line; a block text in a summary line may hold anything, a
// line that looks like a warning too, so warnings are only counted from below.
bool is_warning(std::string_view line) {
  for (std::string_view start :
       {"Warnning - illegual time value skipped. (record ", "Warnning - illegual Lat value skipped. (record ",
        "Warnning - illegual Lon value skipped.(record "}) {
    if (line.starts_with(start) && line.size() > start.size() + 1 && line.back() == ')' &&
        digits(line, start.size(), line.size() - start.size() - 1)) {
      return true;
    }
  }
  return false;
}

template <typename Test>
std::size_t count_lines(std::string_view stream, Test test) {
  std::size_t count = 0;
  std::size_t start = 0;
  while (start < stream.size()) {
    std::size_t end = stream.find("\r\n", start);
    if (end == std::string_view::npos) end = stream.size();
    if (test(stream.substr(start, end - start))) ++count;
    start = end + 2;
  }
  return count;
}

void run_as(const std::string& name, const std::uint8_t* data, std::size_t size) {
  std::string path = fuzz::input_file(name, data, size);
  char program[] = "logtrack";
  char* argv[] = {program, path.data(), nullptr};
  const track::CapturedRun run = track::run_captured(logtrack::run, 2, argv, {});
  fuzz::check_status(run.status, {0, 1});
  fuzz::check_crlf_lines(run.out, "standard output");
  fuzz::check_crlf_lines(run.err, "standard error");
  const std::size_t points = count_lines(run.out, [](std::string_view line) {
    if (!line.starts_with("TP")) return false;
    check_track_point(line);
    return true;
  });
  const std::size_t warnings = count_lines(run.err, is_warning);
  fuzz::RecordCount count(data, size);
  const std::uint64_t records = name.ends_with(".nyp") ? count.of_nyp() : count.of_drivelog();
  if (points > records) fuzz::violated("more track points than records");
  if (points + warnings < records) fuzz::violated("a record without a point or a warning");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  run_as("input.nyp", data, size);
  run_as("input.log", data, size);
  return 0;
}
