// The hostile files the tests know (tests/common/HostileFiles.h), each through
// each path in a process of its own, with the process's CPU time (user +
// system) and peak resident memory: the time and memory goals of a hostile
// input, which the tests assert by counts only. Run by hand:
//
//   hostile_corpus [--only TEXT] [--forms PDF,DXF,...]
//
// The paths: `korvo --convert` of every file it reads (DXF, JWW, BMI, BMW, NC,
// DG4) to each output form, from a fresh program folder beside this program's
// korvo as a new user's copy (the executable and what the build puts beside
// it); DXF読込み (the read, its preview painted, the import) and DXF救済読込み
// of every DXF file; JWW読込み of every JWW file; DWG読込み past its helper of
// every helper output. One table row a run, with the first line the run said;
// a run past 60 s of CPU or 4 GB of address space is stopped and says so. The
// last lines name the dearest run and the largest peak.

#include "BenchSupport.h"
#include "common/HostileFigures.h"
#include "common/HostileFiles.h"
#include "core/Child.h"
#include "core/Settings.h"
#include "core/model/ElementStore.h"
#include "core/view/Pens.h"
#include "files/DrawingFile.h"
#include "files/DxfImport.h"
#include "files/cadkit/CadFormats.h"
#include "files/cadkit/CadJww.h"
#include "files/cadkit/CadKit.h"
#include "files/import/CadImport.h"
#include "files/viewer/CADPanel.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "shell/SettingsFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace korvo;

constexpr rlim_t kCpuSeconds = 60;
constexpr rlim_t kAddressBytes = rlim_t(4) << 30;

struct Input {
  std::string name;  // file name, its extension the reader's
  std::string bytes;
};

void Add(std::vector<Input>& into, const std::vector<test::NamedFile>& files) {
  for (const test::NamedFile& f : files) into.push_back({f.name, f.bytes});
}

