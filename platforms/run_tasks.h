#pragma once

// Work shared out among threads for the length of one call.

#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace tamberlo::platforms {

// Runs task(0) ... task(count - 1), each on a thread of its own, the first on
// the calling one; a thread the system refuses runs its task here instead.
// The first exception a task throws is thrown again once all have ended.
//   RunTasks(3, [&](std::size_t part) { sums[part] = Sum(part); })
template <typename Task>
void RunTasks(std::size_t count, const Task& task) {
  std::vector<std::exception_ptr> errors(count);
  const auto run = [&](std::size_t index) {
    try {
      task(index);
    } catch (...) {
      errors[index] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  std::vector<std::size_t> refused;
  for (std::size_t index = 1; index < count; ++index) {
    try {
      threads.emplace_back(run, index);
    } catch (const std::system_error&) {
      refused.push_back(index);
    }
  }
  if (count > 0) run(0);
  for (const std::size_t index : refused) run(index);
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& error : errors) {
    if (error) std::rethrow_exception(error);
  }
}

}  // namespace tamberlo::platforms
