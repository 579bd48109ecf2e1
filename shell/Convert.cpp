#include "shell/Convert.h"

#include "core/Child.h"
#include "core/Settings.h"
#include "core/ShellLink.h"
#include "core/geometry/ArcExtent.h"
#include "core/model/ElementSlots.h"
#include "core/model/ElementStore.h"
#include "core/model/TitleFrame.h"
#include "core/view/AnnotationPainters.h"
#include "core/view/DimensionPainters.h"
#include "core/view/FigureEmitter.h"
#include "core/view/GeometrySink.h"
#include "core/view/SheetWalk.h"
#include "core/view/ViewFit.h"
#include "files/DrawingFile.h"
#include "files/GrownStore.h"
#include "files/cadkit/CadFormats.h"
#include "files/cadkit/CadKit.h"
#include "files/import/CadImport.h"
#include "files/DxfImport.h"
#include "files/dxf/DxfWriter.h"
#include "files/import/CadWalk.h"
#include "files/import/ImportLayers.h"
#include "files/import/ImportNotice.h"
#include "files/viewer/PanelSink.h"
#include "files/exchange/Bmi.h"
#include "files/exchange/BmiDouble.h"
#include "files/exchange/ExchangeCommon.h"
#include "files/exchange/NcProgram.h"
#include "files/viewer/CADPanel.h"
#include "output/pdf/PdfExport.h"
#include "output/plot/PlotFile.h"
#include "platform/Dialogs.h"
#include "platform/BigBlocks.h"
#include "platform/HeapThresholds.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeFile.h"
#include "platform/Sjis.h"
#include "platform/SjisLead.h"
#include "shell/About.h"
#include "shell/Application.h"
#include "shell/SettingsFile.h"
#include "shell/ShippedParts.h"


#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace korvo {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

void Print(std::FILE* to, const QString& text) { std::fputs(text.toUtf8().constData(), to); }

// A text about a file given on the command line, after its name in the
// bytes the user gave, which need not be UTF-8.
void PrintAbout(std::FILE* to, const std::string& path, const QString& text) {
  std::fwrite(path.data(), 1, path.size(), to);
  Print(to, ": " + text);
}

// What the boxes of a step told, on standard error, each after the name of
// the file it is about; true when none of them told of a fault.
bool SayTold(const std::string& path) {
  const dialog_console::Told told = dialog_console::Take();
  const QString name = QString::fromStdString(path);
  for (QString text : told.texts) {
    // A box that names the file on its first line names it once here.
    if (text.startsWith(name + '\n')) text.remove(0, name.size() + 1);
    PrintAbout(stderr, path, text.replace('\n', QStringLiteral("\n  ")) + "\n");
  }
  return told.faults == 0;
}

// A file whose reading or writing wanted more memory than there was: that
// pair fails, told after what its step told before.
void SayOutOfMemory(const std::string& path) {
  WarningBox(U(kNoMemoryText));
  SayTold(path);
}

// ---- inputs ----

// Fills a fresh drawing from what was read; false when the drawing did not
// take all of it (said why).
using Fill = std::function<bool(TChildForm*)>;

struct Input {
  Fill fill;
  // What the fill needs of a store, its texts' room included, where the
  // input knows it (0: not known): the store is made for that, within the
  // converter's, instead of the window's size (a store of the window's size
  // costs a small file's conversion more than its read).
  std::int64_t needed = 0;
  InputTraits traits;
};

// Reads an input of `bytes` once; nothing when it cannot be read (said why).
// layers: the output keeps layers, so a DXF or DWG file spreads its layers
// over pages as DXF読込み does when asked to; otherwise they come on one page.
using Read = std::function<std::optional<Input>(const std::string& path, bool layers, std::uint64_t bytes)>;

// A file whose figures take more work than its bound: no output.
void SayTooMuch() { WarningBox(U("図形が多すぎるため書き出していません。")); }

// A drawing that took no more, told by what filled: its elements, or its
// text pool (three tenths of them); raising Memory takes more of either.
void WarnFull(TDrawing* w) {
  if (!StoreFull(w) && PoolRoom(w) <= 0) WarningBox(U("データ量が設定値を超えました (文字列の領域が一杯です)"));
  else WarnCapacity(w);
}

bool FilledSomething(TChildForm* w, const std::string& path, const ImportLeftOut& leftOut) {
  if (w->ElementCount > 0) return true;
  SayNothingImported(QString::fromStdString(path), leftOut);
  return false;
}

