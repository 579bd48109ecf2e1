#pragma once
// A drawing of its own for a file read without a window (the converter), in a
// store set once from the Memory setting and the file's size.

#include <cstdint>
#include <functional>
#include <memory>

namespace korvo {

class TChildForm;

// The largest store a drawing may have (the Memory setting's range).
inline constexpr std::int64_t kMostElements = 100000000;

// A drawing window of its own, never shown, with a store of the capacity;
// nothing when the store could not be had (said why). It leaves
// ElementCapacity and TextPoolCapacity at that store's.
std::unique_ptr<TChildForm> NewDrawing(std::int64_t capacity);

// The elements a conversion's store holds: the Memory setting's, or one for
// every kFileBytesPerStoredElement bytes of the file where that is more, at
// most kMostElements; a quarter and 1000 more than an input needs where it
// knows that (needed > 0) and it is less. A bound the store is filled to as
// needed.
std::int64_t ConverterCapacity(std::int64_t memory, std::uint64_t fileBytes, std::int64_t needed = 0);

struct OwnDrawing {
  std::unique_ptr<TChildForm> window;  // null when no store could be had
  bool filled = false;                 // what fill said of its drawing
};

// Fills a drawing of its own, once, in a store of capacity elements. The
// settings' capacities are as they were after it.
OwnDrawing FillOwnStore(const std::function<bool(TChildForm*)>& fill, std::int64_t capacity);

}  // namespace korvo
