// PCX5 track files to GPX: the datum record, the coordinate system record
// and the T records of each track, as pcxtrack and the receivers' PC
// software write them. The records' values are read by pcx5_records,
// pcx5_dates and pcx5_points; this reader keeps what they change.
#pragma once

#include <string_view>

#include "text_reading.h"

namespace gpxtrack {

// Reads the input to its end, the first line already read; a fatal message
// closes the document first.
void convert_pcx5(const TextConversion& conversion, std::string_view first_line);

}  // namespace gpxtrack
