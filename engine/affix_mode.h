#pragma once

namespace tamberlo {

// The indexes of the "Prefix/Append" drop-down items, in their order.
enum AffixMode : int {
  PrefixOnly = 0,
  AppendOnly = 1,
  PrefixAndAppend = 2,
};

}  // namespace tamberlo
