#pragma once

// Hands an export's chunks to its sink on a thread of its own, so that the
// next chunk is made while the last one is written: writing into a file (the
// kernel's copy into its page cache) takes about as long as making the bytes.

#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "platforms/export.h"

namespace tamberlo::platforms {

class BackgroundSink {
 public:
  // Where the system gives no thread, every call writes into `sink` itself.
  explicit BackgroundSink(ExportSink& sink);
  ~BackgroundSink();  // waits for what was handed over
  BackgroundSink(const BackgroundSink&) = delete;
  BackgroundSink& operator=(const BackgroundSink&) = delete;

  // Takes `chunk`'s bytes to write, once the chunk before them is written,
  // and gives back in `chunk` an empty buffer with that one's room:
  //   Write(a); Write(b)  ->  sink gets a, then b; b waits until a is written
  // False once a write has failed (nothing more reaches the sink then).
  bool Write(std::string& chunk);
  // The sink's NextFile, in turn after the chunks before it.
  bool NextFile();
  // The sink's Reserve, on the thread, while the caller goes on; nothing
  // where there is no thread (setting room aside would only cost).
  void Reserve(std::size_t bytes);
  // Waits until everything is written: whether all of it was. An exception
  // the sink threw is thrown here, or by the next Write or NextFile.
  bool Finish();

 private:
  enum class Job { None, Write, NextFile, Reserve, Stop };
  void Run();
  bool Hand(Job job, std::string* chunk);
  bool Do(Job job);

  ExportSink& sink_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Job job_ = Job::None;        // handed over and not yet done
  std::string writing_;        // the chunk of a Job::Write, the thread's while it writes
  std::size_t reserving_ = 0;  // the bytes of a Job::Reserve
  bool failed_ = false;
  std::exception_ptr thrown_;
  std::thread thread_;
};

}  // namespace tamberlo::platforms