// Once a file's layers are pages: the pages of those it hides (by
// upper-cased name) hidden, and the layers past the pages' limit told, as
// LayersPast::SparePage lands their figures.
void FinishLayerPages(TDrawing* w, const std::function<bool(const std::string&)>& hidden) {
  for (std::int32_t p = 0; p < ImportLayerCount; ++p)
    if (hidden(cadkit::UpperName(ImportLayerNames[p]))) w->PageShown[p] = 0;
  if (ImportLayersOver.empty()) return;
  const auto hiddenOver = std::count_if(ImportLayersOver.begin(), ImportLayersOver.end(),
                                        [&](const std::string& name) { return hidden(cadkit::UpperName(name)); });
  QString text = U("レイヤが %1 枚を超えるため、残りのレイヤ %2 枚はページにせず、")
                     .arg(kImportLayerLimit)
                     .arg(ImportLayersOver.size());
  if (const auto shown = std::ptrdiff_t(ImportLayersOver.size()) - hiddenOver; shown > 0)
    text += U("表示するレイヤ %1 枚の図形はページ %2 に").arg(shown).arg(kImportLayerLimit) +
            (hiddenOver > 0 ? U("読み込み、") : U("読み込みました。"));
  if (hiddenOver > 0) text += U("非表示のレイヤ %1 枚の図形は読み込んでいません。").arg(hiddenOver);
  MessageBox(text, MessageCaption, MsgIcon::Information, MsgButtons::Ok);
}

std::optional<Input> ReadDrawingInput(const std::string& path, bool, std::uint64_t) {
  // A drawing records no shown pages: it opens with page 0 shown.
  return Input{[path](TChildForm* w) { return ReadDrawing(w, path); }, 0, {true, false}};
}

// DXF読込み: the viewer reads the file, its entities become elements. A
// drawing holds thick lines, which DXF読込み leaves thin, and they are kept;
// it has no fills, which the notice tells.
std::optional<Input> ReadDxfInput(const std::string& path, bool layers, std::uint64_t bytes) {
  auto panel = std::make_shared<TCADPanel>();
  // The records that land are bounded by the converter's store, one more
  // telling a store too small.
  const std::int64_t store = ConverterCapacity(ElementCapacity, bytes);
  const std::string error =
      ReadDxfThroughWalk(*panel, path, store + 1, layers ? DxfRead::ConverterLayers : DxfRead::Converter);
  const bool cut = error == kWorkBound;
  // What was read before damage is never converted.
  if (!error.empty() && !cut) {
    WarningBox(QString::fromStdString(path) + "\n" + QString::fromStdString(error));
    return std::nullopt;
  }
  // The file's coordinates are kept: the window's import moves a drawing by
  // its lower extents corner onto the paper, a conversion lays the paper
  // over the drawing instead (LayPaperOver).
  panel->ExtMinX = panel->ExtMinY = 0;
  return Input{[panel, path, layers, cut](TChildForm* w) {
                 ImportLeftOut leftOut = panel->LeftOut;
                 const bool complete = ConvertPanelRecords(w, *panel, layers, &leftOut, true);
                 // A file whose work passes what its bytes pay for is not
                 // written, as a Jw_cad one is not; where what was read
                 // before already overflows the store, the store is told.
                 if (cut && complete) {
                   SayTooMuch();
                   return false;
                 }
                 if (!FilledSomething(w, path, leftOut)) return false;
                 if (layers)
                   FinishLayerPages(w, [&](const std::string& name) { return panel->OffLayers.count(name) > 0; });
                 if (!complete) WarnFull(w);
                 SayLeftOut(leftOut, layers ? panel->LayerRenames : std::vector<cadkit::CadLayerRename>{});
                 return complete;
               },
               PanelRecordsNeed(*panel), {}};
}

