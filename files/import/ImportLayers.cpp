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

void LayerPage(TDrawing* drawing, std::string_view layer) {
  if (layer.empty()) return;
  for (std::int32_t n = 0; n < ImportLayerCount; ++n) {
    if (ImportLayerNames[n] == layer) {
      drawing->CurrentPage = n;
      return;
    }
  }
  if (ImportLayerCount >= kImportLayerLimit) {
    ImportLayersOver.emplace(layer);
    return;
  }
  const std::int32_t n = ImportLayerCount;
  PageRecord& page = drawing->Pages[n];
  InitPageRecord(page);
  page.NameIndex = AddPoolText(drawing, std::string(layer));
  drawing->PageUsed[n] = 1;
  drawing->PageShown[n] = 1;
  ImportLayerNames[n] = layer;
  ++ImportLayerCount;
  drawing->CurrentPage = n;
}

}  // namespace korvo
