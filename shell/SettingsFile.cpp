#include "shell/SettingsFile.h"

#include "core/Helpers.h"
#include "core/Settings.h"
#include "platform/Dialogs.h"
#include "platform/IniFile.h"
#include "platform/ProgramFolder.h"
#include "platform/Sjis.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace korvo {

namespace {

constexpr const char* kConfig = "CONFIG";
constexpr const char* kDim = "DIM";
constexpr const char* kText = "TEXT";
constexpr const char* kPlotter = "PLOTTER";
constexpr const char* kPrinter = "PRINTER";
constexpr const char* kFolder = "FOLDER";
constexpr const char* kCam = "CAM";

double RangedDouble(const IniFile& ini, const char* section, const char* key, double def, double lo,
                    double hi, double fallback) {
  return ClampDouble(ini.ReadFloat(section, key, def), lo, hi, fallback);
}

std::int32_t RangedInt(const IniFile& ini, const char* section, const char* key, std::int32_t def,
                       std::int32_t lo, std::int32_t hi, std::int32_t fallback) {
  return ClampInt(ini.ReadInteger(section, key, def), lo, hi, fallback);
}

std::int16_t RangedShort(const IniFile& ini, const char* section, const char* key, std::int16_t def,
                         std::int16_t lo, std::int16_t hi, std::int16_t fallback) {
  return static_cast<std::int16_t>(RangedInt(ini, section, key, def, lo, hi, fallback));
}

// The automatic pens index the palette's pen entries: anything else keeps the default.
std::int16_t AutoPen(const IniFile& ini, const char* key, std::int16_t def) {
  return RangedShort(ini, kConfig, key, def, 0, 15, def);
}

TColor Colour(const IniFile& ini, const char* key, TColor def) {
  return static_cast<TColor>(ini.ReadInteger(kConfig, key, static_cast<int>(def))) & 0x00FFFFFFu;
}

// Folder and file settings are Shift-JIS on disk and UTF-8 paths in memory. A
// key that exists with an empty value stays empty; only a missing key defaults.
std::string PathSetting(const IniFile& ini, const char* section, const char* key, const std::string& def) {
  if (!ini.ValueExists(section, key)) return def;
  return SjisToU8(ini.ReadString(section, key, {}));
}

}  // namespace

void LoadSettings() { LoadSettings(IniFile(IniFileName)); }

