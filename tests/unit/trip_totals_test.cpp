// The trip table's totals by day and by month against the sums of its own
// rows over a generated year of daily logs (and the planted archive's two
// busier days), and the day and month a time falls on in JST.
#include "trip_totals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "drive_log_builder.h"
#include "gpxtrack.h"
#include "program_run.h"
#include "temporary_folder.h"

namespace {

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  std::string field;
  while (std::getline(stream, field, ',')) fields.push_back(field);
  if (!line.empty() && line.back() == ',') fields.emplace_back();
  return fields;
}

// A table's header and rows, behind its byte-order mark.
struct Table {
  std::vector<std::string> header;
  std::vector<std::vector<std::string>> rows;
};
Table table_of(const std::string& text) {
  Table table;
  std::stringstream stream(text);
  std::string line;
  bool first = true;
  while (std::getline(stream, line)) {
    EXPECT_TRUE(!line.empty() && line.back() == '\r') << line;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (first) {
      EXPECT_EQ(line.rfind("\xEF\xBB\xBF", 0), 0U);
      table.header = fields_of(line.substr(3));
      first = false;
    } else {
      table.rows.push_back(fields_of(line));
    }
  }
  return table;
}

std::size_t column(const Table& table, const std::string& name) {
  for (std::size_t i = 0; i < table.header.size(); ++i) {
    if (table.header[i] == name) return i;
  }
  ADD_FAILURE() << "no column " << name;
  return 0;
}

