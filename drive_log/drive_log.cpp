/*
 * Judges one position record at a time against the state its block carries: time first, then
 * latitude, then longitude, with the first failed test deciding the verdict. Only an accepted
 * record replaces the stored time and position, so the next one is measured from the last good
 * point and not from a rejected one.
 */
#include "drive_log.h"

#include "jst_shift.h"

namespace drive_log {

namespace {

// The seconds must be above zero because they divide; judge_record turns away elapsed <= 0 before
// it calls. The division truncates: 214529 units in 2 seconds give 107264, which still passes.
bool too_fast(std::uint32_t now, std::uint32_t before, std::int32_t seconds) {
  const std::uint32_t change = now > before ? now - before : before - now;
  return change / static_cast<std::uint32_t>(seconds) > speed_limit;
}

}  // namespace

Judgement judge_record(BlockState& block, const DriveRecord& record) {
  const std::uint32_t shifted = record.time + static_cast<std::uint32_t>(track::jst_offset_seconds);
  Judgement judgement{Verdict::bad_time, shifted, block.pending};
  const auto reject = [&](Verdict verdict) {
    block.pending = true;
    judgement.verdict = verdict;
    return judgement;
  };
  // The difference is taken modulo 2^32 and read as signed, so a first
  // record of 2^31 seconds or more after the epoch counts as going back.
  const auto elapsed = static_cast<std::int32_t>(shifted - block.previous_time);
  if (elapsed <= 0 || shifted < time_floor) return reject(Verdict::bad_time);
  if (elapsed > segment_gap_seconds) judgement.segment_start = true;

  if (record.latitude < latitude_min || record.latitude > latitude_max ||
      (block.has_previous && too_fast(record.latitude, block.previous_latitude, elapsed))) {
    return reject(Verdict::bad_latitude);
  }
  if (record.longitude < longitude_min || record.longitude > longitude_max ||
      (block.has_previous && too_fast(record.longitude, block.previous_longitude, elapsed))) {
    return reject(Verdict::bad_longitude);
  }
  judgement.verdict = Verdict::accepted;
  block.previous_time = shifted;
  block.previous_latitude = record.latitude;
  block.previous_longitude = record.longitude;
  block.has_previous = true;
  block.pending = false;
  return judgement;
}

}  // namespace drive_log