void LoadSettings(const IniFile& ini) {
  Scale = RangedDouble(ini, kConfig, "Scale", 0.5, 0.01, 100, 0.5);
  Grid = RangedDouble(ini, kConfig, "Grid", 10.0, 0.001, 100, 10.0);
  ShowGrid = ini.ReadBool(kConfig, "ShowGrid", false);
  ShowHint = RangedInt(ini, kConfig, "ShowHint", 1, 0, 1, 0) != 0;
  Skin = RangedShort(ini, kConfig, "Skin", 0, 0, 8, 0);
  SlidePanelMode = RangedShort(ini, kConfig, "SlidePanelMode", 1, 0, 1, 1);
  ZoomFac = RangedDouble(ini, kConfig, "ZoomFac", 2.0, 1.2, 2.0, 2.0);
  ScrollFac = RangedInt(ini, kConfig, "ScrollFac", 200, 5, 640, 200);
  MaxMainWindow = ini.ReadBool(kConfig, "MaxMainWindow", false);
  MaxChildWindow = ini.ReadBool(kConfig, "MaxChildWindow", false);
  TextBoxDisp = ini.ReadBool(kConfig, "TextBoxDisp", false);
  TempColor = Colour(ini, "TempColor", 0x008000);
  ScreenColor = Colour(ini, "ScreenColor", 0xFAE6E6);
  GridColor = Colour(ini, "GridColor", 0xFFFFFF);
  TitleColor = Colour(ini, "TitleColor", 0xDEC4B0);
  TrapColor = Colour(ini, "TrapColor", 0xCBC0FF);
  HitColor = Colour(ini, "HitColor", 0x00D7FF);
  XorColor = Colour(ini, "XorColor", 0xB469FF);
  BackPageColor = Colour(ini, "BackPageColor", 0xEBCE87);
  SeekColor = Colour(ini, "SeekColor", 0x4763FF);
  AutoPenLine = AutoPen(ini, "AutoPenLine", 0);
  AutoPenDim = AutoPen(ini, "AutoPenDim", 3);
  AutoPenText = AutoPen(ini, "AutoPenText", 12);
  AutoPenSymbol = AutoPen(ini, "AutoPenSymbol", 2);
  BlackConvert = ini.ReadBool(kConfig, "BlackConvert", false);
  WhiteConvert = ini.ReadBool(kConfig, "WhiteConvert", false);
  Memory = ini.ReadInteger(kConfig, "Memory", 320000);
  if (Memory < 1000 || Memory > 100000000) {
    MessageBox(QString::fromUtf8("要素数パラメータが異常です。"), QString::fromUtf8("警告"), MsgIcon::None,
               MsgButtons::Ok);
    Memory = 320000;
  }
  AutoSave = RangedInt(ini, kConfig, "AutoSave", 256, 64, 3200, 256);
  PaperSize = RangedShort(ini, kConfig, "PaperSize", 3, 0, 5, 3);

  ArrowWidth = RangedDouble(ini, kDim, "ArrowWidth", 2.5, 0.1, 10, 2.5);
  ArrowHeight = RangedDouble(ini, kDim, "ArrowHeight", 0.5, 0.1, 10, 0.5);
  DimOutLen = RangedDouble(ini, kDim, "DimOutLen", 5.0, 0.1, 10, 3.0);
  DimOverLen = RangedDouble(ini, kDim, "DimOverLen", 3.0, 0.1, 10, 1.0);
  DimSpace = RangedDouble(ini, kDim, "DimSpace", 1.0, 0.1, 10, 1.0);
  DimTextShift = RangedDouble(ini, kDim, "DimTextShift", 1.0, 0.1, 10, 1.0);
  DimExp = RangedShort(ini, kDim, "DimExp", 2, 0, 3, 2);
  DimSetCenter = ini.ReadBool(kDim, "DimSetCenter", false);

  TextSize = RangedDouble(ini, kText, "TextSize", 3.2, 0.1, 25.4, 3.2);
  TextSlantAngl = RangedDouble(ini, kText, "TextSlantAngl", 3.0, 0.1, 10, 5.0);
  TextSlantSwitch = RangedInt(ini, kText, "TextSlantSwitch", 0, 0, 1, 0) != 0;

  PlotterFile = PathSetting(ini, kPlotter, "PlotterFile", "HPDJ430.PLT");
  CommPort = RangedInt(ini, kPlotter, "CommPort", 1, 1, 3, 1);
  BaudRate = RangedInt(ini, kPlotter, "BaudRate", 38400, 1200, 256000, 9600);
  Parity = RangedInt(ini, kPlotter, "Parity", 0, 0, 2, 0);
  ByteSize = RangedInt(ini, kPlotter, "ByteSize", 8, 7, 8, 8);
  StopBits = RangedInt(ini, kPlotter, "StopBits", 1, 1, 2, 1);
  XFlow = RangedShort(ini, kPlotter, "XFlow", 1, 0, 1, 1);
  FontType = RangedShort(ini, kPlotter, "FontType", 0, 0, 1, 0);
  StrFac = RangedDouble(ini, kPlotter, "StrFac", 1.0, 0.1, 1.0, 1.0);
  StrSpace = RangedDouble(ini, kPlotter, "StrSpace", 0.0, 0.01, 1.0, 0.0);

  SpecialDimTextPen = ini.ReadBool(kDim, "SpecialDimTextPen", false);
  SpecialDimTextPenNo = RangedShort(ini, kDim, "SpecialDimTextPenNo", 1, 1, 16, 1);

  PrnLineWidth = RangedInt(ini, kPrinter, "LineWidth", 1, 0, 3, 1);
  PrnMoveX = RangedInt(ini, kPrinter, "PrnMoveX", 0, -1000, 1000, 0);
  PrnMoveY = RangedInt(ini, kPrinter, "PrnMoveY", 0, -1000, 1000, 0);
  PrnTrueType = RangedInt(ini, kPrinter, "TrueType", 1, 0, 1, 0);
  PrnFont = PathSetting(ini, kPrinter, "Font", "ＭＳ ゴシック");
  ColorPrint = ini.ReadBool(kPrinter, "ColorPrint", true);

  Dg4Folder = PathSetting(ini, kFolder, "Dg4Folder", ProgramFolder + "DRAW");
  DxfFolder = PathSetting(ini, kFolder, "DxfFolder", ProgramFolder + "DXF");
  BmiFolder = PathSetting(ini, kFolder, "BmiFolder", ProgramFolder + "BMI");
  SymbolFolder = PathSetting(ini, kFolder, "SymbolFolder", ProgramFolder + "SYMBOL");
  TitleFolder = PathSetting(ini, kFolder, "TitleFolder", ProgramFolder + "TITLE");
  KvPrintFolder = PathSetting(ini, kFolder, "KvPrintFolder", "C:\\Program Files\\KVPRINT");

  NonSymbolDialog = ini.ReadBool(kConfig, "NonSymbolDialog", false);

  NcFolder = PathSetting(ini, kCam, "NcFolder", ProgramFolder + "NC");
  NcViewTool = PathSetting(ini, kCam, "NcViewTool", "");
}

