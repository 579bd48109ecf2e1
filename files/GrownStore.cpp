#include "files/GrownStore.h"

#include "core/Child.h"
#include "core/Settings.h"
#include "core/ShellLink.h"
#include "core/model/ElementStore.h"

#include <algorithm>
#include <optional>

namespace korvo {

std::unique_ptr<TChildForm> NewDrawing(std::int64_t capacity) {
  ElementCapacity = std::int32_t(capacity);
  TextPoolCapacity = std::int32_t(capacity * 3 / 10);
  ChildAllocFailed = false;
  auto w = std::make_unique<TChildForm>();
  // Owned here: a close must not delete it.
  w->setAttribute(Qt::WA_DeleteOnClose, false);
  if (ChildAllocFailed) return nullptr;
  InitPage(w.get(), 0);
  return w;
}

GrownDrawing FillGrowingStore(const std::function<bool(TChildForm*)>& fill, std::int64_t elements,
                              const std::function<bool()>& fits, const std::function<void()>& retrying) {
  const std::int32_t memory = ElementCapacity, texts = TextPoolCapacity;
  std::int64_t capacity = std::max<std::int64_t>(memory, elements + elements / 4 + 1000);
  std::optional<bool> fit;  // asked once, when a store first fills
  GrownDrawing out;
  for (;;) {
    capacity = std::min(capacity, kMostElements);
    out.window = NewDrawing(capacity);
    TChildForm* w = out.window.get();
    out.filled = w && fill(w);
    const bool full = w && (StoreFull(w) || PoolRoom(w) == 0);
    if (full && capacity < kMostElements && !fit) fit = fits();
    if (!full || capacity == kMostElements || !*fit) {
      out.overWork = full && capacity < kMostElements;
      ElementCapacity = memory, TextPoolCapacity = texts;
      return out;
    }
    if (retrying) retrying();
    capacity *= 4;
  }
}

}  // namespace korvo