// The hostile figures as a drawing file: the only DG4 input.
std::string HostileDrawing(const std::string& folder) {
  TChildForm w;
  w.ClearDocument();
  InitPage(&w, 0);
  for (const test::HostileFigure& row : test::kHostileFigures) test::AppendHostileFigure(&w, row);
  const std::string path = folder + "/hostile-figures.DG4";
  WriteDrawingFile(&w, path);
  QFile file(QString::fromStdString(path));
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

std::vector<Input> Corpus(const std::string& scratch) {
  std::vector<Input> in = {{"hostile-numbers.dxf", test::HostileDxf()},
                           {"hostile.bmi", test::HostileBmi()},
                           {"hostile.bmw", test::HostileBmw()},
                           {"hostile.nc", test::HostileNc()},
                           {"hostile.jww", test::HostileJww()},
                           {"hostile-figures.dg4", HostileDrawing(scratch)}};
  Add(in, test::HostileImportDxfs());
  Add(in, test::MeteredWorkDxfs());
  Add(in, test::ArrayedCurveDxfs());
  Add(in, test::HostileJwws());
  Add(in, test::HostileDwgJsons());
  Add(in, test::ArrayedCurveJsons());
  Add(in, {{"zigzag-splines-100.dxf", test::ZigzagSplinesDxf(100)},
           {"zigzag-splines-1600.dxf", test::ZigzagSplinesDxf(1600)},
           {"wave-spline-copies-45x45.dxf", test::WaveSplineCopiesDxf(45)},
           {"texts-40-arrayed-100x100.dxf", test::FortyCharacterTextsArrayedDxf(100)},
           {"long-splines-arrayed-200x200.dxf", test::LongSplinesArrayedDxf(13, 200)},
           {"kanji-text-arrayed-1000x20.dxf", test::KanjiTextArrayDxf(1000, 20)},
           {"line-arrayed-1x2000.dxf", test::LineArraysDxf(1, 2000)},
           {"line-arrays-1000x1000-twice.dxf", test::LineArraysDxf(1000, 1000, 2)},
           {"empty-texts-arrayed-1000x1000.json", test::EmptyTextsArrayedJson()},
           {"inserts-of-a-900k-text.dxf",
            test::NestedInsertsDxf(test::Lines({"0", "TEXT", "8", "0", "10", "0", "20", "0", "1", std::string(900000, 'x')}),
                                   2, 60)}});
  return in;
}

std::string Extension(const std::string& name) {
  return QFileInfo(QString::fromStdString(name)).suffix().toUpper().toStdString();
}

// ---- the window's imports, in the child ----

// A fresh program folder's settings and a drawing window, as DXF読込み and
// the CAD imports find them.
TChildForm* FreshWindow(const std::string& folder) {
  ProgramFolder = folder + "/";
  LoadSettings(IniFile(ProgramFolder + "none.ini"));
  FixStartValues();
  SetFixedPaletteColors();
  ApplyPaletteSettings();
  auto* w = new TChildForm;
  w->resize(800, 600);
  w->FormResize();
  w->ClearDocument();
  InitPage(w, 0);
  return w;
}

int ImportOne(const std::string& path, const std::string& file, const std::string& folder) {
  TChildForm* w = FreshWindow(folder);
  if (path == "DXF読込み") {
    auto* panel = new TCADPanel;
    panel->resize(300, 200);
    std::string error;
    panel->ReadDXF(file, error, PanelRecordsForImport());
    panel->AutoScale();
    QImage image(panel->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    panel->Render(painter);
    ImportLeftOut leftOut = panel->LeftOut;
    ImportPanelRecords(w, *panel, false, &leftOut);
  } else if (path == "DXF救済読込み") {
    const cadkit::CadLoad load = cadkit::LoadDxf(file);
    if (load.ok) ImportCadPicture(w, load.doc, false);
  } else if (path == "JWW読込み") {
    const cadkit::CadLoad load = cadkit::LoadJww(file, std::uint64_t(std::max(ElementCapacity, 0)));
    if (load.ok) ImportCadPicture(w, load.doc, true);
  } else if (path == "DWG読込み") {
    QFile json(QString::fromStdString(file));
    if (!json.open(QIODevice::ReadOnly)) return 2;
    const cadkit::CadLoad load = cadkit::ParseDwgJson(json.readAll().toStdString());
    if (load.ok) ImportCadPicture(w, load.doc, false);
  } else {
    return 2;
  }
  std::printf("%d elements\n", w->ElementCount);
  return 0;
}

// ---- the runs, in the parent ----

struct Run {
  double cpu = 0;     // user + system seconds
  double peakMb = 0;  // peak resident
  std::string outcome;
};

// Runs argv in a process of its own under the limits, its output to the log.
Run Measure(const std::vector<std::string>& argv, const std::string& log) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlimit cpu{kCpuSeconds, kCpuSeconds + 5}, as{kAddressBytes, kAddressBytes};
    ::setrlimit(RLIMIT_CPU, &cpu);
    ::setrlimit(RLIMIT_AS, &as);
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) ::dup2(fd, 1), ::dup2(fd, 2);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  Run run;
  int status = 0;
  rusage usage{};
  if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid) return {0, 0, "cannot start"};
  run.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  run.peakMb = double(usage.ru_maxrss) / 1024;
  if (WIFSIGNALED(status)) {
    const int sig = WTERMSIG(status);
    run.outcome = sig == SIGXCPU || sig == SIGKILL ? "stopped at " + std::to_string(kCpuSeconds) + " s"
                                                   : std::string("crash (") + strsignal(sig) + ")";
  } else {
    run.outcome = "exit " + std::to_string(WEXITSTATUS(status));
  }
  // What the run said first: the converter's message, an import's elements.
  QFile said(QString::fromStdString(log));
  if (said.open(QIODevice::ReadOnly)) {
    const QString first = QString::fromUtf8(said.readLine()).trimmed();
    if (!first.isEmpty()) run.outcome += ": " + first.left(60).toStdString();
  }
  return run;
}

