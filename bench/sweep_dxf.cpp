// Imports every .dxf below a folder through the viewer's reader, each in a
// fresh drawing of a process of its own, and prints one line per file
// (entities, pages, the reader's message) and a last line "N read, M refused,
// K crashed". A refusal is a file whose reader gave a message; a crash is the
// process dying or running past a minute. Run by hand: sweep_dxf DIR

#include "BenchSupport.h"
#include "core/Settings.h"
#include "core/model/Drawing.h"
#include "files/DxfImport.h"
#include "files/viewer/CADPanel.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QDirIterator>
#include <QProcess>

#include <cstdio>
#include <cstring>

namespace {

// The child: one file, one line "entities pages|message".
int ImportOne(const char* file) {
  using namespace korvo;
  TCADPanel panel;
  std::string error;
  panel.ReadDXF(file, error);
  TDrawing d;
  if (!d.AllocateStore()) return 3;
  d.ClearDocument();
  ConvertPanelRecords(&d, panel, true);
  int pages = 0;
  for (int p = 0; p < kPageCount; ++p) pages += d.PageUsed[p] != 0;
  std::printf("%d elements on %d pages|%s\n", d.ElementCount, pages, error.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace korvo;
  if (argc == 3 && std::strcmp(argv[1], "--one") == 0) {
    // The application ends with main, before the program's static objects.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    dialog_seam::SetTestMode(true);
    ElementCapacity = bench::kElements;
    return ImportOne(argv[2]);
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: sweep_dxf DIR\n");
    return 1;
  }
  QCoreApplication app(argc, argv);
  QStringList files;
  for (QDirIterator it(QString::fromLocal8Bit(argv[1]), {"*.dxf", "*.DXF"}, QDir::Files,
                       QDirIterator::Subdirectories);
       it.hasNext();)
    files << it.next();
  files.sort();
  int read = 0, refused = 0, crashed = 0;
  for (const QString& file : files) {
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--one"), file});
    const bool finished = child.waitForFinished(60000);
    if (!finished) {
      child.kill();
      child.waitForFinished();
    }
    const QString out = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
    if (!finished || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
      ++crashed;
      std::printf("%s: crashed%s\n", qPrintable(file), finished ? "" : " (no end within a minute)");
    } else {
      const qsizetype bar = out.indexOf(u'|');
      const QString counts = out.left(bar), message = out.mid(bar + 1).simplified();
      ++(message.isEmpty() ? read : refused);
      std::printf("%s: %s%s%s\n", qPrintable(file), qPrintable(counts), message.isEmpty() ? "" : ", ",
                  qPrintable(message));
    }
    std::fflush(stdout);
  }
  std::printf("%d read, %d refused, %d crashed\n", read, refused, crashed);
  return crashed == 0 ? 0 : 1;
}
