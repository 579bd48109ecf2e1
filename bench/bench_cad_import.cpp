// Imports through the CAD-import layer into a fitted drawing window: a DWG of
// about 600 KB with the helper process started for it (goal: under 0.5 s; the
// corpus in ../shared beside the checkout, skipped with the folders looked in
// when absent), a DXF of 100,000 lines through the CAD-import layer (goal: under 0.4 s) and
// a hostile DXF that the walk's work bound ends (goal: under 5 s).

#include "BenchSupport.h"
#include "core/Child.h"
#include "core/model/ElementStore.h"
#include "core/Settings.h"
#include "files/import/CadImport.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>
#include <string>

namespace korvo {
namespace {

constexpr int kDxfLines = 100000;

std::string DxfPath() {
  static QTemporaryDir dir;
  static const std::string path = [] {
    const std::string p = dir.path().toStdString() + "/lines.dxf";
    std::ofstream out(p, std::ios::binary);
    out << "0\r\nSECTION\r\n2\r\nENTITIES\r\n";
    for (int i = 0; i < kDxfLines; ++i) {
      out << "0\r\nLINE\r\n8\r\n0\r\n62\r\n" << (i % 7 + 1) << "\r\n10\r\n" << (i % 1000) * 1.5 << "\r\n20\r\n"
          << (i / 1000) * 1.5 << "\r\n11\r\n" << (i % 1000) * 1.5 + 1 << "\r\n21\r\n" << (i / 1000) * 1.5 + 1
          << "\r\n";
    }
    out << "0\r\nENDSEC\r\n0\r\nEOF\r\n";
    return p;
  }();
  return path;
}

// The corpus lies in ../shared next to the checkout (where CI keeps it), or
// further up for a worktree kept in a folder of its own. The folders looked
// in go into `looked` for the message when none holds the file.
std::string DwgPath(std::string& looked) {
  const QString file = QStringLiteral("example_2000.dwg");
  QDir up(QString::fromUtf8(KORVO_SOURCE_DIR));
  for (int level = 0; level < 3 && up.cdUp(); ++level) {
    const QString folder = QDir::cleanPath(up.absoluteFilePath(QStringLiteral("shared/fixtures/dwg")));
    if (QFileInfo::exists(folder + '/' + file)) return (folder + '/' + file).toStdString();
    looked += (looked.empty() ? "" : ", ") + folder.toStdString();
  }
  return {};
}

void Import(benchmark::State& state, const std::string& path) {
  bench::StartApplication("bench_cad_import");
  for (auto _ : state) {
    TChildForm w;
    const CadImportResult r = ImportCadPicture(&w, path, false);
    if (!r.read) {
      state.SkipWithError(r.reason.c_str());
      break;
    }
    state.counters["elements"] = w.ElementCount;
  }
}

// A block holding a multi-line text of 50,000 empty lines, placed as an array
// of a million copies: 100 KB that the walk's work bound ends (goal: within
// 5 s of CPU at the default store of 320,000 elements).
std::string ArrayedEmptyTextsPath() {
  static QTemporaryDir dir;
  static const std::string path = [] {
    const std::string p = dir.path().toStdString() + "/mtext.dxf";
    std::ofstream out(p, std::ios::binary);
    out << "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nT\n70\n0\n10\n0\n20\n0\n0\nMTEXT\n8\n0\n10\n0\n20\n0\n40\n1\n";
    for (int chunk = 0; chunk < 400; ++chunk) {
      out << "3\n";
      for (int i = 0; i < 125; ++i) out << "\\P";
      out << "\n";
    }
    out << "1\n\\P\n0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n10\n21\n"
           "10\n0\nINSERT\n8\n0\n2\nT\n10\n0\n20\n0\n70\n1000\n71\n1000\n44\n1\n45\n1\n0\nENDSEC\n0\nEOF\n";
    return p;
  }();
  return path;
}

void BM_ImportDxfThroughCadKit(benchmark::State& state) { Import(state, DxfPath()); }
BENCHMARK(BM_ImportDxfThroughCadKit)->Unit(benchmark::kMillisecond);

void BM_ImportArrayedEmptyTexts(benchmark::State& state) { Import(state, ArrayedEmptyTextsPath()); }
BENCHMARK(BM_ImportArrayedEmptyTexts)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ImportDwg600K(benchmark::State& state) {
  std::string looked;
  const std::string path = DwgPath(looked);
  if (path.empty()) {
    state.SkipWithError(("DWG corpus absent: no example_2000.dwg in " + looked).c_str());
    return;
  }
  Import(state, path);
}
BENCHMARK(BM_ImportDwg600K)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace korvo
