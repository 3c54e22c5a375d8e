/*
 * Hands one job at a time to a standing thread: a non-null job_ is both the request and the busy
 * mark, set by start() and cleared by run().
 */
#include "batch_worker.h"

namespace documents {

BatchWorker::BatchWorker() : thread_([this] { run(); }) {}

BatchWorker::~BatchWorker() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void BatchWorker::start(void (*job)(void*), void* argument) {
  {
    const std::lock_guard lock(mutex_);
    job_ = job;
    argument_ = argument;
  }
  changed_.notify_all();
}

void BatchWorker::wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return job_ == nullptr; });
}

void BatchWorker::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return job_ != nullptr || stopping_; });
    if (job_ == nullptr) return;  // stopping, nothing in hand
    void (*const job)(void*) = job_;
    void* const argument = argument_;
    lock.unlock();
    job(argument);
    lock.lock();
    // Cleared only after the job returns, because wait() takes null to mean done.
    job_ = nullptr;
    changed_.notify_all();
  }
}

}  // namespace documents
