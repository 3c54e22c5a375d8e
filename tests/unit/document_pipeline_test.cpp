// The document pipeline with its worker threads against the same pipeline in place.
#include "document_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "gpx_document.h"
#include "summary_document.h"
#include "text_output.h"

namespace {

// Standard output and standard error into one file, as 2>&1.
struct JoinedStreams {
  std::string file;
  track::TextOutput out;
  track::TextOutput messages;
  JoinedStreams() {
    out.attach_capture(&file);
    messages.attach_capture(&file);
    out.write_first(messages);
  }
  std::string written() {
    EXPECT_TRUE(out.flush());
    EXPECT_TRUE(messages.flush());
    return file;
  }
};

// The threads of a run on many cores: every stage's own.
constexpr documents::Workers all_workers{true, documents::most_reading_threads, documents::most_measuring_threads};

// Three tracks of points in segments, heights on the last one, and a
// message now and then as a reader adds its warnings: behind the points
// added before it. The third track has runs of many messages, more than a
// batch holds events, between its points.
std::string written_document(documents::Workers workers) {
  JoinedStreams streams;
  documents::GpxState gpx{};
  documents::DocumentPipeline pipeline{documents::gpx_writer(gpx),   streams.out, streams.messages,
                                       datum::unchanged_positions(), {},          workers};
  constexpr int points_per_track = 3 * static_cast<int>(documents::batch_size) + 123;
  pipeline.start_document("lines.txt");
  for (int track = 0; track < 3; ++track) {
    pipeline.name_track("track " + std::to_string(track) + ".txt");
    for (int i = 0; i < points_per_track; ++i) {
      const double elevation = track == 2 ? i * 0.5 : 0;
      const int decimals = track == 2 ? 1 : documents::no_elevation;
      pipeline.add_point(35 + i * 1.23e-6, 139 - i * 4.56e-6, 1'000'000'000 + 7 * i, i % 1000 == 999, elevation,
                         decimals);
      if (i % 5003 == 0 || i == points_per_track - 1) {
        pipeline.add_message("Warning - after point " + std::to_string(i) + ".\n");
      }
      if (track == 2 && i % 3001 == 0) {
        for (int m = 0; m < 300; ++m) pipeline.add_message("Warning - line " + std::to_string(m) + " skipped.\n");
      }
    }
    pipeline.end_track();
  }
  pipeline.end_document();
  return streams.written();
}

TEST(DocumentPipeline, WorkerThreadsWriteWhatThePipelineInPlaceWrites) {
  const std::string in_place = written_document(documents::no_workers);
  EXPECT_EQ(written_document(all_workers), in_place);
  EXPECT_NE(in_place.find("<trkseg>\r\n      <trkpt lat=\"35.00122877\""), std::string::npos);
  EXPECT_NE(in_place.find("Warning - after point 10006.\r\n"), std::string::npos);
}

// Points that come as lines "LATITUDE LONGITUDE", read on the reader
// thread; a latitude beyond 90 drops its point, which the writer's thread
// reports among the points as a reader reports its warnings.
struct LineReading {
  track::TextOutput* messages = nullptr;
  int dropped = 0;
  std::mutex mutex;
  std::set<std::thread::id> threads;  // that read lines
};

void read_lines(void* context, documents::Batch& batch, std::size_t begin, std::size_t end) {
  auto& reading = *static_cast<LineReading*>(context);
  {
    const std::lock_guard lock(reading.mutex);
    reading.threads.insert(std::this_thread::get_id());
  }
  for (std::size_t i = begin; i < end; ++i) {
    const std::string line(batch.lines[i].data(), batch.line_lengths[i]);
    char* rest = nullptr;
    batch.latitudes[i] = std::strtod(line.c_str(), &rest);
    batch.longitudes[i] = std::strtod(rest, nullptr);
    batch.dropped[i] = batch.latitudes[i] > 90 ? 1 : 0;
  }
}

void report_drop(void* context, std::uint64_t line_number, std::uint8_t) {
  auto& reading = *static_cast<LineReading*>(context);
  ++reading.dropped;
  reading.messages->put_text("Dropped line " + std::to_string(line_number) + ".\n");
}

std::string written_lines_document(documents::Workers workers, int& dropped,
                                   std::set<std::thread::id>* reading_threads = nullptr) {
  JoinedStreams streams;
  track::TextOutput& messages = streams.messages;
  LineReading reading;
  reading.messages = &messages;
  documents::GpxState gpx{};
  documents::DocumentPipeline pipeline{documents::gpx_writer(gpx),
                                       streams.out,
                                       messages,
                                       datum::unchanged_positions(),
                                       documents::PointLines{read_lines, report_drop, &reading},
                                       workers};
  pipeline.start_document("lines.txt");
  pipeline.name_track("lines.txt");
  constexpr int lines = 5 * static_cast<int>(documents::batch_size) + 77;
  for (int i = 0; i < lines; ++i) {
    // Every point of the first batch but its last is dropped: the track opens inside a batch.
    const bool drop = i < static_cast<int>(documents::batch_size) - 1 || i % 997 == 0;
    const std::string line = std::to_string(drop ? 95.0 : 35 + i * 1e-6) + " " + std::to_string(135 + i * 1e-6);
    // Every third point has a fraction of its second, which its time carries.
    const documents::SecondFraction fraction{static_cast<std::uint32_t>(i % 1000),
                                             static_cast<std::uint8_t>(i % 3 == 0 ? 3 : 0)};
    pipeline.add_point_line(documents::PointLine{line, 0, 0, static_cast<std::uint64_t>(i + 2)}, 1'000'000'000 + i,
                            fraction, i % 1500 == 0);
    if (i % 5003 == 0) pipeline.add_message("Warning - after line " + std::to_string(i + 2) + ".\n");
  }
  pipeline.end_document();
  dropped = reading.dropped;
  if (reading_threads != nullptr) *reading_threads = reading.threads;
  return streams.written();
}

TEST(DocumentPipeline, DroppedPointLinesAreReportedInTheirPlaces) {
  int dropped_in_place = 0;
  int dropped_in_background = 0;
  const std::string in_place = written_lines_document(documents::no_workers, dropped_in_place);
  EXPECT_EQ(written_lines_document(all_workers, dropped_in_background), in_place);
  EXPECT_EQ(dropped_in_background, dropped_in_place);
  EXPECT_GT(dropped_in_place, static_cast<int>(documents::batch_size));
  // Nothing of the track before its first point, which is the first batch's last.
  EXPECT_LT(in_place.find("Dropped line " + std::to_string(documents::batch_size) + "."), in_place.find("<trk>"));
  // Points of the batches behind the first, dropped and written.
  static_assert(documents::batch_size < 17946);
  EXPECT_NE(in_place.find("Dropped line 17948.\r\n"), std::string::npos);                // i = 18 * 997
  EXPECT_NE(in_place.find("<time>2001-09-09T06:46:43.003Z</time>"), std::string::npos);  // i = 18003
  EXPECT_NE(in_place.find("<time>2001-09-09T06:46:44Z</time>"), std::string::npos);      // i = 18004
}

// A geodesic that tells which threads measure with it, and whose metres
// tell one step from another: a step measured from the wrong point, or
// added in another order, changes the table's sums.
struct WatchedGeodesic {
  std::mutex mutex;
  std::set<std::thread::id> threads;
};

double watched_metres(void* backend, double latitude1, double longitude1, double latitude2, double longitude2) {
  auto& watched = *static_cast<WatchedGeodesic*>(backend);
  {
    const std::lock_guard lock(watched.mutex);
    watched.threads.insert(std::this_thread::get_id());
  }
  return std::abs(latitude2 - latitude1) * 111'000 + std::abs(longitude2 - longitude1) * 91'000 + latitude1 * 1e-7;
}

// The point lines' reading of the summary's document below: a named point came with its position, not as a line.
void read_point_lines(void*, documents::Batch& batch, std::size_t begin, std::size_t end) {
  for (std::size_t i = begin; i < end; ++i) {
    if (batch.line_lengths[i] == 0) continue;
    const std::string line(batch.lines[i].data(), batch.line_lengths[i]);
    char* rest = nullptr;
    batch.latitudes[i] = std::strtod(line.c_str(), &rest);
    batch.longitudes[i] = std::strtod(rest, nullptr);
    batch.dropped[i] = batch.latitudes[i] > 90 ? 1 : 0;
  }
}

void ignore_drop(void*, std::uint64_t, std::uint8_t) {}

// Three tracks of several batches each as lines, with what breaks a run of
// points: a dropped point now and then (the first of the second track's
// among them), a segment's start, a named point, a message; and a stop.
std::string written_summary(documents::Workers workers, WatchedGeodesic& watched) {
  JoinedStreams streams;
  documents::SummaryState summary{};
  documents::DocumentPipeline pipeline{documents::summary_writer(summary),
                                       streams.out,
                                       streams.messages,
                                       datum::unchanged_positions(),
                                       documents::PointLines{read_point_lines, ignore_drop, nullptr},
                                       workers};
  pipeline.measure_with(datum::Geodesic{&watched, watched_metres});
  pipeline.start_document("lines.txt");
  constexpr int points_per_track = 2 * static_cast<int>(documents::batch_size) + 4321;
  int n = 0;
  for (int track = 0; track < 3; ++track) {
    pipeline.name_track("track " + std::to_string(track));
    for (int i = 0; i < points_per_track; ++i, ++n) {
      // Parked for a thousand seconds in each track, a stop whose steps come out of the sums.
      const int moving = std::min(i, 20'000) + std::max(i - 21'000, 0);
      const double latitude = 35 + (n - i + moving) * 1.1e-5 + (n % 7) * 3e-6;
      const double longitude = 135 + (n - i + moving) * 2.3e-5;
      if (i % 7001 == 3500) {
        pipeline.name_next_point(documents::PointRole::waypoint, "named", {});
        pipeline.add_point(latitude, longitude, 1'000'000'000 + n, false, 0, documents::no_elevation, {}, 1);
        continue;
      }
      const bool drop = i % 997 == 0 && (track == 1 || i > 0);
      const std::string line = std::to_string(drop ? 95.0 : latitude) + " " + std::to_string(longitude);
      pipeline.add_point_line(documents::PointLine{line, 0, 0, static_cast<std::uint64_t>(n + 2)}, 1'000'000'000 + n,
                              {}, i % 1500 == 1499);
      if (i % 5003 == 0) pipeline.add_message("Warning - after line " + std::to_string(n + 2) + ".\n");
    }
    pipeline.end_track();
  }
  pipeline.end_document();
  return streams.written();
}

TEST(DocumentPipeline, TripSummaryMeasuredAheadOnThreadsAddsUpAsInPlace) {
  WatchedGeodesic in_place_geodesic;
  const std::string in_place = written_summary(documents::no_workers, in_place_geodesic);
  WatchedGeodesic background_geodesic;
  EXPECT_EQ(written_summary(all_workers, background_geodesic), in_place);
  EXPECT_NE(in_place.find("lines.txt,track 2,"), std::string::npos);
  EXPECT_EQ(in_place.find(",0:00:00\r\n"), std::string::npos);  // every track's row has its stop's time
  // In place every step is measured where the document is written; with
  // workers the batches' steps are measured on threads of their own.
  EXPECT_EQ(in_place_geodesic.threads, std::set<std::thread::id>{std::this_thread::get_id()});
  EXPECT_GT(background_geodesic.threads.size(), 2U);
}

// A run's cores set its threads: whatever their counts (none for a stage,
// one, two, more than the most), the bytes are those written in place, and
// each stage that has threads takes them, as many as it is given up to the most.
TEST(DocumentPipeline, EveryCountOfThreadsWritesTheSameBytes) {
  int dropped_in_place = 0;
  const std::string lines_in_place = written_lines_document(documents::no_workers, dropped_in_place);
  WatchedGeodesic in_place_geodesic;
  const std::string summary_in_place = written_summary(documents::no_workers, in_place_geodesic);
  const documents::Workers counts[] = {{true, 0, 0}, {true, 1, 1}, {true, 2, 2}, {true, 2, 5}, {true, 64, 64}};
  for (const documents::Workers& workers : counts) {
    SCOPED_TRACE(std::to_string(workers.reading_threads) + " reading, " + std::to_string(workers.measuring_threads) +
                 " measuring");
    int dropped = 0;
    std::set<std::thread::id> reading_threads;
    EXPECT_EQ(written_lines_document(workers, dropped, &reading_threads), lines_in_place);
    EXPECT_EQ(dropped, dropped_in_place);
    // This thread takes the stages of the batches left at the end in place;
    // without reading threads it reads every batch, as it fills the next.
    reading_threads.erase(std::this_thread::get_id());
    EXPECT_EQ(reading_threads.size(), std::min(workers.reading_threads, documents::most_reading_threads));
    WatchedGeodesic geodesic;
    EXPECT_EQ(written_summary(workers, geodesic), summary_in_place);
    // The formatting thread measures the steps that the shares leave (each
    // stretch's first, from the point before it), and without measuring threads every step.
    geodesic.threads.erase(std::this_thread::get_id());
    EXPECT_EQ(geodesic.threads.size(), std::min(workers.measuring_threads, documents::most_measuring_threads) + 1);
  }
}

// One core takes no threads at all; two or more take every stage's.
TEST(DocumentPipeline, ThreadsByCores) {
  struct Row {
    std::size_t cores;
    documents::Workers workers;
  };
  const Row rows[] = {
      {0, documents::no_workers}, {1, documents::no_workers}, {2, all_workers}, {3, all_workers}, {64, all_workers},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.cores) + " cores");
    const documents::Workers workers = documents::workers_for_cores(row.cores);
    EXPECT_EQ(workers.staged, row.workers.staged);
    EXPECT_EQ(workers.reading_threads, row.workers.reading_threads);
    EXPECT_EQ(workers.measuring_threads, row.workers.measuring_threads);
  }
}

}  // namespace
