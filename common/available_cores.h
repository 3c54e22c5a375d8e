// How many cores this process may use: the processors its affinity mask
// allows (taskset, a container's cpuset), fewer where its cgroup's CPU quota
// (a container's --cpus) gives it less time than that. The programs size
// their threads by it, so that a run on few cores starts no threads that
// only wait for each other.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace track {

// The cores that cgroup v2's cpu.max text ("QUOTA PERIOD", microseconds)
// gives, rounded up: "200000 100000" is 2, "150000 100000" 2, "50000 100000"
// 1. None for "max PERIOD" (no quota) and for any text of another shape.
std::optional<std::size_t> cores_of_cpu_max(std::string_view text);

// The same for cgroup v1's cpu.cfs_quota_us and cpu.cfs_period_us texts,
// whose quota of -1 is none.
std::optional<std::size_t> cores_of_cfs_quota(std::string_view quota, std::string_view period);

// The process's cgroup v2 path in its /proc/self/cgroup text (the "0::"
// line's, "/" in a container of its own); empty where there is none, or
// one that would climb out of the cgroup tree.
std::string_view cgroup_v2_path(std::string_view proc_self_cgroup);

// The cores allowed, at most the least of the quotas found, and at least 1
// (0 allowed: the count could not be had).
std::size_t cores_within(std::size_t allowed, std::span<const std::optional<std::size_t>> quotas);

// This process's cores: its affinity mask's count (else the machine's,
// std::thread::hardware_concurrency), within the quotas of its cgroup and
// of each cgroup above it. 1 in the page's WebAssembly build, which runs
// the programs on no threads of their own.
std::size_t available_cores();

}  // namespace track