// "H:MM:SS" or "H:MM:SS.fff" in nanoseconds.
std::int64_t nanoseconds_of(const std::string& text) {
  unsigned long long hours = 0;
  unsigned minutes = 0;
  unsigned seconds = 0;
  int used = 0;
  EXPECT_EQ(std::sscanf(text.c_str(), "%llu:%2u:%2u%n", &hours, &minutes, &seconds, &used), 3) << text;
  std::int64_t nanoseconds =
      ((static_cast<std::int64_t>(hours) * 60 + minutes) * 60 + seconds) * std::int64_t{1'000'000'000};
  if (static_cast<std::size_t>(used) < text.size()) {
    EXPECT_EQ(text[static_cast<std::size_t>(used)], '.') << text;
    std::string digits = text.substr(static_cast<std::size_t>(used) + 1);
    digits.resize(9, '0');
    nanoseconds += std::stoll(digits);
  }
  return nanoseconds;
}

// "12.345" in metres.
std::int64_t metres_of(const std::string& text) {
  const std::size_t point = text.find('.');
  EXPECT_EQ(text.size() - point, 4U) << text;
  return std::stoll(text.substr(0, point)) * 1000 + std::stoll(text.substr(point + 1));
}

struct Sums {
  std::int64_t trips = 0;
  std::int64_t metres = 0;
  std::int64_t driving = 0;
  std::int64_t moving = 0;
  std::int64_t stopped = 0;
};

track::CapturedRun run_gpxtrack(std::vector<std::string> words) {
  words.insert(words.begin(), "gpxtrack");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return track::run_captured(gpxtrack::run, static_cast<int>(words.size()), argv.data(), {});
}

struct YearOfLogs {
  std::string folder = testing_support::make_temporary_folder("trip_totals");
  std::vector<std::string> paths;
  YearOfLogs() {
    const std::string command = std::string(MAKE_DRIVE_LOGS_PATH) + " --year " + folder;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream drives(folder + "/drives.csv");
    std::string line;
    std::getline(drives, line);
    while (std::getline(drives, line)) paths.push_back(folder + "/" + fields_of(line).at(1));
    // Two busier days, with stops and two trips each.
    for (const fixtures::PlantedFile& file : fixtures::planted_stops().files) {
      paths.push_back(folder + "/planted_" + file.name);
      fixtures::write_file(paths.back(), file.bytes);
    }
  }
  ~YearOfLogs() {
    for (const std::string& path : paths) std::remove(path.c_str());
    std::remove((folder + "/drives.csv").c_str());
    ::rmdir(folder.c_str());
  }
};

// The rows summed by the first `key_length` characters of their start in JST.
std::map<std::string, Sums> sums_of_rows(const Table& trips, std::size_t key_length) {
  std::map<std::string, Sums> sums;
  const std::size_t start = column(trips, "start_jst");
  for (const std::vector<std::string>& row : trips.rows) {
    Sums& sum = sums[row.at(start).substr(0, key_length)];
    ++sum.trips;
    sum.metres += metres_of(row.at(column(trips, "distance_km")));
    sum.driving += nanoseconds_of(row.at(column(trips, "driving_time")));
    sum.moving += nanoseconds_of(row.at(column(trips, "moving_time")));
    sum.stopped += nanoseconds_of(row.at(column(trips, "stopped_time")));
  }
  return sums;
}

TEST(TripTotals, AreTheSumsOfTheTripRowsByDayAndByMonth) {
  const YearOfLogs year;
  ASSERT_EQ(year.paths.size(), 368U);
  std::vector<std::string> words = {"--summary"};
  words.insert(words.end(), year.paths.begin(), year.paths.end());
  const track::CapturedRun trips_run = run_gpxtrack(words);
  ASSERT_EQ(trips_run.status, 0) << trips_run.err;
  const Table trips = table_of(trips_run.out);
  ASSERT_GT(trips.rows.size(), 366U);

  struct Case {
    const char* option;
    const char* period_column;
    std::size_t key_length;  // of "YYYY-MM-DD"
    std::size_t periods;
  };
  for (const Case& c : {Case{"--totals=day", "day", 10, 366}, Case{"--totals=month", "month", 7, 12}}) {
    SCOPED_TRACE(c.option);
    std::vector<std::string> totals_words = {"--summary", c.option};
    totals_words.insert(totals_words.end(), year.paths.begin(), year.paths.end());
    const track::CapturedRun totals_run = run_gpxtrack(totals_words);
    ASSERT_EQ(totals_run.status, 0) << totals_run.err;
    const Table totals = table_of(totals_run.out);
    EXPECT_EQ(totals.header, (std::vector<std::string>{c.period_column, "trips", "distance_km", "driving_time",
                                                       "moving_time", "stopped_time", "stops"}));
    const std::map<std::string, Sums> sums = sums_of_rows(trips, c.key_length);
    ASSERT_EQ(totals.rows.size(), c.periods);
    ASSERT_EQ(sums.size(), c.periods);
    auto sum = sums.begin();
    std::int64_t stopped = 0;
    for (const std::vector<std::string>& row : totals.rows) {
      SCOPED_TRACE(row.at(0));
      ASSERT_EQ(row.size(), 7U);
      EXPECT_EQ(row[0], sum->first);  // in the order of the calendar
      EXPECT_EQ(std::stoll(row[1]), sum->second.trips);
      EXPECT_EQ(metres_of(row[2]), sum->second.metres);
      EXPECT_EQ(nanoseconds_of(row[3]), sum->second.driving);
      EXPECT_EQ(nanoseconds_of(row[4]), sum->second.moving);
      EXPECT_EQ(nanoseconds_of(row[5]), sum->second.stopped);
      stopped += sum->second.stopped;
      ++sum;
    }
    // The planted days' stops are in it.
    EXPECT_GT(stopped, 0);
  }
}

// The day and month of JST that a time falls on, as gmtime names the time 9 hours on.
TEST(TripTotals, DayAndMonthInJst) {
  const std::int64_t times[] = {
      1075561199,    // 2004-01-31T14:59:59Z, the last second of January in JST
      1075561200,    // 2004-01-31T15:00:00Z, February the 1st in JST
      1078066800,    // 2004-02-29T15:00:00Z: March in JST, after the leap day
      -32401,        // 1969-12-31T14:59:59Z, before 1970 in JST too
      -32400,        // 1969-12-31T15:00:00Z, 1970-01-01 in JST
      253402268399,  // 9999-12-31T14:59:59Z, the last second of the years in JST
  };
  for (const std::int64_t seconds : times) {
    SCOPED_TRACE(seconds);
    const std::time_t jst = static_cast<std::time_t>(seconds + 9 * 3600);
    std::tm broken{};
    ASSERT_NE(gmtime_r(&jst, &broken), nullptr);
    char expected[16];
    std::strftime(expected, sizeof expected, "%Y-%m-%d", &broken);
    for (const documents::TotalsPeriod period : {documents::TotalsPeriod::day, documents::TotalsPeriod::month}) {
      documents::TripTotals totals{.period = period};
      documents::add_stop(totals, seconds);
      ASSERT_EQ(totals.periods.size(), 1U);
      char row[documents::totals_row_room];
      const char* const end = documents::put_totals_row(row, period, totals.periods.front());
      const std::string text(static_cast<const char*>(row), end);
      const std::string day = period == documents::TotalsPeriod::day ? expected : std::string(expected, 7);
      EXPECT_EQ(text, day + ",0,0.000,0:00:00,0:00:00,0:00:00,1");
    }
  }
}

}  // namespace
