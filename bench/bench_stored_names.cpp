// Finding symbol files by the names drawings store, in a symbol folder of
// 24,000 files: a name whose case differs from the file's is the usual case
// for drawings made elsewhere. Goal: a drawing that places 20 such symbols
// resolves them within 1 ms, and the first look-up in the folder (which lists
// it) costs little more than reading the folder itself.

#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <string>

#include <dirent.h>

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

// The first look-up after the folder changed: the folder is listed again.
void BM_FirstLookUpInTheFolder(benchmark::State& state) {
  const std::string folder = SymbolFolderOfManyFiles().path().toStdString();
  auto stamp = std::filesystem::last_write_time(folder);
  for (auto _ : state) {
    state.PauseTiming();
    stamp -= std::chrono::seconds(1);  // a change as far as the listing can tell
    std::filesystem::last_write_time(folder, stamp);
    state.ResumeTiming();
    benchmark::DoNotOptimize(ResolveStoredName(folder, "PART12345.kvs"));
  }
}
BENCHMARK(BM_FirstLookUpInTheFolder)->Unit(benchmark::kMillisecond);

// What bounds the first look-up: reading the folder's names and nothing else.
void BM_ReadTheFolderOnly(benchmark::State& state) {
  const std::string folder = SymbolFolderOfManyFiles().path().toStdString();
  for (auto _ : state) {
    int n = 0;
    if (DIR* d = opendir(folder.c_str())) {
      while (readdir(d)) ++n;
      closedir(d);
    }
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_ReadTheFolderOnly)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvo
