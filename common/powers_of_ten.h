// The powers of ten that the number helpers scale by: one table per type.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace track {

// 10^0 to 10^22: every power of ten that a double holds exactly.
inline constexpr std::array<double, 23> double_powers_of_ten = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                                1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                                1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// 10^0 to 10^19: every power of ten that 64 bits hold.
inline constexpr std::array<std::uint64_t, 20> integer_powers_of_ten = [] {
  std::array<std::uint64_t, 20> powers{};
  powers[0] = 1;
  for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
  return powers;
}();

}  // namespace track
