#include "drive_log.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "drive_log_file.h"

namespace {

using namespace drive_log;

TEST(DriveLog, BigEndianFieldsDecode) {
  struct Case {
    std::array<unsigned char, 4> bytes;
    std::uint32_t value;
  };
  const Case cases[] = {
      {{0x0E, 0x38, 0xE3, 0x80}, 238609280},   // 20 degrees
      {{0x6A, 0xAA, 0xAA, 0x40}, 1789569600},  // 150 degrees
      {{0x35, 0x19, 0x9A, 0x80}, 890870400},   // 1998-03-26 00:00:00 UTC
      {{0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(be32(c.bytes.data()), c.value);
  }
}

// The 32-bit steps must equal the same arithmetic in 64 bits, where nothing
// can wrap, over the whole range of both windows.
TEST(DriveLog, DmsDigitsNeverWrapInsideWindows) {
  const auto reference = [](std::uint64_t v, std::uint64_t scale) {
    const std::uint64_t r1 = v % binary_units_per_degree * 60;
    const std::uint64_t r2 = r1 % binary_units_per_degree * 60;
    const std::uint64_t x = r2 % binary_units_per_degree;
    return DmsAngle{static_cast<std::uint32_t>(v / binary_units_per_degree),
                    static_cast<std::uint32_t>(r1 / binary_units_per_degree),
                    static_cast<std::uint32_t>(r2 / binary_units_per_degree),
                    static_cast<std::uint32_t>(x / units_factor_low * scale / units_factor_high)};
  };
  for (std::uint64_t v = latitude_min; v <= longitude_max; v += 997) {
    for (std::uint32_t scale : {latitude_fraction_scale, longitude_fraction_scale}) {
      const DmsAngle got = dms_from_units(static_cast<std::uint32_t>(v), scale);
      const DmsAngle want = reference(v, scale);
      ASSERT_EQ(got.degrees, want.degrees) << v;
      ASSERT_EQ(got.minutes, want.minutes) << v;
      ASSERT_EQ(got.seconds, want.seconds) << v;
      ASSERT_EQ(got.fraction, want.fraction) << v;
      ASSERT_LT(got.fraction, scale) << v;
    }
  }
}

// The shape is the file's own name's: ".NYP" in any case, anywhere in the
// last path component, never in a folder's name.
TEST(DriveLog, NypShapeComesFromTheFilesOwnName) {
  struct Case {
    const char* name;
    bool nyp;
  };
  const Case cases[] = {
      {"drive.nyp", true},
      {"DRIVE.NYP", true},
      {"Trip.Nyp.bak", true},
      {"a/b/x.nYp", true},
      {"trip.nyp/drive.log", false},
      {"drive.log", false},
      {"nyp", false},
      {".NY", false},
      {"", false},
      {"/", false},
      {"drive.nyp/", false},
      {"x.NYPE", true},
  };
  for (const Case& c : cases) EXPECT_EQ(names_nyp_file(c.name), c.nyp) << c.name;
}

}  // namespace