// DWG読込み and JWW読込み through the CAD-import layer, with line weights.
// layersToPages: a Jw_cad drawing keeps its layers' pages and scales, as JWW読込み does;
// a DWG file's layers spread over pages. paper: the file gives its pages their paper.
std::optional<Input> ReadCadInput(const std::string& path, std::uint64_t bytes, bool layersToPages, bool paper) {
  const std::int64_t store = ConverterCapacity(ElementCapacity, bytes);
  auto load = std::make_shared<const cadkit::CadLoad>(cadkit::LoadCadFile(path, std::uint64_t(store)));
  if (!load->ok) {
    WarningBox(QString::fromStdString(path) + U("\n読み込めません: ") + QString::fromStdString(load->reason));
    return std::nullopt;
  }
  return Input{[load, path, layersToPages](TChildForm* w) {
                 const CadImportResult result = ImportCadDocument(w, load->doc, layersToPages, false, true);
                 // As for DXF, what was read before damage is never converted:
                 // the file is told damaged once, whatever was read of it.
                 if (load->doc.partial) {
                   WarningBox(QString::fromStdString(path) +
                              (w->ElementCount > 0 ? U("\nファイルが壊れています。読めた部分だけを書き出すことはしません。")
                                                   : U("\nファイルが壊れていて、読める要素がありません。")));
                   return false;
                 }
                 // A file that does more than its bound is not written, and
                 // what its read left out is moot.
                 if (result.cut) {
                   SayTooMuch();
                   return false;
                 }
                 if (!FilledSomething(w, path, result.leftOut)) return false;
                 if (layersToPages && load->doc.layerPages.empty())
                   FinishLayerPages(w, [&](const std::string& name) {
                     const auto layer = load->doc.layers.find(name);
                     return layer != load->doc.layers.end() && layer->second.Hidden();
                   });
                 if (result.partial) WarnFull(w);
                 SayLeftOut(result.leftOut,
                            layersToPages ? load->doc.layerRenames : std::vector<cadkit::CadLayerRename>{});
                 return !result.partial;
               },
               0, {paper}};
}

std::optional<Input> ReadBmiInput(const std::string& path, bool doublePrecision) {
  if (!BmiImportable(path, doublePrecision)) return std::nullopt;
  return Input{[path, doublePrecision](TChildForm* w) {
    return doublePrecision ? ReadBmiDoubleInto(w, path) : ReadBmiInto(w, path);
  }, 0, {}};
}

std::optional<Input> ReadNcInput(const std::string& path, bool, std::uint64_t) {
  return Input{[path](TChildForm* w) { return ReadNcProgram(w, path); }, 0, {}};
}

// The inputs by extension (upper case), each read the way its import command reads it.
const std::pair<const char*, Read> kInputs[] = {
    {"DG4", ReadDrawingInput},
    {"DXF", ReadDxfInput},
    {"DWG", [](const std::string& path, bool layers, std::uint64_t bytes) { return ReadCadInput(path, bytes, layers, false); }},
    {"JWW", [](const std::string& path, bool, std::uint64_t bytes) { return ReadCadInput(path, bytes, true, true); }},
    {"BMI", [](const std::string& path, bool, std::uint64_t) { return ReadBmiInput(path, false); }},
    {"BMW", [](const std::string& path, bool, std::uint64_t) { return ReadBmiInput(path, true); }},
    {"NC", ReadNcInput},
    {"NCD", ReadNcInput},
};

// ---- outputs ----

// How an output form takes the pages of a drawing.
enum class PageUse {
  Sheet,     // draws the shown pages on the current page's sheet
  DxfPages,  // the current page, or every used page
  OnePage,   // the current page alone
  Whole,     // every page, always
};

using Write = std::function<bool(TChildForm*, const std::string& path, const ConvertRequest&)>;

bool WriteDxfOutput(TChildForm* w, const std::string& path, const ConvertRequest& request) {
  DxfOptions options;
  options.AllPages = request.page < 0;
  options.Form = request.dxf;
  // A page is an input's layer: it goes out as a layer of its name, off where the page is hidden.
  options.PageNameOut = options.HiddenPagesOff = true;
  return SaveDxfFile(w, path, options);
}

bool WriteBmiOutput(TChildForm* w, const std::string& path, bool doublePrecision) {
  if (doublePrecision)
    return exchange::WriteBmiFormFile(path, "ＢＭＩ倍精度",
                                      [&](BmiLeftOut* leftOut) { return EncodeBmiDouble(w, leftOut); });
  return exchange::WriteBmiFormFile(path, "ＢＭＩ", [&](BmiLeftOut* leftOut) { return EncodeBmi(w, leftOut); });
}

bool WritePdfOutput(TChildForm* w, const std::string& path, const ConvertRequest&) { return ExportPdf(w, path); }
bool WriteHpglOutput(TChildForm* w, const std::string& path, const ConvertRequest&) {
  return WritePlotFile(w, path, true);
}
bool WriteDrawingOutput(TChildForm* w, const std::string& path, const ConvertRequest&) {
  return SaveDrawing(w, path);
}
bool WriteBmiSingleOutput(TChildForm* w, const std::string& path, const ConvertRequest&) {
  return WriteBmiOutput(w, path, false);
}
bool WriteBmiDoubleOutput(TChildForm* w, const std::string& path, const ConvertRequest&) {
  return WriteBmiOutput(w, path, true);
}

struct Output {
  const char* extension;
  PageUse pages;
  Write write;
  bool layers = false;  // keeps an input's layers as pages
};

