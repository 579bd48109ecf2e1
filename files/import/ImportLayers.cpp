#include "files/import/ImportLayers.h"

#include "core/model/Drawing.h"
#include "core/model/ElementStore.h"

namespace korvo {

std::string ImportLayerNames[256];
std::int32_t ImportLayerCount = 0;
std::set<std::string> ImportLayersOver;

void ClearImportLayers() {
  for (std::string& name : ImportLayerNames) name.clear();
  ImportLayerCount = 0;
  ImportLayersOver.clear();
}

namespace {

void SetUpPage(TDrawing* drawing, std::int32_t n, std::string_view name) {
  PageRecord& page = drawing->Pages[n];
  InitPageRecord(page);
  if (!name.empty()) page.NameIndex = AddPoolText(drawing, std::string(name));
  drawing->PageUsed[n] = 1;
  drawing->PageShown[n] = 1;
}

}  // namespace

bool LayerPage(TDrawing* drawing, std::string_view layer, LayersPast past, bool hidden) {
  if (layer.empty()) return true;
  for (std::int32_t n = 0; n < ImportLayerCount; ++n) {
    if (ImportLayerNames[n] == layer) {
      drawing->CurrentPage = n;
      return true;
    }
  }
  if (ImportLayerCount >= kImportLayerLimit) {
    ImportLayersOver.emplace(layer);
    if (past == LayersPast::PageBefore) return true;
    if (hidden) return false;
    if (!drawing->PageUsed[kImportLayerLimit]) SetUpPage(drawing, kImportLayerLimit, {});
    drawing->CurrentPage = kImportLayerLimit;
    return true;
  }
  const std::int32_t n = ImportLayerCount;
  SetUpPage(drawing, n, layer);
  ImportLayerNames[n] = layer;
  ++ImportLayerCount;
  drawing->CurrentPage = n;
  return true;
}

}  // namespace korvo
