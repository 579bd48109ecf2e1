#include "fuzz/FuzzHarness.h"

#include "core/Child.h"
#include "core/Settings.h"
#include "core/model/ElementStore.h"
#include "core/model/TitleFrame.h"
#include "core/view/FigureEmitter.h"
#include "core/view/Pens.h"
#include "core/view/Repaint.h"
#include "files/GrownStore.h"
#include "files/DxfImport.h"
#include "files/dxf/DxfWriter.h"
#include "files/exchange/Bmi.h"
#include "files/exchange/BmiDouble.h"
#include "files/viewer/CADPanel.h"
#include "output/PrintCanvas.h"
#include "output/PrintRender.h"
#include "output/plot/PlotFile.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "shell/SettingsFile.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <memory>
#include <numbers>

namespace korvo::fuzz {

namespace {

QApplication* app = nullptr;
QTemporaryDir* folder = nullptr;
std::string folderPath;
TChildForm* window = nullptr;
TCADPanel* panel = nullptr;

}  // namespace

void RestoreSettings() {
  // A settings file that is not there gives the defaults.
  LoadSettings(IniFile(folderPath + "none.ini"));
  FixStartValues();
  SymbolFolder = folderPath + kSymbolDir;
  TitleFolder = folderPath + kTitleDir;
  SetFixedPaletteColors();
  ApplyPaletteSettings();
}

void Start(int* argc, char*** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  app = new QApplication(*argc, *argv);
  std::setlocale(LC_NUMERIC, "C");
  // No person at the keyboard: every box takes its default answer.
  dialog_seam::SetTestMode(true);
  // scripts/fuzz gives a folder in memory, which it removes after the run:
  // every settings write is synced to disk, and a fault ends the run at once.
  if (const char* given = std::getenv("KORVO_FUZZ_FOLDER"); given && *given) {
    folderPath = std::string(given) + "/";
  } else {
    folder = new QTemporaryDir;
    folderPath = folder->path().toStdString() + "/";
  }
  ProgramFolder = folderPath;
  for (const char* sub : {kWorkDir, kDrawDir, kSymbolDir, kTitleDir, kPlotterDir})
    QDir().mkpath(QString::fromStdString(folderPath + sub));
  RestoreSettings();
  DimShowChecked = TextShowChecked = true;
  window = new TChildForm;
  window->resize(400, 300);
  window->FormResize();
  panel = new TCADPanel;
  panel->resize(300, 200);
}

TCADPanel& Panel() {
  panel->Clear();
  return *panel;
}

void PaintPanel() {
  panel->AutoScale();
  QImage image(panel->size(), QImage::Format_RGB32);
  QPainter painter(&image);
  panel->Render(painter);
}

const std::string& Folder() { return folderPath; }

TChildForm* FreshWindow() {
  dialog_seam::Clear();
  ClearImportLayers();
  window->ClearDocument();
  InitPage(window, 0);
  window->ViewOffsetX = window->ViewOffsetY = 0;
  window->ViewScale = 1.0;
  return window;
}

std::string WriteInput(const std::string& relative, std::string_view bytes) {
  const std::string path = folderPath + relative;
  QFile file(QString::fromStdString(path));
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes.data(), qint64(bytes.size()));
  return path;
}

void AddSampleElements(TDrawing* d) {
  AppendPoint(d, false, 5, 5);
  AppendLine(d, false, 0, 0, 100, 50);
  AppendCircle(d, false, 50, 50, 20);
  AppendArc(d, false, 80, 20, 15, 0.5, 2.5);
  AppendEllipse(d, false, {120, 60, 0.3, 30, 10, 0, 2 * std::numbers::pi});
  const float cx[] = {0, 20, 40, 60}, cy[] = {80, 100, 80, 100};
  AppendCurve(d, false, cx, cy, 4);
  const std::int32_t text = AddPoolText(d, "ABC");
  ElementData note{};
  for (int slot = 0; slot < 4; ++slot) note.SetFloat(slot, std::array<float, 4>{10, 120, 0.2f, 3.5f}[slot]);
  note.SetInt(4, text);
  AppendNote(d, false, ekNote, note);
  ElementData dim{};
  const float linear[] = {0, -10, 0, 0, 100, 0, 0, 1};
  for (int slot = 0; slot < 8; ++slot) dim.SetFloat(slot, linear[slot]);
  dim.SetInt(10, text);
  dim.SetInt(11, -1);
  dim.SetInt(12, -1);
  AppendDimension(d, false, ekDimLinear, dim);
  AppendSymbol(d, false, "FUZZ.KVS", 150, 20, 0.5, 2);
}

void FillAsConverter(const std::function<bool(TChildForm*)>& fill, std::uint64_t fileBytes,
                     std::int64_t elements) {
  // The window's store is the program's Memory setting, as the converter
  // starts; the store gives the setting back.
  FillOwnStore(fill, ConverterCapacity(ElementCapacity, fileBytes, elements));
  dialog_seam::Clear();
}

namespace {

void Print(TChildForm* w) {
  QImage image(297, 210, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.scale(0.1, 0.1);
  PainterPrintCanvas canvas(&painter);
  PrintRenderContext ctx;
  ctx.CanvasUnit = 0.1;
  ctx.AllPages = false;
  BindSheet(ctx, w, w->CurrentPage, 2970, 2100, &canvas);
  PrintDrawPage(ctx);
  canvas.Flush();
}

}  // namespace

void SendToOutputs(TChildForm* w) {
  // The read filled the program's own store, and the import painted all of
  // it. The outputs take its first kOutputPieces, whole chains only: each of
  // the six walks every element, and under the sanitizers a full store of
  // 320,000 lines through them all costs some 3.5 s of an input's 5 s by its
  // volume alone; a curve record, eight points of twenty chords each, costs
  // what 160 lines do. What an output could fault on lies in an element's own
  // values, which a fuzzed file puts among its first elements as readily as
  // later; the elements past these are read and painted, not written.
  const std::int32_t read = w->ElementCount;
  std::int32_t shown = 0;
  for (std::int64_t pieces = 0; shown < read && pieces < kOutputPieces; ++shown) {
    const ElementHeader& h = w->ElementHeaders[shown];
    pieces += h.Kind() == ekCurve ? std::int64_t(h.Count()) * kCurveChordsPerSpan : 1;
  }
  while (shown > 0 && w->ElementHeaders[shown - 1].Continues()) --shown;
  w->ElementCount = shown;
  RepaintDrawing(w, true);
  Print(w);
  DxfOptions options;
  options.AllPages = true;
  DxfFileText(w, options);
  EncodeBmi(w);
  EncodeBmiDouble(w);
  // One command set an input, taken in turn by the drawing's size.
  const char* sets[] = {"GP-GL", "IP-M", "HP-GL"};
  const std::string set = sets[std::size_t(w->ElementCount) % 3];
  PlotFileBytes(w, ParsePlotterDefinition("#COMMAND=" + set + "\n#LLT0=LT;\n#CLT0=LT;\n"));
  w->ElementCount = read;
  dialog_seam::Clear();
}

}  // namespace korvo::fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  korvo::fuzz::Start(argc, argv);
  return 0;
}
