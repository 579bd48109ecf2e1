#pragma once
// A drawing of its own for a file read without a window (the converter), in a
// store that grows to what the file makes instead of the Memory setting's.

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

struct GrownDrawing {
  std::unique_ptr<TChildForm> window;  // null when no store could be had
  bool filled = false;                 // what fill said of its last drawing
  bool overWork = false;               // the store filled, and the file's work does not fit its bound
};

// Fills a drawing of its own, in a store of at least the Memory setting's
// elements and the elements the file is known to need: a store that fills up
// is made four times larger and filled again, up to kMostElements, as long as
// fits says that the work the file may do fits its bound, so that a larger
// store can take it whole; a file that does more keeps the store it filled.
// retrying is called before each larger store (what a store too small told is
// moot). The settings' capacities are as they were after it.
GrownDrawing FillGrowingStore(const std::function<bool(TChildForm*)>& fill, std::int64_t elements,
                              const std::function<bool()>& fits, const std::function<void()>& retrying = {});

}  // namespace korvo
