// DWG読込み past its helper process: the helper's JSON read into the
// CAD-import layer's document and walked into the drawing, at the store of
// the program's settings and as the converter grows it.

#include "core/Child.h"
#include "files/cadkit/CadFormats.h"
#include "files/cadkit/CadKit.h"
#include "files/import/CadImport.h"
#include "fuzz/FuzzHarness.h"

using namespace korvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TChildForm* w = fuzz::FreshWindow();
  const cadkit::CadLoad load = cadkit::ParseDwgJson(std::string(fuzz::Bytes(data, size)));
  if (!load.ok) return 0;
  ImportCadPicture(w, load.doc, size % 2 == 1);
  fuzz::SendToOutputs(w);
  fuzz::FillAsConverter([&](TChildForm* c) { return !ImportCadDocument(c, load.doc, false).partial; }, size);
  return 0;
}
