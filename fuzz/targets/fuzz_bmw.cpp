// The double-precision BMI file (.BMW) imported into the drawing.

#include "core/Child.h"
#include "files/exchange/BmiDouble.h"
#include "fuzz/FuzzHarness.h"

using namespace korvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TChildForm* w = fuzz::FreshWindow();
  if (ReadBmiDoubleInto(w, fuzz::WriteInput("IN.BMW", fuzz::Bytes(data, size)))) fuzz::SendToOutputs(w);
  return 0;
}
