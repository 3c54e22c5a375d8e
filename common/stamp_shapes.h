// The time-stamp layouts that the suite writes and reads, each once, as
// shape strings (see layout.h).
#pragma once

#include <string_view>

#include "layout.h"

namespace track {

// The date and time columns of a track point line, as logtrack writes them
// ("%02d/%02d/%04d,%02d:%02d:%02d") and as nearly every line holds them.
inline constexpr std::string_view point_clock_shape = "MM/DD/YYYY,hh:mm:ss";

// A PCX5 T record's date and time, as pcxtrack writes them ("%d-%b-%y %H:%M:%S").
inline constexpr std::string_view pcx5_stamp_shape = "DD-bbb-YY hh:mm:ss";
// Its two words, as a reader splits the record at its blanks.
inline constexpr std::string_view pcx5_date_shape =
    pcx5_stamp_shape.substr(0, layout_field(pcx5_stamp_shape, 'Y').end());
inline constexpr std::string_view pcx5_time_shape = pcx5_stamp_shape.substr(layout_field(pcx5_stamp_shape, 'h').offset);

// A DMS listing line's stamp, as dmslist writes it ("%y/%m/%d %H:%M:%S").
inline constexpr std::string_view listing_stamp_shape = "YY/MM/DD hh:mm:ss";

// A GPX time, UTC.
inline constexpr std::string_view utc_time_shape = "YYYY-MM-DDThh:mm:ssZ";

// A time zone as gpxtrack's --time-zone takes it.
inline constexpr std::string_view zone_shape = "Shh:mm";

// The part of a stamp up to its hour, which the hour memo keeps; the minute
// and second behind it are ":%02d:%02d".
constexpr std::string_view up_to_hour(std::string_view stamp_shape) {
  return stamp_shape.substr(0, layout_field(stamp_shape, 'h').end());
}

}  // namespace track
