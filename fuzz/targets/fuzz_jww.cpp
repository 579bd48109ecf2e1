// JWW読込み: a Jw_cad drawing decoded into the CAD-import layer's document
// and walked into the drawing with its layers on their pages, at the store of
// the program's settings and as the converter sizes it.

#include "core/Child.h"
#include "core/Settings.h"
#include "files/cadkit/CadJww.h"
#include "files/import/CadImport.h"
#include "fuzz/FuzzHarness.h"

using namespace korvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TChildForm* w = fuzz::FreshWindow();
  // The copies a window's store takes: the converter's store is the same for inputs of this size.
  const cadkit::CadLoad load = cadkit::DecodeJww({data, size}, std::uint64_t(ElementCapacity));
  if (!load.ok) return 0;
  ImportCadPicture(w, load.doc, true);
  fuzz::SendToOutputs(w);
  fuzz::FillAsConverter([&](TChildForm* c) { return !ImportCadDocument(c, load.doc, true).partial; }, size);
  return 0;
}
