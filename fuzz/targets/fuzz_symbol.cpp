// The symbol file (.KVS): read by the symbol dialog's preview, and placed in a
// drawing that every output then draws it from.

#include "core/Child.h"
#include "core/model/SymbolFile.h"
#include "files/exchange/Bmi.h"
#include "files/viewer/CADPanel.h"
#include "fuzz/FuzzHarness.h"

using namespace korvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TChildForm* w = fuzz::FreshWindow();
  const std::string path = fuzz::WriteInput("SYMBOL/FUZZ.KVS", fuzz::Bytes(data, size));
  ParseSymbolFile(fuzz::Bytes(data, size));
  fuzz::Panel().ReadKVS(path);
  fuzz::PaintPanel();
  fuzz::AddSampleElements(w);
  WriteBmiSymbol("FUZZ.KVS", 10, 20, 0.5, 2);
  fuzz::SendToOutputs(w);
  return 0;
}