// The outputs by extension (upper case). Each writes through a temporary
// file renamed over the target, and says when it could not.
const Output kOutputs[] = {
    {"PDF", PageUse::Sheet, WritePdfOutput},          {"DXF", PageUse::DxfPages, WriteDxfOutput, true},
    {"PLT", PageUse::Sheet, WriteHpglOutput},         {"GL", PageUse::Sheet, WriteHpglOutput},
    {"DG4", PageUse::Whole, WriteDrawingOutput, true}, {"BMI", PageUse::OnePage, WriteBmiSingleOutput},
    {"BMW", PageUse::OnePage, WriteBmiDoubleOutput},
};

// What follows the last dot of the file's name, upper case; empty without one.
std::string ExtensionOf(const std::string& path) {
  const std::size_t slash = path.rfind('/'), dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string kind = path.substr(dot + 1);
  for (char& c : kind)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return kind;
}

// Makes the page asked for, or else every used page, the ones the output
// takes; false when the drawing has no such page or the output cannot take
// them all (said why).
bool ChoosePages(TChildForm* w, const ConvertRequest& request, PageUse use) {
  if (request.page >= 0) {
    if (!w->PageUsed[request.page]) {
      WarningBox(U("ページ %1 は使われていません。").arg(request.page));
      return false;
    }
    w->CurrentPage = request.page;
    if (use == PageUse::Sheet)
      for (int p = 0; p < kPageCount; ++p) w->PageShown[p] = p == request.page;
    return true;
  }
  if (use == PageUse::OnePage) {
    const int used = int(std::count(std::begin(w->PageUsed), std::end(w->PageUsed), 1));
    if (used > 1) {
      WarningBox(U("ＢＭＩファイルには 1 ページしか書けません (図面は %1 ページを使っています)。--page で選んでください。").arg(used));
      return false;
    }
    // The one used page, wherever it is.
    const auto one = std::find(std::begin(w->PageUsed), std::end(w->PageUsed), 1);
    if (one != std::end(w->PageUsed)) w->CurrentPage = int(one - std::begin(w->PageUsed));
  }
  if (use == PageUse::Sheet) {
    // A sheet shows what the drawing shows, as its print would; a hidden
    // page (a layer its file hides) is drawn only when every page is asked.
    int hidden = 0;
    for (int p = 0; p < kPageCount; ++p) {
      if (request.allPages) w->PageShown[p] = w->PageUsed[p];
      hidden += w->PageUsed[p] && !w->PageShown[p];
    }
    if (hidden > 0)
      MessageBox(U("非表示のページ %1 枚は描いていません (--all-pages か --page で描けます)。").arg(hidden),
                 MessageCaption, MsgIcon::Information, MsgButtons::Ok);
  }
  return true;
}

// The shown pages an output keeps. A drawing file's unshown pages are only
// those its opening leaves unshown, not hidden by the file: they leave DXF as
// layers that are on. A drawing written keeps no hidden page, which is told
// where the input hid some.
void ShowAsKept(TChildForm* w, const InputTraits& input, PageUse use) {
  if (!input.shownPages && use == PageUse::DxfPages)
    for (int p = 0; p < kPageCount; ++p) w->PageShown[p] = w->PageUsed[p];
  if (!input.shownPages || use != PageUse::Whole) return;
  int hidden = 0;
  for (int p = 0; p < kPageCount; ++p) hidden += w->PageUsed[p] && !w->PageShown[p];
  if (hidden > 0)
    MessageBox(U("図面ファイルはページの表示を記録しないため、非表示のページ %1 枚は非表示のままにはなりません。").arg(hidden),
               MessageCaption, MsgIcon::Information, MsgButtons::Ok);
}

// The pages an output takes once ChoosePages has chosen them.
bool PageTaken(const TChildForm* w, const ConvertRequest& request, PageUse use, int page) {
  if (!w->PageUsed[page]) return false;
  switch (use) {
    case PageUse::Sheet: return w->PageShown[page] != 0;
    case PageUse::DxfPages: return request.page < 0 || page == w->CurrentPage;
    case PageUse::OnePage: return page == w->CurrentPage;
    case PageUse::Whole: return true;
  }
  return true;
}

// ---- what an output draws from other files ----

// Symbol and title-frame files an output's pages name that are not there (or
// are no such files), each with the number of its uses. An output drawn
// without them lacks their figures.
struct MissingParts {
  std::map<std::string, int> symbols, frames;
};

