#pragma once
// A drawing as a document: the element store and text pool, the 256 page
// records, the drawing information and the stored views. It needs no window:
// files are read into it and written from it, imports build it, printing and
// measuring read it. The drawing window (TChildForm) is a TDrawing that also
// shows itself; what the store and the undo journal draw goes through the
// virtual functions below, which a drawing without a window leaves empty.

#include "core/model/ElementRecords.h"
#include "platform/BigBlocks.h"

#include <cstdint>
#include <memory>
#include <string>

namespace korvo {

inline constexpr int kPageCount = 256;
inline constexpr int kStoredViewCount = 5;
inline constexpr int kSpareSlots = 10;  // headroom of the store for chained records

// Sets up a page as a new page: the paper of PaperSize in landscape (A4
// portrait for 5), origin 0, drawing and dimension scale 1, no title block
// and no name.
void InitPageRecord(PageRecord& page);

class TDrawing {
 public:
  TDrawing() = default;
  virtual ~TDrawing() = default;
  TDrawing(const TDrawing&) = delete;
  TDrawing& operator=(const TDrawing&) = delete;

  DrawingInfo Info{};
  BigArray<ElementHeader> ElementHeaders;
  BigArray<ElementData> ElementRecords;
  BigArray<ElementState> ElementStates;
  std::unique_ptr<std::string[]> PoolTexts;
  std::int32_t ElementCount = 0, PoolTextCount = 0;
  StoredView StoredViews[kStoredViewCount]{};
  PageRecord Pages[kPageCount]{};
  std::uint8_t PageUsed[kPageCount]{};
  std::uint8_t PageShown[kPageCount]{};
  std::int32_t CurrentPage = 0;
  bool Modified = false;

  // Slots allocated for the element store and the text pool (0 when the
  // allocation failed): writers never go beyond them.
  std::int32_t ElementSlots = 0;
  std::int32_t PoolSlots = 0;

  // Allocates the store for the configured capacities; on failure nothing is
  // allocated and the drawing has no slots.
  bool AllocateStore();
  // Empties the drawing: no elements or texts, blank information and stored
  // views, and every page set up as a new drawing's (A4 portrait, page 0 used
  // and shown and current).
  void ClearDocument();

  // Draws element `index` with palette entry `pen`. True when it shows, which makes it pickable.
  virtual bool ShowElement(std::int32_t index, int pen);
  // Erases element `index` from the picture.
  virtual void HideElement(std::int32_t) {}
  // Shows element `index` again as the full repaint shows it (a trapped one
  // in the trap colour, another page's in the other-page colour, under the
  // elements stored after it) and records esDisplayed. Undo and redo put
  // states back through it; a drawing without a window only records the flag.
  virtual void ShowAsRepainted(std::int32_t index);
  // Draws an element just stored; a window counts dimensions and notes as
  // shown while no painter for them is installed.
  virtual bool ShowNewElement(std::int32_t index, int pen);
  // The shown picture changed: a window brings it to the screen.
  virtual void ViewChanged() {}
  // An undo or redo step was replayed: a window restarts its command.
  virtual void StepReplayed() {}
};

}  // namespace korvo
