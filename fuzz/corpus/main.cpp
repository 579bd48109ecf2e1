// Writes the fuzz targets' corpora: korvo_fuzz_corpus SOURCE OUT makes
// OUT/seed/TARGET from the test data of SOURCE and from drawings of every
// kind written by the program's own writers, and OUT/regression/TARGET from
// the hostile files the tests know.

#include "common/HostileFigures.h"
#include "common/HostileFiles.h"
#include "core/Child.h"
#include "core/model/ElementStore.h"
#include "core/model/SymbolFile.h"
#include "core/model/TitleFrame.h"
#include "files/DrawingFile.h"
#include "files/dxf/DxfWriter.h"
#include "files/exchange/Bmi.h"
#include "files/exchange/BmiDouble.h"
#include "fuzz/FuzzHarness.h"
#include "platform/IniFile.h"
#include "shell/SettingsFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <numbers>

using namespace korvo;

namespace {

QString out;

void Write(const QString& kind, const QString& target, const QString& name, const std::string& bytes) {
  const QString folder = out + "/" + kind + "/" + target;
  QDir().mkpath(folder);
  QFile file(folder + "/" + name);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
    std::fprintf(stderr, "korvo_fuzz_corpus: cannot write %s\n", qPrintable(file.fileName()));
    std::exit(1);
  }
}

void Seed(const char* target, const char* name, const std::string& bytes) { Write("seed", target, name, bytes); }
void Regression(const char* target, const QString& name, const std::string& bytes) {
  Write("regression", target, name, bytes);
}

std::string ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

// Copies the files below folder whose names match into the target's seeds.
void SeedFiles(const char* target, const QString& folder, const QStringList& patterns) {
  QDirIterator it(folder, patterns, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    Write("seed", target, QFileInfo(path).fileName(), ReadAll(path));
  }
}

// The drawing's bytes as a drawing file.
std::string DrawingBytes(TChildForm* w) {
  const std::string path = fuzz::Folder() + "CORPUS.DG4";
  WriteDrawingFile(w, path);
  return ReadAll(QString::fromStdString(path));
}

void WriteSeeds(const QString& source) {
  for (const char* target : {"dxf_viewer", "dxf_rescue"}) SeedFiles(target, source + "/tests/data", {"*.dxf", "*.DXF"});
  SeedFiles("plotter", source + "/output/plot/PLOTTER", {"*.PLT"});
  SeedFiles("symbol", source + "/tests/data", {"*.KVS"});

  TChildForm* w = fuzz::FreshWindow();
  fuzz::AddSampleElements(w);
  InitPage(w, 1);
  w->Pages[1].TitleIndex = AddPoolText(w, "A3.WK4");
  w->Pages[1].NameIndex = AddPoolText(w, "PAGE");
  AppendLine(w, false, -10, -10, 10, 10);
  w->CurrentPage = 0;
  Seed("drawing", "every-kind.DG4", DrawingBytes(w));
  Seed("title", "every-kind.WK4", EncodeTitleFrame(w));
  Seed("bmi", "every-kind.BMI", EncodeBmi(w));
  Seed("bmw", "every-kind.BMW", EncodeBmiDouble(w));
  DxfOptions options;
  options.AllPages = true;
  for (const char* target : {"dxf_viewer", "dxf_rescue"}) Seed(target, "every-kind.dxf", DxfFileText(w, options));
  Seed("symbol", "line-circle-arc.KVS",
       EncodeSymbolFile({{spLine, 1, 0, {0, 0, 10, 5, 0}},
                         {spCircle, 0, 1, {5, 5, 3, 0, 2 * std::numbers::pi}},
                         {spArc, 2, 2, {0, 0, 8, 0.5, 2}, 3}}));
  Seed("nc", "mill.NC",
       "%\nO0001\nG90 G00 X0 Y0\nG01 X10. Y0 F100\nG02 X20. Y10. R10.\nG03 X10. Y20. I-10. J0\n"
       "G91 G01 X-5. Y-5.\nG90 G02 X10. Y20. I5. J5.\nM30\n%\n");
  Seed("plotter", "gpgl.PLT", "#COMMAND=GP-GL\n#GDU=0.1\n#LLT0=L0\n#CLT0=L0\n#INIT\nH\n#EXIT\nJ0\n");
  Seed("plotter", "ipm.PLT", "#COMMAND=IP-M\n#LLT1=LT1\n#CLT1=LT1\n#PAPER0\nPS0\n");
  const std::string ini = fuzz::Folder() + "SEED.INI";
  std::remove(ini.c_str());
  IniFile settings(ini);
  WriteSettings(settings);
  settings.WriteInteger("TEXT", "QuickTextCount", 2);
  settings.WriteString("TEXT", "QuickText0", "A");
  settings.WriteString("TEXT", "QuickText1", "B");
  test::JwwWriter jww;
  jww.Count(1);
  jww.Begin("CDataSen");
  jww.Line(0, 0, 10, 10);
  jww.Count(0);
  Seed("jww", "line.jww", std::string(jww.Data().begin(), jww.Data().end()));
  Seed("settings", "defaults.INI", ReadAll(QString::fromStdString(ini)));
  // The DWG helper's output for a few kinds.
  Seed("dwg_json", "kinds.json",
       R"({"layers":[{"name":"0","colorIndex":7},{"name":"L","colorIndex":-3,"lineType":"DASHED"}],)"
       R"("blocks":[{"name":"B","basePoint":{"x":0,"y":0,"z":0},"entities":[)"
       R"({"type":"CIRCLE","layer":"0","center":{"x":0,"y":0},"radius":2}]}],"entities":[)"
       R"({"type":"LINE","layer":"L","startPoint":{"x":0,"y":0},"endPoint":{"x":10,"y":10}},)"
       R"({"type":"ARC","layer":"0","center":{"x":5,"y":5},"radius":3,"startAngle":0,"endAngle":1.5},)"
       R"({"type":"TEXT","layer":"0","startPoint":{"x":1,"y":1},"textHeight":2.5,"text":"AB"},)"
       R"({"type":"INSERT","layer":"0","name":"B","insertionPoint":{"x":20,"y":0},"xScale":2,"yScale":2,)"
       R"("rotation":0.5,"columnCount":2,"rowCount":2,"columnSpacing":5,"rowSpacing":5}]})"
       "\n");
}

