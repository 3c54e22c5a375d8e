// The hot helpers alone, each fast path beside the plain code it stands
// for, on the texts the programs see. Built with everything, run by hand:
//   build/release/bench/helpers_bench
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "byte_scans.h"
#include "clock_fields.h"
#include "decimal_reading.h"
#include "dmslist.h"
#include "fixed_writing.h"
#include "scaled_decimal.h"

namespace {

// Coordinate fields as track text holds them, each followed by the rest of its line.
const std::vector<std::string> coordinate_texts = {
    " 35.0112345, 135.7512345,03/26/1998,09:12:06,1", "  34.5857250, 135.4541094,03/26/1998,09:12:07,0",
    " 35.4052440, 139.4512345600,03/26/1998,12:34:56,1", " 3540.8740700, 13945.1234560,03/26/1998,12:34:56,0"};
// The same as receivers write them: fewer decimals than PCX5 keeps, and in
// one of these a 5 right behind the tenth of a second that dmslist keeps.
const std::vector<std::string> receiver_texts = {
    "     35.68000,      139.76003,07/01/2004,00:00:00", "     139.76003,07/01/2004,00:00:00",
    "    35.404795,     139.453610,07/01/2004,00:00:00", "     139.453610,07/01/2004,00:00:00"};
// The 19 characters of date and time are followed by a comma, not a digit, so both clock readers
// accept the text and fill all their fields instead of leaving early.
const std::string clock_text = "03/26/1998,12:34:56,1";
const std::string dms_line = "TP,DMS, 35.405244000, 139.4512345600,03/26/1998,12:34:56,1";

// One iteration reads all four texts, so the time reported is for four numbers.
void read_decimal(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& text : coordinate_texts) benchmark::DoNotOptimize(track::read_decimal(text));
  }
}

void put_fixed(benchmark::State& state) {
  std::array<char, track::fixed_text_capacity> out{};
  double value = 35.0112345;
  for (auto _ : state) {
    benchmark::DoNotOptimize(track::put_fixed(out.data(), value, 3, 7, true));
    // A step in the seventh decimal changes the printed digits as the loop runs, so the conversion
    // cannot be done once and reused.
    value += 1e-7;
  }
}

// The function under test is a template argument, so the fast and the plain code run through the
// same loop and differ only in the call.
template <char* (*Put)(char*, std::string_view, int, int, int, bool)>
void scaled_decimal(benchmark::State& state) {
  std::array<char, track::scaled_text_capacity> out{};
  const int power = static_cast<int>(state.range(0));
  for (auto _ : state) {
    for (const std::string& text : coordinate_texts) benchmark::DoNotOptimize(Put(out.data(), text, power, 7, 3, true));
  }
}

// PCX5's modes (power 0, precision 7 for D; 4 and 3 for DMS) and dmslist's seconds (0 and 5).
template <char* (*Put)(char*, std::string_view, int, int, int, bool)>
void scaled_receiver_decimal(benchmark::State& state) {
  std::array<char, track::scaled_text_capacity> out{};
  const int power = static_cast<int>(state.range(0));
  const int precision = static_cast<int>(state.range(1));
  for (auto _ : state) {
    for (const std::string& text : receiver_texts) {
      benchmark::DoNotOptimize(Put(out.data(), text, power, 0, precision, true));
    }
  }
}

template <bool (*Read)(std::string_view, track::ClockFields&)>
void clock_fields(benchmark::State& state) {
  track::ClockFields fields{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(Read(clock_text, fields));
    // The reader returns only a bool; without this the stores to the fields could be dropped once
    // it is inlined.
    benchmark::DoNotOptimize(fields);
  }
}

template <const char* (*Find)(const char*, const char*, char)>
void find_delimiter(benchmark::State& state) {
  const char* const end = dms_line.data() + dms_line.size();
  for (auto _ : state) {
    // The step moves past the comma just found. This line has six commas, so Find runs seven
    // times, the last returning end, which stops the loop.
    for (const char* p = dms_line.data(); p < end; ++p) {
      p = Find(p, end, ',');
      benchmark::DoNotOptimize(p);
    }
  }
}

void dms_text(benchmark::State& state) {
  std::array<char, dmslist::dms_text_capacity> out{};
  for (auto _ : state) benchmark::DoNotOptimize(dmslist::dms_text(out.data(), coordinate_texts[2]));
}

}  // namespace

BENCHMARK(read_decimal);
BENCHMARK(put_fixed);
BENCHMARK(scaled_decimal<track::put_scaled_decimal>)->Arg(0)->Arg(4);
BENCHMARK(scaled_decimal<track::put_scaled_decimal_plain>)->Arg(0)->Arg(4);
BENCHMARK(scaled_receiver_decimal<track::put_scaled_decimal>)->Args({0, 7})->Args({4, 3})->Args({0, 5});
BENCHMARK(scaled_receiver_decimal<track::put_scaled_decimal_plain>)->Args({0, 7})->Args({4, 3})->Args({0, 5});
BENCHMARK(clock_fields<track::read_clock_fields>);
BENCHMARK(clock_fields<track::read_clock_fields_plain>);
#if defined(TRACK_SSE2_SCANS)
BENCHMARK(find_delimiter<track::sse2_find>);
#endif
BENCHMARK(find_delimiter<track::plain_find>);
BENCHMARK(dms_text);

BENCHMARK_MAIN();
