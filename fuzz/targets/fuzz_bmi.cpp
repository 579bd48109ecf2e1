// The single-precision BMI file (.BMI) imported into the drawing.

#include "core/Child.h"
#include "files/exchange/Bmi.h"
#include "fuzz/FuzzHarness.h"

using namespace korvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TChildForm* w = fuzz::FreshWindow();
  if (ReadBmiInto(w, fuzz::WriteInput("IN.BMI", fuzz::Bytes(data, size)))) fuzz::SendToOutputs(w);
  return 0;
}
