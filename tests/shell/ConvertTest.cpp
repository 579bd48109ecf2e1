// The command line's conversion: the real program in a process of its own
// whose program folder is the test's. Every input form into every output
// form in one call, outputs judged by their own readers and by qpdf and
// hp2xx; damaged inputs that leave nothing behind; outputs replaced, never
// written over; every page, the file's coordinates and thick lines kept;
// the paper laid over a drawing that has none; the shipped parts a first
// conversion brings; a running program that never hears of a conversion;
// the help, the version and wrong arguments.

#include "ShellFixture.h"
#include "common/HostileFiles.h"
#include "common/JwwWriter.h"
#include "core/Settings.h"
#include "core/model/ElementSlots.h"
#include "core/model/ElementStore.h"
#include "files/DrawingFile.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleInstance.h"
#include "platform/Sjis.h"
#include "shell/Convert.h"
#include "shell/launcher/CommandLine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvo::test {
namespace {

class ConvertTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    folder_ = QDir(dir_.path()).canonicalPath();
    program_ = folder_ + "/korvo";
    const QString built = QCoreApplication::applicationDirPath();
    // The program a user starts converts through the converter beside it.
    for (const char* name : {"korvo", "korvo-convert"})
      ASSERT_TRUE(QFile::copy(built + "/" + name, folder_ + "/" + name))
          << "the programs (targets korvo and korvo-convert) are built beside the tests";
    ASSERT_TRUE(QDir().mkpath(folder_ + "/PLOTTER"));
    ASSERT_TRUE(QFile::copy(built + "/PLOTTER/HPDJ430.PLT", folder_ + "/PLOTTER/HPDJ430.PLT"));
    ProgramFolder = folder_.toStdString() + "/";
    for (const char* sub : {"IN", "OUT", "A", "B"}) ASSERT_TRUE(QDir(folder_).mkpath(sub));
  }

  // Runs the program with no display to be had.
  ProgramRun Convert(const QStringList& arguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    return RunProgramProcess(program_, arguments, env);
  }

  QString P(const std::string& relative) const { return QString::fromStdString(Path(relative)); }

  // The elements of a file as the conversion to a drawing reads it back
  // (its layers, hidden ones too, on pages), here in the test.
  int ElementsOf(const std::string& relative) {
    dialog_seam::Clear();
    const std::unique_ptr<TChildForm> w = ImportForConversion(Path(relative), nullptr, true);
    return w ? int(w->ElementCount) : -1;
  }

  // A drawing of lines (x1, y1, x2, y2) on the pages given, the current page
  // 0, with what more the test puts into it.
  void WriteDrawingOnPages(const std::string& relative,
                           const std::vector<std::pair<int, std::array<double, 4>>>& lines,
                           const std::function<void(TChildForm*)>& more = {}) {
    const std::int32_t saved = ElementCapacity, savedTexts = TextPoolCapacity;
    ElementCapacity = std::max<std::int32_t>(saved, 100);
    TextPoolCapacity = std::max<std::int32_t>(savedTexts, 100);
    TChildForm w;
    InitPage(&w, 0);
    for (const auto& [page, l] : lines) {
      if (!w.PageUsed[page]) InitPage(&w, page);
      w.CurrentPage = page;
      AppendLine(&w, false, l[0], l[1], l[2], l[3]);
    }
    w.CurrentPage = 0;
    if (more) more(&w);
    const bool written = SaveDrawing(&w, Path(relative));
    ElementCapacity = saved, TextPoolCapacity = savedTexts;
    ASSERT_TRUE(written);
  }

  static bool Judged(const QString& tool, const QStringList& arguments, QString& said) {
    QProcess p;
    p.start(tool, arguments);
    if (!p.waitForFinished(kPatienceMs)) return false;
    said = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  }

  QString folder_, program_;
};

// Every input form into every output form, in two calls of many pairs: the
// first makes every output of a drawing file and a DXF file, the second
// reads those outputs that are inputs too, an NC program and a DWG file.
TEST_F(ConvertTest, EveryInputFormIntoEveryOutputForm) {
  WriteDrawing(Path("IN/LINES.DG4"), {{0, 0, 100, 0}, {100, 0, 100, 50}, {10, 10, 60, 40}});
  WriteFile("IN/LINES.DXF", kLinesDxf);
  WriteFile("IN/PATH.NC", "%\nG90 G00 X20. Y20.\nG01 X100. Y20.\nG01 X100. Y50.\nG00 X30. Y30.\nG01 X60. Y40.\nM30\n");
  const char* outputs[] = {"PDF", "DXF", "PLT", "DG4", "BMI", "BMW"};
  std::vector<std::pair<std::string, std::string>> first, second;
  for (const char* in : {"LINES.DG4", "LINES.DXF"})
    for (const char* out : outputs)
      first.emplace_back("IN/" + std::string(in), "A/" + std::string(in).substr(6, 3) + "." + out);
  std::vector<std::string> secondInputs = {"A/DG4.DXF", "A/DG4.BMI", "A/DG4.BMW", "A/DXF.DG4", "IN/PATH.NC"};
  if (DwgUnready().empty()) secondInputs.push_back(DwgCorpus() + "/2000_Line.dwg");
  for (std::size_t i = 0; i < secondInputs.size(); ++i)
    for (const char* out : outputs)
      second.emplace_back(secondInputs[i], "B/" + std::to_string(i) + "." + out);

  for (const auto* pairs : {&first, &second}) {
    QStringList arguments = {"--convert"};
    for (const auto& [in, out] : *pairs) {
      arguments << (in.front() == '/' ? QString::fromStdString(in) : P(in)) << P(out);
    }
    const ProgramRun o = Convert(arguments);
    ASSERT_EQ(o.code, 0) << o.err.toStdString() << o.out.toStdString();
    // A progress line for each pair, in order.
    const QStringList lines = o.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), qsizetype(pairs->size())) << o.out.toStdString();
    for (std::size_t k = 0; k < pairs->size(); ++k) {
      EXPECT_TRUE(lines[qsizetype(k)].startsWith(QStringLiteral("[%1/%2] ").arg(k + 1).arg(pairs->size())));
      EXPECT_TRUE(lines[qsizetype(k)].endsWith(QString::fromUtf8("書き出しました"))) << lines[qsizetype(k)].toStdString();
    }
    for (const auto& [in, out] : *pairs) {
      SCOPED_TRACE(in + " -> " + out);
      const std::string kind = out.substr(out.size() - 3);
      QString said;
      if (kind == "PDF") {
        if (!QStandardPaths::findExecutable("qpdf").isEmpty()) {
          EXPECT_TRUE(Judged("qpdf", {"--check", P(out)}, said)) << said.toStdString();
        }
      } else if (kind == "PLT") {
        if (!QStandardPaths::findExecutable("hp2xx").isEmpty()) {
          EXPECT_TRUE(Judged("hp2xx", {"-q", "-m", "eps", "-f", P(out + ".EPS"), P(out)}, said)) << said.toStdString();
        }
        EXPECT_NE(ReadFile(out).find("PD"), std::string::npos);
      } else {
        // The three lines of the first inputs come back as three elements.
        const int n = ElementsOf(out);
        if (pairs == &first) {
          EXPECT_EQ(n, 3);
        } else {
          EXPECT_GT(n, 0);
        }
      }
    }
  }
}

