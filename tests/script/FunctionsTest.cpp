// The program functions of scripts run through the script host against a
// drawing window: registration, the drawing, query, maths and string groups,
// their bad arguments, the run's undo step and a full store.

#include "ScriptRunFixture.h"

#include "core/Settings.h"
#include "core/geometry/ContourSegment.h"
#include "core/geometry/Geometry.h"
#include "core/model/ElementSlots.h"
#include "core/model/ElementStore.h"
#include "core/model/UndoJournal.h"
#include "script/functions/NumberFormat.h"

#include <QTimer>
#include <set>

namespace korvo::test {
namespace {

TEST(ScriptDeclarations, NinetyHeadsParseInOrder) {
  TIfPasScript engine;
  std::set<std::string> names;
  for (const ScriptDeclaration& d : ScriptDeclarations) {
    std::string name;
    std::vector<pascal::Param> params;
    const pascal::Type* result = nullptr;
    EXPECT_TRUE(engine.ParseHead(d.head, name, params, result)) << d.head;
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 90u);
  EXPECT_STREQ(ScriptDeclarations[0].head, "procedure Beep");
  EXPECT_STREQ(ScriptDeclarations[89].head, "procedure AddImage(left:integer, top:integer, fname:string)");
}

struct OutCase {
  const char* decls;
  const char* body;
  const char* out;
};

class ScriptFunctionsTest : public ScriptRunTest {
 protected:
  void Check(const OutCase* begin, const OutCase* end) {
    for (const OutCase* c = begin; c != end; ++c) {
      w->ClearDocument();
      ScriptOutcome r = Run(std::string(c->decls) + " begin " + c->body + " end.");
      EXPECT_EQ(r.code, 0) << c->body << r.status.toStdString();
      EXPECT_EQ(out, c->out) << c->body;
    }
  }
};

const OutCase kMaths[] = {
    {"", "Out(IntToStr(Random(1)) + IntToStr(Random(0)));", "00"},
    {"var i, k: Integer; b: Boolean;",
     "b := true; for k := 1 to 200 do begin i := Random(-6); if (i < 0) or (i > 5) then b := false; end;"
     " if b then Out('ok');",
     "ok"},
    {"", "Out(FloatToStr(PosToAngl(0, 0, 0, 0)) + ' ' + FloatToStr(PosToAngl(0, 0, 1, -0.00001)) + ' ' +"
         " FloatToStr(PosToAngl(0, 0, -1, 0)) + ' ' + FloatToStr(PosToAngl(0, 0, 1, -1)));",
     "90 0 180 315"},
    {"var s, e: Double;", "s := 350; e := 10; AnglCheck(s, e); Out(FloatToStr(e - s)); if s < e then Out('up');",
     "20|up"},
    {"var ax, ay, bx, by: Double; n: Integer;",
     "n := LineArcCross(10, 0, -10, 0, 0, 0, 5, ax, ay, bx, by);"
     " Out(IntToStr(n) + ' ' + FloatToStr(ax) + ' ' + FloatToStr(bx));",
     "2 5 -5"},
    {"var ax, ay, bx, by: Double;",
     "Out(IntToStr(ArcArcCross(0, 0, 5, 0, 0, 3, ax, ay, bx, by)) + IntToStr(ArcArcCross(0, 0, 5, 1, 0, 2, ax, ay, bx, by))"
     " + IntToStr(ArcArcCross(0, 0, 5, 8, 0, 5, ax, ay, bx, by)) + IntToStr(ArcArcCross(0, 0, 5, 20, 0, 5, ax, ay, bx, by)));",
     "0120"},
    {"var x, y: Double;",
     "if LineLineCross(0, 0, 10, 0, 5, -5, 5, 5, x, y) then Out(FloatToStr(x) + ',' + FloatToStr(y));"
     " if not LineLineCross(0, 0, 10, 0, 0, 1, 10, 1, x, y) then Out('parallel');"
     " if not LineLineCross(1, 1, 1, 1, 0, 0, 0, 5, x, y) then Out('degenerate');",
     "5,0|parallel|degenerate"},
    {"", "Out(FloatToStr(Round(sin(30) * 1000)) + ' ' + FloatToStr(Round(ArcCos(0.5))) + ' ' +"
         " FloatToStr(Round(ArcTan(1))) + ' ' + FloatToStr(Round(RadToDeg(DegToRad(33)))));",
     "500 60 45 33"},
    {"", "Out(FloatToStr(StrToFloat('x')) + ' ' + FloatToStr(StrToFloat('2.5')) + ' ' + FloatToStr(Abs(-3)));",
     "0 2.5 3"},
    {"var n: Integer;", "n := 2147483647; Inc(n); Out(IntToStr(n)); Dec(n); Out(IntToStr(n));",
     "-2147483648|2147483647"},
    {"", "if IsNumeric('0') and IsNumeric('9') and not IsNumeric('a') then Out('ok');", "ok"},
    {"", "Out(IntToStrF('%5d', 42) + '|' + FloatToStrF('%.3f', 2) + '|' + IntToStrF('%-4x!', 255));",
     "   42|2.000|FF  !"},
};

TEST_F(ScriptFunctionsTest, MathsAndStrings) { Check(std::begin(kMaths), std::end(kMaths)); }

TEST(ScriptNumberFormat, ExactlyOneConversionOfTheRightType) {
  struct Case {
    const char* format;
    bool integer;
    const char* out;  // nullptr: refused
  } cases[] = {
      {"%d", true, "-7"},          {"[%.4d]", true, "[-0007]"},  {"%u", true, "4294967289"},
      {"%x", true, "FFFFFFF9"},    {"100%% %d", true, "100% -7"}, {"%f", true, nullptr},
      {"%d %d", true, nullptr},    {"none", true, nullptr},       {"%s", true, nullptr},
      {"%5", true, nullptr},       {"%99999d", true, nullptr},
      {"%.2f", false, "-7.25"},    {"%e", false, "-7.25000000000000E+000"},
      {"%g", false, "-7.25"},      {"%.3n", false, "-7.250"},       {"%m", false, "-\\7"},
      {"%d", false, nullptr},      {"%x", false, nullptr},        {"%f%f", false, nullptr},
  };
  for (const Case& c : cases) {
    std::optional<std::string> r = c.integer ? FormatInteger(c.format, -7) : FormatFloat(c.format, -7.25);
    if (!c.out) {
      EXPECT_FALSE(r) << c.format;
    } else {
      ASSERT_TRUE(r) << c.format;
      EXPECT_EQ(*r, c.out) << c.format;
    }
  }
  EXPECT_EQ(*FormatFloat("%n", 1234567.5), "1,234,567.50");
  EXPECT_EQ(*FormatFloat("%m", 1234567), "\\1,234,567");
}

TEST_F(ScriptFunctionsTest, FormatMismatchEndsTheRunWithItsMessage) {
  ScriptOutcome r = Run("begin Out(IntToStrF('%f', 1)); Out('after'); end.");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.code, kErrRunTime);
  EXPECT_EQ(r.status, QString::fromUtf8(" 書式が引数に合いません: %f"));
  EXPECT_EQ(out, "");
}

const OutCase kDrawing[] = {
    {"var i: Integer; x1, y1, x2, y2: Double;",
     "Rotation(0, 0, 90); i := Line(0, 0, 10, 0); Rotation(0, 0, 0); i := Line(0, 0, 10, 0); Out(IntToStr(i));", "1"},
    {"", "Out(IntToStr(Arc(0, 0, 10, 350, 10)) + ' ' + IntToStr(Arc(0, 0, 10, 350, 370)));", "-1 0"},
    {"", "Out(IntToStr(Circle(0, 0, 0.00004)) + ' ' + IntToStr(Circle(0, 0, 1)) + ' ' + IntToStr(Line(0, 0, 0.00001, 0)));",
     "-1 0 -1"},
    {"", "Out(IntToStr(Text(0, 0, 0, 100, 'a')) + ' ' + IntToStr(Text(0, 0, 0, 100.1, 'a')) + ' ' +"
         " IntToStr(Text(0, 0, 0, 3, StringOfChar('a', 255))) + ' ' + IntToStr(Text(0, 0, 0, 3, StringOfChar('a', 254)))"
         " + ' ' + IntToStr(Text(0, 0, 0, 3, '')));",
     "0 -1 -1 1 -1"},
    {"", "Out(IntToStr(ArrowText(0, 0, 0.005, 0, 'a')) + ' ' + IntToStr(ArrowText(0, 0, 5, 5, '')) + ' ' +"
         " IntToStr(ArrowText(0, 0, 5, 5, 'a')));",
     "-1 -1 0"},
    {"", "Out(IntToStr(DimHorizon(0, 0, 0.0005, 9, 1, 1, 'a')) + ' ' + IntToStr(DimVertical(0, 0, 9, 0.0005, 1, 1, 'a'))"
         " + ' ' + IntToStr(DimDistance(0, 0, 3, 4, 1, 1, '')) + ' ' + IntToStr(Symbol(0, 0, 0, 1, '')));",
     "-1 -1 0 -1"},
    {"", "LineType(5); Out(IntToStr(GetSysLineType)); LineType(3); Out(IntToStr(GetSysLineType)); LineType(0);"
         " Out(IntToStr(GetSysLineType)); LineWidth(2); Out(IntToStr(GetSysLineWidth)); LineWidth(7);"
         " Out(IntToStr(GetSysLineWidth)); PenNo(5); PenNo(17); Out(IntToStr(GetSysPenNo)); PenNo(0);"
         " Out(IntToStr(GetSysPenNo));",
     "0|3|0|2|1|5|0"},
    {"", "ActivePage(3); Out(IntToStr(GetActivePage)); ActivePage(-1); Out(IntToStr(GetActivePage));", "3|3"},
};

TEST_F(ScriptFunctionsTest, DrawingFunctions) {
  Check(std::begin(kDrawing), std::end(kDrawing));
  // The last case of the table left page 3 current; the first rotated a line.
  w->ClearDocument();
  ASSERT_EQ(Run("var i: Integer; begin Rotation(0, 0, 90); i := Line(0, 0, 10, 0);"
                " i := DimHorizon(0, 0, 10, 0, 5, 5, 'x'); i := Arc(0, 0, 10, 0, 90); end.")
                .code,
            0);
  const LineSlots l = LineOf(w->ElementRecords[0]);
  EXPECT_NEAR(l.X2, 0.0, 1e-9);
  EXPECT_NEAR(l.Y2, 10.0, 1e-9);
  EXPECT_EQ(w->ElementRecords[1].Float(6), 0.0f);  // the dimension stays horizontal
  EXPECT_EQ(w->ElementRecords[1].Float(7), 1.0f);
  EXPECT_NEAR(ArcOf(w->ElementRecords[2]).Start, kPi / 2, 1e-9);
  w->ClearDocument();
  ASSERT_EQ(Run("var i: Integer; begin i := DimDistance(0, 0, 3, 4, 1, 1, 'd'); end.").code, 0);
  EXPECT_EQ(w->ElementRecords[0].DoubleAt(DimValueOffset(ekDimLinear)), 5.0);
  EXPECT_FLOAT_EQ(w->ElementRecords[0].Float(6), -0.8f);
  EXPECT_EQ(GetPoolText(w.get(), w->ElementRecords[0].Int(10)), "d");
}

TEST_F(ScriptFunctionsTest, EraseOnlyTheCurrentPagesFigures) {
  w->CurrentPage = 0;
  ASSERT_GE(AppendLine(w.get(), false, 0, 0, 10, 0), 0);
  w->CurrentPage = 1;
  w->PageUsed[1] = w->PageShown[1] = 1;
  ASSERT_GE(AppendLine(w.get(), false, 0, 5, 10, 5), 0);
  ElementData curve{};
  ASSERT_GE(AppendDimension(w.get(), false, ekDimLinear, curve), 0);
  w->ElementHeaders[2].SetKind(ekCurve);
  w->CurrentPage = 0;
  ASSERT_EQ(Run("begin if Erase(0) and Erase(0) then Out('twice'); if not Erase(1) then Out('page');"
                " ActivePage(1); if not Erase(2) then Out('curve'); if not Erase(3) then Out('past'); end.")
                .code,
            0);
  EXPECT_EQ(out, "twice|page|curve|past");
  EXPECT_TRUE(w->ElementStates[0] & esDeleted);
  EXPECT_FALSE(w->ElementStates[1] & esDeleted);
}

// Every argument without a documented answer ends the run as out of range.
TEST_F(ScriptFunctionsTest, BadArgumentsEndTheRun) {
  const char* calls[] = {
      "ActivePage(256)",
      "i := Point(0, nan)",
      "i := Line(0, 0, inf, 0)",
      "i := Circle(0, 0, -inf)",
      "i := Arc(0, 0, 1, 0, nan)",
      "i := Text(0, 0, inf, 3, 'a')",
      "i := Symbol(0, 0, 0, nan, 'a')",
      "i := DimHorizon(0, 0, 10, 0, nan, 0, 'a')",
      "i := ArrowText(0, inf, 0, 0, 'a')",
      "Rotation(0, 0, inf)",
      "b := SetEntitie(0, 0, 1, 1, 0, 0, inf, 0, 0)",
      "b := ShowDlg(0, 100, 'x')",
  };
  ASSERT_GE(AppendLine(w.get(), false, 0, 0, 10, 0), 0);
  for (const char* call : calls) {
    ScriptOutcome r = Run(std::string("var i: Integer; b: Boolean; inf, nan: Double; begin inf := 1e308 * 10; nan := inf - inf; ") + call + "; Out('went on'); end.");
    EXPECT_EQ(r.code, kErrOutOfRange) << call;
    EXPECT_EQ(r.status, QString::fromUtf8(" 範囲外です")) << call;
    EXPECT_EQ(out, "") << call;
  }
  EXPECT_EQ(w->ElementCount, 1);
}

TEST_F(ScriptFunctionsTest, ElementAccess) {
  ASSERT_EQ(AppendLine(w.get(), false, 0, 0, 10, 0), 0);
  ASSERT_EQ(AppendArc(w.get(), false, 0, 0, 5, 0, kPi), 1);
  ASSERT_EQ(AppendPoint(w.get(), false, 1, 2), 2);
  ASSERT_EQ(AppendCircle(w.get(), false, 3, 3, 2), 3);
  w->ElementStates[1] |= esTrapped;
  w->ElementStates[3] |= esTrapped;
  const OutCase cases[] = {
      {"var t, lt, lc, lw: Integer; a, b, c, d, e: Double;",
       "if GetEntitie(1, t, lt, lc, lw, a, b, c, d, e) then Out(IntToStr(t) + ' ' + FloatToStr(c) + ' ' +"
       " FloatToStr(d) + ' ' + FloatToStr(e)); if not GetEntitie(4, t, lt, lc, lw, a, b, c, d, e) then Out('end');"
       " if not GetEntitie(-1, t, lt, lc, lw, a, b, c, d, e) then Out('neg');",
       "3 5 0 180|end|neg"},
      {"", "SetLineWidth(0, 2); Out(IntToStr(GetLineWidth(0))); SetLineWidth(0, 3); Out(IntToStr(GetLineWidth(0)));"
           " SetLineType(0, 6); Out(IntToStr(GetLineType(0))); SetPenNo(0, 16); Out(IntToStr(GetPenNo(0)));"
           " SetPenNo(2, 5); Out(IntToStr(GetPenNo(2)));",
       "2|2|6|16|0"},
      {"", "if SetEntitie(0, 6, 1, 1, 0, 0, 5, 5, 0) then Out(IntToStr(GetLineType(0)));"
           " if SetAttrib(0, 1, -3, 1) then Out(IntToStr(GetPenNo(0)) + IntToStr(GetLineType(0)));"
           " if SetAttrib(0, 2, 0, 1) then Out(IntToStr(GetPenNo(0))); if not SetAttrib(9, 0, 1, 1) then Out('bad');"
           " if SetEntitie(1, 0, 1, 1, 0, 0, 5, 350, 10) then Out('refused');",
       "6|31|3|bad|refused"},
      {"", "Out(IntToStr(FindTrapFirst) + IntToStr(FindTrapNext) + IntToStr(FindTrapNext) + IntToStr(FindTrapNext));",
       "13-1-1"},
  };
  for (const OutCase& c : cases) {
    ScriptOutcome r = Run(std::string(c.decls) + " begin " + c.body + " end.");
    EXPECT_EQ(r.code, 0) << c.body << r.status.toStdString();
    EXPECT_EQ(out, c.out) << c.body;
  }
  // The refused arc kept its angles; SetEntitie moves a line's ends.
  EXPECT_EQ(ArcOf(w->ElementRecords[1]).End, kPi);
  ASSERT_EQ(Run("var b: Boolean; begin b := SetEntitie(0, 1, 2, 2, 1, 2, 3, 4, 0); end.").code, 0);
  EXPECT_EQ(LineOf(w->ElementRecords[0]).X2, 3.0);
  EXPECT_TRUE(w->ElementHeaders[0].Thick());
  EXPECT_EQ(w->ElementHeaders[0].Pen(), 1);
}

TEST_F(ScriptFunctionsTest, OneUndoTakesBackARunsLinesErasuresAndChanges) {
  ASSERT_EQ(AppendLine(w.get(), false, 0, 0, 10, 0), 0);
  ASSERT_EQ(AppendLine(w.get(), false, 0, 5, 10, 5), 1);
  const ElementHeader before = w->ElementHeaders[1];
  w->Modified = false;
  ASSERT_EQ(Run("var i: Integer; b: Boolean; begin i := Line(0, 9, 9, 9); i := Circle(0, 0, 3);"
                " b := Erase(0); b := Erase(0); SetPenNo(1, 7); SetLineWidth(1, 2); end.")
                .code,
            0);
  EXPECT_TRUE(w->Modified);
  EXPECT_EQ(UndoSteps, 1);
  UndoStep(w.get());
  EXPECT_TRUE(w->ElementStates[2] & esDeleted);
  EXPECT_TRUE(w->ElementStates[3] & esDeleted);
  EXPECT_FALSE(w->ElementStates[0] & esDeleted);
  EXPECT_EQ(w->ElementHeaders[1], before);
}

TEST_F(ScriptFunctionsTest, AFullStoreEndsTheRunButQueriesGoOn) {
  ElementCapacity = 2;
  w = NewPaintWindow();
  InitPage(w.get(), 0);
  ScriptOutcome r = Run("var i: Integer; begin i := Line(0, 0, 1, 0); i := Line(0, 1, 1, 1);"
                        " Out(FloatToStr(GetScale)); Out(IntToStr(GetActivePage)); i := Point(0, 0); Out('after'); end.");
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.code, kErrRunTime);
  EXPECT_EQ(r.status, QString::fromUtf8(" データ量が設定値を超えました"));
  EXPECT_EQ(out, "1|0");
  EXPECT_EQ(w->ElementCount, 2);
  EXPECT_EQ(UndoSteps, 1);
  ElementCapacity = 1000;
}

