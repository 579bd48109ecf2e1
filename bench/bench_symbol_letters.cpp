// Two annotation paths a user waits for.
//
// Hollow letters: a 100-character Japanese text in IPA Mincho at 96 pixels,
// from the dialog's OK to the last line drawn into a new drawing window of
// 1920 x 1080 pixels (the checks, the conversion and every line stored and
// drawn). Goal: under 50 ms.
//
// Symbol placement: a symbol of 10,000 strokes, from the point given to the
// placement step to the insert drawn (its file read, every stroke drawn, the
// undo record written). Goal: under 20 ms.

#include "BenchSupport.h"
#include "annotation/SymbolCommands.h"
#include "annotation/SymbolRegister.h"
#include "annotation/TtText.h"
#include "core/Child.h"
#include "core/input/Command.h"
#include "core/model/DimensionValues.h"
#include "core/model/ElementStore.h"
#include "core/model/SymbolFile.h"
#include "core/model/UndoJournal.h"
#include "core/Settings.h"
#include "platform/ProgramFolder.h"

#include <QDir>
#include <QFontDatabase>
#include <QRawFont>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <fstream>
#include <memory>

namespace korvo {
namespace {

void EnsureApplication() {
  if (!bench::StartApplication("bench_symbol_letters")) return;
  static QTemporaryDir folder;
  ProgramFolder = folder.path().toStdString() + "/";
  QDir(folder.path()).mkpath(QStringLiteral("WORK"));
  QDir(folder.path()).mkpath(QStringLiteral("SYMBOL"));
  SymbolFolder = ProgramFolder + "SYMBOL/";
  TextPoolCapacity = 100000;
  ShowGrid = false;
  Palette[pcScreen] = 0xFFFFFF;
  OpenUndoJournals();
  QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf"));
}

std::unique_ptr<TChildForm> NewWindow() {
  auto w = std::make_unique<TChildForm>();
  w->resize(1920, 1080);
  w->FormResize();
  InitPage(w.get(), 0);
  return w;
}

// 100 characters of kana and kanji.
QString JapaneseText() {
  const QString piece = QString::fromUtf8("袋文字作成の速度を測るための日本語の文章です。");
  QString text;
  while (text.size() < 100) text += piece;
  return text.left(100);
}

void BM_HollowLetters(benchmark::State& state) {
  EnsureApplication();
  QFont font(QStringLiteral("IPAMincho"));
  font.setPixelSize(96);
  const QString text = JapaneseText();
  std::int64_t lines = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto w = NewWindow();
    state.ResumeTiming();
    if (HollowLetterProblem(font, text)) state.SkipWithError("IPA Mincho is not installed");
    HollowLetterLines(QRawFont::fromFont(font), text, [&w](double x1, double y1, double x2, double y2) {
      AppendLine(w.get(), true, x1, y1, x2, y2);
      return true;
    });
    lines = w->ElementCount;
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
  state.counters["lines"] = double(lines);
}
BENCHMARK(BM_HollowLetters)->Unit(benchmark::kMillisecond);

// 10,000 strokes: a fan of lines across a 40 mm square around the origin.
void WriteBigSymbol() {
  std::vector<SymbolPart> parts;
  for (int i = 0; i < 10000; ++i) {
    const double a = i * 0.000628318;
    parts.push_back({spLine, 0, 0, {0, 0, 20 * std::cos(a), 20 * std::sin(a), 0}, 1});
  }
  std::ofstream(SymbolFolder + "BIG.KVS", std::ios::binary) << EncodeSymbolFile(parts);
}

void BM_PlaceSymbol(benchmark::State& state) {
  EnsureApplication();
  WriteBigSymbol();
  RegisterSymbolCommands();
  auto w = NewWindow();
  CurrentSymbolName = "BIG.KVS";
  SymbolPlaceAngle = 0.3;
  CommandCode = 768;
  CommandStep = 3;  // waiting for the insert point
  for (auto _ : state) {
    if (StoreFull(w.get()) || TextPoolFull(w.get())) {
      state.PauseTiming();
      w = NewWindow();
      ResetUndo(w.get());
      state.ResumeTiming();
    }
    CursorX = 10;
    CursorY = 10;
    DispatchCommand(w.get(), cePoint);
  }
}
BENCHMARK(BM_PlaceSymbol)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvo
