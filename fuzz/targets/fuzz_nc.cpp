// The NC program (G-code) turned into elements of the drawing.

#include "core/Child.h"
#include "files/exchange/NcProgram.h"
#include "fuzz/FuzzHarness.h"

using namespace korvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TChildForm* w = fuzz::FreshWindow();
  if (ReadNcProgram(w, fuzz::WriteInput("IN.NC", fuzz::Bytes(data, size)))) fuzz::SendToOutputs(w);
  return 0;
}