// A damaged input fails its pair (exit 1) and leaves nothing written: an
// output that was there keeps its bytes, no other file appears; a sound
// pair of the same call is written all the same.
TEST_F(ConvertTest, ADamagedInputLeavesNothingHalfWritten) {
  WriteDrawing(Path("IN/GOOD.DG4"), {{0, 0, 100, 0}, {100, 0, 100, 50}, {10, 10, 60, 40}});
  const std::string good = ReadFile("IN/GOOD.DG4");
  // Records cut in the middle of the second line.
  WriteFile("IN/CUT.DG4", good.substr(0, good.size() - 40));
  const std::string dxf = kLinesDxf;
  WriteFile("IN/CUT.DXF", dxf.substr(0, dxf.find("11\n60")) + "11\nsixty\n");
  WriteFile("IN/NOTES.TXT", "x");
  WriteFile("OUT/OLD.PDF", "old");
  const ProgramRun o = Convert({"--convert", P("IN/CUT.DG4"), P("OUT/OLD.PDF"), P("IN/CUT.DXF"), P("OUT/NEW.DXF"),
                             P("IN/NOTES.TXT"), P("OUT/NEW.DG4"), P("IN/GOOD.DG4"), P("OUT/GOOD.BMI"),
                             P("IN/GOOD.DG4"), P("OUT/GOOD.SVG")});
  EXPECT_EQ(o.code, 1) << o.err.toStdString();
  EXPECT_EQ(ReadFile("OUT/OLD.PDF"), "old");
  EXPECT_EQ(QDir(P("OUT")).entryList(QDir::Files | QDir::Hidden), QStringList({"GOOD.BMI", "OLD.PDF"}));
  EXPECT_EQ(ElementsOf("OUT/GOOD.BMI"), 3);
  // Each failure is told on standard error, and its progress line says so.
  EXPECT_TRUE(o.err.contains(QString::fromUtf8("図面ファイルが壊れています"))) << o.err.toStdString();
  EXPECT_TRUE(o.err.contains("CUT.DXF")) << o.err.toStdString();
  EXPECT_TRUE(o.err.contains(QString::fromUtf8("読み込めない形式です"))) << o.err.toStdString();
  EXPECT_TRUE(o.err.contains(QString::fromUtf8("書き出せない形式です"))) << o.err.toStdString();
  EXPECT_EQ(o.out.count(QString::fromUtf8("書き出せませんでした")), 4) << o.out.toStdString();
  EXPECT_EQ(o.out.count(QString::fromUtf8("書き出しました")), 1) << o.out.toStdString();
}

