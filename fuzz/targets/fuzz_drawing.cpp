// The drawing file (.DG4): opened into a window, and read by the open
// dialog's preview.

#include "core/Child.h"
#include "files/DrawingFile.h"
#include "files/viewer/CADPanel.h"
#include "fuzz/FuzzHarness.h"

using namespace korvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TChildForm* w = fuzz::FreshWindow();
  const std::string path = fuzz::WriteInput("DRAW/IN.DG4", fuzz::Bytes(data, size));
  fuzz::Panel().ReadDG4(path, false);
  fuzz::PaintPanel();
  if (LoadDrawing(w, path, false)) fuzz::SendToOutputs(w);
  return 0;
}
