// gpxtrack on inputs that arrive as a pipe or FIFO delivers them: slowly, a
// line at a time, handed over non-blocking, or from a writer that comes
// after the reader. Each must convert as the same bytes from a file do.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "temporary_folder.h"

namespace {

const std::string track_text =
    "Datum,WGS 84,WGS 84,0,0,0,0,0\r\n"
    "TP,D,   35.0112345,    135.7512345,03/26/1998,09:12:06,1\r\n"
    "TP,D,   35.0113345,    135.7513345,03/26/1998,09:12:07,0\r\n";

// A PCX5 file as pcxtrack writes it: its first line is empty.
const std::string pcx5 =
    "\r\n"
    "H  SOFTWARE NAME & VERSION\r\n"
    "I  PCX5 2.08\r\n"
    "\r\n"
    "H  R DATUM                IDX DA            DF            DX            DY            DZ\r\n"
    "M  G WGS 84               121 +0.000000e+00 +0.000000e+00 +0.000000e+00 +0.000000e+00 +0.000000e+00\r\n"
    "\r\n"
    "H  COORDINATE SYSTEM\r\n"
    "U  LAT LON DEG\r\n"
    "\r\n"
    "H  LATITUDE    LONGITUDE    DATE      TIME     ALT    ;track\r\n"
    "T  N35.0112345 E135.7512345 26-Mar-98 18:12:06 -9999 \r\n";

struct GpxRun {
  int status = -1;
  std::string out;
};

std::string read_all(int fd) {
  std::string bytes;
  char chunk[4096];
  for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, static_cast<std::size_t>(got));
  return bytes;
}

// gpxtrack with the arguments, its standard input `input` (or /dev/null),
// while `feed` runs beside it.
template <typename Feed>
GpxRun run_gpxtrack(const std::vector<std::string>& arguments, int input, Feed feed) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(input >= 0 ? input : ::open("/dev/null", O_RDONLY), STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDERR_FILENO);
    std::vector<char*> argv{const_cast<char*>(GPXTRACK_PATH)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(GPXTRACK_PATH, argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  if (input >= 0) ::close(input);
  std::thread feeder(feed);
  GpxRun run;
  run.out = read_all(out[0]);
  ::close(out[0]);
  feeder.join();
  int status = 0;
  ::waitpid(child, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

void write_all(int fd, const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const ssize_t written = ::write(fd, bytes.data() + at, bytes.size() - at);
    if (written <= 0) return;
    at += static_cast<std::size_t>(written);
  }
}

// The document of the same bytes from a regular file, named so (or as
// standard input, "-"): what every road must give.
std::string from_a_file(const std::string& bytes, const std::string& name) {
  const std::string folder = testing_support::make_temporary_folder("input_edges");
  const std::string path = folder + "/" + (name == "-" ? std::string("input") : name);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);
  write_all(fd, bytes);
  ::close(fd);
  const GpxRun run =
      name == "-" ? run_gpxtrack({"-"}, ::open(path.c_str(), O_RDONLY), [] {}) : run_gpxtrack({path}, -1, [] {});
  ::unlink(path.c_str());
  ::rmdir(folder.c_str());
  EXPECT_EQ(run.status, 0);
  return run.out;
}

using namespace std::chrono_literals;

// A gpxtrack that has gone before its input is written must fail the test, not end it.
[[maybe_unused]] const bool pipes_fail_quietly = [] {
  ::signal(SIGPIPE, SIG_IGN);
  return true;
}();

// A pipe whose reading end the parent made non-blocking, and nothing in it yet.
TEST(InputEdges, NonBlockingStandardInputWaits) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
  const int writer = ends[1];
  const GpxRun run = run_gpxtrack({"-"}, ends[0], [writer] {
    std::this_thread::sleep_for(100ms);
    write_all(writer, track_text);
    ::close(writer);
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, from_a_file(track_text, "-"));
}

// A pipe that delivers a PCX5 file's empty first line alone: the format
// needs the second line, which comes later.
TEST(InputEdges, EmptyFirstLineAloneStillTellsPcx5) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  const int writer = ends[1];
  const GpxRun run = run_gpxtrack({"-"}, ends[0], [writer] {
    write_all(writer, pcx5.substr(0, 2));
    std::this_thread::sleep_for(100ms);
    write_all(writer, pcx5.substr(2));
    ::close(writer);
  });
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, from_a_file(pcx5, "-"));
}

// A FIFO whose writer comes after gpxtrack has opened it.
TEST(InputEdges, FifoWaitsForItsWriter) {
  const std::string folder = testing_support::make_temporary_folder("input_edges");
  ASSERT_FALSE(folder.empty());
  const std::string fifo = folder + "/track.txt";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const GpxRun run = run_gpxtrack({fifo}, -1, [&fifo] {
    std::this_thread::sleep_for(200ms);
    // A reader that went already leaves no one to open for: give up after a while.
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
      fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) std::this_thread::sleep_for(20ms);
    }
    if (fd < 0) return;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    write_all(fd, track_text);
    ::close(fd);
  });
  ::unlink(fifo.c_str());
  ::rmdir(folder.c_str());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, from_a_file(track_text, "track.txt"));
}

}  // namespace
