// The shipped-parts check every start makes, korvo --convert's included, in a
// program folder whose parts are all installed as they ship: it records
// nothing and copies nothing, so it should cost little more than reading the
// shipped files. Goal: within 1 ms.

#include "core/Settings.h"
#include "shell/ShippedParts.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace korvo {
namespace {

void BM_CheckInstalledParts(benchmark::State& state) {
  static int argc = 1;
  static char name[] = "bench_shipped_parts";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);  // ShippedFolder() is beside the program
  QTemporaryDir dir;
  const QString folder = dir.path();
  QDir(folder).mkdir(QStringLiteral("TITLE"));
  QDir(folder).mkdir(QStringLiteral("SYMBOL"));
  IniFileName = (folder + QStringLiteral("/Korvo6.ini")).toStdString();
  TitleFolder = (folder + QStringLiteral("/TITLE")).toStdString();
  SymbolFolder = (folder + QStringLiteral("/SYMBOL")).toStdString();
  InstallShippedParts();  // the first start installs them
  if (QDir(QString::fromStdString(SymbolFolder)).isEmpty()) state.SkipWithError("no shipped parts beside the program");
  for (auto _ : state) benchmark::DoNotOptimize(InstallShippedParts());
}
BENCHMARK(BM_CheckInstalledParts)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvo
