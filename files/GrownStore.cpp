/*
 * Makes hidden drawing windows for reads that have no window of their own. NewDrawing sets the
 * global element and text-pool capacities before it builds the window. ConverterCapacity picks
 * that capacity from the Memory setting, the file size and any known need. FillOwnStore runs a
 * fill once in such a window and then puts the globals back.
 */
#include "files/GrownStore.h"

#include "core/Child.h"
#include "core/Settings.h"
#include "core/ShellLink.h"
#include "core/geometry/WorkMeter.h"
#include "core/model/ElementStore.h"

#include <algorithm>

namespace korvo {

std::unique_ptr<TChildForm> NewDrawing(std::int64_t capacity) {
  ElementCapacity = std::int32_t(capacity);
  TextPoolCapacity = std::int32_t(capacity * 3 / 10);
  ChildAllocFailed = false;
  auto w = std::make_unique<TChildForm>(nullptr, FormDisplay::Unseen);
  // Owned here: a close must not delete it.
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  // The window's construction reports a failed store through ChildAllocFailed, which is cleared
  // just above; the half-made window is then destroyed with w.
  if (ChildAllocFailed) return nullptr;
  InitPage(w.get(), 0);
  return w;
}

std::int64_t ConverterCapacity(std::int64_t memory, std::uint64_t fileBytes, std::int64_t needed) {
  const std::uint64_t paid = fileBytes / kFileBytesPerStoredElement;
  const std::int64_t capacity =
      std::min(kMostElements, std::max(memory, std::int64_t(std::min<std::uint64_t>(paid, kMostElements))));
  // A known need bounds the store: a need of 8000 caps it at 8000 + 2000 + 1000 = 11000 elements.
  return needed > 0 ? std::min(capacity, needed + needed / 4 + 1000) : capacity;
}

OwnDrawing FillOwnStore(const std::function<bool(TChildForm*)>& fill, std::int64_t capacity) {
  // Restored however the fill ends, a failed allocation too: the next
  // file's store is reckoned from the settings'.
  struct Restore {
    std::int32_t memory = ElementCapacity, texts = TextPoolCapacity;
    ~Restore() { ElementCapacity = memory, TextPoolCapacity = texts; }
  } restore;
  OwnDrawing out;
  out.window = NewDrawing(std::min(capacity, kMostElements));
  out.filled = out.window && fill(out.window.get());
  return out;
}

}  // namespace korvo
