// The command line's conversion: the real program in a process of its own
// whose program folder is the test's. Every input form into every output
// form in one call, outputs judged by their own readers and by qpdf and
// hp2xx; damaged inputs that leave nothing behind; a running program that
// never hears of a conversion; the help and wrong arguments.

#include "ShellFixture.h"
#include "common/HostileFiles.h"
#include "core/model/ElementStore.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleInstance.h"
#include "shell/Convert.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace korvo::test {
namespace {

class ConvertTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    folder_ = QDir(dir_.path()).canonicalPath();
    program_ = folder_ + "/korvo";
    const QString built = QCoreApplication::applicationDirPath();
    ASSERT_TRUE(QFile::copy(built + "/korvo", program_)) << "the program (target korvo) is built beside the tests";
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

  // The elements of a file as the conversion reads it back, here in the test.
  int ElementsOf(const std::string& relative) {
    dialog_seam::Clear();
    const std::unique_ptr<TChildForm> w = ImportForConversion(Path(relative));
    return w ? int(w->ElementCount) : -1;
  }

  static bool Judged(const QString& tool, const QStringList& arguments, QString& said) {
    QProcess p;
    p.start(tool, arguments);
    if (!p.waitForFinished(60000)) return false;
    said = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  }

  QString folder_, program_;
};

constexpr char kLinesDxf[] =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n100\n21\n0\n"
    "0\nLINE\n8\n0\n10\n100\n20\n0\n11\n100\n21\n50\n"
    "0\nLINE\n8\n0\n10\n10\n20\n10\n11\n60\n21\n40\n"
    "0\nENDSEC\n0\nEOF\n";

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
        if (!QStandardPaths::findExecutable("qpdf").isEmpty())
          EXPECT_TRUE(Judged("qpdf", {"--check", P(out)}, said)) << said.toStdString();
      } else if (kind == "PLT") {
        if (!QStandardPaths::findExecutable("hp2xx").isEmpty())
          EXPECT_TRUE(Judged("hp2xx", {"-q", "-m", "eps", "-f", P(out + ".EPS"), P(out)}, said)) << said.toStdString();
        EXPECT_NE(ReadFile(out).find("PD"), std::string::npos);
      } else {
        // The three lines of the first inputs come back as three elements.
        const int n = ElementsOf(out);
        if (pairs == &first) EXPECT_EQ(n, 3);
        else EXPECT_GT(n, 0);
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
// page is chosen by number and must be in use, and a BMI output takes one.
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
      {{"--all-pages"}, "OUT/ALL.BMI", 1},
      {{"--dxf", "r12"}, "OUT/R12.DXF", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    o = Convert(QStringList{"--convert", P("OUT/MORE.DG4"), P(c.output)} + c.options);
    EXPECT_EQ(o.code, c.code) << o.err.toStdString();
    EXPECT_EQ(QFile::exists(P(c.output)), c.code == 0);
    if (c.code != 0) EXPECT_FALSE(o.err.isEmpty());
  }
}

// A store that fills grows to what the file makes only when the work the
// file may do fits its bound: nested Jw_cad blocks of 400,000 lines in all
// come whole, in a store larger than the program's 320,000 elements, while
// blocks that each place the next three times, thirty deep, are told as too
// many figures at the program's store instead of filling stores four times
// larger until memory runs out.
TEST_F(ConvertTest, AStoreGrowsOnlyForAFileWhoseWorkFits) {
  JwwWriter nested;
  nested.Count(1);
  nested.Begin("CDataBlock");
  nested.Block(0, 0, 1, 1, 0, 2);
  nested.Count(3);
  for (const auto& [number, parts] : {std::pair{0u, 10}, {1u, 100}, {2u, 400}}) {
    nested.Begin("CDataList");
    nested.Definition(number, "B" + std::to_string(number));
    nested.Count(std::uint32_t(parts));
    for (int i = 0; i < parts; ++i) {
      if (number == 0) {
        nested.Begin("CDataSen");
        nested.Line(i, 0, i, 10);
      } else {
        nested.Begin("CDataBlock");
        nested.Block(i * 20, number * 1000.0, 1, 1, 0, number - 1);
      }
    }
  }
  WriteFile("IN/FITS.JWW", JwwBytes(nested));
  WriteFile("IN/DEEP.JWW", JwwNestedBlocks());
  const ProgramRun o = Convert({"--convert", P("IN/FITS.JWW"), P("OUT/FITS.DG4"), P("IN/DEEP.JWW"), P("OUT/DEEP.PDF")});
  EXPECT_EQ(o.code, 1) << o.err.toStdString();
  EXPECT_EQ(ElementsOf("OUT/FITS.DG4"), 400000);
  EXPECT_FALSE(QFile::exists(P("OUT/DEEP.PDF")));
  EXPECT_TRUE(o.err.contains(QString::fromUtf8("DEEP.JWW: 図形が多すぎるため"))) << o.err.toStdString();
  EXPECT_FALSE(o.err.contains(QString::fromUtf8("メモリー"))) << o.err.toStdString();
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

}  // namespace
}  // namespace korvo::test
