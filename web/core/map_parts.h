// The page's map of a text file (map_document.h) in the parts of its plan
// (gpxtrack's text parts), each part the map of its own lines: the parts'
// maps read in order and joined, each track or route that goes on ('k',
// 'o') joined to the one before it and each track's 'e' counts added, give
// the whole run's tracks, segments, counts, first and last times,
// waypoints and routes. The points kept may differ from the whole run's:
// each part keeps its share of the map's points, so that the parts together
// keep about as many as the whole run.
#pragma once

#include <cstdint>

#include "program_run.h"
#include "text_parts.h"

namespace page_map {

// A part of gpxtrack's run on a text file (gpxtrack::run_text_part) with
// the page's map in the place of the document, one of `parts` parts (the
// plan's, without the closing part), which share the points kept.
int run_text_part(track::Streams& streams, const gpxtrack::TextPart& part, gpxtrack::TextCarry& carry,
                  std::uint64_t parts, int argc, char** argv);

}  // namespace page_map
