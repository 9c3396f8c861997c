#pragma once

// The dialogs' MessageSink: each engine message becomes a stop-icon box over
// the dialog that asked for the list.

#include <string_view>

#include "engine/message_sink.h"
#include "framework/message_box.h"
#include "framework/types.h"

namespace tamberlo {

class MessageBoxSink final : public MessageSink {
 public:
  void ShowError(std::string_view text) override {
    framework::AfxMessageBox(text, framework::MB_ICONHAND);
  }
};

}  // namespace tamberlo
