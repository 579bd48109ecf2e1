// Finding symbol files by the names drawings store, in a symbol folder of
// 24,000 files: a name whose case differs from the file's is the usual case
// for drawings made elsewhere. Goal: a drawing that places 20 such symbols
// resolves them within 1 ms.

#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <string>

namespace korvo {
namespace {

constexpr int kFiles = 24000;
constexpr int kPlaced = 20;

const QTemporaryDir& SymbolFolderOfManyFiles() {
  static QTemporaryDir dir;
  static bool filled = false;
  if (!filled) {
    for (int i = 0; i < kFiles; ++i) {
      QFile f(dir.filePath(QStringLiteral("Part%1.KVS").arg(i, 5, 10, QLatin1Char('0'))));
      f.open(QIODevice::WriteOnly);
    }
    filled = true;
  }
  return dir;
}

void BM_ResolveNamesOfOtherCase(benchmark::State& state) {
  const std::string folder = SymbolFolderOfManyFiles().path().toStdString();
  for (auto _ : state) {
    for (int k = 0; k < kPlaced; ++k) {
      const std::string name = "PART" + std::to_string(10000 + k * 300) + ".kvs";
      benchmark::DoNotOptimize(ResolveStoredName(folder, name));
    }
  }
  state.SetItemsProcessed(state.iterations() * kPlaced);
}
BENCHMARK(BM_ResolveNamesOfOtherCase)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvo
