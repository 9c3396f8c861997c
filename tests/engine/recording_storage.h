// A host's list storage for tests: records how the engine uses it (room
// asked for once, size told once), and can refuse the room.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/list_storage.h"

namespace tamberlo::testing {

class RecordingStorage final : public ListStorage {
 public:
  explicit RecordingStorage(bool refuses = false) : refuses_(refuses) {}
  char* Allocate(std::size_t bytes) override {
    ++allocations;
    if (refuses_) return nullptr;
    room.assign(bytes, '\xAA');
    return room.data();
  }
  void Shrink(std::size_t bytes) override {
    ++shrinks;
    kept = bytes;
  }
  std::string_view List() const { return std::string_view(room).substr(0, kept); }

  std::string room;
  std::size_t kept = 0;
  int allocations = 0;
  int shrinks = 0;

 private:
  bool refuses_;
};

}  // namespace tamberlo::testing
