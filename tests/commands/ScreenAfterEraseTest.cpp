// What the screen shows when a command or an undo takes an image off it by
// drawing it in the screen colour: the pixels of every other element that
// lay there come back at once, so that the back buffer matches a full repaint
// (F2) right after the step and right after its undo.

#include "commands/DraftingFixture.h"

#include "annotation/AnnotationCommands.h"
#include "annotation/SymbolCommands.h"
#include "annotation/SymbolRegister.h"
#include "commands/CurveCommands.h"
#include "commands/EditCommands.h"
#include "core/input/ContourTrace.h"
#include "core/model/Trap.h"
#include "core/geometry/Geometry.h"
#include "core/model/SymbolFile.h"
#include "platform/Sjis.h"

#include <QDir>
#include <array>
#include <fstream>

namespace korvo::test {
namespace {

class ScreenAfterEraseTest : public DraftingTest {
 public:
  void SetUp() override {
    saved = Palette;
    // Distinct colours, so that a wiped pixel cannot pass for a drawn one.
    Palette[pcScreen] = 0xFFFFFF;
    Palette[1] = 0x000000;
    Palette[2] = 0x0000C0;
    Palette[3] = 0x00A000;
    Palette[4] = 0xC00000;
    Palette[pcTitle] = 0x808000;
    Palette[pcBackPage] = 0x808080;
    Palette[pcTrap] = 0x00C0C0;
    Palette[pcSeek] = 0xC000C0;
    Palette[pcHit] = 0x60C060;
    Palette[pcPointLabel] = 0x3070F0;
    DraftingTest::SetUp();
    if (HasFatalFailure()) return;
    SetAnnotationDefaults();
    RegisterAnnotationCommands();
    RegisterSymbolCommands();
    RegisterEditCommands();
    NonSymbolDialog = true;
    SymbolChangeScale = 1.0;
    AutoPenSymbol = 2;
    SymbolFolder = Path("SYMBOL/");
    QDir().mkpath(QString::fromStdString(SymbolFolder));
    // A post right of the insertion point, and a ring around it.
    WriteSymbol("POST.KVS", {{spLine, 0, 0, {6, -8, 6, 8, 0}, 1}, {spCircle, 0, 1, {6, 0, 3, 0, kTwoPi}, 1}});
    WriteSymbol("RING.KVS", {{spCircle, 0, 0, {0, 0, 9, 0, kTwoPi}, 1}});
    CurrentPen = 1;
  }
  void TearDown() override {
    NonSymbolDialog = false;
    SymbolFolder.clear();
    CopyOnMove = false;
    DraftingTest::TearDown();
    Palette = saved;
  }

  void WriteSymbol(const std::string& name, const std::vector<SymbolPart>& parts) {
    std::ofstream(SymbolFolder + name, std::ios::binary) << EncodeSymbolFile(parts);
  }
  std::int32_t NoteOn(int page, float x, float y, const char* text) {
    ElementData r{};
    r.SetFloat(0, x);
    r.SetFloat(1, y);
    r.SetFloat(2, 0);
    r.SetFloat(3, 8);
    r.SetInt(4, AddPoolText(window, U8ToSjis(text)));
    const int current = window->CurrentPage;
    window->CurrentPage = page;
    window->PageUsed[page] = window->PageShown[page] = 1;
    const std::int32_t i = AppendNote(window, true, ekNote, r);
    window->CurrentPage = current;
    return i;
  }

  // The trap window command with typed corners.
  void TrapWindow(const char* corner1, const char* corner2) {
    ResetCommand(window, 1792);
    Typed(corner1)(*this);
    Typed(corner2)(*this);
  }
  // A circle of radius 20 about the origin, trapped.
  void TrappedCircle() {
    AppendCircle(window, true, 0, 0, 20);
    TrapWindow("-25,-25", "25,25");
  }
  // The trapped circle with lines of another pen across the point (0, y),
  // stored after it: drawn over it where they cross.
  void TrappedCircleUnderLines(double y) {
    TrappedCircle();
    CurrentPen = 2;
    Line(-40, y + 5, 40, y + 5);
    Line(8, y - 40, 8, y + 40);
  }

