// Writes the benchmark inputs: track text of many points in each coordinate
// mode, the same points in D and DMS as a receiver writes them (few digits,
// no segment flag), and a drive log of as many records in several blocks, all from one
// realistic drive 1 s apart; and a drive log whose directory names one
// empty block a million times, which costs a seek and a summary line each.
//   make_bench_inputs DIR [POINTS]
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "drive_log_builder.h"

namespace {

constexpr std::size_t blocks = 10;
constexpr std::size_t many_blocks = 1000000;

// The empty block first, so that every visit seeks away from the directory and back.
fixtures::Bytes many_empty_blocks() {
  fixtures::NypFile file;
  const std::uint32_t block = file.add_block(fixtures::Block{});
  std::vector<fixtures::DirectoryEntry> entries(many_blocks, {"D1!!", block, 1});
  entries.push_back({"D1!!", 0, 0});
  file.add_trailer(file.add_directory(entries));
  return file.bytes();
}

struct Writer {
  std::FILE* file;
  explicit Writer(const std::string& path) : file(std::fopen(path.c_str(), "wb")) {
    if (file == nullptr) {
      std::perror(path.c_str());
      std::exit(1);
    }
  }
  ~Writer() { std::fclose(file); }
};

void dms(char* out, std::size_t size, double degrees, int fraction_digits) {
  const int whole = static_cast<int>(degrees);
  const double minutes = (degrees - whole) * 60.0;
  const int whole_minutes = static_cast<int>(minutes);
  const double seconds = (minutes - whole_minutes) * 60.0;
  const int whole_seconds = static_cast<int>(seconds);
  const long fraction = static_cast<long>((seconds - whole_seconds) * std::pow(10.0, fraction_digits));
  std::snprintf(out, size, "%2d.%02d%02d%0*ld", whole, whole_minutes, whole_seconds, fraction_digits, fraction);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_bench_inputs DIR [POINTS]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const std::size_t points = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 10000000;
  const std::vector<fixtures::Block> drive = fixtures::long_drive(blocks, points / blocks);
  fixtures::write_file(dir + "/drive.nyp", fixtures::simple_nyp(drive));
  fixtures::write_file(dir + "/many_blocks.nyp", many_empty_blocks());

  Writer d(dir + "/track_d.txt");
  Writer dm(dir + "/track_dm.txt");
  Writer dms_text(dir + "/track_dms.txt");
  Writer d_short(dir + "/track_d_short.txt");
  Writer dms_short(dir + "/track_dms_short.txt");
  const char* datum = "Datum,Tokyo mean,Bessel 1841,739.845,0.10037483,-128,481,664\r\n";
  for (Writer* w : {&d, &dm, &dms_text, &d_short, &dms_short}) std::fputs(datum, w->file);
  for (const fixtures::Block& block : drive) {
    bool first = true;
    for (const fixtures::Record& record : block.records) {
      const double latitude = static_cast<double>(record.latitude) / fixtures::binary_units_per_degree;
      const double longitude = static_cast<double>(record.longitude) / fixtures::binary_units_per_degree;
      const std::time_t t = record.time;
      std::tm utc{};
      gmtime_r(&t, &utc);
      char when[64];
      std::snprintf(when, sizeof when, "%02d/%02d/%04d,%02d:%02d:%02d,%d", utc.tm_mon + 1, utc.tm_mday,
                    utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec, first ? 1 : 0);
      first = false;
      std::fprintf(d.file, "TP,D, %12.7f, %14.7f,%s\r\n", latitude, longitude, when);
      const double lat_dm = std::floor(latitude) + (latitude - std::floor(latitude)) * 0.6;
      const double lon_dm = std::floor(longitude) + (longitude - std::floor(longitude)) * 0.6;
      std::fprintf(dm.file, "TP,DM, %12.7f, %14.7f,%s\r\n", lat_dm, lon_dm, when);
      char lat[32];
      char lon[32];
      dms(lat, sizeof lat, latitude, 5);
      dms(lon, sizeof lon, longitude, 6);
      std::fprintf(dms_text.file, "TP,DMS, %s, %s,%s\r\n", lat, lon, when);
      // A receiver's lines: a metre's digits in D, a hundredth of a second in
      // DMS, blanks before them up to the fixed columns, and the segment flag
      // left out (a column past the line's end reads as 0), so each ends at its seconds.
      const std::size_t clock_length = std::strlen(when) - 2;
      std::fprintf(d_short.file, "TP,D, %12.5f, %14.5f,%.*s\r\n", latitude, longitude, static_cast<int>(clock_length),
                   when);
      dms(lat, sizeof lat, latitude, 2);
      dms(lon, sizeof lon, longitude, 2);
      std::fprintf(dms_short.file, "TP,DMS, %12s, %14s,%.*s\r\n", lat, lon, static_cast<int>(clock_length), when);
    }
  }
  return 0;
}
