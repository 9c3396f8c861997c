#pragma once

// An export written as it is made into a file and, for a bulk file over the
// platform's limits, its numbered files, each opened as the export reaches
// it. `File` is the host's file writer (os::OutputFile): made from a name,
// with Write(bytes) and ok(); nothing is renamed into place here.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platforms/export.h"

namespace tamberlo::platforms {

template <class File>
class NumberedFilesSink final : public ExportSink {
 public:
  // "keywords.csv" first, then "keywords-2.csv", ... (NumberedFileName).
  explicit NumberedFilesSink(std::string name) : name_(std::move(name)) { Open(); }

  bool Write(std::string_view bytes) override {
    if (bytes.empty()) return true;
    last_ = bytes.back();
    return files_.back()->Write(bytes);
  }
  bool NextFile() override {
    Open();
    return files_.back()->ok();
  }
  void Reserve(std::size_t bytes) override { files_.back()->Reserve(bytes); }

  // The last byte written, '\0' before any.
  char last() const { return last_; }
  const std::vector<std::string>& names() const { return names_; }
  std::vector<std::unique_ptr<File>>& files() { return files_; }

 private:
  void Open() {
    names_.push_back(NumberedFileName(name_, names_.size() + 1));
    files_.push_back(std::make_unique<File>(names_.back()));
  }

  std::string name_;
  std::vector<std::string> names_;
  std::vector<std::unique_ptr<File>> files_;
  char last_ = '\0';
};

}  // namespace tamberlo::platforms