// A new user's copy of the program: the executable and what the build puts beside it.
std::string FreshProgramFolder(const QString& built, const QString& parent, int n) {
  const QString folder = parent + "/program" + QString::number(n);
  QDir().mkpath(folder);
  for (const char* program : {"korvo", "korvo-convert"}) QFile::copy(built + "/" + program, folder + "/" + program);
  for (const char* sub : {"PLOTTER", "SHIPPED"}) {
    const QString from = built + "/" + sub;
    QDir().mkpath(folder + "/" + sub);
    for (const QFileInfo& f : QDir(from).entryInfoList(QDir::Files))
      QFile::copy(f.filePath(), folder + "/" + sub + "/" + f.fileName());
  }
  return (folder + "/korvo").toStdString();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--one") == 0) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    dialog_seam::SetTestMode(true);
    return ImportOne(argv[2], argv[3], argv[4]);
  }
  std::string only;
  QStringList forms = {"PDF", "DXF", "PLT", "DG4", "BMI", "BMW"};
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
    else if (std::strcmp(argv[i], "--forms") == 0) forms = QString::fromLatin1(argv[i + 1]).split(',');
  }
  if (argc % 2 == 0) {
    std::fprintf(stderr, "usage: hostile_corpus [--only TEXT] [--forms PDF,DXF,PLT,DG4,BMI,BMW]\n");
    return 2;
  }
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  dialog_seam::SetTestMode(true);
  const QString built = QCoreApplication::applicationDirPath();
  if (!QFileInfo(built + "/korvo").isExecutable()) {
    std::fprintf(stderr, "hostile_corpus: no korvo beside this program (%s)\n", qPrintable(built));
    return 2;
  }
  QTemporaryDir scratch;
  const std::string dir = scratch.path().toStdString();
  // Qt's complaint of a missing runtime folder would be each run's first line.
  if (!std::getenv("XDG_RUNTIME_DIR")) ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  ProgramFolder = dir + "/";
  const std::string self = QCoreApplication::applicationFilePath().toStdString();
  const std::string log = dir + "/run.log";

  std::printf("| file | bytes | path | CPU s | peak MB | outcome |\n|---|---:|---|---:|---:|---|\n");
  Run dearest, largest;
  std::string dearestName, largestName;
  int n = 0;
  for (const Input& input : Corpus(dir)) {
    if (!only.empty() && input.name.find(only) == std::string::npos) continue;
    const std::string file = dir + "/" + input.name;
    QFile out(QString::fromStdString(file));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 1;
    out.write(input.bytes.data(), qint64(input.bytes.size()));
    out.close();
    const std::string kind = Extension(input.name);
    std::vector<std::pair<std::string, std::vector<std::string>>> runs;
    if (kind != "JSON") {
      const std::string korvo = FreshProgramFolder(built, scratch.path(), n++);
      for (const QString& form : forms)
        runs.push_back({"convert to " + form.toStdString(),
                        {korvo, "--convert", file, dir + "/out." + form.toLower().toStdString()}});
    }
    const char* windows[] = {"DXF読込み", "DXF救済読込み"};
    std::vector<std::string> imports;
    if (kind == "DXF") imports.assign(std::begin(windows), std::end(windows));
    if (kind == "JWW") imports = {"JWW読込み"};
    if (kind == "JSON") imports = {"DWG読込み"};
    for (const std::string& path : imports) {
      const std::string folder = dir + "/window" + std::to_string(n++);
      QDir().mkpath(QString::fromStdString(folder));
      runs.push_back({path, {self, "--one", path, file, folder}});
    }
    for (const auto& [path, command] : runs) {
      Run run = Measure(command, log);
      // The scratch folder's name says nothing.
      for (std::size_t at; (at = run.outcome.find(dir + "/")) != std::string::npos;) run.outcome.erase(at, dir.size() + 1);
      std::printf("| %s | %zu | %s | %.2f | %.0f | %s |\n", input.name.c_str(), input.bytes.size(), path.c_str(),
                  run.cpu, run.peakMb, run.outcome.c_str());
      std::fflush(stdout);
      if (run.cpu >= dearest.cpu) dearest = run, dearestName = input.name + " " + path;
      if (run.peakMb >= largest.peakMb) largest = run, largestName = input.name + " " + path;
    }
  }
  std::printf("\ndearest: %s, %.2f s of CPU\nlargest: %s, %.0f MB\n", dearestName.c_str(), dearest.cpu,
              largestName.c_str(), largest.peakMb);
  return 0;
}
