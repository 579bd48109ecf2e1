// The plotter definition (PLOTTER folder): read and checked by the HP-GL
// output, and the plot file of a drawing of every kind written in its
// command set.

#include "core/Child.h"
#include "core/Settings.h"
#include "fuzz/FuzzHarness.h"
#include "output/plot/PlotFile.h"

using namespace korvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TChildForm* w = fuzz::FreshWindow();
  PlotterFile = "FUZZ.PLT";
  fuzz::WriteInput("PLOTTER/FUZZ.PLT", fuzz::Bytes(data, size));
  fuzz::AddSampleElements(w);
  WritePlotFile(w, fuzz::Folder() + "OUT.PLT", false);
  return 0;
}
