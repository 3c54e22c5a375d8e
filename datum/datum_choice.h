// Which road a text file's datum takes to WGS 84: the Tokyo datum by its
// EPSG operation, WGS 84 as it is, any other by the file's own parameters.
#pragma once

#include <span>
#include <string_view>

namespace datum {

enum class DatumRoad { tokyo, wgs84, own_parameters };

struct DatumChoice {
  std::string_view name;
  DatumRoad road;
  // The local ellipsoid is WGS 84's less da metres and df of flattening; its
  // centre lies dx, dy, dz metres from WGS 84's.
  double da = 0;
  double df = 0;
  double dx = 0;
  double dy = 0;
  double dz = 0;
};

// The road for a datum name and its five numbers DA, DF, DX, DY, DZ as text,
// DF being df times df_scale; false when the name takes its own parameters
// and they are missing, not numbers, or absurd for any datum on Earth.
bool choose_datum(std::string_view name, std::span<const std::string_view> numbers, double df_scale,
                  DatumChoice& choice);

// A text that is a decimal number and nothing else, blanks aside.
bool read_whole_number(std::string_view text, double& value);

}  // namespace datum
