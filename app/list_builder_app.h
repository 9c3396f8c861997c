#pragma once

#include "framework/win_app.h"

namespace tamberlo {

// The application: runs the list builder dialog once and ends.
class CListBuilderApp : public framework::CWinApp {
 public:
  CListBuilderApp();

  std::optional<int> ProcessCommandLine(std::span<const std::string_view> args) override;
  bool InitInstance() override;
};

extern CListBuilderApp theApp;

}  // namespace tamberlo
