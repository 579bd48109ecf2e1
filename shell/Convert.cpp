#include "shell/Convert.h"

#include "core/Child.h"
#include "core/Settings.h"
#include "core/ShellLink.h"
#include "core/model/ElementStore.h"
#include "files/DrawingFile.h"
#include "files/GrownStore.h"
#include "files/cadkit/CadKit.h"
#include "files/dxf/CadImport.h"
#include "files/dxf/DxfImport.h"
#include "files/dxf/DxfWriter.h"
#include "files/dxf/ImportNotice.h"
#include "files/exchange/Bmi.h"
#include "files/exchange/BmiDouble.h"
#include "files/exchange/ExchangeCommon.h"
#include "files/exchange/NcProgram.h"
#include "files/viewer/CADPanel.h"
#include "output/pdf/PdfExport.h"
#include "output/plot/PlotFile.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "shell/Program.h"
#include "shell/SettingsFile.h"

#include <QFileInfo>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>

namespace korvo {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

void Print(std::FILE* to, const QString& text) { std::fputs(text.toUtf8().constData(), to); }

// What the boxes of a step told, on standard error, each after the name of
// the file it is about; true when none of them told of a fault.
bool SayTold(const std::string& path) {
  const dialog_console::Told told = dialog_console::Take();
  for (QString text : told.texts)
    Print(stderr, QString::fromStdString(path) + ": " + text.replace('\n', QStringLiteral("\n  ")) + "\n");
  return told.faults == 0;
}

// ---- inputs ----

// Fills a fresh drawing from what was read; false when the drawing did not
// take all of it (said why).
using Fill = std::function<bool(TChildForm*)>;

struct Input {
  Fill fill;
  std::int64_t elements = 0;  // what the file is known to need, at least
  // Whether all the work the file may do fits its bound, so that a larger
  // store takes the file whole; a read bounded before the fill needs none.
  std::function<bool()> fits = [] { return true; };
};

// Reads an input once; nothing when it cannot be read (said why).
using Read = std::function<std::optional<Input>(const std::string& path)>;

bool FilledSomething(TChildForm* w, const std::string& path, const ImportLeftOut& leftOut) {
  if (w->ElementCount > 0) return true;
  SayNothingImported(QString::fromStdString(path), leftOut);
  return false;
}

std::optional<Input> ReadDrawingInput(const std::string& path) {
  return Input{[path](TChildForm* w) { return ReadDrawing(w, path); }};
}

// DXF読込み: the viewer reads the file, its entities become elements.
std::optional<Input> ReadDxfInput(const std::string& path) {
  auto panel = std::make_shared<TCADPanel>();
  std::string error;
  panel->ReadDXF(path, error);
  // What was read before damage stays in a window, never in a converted file.
  if (!error.empty()) {
    WarningBox(QString::fromStdString(path) + "\n" + QString::fromStdString(error));
    return std::nullopt;
  }
  return Input{[panel, path](TChildForm* w) {
                 ImportLeftOut leftOut = panel->LeftOut;
                 const bool complete = ConvertPanelRecords(w, *panel, false, &leftOut);
                 if (!FilledSomething(w, path, leftOut)) return false;
                 if (!complete) WarnCapacity(w);
                 SayLeftOut(leftOut);
                 return complete;
               },
               panel->RecordLength()};
}

// DWG読込み and JWW読込み through the CAD-import layer.
// layersToPages: a Jw_cad drawing keeps its layers' pages and scales, as JWW読込み does.
std::optional<Input> ReadCadInput(const std::string& path, bool layersToPages) {
  auto load = std::make_shared<const cadkit::CadLoad>(cadkit::LoadCadFile(path));
  if (!load->ok) {
    WarningBox(QString::fromStdString(path) + U("\n読み込めません: ") + QString::fromStdString(load->reason));
    return std::nullopt;
  }
  return Input{[load, path, layersToPages](TChildForm* w) {
                 const CadImportResult result = ImportCadDocument(w, load->doc, layersToPages);
                 if (!FilledSomething(w, path, result.leftOut)) return false;
                 SayImported(QString::fromStdString(path), load->doc.partial, result.leftOut);
                 return !result.partial;
               },
               // About an element for each entity of the drawing's own: one store, not a small one first.
               std::int64_t(load->doc.entities.size()), [load] { return cadkit::WalkFits(load->doc); }};
}

std::optional<Input> ReadBmiInput(const std::string& path, bool doublePrecision) {
  if (!BmiImportable(path, doublePrecision)) return std::nullopt;
  return Input{[path, doublePrecision](TChildForm* w) {
    return doublePrecision ? ReadBmiDoubleInto(w, path) : ReadBmiInto(w, path);
  }};
}

std::optional<Input> ReadNcInput(const std::string& path) {
  return Input{[path](TChildForm* w) { return ReadNcProgram(w, path); }};
}

// The inputs by extension (upper case), each read the way its import command reads it.
const std::pair<const char*, Read> kInputs[] = {
    {"DG4", ReadDrawingInput},
    {"DXF", ReadDxfInput},
    {"DWG", [](const std::string& path) { return ReadCadInput(path, false); }},
    {"JWW", [](const std::string& path) { return ReadCadInput(path, true); }},
    {"BMI", [](const std::string& path) { return ReadBmiInput(path, false); }},
    {"BMW", [](const std::string& path) { return ReadBmiInput(path, true); }},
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
  options.AllPages = request.allPages;
  options.Form = request.dxf;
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
};

// The outputs by extension (upper case). Each writes through a temporary
// file renamed over the target, and says when it could not.
const Output kOutputs[] = {
    {"PDF", PageUse::Sheet, WritePdfOutput},          {"DXF", PageUse::DxfPages, WriteDxfOutput},
    {"PLT", PageUse::Sheet, WriteHpglOutput},         {"GL", PageUse::Sheet, WriteHpglOutput},
    {"DG4", PageUse::Whole, WriteDrawingOutput},      {"BMI", PageUse::OnePage, WriteBmiSingleOutput},
    {"BMW", PageUse::OnePage, WriteBmiDoubleOutput},
};

std::string ExtensionOf(const std::string& path) {
  return QFileInfo(QString::fromStdString(path)).suffix().toUpper().toStdString();
}

// Makes the page or pages asked for the ones the output takes; false when
// the drawing has no such page or the output cannot take them (said why).
bool ChoosePages(TChildForm* w, const ConvertRequest& request, PageUse use) {
  if (request.page >= 0) {
    if (!w->PageUsed[request.page]) {
      WarningBox(U("ページ %1 は使われていません。").arg(request.page));
      return false;
    }
    w->CurrentPage = request.page;
    if (use == PageUse::Sheet)
      for (int p = 0; p < kPageCount; ++p) w->PageShown[p] = p == request.page;
  } else if (request.allPages) {
    if (use == PageUse::OnePage) {
      WarningBox(U("ＢＭＩファイルには 1 ページしか書けません。--page で選んでください。"));
      return false;
    }
    if (use == PageUse::Sheet)
      for (int p = 0; p < kPageCount; ++p) w->PageShown[p] = w->PageUsed[p];
  }
  return true;
}

// The drawing of an input, in a store large enough for all of it
// (FillGrowingStore); a file whose work does not fit its bound is told so
// instead. Nothing when the input was not taken whole (said why).
std::unique_ptr<TChildForm> Import(const std::string& path, const Input& input) {
  // What a store too small told is moot.
  GrownDrawing grown = FillGrowingStore(input.fill, input.elements, input.fits, [] { dialog_console::Take(); });
  if (grown.overWork) {
    // No store takes what the file makes before its work runs out.
    dialog_console::Take();
    SayWorkBound();
  }
  if (!SayTold(path) || !grown.filled) return nullptr;
  return std::move(grown.window);
}

}  // namespace

