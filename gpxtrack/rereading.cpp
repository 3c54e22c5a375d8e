#include "rereading.h"

#include <fcntl.h>
#include <unistd.h>

#include <string_view>

namespace gpxtrack {

namespace {

constexpr std::string_view reread_failure_message = "*Error - can't read input.\n";

}  // namespace

void close_document_on_failure(track::LineInput& input, gpx::DocumentPipeline& pipeline) {
  input.before_failure([](void* open) { static_cast<gpx::DocumentPipeline*>(open)->end_document(); }, &pipeline);
}

void Rereading::restart(track::LineInput& input, track::TextOutput& messages, gpx::DocumentPipeline& pipeline) {
  close();
  fd_ = ::open(path_, O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) {
    pipeline.end_document();
    track::fail(messages, reread_failure_message);
  }
  input.attach_fd(fd_, messages);
  input.set_line_cut(track::LineInput::longest_cut);
  close_document_on_failure(input, pipeline);
}

void Rereading::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace gpxtrack
