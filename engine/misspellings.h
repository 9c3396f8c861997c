#pragma once

#include <string>
#include <string_view>

#include "engine/message_sink.h"

namespace tamberlo {

// The variants of every line of `listText` found through the pairs of
// programDirectory + "Misspellings.text", each followed by CR LF.
std::string MakeCommonTypos(std::string_view listText, std::string_view programDirectory,
                            MessageSink& sink);

}  // namespace tamberlo