// What the import leaves out is told on standard error, never in a box; a
// page is chosen by number and must be in use, and a BMI output takes one,
// the one a drawing uses even when every page is asked.
TEST_F(ConvertTest, NoticesAndPageChoices) {
  std::string dxf = kLinesDxf;
  dxf.insert(dxf.find("0\nENDSEC"), "0\n3DSOLID\n8\n0\n");
  WriteFile("IN/MORE.DXF", dxf);
  ProgramRun o = Convert({"--convert", P("IN/MORE.DXF"), P("OUT/MORE.DG4")});
  EXPECT_EQ(o.code, 0) << o.err.toStdString();
  EXPECT_TRUE(o.err.contains("3DSOLID")) << o.err.toStdString();

  struct Case {
    QStringList options;
    const char* output;
    int code;
  } cases[] = {
      {{"--page", "0"}, "OUT/P0.PDF", 0},
      {{"--page", "7"}, "OUT/P7.PDF", 1},
      {{"--all-pages"}, "OUT/ALL.DXF", 0},
      {{"--all-pages"}, "OUT/ALL.BMI", 0},  // the one used page
      {{"--dxf", "r12"}, "OUT/R12.DXF", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    o = Convert(QStringList{"--convert", P("OUT/MORE.DG4"), P(c.output)} + c.options);
    EXPECT_EQ(o.code, c.code) << o.err.toStdString();
    EXPECT_EQ(QFile::exists(P(c.output)), c.code == 0);
    if (c.code != 0) {
      EXPECT_FALSE(o.err.isEmpty());
    }
  }
}

// The converter's store holds the larger of the Memory setting and one
// element per 16 bytes of the file, set once: at Memory=1000, 2,000 lines of
// 90 KB convert whole, while a line placed as a 100 x 100 array in a file of
// 300 bytes fills the store and is told so (raising Memory helps: at 20,000
// it converts whole), and copies past what a Jw_cad file pays its decoder
// for are told as too many figures.
TEST_F(ConvertTest, TheStoreHoldsTheLargerOfMemoryAndTheFilesBytes) {
  std::string lines = "0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < 2000; ++i)
    lines += "0\nLINE\n8\n0\n10\n" + std::to_string(i) + ".125\n20\n0.125\n11\n" + std::to_string(i) +
             ".125\n21\n10.125\n";
  WriteFile("IN/LINES.DXF", lines + "0\nENDSEC\n0\nEOF\n");
  ASSERT_GT(lines.size(), 16u * 2000);
  WriteFile("IN/ARRAY.DXF", LineArrayDxf(100));
  // A text of 100,000 bytes referenced half a million times: copies past what
  // the file pays the decoder for, far below the store.
  WriteFile("IN/COPIES.JWW", JwwReferencedText(100000));
  WriteFile("Korvo6.ini", "[CONFIG]\r\nMemory=1000\r\n");
  const ProgramRun o = Convert({"--convert", P("IN/LINES.DXF"), P("OUT/LINES.DG4"), P("IN/ARRAY.DXF"),
                                P("OUT/ARRAY.DG4"), P("IN/COPIES.JWW"), P("OUT/COPIES.PDF")});
  EXPECT_EQ(o.code, 1) << o.err.toStdString();
  EXPECT_EQ(ElementsOf("OUT/LINES.DG4"), 2000);
  EXPECT_FALSE(QFile::exists(P("OUT/ARRAY.DG4")));
  EXPECT_TRUE(o.err.contains(QString::fromUtf8("ARRAY.DXF: データ量が設定値を超えました"))) << o.err.toStdString();
  EXPECT_FALSE(QFile::exists(P("OUT/COPIES.PDF")));
  EXPECT_TRUE(o.err.contains(QString::fromUtf8("COPIES.JWW: 図形が多すぎるため"))) << o.err.toStdString();
  EXPECT_FALSE(o.err.contains(QString::fromUtf8("メモリー"))) << o.err.toStdString();

  WriteFile("Korvo6.ini", "[CONFIG]\r\nMemory=20000\r\n");
  const ProgramRun more = Convert({"--convert", P("IN/ARRAY.DXF"), P("OUT/ARRAY.DG4")});
  EXPECT_EQ(more.code, 0) << more.err.toStdString();
  EXPECT_EQ(ElementsOf("OUT/ARRAY.DG4"), 10000);
}

// A full store is told as such whatever else the file's work ran into: a
// spline block arrayed 60 x 60 fills the store long before its samples pass
// what the file's bytes pay for. A text the store's text pool has no room
// for stops a conversion, told as the full store it is (raising Memory takes
// more) whose text pool filled: 400 notes of a block arrayed 20 x 20, or a
// Jw_cad text referenced 399 times, at Memory=1000 (300 texts); at
// Memory=2000 they convert whole.
TEST_F(ConvertTest, AFullStoreOrTextPoolStopsTheConversionToldByWhatFilled) {
  WriteFile("IN/SPLINES.DXF", SplineArrayDxf(60));
  WriteFile("Korvo6.ini", "[CONFIG]\r\nMemory=1000\r\n");
  const ProgramRun splines = Convert({"--convert", P("IN/SPLINES.DXF"), P("OUT/SPLINES.PDF")});
  EXPECT_EQ(splines.code, 1);
  EXPECT_EQ(splines.err.split('\n', Qt::SkipEmptyParts).filter(QRegularExpression("^(?!QStandardPaths)")),
            QStringList(P("IN/SPLINES.DXF") + QString::fromUtf8(": データ量が設定値を超えました")));
  EXPECT_FALSE(QFile::exists(P("OUT/SPLINES.PDF")));

  WriteFile("IN/TEXTS.DXF", TextArrayDxf(20));
  WriteFile("IN/TEXTS.JWW", JwwReferencedText(2, 399));
  for (const char* memory : {"1000", "2000"}) {
    SCOPED_TRACE(memory);
    WriteFile("Korvo6.ini", std::string("[CONFIG]\r\nMemory=") + memory + "\r\n");
    const ProgramRun o =
        Convert({"--convert", P("IN/TEXTS.DXF"), P("OUT/TEXTS.DG4"), P("IN/TEXTS.JWW"), P("OUT/TEXTS.DXF")});
    const bool whole = memory == std::string("2000");
    EXPECT_EQ(o.code, whole ? 0 : 1) << o.err.toStdString();
    const QStringList told = o.err.split('\n', Qt::SkipEmptyParts).filter(QRegularExpression("^(?!QStandardPaths)"));
    if (whole) {
      EXPECT_EQ(told, QStringList()) << o.err.toStdString();
      EXPECT_EQ(ElementsOf("OUT/TEXTS.DG4"), 400);
      EXPECT_EQ(ElementsOf("OUT/TEXTS.DXF"), 400);
      continue;
    }
    const QString pool = QString::fromUtf8(": データ量が設定値を超えました (文字列の領域が一杯です)");
    EXPECT_EQ(told, (QStringList{P("IN/TEXTS.DXF") + pool, P("IN/TEXTS.JWW") + pool}));
    EXPECT_FALSE(QFile::exists(P("OUT/TEXTS.DG4")));
    EXPECT_FALSE(QFile::exists(P("OUT/TEXTS.DXF")));
  }
}

// What fits the program's store converts whole, however much a small file
// multiplies it: a line placed as a 500 x 500
// array, an ANSI31 hatch over a 500 m square, a text of 127 kanji placed
// 1,000 x 20 (20,000 notes in a store of 101,000 for them, 30,300 texts), a
// line placed in one column of 2,000 rows.
TEST_F(ConvertTest, FiguresThatFitTheStoreConvertWhole) {
  WriteFile("IN/ARRAY.DXF", LineArrayDxf(500));
  WriteFile("IN/ANSI31.DXF", Ansi31Over500m());
  WriteFile("IN/KANJI.DXF", KanjiTextArrayDxf(1000, 20));
  WriteFile("IN/ROWS.DXF", LineArraysDxf(1, 2000));
  WriteFile("Korvo6.ini", "[CONFIG]\r\nMemory=320000\r\n");  // the program's own
  const ProgramRun o =
      Convert({"--convert", P("IN/ARRAY.DXF"), P("OUT/ARRAY.DG4"), P("IN/ANSI31.DXF"), P("OUT/ANSI31.DG4"),
               P("IN/KANJI.DXF"), P("OUT/KANJI.DG4"), P("IN/ROWS.DXF"), P("OUT/ROWS.DG4")});
  EXPECT_EQ(o.code, 0) << o.err.toStdString();
  for (const char* told : {"データ量", "図形が多すぎる", "読み込めない"})
    EXPECT_FALSE(o.err.contains(QString::fromUtf8(told))) << o.err.toStdString();
  EXPECT_EQ(ElementsOf("OUT/ARRAY.DG4"), 250000);
  EXPECT_NEAR(ElementsOf("OUT/ANSI31.DG4"), 222700, 100);
  EXPECT_EQ(ElementsOf("OUT/KANJI.DG4"), 20000);
  EXPECT_EQ(ElementsOf("OUT/ROWS.DG4"), 2000);
}

// Hatches whose patterns cannot land convert as their boundaries, told: an
// ANSI31 pattern whose pieces alone pass the store, first or among twenty
// lines, and dashes no double counts at 1e20.
TEST_F(ConvertTest, AHatchWhosePatternCannotLandConvertsAsItsBoundary) {
  WriteFile("IN/FIRST.DXF", Ansi31Over1000mAmongLines(true));
  WriteFile("IN/AMONG.DXF", Ansi31Over1000mAmongLines(false));
  WriteFile("IN/FAR.DXF", DxfFileWithLineAfter(DashedHatchAt(1e20, 1e5, 1)));
  WriteFile("Korvo6.ini", "[CONFIG]\r\nMemory=320000\r\n");  // the program's own
  const ProgramRun o = Convert({"--convert", P("IN/FIRST.DXF"), P("OUT/FIRST.DG4"), P("IN/AMONG.DXF"),
                                P("OUT/AMONG.DG4"), P("IN/FAR.DXF"), P("OUT/FAR.DG4")});
  EXPECT_EQ(o.code, 0) << o.err.toStdString();
  for (const char* name : {"FIRST", "AMONG"}) {
    EXPECT_EQ(ElementsOf("OUT/" + std::string(name) + ".DG4"), 24) << name;
    EXPECT_TRUE(o.err.contains(P("IN/" + std::string(name) + ".DXF") +
                               QString::fromUtf8(": ハッチ 1 個は、パターン (約 445421 本の線) だけでデータ量の設定値を"
                                                 "超えるため、境界で読み込みました。")))
        << o.err.toStdString();
  }
  EXPECT_EQ(ElementsOf("OUT/FAR.DG4"), 5);
  EXPECT_TRUE(o.err.contains(P("IN/FAR.DXF") + QString::fromUtf8(": 読み込まなかった要素 1 個:")))
      << o.err.toStdString();
  EXPECT_FALSE(o.err.contains(QString::fromUtf8("データ量が設定値を超えました"))) << o.err.toStdString();
}

// A program already running for this program folder is never handed
// anything and goes on running; --help and wrong arguments need no window.
TEST_F(ConvertTest, ARunningProgramIsLeftAlone) {
  SingleInstance instance(QString::fromStdString(ProgramFolder));
  ASSERT_EQ(instance.Start(QString()), SingleInstance::Role::First);
  int handedOver = 0;
  QObject::connect(&instance, &SingleInstance::handOver, [&](const QString&) { ++handedOver; });
  WriteDrawing(Path("IN/A.DG4"), {{0, 0, 100, 0}});
  const ProgramRun o = Convert({"--convert", P("IN/A.DG4"), P("OUT/A.DXF")});
  EXPECT_EQ(o.code, 0) << o.err.toStdString();
  EXPECT_EQ(ElementsOf("OUT/A.DXF"), 1);
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_EQ(handedOver, 0);

  const ProgramRun help = Convert({"--help"});
  EXPECT_EQ(help.code, 0);
  EXPECT_TRUE(help.out.contains("--convert")) << help.out.toStdString();
  for (const QStringList& wrong : {QStringList{"--convert", P("IN/A.DG4")}, QStringList{"--convert", "--dxf", "r14"},
                                   QStringList{"--convert", P("IN/A.DG4"), P("OUT/B.PDF"), "--page", "0",
                                               "--all-pages"}}) {
    const ProgramRun bad = Convert(wrong);
    EXPECT_EQ(bad.code, 2);
    EXPECT_FALSE(bad.err.isEmpty());
  }
  EXPECT_FALSE(QFile::exists(P("OUT/B.PDF")));
}

// An output is written beside its target and renamed over it: a second name
// of the old file (a hard link) keeps the old bytes, whatever the form; a
// writer that wrote into the target would change them.
TEST_F(ConvertTest, AnOutputReplacesTheOldFileInsteadOfWritingIntoIt) {
  WriteDrawing(Path("IN/A.DG4"), {{0, 0, 100, 0}, {0, 0, 0, 50}});
  QStringList arguments = {"--convert"};
  const char* forms[] = {"PDF", "DXF", "PLT", "DG4", "BMI", "BMW"};
  for (const char* form : forms) {
    const std::string out = std::string("OUT/A.") + form, kept = std::string("B/A.") + form;
    WriteFile(out, "old");
    ASSERT_EQ(::link(Path(out).c_str(), Path(kept).c_str()), 0);
    arguments << P("IN/A.DG4") << P(out);
  }
  const ProgramRun o = Convert(arguments);
  ASSERT_EQ(o.code, 0) << o.err.toStdString();
  for (const char* form : forms) {
    SCOPED_TRACE(form);
    EXPECT_TRUE(ReadFile(std::string("B/A.") + form) == "old") << "written into the old file";
    EXPECT_TRUE(ReadFile(std::string("OUT/A.") + form) != "old") << "not written";
  }
}

// Without a page option every used page is written, not the current page
// alone (a Jw_cad drawing brings its layers on pages); --page narrows it; a
// BMI file, of one page, asks for one.
TEST_F(ConvertTest, EveryUsedPageUnlessAPageIsAsked) {
  WriteDrawingOnPages("IN/PAGES.DG4",
                      {{0, {0, 0, 100, 0}}, {3, {0, 10, 100, 10}}, {3, {0, 20, 100, 20}}, {5, {0, 30, 100, 30}}});
  struct Case {
    QStringList options;
    const char* output;
    int code;
    int elements;  // read back; -1 none written
  } cases[] = {
      {{}, "OUT/ALL.DXF", 0, 4},          {{"--all-pages"}, "OUT/ALL2.DXF", 0, 4}, {{"--page", "3"}, "OUT/P3.DXF", 0, 2},
      {{}, "OUT/ALL.DG4", 0, 4},          {{}, "OUT/ALL.BMI", 1, -1},              {{"--page", "3"}, "OUT/P3.BMI", 0, 2},
      {{"--page", "0"}, "OUT/P0.BMW", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    const ProgramRun o = Convert(QStringList{"--convert", P("IN/PAGES.DG4"), P(c.output)} + c.options);
    EXPECT_EQ(o.code, c.code) << o.err.toStdString();
    EXPECT_EQ(ElementsOf(c.output), c.elements);
    if (c.code != 0) {
      EXPECT_TRUE(o.err.contains("--page")) << o.err.toStdString();
    }
    // A drawing hides no page of its own: its pages leave DXF as layers that are on.
    if (c.code == 0 && QString(c.output).endsWith("DXF")) {
      const std::optional<QString> read = ReadByEzdxf(Path(c.output), "print(sum(l.is_off() for l in doc.layers))");
      if (!read) KORVO_MISSING("python3 with ezdxf is not installed");
      EXPECT_EQ(read->trimmed(), "0");
    }
  }
  // A sheet draws the pages a drawing shows once opened (page 0) and tells
  // the others; --all-pages draws them too: the lines of pages 3 and 5 are there.
  const ProgramRun shown = Convert({"--convert", P("IN/PAGES.DG4"), P("OUT/SHOWN.PDF")});
  ASSERT_EQ(shown.code, 0);
  EXPECT_TRUE(shown.err.contains(QString::fromUtf8("非表示のページ 2 枚"))) << shown.err.toStdString();
  ASSERT_EQ(Convert({"--convert", P("IN/PAGES.DG4"), P("OUT/ALL.PDF"), "--all-pages"}).code, 0);
  ASSERT_EQ(Convert({"--convert", P("IN/PAGES.DG4"), P("OUT/P0.PDF"), "--page", "0"}).code, 0);
  EXPECT_GT(ReadFile("OUT/ALL.PDF").size(), ReadFile("OUT/SHOWN.PDF").size());
  EXPECT_GT(ReadFile("OUT/ALL.PDF").size(), ReadFile("OUT/P0.PDF").size());
}

// A DXF file keeps its coordinates in every output, where DXF読込み moves a
// drawing by its lower extents corner; its thick lines (a line weight of
// 0.5 mm or more, or a line with thickness) stay thick, and its fills,
// which a drawing has not, are told.
TEST_F(ConvertTest, ADxfFileKeepsItsCoordinatesAndThickLinesAndTellsItsFills) {
  auto line = [](const char* extra, double y) {
    return "0\nLINE\n8\n0\n" + std::string(extra) + "10\n50\n20\n" + std::to_string(y) + "\n11\n100\n21\n" +
           std::to_string(y) + "\n";
  };
  WriteFile("IN/W.DXF", "0\nSECTION\n2\nHEADER\n9\n$EXTMIN\n10\n50\n20\n50\n30\n0\n0\nENDSEC\n"
                        "0\nSECTION\n2\nENTITIES\n" +
                            line("", 50) + line("370\n25\n", 60) + line("370\n70\n", 70) + line("370\n200\n", 80) +
                            line("39\n2\n", 90) +
                            "0\nSOLID\n8\n0\n10\n50\n20\n100\n11\n60\n21\n100\n12\n50\n22\n110\n13\n60\n23\n110\n"
                            "0\nENDSEC\n0\nEOF\n");
  const ProgramRun o = Convert({"--convert", P("IN/W.DXF"), P("OUT/W.DG4"), P("IN/W.DXF"), P("OUT/W.DXF")});
  ASSERT_EQ(o.code, 0) << o.err.toStdString();
  EXPECT_EQ(o.err.count(QString::fromUtf8("塗りつぶし 1 個")), 2) << o.err.toStdString();
  const bool thick[5] = {false, false, true, true, true};
  for (const char* out : {"OUT/W.DG4", "OUT/W.DXF"}) {
    SCOPED_TRACE(out);
    dialog_seam::Clear();
    const std::unique_ptr<TChildForm> w = ImportForConversion(Path(out));
    ASSERT_TRUE(w);
    ASSERT_EQ(w->ElementCount, 9);  // the solid's outline in four lines
    for (int i = 0; i < 5; ++i) {
      const LineSlots l = LineOf(w->ElementRecords[i]);
      EXPECT_DOUBLE_EQ(l.X1, 50) << i;
      EXPECT_DOUBLE_EQ(l.Y1, 50 + 10 * i) << i;
      EXPECT_EQ(w->ElementHeaders[i].Thick(), thick[i]) << i;
    }
  }
}

// An input with no paper of its own is laid onto the paper whole: a text at
// each far corner of a drawing larger than the paper lies on the PDF page;
// a drawing with its own paper keeps it, and what reaches beyond it is told.
TEST_F(ConvertTest, APaperIsLaidOverADrawingThatHasNone) {
  if (QStandardPaths::findExecutable("pdftotext").isEmpty()) {
    ASSERT_FALSE(OnCi()) << "pdftotext (poppler-utils) is missing";
    KORVO_MISSING("pdftotext is missing");
  }
  auto text = [](const char* word, double x, double y) {
    return "0\nTEXT\n8\n0\n10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) + "\n40\n10\n1\n" + word + "\n";
  };
  WriteFile("IN/FAR.DXF", "0\nSECTION\n2\nENTITIES\n" + text("SW", -500, -300) + text("NE", 900, 500) +
                              "0\nCIRCLE\n8\n0\n10\n-100\n20\n-100\n40\n20\n0\nENDSEC\n0\nEOF\n");
  ProgramRun o = Convert({"--convert", P("IN/FAR.DXF"), P("OUT/FAR.PDF")});
  ASSERT_EQ(o.code, 0) << o.err.toStdString();
  EXPECT_FALSE(o.err.contains(QString::fromUtf8("はみ出す"))) << o.err.toStdString();
  QString said;
  ASSERT_TRUE(Judged("pdftotext", {"-bbox", P("OUT/FAR.PDF"), P("OUT/FAR.HTML")}, said)) << said.toStdString();
  const QString html = QString::fromStdString(ReadFile("OUT/FAR.HTML"));
  const QRegularExpression page(R"re(<page width="([0-9.]+)" height="([0-9.]+)")re");
  const QRegularExpression word(
      R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]+)<)re");
  const QRegularExpressionMatch size = page.match(html);
  ASSERT_TRUE(size.hasMatch()) << html.toStdString();
  QStringList words;
  for (auto it = word.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    words << m.captured(5);
    EXPECT_GE(m.captured(1).toDouble(), 0) << m.captured(5).toStdString();
    EXPECT_GE(m.captured(2).toDouble(), 0) << m.captured(5).toStdString();
    EXPECT_LE(m.captured(3).toDouble(), size.captured(1).toDouble()) << m.captured(5).toStdString();
    EXPECT_LE(m.captured(4).toDouble(), size.captured(2).toDouble()) << m.captured(5).toStdString();
  }
  words.sort();
  // The PDF writes texts in full-width characters.
  EXPECT_EQ(words, QStringList({QString::fromUtf8("ＮＥ"), QString::fromUtf8("ＳＷ")})) << html.toStdString();

  // The drawing's own paper (from the origin at 1:1) is kept: the line that
  // runs off it is told, the one on it is not.
  WriteDrawing(Path("IN/OWN.DG4"), {{10, 10, 100, 10}, {10, 20, 5000, 20}});
  o = Convert({"--convert", P("IN/OWN.DG4"), P("OUT/OWN.PDF")});
  ASSERT_EQ(o.code, 0) << o.err.toStdString();
  EXPECT_TRUE(o.err.contains(QString::fromUtf8("用紙からはみ出す要素が 1 個"))) << o.err.toStdString();
}