MissingParts FindMissingParts(const TChildForm* w, const ConvertRequest& request, PageUse use) {
  MissingParts missing;
  // A drawing file keeps the names, not the figures.
  if (use == PageUse::Whole) return missing;
  const SymbolReadScope symbolFiles;
  for (std::int32_t i = 0; i < w->ElementCount; ++i) {
    const ElementHeader& h = w->ElementHeaders[i];
    if ((w->ElementStates[i] & esDeleted) || h.Kind() != ekSymbol || !PageTaken(w, request, use, h.Page())) continue;
    const std::int32_t name = SymbolOf(w->ElementRecords[i]).NameIndex;
    if (SymbolReach(w, name) < 0) ++missing.symbols[GetPoolText(w, name)];
  }
  // The sheet outputs draw the current page's frame, a DXF file each page's.
  for (int p = 0; p < kPageCount; ++p) {
    const bool framed = use == PageUse::Sheet ? p == w->CurrentPage : PageTaken(w, request, use, p);
    const std::int32_t title = w->Pages[p].TitleIndex;
    if (!framed || title == -1) continue;
    const std::string& name = GetPoolText(w, title);
    if (!CachedTitleFrame(name)) ++missing.frames[name];
  }
  return missing;
}

// Tells each missing file on standard error; true when there was one.
bool SayMissingParts(const std::string& out, const MissingParts& missing) {
  const struct {
    const std::map<std::string, int>& names;
    const char* what;
    const std::string& folder;
  } kinds[] = {{missing.symbols, "シンボルファイル", SymbolFolder}, {missing.frames, "図枠ファイル", TitleFolder}};
  bool told = false;
  for (const auto& kind : kinds)
    for (const auto& [name, uses] : kind.names) {
      PrintAbout(stderr, out, U("%1 %2 (%3 か所) が %4 にないため、描かれていません。\n")
                                  .arg(U(kind.what), FromSjis(name))
                                  .arg(uses)
                                  .arg(QString::fromStdString(kind.folder)));
      told = true;
    }
  return told;
}

// ---- the paper of a sheet ----

// The extent of each element's geometry, with a text's cells, in drawing units.
class ExtentSink final : public GeometrySink {
 public:
  struct Box {
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    bool Empty() const { return !(minX <= maxX && minY <= maxY); }
    void Add(double x, double y) {
      if (!std::isfinite(x) || !std::isfinite(y)) return;
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    void Add(const Box& b) {
      if (!b.Empty()) Add(b.minX, b.minY), Add(b.maxX, b.maxY);
    }
  };

  explicit ExtentSink(double dimScale) : dimScale_(dimScale) {}
  // The box of the element that follows.
  void Next() { boxes.emplace_back(); }

  void Pen(int, int) override {}
  bool Segment(double x1, double y1, double x2, double y2) override {
    Add(x1, y1), Add(x2, y2);
    return true;
  }
  bool Arc(double cx, double cy, double r, double start, double end) override {
    // A stored arc runs from start to end counter-clockwise; equal angles
    // make the whole circle.
    double sweep = std::fmod(end - start, kTwoPi);
    if (sweep <= 0) sweep += kTwoPi;
    ForArcExtentPoints(cx, cy, r, start, sweep, [this](double x, double y) { Add(x, y); });
    return true;
  }
  bool Circle(double cx, double cy, double r) override {
    Add(cx - r, cy - r), Add(cx + r, cy + r);
    return true;
  }
  void Polyline(std::span<const SinkPoint> points) override {
    for (const SinkPoint& p : points) Add(p.x, p.y);
  }
  void Rectangle(double x1, double y1, double x2, double y2) override { Add(x1, y1), Add(x2, y2); }
  bool Text(bool, std::string_view text, double x, double y, double angle, double height) override {
    // Every character takes a full-width cell on paper.
    int cells = 0;
    for (std::size_t k = 0; k < text.size(); ++k, ++cells)
      if (IsSjisLeadByte(static_cast<unsigned char>(text[k]))) ++k;
    const double h = height * dimScale_, wdt = cells * h, c = std::cos(angle), s = std::sin(angle);
    Add(x, y), Add(x + wdt * c, y + wdt * s), Add(x - h * s, y + h * c), Add(x + wdt * c - h * s, y + wdt * s + h * c);
    return true;
  }
  bool RefMark(double, double) override { return false; }
  bool PointMark(double x, double y) override {
    Add(x, y);
    return true;
  }
  bool InsertionMark(double, double) override { return false; }
  bool Inside(double, double) override { return true; }

  std::vector<Box, BigBlockAllocator<Box>> boxes;

