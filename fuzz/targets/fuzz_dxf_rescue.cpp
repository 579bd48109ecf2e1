// DXF救済読込み: the CAD-import layer's DXF reader and its walk into the drawing.

#include "core/Child.h"
#include "files/cadkit/CadFormats.h"
#include "files/cadkit/CadKit.h"
#include "files/import/CadImport.h"
#include "fuzz/FuzzHarness.h"

using namespace korvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TChildForm* w = fuzz::FreshWindow();
  const cadkit::CadLoad load = cadkit::LoadDxf(fuzz::WriteInput("IN.DXF", fuzz::Bytes(data, size)));
  if (!load.ok) return 0;
  ImportCadPicture(w, load.doc, size % 2 == 1);
  fuzz::SendToOutputs(w);
  return 0;
}
