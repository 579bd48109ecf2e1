// DXF読込み: the viewer's DXF reader, the open dialog's preview of what it
// read, and the import of the viewer's records into the drawing; then the
// whole file as the converter reads it, into a store the converter's size.

#include "core/Child.h"
#include "core/Settings.h"
#include "files/DxfImport.h"
#include "files/GrownStore.h"
#include "files/import/ImportNotice.h"
#include "files/viewer/CADPanel.h"
#include "files/viewer/PanelSink.h"
#include "fuzz/FuzzHarness.h"

using namespace korvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TChildForm* w = fuzz::FreshWindow();
  const std::string path = fuzz::WriteInput("IN.DXF", fuzz::Bytes(data, size));
  TCADPanel& panel = fuzz::Panel();
  std::string error;
  panel.ReadDXF(path, error, PanelRecordsForImport());
  fuzz::PaintPanel();
  ImportLeftOut leftOut = panel.LeftOut;
  // Layers to pages or not, as the input's length falls.
  ImportPanelRecords(w, panel, size % 2 == 1, &leftOut);
  fuzz::SendToOutputs(w);
  // As the converter reads it: the whole file, its thick lines kept, into a
  // store the converter's size. A read the file's work stopped in a store of
  // that size is not read again: the same meter stops the converter's read at
  // the same work, and the converter writes nothing of it.
  const std::int64_t store = ConverterCapacity(ElementCapacity, size);
  if (error == kWorkBound && store + 1 == PanelRecordsForImport()) return 0;
  TCADPanel& whole = fuzz::Panel();
  if (ReadDxfThroughWalk(whole, path, store + 1, DxfRead::Converter).empty()) {
    // The file's own coordinates, as the converter keeps them.
    whole.ExtMinX = whole.ExtMinY = 0;
    fuzz::FillAsConverter([&](TChildForm* c) { return ConvertPanelRecords(c, whole, false, nullptr, true); }, size,
                          PanelRecordsNeed(whole));
  }
  return 0;
}
