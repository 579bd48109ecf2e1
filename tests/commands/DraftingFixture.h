#pragma once
// A shown drawing window with the contour tracer and the Edit, Move and Calc
// commands installed, the reports of the information panel caught, and the
// inputs of a step fed as the drawing window routes them.

#include "commands/calc/CalcCommands.h"
#include "commands/edit/AttributeCommands.h"
#include "commands/edit/Hatch.h"
#include "commands/edit/TitleFrameCommands.h"
#include "commands/move/ClipWork.h"
#include "commands/move/ContourOffset.h"
#include "commands/move/CopyFromPage.h"
#include "commands/move/Transforms.h"
#include "commands/move/TrapCommands.h"
#include "common/DrawingWindowFixture.h"
#include "core/Child.h"
#include "core/ShellLink.h"
#include "core/geometry/Geometry.h"
#include "core/input/Command.h"
#include "core/input/ContourTrace.h"
#include "core/model/ElementStore.h"
#include "core/model/UndoJournal.h"
#include "platform/Dialogs.h"

#include <QString>
#include <string>
#include <vector>

namespace korvo::test {

// The main window's side of the reports: each one stands before the earlier ones.
class ReportCatcher : public ShellLink {
 public:
  void InsertInfoReport(const QString& text) override {
    reports.insert(reports.begin(), text.toStdString());
  }
  std::vector<std::string> reports;  // newest first
};

class DraftingTest : public DrawingWindowFixture {
 public:
  void SetUp() override {
    DrawingWindowFixture::SetUp();
    if (HasFatalFailure()) return;
    InstallContourTracer();
    RegisterHatchCommand();
    RegisterTitleFrameCommands();
    RegisterContourOffsetCommand();
    RegisterCalcCommands();
    RegisterTrapCommands();
    RegisterTransformCommands();
    RegisterCopyFromPageCommands();
    RegisterClipSubFunctions();
    RegisterAttributeCommands();
    SetShellLink(&shell);
    ShowArea();
  }
  void TearDown() override {
    for (std::int32_t code : {sfCut, sfCopy, sfPaste}) RegisterSubFunction(code, nullptr);
    SetShellLink(nullptr);
    ContourTrace = ContourTraceHooks{};
    ContourTraceState = 0;
    DrawingWindowFixture::TearDown();
  }

  void Start(std::int32_t code) { ResetCommand(window, code); }
  // An element picked at (x, y), as the window routes a pick.
  void Pick(std::int32_t index, double x, double y) {
    window->PickedElement = index;
    CursorX = x;
    CursorY = y;
    RouteEvent(window, ceElement);
  }
  void Value(double v) {
    InputValue = v;
    RouteEvent(window, ceValue);
  }
  void Answer(bool yes) { RouteEvent(window, yes ? ceYes : ceNo); }

  std::int32_t Line(double x1, double y1, double x2, double y2) { return AppendLine(window, true, x1, y1, x2, y2); }
  // A closed square of four lines, counter-clockwise from its lower left corner; the index of its bottom.
  std::int32_t Square(double x, double y, double size) {
    const std::int32_t bottom = Line(x, y, x + size, y);
    Line(x + size, y, x + size, y + size);
    Line(x + size, y + size, x, y + size);
    Line(x, y + size, x, y);
    return bottom;
  }
  // Lets every element take part in a trace, wherever the view stands.
  void ShowAll() {
    for (std::int32_t i = 0; i < window->ElementCount; ++i) window->ElementStates[i] |= esDisplayed;
  }
  std::vector<QString> Messages() const {
    std::vector<QString> out;
    for (const ShownBox& b : dialog_seam::Shown()) out.push_back(b.text);
    return out;
  }

  ReportCatcher shell;
};

}  // namespace korvo::test
