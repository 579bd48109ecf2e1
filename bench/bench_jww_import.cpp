// The JWW import of the largest Jw_cad drawing of the fixtures (about 130 KB,
// 2,200 figures) into a fitted drawing window with its layers on their pages,
// beside the DXF import through the CAD-import layer of the DXF another converter wrote of
// the same drawing (goal: the JWW import's time per element no worse). The
// fixtures in ../shared beside the checkout or further up; skipped, with the
// folders looked in, when absent.

#include "BenchSupport.h"
#include "core/Child.h"
#include "core/Settings.h"
#include "files/import/CadImport.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>

namespace korvo {
namespace {

// The fixture below shared/fixtures/jww, or empty with the folders looked in.
std::string FixturePath(const char* name, std::string& looked) {
  QDir up(QFileInfo(QString::fromUtf8(__FILE__)).absolutePath());
  for (int level = 0; level < 4 && up.cdUp(); ++level) {
    const QString file = QDir::cleanPath(up.absoluteFilePath(QStringLiteral("shared/fixtures/jww/"))) + '/' +
                         QString::fromUtf8(name);
    if (QFileInfo::exists(file)) return file.toStdString();
    looked += (looked.empty() ? "" : ", ") + up.absolutePath().toStdString();
  }
  return {};
}

void Import(benchmark::State& state, const char* name, bool layersToPages) {
  // The text pool as the program sizes it beside the store.
  if (bench::StartApplication("bench_jww_import")) TextPoolCapacity = ElementCapacity * 3 / 10;
  std::string looked;
  const std::string path = FixturePath(name, looked);
  if (path.empty()) {
    state.SkipWithError(("JWW fixtures absent: not below " + looked).c_str());
    return;
  }
  double elements = 0, microseconds = 0;
  for (auto _ : state) {
    TChildForm w;
    const auto start = std::chrono::steady_clock::now();
    const CadImportResult r = ImportCadPicture(&w, path, layersToPages);
    microseconds += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    if (!r.read) {
      state.SkipWithError(r.reason.c_str());
      break;
    }
    elements += w.ElementCount;
  }
  state.counters["elements"] = elements / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["us_per_element"] = elements > 0 ? microseconds / elements : 0;
}

void BM_ImportJww(benchmark::State& state) { Import(state, "Ａマンション25d.jww", true); }
BENCHMARK(BM_ImportJww)->Unit(benchmark::kMillisecond);

void BM_ImportItsDxf(benchmark::State& state) { Import(state, "reference/Ａマンション25d.dxf", false); }
BENCHMARK(BM_ImportItsDxf)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvo
