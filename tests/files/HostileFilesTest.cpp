// Damaged and hostile files end to end: small fixtures holding not-a-number,
// infinite and huge coordinates, angles of 1e13 to 1e308, a start far below
// -2 pi, huge radii and the shared hostile figures (texts of control
// characters among them), read by each reader of the program, then sent through
// every output. Each output must come back (a watchdog ends the run with the
// row's name on a hang) and write only what its readers take: our own readers,
// ezdxf, qpdf and hp2xx.

#include "commands/move/ClipWork.h"
#include "common/DrawingWindowFixture.h"
#include "common/HostileFigures.h"
#include "common/HostileFiles.h"
#include "common/JwwWriter.h"
#include "common/PrintedSheet.h"
#include "common/TestSupport.h"
#include "common/Watchdog.h"
#include "core/Child.h"
#include "core/Settings.h"
#include "core/input/Command.h"
#include "core/geometry/Geometry.h"
#include "core/model/Drawing.h"
#include "core/model/ElementStore.h"
#include "core/model/SymbolFile.h"
#include "core/view/Repaint.h"
#include "files/DrawingFile.h"
#include "files/cadkit/CadFormats.h"
#include "files/cadkit/CadKit.h"
#include "files/import/CadImport.h"
#include "files/DxfImport.h"
#include "files/dxf/DxfWriter.h"
#include "files/viewer/CADPanel.h"
#include "files/exchange/Bmi.h"
#include "files/exchange/BmiDouble.h"
#include "files/exchange/NcProgram.h"
#include "output/pdf/PdfExport.h"
#include "output/plot/PlotFile.h"
#include "platform/Dialogs.h"

#include <QImage>
#include <QPainter>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <tuple>
#include <vector>

namespace korvo {
namespace {

// Quiet NaN: every ordered comparison with it is false, so it slips past any range check built
// only from comparisons. The elements below put it into coordinates, angles, rotations and scales.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();


// Searches the PATH with QStandardPaths::findExecutable; an empty result means the tool is absent.
// Pdf and Plot then skip their outside checks, except on CI, where an absent tool is reported as a
// problem.
bool Have(const char* program) { return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty(); }

// A number token as a reader takes it: finite and within the limit.
bool FiniteNumber(std::string_view token, double limit, double& value) {
  // std::from_chars does not take a leading '+', so it is dropped first: "+1.5" is read as "1.5".
  if (!token.empty() && token.front() == '+') token.remove_prefix(1);
  // from_chars reads "nan" and "inf" as well, and then std::isfinite rejects them. The end check
  // rejects trailing text, such as "1.5x", which parses only as far as "1.5".
  const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
  // "1e309" fails as out of range. "3.5" passes with a limit of 32767. "40000" reads cleanly but
  // fails that limit.
  return ec == std::errc() && end == token.data() + token.size() && std::isfinite(value) &&
         std::fabs(value) <= limit;
}

// Readers and outputs are member functions, so the test below can pair each reader with each
// output through member pointers.
class HostileFilesTest : public test::ProgramFolderTest {
 public:
  // The folders and the symbol file are made before any reader runs, because the symbol inserts in
  // AddHostileElements name "H.KVS" from SymbolFolder. RegisterClipSubFunctions runs here so the
  // copy and paste that FromWorkFile starts are in place.
  void SetUp() override {
    ProgramFolderTest::SetUp();
    // Raw and RawFloats write at ElementCount with no capacity check. The store must therefore
    // hold every element that AddHostileElements adds, shared hostile figures included.
    ElementCapacity = 400;
    TextPoolCapacity = 120;
    Scale = 1.0;
    PaperSize = 3;
    test::SetDefaultAttributes();
    test::SetAnnotationDefaults();
    dialog_seam::Clear();
    SymbolFolder = Path("SYMBOL/");
    TitleFolder = Path("TITLE/");
    DimShowChecked = TextShowChecked = true;
    RegisterClipSubFunctions();
    for (const char* folder : {"IN", "OUT", "WORK"}) QDir().mkpath(QString::fromStdString(Path(folder)));
    WriteHostileSymbol();
  }

  // FormResize runs before the window is returned, so every reader and output starts from a window
  // already laid out at 400 by 300.
  static std::unique_ptr<TChildForm> NewWindow() {
    auto w = test::NewPagedWindow(400, 300);
    w->FormResize();
    return w;
  }

  // One element straight into the store, as a damaged file leaves it.
  static void Raw(TDrawing* d, std::int32_t kind, std::initializer_list<double> values) {
    // The post-increment makes i the old count, so each call fills the next free slot. The header
    // and record start zeroed, and each value then fills double slots from 0 in order. For
    // example, an arc's {0, 0, 10, start, end} gives centre x, centre y, radius, start angle and
    // end angle. esDisplayed lets repaint and every output take the element up.
    const std::int32_t i = d->ElementCount++;
    ElementHeader h{};
    h.SetKind(std::uint8_t(kind));
    h.SetPen(1);
    ElementData r{};
    int slot = 0;
    for (double v : values) r.SetDouble(slot++, v);
    d->ElementHeaders[i] = h;
    d->ElementRecords[i] = r;
    d->ElementStates[i] = esDisplayed;
  }
  // Floats fill slots from 0. Each pair in ints writes a value to its own slot index, so {10,
  // text} puts the pool text's index at slot 10. Count and continuation go into the header; the
  // curve is given 4 and the hatch 2.
  static void RawFloats(TDrawing* d, std::int32_t kind, std::initializer_list<float> values,
                        std::initializer_list<std::pair<int, std::int32_t>> ints, int count = 0, int continues = 0) {
    const std::int32_t i = d->ElementCount++;
    ElementHeader h{};
    h.SetKind(std::uint8_t(kind));
    h.SetPen(2);
    h.SetCount(count);
    h.SetContinuation(continues);
    ElementData r{};
    int slot = 0;
    for (float v : values) r.SetFloat(slot++, v);
    for (const auto& [at, v] : ints) r.SetInt(at, v);
    d->ElementHeaders[i] = h;
    d->ElementRecords[i] = r;
    d->ElementStates[i] = esDisplayed;
  }

  // Every figure, dimension and note with the numbers damaged files carry.
  static void AddHostileElements(TDrawing* d) {
    // Float NaN and infinity, together with 3e38f just under the float maximum, are used for the
    // float-stored elements.
    const float fnan = std::numeric_limits<float>::quiet_NaN();
    const float finf = std::numeric_limits<float>::infinity();
    // Points, lines and circles with NaN, infinite and 1e308 values. Each row has one hostile
    // number, so one bad value is checked at a time.
    Raw(d, ekPoint, {kNaN, 0});
    Raw(d, ekPoint, {kInf, -kInf});
    Raw(d, ekPoint, {1e308, -1e308});
    Raw(d, ekLine, {1e308, 0, -1e308, 0});
    Raw(d, ekLine, {kNaN, 0, 10, 10});
    Raw(d, ekLine, {0, 0, kInf, 5});
    Raw(d, ekCircle, {0, 0, 1e308, 0, kTwoPi});
    Raw(d, ekCircle, {kNaN, 0, 5, 0, kTwoPi});
    Raw(d, ekCircle, {0, 0, kInf, 0, kTwoPi});
    // At 1e20 one double step is 16384, so reducing the angle by 2 pi loses every digit. A span
    // from 1e20 to 2e20 radians is about 1.6e19 turns, which is the hang the watchdog guards
    // against.
    for (const auto& [start, end] : std::initializer_list<std::pair<double, double>>{
             {1e13, 1e13 + 1}, {1e20, 2e20}, {kNaN, 1}, {0, kNaN}, {-1e6, -1e6 + 1}, {-1e15, -1e15 + 3},
             {-kInf, kInf}})
      Raw(d, ekArc, {0, 0, 10, start, end});
    Raw(d, ekArc, {0, 0, 10, -1e6, 0.5});  // many turns below zero up to a point across the paper's edge
    // A finite but enormous radius on a one-radian arc.
    Raw(d, ekArc, {0, 0, 1e300, 0, 1});
    // Both the centre and the angles sit near -1e6, so large values are tested in position and in
    // angle together.
    Raw(d, ekArc, {-1e6, 0, 20, -1e6, -1e6 + 1});
    for (const auto& [start, end] : std::initializer_list<std::pair<double, double>>{
             {1e13, 1e13 + 1}, {1e20, 2e20}, {kNaN, 1}, {-1e6, -1e6 + 1}})
      Raw(d, ekEllipse, {0, 0, 0, 10, 5, start, end});
    // The rotation is damaged instead of the parameters.
    Raw(d, ekEllipse, {0, 0, 1e20, 10, 5, 0, 1});
    Raw(d, ekEllipse, {0, 0, kNaN, 10, 5, 0, kTwoPi});
    // Both axes are 1e308.
    Raw(d, ekEllipse, {0, 0, 0, 1e308, 1e308, 0, kTwoPi});
    RawFloats(d, ekCurve, {0, fnan, 1, 3e38f, 2, finf, 3, 4}, {}, 4);
    RawFloats(d, ekHatch, {fnan, 0, 0, 0, 0, finf, 0, 0, 10, 10, 0, 0, 3e38f, 10, 0, 0}, {}, 2);
    // Every dimension and note below points at this one pool text.
    const std::int32_t text = AddPoolText(d, "X");
    // In float, 1e13f + 1 equals 1e13f, because the float step there is about 1.05e6. The first
    // row is therefore a zero span at a huge angle. -1e6f + 1 stays distinct, because the float
    // step at 1e6 is 0.0625.
    for (const auto& [a1, a2] : std::initializer_list<std::pair<float, float>>{
             {1e13f, 1e13f + 1}, {1e13f, 0.5f}, {1e20f, 2e20f}, {fnan, 1}, {-1e6f, -1e6f + 1}})
      RawFloats(d, ekDimAngle, {5, 5, 0, 0, a1, a2, 10, 10}, {{10, text}, {11, -1}, {12, -1}});
    RawFloats(d, ekDimLinear, {fnan, 5, 0, 0, finf, 0, 0, 1}, {{10, text}, {11, -1}, {12, -1}});
    RawFloats(d, ekDimRadius, {5, 5, 0, 0, 3e38f, 0}, {{8, text}, {9, -1}, {10, -1}});
    RawFloats(d, ekNote, {fnan, 0, 0, 3.5f}, {{4, text}});
    RawFloats(d, ekNote, {0, 0, 1e20f, 3.5f}, {{4, text}});
    RawFloats(d, ekNote, {1e30f, 1e30f, 0, 3.5f}, {{4, text}});
    // Inserts of a symbol file with the same numbers, turned, scaled and placed beyond range.
    const std::int32_t name = AddPoolText(d, "H.KVS");
    // The rows test a plain insert, then a huge rotation, then a scale of 1e308, then a NaN
    // position, then a position of 1e308 with an infinite rotation.
    for (const auto& [x, angle, scale] : std::initializer_list<std::tuple<double, double, double>>{
             {0, 0, 1}, {0, 1e20, 1}, {0, 0, 1e308}, {kNaN, 0, 1}, {1e308, kInf, 1}}) {
      Raw(d, ekSymbol, {x, 0, angle, scale});
      // Raw starts from a zeroed record, so the name slot can only be set after it, on the element
      // it just added.
      d->ElementRecords[d->ElementCount - 1].SetInt(kSymbolNameSlot, name);
    }
    // The shared hostile figures come last, including texts of control characters.
    for (const test::HostileFigure& row : test::kHostileFigures) test::AppendHostileFigure(d, row);
  }

  // The inserts above resolve this symbol file, so it holds hostile parts of its own.
  void WriteHostileSymbol() const { WriteFile("SYMBOL/H.KVS", EncodeSymbolFile(test::HostileSymbolParts())); }

  // ---- readers: each leaves a drawing window holding what its file gave ----

  std::unique_ptr<TChildForm> FromDrawingFile() {
    // The source window only serves to write the file. The returned window holds what LoadDrawing
    // made of it, so it is the loader that is tested.
    auto src = NewWindow();
    AddHostileElements(src.get());
    EXPECT_TRUE(WriteDrawingFile(src.get(), Path("IN/H.DG4")));
    auto w = NewWindow();
    EXPECT_TRUE(LoadDrawing(w.get(), Path("IN/H.DG4"), false));
    return w;
  }

  // The elements copied to the work file in one window, pasted in another.
  std::unique_ptr<TChildForm> FromWorkFile() {
    auto src = NewWindow();
    AddHostileElements(src.get());
    // The answer is queued before the copy starts, so it is waiting when the copy asks.
    dialog_seam::Push(int(mrYes));  // nothing trapped: copy everything
    StartSubFunction(src.get(), sfCopy);
    // The copy and the paste both take their point at the origin.
    CursorX = CursorY = 0;
    RouteEvent(src.get(), cePoint);
    auto w = NewWindow();
    StartSubFunction(w.get(), sfPaste);
    CursorX = CursorY = 0;
    RouteEvent(w.get(), cePoint);
    return w;
  }

  std::unique_ptr<TChildForm> FromBmi() {
    // The window is returned even if the read fails, so the outputs still run on whatever the read
    // left behind.
    WriteFile("IN/H.BMI", test::HostileBmi());
    auto w = NewWindow();
    EXPECT_TRUE(ReadBmiInto(w.get(), Path("IN/H.BMI")));
    return w;
  }

  std::unique_ptr<TChildForm> FromBmw() {
    WriteFile("IN/H.BMW", test::HostileBmw());
    auto w = NewWindow();
    EXPECT_TRUE(ReadBmiDoubleInto(w.get(), Path("IN/H.BMW")));
    return w;
  }

  std::unique_ptr<TChildForm> FromNc() {
    WriteFile("IN/H.NC", test::HostileNc());
    auto w = NewWindow();
    EXPECT_TRUE(ReadNcProgram(w.get(), Path("IN/H.NC")));
    return w;
  }

  // Through the viewer's own DXF reader, as the interchange menu's import.
  std::unique_ptr<TChildForm> FromDxfViewer() {
    // The error is not checked here. A damaged file is expected to bring complaints, and only the
    // outputs of what was read are tested.
    WriteFile("IN/H.DXF", test::HostileDxf());
    TCADPanel panel;
    std::string error;
    panel.ReadDXF(Path("IN/H.DXF"), error);
    auto w = NewWindow();
    ImportPanelRecords(w.get(), panel, false);
    return w;
  }

  // Through the CAD-import layer, as the rescue import.
  std::unique_ptr<TChildForm> FromDxfCadKit() {
    WriteFile("IN/H.DXF", test::HostileDxf());
    auto w = NewWindow();
    ImportCadPicture(w.get(), Path("IN/H.DXF"), false);
    return w;
  }

  // A Jw_cad drawing of the same kind of values at the largest group scale,
  // through the JWW import with its layers on their pages.
  std::unique_ptr<TChildForm> FromJww() {
    WriteFile("IN/H.JWW", test::HostileJww());
    auto w = NewWindow();
    ImportCadPicture(w.get(), Path("IN/H.JWW"), true);
    return w;
  }

  // ---- outputs: "" when the output is sound, else what is wrong ----

  static std::string Repaint(TChildForm* w) {
    // Returns nothing to compare. Only the fact that painting returns (under the watchdog) is
    // tested.
    RepaintDrawing(w, true);
    return {};
  }

  static std::string Print(TChildForm* w) {
    QImage image(594, 420, QImage::Format_RGB32);
    image.fill(Qt::white);
    test::PrintSheet(w, &image, 0.2);
    return {};
  }

  std::string SaveAndReload(TChildForm* w) {
    // The element counts must match: 38 elements read back from 40 gives "read back 38 of 40".
    const std::string path = Path("OUT/H.DG4");
    if (!WriteDrawingFile(w, path)) return "not saved";
    auto back = NewWindow();
    if (!ReadDrawing(back.get(), path)) return "not read back";
    if (back->ElementCount != w->ElementCount)
      return "read back " + std::to_string(back->ElementCount) + " of " + std::to_string(w->ElementCount);
    return {};
  }

  // Every number of the file finite and in a form DXF readers take; read
  // back by both our readers and by ezdxf's audit.
  std::string Dxf(TChildForm* w) {
    DxfOptions options;
    // AllPages exports every page, so no hostile element is left out of the check.
    options.AllPages = true;
    const std::string text = DxfFileText(w, options);
    std::string problems;
    std::istringstream lines(text);
    // DXF text alternates a group-code line with a value line. A trailing '\r' is stripped so CRLF
    // output parses the same way.
    for (std::string code, value; std::getline(lines, code) && std::getline(lines, value);) {
      if (!code.empty() && code.back() == '\r') code.pop_back();
      if (!value.empty() && value.back() == '\r') value.pop_back();
      const int group = std::atoi(code.c_str());
      // These group ranges hold floating-point values in DXF. Only their values are checked for
      // finiteness.
      const bool real = (group >= 10 && group <= 59) || (group >= 110 && group <= 149) ||
                        (group >= 210 && group <= 239) || (group >= 1010 && group <= 1059);
      double v = 0;
      // Leading spaces are skipped. If the value is all spaces it is kept whole, and then fails
      // FiniteNumber.
      const std::string number = value.substr(value.find_first_not_of(' ') == std::string::npos
                                                  ? 0
                                                  : value.find_first_not_of(' '));
      // The limit is the largest double, so only syntax and finiteness count. A value longer than
      // 40 characters is flagged even if it is a number.
      if (real && (!FiniteNumber(number, std::numeric_limits<double>::max(), v) || number.size() > 40))
        problems += "group " + code + " \"" + value + "\"; ";
    }
    const std::string path = Path("OUT/H.DXF");
    WriteFile("OUT/H.DXF", text);
    TCADPanel panel;
    std::string error;
    panel.ReadDXF(path, error);
    if (!error.empty()) problems += "viewer reader: " + error + "; ";
    const cadkit::CadLoad load = cadkit::LoadDxf(path);
    if (!load.ok) problems += "CAD-import reader: " + load.reason + "; ";
    const QString python = test::SystemPython3();
    // Locally a missing python3 is skipped; on CI it fails the output.
    if (python.isEmpty() && test::OnCi()) problems += "python3 is not installed; ";
    if (!python.isEmpty()) {
      int code = 0;
      // sys.exit with a string prints the string and exits with code 1, so an audit error shows up
      // both in code and in out.
      const std::string out = test::RunTool(python,
                                            {"-c",
                                             "import sys, ezdxf\n"
                                             "doc = ezdxf.readfile(sys.argv[1])\n"
                                             "if doc.audit().has_errors: sys.exit('audit errors')\n",
                                             QString::fromStdString(path)},
                                            code)
                                  .value_or("did not start");
      // A missing ezdxf module is forgiven locally but not on CI. Any other failure always counts.
      if (code != 0 && (out.find("No module named 'ezdxf'") == std::string::npos || test::OnCi()))
        problems += "ezdxf: " + out;
    }
    return problems;
  }

  // qpdf checks the file; no number of the content is out of a PDF reader's range.
  std::string Pdf(TChildForm* w) {
    unsigned long error = 0;
    const std::optional<std::string> bytes = PdfDocumentBytes(w, error);
    if (!bytes) return "libharu error " + std::to_string(error);
    // The PDF is built before this check, so libharu errors are caught even without qpdf.
    if (!Have("qpdf")) return test::OnCi() ? "qpdf is not installed" : std::string();
    WriteFile("OUT/H.PDF", *bytes);
    int code = 0;
    const std::string check =
        test::RunTool("qpdf", {"--check", QString::fromStdString(Path("OUT/H.PDF"))}, code).value_or("did not start");
    if (code != 0) return "qpdf --check: " + check;
    // --qdf writes the streams out as plain text, so the content operators can be read line by
    // line below.
    test::RunTool("qpdf", {"--qdf", "--object-streams=disable", QString::fromStdString(Path("OUT/H.PDF")),
                 QString::fromStdString(Path("OUT/H.QDF"))},
        code);
    std::string problems;
    std::istringstream plain(ReadFile("OUT/H.QDF"));
    bool inStream = false;
    // Only lines between "stream" and "endstream" are scanned, so object numbers and offsets
    // outside streams are never checked.
    for (std::string line; std::getline(plain, line);) {
      if (line == "stream") inStream = true;
      else if (line == "endstream") inStream = false;
      else if (inStream) {
        std::istringstream tokens(line);
        for (std::string t; tokens >> t;) {
          double v = 0;
          // Only tokens made entirely of digits, '.', '+' and '-' count as numbers. The text forms
          // of NaN and infinity are caught separately on the next line.
          const bool numeric = t.find_first_not_of("0123456789.+-") == std::string::npos;
          const bool odd = t == "nan" || t == "-nan" || t == "inf" || t == "-inf";
          // 32767 is the bound for every numeric content token, so "40000" is reported along with
          // the line it appears in.
          if (odd || (numeric && !FiniteNumber(t, 32767.0, v))) problems += t + " in \"" + line + "\"; ";
        }
      }
    }
    return problems;
  }

  // Plot files of numbers within the plotter's range in each command set;
  // hp2xx reads the HP-GL one without ignoring a command.
  std::string Plot(TChildForm* w) {
    std::string problems, bytes;
    for (const char* set : {"GP-GL", "IP-M", "HP-GL"}) {
      // Each definition names one command set and gives LT for the line-type entries. HP-GL comes
      // last, so bytes holds the HP-GL file when the loop ends, and that is the file later given
      // to hp2xx.
      const PlotterDefinition def =
          ParsePlotterDefinition(std::string("#COMMAND=") + set + "\n#LLT0=LT;\n#CLT0=LT;\n");
      bytes = PlotFileBytes(w, def);
      // Static so the pattern is compiled once. It matches numbers with optional exponents, and
      // nan or inf in any case.
      static const QRegularExpression numbers(QStringLiteral("[-+]?[0-9.]+(e[-+]?[0-9]+)?|nan|inf"),
                                              QRegularExpression::CaseInsensitiveOption);
      auto it = numbers.globalMatch(QString::fromLatin1(bytes.data(), qsizetype(bytes.size())));
      while (it.hasNext()) {
        const std::string t = it.next().captured().toStdString();
        double v = 0;
        // Every matched number must be finite and within ±8388607; the command set is named in the
        // message.
        if (!FiniteNumber(t, 8388607.0, v)) problems += std::string(set) + ": " + t + "; ";
      }
    }
    // hp2xx would walk numbers out of range for ages.
    if (!Have("hp2xx") && test::OnCi()) return problems + "hp2xx is not installed";
    if (!problems.empty() || !Have("hp2xx")) return problems;
    WriteFile("OUT/H.GL", bytes);
    int code = 0;
    // -l sends hp2xx's log to H.LOG, which is the only result read back. The exit code is not
    // consulted.
    test::RunTool("hp2xx", {"-m", "eps", "-t", "-l", QString::fromStdString(Path("OUT/H.LOG")), "-f",
                  QString::fromStdString(Path("OUT/H.EPS")), QString::fromStdString(Path("OUT/H.GL"))},
        code);
    const std::string log = ReadFile("OUT/H.LOG");
    // The run passes only when the log reports zero ignored commands.
    if (log.find("HPGL command(s) ignored: 0\n") == std::string::npos) problems += "hp2xx: " + log;
    return problems;
  }

  // The open dialog's preview: the drawing saved, read by the viewer's
  // drawing reader, fitted and painted.
  std::string Preview(TChildForm* w) {
    const std::string path = Path("OUT/P.DG4");
    if (!WriteDrawingFile(w, path)) return "not saved";
    TCADPanel panel;
    panel.resize(300, 200);
    // ReadDG4's error text becomes the result, so a preview read that complains fails the output.
    // Fitting and painting only have to return.
    const std::string error = panel.ReadDG4(path, false);
    panel.AutoScale();
    QImage image(panel.size(), QImage::Format_RGB32);
    QPainter painter(&image);
    panel.Render(painter);
    return error;
  }