// A first conversion in a program folder no window has started in brings
// the shipped symbols and title frames, as the window's first start does,
// and draws them; a part still missing is told, and the exit code says that
// the output lacks it.
TEST_F(ConvertTest, ShippedPartsArriveAndMissingOnesAreTold) {
  const std::string symbol = U8ToSjis("表面性状_除去加工.KVS");
  WriteDrawingOnPages("IN/SYM.DG4", {{0, {0, 0, 100, 0}}}, [&](TChildForm* w) {
    AppendSymbol(w, false, symbol, 50, 50, 0, 1);
    AppendSymbol(w, false, "NONE.KVS", 80, 50, 0, 1);
    w->Pages[0].TitleIndex = AddPoolText(w, "A3.WK4");
  });
  // No shipped parts beside the program: nothing comes, everything is told.
  ProgramRun o = Convert({"--convert", P("IN/SYM.DG4"), P("OUT/NONE.DXF")});
  EXPECT_EQ(o.code, kConvertIncomplete) << o.err.toStdString();
  EXPECT_TRUE(o.out.contains(QString::fromUtf8("欠けた"))) << o.out.toStdString();
  for (const char* name : {"表面性状_除去加工.KVS", "NONE.KVS", "A3.WK4"})
    EXPECT_TRUE(o.err.contains(QString::fromUtf8(name))) << name << "\n" << o.err.toStdString();
  const std::optional<QString> bare = ReadByEzdxf(Path("OUT/NONE.DXF"), "print(len(doc.modelspace()))");

  // With them: both folders filled, the symbol and the frame drawn, only
  // the missing symbol told.
  const QString built = QCoreApplication::applicationDirPath() + "/SHIPPED";
  for (const QString& sub : {QStringLiteral("SYMBOL"), QStringLiteral("TITLE")}) {
    ASSERT_TRUE(QDir().mkpath(folder_ + "/SHIPPED/" + sub));
    for (const QString& name : QDir(built + "/" + sub).entryList(QDir::Files))
      ASSERT_TRUE(QFile::copy(built + "/" + sub + "/" + name, folder_ + "/SHIPPED/" + sub + "/" + name));
  }
  o = Convert({"--convert", P("IN/SYM.DG4"), P("OUT/SYM.DXF"), P("IN/SYM.DG4"), P("OUT/SYM.DG4")});
  EXPECT_EQ(o.code, kConvertIncomplete) << o.err.toStdString();
  EXPECT_TRUE(QFile::exists(folder_ + "/SYMBOL/" + QString::fromUtf8("表面性状_除去加工.KVS")));
  EXPECT_TRUE(QFile::exists(folder_ + "/TITLE/A3.WK4"));
  EXPECT_TRUE(o.err.contains("NONE.KVS")) << o.err.toStdString();
  EXPECT_FALSE(o.err.contains(QString::fromUtf8("表面性状"))) << o.err.toStdString();
  EXPECT_FALSE(o.err.contains("A3.WK4")) << o.err.toStdString();
  // The drawing file keeps the names, whatever is missing: written whole.
  EXPECT_TRUE(o.out.contains(QString::fromUtf8("OUT/SYM.DG4: 書き出しました\n"))) << o.out.toStdString();
  const std::optional<QString> full = ReadByEzdxf(Path("OUT/SYM.DXF"), "print(len(doc.modelspace()))");
  if (bare && full) {
    EXPECT_GT(full->trimmed().toInt(), bare->trimmed().toInt());
  }
}

