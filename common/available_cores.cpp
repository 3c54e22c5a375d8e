#include "available_cores.h"

#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#endif

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace track {

namespace {

constexpr std::string_view no_quota = "max";
constexpr std::string_view blanks = " \t\r\n";

std::string_view trimmed(std::string_view text) {
  const std::size_t start = text.find_first_not_of(blanks);
  if (start == std::string_view::npos) return {};
  return text.substr(start, text.find_last_not_of(blanks) - start + 1);
}

// Digits alone, the whole text: no sign, no blank, no other character.
std::optional<std::uint64_t> whole_number(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// A quota of `quota` microseconds in every `period`, as whole cores rounded up;
// a period of 0 or a quota of 0 sets none that means anything.
std::optional<std::size_t> cores_of(std::uint64_t quota, std::uint64_t period) {
  if (quota == 0 || period == 0) return std::nullopt;
  return static_cast<std::size_t>(quota / period + (quota % period != 0 ? 1 : 0));
}

}  // namespace

std::optional<std::size_t> cores_of_cpu_max(std::string_view text) {
  text = trimmed(text);
  const std::size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return std::nullopt;
  const std::string_view quota_text = text.substr(0, blank);
  const std::optional<std::uint64_t> period = whole_number(text.substr(blank + 1));
  if (!period || *period == 0) return std::nullopt;
  if (quota_text == no_quota) return std::nullopt;
  const std::optional<std::uint64_t> quota = whole_number(quota_text);
  if (!quota) return std::nullopt;
  return cores_of(*quota, *period);
}

std::optional<std::size_t> cores_of_cfs_quota(std::string_view quota_text, std::string_view period_text) {
  const std::optional<std::uint64_t> quota = whole_number(trimmed(quota_text));
  const std::optional<std::uint64_t> period = whole_number(trimmed(period_text));
  // "-1", no quota, is no whole number either.
  if (!quota || !period) return std::nullopt;
  return cores_of(*quota, *period);
}

std::string_view cgroup_v2_path(std::string_view proc_self_cgroup) {
  constexpr std::string_view v2_prefix = "0::";
  while (!proc_self_cgroup.empty()) {
    const std::size_t end = proc_self_cgroup.find('\n');
    const std::string_view line = proc_self_cgroup.substr(0, end);
    if (line.starts_with(v2_prefix)) {
      const std::string_view path = line.substr(v2_prefix.size());
      // The kernel writes an absolute path below the cgroup root; anything else is not followed.
      if (!path.starts_with('/') || path.find("/..") != std::string_view::npos) return {};
      return path;
    }
    if (end == std::string_view::npos) break;
    proc_self_cgroup.remove_prefix(end + 1);
  }
  return {};
}

std::size_t cores_within(std::size_t allowed, std::span<const std::optional<std::size_t>> quotas) {
  for (const std::optional<std::size_t>& quota : quotas) {
    if (quota) allowed = std::min(allowed, *quota);
  }
  return std::max<std::size_t>(allowed, 1);
}

#ifdef __EMSCRIPTEN__

std::size_t available_cores() { return 1; }

#else

namespace {

// A cgroup file's text is one short line; a longer one is not read as it.
constexpr std::size_t cgroup_text_capacity = 4096;
// Masks grow from glibc's 1024 processors while the kernel's is larger, up to
// this many: past the most any Linux is built for.
constexpr int most_processors = 1 << 16;
// The deepest cgroup looked at: systemd's hierarchy is a few levels deep.
constexpr std::size_t deepest_cgroup = 32;
constexpr std::string_view cgroup_root = "/sys/fs/cgroup";

// The file's first bytes; empty where it cannot be read.
std::string file_text(const std::string& path) {
  std::string text(cgroup_text_capacity, '\0');
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  const ssize_t got = ::read(fd, text.data(), text.size());
  ::close(fd);
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return text;
}

struct CpuSetFree {
  void operator()(cpu_set_t* set) const { CPU_FREE(set); }
};

// The processors of the affinity mask, in a mask as large as the kernel's; 0 where it cannot be had.
std::size_t affinity_processors() {
  for (int processors = CPU_SETSIZE; processors <= most_processors; processors *= 2) {
    const std::unique_ptr<cpu_set_t, CpuSetFree> set(CPU_ALLOC(processors));
    if (set == nullptr) return 0;
    const std::size_t size = CPU_ALLOC_SIZE(processors);
    CPU_ZERO_S(size, set.get());
    if (::sched_getaffinity(0, size, set.get()) == 0) return static_cast<std::size_t>(CPU_COUNT_S(size, set.get()));
    if (errno != EINVAL) return 0;
  }
  return 0;
}

// The cpu.max quota of the process's cgroup and of each one above it; and cgroup v1's where it is mounted.
std::vector<std::optional<std::size_t>> cgroup_quotas() {
  std::vector<std::optional<std::size_t>> quotas;
  // The path is a view into the file's text, which lives for the walk.
  const std::string cgroups = file_text("/proc/self/cgroup");
  std::string_view path = cgroup_v2_path(cgroups);
  for (std::size_t depth = 0; depth < deepest_cgroup && !path.empty(); ++depth) {
    quotas.push_back(cores_of_cpu_max(file_text(std::string(cgroup_root) + std::string(path) + "/cpu.max")));
    if (path == "/") break;
    const std::size_t slash = path.rfind('/');
    path = path.substr(0, slash == 0 ? 1 : slash);
  }
  for (const std::string_view v1 : {"/cpu", "/cpu,cpuacct"}) {
    const std::string directory = std::string(cgroup_root) + std::string(v1);
    quotas.push_back(
        cores_of_cfs_quota(file_text(directory + "/cpu.cfs_quota_us"), file_text(directory + "/cpu.cfs_period_us")));
  }
  return quotas;
}

}  // namespace

std::size_t available_cores() {
  std::size_t allowed = affinity_processors();
  if (allowed == 0) allowed = std::thread::hardware_concurrency();
  const std::vector<std::optional<std::size_t>> quotas = cgroup_quotas();
  return cores_within(allowed, quotas);
}

#endif

}  // namespace track
