// PCX5 track files to GPX: the datum record, the coordinate system record
// and the T records of each track, as pcxtrack and the receivers' PC
// software write them.
#pragma once

#include <string_view>

#include "track_text_gpx.h"

namespace gpxtrack {

// The record letter and two blanks of a PCX5 line, as its first characters.
bool is_pcx5_record(std::string_view line);

// Reads the input to its end, the first line already read; a fatal message
// closes the document first.
void convert_pcx5(const TextConversion& conversion, std::string_view first_line);

// A PCX5 coordinate in the system's notation as degrees: DEG as it is, DM as
// degrees x 100 plus minutes, DMS as degrees x 10000 plus minutes x 100
// plus seconds; the sign applies to all.
double degrees_from_pcx5(double value, int mode_index);

// Two-digit years as PCX5 writes them: 80 to 99 are 1980 to 1999, 00 to 79
// are 2000 to 2079.
int full_year(int two_digit_year);

}  // namespace gpxtrack
