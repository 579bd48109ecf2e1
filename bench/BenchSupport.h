#pragma once
// What the benchmarks of a big drawing share: the application object the
// drawing windows need, the store sized for the drawing, and the grid of
// cells the elements stand in.

#include "core/Child.h"
#include "core/model/ElementStore.h"
#include "core/Settings.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <cstdlib>
#include <memory>

namespace korvo::bench {

// The default Memory setting.
constexpr int kElements = 320000;

// Makes the application object once (offscreen unless the environment says
// otherwise) with a store for kElements at scale 1 and a 10 mm grid; false
// when it was already made, so a caller sets its own extras only once.
inline bool StartApplication(const char* name) {
  static std::unique_ptr<QApplication> app;
  if (app) return false;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static int argc = 1;
  static char* argv[] = {const_cast<char*>(name), nullptr};
  app = std::make_unique<QApplication>(argc, argv);
  dialog_seam::SetTestMode(true);
  ElementCapacity = kElements;
  Scale = 1.0;
  Grid = 10.0;
  return true;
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

}  // namespace korvo::bench