  int PixelsIn(int paletteIndex) const {
    const QRgb colour = ToQColor(Palette[paletteIndex]).rgb() & 0xFFFFFF;
    const QImage& shown = window->BackBuffer;
    int n = 0;
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x) n += (shown.pixel(x, y) & 0xFFFFFF) == colour ? 1 : 0;
    return n;
  }

  std::array<TColor, kPaletteSize> saved{};
};

using Step = std::function<void(ScreenAfterEraseTest&)>;
struct Case {
  const char* name;
  Step draw;              // the elements, shown by a repaint
  Step act;               // the command, through the window
  Step before = nullptr;  // what the window shows before the undo, not compared
};

// A square hatched around a circle left as its island.
Case IslandHatching() {
  return {"a hatching stored with an island",
          [](ScreenAfterEraseTest& t) {
            t.Square(-50, -50, 100);
            AppendCircle(t.window, true, 0, 0, 15);
            t.ShowAll();
          },
          [](ScreenAfterEraseTest& t) {
            t.Start(1545);
            t.Pick(t.window->ElementCount - 5, 0, -49);
            t.Answer(true);
            t.Pick(t.window->ElementCount - 1, 15, 0);
            t.Answer(false);
            t.Value(0);
            t.Value(10);
          }};
}

TEST_F(ScreenAfterEraseTest, WipedPixelsOfOtherElementsComeBackAfterTheStepAndItsUndo) {
  auto symbolOverLines = [](ScreenAfterEraseTest& t) {
    t.Line(-40, 0, 40, 0);
    t.Line(6, -30, 6, 30);
    t.Line(-40, -5, 40, 5);
    AppendSymbol(t.window, true, "POST.KVS", 0, 0, 0, 1);
  };
  auto pickSymbol = [](ScreenAfterEraseTest& t) { PickAt(0, 0)(t); };
  const Case cases[] = {
      {"a symbol flipped", symbolOverLines,
       [&](ScreenAfterEraseTest& t) {
         ResetCommand(t.window, 772);
         pickSymbol(t);
       }},
      {"a symbol scaled", symbolOverLines,
       [&](ScreenAfterEraseTest& t) {
         ResetCommand(t.window, 770);
         Typed("0.5")(t);
         pickSymbol(t);
       }},
      {"a symbol replaced", symbolOverLines,
       [&](ScreenAfterEraseTest& t) {
         ResetCommand(t.window, 774);
         pickSymbol(t);
         Typed("RING")(t);
       }},
      {"a line over the far parts of a scaled symbol and a long note, undone",
       [](ScreenAfterEraseTest& t) {
         AppendSymbol(t.window, true, "POST.KVS", 0, 0, 0, 3);
         t.NoteOn(0, -70, 2, "MMMMMMMMMMMM");
       },
       [](ScreenAfterEraseTest& t) {
         const std::int32_t line = t.Line(18, -20, 18, 20);
         if (JournalElement(t.window, uaAdded, line)) CommitUndoStep(t.window);
       }},
      {"a note turned over a note of another shown page",
       [](ScreenAfterEraseTest& t) {
         t.NoteOn(1, 0, 0, "WWWW");
         t.NoteOn(0, 0, 0, "MMMM");
       },
       [](ScreenAfterEraseTest& t) {
         ResetCommand(t.window, 1291);
         Typed("30")(t);
         PickAt(0, 0)(t);
       }},
      {"the title frame moved off the page's figures",
       [](ScreenAfterEraseTest& t) {
         t.window->ViewScale = 0.25;
         t.window->Pages[0].OriginX = 0;
         t.window->Pages[0].OriginY = 0;
         t.Line(-100, 100, 500, 100);
         t.Line(200, -50, 200, 350);
         t.Line(100, 0, 300, 0);  // along the paper's lower edge
         AppendCircle(t.window, true, 0, 0, 50);
         AppendArc(t.window, true, 420, 297, 40, 0, kTwoPi * 0.75);
       },
       [](ScreenAfterEraseTest& t) {
         ResetCommand(t.window, 1550);
         Typed("-60,-40")(t);
       }},
      IslandHatching(),
  };
  for (const Case& c : cases) {
    NewWindow();
    c.draw(*this);
    RepaintDrawing(window, false);
    const std::int32_t steps = UndoSteps;
    c.act(*this);
    EXPECT_EQ(PixelsUnlikeRepaint(), 0) << c.name << ": right after the step";
    if (UndoSteps == steps) continue;  // the frame's move is no undo step
    UndoStep(window);
    EXPECT_EQ(PixelsUnlikeRepaint(), 0) << c.name << ": right after the undo";
  }
}

// Undo and redo draw what they put back as the full repaint does: a trapped
// element in the trap colour, and each element in its place among the others,
// under those after it. The screen after the step, its undo, its redo and
// a second undo is compared with the repaint.
TEST_F(ScreenAfterEraseTest, UndoAndRedoShowElementsAsTheRepaintDoes) {
  auto circleTrapped = [](ScreenAfterEraseTest& t) { t.TrappedCircle(); };
  auto circleTrappedUnderLines = [](double y) {
    return [=](ScreenAfterEraseTest& t) { t.TrappedCircleUnderLines(y); };
  };
  auto moveBy = [](const char* offset) {
    return [=](ScreenAfterEraseTest& t) {
      ResetCommand(t.window, 1797);
      Typed(offset)(t);
    };
  };
  const Case cases[] = {
      {"a trapped circle moved", circleTrapped, moveBy("0,26")},
      {"a trapped circle moved off the lines over it", circleTrappedUnderLines(0), moveBy("0,60")},
      {"a trapped circle moved under lines", circleTrappedUnderLines(60), moveBy("0,60")},
      {"a trapped line and arc turned",
       [&](ScreenAfterEraseTest& t) {
         t.Line(10, 0, 40, 0);
         AppendArc(t.window, true, 0, 0, 30, 0.2, 1.2);
         t.TrapWindow("5,-5", "45,45");
         CurrentPen = 2;
         t.Line(20, -20, 20, 40);
       },
       [](ScreenAfterEraseTest& t) {
         ResetCommand(t.window, 1799);
         Typed("0,0")(t);
         Typed("90")(t);
       }},
      {"a trapped circle copied twice", circleTrappedUnderLines(0),
       [](ScreenAfterEraseTest& t) {
         CopyOnMove = true;
         ResetCommand(t.window, 1797);
         Typed("0,60")(t);
         Typed("2")(t);
         CopyOnMove = false;
       }},
      {"a line deleted from under a line of another pen",
       [](ScreenAfterEraseTest& t) {
         t.Line(-40, 0, 40, 0);
         CurrentPen = 2;
         t.Line(0, -40, 0, 40);
       },
       [](ScreenAfterEraseTest& t) {
         ResetCommand(t.window, 1543);
         PickAt(-30, 0)(t);
       }},
      {"a trapped circle moved, then a delete by window left unanswered", circleTrappedUnderLines(0),
       moveBy("0,60"),
       [](ScreenAfterEraseTest& t) {
         ResetCommand(t.window, 1544);
         Typed("-50,-50")(t);
         Typed("50,100")(t);
       }},
  };
  for (const Case& c : cases) {
    NewWindow();
    CurrentPen = 1;
    c.draw(*this);
    RepaintDrawing(window, false);
    const std::int32_t steps = UndoSteps;
    c.act(*this);
    ASSERT_EQ(UndoSteps, steps + 1) << c.name;
    EXPECT_EQ(PixelsUnlikeRepaint(), 0) << c.name << ": right after the step";
    if (c.before) c.before(*this);
    UndoStep(window);
    EXPECT_EQ(PixelsUnlikeRepaint(), 0) << c.name << ": right after the undo";
    RedoStep(window);
    EXPECT_EQ(PixelsUnlikeRepaint(), 0) << c.name << ": right after the redo";
    UndoStep(window);
    EXPECT_EQ(PixelsUnlikeRepaint(), 0) << c.name << ": right after the second undo";
  }
}

// A contour trace broken off at its branch prompt, by undo, redo or Esc, or
// an undo or redo while a finished trace's contour still shows, leaves no
// seek or hit colour behind: the traced path, the offered branches (one of
// them trapped) and the lines of another pen across the path show as the
// repaint shows them.
TEST_F(ScreenAfterEraseTest, ATraceBrokenOffShowsItsElementsAsTheRepaintDoes) {
  auto altThen = [](Qt::Key key) {
    return [=](ScreenAfterEraseTest& t) {
      QTest::keyClick(t.window, Qt::Key_Alt, Qt::AltModifier);
      QTest::keyClick(t.window, key, Qt::AltModifier);
    };
  };
  auto esc = [](ScreenAfterEraseTest& t) { QTest::keyClick(t.window, Qt::Key_Escape); };
  struct TraceCase {
    const char* name;
    std::int32_t command;
    Step breakOff;
    int stepsTaken;          // undo steps the key adds
    bool undoFirst = false;  // a step to redo
    Step finish = nullptr;   // the trace taken on to its end, its command still showing it
  };
  const TraceCase cases[] = {
      {"hatching, undo", 1545, altThen(Qt::Key_Left), -1},
      {"contour offset, redo", 1803, altThen(Qt::Key_Right), 1, true},
      {"perimeter, Esc", 2050, esc, 0},
      {"hatching, Esc", 1545, esc, 0},
      {"contour offset traced to its end, undo", 1803, altThen(Qt::Key_Left), -1, false, PickAt(20, 0)},
      {"perimeter measured, redo", 2050, altThen(Qt::Key_Right), 1, true, PickAt(20, 0)},
  };
  for (const TraceCase& c : cases) {
    SCOPED_TRACE(c.name);
    NewWindow();
    CurrentPen = 1;
    const std::int32_t bottom = Square(-20, -20, 40);
    Line(20, -20, 40, -40);  // a second way on from the bottom's end
    TrapWindow("15,-25", "25,25");  // the right side
    CurrentPen = 2;
    Line(0, -30, 0, -10);
    const std::int32_t added = Line(-30, 5, -10, 5);  // across the left side
    if (JournalElement(window, uaAdded, added)) CommitUndoStep(window);
    if (c.undoFirst) UndoStep(window);
    RepaintDrawing(window, false);
    Start(c.command);
    Pick(bottom, 0, -19);
    ASSERT_EQ(ContourTraceState, 3) << "waits at the bottom's end";
    ASSERT_GT(PixelsIn(pcSeek), 0);
    ASSERT_GT(PixelsIn(pcHit), 0);
    if (c.finish) {
      c.finish(*this);
      ASSERT_EQ(ContourTraceState, 0);
      ASSERT_GT(PixelsIn(pcSeek), 0) << "the contour stays shown";
    }
    const std::int32_t steps = UndoSteps;
    c.breakOff(*this);
    EXPECT_EQ(UndoSteps, steps + c.stepsTaken);
    EXPECT_EQ(ContourTraceState, 0);
    EXPECT_EQ(PixelsUnlikeRepaint(), 0);
  }
}

// Answered n, a delete by window gives the elements it found back to the
// picture as they were: the trapped circle in the trap colour, under the
// lines the window did not reach.
TEST_F(ScreenAfterEraseTest, ADeleteByWindowAnsweredNoLeavesThePictureAsItWas) {
  TrappedCircleUnderLines(0);
  RepaintDrawing(window, false);
  ResetCommand(window, 1544);
  Typed("-25,-3")(*this);
  Typed("-15,3")(*this);
  QTest::keyClick(window, Qt::Key_N);
  EXPECT_EQ(PixelsUnlikeRepaint(), 0);
}

// A command that took elements by a window leaves them as the repaint shows
// them once it is done with them: a trapped circle in the trap colour, under
// the lines stored after it, after a symbol registration, a registration
// whose file dialog was cancelled, and a delete by window left unanswered
// for another command.
TEST_F(ScreenAfterEraseTest, ElementsTakenByAWindowShowAsTheRepaintDoesOnceTheCommandIsDone) {
  auto point = [](ScreenAfterEraseTest& t, double x, double y) {
    CursorX = x, CursorY = y;
    RouteEvent(t.window, cePoint);
  };
  auto registerAs = [&](QString file) {
    return [=](ScreenAfterEraseTest& t) {
      ResetCommand(t.window, 776);
      point(t, 0, 0);
      point(t, -25, -25);
      dialog_seam::Push(file);
      point(t, 25, 25);
      EXPECT_EQ(dialog_seam::Pending(), 0u);
    };
  };
  const Case cases[] = {
      {"a symbol registered", [](ScreenAfterEraseTest& t) { t.TrappedCircleUnderLines(0); },
       registerAs(QString::fromStdString(SymbolFolder + "TAKEN.KVS"))},
      {"a symbol registration cancelled", [](ScreenAfterEraseTest& t) { t.TrappedCircleUnderLines(0); },
       registerAs(QString())},
      {"a delete by window left for another command", [](ScreenAfterEraseTest& t) { t.TrappedCircleUnderLines(0); },
       [&](ScreenAfterEraseTest& t) {
         ResetCommand(t.window, 1544);
         point(t, -50, -50);
         point(t, 50, 100);
         ASSERT_EQ(CommandStep, 3) << "asks";
         ResetCommand(t.window, 1543);
       }},
  };
  for (const Case& c : cases) {
    NewWindow();
    CurrentPen = 1;
    c.draw(*this);
    RepaintDrawing(window, false);
    c.act(*this);
    EXPECT_EQ(PixelsUnlikeRepaint(), 0) << c.name;
  }
}

// Esc at a branch of an island's trace breaks off that trace only: the outer
// boundary the hatching command traced before keeps its seek colour while the
// command still holds it, and the island and its spur show as the repaint
// shows them. Another command takes the boundary's colour back too.
TEST_F(ScreenAfterEraseTest, EscAtAnIslandsBranchKeepsTheOuterBoundaryShown) {
  const std::int32_t outer = Square(-50, -50, 100);
  CurrentPen = 2;
  const std::int32_t island = Square(-10, -10, 20);
  Line(10, -10, 20, -20);  // a second way on from the island's bottom's end
  RepaintDrawing(window, false);
  Start(1545);
  Pick(outer, 0, -49);
  ASSERT_EQ(CommandStep, 3) << "the outer boundary is closed: asks for islands";
  Answer(true);
  Pick(island, 0, -9);
  ASSERT_EQ(ContourTraceState, 3) << "waits at the island's bottom's end";
  QTest::keyClick(window, Qt::Key_Escape);
  ASSERT_EQ(ContourTraceState, 0);
  EXPECT_TRUE(window->ElementStates[outer] & esMarked);
  // The repaint that shows the boundary as its trace did.
  for (std::int32_t i = outer; i < outer + 4; ++i) window->ElementStates[i] |= esContourPath;
  EXPECT_EQ(PixelsUnlikeRepaint(), 0) << "after Esc";
  ClearContourMarks(window);
  Start(1543);
  EXPECT_EQ(PixelsUnlikeRepaint(), 0) << "after another command";
}

// A repaint (F2) while the hatching command holds its outer boundary shows
// that boundary as the trace did, in the seek colour; a trace that breaks off
// ("輪郭が切れています。") leaves nothing in that colour after OK, its pieces
// shown as the repaint shows them, while the held boundary stays.
TEST_F(ScreenAfterEraseTest, HatchingShowsWhatItHoldsThroughARepaintAndABrokenTrace) {
  const std::int32_t outer = Square(-50, -50, 100);
  CurrentPen = 2;
  const std::int32_t open = Line(-10, -10, 10, -10);
  Line(10, -10, 10, 10);
  RepaintDrawing(window, false);
  const int before = PixelsIn(pcSeek);
  Start(1545);
  Pick(outer, 0, -49);
  ASSERT_EQ(CommandStep, 3) << "the outer boundary is closed: asks for islands";
  const int held = PixelsIn(pcSeek);
  ASSERT_GT(held, before);
  EXPECT_EQ(PixelsUnlikeRepaint(), 0) << "F2 with the boundary held";
  EXPECT_EQ(PixelsIn(pcSeek), held);

  Answer(true);
  dialog_seam::Clear();
  Pick(open, 0, -9);
  ASSERT_EQ(Messages(), std::vector<QString>{QString::fromUtf8("輪郭が切れています。")});
  RestoreErasedArea(window);  // the area repaint that follows the event
  EXPECT_EQ(PixelsIn(pcSeek), held) << "only the held boundary in the seek colour";
  EXPECT_EQ(PixelsUnlikeRepaint(), 0) << "after the broken trace";
}

// What a command shows only while it runs goes when it ends or gives way: the
// hatching's traced boundary and its island once the hatching is stored, and
// a curve's point numbers once the curve is stored or another command starts.
// Esc and a repaint (F2) afterwards bring none of it back.
TEST_F(ScreenAfterEraseTest, WhatACommandShowsWhileItRunsGoesWhenItEnds) {
  RegisterCurveCommands();
  auto curvePoints = [](int n) {
    return [n](ScreenAfterEraseTest& t) {
      t.Start(267);
      const char* points[] = {"-40,-20", "-10,25", "20,-15", "45,20"};
      for (int k = 0; k < n; ++k) Typed(points[k])(t);
    };
  };
  const Case cases[] = {
      IslandHatching(),
      {"a curve of four points, ended", [](ScreenAfterEraseTest&) {},
       [&](ScreenAfterEraseTest& t) {
         curvePoints(4)(t);
         QTest::keyClick(t.window, Qt::Key_End);
       }},
      {"a curve of two points, given way to another command", [](ScreenAfterEraseTest&) {},
       [&](ScreenAfterEraseTest& t) {
         curvePoints(2)(t);
         t.Start(1543);
       }},
  };
  for (const Case& c : cases) {
    NewWindow();
    c.draw(*this);
    RepaintDrawing(window, false);
    c.act(*this);
    QTest::keyClick(window, Qt::Key_Escape);
    for (std::int32_t i = 0; i < window->ElementCount; ++i)
      EXPECT_FALSE(window->ElementStates[i] & (esMarked | esContourMask)) << c.name << ": element " << i;
    for (int colour : {int(pcSeek), int(pcTrap), int(pcPointLabel)})
      EXPECT_EQ(PixelsIn(colour), 0) << c.name << ": palette entry " << colour << " on the screen";
    EXPECT_EQ(PixelsUnlikeRepaint(), 0) << c.name;
    for (int colour : {int(pcSeek), int(pcTrap), int(pcPointLabel)})
      EXPECT_EQ(PixelsIn(colour), 0) << c.name << ": palette entry " << colour << " after F2";
  }
}

// The mark a break leaves is meant: it stays until the next repaint.
TEST_F(ScreenAfterEraseTest, ABreakKeepsItsNickUntilTheNextRepaint) {
  RegisterEditCommands();
  Line(-40, 0, 40, 0);
  Line(10, -20, 10, 20);
  RepaintDrawing(window, false);
  ResetCommand(window, 1538);
  PickAt(-20, 0)(*this);
  PickAt(10, 15)(*this);
  ASSERT_EQ(window->ElementCount, 3) << "the line is cut in two";
  EXPECT_GT(PixelsUnlikeRepaint(), 0) << "the nick at the cut";
}

}  // namespace
}  // namespace korvo::test
