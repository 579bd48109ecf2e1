// Plotter definitions and plot files: the definition's keys and blocks, the
// commands of the three sets, clipping of lines, arcs and circles, labels,
// the checks and messages of WritePlotFile, and hp2xx reading our HP-GL.

#include "PrintTestSupport.h"
#include "common/HostileFigures.h"
#include "core/Settings.h"
#include "core/geometry/Geometry.h"
#include "core/model/ElementStore.h"
#include "core/model/SymbolFile.h"
#include "files/exchange/NcProgram.h"
#include "output/plot/PlotFile.h"
#include "platform/Dialogs.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>
#include <regex>

namespace korvo {
namespace {

constexpr double kPi = std::numbers::pi;

class PlotFileTest : public test::PrintFixture {
 protected:
  void SetUp() override {
    PrintFixture::SetUp();
    dialog_seam::SetTestMode(true);
    dialog_seam::Clear();
    FontType = 0;
    CurrentPen = 0;  // elements in pen 0, plotter pen 1
    StrSpace = 0.1;
    SpecialDimTextPen = false;
    w->Pages[0].Paper = paA3;
  }
  void TearDown() override {
    dialog_seam::Clear();
    PrintFixture::TearDown();
  }
  static PlotterDefinition Def(PlotDialect d) {
    const char* names[] = {"GP-GL", "HP-GL", "IP-M"};
    return ParsePlotterDefinition(std::string("#COMMAND=") + names[d] + "\n#LLT0=L0\n#CLT0=C0\n");
  }
  // What hp2xx says of OUT.GL in the program folder as it draws it.
  std::string Hp2xxLog() {
    QProcess p;
    p.start("hp2xx", {"-m", "eps", "-t", "-l", QString::fromStdString(Path("LOG")), "-f",
                      QString::fromStdString(Path("OUT.EPS")), QString::fromStdString(Path("OUT.GL"))});
    EXPECT_TRUE(p.waitForFinished(test::kPatienceMs));
    return ReadFile("LOG");
  }
  // Line-type strings that are commands of the set.
  static PlotterDefinition CommandDef(PlotDialect d) {
    const char* keys[] = {"GP-GL\n#LLT0=L0$\n#CLT0=L0$", "HP-GL\n#LLT0=LT;\n#CLT0=LT;", "IP-M\n#LLT0=LT0$\n#CLT0=LT0$"};
    return ParsePlotterDefinition(std::string("#COMMAND=") + keys[d] + "\n");
  }
  // The commands of the pen-1 pass, between the ES line and the final pen 0.
  std::string Body(PlotDialect d) { return Body(d, Def(d)); }
  std::string Body(PlotDialect d, const PlotterDefinition& def) {
    std::string all = PlotFileBytes(w.get(), def);
    const std::size_t from = all.find("ES0.10;\r\n") + 9;
    const std::string park = d == pdGpGl ? "J0\3\r\n" : d == pdHpGl ? "SP0;\r\n" : "PC0\3\r\n";
    return all.substr(from, all.rfind(park) - from);
  }
};

TEST_F(PlotFileTest, DefinitionKeysAndBlocks) {
  const PlotterDefinition fresh = ParsePlotterDefinition("#GDU=0.05\r\n#LLT1=L1$\r\n");
  EXPECT_EQ(fresh.Dialect, pdGpGl);  // no inheritance from an earlier read
  EXPECT_EQ(fresh.Unit, 0.025);
  EXPECT_EQ(fresh.LineTypes[1], "L1\3\n");
  EXPECT_EQ(fresh.LineTypes[0], "ERROR\n");

  struct Case {
    const char* text;
    PlotDialect dialect;
    double unit;
  } cases[] = {
      {"#COMMAND=HP-GL  comment\n", pdHpGl, 0.025},
      {"#COMMAND=IP-Mx\n#GDU=0.125\n", pdIpM, 0.1},
      {"#COMMAND=XY\n#GDU=0.1\n", pdGpGl, 0.1},
  };
  for (const Case& c : cases) {
    const PlotterDefinition d = ParsePlotterDefinition(c.text);
    EXPECT_EQ(d.Dialect, c.dialect) << c.text;
    EXPECT_EQ(d.Unit, c.unit) << c.text;
  }

  // A key line keeps 36 characters; "[" stays in keys and paper blocks only.
  const std::string longKey = "#LLT2=" + std::string(44, 'x');
  const PlotterDefinition d = ParsePlotterDefinition(
      longKey + "\n#CLT3=[A\n#A4R\nR\n#A4\nP[4\n\n#INIT\nI[1  note\nX\n\n#EXIT\nE$\n#tail\n");
  EXPECT_EQ(d.LineTypes[2], std::string(30, 'x') + "\n");
  EXPECT_EQ(d.ArcTypes[3], "[A\n");
  EXPECT_EQ(d.Paper[paA4], "R\n");  // "#A4R" stands first and is compared over three characters
  EXPECT_EQ(d.Init, "I\x1B" "1\nX\n");
  EXPECT_EQ(d.Exit, "E\3\n#tail\n");
}

TEST_F(PlotFileTest, CommandsOfEachSet) {
  AppendLine(w.get(), false, 0, 100, 100, 100);
  EXPECT_EQ(Body(pdHpGl), "SP1;\r\nL0\r\nPU4000,4000;PD200,4000;\r\n");
  EXPECT_EQ(Body(pdGpGl), "J1\3\r\nL0\r\nM4000,4000D200,4000\3\r\n");
  EXPECT_EQ(Body(pdIpM), "PC1\3\r\nL0\r\nMA100.00,100.00\3DA5.00,100.00\3\r\n");

  // A stroke continuing from the last point writes no move.
  AppendLine(w.get(), false, 5, 100, 5, 150);
  EXPECT_EQ(Body(pdGpGl), "J1\3\r\nL0\r\nM4000,4000D200,4000\3\r\nD200,6000\3\r\n");

  // A circle inside the window is one command; a line, an arc and a line
  // write the line-type string thrice.
  w->ElementCount = 0;
  AppendLine(w.get(), false, 20, 20, 30, 20);
  AppendCircle(w.get(), false, 100, 100, 10);
  AppendLine(w.get(), false, 20, 20, 30, 20);
  EXPECT_EQ(Body(pdHpGl),
            "SP1;\r\nL0\r\nPU800,800;PD1200,800;\r\nC0\r\nPU4400,4000;PD;AA4000,4000,360;PU\r\n"
            "L0\r\nPU800,800;PD1200,800;\r\n");
  EXPECT_EQ(Body(pdGpGl).find("W4000,4000,400,400,0,3600\3\r\n") != std::string::npos, true);
}

TEST_F(PlotFileTest, ArcsAndCirclesAtTheWindowEdge) {
  // An arc whose box touches the edge x = 5 is written whole.
  AppendArc(w.get(), false, 15, 100, 10, kPi / 2, 3 * kPi / 2);
  EXPECT_EQ(Body(pdHpGl), "SP1;\r\nC0\r\nPU600,4400;PD;AA600,4000,180.00;\r\n");

  // A circle cut by the left edge: the pieces right of x = 5, from 0 to the
  // upper crossing (60 degrees) and from the lower one (300 degrees) to a turn.
  w->ElementCount = 0;
  AppendCircle(w.get(), false, 0, 100, 10);
  EXPECT_EQ(Body(pdHpGl), "SP1;\r\nC0\r\nPU400,4000;PD;AA0,4000,60.00;\r\nPU200,3654;PD;AA0,4000,60.00;\r\n");

  // -30 to 30 degrees across the edge y = 5: split at 0.
  w->ElementCount = 0;
  AppendArc(w.get(), false, 100, 5, 10, -kPi / 6, kPi / 6);
  const std::string split = Body(pdHpGl);
  EXPECT_NE(split.find("AA4000,200,30.00;"), std::string::npos) << split;
  EXPECT_EQ(split.find("AA4000,200,60.00;"), std::string::npos);

  // Wholly outside: at most the pen selection.
  w->ElementCount = 0;
  AppendLine(w.get(), false, -50, 10, -10, 10);
  AppendArc(w.get(), false, -100, 100, 10, 0, 1);
  EXPECT_EQ(Body(pdHpGl), "SP1;\r\n");
}

// Arc ends come from the kernel's angle routines, as the drawing's own points
// at an arc's end do: strokes that meet there write no move (at 1 radian the
// cosine and sine give a y one unit in the last place off).
TEST_F(PlotFileTest, ArcEndsMeetTheStrokesAtThem) {
  auto at = [](double angle) {
    double x, y;
    PointOnCircleAt(100, 100, 10, RadianToPseudoAngle(angle), x, y);
    return std::pair{x, y};
  };
  const auto [x1, y1] = at(1.0);
  AppendLine(w.get(), false, 50, 50, x1, y1);
  AppendArc(w.get(), false, 100, 100, 10, 1.0, 2.0);
  AppendArc(w.get(), false, 100, 100, 10, 0.5, 1.0);
  AppendLine(w.get(), false, x1, y1, 150, 150);
  EXPECT_EQ(Body(pdHpGl),
            "SP1;\r\nL0\r\nPU2000,2000;PD4216,4337;\r\nC0\r\nAA4000,4000,57.30;\r\n"
            "PU4351,4192;PD;AA4000,4000,28.65;\r\nL0\r\nPD6000,6000;\r\n");
}

// Figures come from the figure emitter: symbol parts in their own plotter
// pens, nothing for a missing symbol file, ellipses by 5 degrees with the
// last chord to the end, curves of any length.
TEST_F(PlotFileTest, FiguresFromTheEmitter) {
  SymbolPart own{spLine, 0, 0, {0, 0, 10, 0, 0}}, third{spLine, 0, 0, {0, 5, 10, 5, 0}};
  third.pen = 2;
  WriteFile("SYMBOL/P.KVS", EncodeSymbolFile({own, third}));
  std::vector<std::pair<float, float>> points;
  for (int i = 0; i < 250; ++i) points.push_back({10.0f + float(i), 100.0f});
  struct Case {
    std::function<void()> add;
    std::size_t strokes;
    std::string part;
  } cases[] = {
      {[&] { AppendSymbol(w.get(), false, "P.KVS", 50, 50, 0, 1); }, 2, "SP3;\r\nPU2000,2200;PD2400,2200;"},
      {[&] { AppendSymbol(w.get(), false, "NONE.KVS", 50, 50, 0, 1); }, 0, ""},
      {[&] { AppendEllipse(w.get(), false, {100, 100, 0, 20, 10, 0, 7 * kPi / 180}); }, 1, ""},
      {[&] { AppendEllipse(w.get(), false, {100, 100, 0, 20, 10, 0, 2 * kPi}); }, 72, ""},
      {[&] { test::AppendCurveChain(w.get(), points); }, 249 * 20, ""},
  };
  for (const Case& c : cases) {
    w->ElementCount = 0;
    c.add();
    const std::string hp = Body(pdHpGl);
    std::size_t strokes = 0;
    for (std::size_t at = hp.find("PD"); at != std::string::npos; at = hp.find("PD", at + 2)) ++strokes;
    EXPECT_EQ(strokes, c.strokes) << hp.substr(0, 200);
    EXPECT_NE(hp.find(c.part), std::string::npos) << hp;
    EXPECT_EQ(hp.find("LB"), std::string::npos);
  }
}

// Construction lines, circles, arcs and ellipses are left out; curves and
// hatching of the construction type (a drawing file can hold them) and
// symbols are plotted.
TEST_F(PlotFileTest, ConstructionTypeLeavesOutTheDrawnKindsOnly) {
  SymbolPart part{spLine, 0, 0, {0, 0, 10, 0, 0}};
  WriteFile("SYMBOL/S.KVS", EncodeSymbolFile({part}));
  ElementData hatch{};
  hatch.SetHatchSegment(0, 20, 20, 60, 20);
  hatch.SetHatchSegment(1, 20, 30, 60, 30);
  const float cx[3] = {20, 40, 60}, cy[3] = {50, 70, 50};
  struct Case {
    const char* what;
    std::function<std::int32_t()> add;
    bool plotted;
  } cases[] = {
      {"line", [&] { return AppendLine(w.get(), false, 10, 10, 50, 50); }, false},
      {"circle", [&] { return AppendCircle(w.get(), false, 100, 100, 10); }, false},
      {"arc", [&] { return AppendArc(w.get(), false, 100, 100, 10, 0, 1); }, false},
      {"ellipse", [&] { return AppendEllipse(w.get(), false, {100, 100, 0, 20, 10, 0, 2 * kPi}); }, false},
      {"curve", [&] { return AppendCurve(w.get(), false, cx, cy, 3); }, true},
      {"hatching", [&] {
         const std::int32_t i = AppendLine(w.get(), false, 0, 0, 1, 1);
         w->ElementHeaders[i].SetKind(ekHatch);
         w->ElementHeaders[i].SetCount(2);
         w->ElementRecords[i] = hatch;
         return i;
       }, true},
      {"symbol", [&] { return AppendSymbol(w.get(), false, "S.KVS", 50, 50, 0, 1); }, true},
  };
  for (const Case& c : cases) {
    w->ElementCount = 0;
    const std::int32_t i = c.add();
    ASSERT_GE(i, 0) << c.what;
    w->ElementHeaders[i].SetLineType(ltConstruction);
    EXPECT_EQ(Body(pdHpGl).find("PD") != std::string::npos, c.plotted) << c.what;
  }
}

TEST_F(PlotFileTest, LabelsInThePlottersFont) {
  FontType = 1;
  ElementData note{};
  note.SetFloat(0, 100), note.SetFloat(1, 100), note.SetFloat(2, 0), note.SetFloat(3, 3);
  note.SetInt(4, AddPoolText(w.get(), std::string("AB\3C")));
  AppendNote(w.get(), false, ekNote, note);
  // A label whose anchor lies left of the window is written too: the plotter clips.
  note.SetFloat(0, -20);
  AppendNote(w.get(), false, ekNote, note);
  const std::string hp = Body(pdHpGl);
  // StrFac is 0 here: the least size the field holds. The ETX of the text is dropped.
  const std::string tail = ";SI0.001,0.001;DI1.000,0.000;SL0;LBABC\3;\r\n";
  EXPECT_EQ(hp, "SP1;\r\nPU4000,4000" + tail + "PU-799,4000" + tail);
  EXPECT_EQ(Body(pdGpGl).find("LB"), std::string::npos);
}

// A label whose size is too small for the three places of the size field is
// written at the least size the field holds instead of zero, which hp2xx
// (as a plotter) refuses; a label of a size the field holds keeps its bytes.
TEST_F(PlotFileTest, LabelsTooSmallForTheSizeFieldGetTheLeastSize) {
  FontType = 1;
  struct KeepStrFac {
    double was = StrFac;
    ~KeepStrFac() { StrFac = was; }
  } keep;
  StrFac = 1;
  const struct {
    float height;
    const char* size;
  } cases[] = {
      {3, "SI0.300,0.300;"},
      {0.006f, "SI0.001,0.001;"},
      {0.004f, "SI0.001,0.001;"},
      {1e-6f, "SI0.001,0.001;"},
  };
  ElementData note{};
  note.SetFloat(0, 100), note.SetFloat(1, 100), note.SetFloat(2, 0);
  note.SetInt(4, AddPoolText(w.get(), std::string("AB")));
  for (const auto& c : cases) {
    w->ElementCount = 0;
    note.SetFloat(3, c.height);
    AppendNote(w.get(), false, ekNote, note);
    EXPECT_NE(Body(pdHpGl).find(std::string(";") + c.size), std::string::npos) << c.height << ": " << Body(pdHpGl);
  }

  if (QStandardPaths::findExecutable("hp2xx").isEmpty()) KORVO_MISSING("hp2xx is not installed");
  w->ElementCount = 0;
  for (const auto& c : cases) {
    note.SetFloat(3, c.height);
    AppendNote(w.get(), false, ekNote, note);
  }
  WriteFile("OUT.GL", PlotFileBytes(w.get(), Def(pdHpGl)));
  const std::string log = Hp2xxLog();
  EXPECT_NE(log.find("HPGL command(s) ignored: 0\n"), std::string::npos) << log;
}

TEST_F(PlotFileTest, WritePlotFileChecksFirstAndWritesWhole) {
  PlotterFile = "TEST.PLT";
  const std::string out = Path("HPGL/OUT.GL");
  WriteFile("HPGL/OUT.GL", "old");
  AppendLine(w.get(), false, 10, 10, 20, 20);

  // No definition: the message names it, the output stays.
  EXPECT_FALSE(WritePlotFile(w.get(), out, true));
  ASSERT_EQ(dialog_seam::Shown().size(), 1u);
  EXPECT_TRUE(dialog_seam::Shown()[0].text.endsWith("PLOTTER/TEST.PLT] が見つかりません"));
  EXPECT_EQ(ReadFile("HPGL/OUT.GL"), "old");

  // A definition without a command set is GP-GL: refused for HP-GL files.
  WriteFile("PLOTTER/TEST.PLT", "#GDU=0.1\n");
  dialog_seam::Clear();
  EXPECT_FALSE(WritePlotFile(w.get(), out, true));
  ASSERT_EQ(dialog_seam::Shown().size(), 1u);
  EXPECT_EQ(dialog_seam::Shown()[0].icon, MsgIcon::Error);
  EXPECT_EQ(ReadFile("HPGL/OUT.GL"), "old");
  EXPECT_TRUE(WritePlotFile(w.get(), out, false));
  EXPECT_NE(ReadFile("HPGL/OUT.GL").find("D200,200\3\r\n"), std::string::npos);

  // An unwritable folder.
  dialog_seam::Clear();
  EXPECT_FALSE(WritePlotFile(w.get(), Path("NOFOLDER/X.GL"), false));
  ASSERT_EQ(dialog_seam::Shown().size(), 1u);
  EXPECT_TRUE(dialog_seam::Shown()[0].text.endsWith(
      QString::fromUtf8("X.GL に書き込めません。\n(%1)").arg(QString::fromLocal8Bit(std::strerror(ENOENT)))));
}

// A plot file of many blocks goes out a block at a time, with the bytes it
// had when it was made whole, and into its file alike; a block refused fails
// the file.
TEST_F(PlotFileTest, ALargePlotGoesOutABlockAtATime) {
  TextPoolCapacity = 500;
  Roomier(25000);
  for (int i = 0; i < 8000; ++i) {
    const double x = 10 + i % 90 * 4.4, y = 10 + i / 90 * 3.0;
    AppendLine(w.get(), false, x - 1, y, x + 1, y + 0.5);
    AppendCircle(w.get(), false, x, y, 1.2);
    if (i % 20 == 0) {
      ElementData note{};
      note.SetFloat(0, float(x)), note.SetFloat(1, float(y)), note.SetFloat(3, 2);
      note.SetInt(4, AddPoolText(w.get(), "A-1"));
      AppendNote(w.get(), false, ekNote, note);
    }
  }
  const PlotterDefinition def = CommandDef(pdHpGl);
  std::vector<std::size_t> blocks;
  std::string whole;
  ASSERT_TRUE(WritePlotFileTo(w.get(), def, [&](std::string_view block) {
    blocks.push_back(block.size());
    whole.append(block);
    return true;
  }));
  EXPECT_GE(blocks.size(), 8u);
  EXPECT_LE(*std::max_element(blocks.begin(), blocks.end()), std::size_t(70000));
  EXPECT_EQ(test::Digest(whole), "0838db9f7a4fcca8");

  WriteFile("PLOTTER/TEST.PLT", "#COMMAND=HP-GL\n#LLT0=LT;\n#CLT0=LT;\n");
  PlotterFile = "TEST.PLT";
  EXPECT_TRUE(WritePlotFile(w.get(), Path("L.GL"), false));
  EXPECT_TRUE(ReadFile("L.GL") == whole);
  int handed = 0;
  EXPECT_FALSE(WritePlotFileTo(w.get(), def, [&](std::string_view) { return ++handed != 2; }));
  EXPECT_EQ(handed, 2);  // nothing after the refused block
}

// hp2xx reads the shipped definition's HP-GL of lines, arcs, circles, a
// symbol and a dimension without ignoring anything, over the drawing's extent.
TEST_F(PlotFileTest, Hp2xxReadsOurHpgl) {
  if (QStandardPaths::findExecutable("hp2xx").isEmpty()) KORVO_MISSING("hp2xx is not installed");
  const std::string shipped = std::string(KORVO_TEST_DATA) + "/../../output/plot/PLOTTER/HPDJ430.PLT";
  std::ifstream in(shipped, std::ios::binary);
  ASSERT_TRUE(in) << shipped;
  const std::string defBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const PlotterDefinition def = ParsePlotterDefinition(defBytes);
  ASSERT_EQ(def.Dialect, pdHpGl);

  AppendLine(w.get(), false, 20, 20, 200, 20);
  AppendArc(w.get(), false, 100, 100, 30, 0, kPi);
  AppendCircle(w.get(), false, 200, 150, 40);  // reaches x 240, y 190
  SymbolPart line{spLine, 0, 0, {0, 0, 10, 0, 0}};
  WriteFile("SYMBOL/S.KVS", EncodeSymbolFile({line}));
  AppendSymbol(w.get(), false, "S.KVS", 50, 50, 0, 1);
  ElementData dim{};
  const float v[8] = {35, 60, 30, 50, 60, 50, 0, 1};
  for (int i = 0; i < 8; ++i) dim.SetFloat(i, v[i]);
  dim.SetInt(10, AddPoolText(w.get(), "30"));
  dim.SetInt(11, -1), dim.SetInt(12, -1);
  AppendDimension(w.get(), false, ekDimLinear, dim);
  WriteFile("OUT.GL", PlotFileBytes(w.get(), def));

  const std::string log = Hp2xxLog();
  EXPECT_NE(log.find("HPGL command(s) ignored: 0\n"), std::string::npos) << log;
  // "Coordinate range: (xmin, ymin) ... (xmax, ymax)" in plotter units.
  std::smatch m;
  const std::regex range(R"(\(\s*([-0-9.]+)\s*,\s*([-0-9.]+)\s*\)[^(]*\(\s*([-0-9.]+)\s*,\s*([-0-9.]+)\s*\))");
  ASSERT_TRUE(std::regex_search(log, m, range)) << log;
  EXPECT_NEAR(std::stod(m[1]), 20 / 0.025, 1) << log;
  EXPECT_NEAR(std::stod(m[2]), 20 / 0.025, 1) << log;
  EXPECT_NEAR(std::stod(m[3]), 240 / 0.025, 1) << log;
  EXPECT_NEAR(std::stod(m[4]), 190 / 0.025, 1) << log;
}

// Figures of damaged drawings and work files reach the plot file as commands
// of plotter units only, and an arc starting many turns below zero across
// the window's edge is plotted in one go instead of once per turn (it
// overflowed the stack). hp2xx reads the lot without ignoring anything.
TEST_F(PlotFileTest, HostileFiguresGiveOnlyPlotterUnits) {
  std::vector<test::HostileFigure> rows(std::begin(test::kHostileFigures), std::end(test::kHostileFigures));
  rows.push_back({"arc from -1e7 across the left edge", ekArc, {0, 100, 10, -1e7, 1}, true});
  rows.push_back({"arc from -1e15 across the left edge", ekArc, {0, 100, 10, -1e15, 0.5}, true});
  FontType = 1;  // labels too, of the usual size factor
  struct KeepStrFac {
    double was = StrFac;
    ~KeepStrFac() { StrFac = was; }
  } keep;
  StrFac = 1;
  static const std::regex command(
      R"(SP[0-9]+;|P[UD](-?[0-9]{1,10},-?[0-9]{1,10})?;|AA-?[0-9]{1,10},-?[0-9]{1,10},(-?[0-9]+\.[0-9]{2};|360;PU))"
      R"(|SI[0-9.]+,[0-9.]+;|DI-?[0-9].[0-9]{3},-?[0-9].[0-9]{3};|SL0;|LB[ -~]*\x03;|[CL]0|\r\n)");
  for (const test::HostileFigure& row : rows) {
    SCOPED_TRACE(row.what);
    w->ElementCount = 0;
    ASSERT_GE(test::AppendHostileFigure(w.get(), row), 0);
    const std::string body = Body(pdHpGl);
    EXPECT_TRUE(std::regex_replace(body, command, "").empty()) << body.substr(0, 400);
  }
  ASSERT_NE(Body(pdHpGl).find("AA0,4000,"), std::string::npos) << "the last arc is plotted";

  if (QStandardPaths::findExecutable("hp2xx").isEmpty()) KORVO_MISSING("hp2xx is not installed");
  w->ElementCount = 0;
  for (const test::HostileFigure& row : rows) test::AppendHostileFigure(w.get(), row);
  WriteFile("OUT.GL", PlotFileBytes(w.get(), Def(pdHpGl)));
  const std::string log = Hp2xxLog();
  EXPECT_NE(log.find("HPGL command(s) ignored: 0\n"), std::string::npos) << log;
}

// What a plotter would stumble on in a body of the command set: a command
// without its terminator, a byte outside any command, a number that is not
// one or lies beyond the set's range, an arc of more than a turn, a control
// character or a lone lead byte in a label. "" when there is none.
std::string PlotProblems(PlotDialect d, const std::string& body) {
  // Plotter units of HP-GL and GP-GL; hundredths of a millimetre in IP-M.
  const double range = d == pdHpGl ? (1 << 30) - 1 : d == pdGpGl ? (1 << 23) - 1 : ((1 << 23) - 1) / 100.0;
  const char end = d == pdHpGl ? ';' : '\3';
  std::string problems;
  for (std::size_t i = 0; i < body.size();) {
    if (body.compare(i, 2, "\r\n") == 0) {
      i += 2;
      continue;
    }
    // Mnemonics of one letter in GP-GL, two in the others.
    const std::size_t at = i + (d == pdGpGl ? 1 : 2);
    const std::string name = body.substr(i, at - i);
    if (at > body.size() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
      return "stray bytes at " + body.substr(i, 40);
    if (name == "LB") {
      const std::size_t etx = body.find('\3', at);
      if (etx == std::string::npos || body.compare(etx, 3, "\3;\r") != 0) return "label without its end";
      for (std::size_t k = at; k < etx; ++k) {
        const auto c = static_cast<unsigned char>(body[k]);
        if (c < 0x20 || c == 0x7F) problems += "control byte in a label; ";
        if ((c >= 0x81 && c <= 0x9F) || c >= 0xE0) {
          if (k + 1 == etx) problems += "lone lead byte before the label's end; ";
          ++k;
        }
      }
      i = etx + 2;
      continue;
    }
    // GP-GL's move runs into the draw that follows it; a parameterless
    // HP-GL pen-up may end at the line's end.
    std::size_t stop;
    if (d == pdGpGl && name == "M") stop = body.find_first_not_of("0123456789,-", at);
    else stop = body.find_first_of(std::string(1, end) + "\r", at);
    if (stop == std::string::npos || (body[stop] == '\r' && !(d == pdHpGl && stop == at)) ||
        (d == pdGpGl && name == "M" && body[stop] != 'D'))
      return name + " without its end: " + body.substr(i, 60);
    std::vector<double> values;
    for (std::size_t from = at; from < stop;) {
      const std::size_t comma = std::min(body.find(',', from), stop);
      double v = 0;
      const auto [ptr, ec] = std::from_chars(body.data() + from, body.data() + comma, v);
      if (ec != std::errc() || ptr != body.data() + comma || !std::isfinite(v) || std::fabs(v) > range)
        problems += name + " number " + body.substr(from, std::min<std::size_t>(comma - from, 40)) + "; ";
      values.push_back(v);
      from = comma + 1;
    }
    if (name == "AA" && values.size() == 3 && std::fabs(values[2]) > 360) problems += "AA of more than a turn; ";
    if (name == "W" && values.size() == 6 && std::fabs(values[5] - values[4]) > 3600)
      problems += "W of more than a turn; ";
    i = body[stop] == end ? stop + 1 : stop;
  }
  return problems;
}

// Arcs of angles or radii no plotter takes, from elements, a symbol, an
// angle dimension and an NC program, and labels holding control characters,
// in each command set: every command ends, every number is finite and in
// the set's range, no arc sweeps more than a turn, labels carry no control
// byte. An arc whose short piece lies on the paper around a far centre is
// drawn as chords there. hp2xx reads the HP-GL of the lot.
TEST_F(PlotFileTest, HostileArcsAndLabelsInEveryCommandSet) {
  SymbolPart wild{spArc, 0, 0, {0, 0, 10, -7.1934954068388474e152, 5.1360053125846806e96}};
  WriteFile("SYMBOL/WILD.KVS", EncodeSymbolFile({wild}));
  WriteFile("NC/R.NC", "G01 X10. Y100.\nG02 X300. Y100. R1" + std::string(20, '0') + ".\n");
  auto arc = [&](double cx, double cy, double r, double a, double b) {
    const std::int32_t i = AppendArc(w.get(), false, 50, 50, 10, 0, 1);
    for (int k = 0; const double v : {cx, cy, r, a, b}) w->ElementRecords[i].SetDouble(k++, v);
  };
  auto circle = [&](double cx, double cy, double r) {
    const std::int32_t i = AppendCircle(w.get(), false, 50, 50, 10);
    for (int k = 0; const double v : {cx, cy, r}) w->ElementRecords[i].SetDouble(k++, v);
  };
  auto note = [&](const std::string& text, float size) {
    ElementData d{};
    d.SetFloat(0, 100), d.SetFloat(1, 150), d.SetFloat(2, 0.3f), d.SetFloat(3, size);
    d.SetInt(4, AddPoolText(w.get(), text));
    AppendNote(w.get(), false, ekNote, d);
  };
  const double up = kPi / 2;
  struct Row {
    const char* what;
    std::function<void()> add;
    bool onPaper;       // something of it is drawn
    const char* hpgl;   // in the HP-GL body
  } rows[] = {
      {"arc from -7.5e34 rad", [&] { arc(100, 100, 10, -7.5e34, 1); }, true, "AA4000,4000,"},
      {"arc from -8.1e30 rad", [&] { arc(100, 100, 10, -8.1118497782730299e30, 1); }, true, "AA4000,4000,"},
      {"arc from -7.3e161 to 1.6e97 rad", [&] { arc(100, 100, 10, -7.3e161, 1.6e97); }, true, "AA4000,4000,"},
      {"symbol's arc from -7.2e152 to 5.1e96 rad", [&] { AppendSymbol(w.get(), false, "WILD.KVS", 90, 90, 0, 1); },
       true, "AA3600,3600,"},
      {"arc of radius 1e18 across the paper", [&] { arc(100, -1e18, 1e18 + 128, up - 1e-15, up + 1e-15); }, true,
       ",5120;PD"},
      {"circle of radius 1e18 across the paper", [&] { circle(100, -1e18, 1e18 + 128); }, true, ",5120;PD"},
      {"arc of radius 1e7 across the paper", [&] { arc(100, 100 - 1e7, 1e7, up - 3e-5, up + 3e-5); }, true,
       ",4000;PD"},
      {"circle of radius 1.5 m through the paper", [&] { circle(200, -1400, 1500); }, true, "AA8000,-55999,"},
      {"circle of radius 1e300 around the paper", [&] { circle(100, 100, 1e300); }, false, ""},
      {"angle dimension whose vertex lies at y = -1e10", [&] {
         ElementData d{};
         for (int k = 0; const float v : {100.0f, 100.0f, 100.0f, -1e10f, 1.5707f, 1.5709f, 10.0f, 10.0f})
           d.SetFloat(k++, v);
         d.SetInt(10, AddPoolText(w.get(), "X"));
         d.SetInt(11, -1), d.SetInt(12, -1);
         AppendDimension(w.get(), false, ekDimAngle, d);
       }, true, "PD"},
      {"NC arc of radius 1e20", [&] { ASSERT_TRUE(ReadNcProgram(w.get(), Path("NC/R.NC"))); }, true, "PD"},
      {"label of LF, CR, TAB and ESC", [&] { note("A\nB\rC\tD\x1B" "E", 3); }, true, "LBABCDE\3;\r\n"},
      {"label of NUL and ETX", [&] { note(std::string("A\0B\3C", 5), 3); }, true, "\3;\r\n"},
      {"label of a lead byte before LF", [&] { note("AB\x82\n", 3); }, true, "LBAB\3;\r\n"},
      {"label of a lead byte before ETX", [&] { note("\x82\3" "C", 3); }, true, "LBC\3;\r\n"},
      {"label of size 1e30", [&] { note("A", 1e30f); }, false, ""},
  };
  FontType = 1;  // labels in the plotter's font, of the usual size factor
  struct KeepStrFac {
    double was = StrFac;
    ~KeepStrFac() { StrFac = was; }
  } keep;
  StrFac = 1;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    w->ElementCount = 0;
    row.add();
    for (const PlotDialect d : {pdGpGl, pdHpGl, pdIpM}) {
      SCOPED_TRACE(int(d));
      const std::string body = Body(d, CommandDef(d));
      EXPECT_EQ(PlotProblems(d, body), "") << body.substr(0, 600);
      if (row.onPaper && !(d != pdHpGl && std::string(row.what).starts_with("label"))) {
        EXPECT_GT(body.size(), 8u) << "nothing drawn";
      }
      if (d == pdHpGl) {
        EXPECT_NE(body.find(row.hpgl), std::string::npos) << body.substr(0, 600);
      }
    }
  }
  // The far arc is plotted as a stroke near y = 128 across the paper.
  w->ElementCount = 0;
  arc(100, -1e18, 1e18 + 128, up - 1e-15, up + 1e-15);
  EXPECT_TRUE(std::regex_search(Body(pdHpGl), std::regex(R"(PU[0-9]+,5[0-9]{3};PD[0-9]+,5[0-9]{3};)")))
      << Body(pdHpGl);

  if (QStandardPaths::findExecutable("hp2xx").isEmpty()) KORVO_MISSING("hp2xx is not installed");
  w->ElementCount = 0;
  for (const Row& row : rows) row.add();
  WriteFile("OUT.GL", PlotFileBytes(w.get(), CommandDef(pdHpGl)));
  const std::string log = Hp2xxLog();
  EXPECT_NE(log.find("HPGL command(s) ignored: 0\n"), std::string::npos) << log;
}

}  // namespace
}  // namespace korvo