  std::string Bmi(TChildForm* w) {
    // Each form is written, then read into a fresh window. A failed read is a problem, and so is
    // every dialog raised during the read.
    std::string problems;
    const struct {
      std::string text;
      const char* name;
      bool (*read)(TDrawing*, const std::string&);
    } forms[] = {{EncodeBmi(w), "OUT/H.BMI", ReadBmiInto}, {EncodeBmiDouble(w), "OUT/H.BMW", ReadBmiDoubleInto}};
    for (const auto& f : forms) {
      WriteFile(f.name, f.text);
      auto back = NewWindow();
      // Dialogs recorded before the read are skipped, so only those raised by this read are
      // reported.
      const std::size_t shown = dialog_seam::Shown().size();
      const bool read = f.read(back.get(), Path(f.name));
      if (!read) problems += std::string(f.name) + " not read back; ";
      for (std::size_t k = shown; k < dialog_seam::Shown().size(); ++k)
        problems += std::string(f.name) + ": " + dialog_seam::Shown()[k].text.toStdString() + "; ";
    }
    return problems;
  }
};

using Reader = std::unique_ptr<TChildForm> (HostileFilesTest::*)();
using Output = std::string (HostileFilesTest::*)(TChildForm*);

// Each of the eight readers feeds all eight outputs, so every reader-output pair runs once.
TEST_F(HostileFilesTest, EveryReaderThenEveryOutput) {
  const struct {
    const char* name;
    Reader read;
  } readers[] = {
      {"drawing file", &HostileFilesTest::FromDrawingFile},
      {"work file", &HostileFilesTest::FromWorkFile},
      {"BMI", &HostileFilesTest::FromBmi},
      {"BMW", &HostileFilesTest::FromBmw},
      {"NC", &HostileFilesTest::FromNc},
      {"DXF by the viewer", &HostileFilesTest::FromDxfViewer},
      {"DXF by the CAD-import layer", &HostileFilesTest::FromDxfCadKit},
      {"JWW", &HostileFilesTest::FromJww},
  };
  const struct {
    const char* name;
    // A std::function taking the fixture as its first argument can hold either a member pointer or
    // a lambda around a static member, so both kinds share one table.
    std::function<std::string(HostileFilesTest*, TChildForm*)> write;
  } outputs[] = {
      {"repaint", [](HostileFilesTest*, TChildForm* w) { return Repaint(w); }},
      {"print", [](HostileFilesTest*, TChildForm* w) { return Print(w); }},
      {"save and reload", &HostileFilesTest::SaveAndReload},
      {"preview", &HostileFilesTest::Preview},
      {"BMI", &HostileFilesTest::Bmi},
      {"DXF", &HostileFilesTest::Dxf},
      {"PDF", &HostileFilesTest::Pdf},
      {"plot", &HostileFilesTest::Plot},
  };
  // The read has its own scope, so its watchdog ends before the outputs start. A hang is then
  // named either as the read or as one "reader -> output" pair.
  for (const auto& r : readers) {
    std::unique_ptr<TChildForm> w;
    {
      Watchdog dog(std::string(r.name) + " read", std::chrono::seconds(60));
      w = (this->*r.read)();
    }
    ASSERT_TRUE(w) << r.name;
    // A reader that gives nothing would let every output pass without testing anything.
    EXPECT_GT(w->ElementCount, 0) << r.name << ": the file gave nothing to send on";
    for (const auto& o : outputs) {
      // Dialog state is cleared before each output, so what one output raises does not carry into
      // the next.
      dialog_seam::Clear();
      Watchdog dog(std::string(r.name) + " -> " + o.name, std::chrono::seconds(60));
      // The same window goes through every output in table order. An empty string means sound, and
      // anything else is the output's list of problems.
      EXPECT_EQ(o.write(this, w.get()), "") << r.name << " -> " << o.name;
    }
  }
}

}  // namespace
}  // namespace korvo