// A DXF file's layers: a thick one (0.5 mm), a thin one (0.13 mm) and one
// turned off; a block drawn by block weight placed by a thick reference; a
// line of a true red.
constexpr char kLayersDxf[] =
    "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
    "0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n"
    "0\nLAYER\n2\nWalls\n70\n0\n62\n3\n6\nCONTINUOUS\n370\n50\n"
    "0\nLAYER\n2\nThin\n70\n0\n62\n5\n6\nCONTINUOUS\n370\n13\n"
    "0\nLAYER\n2\nHidden\n70\n0\n62\n-3\n6\nCONTINUOUS\n"
    "0\nENDTAB\n0\nENDSEC\n"
    "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n30\n0\n"
    "0\nLINE\n8\nThin\n370\n-2\n10\n0\n20\n0\n11\n10\n21\n0\n0\nENDBLK\n8\n0\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\nWalls\n10\n0\n20\n0\n11\n100\n21\n0\n"
    "0\nINSERT\n8\nThin\n370\n70\n2\nB\n10\n0\n20\n10\n"
    "0\nLINE\n8\nThin\n10\n0\n20\n20\n11\n100\n21\n20\n"
    "0\nLINE\n8\nHidden\n10\n0\n20\n30\n11\n100\n21\n30\n"
    "0\nLINE\n8\n0\n420\n16711680\n10\n0\n20\n40\n11\n100\n21\n40\n"
    "0\nENDSEC\n0\nEOF\n";

// What leaves keeps the layers, hidden layers, weights and colours that came
// in, or says what it left: DXF and DXF of the Jw_cad drawing with hidden
// layers, read back by ezdxf, as "layer on|off" a layer and "layer y colour
// weight" a line (y its height; weight 70 thick, -1 by layer, here thin);
// the outputs on one sheet by what they tell. Layers beside the Defpoints
// that ezdxf adds are counted.
TEST_F(ConvertTest, LayersHiddenLayersWeightsAndColoursLeaveAsTheyCame) {
  WriteFile("IN/LAYERS.DXF", kLayersDxf);
  // 300 layers, the last before the pages' limit off and one past it too.
  std::string many = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n", lines;
  for (int i = 0; i < 300; ++i) {
    many += "0\nLAYER\n2\nL" + std::to_string(i) + "\n70\n0\n62\n" + (i == 254 || i == 280 ? "-7" : "7") +
            "\n6\nCONTINUOUS\n";
    lines += "0\nLINE\n8\nL" + std::to_string(i) + "\n10\n0\n20\n" + std::to_string(i) + "\n11\n9\n21\n" +
             std::to_string(i) + "\n";
  }
  WriteFile("IN/MANY.DXF", many + "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + lines + "0\nENDSEC\n0\nEOF\n");
  const std::string jww = JwwFixtures().empty() ? "" : JwwFixtures() + "/Ａマンション25d.jww";

  struct Case {
    std::string in;
    const char* out;
    QStringList options;
    std::vector<const char*> read;  // what ezdxf reads of the output, each a line of it
    const char* err;                // in standard error
    int offLayers = -1;             // how many layers ezdxf finds off (-1: not counted)
    int layers = -1;                // how many layers ezdxf finds
  } cases[] = {
      {"IN/LAYERS.DXF", "OUT/L.DXF", {},
       {"0 on", "Walls on", "Thin on", "Hidden off", "Walls 0 3 70", "Thin 10 5 70", "Thin 20 5 -1", "0 40 1 -1"}, ""},
      {"IN/LAYERS.DXF", "OUT/L12.DXF", {"--dxf", "r12"}, {"Walls on", "Thin on", "Hidden off"}, ""},
      {"IN/LAYERS.DXF", "OUT/P3.DXF", {"--page", "3"}, {"Hidden off"}, "", -1, 2},
      {"IN/LAYERS.DXF", "OUT/L.PDF", {}, {}, "非表示レイヤの図形"},
      // A drawing keeps no hidden page, and says so.
      {"IN/LAYERS.DXF", "OUT/L.DG4", {}, {}, "非表示のページ 1 枚は非表示のままにはなりません"},
      // The first 255 layers, the spare page that takes the figures of the
      // shown layers past them and layer 0, which the form always has; the
      // hidden one past them left out.
      {"IN/MANY.DXF", "OUT/MANY.DXF", {}, {"L0 on", "L254 off", "255 on", "L254 254 7 -1", "255 255 7 -1",
                                           "255 299 7 -1"},
       "残りのレイヤ 45 枚はページにせず、表示するレイヤ 44 枚の図形はページ 255 に読み込み、非表示のレイヤ 1 枚の図形は読み込んでいません。",
       1, 257},
      {jww, "OUT/J.DXF", {}, {}, "", 10},
      {jww, "OUT/J12.DXF", {"--dxf", "r12"}, {}, "", 10},
  };
  const char* readBack =
      "for l in doc.layers: print(l.dxf.name, 'off' if l.is_off() else 'on', 'frozen' if l.is_frozen() else '')\n"
      "for e in doc.modelspace().query('LINE'):\n"
      "    print(e.dxf.layer, round(e.dxf.start.y), e.dxf.color, e.dxf.get('lineweight', -1))\n"
      "print('off', sum(l.is_off() for l in doc.layers), 'layers', sum(l.dxf.name != 'Defpoints' for l in doc.layers))\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    if (c.in.empty()) {
      if (OnCi()) ADD_FAILURE() << "no shared/fixtures/jww";
      continue;
    }
    const ProgramRun o = Convert(QStringList{"--convert", c.in.front() == '/' ? QString::fromStdString(c.in) : P(c.in),
                                             P(c.out)} +
                                 c.options);
    EXPECT_EQ(o.code, 0) << o.err.toStdString();
    if (o.code != 0) continue;
    EXPECT_TRUE(o.err.contains(QString::fromUtf8(c.err))) << o.err.toStdString();
    if (!QString(c.out).endsWith("DXF")) continue;
    const std::optional<QString> read = ReadByEzdxf(Path(c.out), readBack);
    if (!read) KORVO_MISSING("python3 with ezdxf is not installed");
    const QStringList said = read->split('\n');
    for (const char* line : c.read)
      EXPECT_TRUE(said.contains(QString::fromUtf8(line)) || said.contains(QString::fromUtf8(line) + ' '))
          << line << "\n" << read->toStdString();
    EXPECT_FALSE(read->contains("frozen")) << read->toStdString();
    EXPECT_FALSE(read->contains(" 280 ")) << "a hidden layer's line past the limit is left out";
    const QRegularExpressionMatch counts = QRegularExpression("off (\\d+) layers (\\d+)").match(*read);
    ASSERT_TRUE(counts.hasMatch());
    if (c.offLayers >= 0) {
      EXPECT_EQ(counts.captured(1).toInt(), c.offLayers);
    }
    if (c.layers >= 0) {
      EXPECT_EQ(counts.captured(2).toInt(), c.layers);
    }
  }
}

