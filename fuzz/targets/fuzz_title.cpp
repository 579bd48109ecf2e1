// The title frame file (.WK4), named by the page that every output draws.

#include "core/Child.h"
#include "core/model/ElementStore.h"
#include "core/model/TitleFrame.h"
#include "fuzz/FuzzHarness.h"

using namespace korvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TChildForm* w = fuzz::FreshWindow();
  fuzz::WriteInput("TITLE/FUZZ.WK4", fuzz::Bytes(data, size));
  ForgetTitleFrames();
  ParseTitleFrame(fuzz::Bytes(data, size));
  fuzz::AddSampleElements(w);
  w->Pages[0].TitleIndex = AddPoolText(w, "FUZZ.WK4");
  fuzz::SendToOutputs(w);
  return 0;
}
