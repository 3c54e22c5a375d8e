// The time stamps of pcxtrack and dmslist: the time of a track point moved
// to Japan Standard Time, its text up to the hour kept for the next point,
// as points a second apart mostly share their date and hour.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "fixed_writing.h"
#include "jst_shift.h"

namespace track {

// The text a program wrote for a time up to its hour, kept for the next
// time: points a second apart mostly share their date and hour, and while
// minute and second lie in their ranges the shifted date and hour depend on
// nothing else.
class HourText {
 public:
  // The longest text up to the hour that a program keeps, and what put() copies.
  static constexpr std::size_t capacity = 16;

  static bool applies(std::int64_t minute, std::int64_t second) {
    return minute >= 0 && minute < 60 && second >= 0 && second < 60;
  }

  // The kept text when it is that of this date and hour; returns its end,
  // or nullptr. It copies all of capacity, past the end it returns.
  char* put(char* out, std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour) const {
    if (!kept_ || year != year_ || month != month_ || day != day_ || hour != hour_) return nullptr;
    std::memcpy(out, text_, capacity);
    return out + length_;
  }

  void keep(std::int64_t year, std::int64_t month, std::int64_t day, std::int64_t hour, const char* text,
            std::size_t length) {
    year_ = year;
    month_ = month;
    day_ = day;
    hour_ = hour;
    std::memcpy(text_, text, length);
    length_ = length;
    kept_ = true;
  }

 private:
  bool kept_ = false;
  std::int64_t year_ = 0;
  std::int64_t month_ = 0;
  std::int64_t day_ = 0;
  std::int64_t hour_ = 0;
  char text_[capacity] = {};
  std::size_t length_ = 0;
};

// A time as a track point line gives it, UTC, fields as read.
struct StampTime {
  std::int64_t year;  // the full year number
  std::int64_t month_from_0;
  std::int64_t day;
  std::int64_t hour;
  std::int64_t minute;
  std::int64_t second;
};

// Writes the text of a shifted time up to its hour; returns the end.
using PutUpToHour = char* (*)(char* out, const CivilTime& shifted);

// The program's text up to the hour, then ":%02d:%02d", of the time moved 9
// hours later; the text up to the hour from the memo where it holds it.
// Needs the stamp's length plus HourText::capacity. The kept text is used
// inline; a new hour's text is made out of line.
char* put_jst_stamp_anew(HourText& memo, char* out, const StampTime& time, PutUpToHour put_up_to_hour);

inline char* put_jst_stamp(HourText& memo, char* out, const StampTime& time, PutUpToHour put_up_to_hour) {
  if (HourText::applies(time.minute, time.second)) {
    char* const end = memo.put(out, time.year, time.month_from_0, time.day, time.hour);
    if (end != nullptr) {
      return put_minute_second(end, static_cast<unsigned>(time.minute), static_cast<unsigned>(time.second));
    }
  }
  return put_jst_stamp_anew(memo, out, time, put_up_to_hour);
}

}  // namespace track