 private:
  void Add(double x, double y) {
    if (!boxes.empty()) boxes.back().Add(x, y);
  }
  double dimScale_;
};

// The paper of the current page in drawing units: its lower left corner and size.
ExtentSink::Box PaperBox(const PageRecord& page) {
  PaperSizeMm paper = PaperDimensions[std::min<int>(page.Paper, paA4)];
  if (page.Orientation == orPortrait) std::swap(paper.Width, paper.Height);
  return {page.OriginX, page.OriginY, page.OriginX + paper.Width / page.DrawScale,
          page.OriginY + paper.Height / page.DrawScale};
}

// Lays the current page's paper over what the sheet draws, for an input that
// gives no paper of its own: in the middle of it, at the page's scale where
// the drawing fits within the margins, made smaller where it does not, as
// the window's fit shows it whole. Then tells how many elements still reach
// beyond the paper, whose parts there are not drawn.
void LayPaperOver(TChildForm* w, const std::string& out, bool inputPaper) {
  PageRecord& page = w->Pages[w->CurrentPage];
  if (!(page.DrawScale > 0) || !std::isfinite(page.DrawScale)) page.DrawScale = 1;
  ExtentSink sink(page.DimScale);
  // A box an element at most, taken at once rather than moved through every
  // size on the way to a drawing's tens of thousands.
  sink.boxes.reserve(std::size_t(std::max(w->ElementCount, 0)));
  const DimLayout layout = ExportDimLayout(w, page.DimScale);
  const SymbolReadScope symbolFiles;
  for (int p = 0; p < kPageCount; ++p)
    if (w->PageUsed[p] && w->PageShown[p])
      WalkSheet(w, kPdfSheet, p, kPdfFigures, &layout, [&](const ElementHeader&) -> GeometrySink& {
        sink.Next();
        return sink;
      });
  ExtentSink::Box all;
  for (const ExtentSink::Box& box : sink.boxes) all.Add(box);
  if (all.Empty()) return;
  if (!inputPaper) {
    constexpr double kMargin = 10;  // millimetres of paper on each side
    const ExtentSink::Box paper = PaperBox(page);
    const double width = (paper.maxX - paper.minX) * page.DrawScale, height = (paper.maxY - paper.minY) * page.DrawScale;
    const double spanX = all.maxX - all.minX, spanY = all.maxY - all.minY;
    const double fit = std::min((width - 2 * kMargin) / std::max(spanX, 1e-9), (height - 2 * kMargin) / std::max(spanY, 1e-9));
    if (fit < page.DrawScale && fit > 0 && std::isfinite(fit)) page.DrawScale = fit;
    page.OriginX = (all.minX + all.maxX) / 2 - width / 2 / page.DrawScale;
    page.OriginY = (all.minY + all.maxY) / 2 - height / 2 / page.DrawScale;
  }
  const ExtentSink::Box paper = PaperBox(page);
  // A hair beyond the edge is the rounding of the fit.
  const double slack = (paper.maxX - paper.minX) * 1e-9;
  const auto off = std::count_if(sink.boxes.begin(), sink.boxes.end(), [&](const ExtentSink::Box& b) {
    return !b.Empty() && (b.minX < paper.minX - slack || b.maxX > paper.maxX + slack || b.minY < paper.minY - slack ||
                          b.maxY > paper.maxY + slack);
  });
  if (off > 0)
    PrintAbout(stderr, out, U("用紙からはみ出す要素が %1 個あり、はみ出した部分は描かれていません。\n").arg(off));
}

// The drawing of an input, in the converter's store (ConverterCapacity), or
// one the size the input needs where it knows that and it is less. Nothing
// when the input was not taken whole (said why).
std::unique_ptr<TChildForm> Import(const std::string& path, std::uint64_t bytes, const Input& input) {
  OwnDrawing own = FillOwnStore(input.fill, ConverterCapacity(ElementCapacity, bytes, input.needed));
  if (!SayTold(path) || !own.filled) return nullptr;
  return std::move(own.window);
}

}  // namespace

