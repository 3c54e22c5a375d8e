#include "document_pipeline.h"

#include <cstring>
#include <new>
#include <span>
#include <system_error>

#include "trip_measure.h"

namespace documents {

namespace {

// The batch's points as a writer reads them; each call gives the stretch of them it hands over.
PointRun batch_run(Batch& batch) {
  return PointRun{
      .latitudes = batch.latitudes.data(),
      .longitudes = batch.longitudes.data(),
      .latitude_units = batch.latitude_units.data(),
      .longitude_units = batch.longitude_units.data(),
      .seconds_since_1970 = batch.seconds_since_1970.data(),
      .second_fractions = batch.second_fractions.data(),
      .segment_starts = batch.segment_starts.data(),
      .elevations = batch.elevations.data(),
      .elevation_decimals = batch.elevation_decimals.data(),
      .begin = 0,
      .end = 0,
      .opens_track = false,
      .step_metres = batch.steps_measured ? batch.step_metres.data() : nullptr,
  };
}

// The steps of a batch's points from begin to end, each from the point
// before it (the first from the point before begin), but those from or to
// a dropped point: the writer's runs stop at every dropped point.
void measure_part(const datum::Geodesic& geodesic, Batch& batch, std::size_t begin, std::size_t end) {
  PointRun run = batch_run(batch);
  std::size_t i = begin == 0 ? 0 : begin - 1;
  while (i < end) {
    while (i < end && batch.dropped[i]) ++i;
    std::size_t stretch_end = i;
    while (stretch_end < end && !batch.dropped[stretch_end]) ++stretch_end;
    run.begin = i;
    run.end = stretch_end;
    measure_steps(geodesic, run, batch.step_metres.data());
    i = stretch_end;
  }
}

}  // namespace

// One core takes no threads: they would only take turns with the filling
// thread. Two or more take every stage's threads, the most of each: the
// stages hand their batches on together, and while the shorter stages wait
// for the next turn the readers' and measurers' shares are what fill the
// cores, so more shares than cores finish a turn sooner (10 million DMS
// lines on two cores: 0.94 s in place, 0.78 s with one reader, 0.62 s with
// two, 0.59 s with three; their trip table on four cores: 1.75 s with four
// measurers, 1.35 s with eight), and on one core they cost nothing measurable.
Workers workers_for_cores(std::size_t cores) {
  if (cores <= 1) return no_workers;
  return Workers{true, most_reading_threads, most_measuring_threads};
}

DocumentPipeline::DocumentPipeline(const DocumentWriter& writer, track::TextOutput& out, track::TextOutput& messages,
                                   datum::DatumShift shift, PointLines point_lines, Workers workers,
                                   Messages messages_road)
    : writer_(writer),
      out_(out),
      messages_(messages),
      shift_(shift),
      point_lines_(point_lines),
      workers_{workers.staged, std::min(workers.reading_threads, most_reading_threads),
               std::min(workers.measuring_threads, most_measuring_threads)},
      threads_wanted_(workers.staged),
      write_at_track_ends_(messages_road == Messages::beside),
      held_(messages),
      second_held_(messages) {
  ring_[0].reset(new Batch(writer.rooms));
}

DocumentPipeline::~DocumentPipeline() {
  // The workers finish the job in hand before the batches and the point lines' context go.
  for (std::unique_ptr<BatchWorker>& reader : readers_) reader.reset();
  shifter_.reset();
  for (std::unique_ptr<BatchWorker>& measurer : measurers_) measurer.reset();
  formatter_.reset();
}

Event& DocumentPipeline::add_event(EventKind kind, std::size_t payload_length) {
  if (filling().event_count == batch_event_capacity ||
      filling().payload_length + payload_length > event_payload_capacity) {
    pass_on();
  }
  Batch& batch = filling();
  Event& event = batch.events[batch.event_count++];
  event = Event{kind, batch.size, batch.payload_length, 0, payload_length, false, PointRole::waypoint};
  batch.payload_length += payload_length;
  return event;
}

void DocumentPipeline::start_document(std::string_view name) {
  add_texts_event(EventKind::start_document, name, {});
  if (write_at_track_ends_) write_waiting();
}

void DocumentPipeline::start_part(std::string_view name) {
  add_texts_event(EventKind::start_part, name, {});
  if (write_at_track_ends_) write_waiting();
}

void DocumentPipeline::name_track(std::string_view name, std::string_view description) {
  Event& event = add_event(EventKind::name_track, track_texts_size);
  Batch& batch = filling();
  char* const start = batch.payload.data() + event.payload_start;
  char* const name_end = track::put_xml_text(start, name);
  char* const end = track::put_xml_text(name_end, description);
  event.name_length = static_cast<std::size_t>(name_end - start);
  event.payload_length = static_cast<std::size_t>(end - start);
  event.described = true;
  batch.payload_length = event.payload_start + event.payload_length;
}

void DocumentPipeline::name_track(std::string_view file_name) { add_texts_event(EventKind::name_track, file_name, {}); }

Event& DocumentPipeline::add_texts_event(EventKind kind, std::string_view name, std::string_view comment) {
  Event& event = add_event(kind, track_texts_size);
  Batch& batch = filling();
  char* const start = batch.payload.data() + event.payload_start;
  char* const name_end = track::put_xml_name(start, name);
  char* const end = track::put_xml_name(name_end, comment);
  event.name_length = static_cast<std::size_t>(name_end - start);
  event.payload_length = static_cast<std::size_t>(end - start);
  batch.payload_length = event.payload_start + event.payload_length;
  return event;
}

void DocumentPipeline::name_next_point(PointRole role, std::string_view name, std::string_view comment) {
  add_texts_event(EventKind::name_point, name, comment).role = role;
}

void DocumentPipeline::start_route(std::string_view name, std::string_view comment) {
  add_texts_event(EventKind::start_route, name, comment);
}

void DocumentPipeline::end_route() { add_event(EventKind::end_route, 0); }

void DocumentPipeline::add_message(std::string_view message) {
  message = message.substr(0, largest_message);
  const Event& event = add_event(EventKind::message, message.size());
  std::memcpy(filling().payload.data() + event.payload_start, message.data(), message.size());
}

void DocumentPipeline::end_track() {
  add_event(EventKind::end_track, 0);
  if (write_at_track_ends_) write_waiting();
}

void DocumentPipeline::end_document() {
  add_event(EventKind::end_document, 0);
  write_waiting();
}

void DocumentPipeline::end_part() {
  add_event(EventKind::end_part, 0);
  write_waiting();
}

// Written out first, the document is touched by no stage while it is set or read.
void DocumentPipeline::resume_part(const OpenAtCut& open) {
  write_waiting();
  document_.track_open = open.track_open;
  document_.route_open = open.route_open;
  document_.break_pending = open.break_pending;
  document_.tracks_written = open.tracks_written;
  document_.track_name = open.track_name;
  document_.track_name_length = open.track_name_length;
  document_.track_description = open.track_description;
  document_.track_description_length = open.track_description_length;
  document_.track_described = open.track_described;
}

OpenAtCut DocumentPipeline::leave_open() {
  write_waiting();
  return OpenAtCut{document_.track_open,        document_.route_open,
                   document_.break_pending,     document_.tracks_written,
                   document_.track_name,        document_.track_name_length,
                   document_.track_description, document_.track_description_length,
                   document_.track_described};
}

datum::DatumShift& DocumentPipeline::shift_after_waiting() {
  write_waiting();
  return shift_;
}

void DocumentPipeline::add_point(double latitude, double longitude, std::int64_t seconds_since_1970, bool segment_start,
                                 double elevation, int elevation_decimals, SecondFraction fraction,
                                 std::uint64_t line_number) {
  Batch& batch = filling();
  batch.latitudes[batch.size] = latitude;
  batch.longitudes[batch.size] = longitude;
  batch.elevations[batch.size] = elevation;
  batch.second_fractions[batch.size] = fraction;
  batch.line_lengths[batch.size] = 0;
  batch.line_numbers[batch.size] = line_number;
  add_to_batch(batch, seconds_since_1970, segment_start, elevation_decimals);
}

// The reading stage: the points that came as lines get their positions; it
// touches only the batch and the point lines' context.
void DocumentPipeline::read(Batch& batch) {
  if (point_lines_.read != nullptr) point_lines_.read(point_lines_.context, batch, 0, batch.size);
  batch.stage = Stage::shifting;
}

// The shifting stage: the points moved to WGS 84; touches the shift alone.
void DocumentPipeline::shift(Batch& batch) {
  if (batch.size > 0) {
    shift_.transform(shift_.backend, datum::ShiftBatch{std::span(batch.latitudes).first(batch.size),
                                                       std::span(batch.longitudes).first(batch.size),
                                                       std::span(batch.latitude_units).first(batch.size),
                                                       std::span(batch.longitude_units).first(batch.size)});
  }
  batch.stage = measurers_[0] != nullptr ? Stage::measuring : Stage::formatting;
}

// The measuring stage: the batch's steps measured, a share on each
// measuring thread; touches the batch and the geodesic alone. The batch is
// measured by the time anything looks at its stage again: every look waits
// for the measurers first.
void DocumentPipeline::start_measuring(Batch& batch) {
  measured_batch_ = &batch;
  batch.steps_measured = true;
  batch.stage = Stage::formatting;
  for (std::size_t m = 0; m < workers_.measuring_threads; ++m) {
    measurers_[m]->start(measure_share, &measuring_shares_[m]);
  }
}

// The same, waited for; without measurers the writer measures each step as it goes.
void DocumentPipeline::measure_in_place(Batch& batch) {
  if (measurers_[0] == nullptr) {
    batch.stage = Stage::formatting;
    return;
  }
  start_measuring(batch);
  for (const std::unique_ptr<BatchWorker>& measurer : measurers_) {
    if (measurer != nullptr) measurer->wait();
  }
}

// The formatting stage: the points, with the events in their places,
// written as the writer's text; touches the document, not the output.
void DocumentPipeline::format(Batch& batch) {
  BatchText text{
      .text = {.data = batch.text.get(), .capacity = batch.text_capacity},
      .held = {.data = batch.held.get(), .capacity = batch.held_capacity},
      .second_held = {.data = batch.second_held.get(), .capacity = batch.second_held_capacity},
      .outlets = batch.outlets.data(),
      .outlet_capacity = batch.outlets.size(),
  };
  PointRun run = batch_run(batch);
  std::size_t next_event = 0;
  std::size_t i = 0;
  for (;;) {
    while (next_event < batch.event_count && batch.events[next_event].point_index == i) {
      apply(batch, batch.events[next_event], text);
      if (batch.events[next_event].kind == EventKind::message) text.add_outlet(OutletKind::message, next_event);
      ++next_event;
    }
    if (i == batch.size) break;
    if (document_.next_point_named) {
      // A named point goes alone; dropped, it takes its name with it.
      document_.next_point_named = false;
      if (batch.dropped[i]) {
        text.add_outlet(OutletKind::dropped_point, i);
      } else {
        run.begin = i;
        run.end = i + 1;
        run.opens_track = false;
        writer_.put_named_point(writer_.context, text, run, document_.next_role,
                                PointTexts{{document_.point_name.data(), document_.point_name_length},
                                           {document_.point_comment.data(), document_.point_comment_length}});
      }
      ++i;
      continue;
    }
    if (batch.dropped[i]) {
      text.add_outlet(OutletKind::dropped_point, i);
      // The segment a dropped point started starts at the next point written.
      document_.break_pending = document_.break_pending || batch.segment_starts[i];
      ++i;
      continue;
    }
    if (document_.break_pending) {
      batch.segment_starts[i] = true;
      document_.break_pending = false;
    }
    // The points up to the next event or dropped point go to the writer as one run.
    const std::size_t stop = next_event < batch.event_count ? batch.events[next_event].point_index : batch.size;
    // Only points that came as lines can be dropped.
    std::size_t end = point_lines_.read == nullptr ? stop : i;
    while (end < stop && !batch.dropped[end]) ++end;
    run.begin = i;
    run.end = end;
    run.opens_track = !document_.track_open;
    if (run.opens_track) {
      writer_.start_track(writer_.context, text,
                          TrackTexts{{document_.track_name.data(), document_.track_name_length},
                                     {document_.track_description.data(), document_.track_description_length},
                                     document_.track_described});
      document_.track_open = true;
      ++document_.tracks_written;
    }
    writer_.put_points(writer_.context, text, run);
    i = end;
  }
  batch.text_length = text.text.length;
  batch.held_length = text.held.length;
  batch.second_held_length = text.second_held.length;
  batch.outlet_count = text.outlet_count;
  batch.stage = Stage::formatted;
}

namespace {

// An event's two texts (a name and a description or comment) into the
// document's, which outlive the batch.
void keep_texts(const Batch& batch, const Event& event, std::array<char, track::xml_text_capacity>& name,
                std::size_t& name_length, std::array<char, track::xml_text_capacity>& second,
                std::size_t& second_length) {
  const char* const payload = batch.payload.data() + event.payload_start;
  std::memcpy(name.data(), payload, event.name_length);
  name_length = event.name_length;
  second_length = event.payload_length - event.name_length;
  std::memcpy(second.data(), payload + event.name_length, second_length);
}

}  // namespace

void DocumentPipeline::apply(Batch& batch, const Event& event, BatchText& text) {
  switch (event.kind) {
    case EventKind::start_document:
    case EventKind::start_part: {
      // A part keeps what the writer keeps of the start (the trip summary's file name), not its text.
      const std::size_t start_mark = text.text.length;
      writer_.start_document(writer_.context, text,
                             DocumentTexts{{batch.payload.data() + event.payload_start, event.name_length}});
      if (event.kind == EventKind::start_part) text.text.length = start_mark;
      document_.open = true;
      return;
    }
    case EventKind::name_track: {
      keep_texts(batch, event, document_.track_name, document_.track_name_length, document_.track_description,
                 document_.track_description_length);
      document_.track_described = event.described;
      document_.track_open = false;
      return;
    }
    case EventKind::end_track:
      if (document_.track_open) writer_.end_track(writer_.context, text);
      document_.track_open = false;
      return;
    case EventKind::end_document:
    case EventKind::end_part:
      if (!document_.open) return;
      if (document_.route_open) writer_.end_route(writer_.context, text);
      document_.route_open = false;
      if (document_.track_open) writer_.end_track(writer_.context, text);
      document_.track_open = false;
      if (event.kind == EventKind::end_document) writer_.end_document(writer_.context, text);
      document_.open = false;
      return;
    case EventKind::message:
      return;  // it goes out when the batch is written
    case EventKind::name_point: {
      keep_texts(batch, event, document_.point_name, document_.point_name_length, document_.point_comment,
                 document_.point_comment_length);
      document_.next_role = event.role;
      document_.next_point_named = true;
      return;
    }
    case EventKind::start_route: {
      const char* const payload = batch.payload.data() + event.payload_start;
      writer_.start_route(writer_.context, text,
                          PointTexts{{payload, event.name_length},
                                     {payload + event.name_length, event.payload_length - event.name_length}});
      document_.route_open = true;
      return;
    }
    case EventKind::end_route:
      if (document_.route_open) writer_.end_route(writer_.context, text);
      document_.route_open = false;
      return;
  }
}

// The formatted batch to the output, its messages, dropped points' news
// and held text in their places; the batch is then empty and filled anew.
// Held text that no splice of the batch took waits for a later batch's.
void DocumentPipeline::write(Batch& batch) {
  const std::string_view text(batch.text.get(), batch.text_length);
  const std::string_view held(batch.held.get(), batch.held_length);
  const std::string_view second_held(batch.second_held.get(), batch.second_held_length);
  std::size_t written = 0;
  std::size_t held_written = 0;
  std::size_t second_held_written = 0;
  for (std::size_t o = 0; o < batch.outlet_count; ++o) {
    const Outlet& outlet = batch.outlets[o];
    out_.put_ended_lines(text.substr(written, outlet.text_offset - written));
    written = outlet.text_offset;
    switch (outlet.kind) {
      case OutletKind::splice:
        held_.add(held.substr(held_written, outlet.index - held_written));
        held_written = outlet.index;
        held_.write_to(out_, outlet.keeps_heights);
        break;
      case OutletKind::splice_second:
        second_held_.add(second_held.substr(second_held_written, outlet.index - second_held_written));
        second_held_written = outlet.index;
        second_held_.write_to(out_, outlet.keeps_heights);
        break;
      case OutletKind::message: {
        const Event& event = batch.events[outlet.index];
        messages_.put_text({batch.payload.data() + event.payload_start, event.payload_length});
        break;
      }
      case OutletKind::dropped_point:
        point_lines_.dropped(point_lines_.context, batch.line_numbers[outlet.index], batch.dropped[outlet.index]);
        break;
      case OutletKind::time_back:
        // A drive log's walk skips every record that goes back: only a text file's points come here.
        if (point_lines_.time_back != nullptr) {
          point_lines_.time_back(point_lines_.context, batch.line_numbers[outlet.index]);
        }
        break;
    }
  }
  out_.put_ended_lines(text.substr(written));
  held_.add(held.substr(held_written));
  second_held_.add(second_held.substr(second_held_written));
  batch.stage = Stage::filling;
  batch.size = 0;
  batch.event_count = 0;
  batch.payload_length = 0;
  batch.text_length = 0;
  batch.outlet_count = 0;
  batch.held_length = 0;
  batch.second_held_length = 0;
  batch.steps_measured = false;
}

// The stages a batch has left, in place.
void DocumentPipeline::take_to_end(Batch& batch) {
  if (batch.stage == Stage::filling) batch.stage = Stage::reading;
  if (batch.stage == Stage::reading) read(batch);
  if (batch.stage == Stage::shifting) shift(batch);
  if (batch.stage == Stage::measuring) measure_in_place(batch);
  if (batch.stage == Stage::formatting) format(batch);
  write(batch);
}

// One reader thread's share of the batch behind the filling one.
void DocumentPipeline::read_share(void* share) {
  const ReadingShare& mine = *static_cast<const ReadingShare*>(share);
  DocumentPipeline& self = *mine.pipeline;
  Batch& batch = self.behind(1);
  const std::size_t shares = self.workers_.reading_threads;
  self.point_lines_.read(self.point_lines_.context, batch, batch.size * mine.index / shares,
                         batch.size * (mine.index + 1) / shares);
}

// One measuring thread's share of the batch being measured.
void DocumentPipeline::measure_share(void* share) {
  const ReadingShare& mine = *static_cast<const ReadingShare*>(share);
  DocumentPipeline& self = *mine.pipeline;
  Batch& batch = *self.measured_batch_;
  const std::size_t shares = self.workers_.measuring_threads;
  measure_part(self.geodesic_, batch, batch.size * mine.index / shares, batch.size * (mine.index + 1) / shares);
}

void DocumentPipeline::shift_behind(void* pipeline) {
  auto& self = *static_cast<DocumentPipeline*>(pipeline);
  self.shift(self.behind(2));
}

void DocumentPipeline::format_behind(void* pipeline) {
  auto& self = *static_cast<DocumentPipeline*>(pipeline);
  self.format(self.behind(self.ring_size_ - 1));
}

void DocumentPipeline::start_workers() {
  threads_wanted_ = false;
  const bool measuring = writer_.measures_steps && geodesic_.metres != nullptr && workers_.measuring_threads > 0;
  ring_size_ = measuring ? measuring_stages_at_once : stages_at_once;
  try {
    for (std::size_t slot = 0; slot < ring_size_; ++slot) {
      if (ring_[slot] == nullptr) ring_[slot].reset(new Batch(writer_.rooms));
    }
    if (point_lines_.read != nullptr) {
      for (std::size_t r = 0; r < workers_.reading_threads; ++r) {
        shares_[r] = ReadingShare{this, r};
        readers_[r] = std::make_unique<BatchWorker>();
      }
    }
    shifter_ = std::make_unique<BatchWorker>();
    if (measuring) {
      for (std::size_t m = 0; m < workers_.measuring_threads; ++m) {
        measuring_shares_[m] = ReadingShare{this, m};
        measurers_[m] = std::make_unique<BatchWorker>();
      }
    }
    formatter_ = std::make_unique<BatchWorker>();
  } catch (const std::system_error&) {
    // No threads to be had: the batches take their stages in place.
    stay_in_place();
  } catch (const std::bad_alloc&) {
    // No memory for the other batches (a ulimit -v, say): the same, in the one batch there is.
    stay_in_place();
  }
}

void DocumentPipeline::stay_in_place() {
  for (std::unique_ptr<BatchWorker>& reader : readers_) reader.reset();
  shifter_.reset();
  for (std::unique_ptr<BatchWorker>& measurer : measurers_) measurer.reset();
  formatter_.reset();
  for (std::size_t slot = 0; slot < ring_.size(); ++slot) {
    if (slot != filling_) ring_[slot].reset();
  }
}

// The filling batch is done with. In place it takes its stages at once;
// with workers the ring turns: the formatted batch is written and filled
// anew, the one shifted goes to be formatted (or measured, where the ring
// measures, and the one measured to be formatted), the one read to be shifted,
// and the full one to be read (where there is no reader it waits a turn,
// read by nothing).
void DocumentPipeline::pass_on() {
  // Only a batch full of points starts the threads: a small file takes none.
  if (threads_wanted_ && filling().size == batch_size) start_workers();
  if (formatter_ == nullptr) {
    take_to_end(filling());
    return;
  }
  wait_for_workers();
  // The oldest batch, formatted, is the next to fill.
  Batch& formatted = behind(ring_size_ - 1);
  if (formatted.stage == Stage::formatted) write(formatted);
  filling().stage = Stage::reading;
  filling_ = (filling_ + 1) % ring_size_;
  if (readers_[0] == nullptr && behind(1).stage == Stage::reading) read(behind(1));
  if (behind(2).stage == Stage::shifting) shifter_->start(shift_behind, this);
  if (measurers_[0] != nullptr && behind(3).stage == Stage::measuring) start_measuring(behind(3));
  if (behind(ring_size_ - 1).stage == Stage::formatting) formatter_->start(format_behind, this);
  if (readers_[0] != nullptr) {
    // Read by the time anything looks at its stage again: every look waits for the readers first.
    behind(1).stage = Stage::shifting;
    for (std::size_t r = 0; r < workers_.reading_threads; ++r) readers_[r]->start(read_share, &shares_[r]);
  }
}

void DocumentPipeline::wait_for_workers() {
  for (const std::unique_ptr<BatchWorker>& reader : readers_) {
    if (reader != nullptr) reader->wait();
  }
  shifter_->wait();
  for (const std::unique_ptr<BatchWorker>& measurer : measurers_) {
    if (measurer != nullptr) measurer->wait();
  }
  formatter_->wait();
}

void DocumentPipeline::write_waiting() {
  if (formatter_ != nullptr) {
    wait_for_workers();
    // Oldest first: the batch formatted, then the one measured, the one shifted, the one read, the one filling.
    for (std::size_t steps = ring_size_ - 1; steps > 0; --steps) {
      Batch& batch = behind(steps);
      if (batch.stage != Stage::filling) take_to_end(batch);
    }
  }
  take_to_end(filling());
}

}  // namespace documents