// A frozen layer hides its figures as DXF readers leave them undrawn, and a
// reference on one hides all it places: a block's text of layer "0", which
// takes the reference's layer, and one of a layer that shows. Only the
// text of the thawed layer outside the block is seen, in DXF (by the layers
// that are on) and in PDF; a drawing tells the hidden page it cannot keep.
TEST_F(ConvertTest, FrozenLayersAndTheReferencesOnThemStayHidden) {
  auto text = [](const char* layer, const char* word, int y) {
    return std::string("0\nTEXT\n8\n") + layer + "\n10\n0\n20\n" + std::to_string(y) + "\n40\n5\n1\n" + word + "\n";
  };
  WriteFile("IN/FROZEN.DXF", "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
                             "0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n"
                             "0\nLAYER\n2\nIce\n70\n1\n62\n7\n6\nCONTINUOUS\n"
                             "0\nLAYER\n2\nThawed\n70\n0\n62\n7\n6\nCONTINUOUS\n"
                             "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n8\n0\n2\nB\n70\n0\n10\n0\n20\n0\n30\n0\n" +
                                 text("0", "ZERO", 0) + text("Thawed", "INNER", 10) +
                                 "0\nENDBLK\n8\n0\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + text("Ice", "ICE", 20) +
                                 text("Thawed", "SEEN", 30) + "0\nINSERT\n8\nIce\n2\nB\n10\n0\n20\n100\n" +
                                 "0\nENDSEC\n0\nEOF\n");
  ProgramRun o = Convert({"--convert", P("IN/FROZEN.DXF"), P("OUT/FROZEN.DXF")});
  ASSERT_EQ(o.code, 0) << o.err.toStdString();
  EXPECT_TRUE(o.err.contains(QString::fromUtf8("非表示レイヤの図形 1 個"))) << o.err.toStdString();
  const std::optional<QString> read =
      ReadByEzdxf(Path("OUT/FROZEN.DXF"), "for e in doc.modelspace().query('TEXT'):\n"
                                          "    l = doc.layers.get(e.dxf.layer)\n"
                                          "    print(e.dxf.text, 'hidden' if l.is_off() or l.is_frozen() else 'seen')\n");
  if (!read) KORVO_MISSING("python3 with ezdxf is not installed");
  QStringList texts = read->split('\n', Qt::SkipEmptyParts);
  texts.sort();
  EXPECT_EQ(texts, QStringList({"ICE hidden", "SEEN seen", "ZERO hidden"})) << read->toStdString();

  o = Convert({"--convert", P("IN/FROZEN.DXF"), P("OUT/FROZEN.PDF")});
  ASSERT_EQ(o.code, 0) << o.err.toStdString();
  EXPECT_TRUE(o.err.contains(QString::fromUtf8("非表示レイヤの図形 3 個"))) << o.err.toStdString();
  QString said;
  if (!Judged("pdftotext", {P("OUT/FROZEN.PDF"), "-"}, said)) {
    ASSERT_FALSE(OnCi()) << "pdftotext (poppler-utils) is missing";
    KORVO_MISSING("pdftotext is missing");
  }
  EXPECT_EQ(said.simplified(), QString::fromUtf8("ＳＥＥＮ"));

  o = Convert({"--convert", P("IN/FROZEN.DXF"), P("OUT/FROZEN.DG4")});
  ASSERT_EQ(o.code, 0) << o.err.toStdString();
  EXPECT_TRUE(o.err.contains(QString::fromUtf8("非表示のページ 1 枚"))) << o.err.toStdString();
}

// No two layers merge: names that Shift-JIS reads alike (characters it
// lacks read "・") or that are alike in their first 254 bytes each keep a
// layer of their own, told on standard error with the file's name; names
// that differ only by case are one layer, as the format has them, and names
// that differ under simple case folding ("Straße" and "STRASSE", "ﬁre" and
// "FIRE") are not. Ten thousand that read alike are each told whole.
TEST_F(ConvertTest, LayersWhoseNamesReadAlikeStayApartAndCaseTwinsAreOne) {
  const std::string longA(300, 'A');
  std::vector<std::string> names = {"\xed\x95\x9c\xea\xb8\x80", "\xec\xa1\xb0\xec\x84\xa0",  // 한글, 조선
                                    "\xf0\x9f\x98\x80", "\xf0\x9f\x99\x82",              // two emoji
                                    longA + "1", longA + "2", "Walls", "WALLS", "walls"};
  for (const std::string& folded : test::CaseFoldedLayerNames()) names.push_back(folded);
  std::string dxf = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n0\nENDSEC\n"
                    "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
                    "0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n"
                    "0\nLAYER\n2\nWalls\n70\n0\n62\n7\n6\nCONTINUOUS\n"
                    "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (std::size_t i = 0; i < names.size(); ++i)
    dxf += "0\nLINE\n8\n" + names[i] + "\n10\n0\n20\n" + std::to_string(i) + "\n11\n9\n21\n" + std::to_string(i) + "\n";
  WriteFile("IN/NAMES.DXF", dxf + "0\nENDSEC\n0\nEOF\n");
  const ProgramRun o = Convert({"--convert", P("IN/NAMES.DXF"), P("OUT/NAMES.DXF")});
  ASSERT_EQ(o.code, 0) << o.err.toStdString();
  const QString a254 = QString(254, 'A'), a252 = QString(252, 'A');
  EXPECT_EQ(o.err.split('\n', Qt::SkipEmptyParts).filter(QRegularExpression("^(?!QStandardPaths)")),
            QStringList({P("IN/NAMES.DXF") + QString::fromUtf8(": 名前を変えて読み込んだレイヤ 8 枚:"),
                         QString::fromUtf8("  한글 → ・・"), QString::fromUtf8("  조선 → ・・_2"),
                         QString::fromUtf8("  😀 → ・"), QString::fromUtf8("  🙂 → ・_2"),
                         "  " + QString::fromStdString(longA) + QString::fromUtf8("1 → ") + a254,
                         "  " + QString::fromStdString(longA) + QString::fromUtf8("2 → ") + a252 + "_2",
                         QString::fromUtf8("  Straße → Stra・e"), QString::fromUtf8("  ﬁre → ・re")}))
      << o.err.toStdString();
  const std::optional<QString> read = ReadByEzdxf(
      Path("OUT/NAMES.DXF"),
      "for e in sorted(doc.modelspace().query('LINE'), key=lambda e: e.dxf.start.y):\n"
      "    print(round(e.dxf.start.y), e.dxf.layer)\n");
  if (!read) KORVO_MISSING("python3 with ezdxf is not installed");
  EXPECT_EQ(read->split('\n', Qt::SkipEmptyParts),
            QStringList({QString::fromUtf8("0 ・・"), QString::fromUtf8("1 ・・_2"), QString::fromUtf8("2 ・"),
                         QString::fromUtf8("3 ・_2"), "4 " + a254, "5 " + a252 + "_2", "6 Walls", "7 Walls",
                         "8 Walls", QString::fromUtf8("9 Stra・e"), "10 STRASSE", QString::fromUtf8("11 ・re"),
                         "12 FIRE"}))
      << read->toStdString();

  WriteFile("IN/MANY.DXF", test::LayersReadAlikeDxf(10000));
  const ProgramRun many = Convert({"--convert", P("IN/MANY.DXF"), P("OUT/MANY.DXF")});
  ASSERT_EQ(many.code, 0) << many.err.toStdString();
  const QStringList told = many.err.split('\n').filter(QString::fromUtf8(" → "));
  ASSERT_EQ(told.size(), 10000);
  EXPECT_EQ(told.back(), "  " + QString::fromStdString(test::HangulLayerName(9999)) + QString::fromUtf8(" → ・_10000"));
}

