#include "map_parts.h"

#include <algorithm>

#include "map_document.h"

namespace page_map {

int run_text_part(track::Streams& streams, const gpxtrack::TextPart& part, gpxtrack::TextCarry& carry,
                  std::uint64_t parts, int argc, char** argv) {
  MapState map{};
  map.most_kept = std::max<std::uint64_t>(points_at_most / std::max<std::uint64_t>(parts, 1), 1);
  const documents::DocumentWriter writer = map_writer(map);
  const int status = gpxtrack::run_text_part(streams, part, carry, &writer, argc, argv);
  // A part behind which the track goes on ends none: its points' count is told here.
  if (status == 0 && !part.last) end_part(map, streams.out);
  return status;
}

}  // namespace page_map
