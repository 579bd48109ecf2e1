#pragma once
// What the benchmarks of a big drawing share: the application object the
// drawing windows need, the store sized for the drawing, and the grid of
// cells the elements stand in.

#include "core/Child.h"
#include "core/model/ElementStore.h"
#include "core/Settings.h"
#include "files/viewer/CADPanel.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QDirIterator>
#include <QStringList>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>

namespace korvo::bench {

// The default Memory setting.
constexpr int kElements = 320000;

// Makes the application object once (offscreen unless the environment says
// otherwise) with a store for kElements at scale 1 and a 10 mm grid; false
// when it was already made, so a caller sets its own extras only once.
inline bool StartApplication(const char* name) {
  // Kept to the end of the process: destroyed among the exit handlers, after
  // Qt's own statics, it would crash there.
  static QApplication* app = nullptr;
  if (app) return false;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char* argv[] = {const_cast<char*>(name), nullptr};
  app = new QApplication(argc, argv);
  dialog_seam::SetTestMode(true);
  ElementCapacity = kElements;
  Scale = 1.0;
  Grid = 10.0;
  return true;
}

// Runs part, a step of one timed iteration, and keeps the milliseconds it
// took in the state's counter: its share of the whole. Gives part's result.
template <class Part>
decltype(auto) TimePart(benchmark::State& state, const char* counter, Part part) {
  struct Mark {
    benchmark::State& state;
    const char* counter;
    std::chrono::steady_clock::time_point start;
    ~Mark() {
      state.counters[counter] =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
  } mark{state, counter, std::chrono::steady_clock::now()};
  return part();
}

// Reads the DXF file into the emptied viewer panel, its time kept as the
// iteration's "read_ms".
inline void TimeViewerRead(benchmark::State& state, TCADPanel& panel, const std::string& path) {
  panel.Clear();
  std::string error;
  TimePart(state, "read_ms", [&] { panel.ReadDXF(path, error); });
}

// The DWG files below a folder, sorted, for the sweeps.
inline QStringList DwgFiles(const char* folder) {
  QStringList files;
  for (QDirIterator it(QString::fromLocal8Bit(folder), {"*.dwg", "*.DWG"}, QDir::Files, QDirIterator::Subdirectories);
       it.hasNext();)
    files << it.next();
  files.sort();
  return files;
}

// Element i stands in a grid of 1000 columns, 1.5 units apart.
inline double CellX(int i) { return (i % 1000) * 1.5; }
inline double CellY(int i) { return (i / 1000) * 1.5; }

// Appends the line, circle or arc of cell i for the first three of every four
// cells; false for the fourth, which each benchmark fills its own way.
inline bool AppendCellFigure(TChildForm* w, int i) {
  const double x = CellX(i), y = CellY(i);
  switch (i % 4) {
    case 0: AppendLine(w, false, x, y, x + 1.0, y + 0.5); return true;
    case 1: AppendCircle(w, false, x, y, 0.7); return true;
    case 2: AppendArc(w, false, x, y, 0.7, 0.5, 2.5); return true;
    default: return false;
  }
}

// Page 0 used and shown: A3 landscape, origin 0, scale 1, no title frame;
// new elements in pen 1, thin.
inline void SetA3Page(TChildForm* w) {
  PageRecord& page = w->Pages[0];
  page.Paper = paA3;
  page.Orientation = orLandscape;
  page.OriginX = page.OriginY = 0;
  page.DrawScale = page.DimScale = 1;
  page.TitleIndex = -1;
  w->PageUsed[0] = w->PageShown[0] = 1;
  CurrentPen = 1;
  CurrentLineWidth = 0;
}

// Fills page 0 (A3 landscape, scale 1) with count mixed elements spread over
// the sheet: lines of every line type, circles, arcs, notes and linear
// dimensions, in pen 1.
inline void FillMixedA3Page(TChildForm* w, int count) {
  SetA3Page(w);
  for (int i = 0; i < 7; ++i) w->ScaledDimSizes[i] = i == 6 ? 3.2 : 1.0;
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> x(5, 415), y(5, 292), r(0.5, 15), a(0, 6.28);
  for (int i = 0; i < count; ++i) {
    CurrentLineType = i % 10 < 6 ? 0 : i % 5;
    switch (i % 10) {
      case 0: case 1: case 2: case 6: case 7: {
        const double x1 = x(rng), y1 = y(rng);
        AppendLine(w, false, x1, y1, x1 + r(rng), y1 + r(rng));
        break;
      }
      case 3: AppendCircle(w, false, x(rng), y(rng), r(rng)); break;
      case 4: case 8: {
        const double s = a(rng);
        AppendArc(w, false, x(rng), y(rng), r(rng), s, s + 2);
        break;
      }
      case 5: {
        ElementData note{};
        note.SetFloat(0, float(x(rng))), note.SetFloat(1, float(y(rng))), note.SetFloat(2, 0), note.SetFloat(3, 2.5);
        note.SetInt(4, AddPoolText(w, i % 20 == 5 ? "M12x1.5" : "\x8C\x8A R5"));
        AppendNote(w, false, ekNote, note);
        break;
      }
      default: {
        ElementData dim{};
        const float x1 = float(x(rng)), y1 = float(y(rng)), len = float(r(rng) * 2);
        const float v[8] = {x1 + len / 2, y1 + 8, x1, y1, x1 + len, y1, 0, 1};
        for (int k = 0; k < 8; ++k) dim.SetFloat(k, v[k]);
        dim.SetInt(10, AddPoolText(w, "25.4"));
        dim.SetInt(11, -1), dim.SetInt(12, -1);
        AppendDimension(w, false, ekDimLinear, dim);
        break;
      }
    }
  }
}

}  // namespace korvo::bench