std::optional<ConvertRequest> ParseConvertArguments(const std::vector<std::string>& arguments, QString& error) {
  ConvertRequest r;
  bool convert = false, page = false;
  std::vector<std::string> files;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    auto value = [&]() -> std::optional<QString> {
      if (i + 1 < arguments.size()) return QString::fromStdString(arguments[++i]);
      error = QString::fromStdString(a) + U(" の値がありません。");
      return std::nullopt;
    };
    if (a == "--convert") {
      convert = true;
    } else if (a == "--help" || a == "-h") {
      r.help = true;
    } else if (a == "--version") {
      r.version = true;
    } else if (a == "--all-pages") {
      r.allPages = true;
    } else if (a == "--page") {
      const std::optional<QString> v = value();
      if (!v) return std::nullopt;
      bool ok = false;
      r.page = v->toInt(&ok);
      if (!ok || r.page < 0 || r.page >= kPageCount) {
        error = U("--page は 0 から 255 のページ番号です: ") + *v;
        return std::nullopt;
      }
      page = true;
    } else if (a == "--dxf") {
      const std::optional<QString> v = value();
      if (!v) return std::nullopt;
      if (v->compare("r12", Qt::CaseInsensitive) == 0) r.dxf = DxfForm::R12;
      else if (v->compare("r2000", Qt::CaseInsensitive) == 0) r.dxf = DxfForm::R2000;
      else {
        error = U("--dxf は r12 か r2000 です: ") + *v;
        return std::nullopt;
      }
    } else if (a.starts_with("--")) {
      error = U("知らないオプションです: ") + QString::fromStdString(a);
      return std::nullopt;
    } else {
      files.push_back(a);
    }
  }
  if (r.help || r.version) return r;
  if (page && r.allPages) {
    error = U("--page と --all-pages は一緒に使えません。");
    return std::nullopt;
  }
  if (!convert || files.empty() || files.size() % 2 != 0) {
    error = U("--convert には入力と出力のファイルを組で指定してください。");
    return std::nullopt;
  }
  for (std::size_t i = 0; i < files.size(); i += 2) r.pairs.emplace_back(files[i], files[i + 1]);
  return r;
}

QString ConvertUsage() {
  return U(
      "使い方: korvo --convert 入力 出力 [入力 出力 ...] [--page N | --all-pages] [--dxf r2000|r12]\n"
      "        korvo --help | --version\n"
      "\n"
      "ウィンドウを開かずに図面を変換します。動いている korvo には渡しません。\n"
      "  入力         .DG4, .DXF, .DWG, .JWW, .BMI, .BMW, NC プログラム (.NC, .NCD)\n"
      "  出力         拡張子で形式を選びます: .PDF, .DXF, .PLT または .GL (HP-GL), .DG4, .BMI, .BMW\n"
      "  --page N     ページ N (0-255) だけを書き出します\n"
      "  --all-pages  使っているすべてのページを、非表示のものも書き出します\n"
      "  --dxf r2000  DXF を AutoCAD 2000 の形で書きます (既定)\n"
      "  --dxf r12    DXF を R12 の形で書きます\n"
      "  --help       この説明を出します\n"
      "  --version    版を出します\n"
      "\n"
      "ページを指定しないときは、DXF と DG4 には使っているすべてのページを、PDF と HP-GL には\n"
      "表示しているページを書き出します (BMI, BMW は 1 ページの図面だけです)。用紙を持たない\n"
      "入力 (DXF, DWG, BMI, NC) は、PDF と HP-GL では用紙に収めます。\n"
      "読み込みのお知らせとエラーは標準エラーに出ます。出力はすべて書き終えたときだけ置き換わります。\n"
      "終了コード: 0 すべて書き出した, 1 書き出せない出力があった, 2 引数の誤り,\n"
      "3 すべて書き出したが、ないシンボルや図枠のファイルがあって欠けている出力がある。\n");
}

std::unique_ptr<TChildForm> ImportForConversion(const std::string& path, InputTraits* traits, bool layers) {
  // What the path is goes before what its name says: a folder is no file
  // whatever its name.
  struct stat file;
  const bool exists = ::stat(path.c_str(), &file) == 0;
  if (!exists || !S_ISREG(file.st_mode) || ::access(path.c_str(), R_OK) != 0) {
    PrintAbout(stderr, path, !exists                   ? U("ファイルがありません。\n")
                             : !S_ISREG(file.st_mode) ? U("ファイルではありません。\n")
                                                       : U("ファイルを読めません。\n"));
    return nullptr;
  }
  const std::string kind = ExtensionOf(path);
  const auto read =
      std::find_if(std::begin(kInputs), std::end(kInputs), [&](const auto& entry) { return kind == entry.first; });
  if (read == std::end(kInputs)) {
    PrintAbout(stderr, path, U("読み込めない形式です。\n"));
    return nullptr;
  }
  const std::uint64_t bytes = std::uint64_t(file.st_size);
  try {
    const std::optional<Input> input = read->second(path, layers, bytes);
    if (!SayTold(path) || !input) return nullptr;
    if (traits) *traits = input->traits;
    return Import(path, bytes, *input);
  } catch (const std::bad_alloc&) {
    SayOutOfMemory(path);
    return nullptr;
  }
}