bool IsConvertCommandLine(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (!std::strcmp(argv[i], "--convert") || !std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h"))
      return true;
  return false;
}

std::optional<ConvertRequest> ParseConvertArguments(const QStringList& arguments, QString& error) {
  ConvertRequest r;
  bool convert = false, page = false;
  std::vector<std::string> files;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    auto value = [&]() -> std::optional<QString> {
      if (i + 1 < arguments.size()) return arguments[++i];
      error = a + U(" の値がありません。");
      return std::nullopt;
    };
    if (a == "--convert") {
      convert = true;
    } else if (a == "--help" || a == "-h") {
      r.help = true;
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
    } else if (a.startsWith("--")) {
      error = U("知らないオプションです: ") + a;
      return std::nullopt;
    } else {
      files.push_back(a.toStdString());
    }
  }
  if (r.help) return r;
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
      "\n"
      "ウィンドウを開かずに図面を変換します。動いている korvo には渡しません。\n"
      "  入力         .DG4, .DXF, .DWG, .JWW, .BMI, .BMW, NC プログラム (.NC, .NCD)\n"
      "  出力         拡張子で形式を選びます: .PDF, .DXF, .PLT または .GL (HP-GL), .DG4, .BMI, .BMW\n"
      "  --page N     ページ N (0-255) を書き出します\n"
      "  --all-pages  使っているすべてのページを書き出します (BMI, BMW はできません)\n"
      "  --dxf r2000  DXF を AutoCAD 2000 の形で書きます (既定)\n"
      "  --dxf r12    DXF を R12 の形で書きます\n"
      "  --help       この説明を出します\n"
      "\n"
      "ページを指定しないときは、図面の現在のページと表示しているページを書き出します。\n"
      "読み込みのお知らせとエラーは標準エラーに出ます。出力はすべて書き終えたときだけ置き換わり、\n"
      "終了コードはすべての出力を書き終えたときだけ 0 です (書けなかったとき 1, 引数の誤り 2)。\n");
}

