// A second thread for the GPX writer: it shifts and formats one batch of
// points while the reader fills the next, so that reading a text file and
// writing its document take turns on two cores instead of one.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace gpx {

class BatchWorker {
 public:
  BatchWorker();
  // Finishes the job in hand, then ends the thread.
  ~BatchWorker();
  BatchWorker(const BatchWorker&) = delete;
  BatchWorker& operator=(const BatchWorker&) = delete;

  // Runs job(argument) on the thread; the job before it must be waited for.
  // The job touches only what the caller leaves alone until wait().
  void start(void (*job)(void*), void* argument);
  // Returns once the job in hand is done; at once when there is none.
  void wait();

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable changed_;
  void (*job_)(void*) = nullptr;
  void* argument_ = nullptr;
  bool stopping_ = false;
  std::thread thread_;  // last, so that it starts once the rest is made
};

}  // namespace gpx
