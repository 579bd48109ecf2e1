// DXF読込み: the viewer's DXF reader, the open dialog's preview of what it
// read, and the import of the viewer's records into the drawing; then the
// whole file as the converter reads it, into a store as large as it needs.

#include "core/Child.h"
#include "files/DxfImport.h"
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
  // store as large as it needs.
  TCADPanel& whole = fuzz::Panel();
  if (ReadDxfThroughWalk(whole, path, 0, DxfRead::Converter).empty())
    fuzz::FillAsConverter([&](TChildForm* c) { return ConvertPanelRecords(c, whole, false); }, whole.RecordLength(),
                          [] { return true; });
  return 0;
}