std::unique_ptr<TChildForm> ImportForConversion(const std::string& path) {
  const std::string kind = ExtensionOf(path);
  const auto read =
      std::find_if(std::begin(kInputs), std::end(kInputs), [&](const auto& entry) { return kind == entry.first; });
  if (read == std::end(kInputs)) {
    Print(stderr, QString::fromStdString(path) + U(": 読み込めない形式です。\n"));
    return nullptr;
  }
  const std::optional<Input> input = read->second(path);
  if (!SayTold(path) || !input) return nullptr;
  return Import(path, *input);
}

bool ConvertFile(const std::string& in, const std::string& out, const ConvertRequest& request) {
  const std::string outKind = ExtensionOf(out);
  const auto write = std::find_if(std::begin(kOutputs), std::end(kOutputs),
                                  [&](const Output& entry) { return outKind == entry.extension; });
  // Refused before the input is read, which may take long.
  if (write == std::end(kOutputs)) {
    Print(stderr, QString::fromStdString(out) + U(": 書き出せない形式です。\n"));
    return false;
  }
  const std::unique_ptr<TChildForm> w = ImportForConversion(in);
  if (!w) return false;
  if (!ChoosePages(w.get(), request, write->pages)) {
    SayTold(out);
    return false;
  }
  const bool written = write->write(w.get(), out, request);
  return SayTold(out) && written;
}

namespace {

// The conversions a parsed command line asks for: 0 when every output was
// written whole, 1 otherwise.
int ConvertPairs(const ConvertRequest& request) {
  dialog_console::SetConsoleMode(true);
  int failed = 0;
  try {
    ProgramFolder = FindProgramFolder();
    IniFileName = ProgramFolder + SettingsFile;
    LoadSettings();
    FixStartValues();
    InstallServices();
    SayTold(IniFileName);
    const std::size_t n = request.pairs.size();
    for (std::size_t k = 0; k < n; ++k) {
      const auto& [in, out] = request.pairs[k];
      const bool done = ConvertFile(in, out, request);
      failed += !done;
      Print(stdout, QStringLiteral("[%1/%2] %3 -> %4: ")
                        .arg(k + 1)
                        .arg(n)
                        .arg(QString::fromStdString(in), QString::fromStdString(out)) +
                        (done ? U("書き出しました\n") : U("書き出せませんでした\n")));
      std::fflush(stdout);
    }
  } catch (const std::exception& e) {
    Print(stderr, QString::fromLocal8Bit(e.what()) + "\n");
    return 1;
  }
  return failed ? 1 : 0;
}

}  // namespace

int RunConvert(int argc, char** argv) {
  // No window is ever shown: no display is needed.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  KorvoApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  QStringList arguments = QApplication::arguments();
  arguments.removeFirst();
  QString error;
  const std::optional<ConvertRequest> request = ParseConvertArguments(arguments, error);
  if (!request) {
    Print(stderr, error + U("\n使い方は korvo --help で出ます。\n"));
    return 2;
  }
  if (request->help) {
    Print(stdout, ConvertUsage());
    return 0;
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
