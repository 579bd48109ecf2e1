// Imports every .dwg below a folder, one helper process each, into a drawing
// of the program's default size, and prints one line per file with the
// elements it gave and a last line "N read (E with elements), M refused, K
// crashed". A crash is the helper dying, hanging past its limit or failing on
// its own; a refusal is a file the reader does not take. Run by hand:
// sweep_dwg DIR

#include "BenchSupport.h"
#include "core/Settings.h"
#include "core/model/Drawing.h"
#include "files/cadkit/CadFormats.h"
#include "files/cadkit/CadKit.h"
#include "files/import/CadImport.h"
#include "files/import/CadWalk.h"

#include <cstdio>

int main(int argc, char** argv) {
  using namespace korvo;
  if (argc != 2) {
    std::fprintf(stderr, "usage: sweep_dwg DIR\n");
    return 1;
  }
  bench::StartApplication(argv[0]);
  TextPoolCapacity = int(0.3 * bench::kElements);
  const QStringList files = bench::DwgFiles(argv[1]);
  int read = 0, withElements = 0, refused = 0, crashed = 0;
  for (const QString& file : files) {
    const cadkit::CadLoad load = cadkit::LoadCadFile(file.toStdString());
    if (!load.ok) {
      ++(load.crashed ? crashed : refused);
      std::printf("%s: %s %s\n", qPrintable(file), load.crashed ? "crashed" : "refused", load.reason.c_str());
      continue;
    }
    TDrawing d;
    d.AllocateStore();
    d.ClearDocument();
    WorkMeter walkMeter(WorkMeter::kUnbounded, load.doc.bytes);
    cadkit::Iterate(load.doc, [&](const cadkit::CadIterate& it, const cadkit::CadVisit& v) {
      return ImportCadEntity(&d, it, v, false);
    }, walkMeter);
    ++read;
    withElements += d.ElementCount > 0;
    std::printf("%s: read %d elements%s\n", qPrintable(file), d.ElementCount, load.doc.partial ? " (in part)" : "");
    std::fflush(stdout);
  }
  std::printf("%d read (%d with elements), %d refused, %d crashed\n", read, withElements, refused, crashed);
  return crashed == 0 ? 0 : 1;
}