void WriteRegression() {
  TChildForm* w = fuzz::FreshWindow();
  for (const test::HostileFigure& row : test::kHostileFigures) test::AppendHostileFigure(w, row);
  Regression("drawing", "hostile-figures.DG4", DrawingBytes(w));
  Regression("title", "hostile-figures.WK4", EncodeTitleFrame(w));
  Regression("symbol", "hostile-parts.KVS", EncodeSymbolFile(test::HostileSymbolParts()));
  Regression("bmi", "hostile.BMI", test::HostileBmi());
  Regression("bmw", "hostile.BMW", test::HostileBmw());
  Regression("nc", "hostile.NC", test::HostileNc());
  for (const char* target : {"dxf_viewer", "dxf_rescue"}) {
    Regression(target, "hostile-numbers.dxf", test::HostileDxf());
    for (const test::NamedFile& file : test::HostileImportDxfs())
      Regression(target, QString::fromStdString(file.name), file.bytes);
    for (const test::NamedFile& file : test::MeteredWorkDxfs())
      Regression(target, QString::fromStdString(file.name), file.bytes);
    for (const test::NamedFile& file : test::ArrayedCurveDxfs())
      Regression(target, QString::fromStdString(file.name), file.bytes);
    for (const test::NamedFile& file : test::CountedLoopDxfs())
      Regression(target, QString::fromStdString(file.name), file.bytes);
    for (const test::NamedFile& file : test::TextPoolDxfs())
      Regression(target, QString::fromStdString(file.name), file.bytes);
    for (const test::NamedFile& file : test::PreviewRepaintDxfs())
      Regression(target, QString::fromStdString(file.name), file.bytes);
    for (const test::NamedFile& file : test::ShapesMadeOnceDxfs())
      Regression(target, QString::fromStdString(file.name), file.bytes);
    for (const test::NamedFile& file : test::LandedWorkDxfs())
      Regression(target, QString::fromStdString(file.name), file.bytes);
    for (const test::NamedFile& file : test::CopiesLandedWholeDxfs())
      Regression(target, QString::fromStdString(file.name), file.bytes);
    for (const test::NamedFile& file : test::NamesAndCurvesToldDxfs())
      Regression(target, QString::fromStdString(file.name), file.bytes);
  }
  Regression("settings", "hostile.INI",
             "[CONFIG]\r\nMemory=-5\r\nScale=nan\r\nGrid=1e309\r\nZoomFac=-1e308\r\nScrollFac=2147483648\r\n"
             "PaperSize=32767\r\nScreenColor=$FFFFFFFFFF\r\n[DIM]\r\nDimExp=-32768\r\nArrowWidth=inf\r\n"
             "[TEXT]\r\nTextSize=-0\r\nTextSlantAngl=90\r\nQuickTextCount=2147483647\r\n");
  Regression("settings", "garbage.INI",
             "garbage before any section\n[CONFIG\nGrid=2.5\n=7\nno equals sign\n[\x81\x40]\n\x90\x7D=1\n"
             "[TEXT]\r\nTextSize=5\r\nTextSize=9\r\n[FOLDER]\nDg4Folder=\nDxfFolder=\x90\x7D\x96\xCA\n");
  Regression("plotter", "long-keys.PLT",
             "#LLT2=" + std::string(44, 'x') + "\n#CLT3=[A\n#A4R\nR\n#A4\nP[4\n\n#INIT\nI[1  note\nX\n\n#EXIT\nE$\n#tail\n");
  for (const char* unit : {"0", "-1", "1e-308", "1e308", "nan"})
    Regression("plotter", QString("unit-%1.PLT").arg(unit),
               std::string("#COMMAND=HP-GL\n#GDU=") + unit + "\n#LLT0=LT;\n#CLT0=LT;\n");
  for (const test::NamedFile& file : test::HostileDwgJsons())
    Regression("dwg_json", QString::fromStdString(file.name), file.bytes);
  for (const test::NamedFile& file : test::ArrayedCurveJsons())
    Regression("dwg_json", QString::fromStdString(file.name), file.bytes);
  Regression("jww", "hostile-numbers.jww", test::HostileJww());
  for (const test::NamedFile& file : test::HostileJwws())
    Regression("jww", QString::fromStdString(file.name), file.bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: korvo_fuzz_corpus SOURCE OUT\n");
    return 2;
  }
  fuzz::Start(&argc, &argv);
  out = QString::fromLocal8Bit(argv[2]);
  WriteSeeds(QString::fromLocal8Bit(argv[1]));
  WriteRegression();
  return 0;
}
