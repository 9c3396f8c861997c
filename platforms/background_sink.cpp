#include "platforms/background_sink.h"

#include <system_error>
#include <utility>

namespace tamberlo::platforms {

BackgroundSink::BackgroundSink(ExportSink& sink) : sink_(sink) {
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    // No thread: Hand writes itself.
  }
}

BackgroundSink::~BackgroundSink() {
  if (!thread_.joinable()) return;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return job_ == Job::None; });
    job_ = Job::Stop;
  }
  changed_.notify_all();
  thread_.join();
}

bool BackgroundSink::Do(Job job) {
  try {
    if (job == Job::Reserve) {
      sink_.Reserve(reserving_);
      return true;
    }
    return job == Job::Write ? sink_.Write(writing_) : sink_.NextFile();
  } catch (...) {
    thrown_ = std::current_exception();
    return false;
  }
}

void BackgroundSink::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return job_ != Job::None; });
    if (job_ == Job::Stop) return;
    const Job job = job_;
    const bool skip = failed_;
    lock.unlock();
    const bool ok = skip || Do(job);
    lock.lock();
    if (!ok) failed_ = true;
    job_ = Job::None;
    changed_.notify_all();
  }
}

// Waits for the job before, then hands this one over.
bool BackgroundSink::Hand(Job job, std::string* chunk) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return job_ == Job::None; });
  if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
  if (failed_) {
    if (chunk != nullptr) chunk->clear();
    return false;
  }
  if (chunk != nullptr) {
    writing_.swap(*chunk);
    chunk->clear();
  }
  if (!thread_.joinable()) {
    failed_ = !Do(job);
    if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
    return !failed_;
  }
  job_ = job;
  lock.unlock();
  changed_.notify_all();
  return true;
}

bool BackgroundSink::Write(std::string& chunk) { return Hand(Job::Write, &chunk); }

bool BackgroundSink::NextFile() { return Hand(Job::NextFile, nullptr); }

void BackgroundSink::Reserve(std::size_t bytes) {
  if (!thread_.joinable()) return;
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return job_ == Job::None; });
    reserving_ = bytes;
  }
  Hand(Job::Reserve, nullptr);
}

bool BackgroundSink::Finish() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return job_ == Job::None; });
  if (thrown_) std::rethrow_exception(std::exchange(thrown_, nullptr));
  return !failed_;
}

}  // namespace tamberlo::platforms
