#pragma once
// The construction commands (Point, Curve, Circle and Ellipse) driven through a
// real drawing window: a table case starts its command on a fresh window
// holding the elements of its setup, feeds real input events, and compares
// the figures the store gained or changed, the beeps, the messages and the undo steps.
// Undoing the case's steps must give back the setup exactly.

#include "commands/CircleCommands.h"
#include "commands/CurveCommands.h"
#include "commands/EllipseCommands.h"
#include "commands/PointCommands.h"
#include "commands/TangentCommands.h"
#include "common/DrawingWindowFixture.h"
#include "core/Child.h"
#include "core/input/Command.h"
#include "core/model/ElementStore.h"
#include "core/Settings.h"
#include "core/model/UndoJournal.h"
#include "platform/Dialogs.h"

#include <QTest>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace korvo::test {

// A figure the store gained: its kind and record values (point x, y; line
// ends; circle centre and radius; arc with its angles; the ellipse's seven).
struct Figure {
  std::uint8_t kind;
  std::vector<double> values;
};

class ConstructionTest : public DrawingWindowFixture {
 public:
  void SetUp() override {
    DrawingWindowFixture::SetUp();
    if (HasFatalFailure()) return;
    Grid = 1.0;
    AutoSave = 3200;
    RegisterPointCommands();
    RegisterCurveCommands();
    RegisterCircleCommands();
    RegisterEllipseCommands();
    RegisterTangentCommands();
    ShowArea();
  }

  static int ValueCount(std::uint8_t kind) {
    switch (kind) {
      case ekPoint: return 2;
      case ekLine: return 4;
      case ekCircle: return 3;
      case ekArc: return 5;
      case ekEllipse: return 7;
      default: return 0;
    }
  }

  // The figures from index `from` on that are not deleted, in store order;
  // with `unless` those before `from` too where they differ from it.
  std::vector<Figure> FiguresFrom(std::int32_t from, const std::vector<ElementData>* unless = nullptr) const {
    std::vector<Figure> out;
    for (std::int32_t i = unless ? 0 : from; i < window->ElementCount; ++i) {
      if (window->ElementStates[i] & esDeleted) continue;
      if (i < from && (*unless)[std::size_t(i)] == window->ElementRecords[i]) continue;
      const std::uint8_t kind = window->ElementHeaders[i].Kind();
      Figure f{kind, {}};
      for (int k = 0; k < ValueCount(kind); ++k) f.values.push_back(window->ElementRecords[i].Double(k));
      out.push_back(f);
    }
    return out;
  }

  // The texts of the message boxes shown since the last Clear.
  static std::vector<std::string> Boxes() {
    std::vector<std::string> out;
    for (const ShownBox& b : dialog_seam::Shown())
      if (b.kind == "message") out.push_back(b.text.toStdString());
    return out;
  }
};

// An event handed to the running command as the input handlers would, with
// the cursor at (x, y): the bulk inputs of a case (200 curve points).
inline WindowAct Event(int event, double x = 0, double y = 0) {
  return [event, x, y](DrawingWindowFixture& t) {
    CursorX = x;
    CursorY = y;
    DispatchCommand(t.window, event);
  };
}
// A key the window handles itself (End, Backspace) or a typed character (y, n).
inline WindowAct Key(Qt::Key key) {
  return [key](DrawingWindowFixture& t) { QTest::keyClick(t.window, key); };
}
// A left click at the pixel of (x, y) while the command waits for a free click.
inline WindowAct FreeClickAt(double x, double y) { return PickAt(x, y); }

struct Case {
  const char* name;
  std::int32_t code;
  std::function<void(TChildForm*)> setup;  // elements to pick, the view
  std::vector<WindowAct> inputs;
  std::vector<Figure> figures;  // what the inputs store or change, in store order
  int beeps;                    // plain beeps (a warning box beeps as well)
  std::vector<const char*> boxes;
  int undoSteps;
  std::function<void(ConstructionTest&)> check = nullptr;
  double tolerance = 1e-9;
};

// Runs each case on a fresh window; undoing its steps must restore the setup.
inline void RunCases(ConstructionTest& t, std::span<const Case> cases) {
  for (const Case& c : cases) {
    ElementCapacity = 1000;
    t.NewWindow();
    if (c.setup) c.setup(t.window);
    const std::int32_t from = t.window->ElementCount;
    const std::vector<Figure> before = t.FiguresFrom(0);
    const std::vector<ElementData> setup(t.window->ElementRecords.get(), t.window->ElementRecords.get() + from);
    const std::int32_t undoBefore = UndoSteps;
    ResetCommand(t.window, c.code);
    const int beeps = dialog_seam::BeepCount();
    for (const WindowAct& act : c.inputs) act(t);

    // What the case added, and the setup's figures it changed.
    const std::vector<Figure> got = t.FiguresFrom(from, &setup);
    EXPECT_EQ(got.size(), c.figures.size()) << c.name;
    for (std::size_t i = 0; i < std::min(got.size(), c.figures.size()); ++i) {
      EXPECT_EQ(got[i].kind, c.figures[i].kind) << c.name << " figure " << i;
      ASSERT_EQ(got[i].values.size(), c.figures[i].values.size()) << c.name << " figure " << i;
      for (std::size_t k = 0; k < got[i].values.size(); ++k)
        EXPECT_NEAR(got[i].values[k], c.figures[i].values[k], c.tolerance) << c.name << " figure " << i << " value " << k;
    }
    EXPECT_EQ(dialog_seam::BeepCount() - beeps, c.beeps + int(c.boxes.size())) << c.name;
    std::vector<std::string> boxes(c.boxes.begin(), c.boxes.end());
    EXPECT_EQ(ConstructionTest::Boxes(), boxes) << c.name;
    EXPECT_EQ(dialog_seam::Pending(), 0u) << c.name;
    EXPECT_EQ(UndoSteps - undoBefore, c.undoSteps) << c.name;
    if (c.check) c.check(t);

    for (int i = 0; i < c.undoSteps; ++i) UndoStep(t.window);
    EXPECT_TRUE(t.FiguresFrom(from).empty()) << c.name << ": undo leaves nothing new";
    const std::vector<Figure> after = t.FiguresFrom(0);
    ASSERT_EQ(after.size(), before.size()) << c.name << ": undo restores the setup";
    for (std::size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].kind, before[i].kind) << c.name;
      EXPECT_EQ(after[i].values, before[i].values) << c.name;
    }
  }
}

}  // namespace korvo::test
