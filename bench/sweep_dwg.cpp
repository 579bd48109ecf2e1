// Imports every .dwg below a folder, one helper process each, and prints one
// line per file and a last line "N read, M refused, K crashed". A crash is the
// helper dying, hanging past its limit or failing on its own; a refusal is a
// file the reader does not take. Run by hand: sweep_dwg DIR

#include "core/model/Drawing.h"
#include "files/cadkit/CadKit.h"
#include "files/dxf/CadImport.h"

#include <QApplication>
#include <QDirIterator>

#include <cstdio>

int main(int argc, char** argv) {
  using namespace korvo;
  if (argc != 2) {
    std::fprintf(stderr, "usage: sweep_dwg DIR\n");
    return 1;
  }
  // The application ends with main, before the program's static objects.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  QStringList files;
  for (QDirIterator it(QString::fromLocal8Bit(argv[1]), {"*.dwg", "*.DWG"}, QDir::Files,
                       QDirIterator::Subdirectories);
       it.hasNext();)
    files << it.next();
  files.sort();
  int read = 0, refused = 0, crashed = 0;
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
    cadkit::Iterate(load.doc, [&](const cadkit::CadIterate& it, const cadkit::CadVisit& v) {
      return ImportCadEntity(&d, it, v, false);
    });
    ++read;
    std::printf("%s: read %d elements%s\n", qPrintable(file), d.ElementCount, load.doc.partial ? " (in part)" : "");
    std::fflush(stdout);
  }
  std::printf("%d read, %d refused, %d crashed\n", read, refused, crashed);
  return crashed == 0 ? 0 : 1;
}
