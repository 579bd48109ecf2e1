#pragma once
// The search routine of the editor panel and its options: case, whole word,
// and full-/half-width folding, forwards or backwards from the selection.

#include <QString>
#include <cstdint>

namespace korvo {

enum SearchOption : std::uint32_t {
  sfrDown = 1u << 0,
  sfrMatchCase = 1u << 1,
  sfrWholeWord = 1u << 2,
  sfrNoMatchZenkaku = 1u << 3,  // full-width and half-width forms match each other
  sfrReplace = 1u << 4,
  sfrReplaceAll = 1u << 5,
  sfrReplaceConfirm = 1u << 6,
  sfrIncludeCRLF = 1u << 7,
  sfrIncludeSpace = 1u << 8,
  sfrWholeFile = 1u << 9,
};
using SearchOptionSet = std::uint32_t;

// Searches text for what, after the selection (sfrDown) or before it;
// positions count UTF-16 units. True with the hit's start and length.
bool SearchText(const QString& text, int selStart, int selLength, const QString& what, SearchOptionSet options,
                int& foundStart, int& foundLength);

}  // namespace korvo