TEST_F(ScriptFunctionsTest, AllNinetyFunctionsCompileAndRun) {
  ScriptHost& host = TheScriptHost();
  ASSERT_EQ(AppendLine(w.get(), false, 0, 0, 10, 0), 0);
  ASSERT_EQ(AppendCircle(w.get(), false, 20, 0, 5), 1);
  // Stands in for the user at every wait: the line for the line and point
  // waits, the circle where circles are asked for.
  QTimer feeder;
  QObject::connect(&feeder, &QTimer::timeout, [&] {
    if (!host.Waiting() || w->ScriptEvent != -1) return;
    w->PickedElement = (w->PickFilter & pfCircle) ? 1 : 0;
    CursorX = 1;
    CursorY = 0;
    w->ScriptEvent = ceElement;
  });
  feeder.start(1);
  const char* text =
      "var i, t, lt, lc, lw: Integer; x, y, a, b, c, d, e: Double; s: String; f: Boolean;\n"
      "begin\n"
      "  Beep; i := Random(6); Randomize; InitEditor('t'); Writeln('w'); Inc(i); Dec(i);\n"
      "  f := IsNumeric('5'); s := IntToStrF('%d', 1); x := StrToFloat('x'); s := FloatToStrF('%f', 1.5);\n"
      "  x := Abs(-2); x := Distance(0, 0, 3, 4); x := PosToAngl(0, 0, 1, 1); a := 350; b := 10; AnglCheck(a, b);\n"
      "  x := DegToRad(90); x := RadToDeg(1); x := sin(30); x := cos(60); x := tan(45); x := ArcSin(0.5);\n"
      "  x := ArcCos(0.5); x := ArcTan(1); x := Log(1);\n"
      "  f := LineLineCross(0, 0, 1, 0, 0, 0, 0, 1, x, y); i := LineArcCross(-5, 0, 5, 0, 0, 0, 1, x, y, a, b);\n"
      "  i := ArcArcCross(0, 0, 1, 1, 0, 1, x, y, a, b);\n"
      "  ActivePage(0); i := GetActivePage; LineType(1); LineWidth(2); PenNo(3);\n"
      "  i := Point(1, 1); i := Line(0, 0, 10, 10); i := Circle(0, 0, 5); i := Arc(0, 0, 5, 0, 90);\n"
      "  i := DimHorizon(0, 0, 10, 0, 5, 5, '10'); i := DimVertical(0, 0, 0, 10, 5, 5, '10');\n"
      "  i := DimDistance(0, 0, 3, 4, 5, 5, '5'); i := Symbol(0, 0, 0, 1, 'BOLT.KVS');\n"
      "  i := Text(0, 0, 0, 3.5, 'abc'); i := ArrowText(0, 0, 10, 10, 'note'); Rotation(0, 0, 0);\n"
      "  x := GetScale + GetDimScale + GetDimParmA + GetDimParmB + GetDimParmC + GetDimParmD + GetDimParmE + GetDimParmF;\n"
      "  f := Erase(2);\n"
      "  Message('m'); f := MsgBox('q'); f := OkMsgBox('o'); f := InputInt('i', i); f := InputFloat('f', x);\n"
      "  f := InputStr('s', s); DebInt(1); DebFloat(1.5); DebStr('s');\n"
      "  f := GetPos(x, y); GetMousePos(x, y); i := Hit(t, a, b, c, d, e); i := GetLineInfo(x, y, a, b);\n"
      "  i := GetArcInfo(x, y, a, b, c); i := ContSeek(t); i := ContInfo(0, t, a, b, c, d, e);\n"
      "  i := GetSysLineType + GetSysLineWidth + GetSysPenNo + GetLineType(0) + GetLineWidth(0) + GetPenNo(0);\n"
      "  SetLineType(0, 1); SetLineWidth(0, 1); SetPenNo(0, 1); i := FindTrapFirst; i := FindTrapNext;\n"
      "  f := GetEntitie(0, t, lt, lc, lw, a, b, c, d, e); f := SetEntitie(0, 0, 1, 1, 0, 0, 5, 5, 0);\n"
      "  f := SetAttrib(0, 0, 1, 1);\n"
      "  InitDlg; AddLabel(8, 8, 50, 20, 'l'); AddEdit(1, 8, 30, 50, 20, ''); AddCheckBox(1, 8, 60, true, 'c');\n"
      "  AddImage(0, 0, 'none.bmp'); f := ShowDlg(300, 200, 'd'); s := GetDlgText(1); f := CheckBoxChecked(1);\n"
      "  Out('done');\n"
      "end.";
  ScriptOutcome r = Run(text);
  EXPECT_EQ(r.code, 0) << r.status.toStdString() << " at " << r.errorPos;
  EXPECT_EQ(out, "done");
  EXPECT_EQ(ContourSegments.size(), 1u);
}

}  // namespace
}  // namespace korvo::test
