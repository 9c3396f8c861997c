#include "app/place_lists.h"

#include "engine/text.h"
#include "framework/message_box.h"
#include "framework/types.h"

namespace tamberlo {

std::optional<std::string> AddPlaceList(std::string currentText, std::string_view placeText,
                                        std::string_view question) {
  if (!currentText.empty()) {
    const int answer =
        framework::AfxMessageBox(question, framework::MB_YESNOCANCEL | framework::MB_ICONQUESTION);
    if (answer == framework::IDCANCEL) return std::nullopt;
    if (answer == framework::IDYES) currentText.clear();
  }
  std::string text(Trim(currentText));
  if (!text.empty()) text += "\r\n";
  text += placeText;
  return text;
}

}  // namespace tamberlo
