#include "hour_text.h"

#include "fixed_writing.h"

namespace track {

char* put_jst_stamp_anew(HourText& memo, char* out, const StampTime& time, PutUpToHour put_up_to_hour) {
  // While minute and second lie in their ranges the shifted date and hour depend on nothing else.
  const bool plain = HourText::applies(time.minute, time.second);
  const CivilTime shifted = jst_shift(time.year, time.month_from_0, time.day, time.hour, time.minute, time.second);
  char* const end = put_up_to_hour(out, shifted);
  if (plain) memo.keep(time.year, time.month_from_0, time.day, time.hour, out, static_cast<std::size_t>(end - out));
  return put_minute_second(end, shifted.minute, shifted.second);
}

}  // namespace track
