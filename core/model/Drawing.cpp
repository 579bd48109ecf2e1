#include "core/model/Drawing.h"

#include "core/Settings.h"

#include <cstring>
#include <new>

namespace korvo {

bool TDrawing::AllocateStore() {
  std::size_t elements = std::size_t(ElementCapacity > 0 ? ElementCapacity : 0) + kSpareSlots;
  std::size_t texts = std::size_t(TextPoolCapacity > 0 ? TextPoolCapacity : 0) + kSpareSlots;
  // Largest first, and nothing touched before all allocations have succeeded.
  ElementRecords = MakeBigArray<ElementData>(elements);
  if (ElementRecords) ElementHeaders = MakeBigArray<ElementHeader>(elements);
  if (ElementHeaders) ElementStates = MakeBigArray<ElementState>(elements);
  if (ElementStates) PoolTexts.reset(new (std::nothrow) std::string[texts]);
  if (!PoolTexts) {
    ElementHeaders.reset();
    ElementRecords.reset();
    ElementStates.reset();
    return false;
  }
  std::memset(ElementStates.get(), 0, elements * sizeof(ElementState));
  ElementSlots = std::int32_t(elements);
  PoolSlots = std::int32_t(texts);
  return true;
}

void InitPageRecord(PageRecord& page) {
  if (PaperSize >= 0 && PaperSize <= 4) {
    page.Paper = std::uint8_t(PaperSize);
    page.Orientation = orLandscape;
  } else {
    page.Paper = paA4;
    page.Orientation = orPortrait;
  }
  page.OriginX = 0.0;
  page.OriginY = 0.0;
  page.DrawScale = 1.0;
  page.DimScale = 1.0;
  page.TitleIndex = -1;
  page.NameIndex = -1;
}

void TDrawing::ClearDocument() {
  std::memset(&Info, 0, sizeof Info);
  Info.CreateDate = 0.0;
  Info.UpdateDate = 0.0;
  for (StoredView& v : StoredViews) v = {0.0, 0.0, 1.0};
  ElementCount = 0;
  PoolTextCount = 0;
  for (int n = 0; n < kPageCount; ++n) {
    PageUsed[n] = 0;
    PageShown[n] = 0;
    Pages[n] = PageRecord{paA4, orPortrait, {0, 0}, 0.0, 0.0, 1.0, 1.0, -1, -1};
  }
  CurrentPage = 0;
  PageUsed[0] = 1;
  PageShown[0] = 1;
}

bool TDrawing::ShowElement(std::int32_t, int) { return false; }

bool TDrawing::ShowNewElement(std::int32_t, int) { return false; }

void TDrawing::ShowAsRepainted(std::int32_t index) {
  if (ShowElement(index, ElementHeaders[index].Pen()))
    ElementStates[index] |= esDisplayed;
  else
    ElementStates[index] &= ~esDisplayed;
}

}  // namespace korvo