ConvertExit ConvertFile(const std::string& in, const std::string& out, const ConvertRequest& request) {
  const std::string outKind = ExtensionOf(out);
  const auto write = std::find_if(std::begin(kOutputs), std::end(kOutputs),
                                  [&](const Output& entry) { return outKind == entry.extension; });
  // Refused before the input is read, which may take long.
  if (write == std::end(kOutputs)) {
    PrintAbout(stderr, out, U("書き出せない形式です。\n"));
    return kConvertFailed;
  }
  const std::string folder = FolderOf(out);
  struct stat st;
  const bool exists = ::stat(folder.c_str(), &st) == 0;
  if (!exists || !S_ISDIR(st.st_mode)) {
    PrintAbout(stderr, folder, exists ? U("フォルダではありません。\n") : U("フォルダがありません。\n"));
    return kConvertFailed;
  }
  InputTraits input;
  const std::unique_ptr<TChildForm> w = ImportForConversion(in, &input, write->layers);
  if (!w) return kConvertFailed;
  ShowAsKept(w.get(), input, write->pages);
  if (!ChoosePages(w.get(), request, write->pages)) {
    SayTold(out);
    return kConvertFailed;
  }
  if (write->pages == PageUse::Sheet) LayPaperOver(w.get(), out, input.paper);
  const MissingParts missing = FindMissingParts(w.get(), request, write->pages);
  const bool written = write->write(w.get(), out, request);
  if (!SayTold(out) || !written) return kConvertFailed;
  return SayMissingParts(out, missing) ? kConvertIncomplete : kConvertDone;
}

void InstallConversionServices() {
  RegisterDrawingFileWriter();
  InstallAnnotationPainters();
}

namespace {

// The folders the settings name and the shipped title frames and symbols in
// theirs, as the window's first start brings them, so that a conversion in a
// program folder no window has started in draws the shipped parts.
void MakeProgramFolders() {
  const std::vector<std::string> unmade = MakeSettingFolders();
  const std::vector<std::string> uncopied = InstallShippedParts();
  QString text;
  for (const std::string& folder : unmade) text += QString::fromStdString(folder) + U(" を作成できません。\n");
  for (const std::string& folder : uncopied) text += QString::fromStdString(folder) + U(" に書き込めません。\n");
  if (!text.isEmpty()) Print(stderr, text);
}

// The conversions a parsed command line asks for: the worst of their ends.
int ConvertPairs(const ConvertRequest& request) {
  dialog_console::SetConsoleMode(true);
  ConvertExit worst = kConvertDone;
  try {
    ProgramFolder = FindProgramFolder();
    IniFileName = ProgramFolder + SettingsFile;
    LoadSettings();
    FixStartValues();
    InstallConversionServices();
    SayTold(IniFileName);
    MakeProgramFolders();
    const std::size_t n = request.pairs.size();
    for (std::size_t k = 0; k < n; ++k) {
      const auto& [in, out] = request.pairs[k];
      // Each pair fails on its own: memory its reading lacked is told with
      // the input's name (ImportForConversion), what the rest lacked here.
      ConvertExit end = kConvertFailed;
      try {
        end = ConvertFile(in, out, request);
      } catch (const std::bad_alloc&) {
        SayOutOfMemory(out);
      }
      if (end == kConvertFailed || worst == kConvertDone) worst = end;
      Print(stdout, QStringLiteral("[%1/%2] ").arg(k + 1).arg(n));
      PrintAbout(stdout, in + " -> " + out,
                 end == kConvertDone         ? U("書き出しました\n")
                 : end == kConvertIncomplete ? U("書き出しました (欠けた部品があります)\n")
                                             : U("書き出せませんでした\n"));
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    Print(stderr, ExceptionMessage(e) + "\n");
    return kConvertFailed;
  }
  return worst;
}

}  // namespace

int RunConvert(int argc, char** argv) {
  FixHeapThresholds();
  // No window is ever shown: no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  KorvoApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  // The arguments as bytes, as the user gave them, not as text: a name in
  // another encoding than UTF-8 (Shift-JIS, from Windows) is still its file's.
  // Qt has taken its own options out of argv.
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  QString error;
  const std::optional<ConvertRequest> request = ParseConvertArguments(arguments, error);
  if (!request) {
    Print(stderr, error + "\n\n" + ConvertUsage());
    return kConvertArguments;
  }
  if (request->help) {
    Print(stdout, ConvertUsage());
    return kConvertDone;
  }
  if (request->version) {
    Print(stdout, QStringLiteral("korvo ") + ProgramVersion() + "\n");
    return kConvertDone;
  }
  const int code = ConvertPairs(*request);
  // Every output is written and closed by now. Taking the application down
  // would have Qt's font database, which a conversion never uses, read the
  // whole font configuration only to free it: longer than a small file's
  // conversion. The process ends here instead.
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}

}  // namespace korvo
