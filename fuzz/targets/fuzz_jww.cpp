// JWW読込み: a Jw_cad drawing decoded into the CAD-import layer's document
// and walked into the drawing with its layers on their pages, at the store of
// the program's settings and as the converter grows it.

#include "core/Child.h"
#include "files/cadkit/CadJww.h"
#include "files/import/CadImport.h"
#include "files/import/CadWalk.h"
#include "fuzz/FuzzHarness.h"

using namespace korvo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TChildForm* w = fuzz::FreshWindow();
  const cadkit::CadLoad load = cadkit::DecodeJww({data, size});
  if (!load.ok) return 0;
  ImportCadPicture(w, load.doc, true);
  fuzz::SendToOutputs(w);
  fuzz::FillAsConverter([&](TChildForm* c) { return !ImportCadDocument(c, load.doc, true).partial; }, 0,
                        [&] { return cadkit::WalkFits(load.doc); });
  return 0;
}
