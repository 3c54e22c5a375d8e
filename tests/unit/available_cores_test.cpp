// The cores a process may use: the cgroup quota texts, the cgroup path, and
// the affinity count bounded by the quotas.
#include "available_cores.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string_view>
#include <thread>

namespace {

struct QuotaCase {
  std::string_view text;
  std::optional<std::size_t> cores;
};

TEST(AvailableCores, CpuMaxQuotaIsWholeCoresRoundedUp) {
  const QuotaCase cases[] = {
      {"max 100000", std::nullopt},
      {"max 100000\n", std::nullopt},
      {"200000 100000", 2},
      {"200000 100000\n", 2},
      {"150000 100000", 2},
      {"50000 100000", 1},
      {"100000 100000", 1},
      {"1000 100000", 1},
      {"1600000 100000", 16},
      {"200000 0", std::nullopt},  // no period: no quota that means anything
      {"0 100000", std::nullopt},  // the kernel takes no quota of 0
      {"", std::nullopt},
      {"\n", std::nullopt},
      {"200000", std::nullopt},  // the period left out
      {"max", std::nullopt},
      {"-1 100000", std::nullopt},
      {"2e5 100000", std::nullopt},
      {"200000 100000 7", std::nullopt},
      {"200000  100000", std::nullopt},
      {"200000 10000x", std::nullopt},
      {"99999999999999999999999 100000", std::nullopt},  // past 64 bits
  };
  for (const QuotaCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(track::cores_of_cpu_max(c.text), c.cores);
  }
}

TEST(AvailableCores, CfsQuotaOfCgroupV1) {
  EXPECT_EQ(track::cores_of_cfs_quota("-1\n", "100000\n"), std::nullopt);
  EXPECT_EQ(track::cores_of_cfs_quota("200000\n", "100000\n"), 2U);
  EXPECT_EQ(track::cores_of_cfs_quota("150000\n", "100000\n"), 2U);
  EXPECT_EQ(track::cores_of_cfs_quota("50000\n", "100000\n"), 1U);
  EXPECT_EQ(track::cores_of_cfs_quota("200000\n", "0\n"), std::nullopt);
  EXPECT_EQ(track::cores_of_cfs_quota("", ""), std::nullopt);  // not mounted
  EXPECT_EQ(track::cores_of_cfs_quota("200000\n", "garbage"), std::nullopt);
}

TEST(AvailableCores, CgroupPathIsTheV2Line) {
  EXPECT_EQ(track::cgroup_v2_path("0::/\n"), "/");
  EXPECT_EQ(track::cgroup_v2_path("0::/user.slice/user-1000.slice/session-2.scope\n"),
            "/user.slice/user-1000.slice/session-2.scope");
  // Beside cgroup v1's lines, in any place among them.
  EXPECT_EQ(track::cgroup_v2_path("4:memory:/docker/abc\n1:cpu:/\n0::/docker/abc\n"), "/docker/abc");
  EXPECT_EQ(track::cgroup_v2_path("0::/docker/abc"), "/docker/abc");
  EXPECT_EQ(track::cgroup_v2_path("4:memory:/docker/abc\n1:cpu:/\n"), "");  // cgroup v1 alone
  EXPECT_EQ(track::cgroup_v2_path(""), "");
  EXPECT_EQ(track::cgroup_v2_path("0::relative\n"), "");
  EXPECT_EQ(track::cgroup_v2_path("0::/a/../../etc\n"), "");
}

TEST(AvailableCores, AllowedCoresWithinTheQuotasAndAtLeastOne) {
  const std::array<std::optional<std::size_t>, 3> quotas{std::nullopt, 6, 4};
  EXPECT_EQ(track::cores_within(15, quotas), 4U);
  EXPECT_EQ(track::cores_within(2, quotas), 2U);
  EXPECT_EQ(track::cores_within(15, {}), 15U);
  const std::array<std::optional<std::size_t>, 2> none{std::nullopt, std::nullopt};
  EXPECT_EQ(track::cores_within(15, none), 15U);
  EXPECT_EQ(track::cores_within(0, none), 1U);  // the count could not be had
}

TEST(AvailableCores, ThisProcessHasAtLeastOneAndNoMoreThanTheMachine) {
  const std::size_t cores = track::available_cores();
  EXPECT_GE(cores, 1U);
  const unsigned machine = std::thread::hardware_concurrency();
  if (machine > 0) {
    EXPECT_LE(cores, machine);
  }
}

}  // namespace