bool WriteSettings(IniFile& ini) {
  bool ok = true;
  auto str = [&](const char* section, const char* key, const std::string& utf8) {
    ok = ini.WriteString(section, key, U8ToSjis(utf8)) && ok;
  };
  auto num = [&](const char* section, const char* key, double v) { ok = ini.WriteFloat(section, key, v) && ok; };
  auto integer = [&](const char* section, const char* key, int v) { ok = ini.WriteInteger(section, key, v) && ok; };
  auto flag = [&](const char* section, const char* key, bool v) { ok = ini.WriteBool(section, key, v) && ok; };
  auto colour = [&](const char* key, TColor v) { integer(kConfig, key, static_cast<int>(v)); };

  num(kConfig, "Scale", Scale);
  num(kConfig, "Grid", Grid);
  flag(kConfig, "ShowGrid", ShowGrid);
  flag(kConfig, "ShowHint", ShowHint);
  integer(kConfig, "Skin", Skin);
  integer(kConfig, "SlidePanelMode", SlidePanelMode);
  flag(kConfig, "MaxMainWindow", MaxMainWindow);
  flag(kConfig, "MaxChildWindow", MaxChildWindow);
  num(kConfig, "ZoomFac", ZoomFac);
  integer(kConfig, "ScrollFac", ScrollFac);
  flag(kConfig, "TextBoxDisp", TextBoxDisp);
  integer(kConfig, "PaperSize", PaperSize);
  colour("TempColor", TempColor);
  colour("ScreenColor", ScreenColor);
  colour("GridColor", GridColor);
  colour("TitleColor", TitleColor);
  colour("TrapColor", TrapColor);
  colour("HitColor", HitColor);
  colour("XorColor", XorColor);
  colour("BackPageColor", BackPageColor);
  colour("SeekColor", SeekColor);
  integer(kConfig, "AutoPenLine", AutoPenLine);
  integer(kConfig, "AutoPenDim", AutoPenDim);
  integer(kConfig, "AutoPenText", AutoPenText);
  integer(kConfig, "AutoPenSymbol", AutoPenSymbol);
  flag(kConfig, "BlackConvert", BlackConvert);
  flag(kConfig, "WhiteConvert", WhiteConvert);
  integer(kConfig, "Memory", Memory);
  integer(kConfig, "AutoSave", AutoSave);

  num(kDim, "ArrowWidth", ArrowWidth);
  num(kDim, "ArrowHeight", ArrowHeight);
  num(kDim, "DimOutLen", DimOutLen);
  num(kDim, "DimOverLen", DimOverLen);
  num(kDim, "DimSpace", DimSpace);
  num(kDim, "DimTextShift", DimTextShift);
  integer(kDim, "DimExp", DimExp);
  flag(kDim, "DimSetCenter", DimSetCenter);
  flag(kDim, "SpecialDimTextPen", SpecialDimTextPen);
  integer(kDim, "SpecialDimTextPenNo", SpecialDimTextPenNo);

  num(kText, "TextSize", TextSize);
  num(kText, "TextSlantAngl", TextSlantAngl);
  flag(kText, "TextSlantSwitch", TextSlantSwitch);

  str(kPlotter, "PlotterFile", PlotterFile);
  integer(kPlotter, "CommPort", CommPort);
  integer(kPlotter, "BaudRate", BaudRate);
  integer(kPlotter, "Parity", Parity);
  integer(kPlotter, "ByteSize", ByteSize);
  integer(kPlotter, "StopBits", StopBits);
  integer(kPlotter, "XFlow", XFlow);
  integer(kPlotter, "FontType", FontType);
  num(kPlotter, "StrFac", StrFac);
  num(kPlotter, "StrSpace", StrSpace);

  integer(kPrinter, "LineWidth", PrnLineWidth);
  integer(kPrinter, "PrnMoveX", PrnMoveX);
  integer(kPrinter, "PrnMoveY", PrnMoveY);
  integer(kPrinter, "TrueType", PrnTrueType);
  str(kPrinter, "Font", PrnFont);
  flag(kPrinter, "ColorPrint", ColorPrint);

  str(kFolder, "Dg4Folder", Dg4Folder);
  str(kFolder, "DxfFolder", DxfFolder);
  str(kFolder, "BmiFolder", BmiFolder);
  str(kFolder, "SymbolFolder", SymbolFolder);
  str(kFolder, "TitleFolder", TitleFolder);
  str(kFolder, "KvPrintFolder", KvPrintFolder);
  flag(kConfig, "NonSymbolDialog", NonSymbolDialog);
  return ok;
}

void FixStartValues() {
  ElementCapacity = Memory;
  TextPoolCapacity = static_cast<std::int32_t>(Memory * 0.3);
  DimDecimals = DimExp;
  CurrentTextSize = TextSize;
  TextSlantFactor = std::tan(TextSlantAngl * std::numbers::pi / 180.0);
  TextSlantState = TextSlantSwitch ? 1 : 0;
}

void LoadQuickTexts(const IniFile& ini) {
  QuickTextList.clear();
  // A damaged count must not make the start hang on millions of lines.
  constexpr int kMaxQuickTexts = 10000;
  int n = std::min(ini.ReadInteger(kText, "QuickTextCount", 0), kMaxQuickTexts);
  if (n == 0) {
    QuickTextList.push_back(U8ToSjis("頻度の高い注記をここに登録しておくと、楽らくです。"));
    QuickTextList.push_back(U8ToSjis("入力時入力ボックスの下矢印を押すと、選択できます。"));
    return;
  }
  for (int i = 0; i < n; ++i)
    QuickTextList.push_back(ini.ReadString(kText, "QuickText" + std::to_string(i), "DUMMY"));
}

}  // namespace korvo