// What a conversion brings in otherwise than the file has it, or leaves out,
// is counted on standard error under what it is: fills that come in as
// outlines, characters outside Shift-JIS read "・" (a text of the file's own
// "・" is none), multi-line texts' lines, figures left out on purpose apart
// from kinds the program cannot read, and a kind whose name holds a NUL
// whole, with its count and line end. Real files of both forms say theirs.
TEST_F(ConvertTest, WhatTheReadChangedIsToldOnStandardError) {
  const auto dxf = [](const std::string& entities) {
    return "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
           "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n100\n21\n0\n0\nENDSEC\n0\nEOF\n";
  };
  WriteFile("IN/FILL.DXF", dxf("0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n210\n0\n220\n0\n230\n1\n2\nSOLID\n70\n1\n71\n0\n"
                               "91\n1\n92\n3\n72\n0\n73\n1\n93\n3\n10\n0\n20\n0\n10\n50\n20\n0\n10\n50\n20\n30\n"
                               "97\n0\n75\n1\n76\n1\n98\n0\n"));
  WriteFile("IN/DOTS.DXF", dxf("0\nTEXT\n8\n0\n10\n0\n20\n9\n40\n5\n1\ncaf\u00e9 \u00e4\u30fb\n"));
  WriteFile("IN/LINES.DXF", dxf("0\nMTEXT\n8\n0\n10\n0\n20\n9\n40\n5\n1\n\\Lunder\\l \\Oover\\o \\Kstrike\\k\n"));
  WriteFile("IN/PAPER.DXF", dxf("0\nLINE\n8\n0\n67\n1\n10\n0\n20\n0\n11\n9\n21\n9\n0\nRAY\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n"));
  static constexpr char kNul[] = "0\nFOO\0BAR\n8\n0\n";
  WriteFile("IN/NUL.DXF", dxf(std::string(kNul, sizeof kNul - 1)));
  // Characters of texts that land, once for each copy: none of a block nothing places.
  const auto text = [](const std::string& value) {
    return Lines({"0", "TEXT", "8", "0", "10", "0", "20", "0", "40", "1", "1", value});
  };
  WriteFile("IN/BLOCKS.DXF", "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n0\nENDSEC\n" +
                                 DxfFile(DxfBlock("UNPLACED", text("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9")) +
                                             DxfBlock("TWICE", text("x\u00e9")),
                                         text("caf\u00e9") + DxfInsert("TWICE") + DxfInsert("TWICE")));
  struct Case {
    std::string input;
    std::vector<const char*> told;  // lines of standard error after the input's name, in order
  } cases[] = {
      {"IN/FILL.DXF", {": 塗りつぶし 1 個は、図面に塗りつぶしがないため輪郭で読み込みました。"}},
      {"IN/DOTS.DXF", {": Shift-JIS にない文字 2 個は「・」で読み込みました。"}},
      {"IN/BLOCKS.DXF", {": Shift-JIS にない文字 3 個は「・」で読み込みました。"}},
      {"IN/LINES.DXF", {": 文字の下線、上線、取り消し線 3 本は読み込んでいません。"}},
      {"IN/PAPER.DXF",
       {": 読み込めない要素 1 個は読み込んでいません。", "  RAY 1 個", "  読み込まなかった要素 1 個:",
        "  ペーパー空間の図形 1 個"}},
      {"IN/NUL.DXF", {": 読み込めない要素 1 個は読み込んでいません。", "  FOO^@BAR 1 個"}},
      {DataPath("dxf/r2018_utf8.dxf"), {": Shift-JIS にない文字 1 個は「・」で読み込みました。"}},
      // A layer whose name Shift-JIS lacks a character of is told by its old name and new.
      {DwgCorpus() + "/2013_gh109_1.dwg",
       {": Shift-JIS にない文字 3 個は「・」で読み込みました。", "  名前を変えて読み込んだレイヤ 1 枚:", "  洁具 → ・具"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    if (c.input.ends_with(".dwg") && !DwgUnready().empty()) {
      EXPECT_FALSE(OnCi()) << DwgUnready();
      continue;
    }
    const QString input = c.input.starts_with("IN/") ? P(c.input) : QString::fromStdString(c.input);
    const ProgramRun o = Convert({"--convert", input, P("OUT/TOLD.DG4")});
    EXPECT_EQ(o.code, 0) << o.err.toStdString();
    QStringList want;
    for (const char* line : c.told) want << QString::fromUtf8(line);
    want[0].prepend(input);
    EXPECT_EQ(o.err.split('\n', Qt::SkipEmptyParts).filter(QRegularExpression("^(?!QStandardPaths)")), want);
  }
}

// Each failure of the command line is one plain line that blames the right
// thing: a missing input, a damaged or unreadable Jw_cad file, one whose
// copies take more work than it pays for, a folder whatever its name, a
// missing output folder; an unknown option prints the usage with no display
// to be had, --help says what --all-pages adds, and --version the version.
TEST_F(ConvertTest, MessagesOfTheCommandLine) {
  auto lines = [](std::uint32_t version) {
    test::JwwWriter w(version);
    w.Count(3);
    for (int i = 0; i < 3; ++i) {
      w.Begin("CDataSen");
      w.Line(0, i, 1, i);
    }
    w.Count(0);
    return w.Data();
  };
  const std::vector<std::uint8_t> whole = lines(600), odd = lines(1);  // a version no reader knows
  WriteFile("IN/CUT.JWW", std::string(whole.begin(), whole.end() - 40));
  WriteFile("IN/ODD.JWW", std::string(odd.begin(), odd.end()));
  WriteFile("IN/EMPTY.JWW", std::string(whole.begin(), whole.begin() + 30));
  // Texts over what a drawing keeps, copied more often than the file pays for.
  WriteFile("IN/COPIES.JWW", JwwReferencedText(1000));
  WriteDrawing(Path("IN/ONE.DG4"), {{0, 0, 100, 0}});
  ASSERT_TRUE(QDir(folder_).mkpath("IN/ADIR") && QDir(folder_).mkpath("IN/DIR.DXF"));

  struct Case {
    QStringList arguments;
    int code;
    const char* err;  // a line of standard error, whole; empty: none
    const char* out;  // in standard output
  } cases[] = {
      {{"--convert", "nothere.dxf", "OUT/A.PDF"}, 1, "nothere.dxf: ファイルがありません。", "書き出せませんでした"},
      {{"--convert", "IN/CUT.JWW", "OUT/A.DXF"}, 1, "", "書き出せませんでした"},
      {{"--convert", "IN/ODD.JWW", "OUT/A.DXF"}, 1, "", "書き出せませんでした"},
      {{"--convert", "IN/EMPTY.JWW", "OUT/A.DXF"}, 1, "", "書き出せませんでした"},
      // Nothing written, said once, and what the read cut is moot.
      {{"--convert", "IN/COPIES.JWW", "OUT/A.DXF"}, 1, "IN/COPIES.JWW: 図形が多すぎるため書き出していません。",
       "書き出せませんでした"},
      // A folder is no file whatever its name.
      {{"--convert", "IN/ADIR", "OUT/A.DXF"}, 1, "IN/ADIR: ファイルではありません。", "書き出せませんでした"},
      {{"--convert", "IN/DIR.DXF", "OUT/A.DXF"}, 1, "IN/DIR.DXF: ファイルではありません。", "書き出せませんでした"},
      // The missing folder, named once.
      {{"--convert", "IN/ONE.DG4", "NO/A.DXF"}, 1, "NO: フォルダがありません。", "書き出せませんでした"},
      {{"--help"}, 0, "", "  --all-pages  使っているすべてのページを、非表示のものも書き出します\n"},
      {{"--bogus"}, 2, "知らないオプションです: --bogus", ""},
      {{"--version"}, 0, "", "korvo Ver"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.join(' ').toStdString());
    const auto placed = [&](const QString& a) {
      return a.startsWith("IN/") || a.startsWith("OUT/") || a.startsWith("NO/") || a == "NO" ? P(a.toStdString()) : a;
    };
    QStringList arguments;
    for (const QString& a : c.arguments) arguments << placed(a);
    const ProgramRun o = Convert(arguments);
    EXPECT_EQ(o.code, c.code) << o.err.toStdString();
    EXPECT_TRUE(o.out.contains(QString::fromUtf8(c.out))) << o.out.toStdString();
    if (c.code == 2) {
      EXPECT_TRUE(o.err.contains("--convert")) << "the usage";
      continue;
    }
    // One line on standard error, that does not say that something was read.
    const QStringList said = o.err.split('\n', Qt::SkipEmptyParts).filter(QRegularExpression("^(?!QStandardPaths)"));
    if (c.code == 0) {
      EXPECT_TRUE(said.isEmpty()) << o.err.toStdString();
      continue;
    }
    EXPECT_EQ(said.size(), 1) << o.err.toStdString();
    if (said.size() != 1) continue;
    if (*c.err) {
      const QString err = QString::fromUtf8(c.err);
      const qsizetype colon = err.indexOf(": ");
      EXPECT_EQ(said[0], placed(err.left(colon)) + err.mid(colon));
    }
    EXPECT_FALSE(said[0].contains(QString::fromUtf8("読み込みました"))) << said[0].toStdString();
  }
  EXPECT_TRUE(QDir(P("OUT")).isEmpty());
}

// A window start that cannot open its window says why, in an exit code of its
// own, instead of Qt's abort: first without the window's program, then
// without a display, with one that cannot be reached and with a platform Qt
// cannot load.
TEST_F(ConvertTest, AWindowStartThatCannotOpenSaysWhy) {
  const struct {
    const char* name;
    const char* platform;
    const char* display;
    int code;
    const char* err;
  } cases[] = {
      {"no window program", nullptr, nullptr, kStartNoProgram, "/korvo-window を起動できないため、ウィンドウを開けません ("},
      {"no display", nullptr, nullptr, kStartNoDisplay, "ディスプレイがないため、ウィンドウを開けません"},
      {"a display not there", "xcb", ":7919", kStartNoDisplay, "ディスプレイに接続できないため、ウィンドウを開けません"},
      {"no such platform", "bogus", nullptr, kStartNoDisplay,
       "Qt のプラットフォーム \"bogus\" を読み込めないため、ウィンドウを開けません。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (c.platform) env.insert(QStringLiteral("QT_QPA_PLATFORM"), c.platform);
    if (c.display) env.insert(QStringLiteral("DISPLAY"), c.display);
    const ProgramRun o = RunProgramProcess(program_, {}, env);
    EXPECT_EQ(o.code, c.code) << o.err.toStdString();
    EXPECT_TRUE(o.err.contains(QString::fromUtf8(c.err))) << o.err.toStdString();
    QFile::copy(QCoreApplication::applicationDirPath() + "/korvo-window", folder_ + "/korvo-window");
  }
}

// Converts IN/MANY.DXF (lines enough that each output takes a while to write)
// into OUT/X.<form>, where an old X.<form> waits, in a process whose SIGINT,
// SIGTERM and SIGHUP take their default action and whose files may not grow
// past fileLimit bytes (0: no limit). mid, where given, is called with the
// process once it holds a file open in OUT.
class ConvertFailureTest : public ConvertTest {
 protected:
  void SetUp() override {
    ConvertTest::SetUp();
    std::string dxf = "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < 200000; ++i) {
      const int x = i % 400, y = i / 400 % 280;
      dxf += "0\nLINE\n8\n0\n10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) + "\n11\n" +
             std::to_string(x + 7) + ".5\n21\n" + std::to_string(y + i % 13) + ".25\n";
    }
    WriteFile("IN/MANY.DXF", dxf + "0\nENDSEC\n0\nEOF\n");
  }

  struct Run {
    QProcess::ExitStatus status;
    int code;
    QString err;
  };

  Run ConvertInto(const std::string& form, rlim_t fileLimit, const std::function<void(pid_t)>& mid = {}) {
    WriteFile("OUT/X." + form, "old");
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    p.setProcessEnvironment(env);
    p.setChildProcessModifier([fileLimit] {
      for (const int signal : {SIGINT, SIGTERM, SIGHUP}) ::signal(signal, SIG_DFL);
      if (fileLimit) {
        const rlimit limit{fileLimit, fileLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
    });
    p.start(program_, {"--convert", P("IN/MANY.DXF"), P("OUT/X." + form)});
    EXPECT_TRUE(p.waitForStarted(10000));
    if (mid) {
      // Until the conversion holds its output open or ends: state() alone
      // would stay Running after the end, with no events processed.
      const pid_t pid = pid_t(p.processId());
      QElapsedTimer waited;
      waited.start();
      bool holds = false;
      while (!(holds = HoldsFileIn(pid, folder_ + "/OUT/")) && !p.waitForFinished(1) &&
             waited.elapsed() < kPatienceMs) {
      }
      if (holds) mid(pid);
      else if (p.state() == QProcess::Running) ADD_FAILURE() << "the conversion neither wrote nor ended";
    }
    EXPECT_TRUE(p.state() == QProcess::NotRunning || p.waitForFinished(kPatienceMs));
    return {p.exitStatus(), p.exitCode(), QString::fromUtf8(p.readAllStandardError())};
  }

  // What OUT holds besides the old target, which must be unchanged and is
  // taken away for the next case.
  QStringList LeftBeside(const std::string& form) {
    EXPECT_EQ(ReadFile("OUT/X." + form), "old") << form;
    QFile::remove(P("OUT/X." + form));
    return QDir(P("OUT")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }

  static constexpr const char* kForms[] = {"PLT", "PDF", "DXF", "DG4", "BMI", "BMW"};
};

// A signal while the output is being written ends the conversion by that
// signal, and the old target is all that is left in its folder.
TEST_F(ConvertFailureTest, ASignalMidWriteLeavesOnlyTheOldTarget) {
  for (const char* form : kForms)
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(form) + " " + ::strsignal(signal));
      const Run r = ConvertInto(form, 0, [signal](pid_t pid) { ::kill(pid, signal); });
      EXPECT_EQ(r.status, QProcess::CrashExit) << r.err.toStdString();
      EXPECT_EQ(LeftBeside(form), QStringList());
    }
}

// A write past the file-size limit (as on a full file system) fails with its
// reason, the process going on to say so and exit with 1; a target that is
// a FIFO is told to be no regular file without being waited on.
TEST_F(ConvertFailureTest, AFailedWriteIsToldWithItsReason) {
  const QString tooLarge = QString::fromUtf8("(%1)").arg(QString::fromLocal8Bit(std::strerror(EFBIG)));
  for (const char* form : kForms) {
    SCOPED_TRACE(form);
    const Run r = ConvertInto(form, 1 << 20);
    EXPECT_EQ(r.status, QProcess::NormalExit);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(tooLarge)) << r.err.toStdString();
    EXPECT_EQ(LeftBeside(form), QStringList());

    const std::string fifo = "OUT/PIPE." + std::string(form);
    ASSERT_EQ(::mkfifo(Path(fifo).c_str(), 0644), 0);
    const ProgramRun o = Convert({"--convert", P("IN/MANY.DXF"), P(fifo)});
    EXPECT_EQ(o.code, 1);
    EXPECT_TRUE(o.err.contains(P(fifo) + QString::fromUtf8(" は通常のファイルではありません。"))) << o.err.toStdString();
    QFile::remove(P(fifo));
  }
}

}  // namespace
}  // namespace korvo::test
