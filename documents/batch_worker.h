// A thread of the GPX writer's: one reads the positions of a batch of
// points and another shifts and formats the batch before it, while the
// reading loop fills the next, so that a text file's work spreads over three
// cores instead of one.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace documents {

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

}  // namespace documents
