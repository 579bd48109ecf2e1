/*
 * Lists settings as one constant table of SettingKey rows, each giving a section, a key, the
 * variable it fills, a default and, for numbers, an optional range. Small builders fill the
 * fields: Row for numbers, AutoPen for pens limited to 0-15, Text for strings, Folder for folder
 * strings with inProgramFolder set, and ReadOnly to clear the written flag. SettingKeys returns
 * the table as a read-only span in the order written here.
 */
#include "shell/SettingKeys.h"

#include "core/Settings.h"

#include <array>

namespace korvo {

namespace {

// Section names, each spelled once here and shared by its rows.
constexpr const char* kConfig = "CONFIG";
constexpr const char* kDim = "DIM";
constexpr const char* kText = "TEXT";
constexpr const char* kPlotter = "PLOTTER";
constexpr const char* kPrinter = "PRINTER";
constexpr const char* kFolder = "FOLDER";
constexpr const char* kCam = "CAM";

// Row fills only the numeric fields; the range defaults to none, so a row written without one,
// e.g. ShowGrid, has no range.
SettingKey Row(const char* section, const char* key, SettingKey::Target target, double def,
               std::optional<SettingRange> range = std::nullopt) {
  // Fields not named here, such as text, folder, written and rangeMessage, keep the defaults
  // SettingKey gives them.
  return {.section = section, .key = key, .target = target, .def = def, .range = range};
}

// The automatic pens index the palette's pen entries: anything else keeps the default.
SettingKey AutoPen(const char* key, std::int16_t* target, std::int16_t def) {
  // The range is fixed to pens 0-15 and carries def again as its third value; e.g. AutoPenText
  // keeps pen 12 when its value is out of range.
  return Row(kConfig, key, target, def, SettingRange{0, 15, static_cast<double>(def)});
}

// Folder and file settings: a key that exists with an empty value stays empty;
// only a missing key takes the default.
SettingKey Text(const char* section, const char* key, std::string* target, const char* def,
                bool inProgramFolder = false) {
  // A text row leaves def at 0 and the range empty: the default string goes in text, and the
  // target is a std::string.
  return {.section = section,
          .key = key,
          .target = target,
          .def = 0,
          .range = std::nullopt,
          .text = def,
          .inProgramFolder = inProgramFolder};
}

// A folder setting whose default lies below ProgramFolder.
SettingKey Folder(const char* section, const char* key, std::string* target, const char* def) {
  SettingKey row = Text(section, key, target, def, true);
  // Built on Text with inProgramFolder set, then marked as a folder; e.g. Dg4Folder defaults to
  // DRAW.
  row.folder = true;
  return row;
}

// Clears written on a copy of the row; only the two CAM rows use it.
SettingKey ReadOnly(SettingKey row) {
  row.written = false;
  return row;
}

// std::array deduces its element type and length from the initializers, so a row is added or
// removed here alone. Rows are grouped by section, except NonSymbolDialog, a CONFIG row placed
// among the FOLDER rows.
const std::array kKeys = {
    Row(kConfig, "Scale", &Scale, 0.5, SettingRange{0.01, 100, 0.5}),
    Row(kConfig, "Grid", &Grid, 10.0, SettingRange{0.001, 100, 10.0}),
    Row(kConfig, "ShowGrid", &ShowGrid, 0),
    Row(kConfig, "ShowHint", &ShowHint, 1, SettingRange{0, 1, 0}),
    Row(kConfig, "Skin", &Skin, 0, SettingRange{0, 8, 0}),
    Row(kConfig, "SlidePanelMode", &SlidePanelMode, 1, SettingRange{0, 1, 1}),
    Row(kConfig, "MaxMainWindow", &MaxMainWindow, 0),
    Row(kConfig, "MaxChildWindow", &MaxChildWindow, 0),
    Row(kConfig, "ZoomFac", &ZoomFac, 2.0, SettingRange{1.2, 2.0, 2.0}),
    Row(kConfig, "ScrollFac", &ScrollFac, 200, SettingRange{5, 640, 200}),
    Row(kConfig, "TextBoxDisp", &TextBoxDisp, 0),
    Row(kConfig, "PaperSize", &PaperSize, 3, SettingRange{0, 5, 3}),
    Row(kConfig, "TempColor", &TempColor, 0x008000),
    Row(kConfig, "ScreenColor", &ScreenColor, 0xFAE6E6),
    Row(kConfig, "GridColor", &GridColor, 0xFFFFFF),
    Row(kConfig, "TitleColor", &TitleColor, 0xDEC4B0),
    Row(kConfig, "TrapColor", &TrapColor, 0xCBC0FF),
    Row(kConfig, "HitColor", &HitColor, 0x00D7FF),
    Row(kConfig, "XorColor", &XorColor, 0xB469FF),
    Row(kConfig, "BackPageColor", &BackPageColor, 0xEBCE87),
    Row(kConfig, "SeekColor", &SeekColor, 0x4763FF),
    AutoPen("AutoPenLine", &AutoPenLine, 0),
    AutoPen("AutoPenDim", &AutoPenDim, 3),
    AutoPen("AutoPenText", &AutoPenText, 12),
    AutoPen("AutoPenSymbol", &AutoPenSymbol, 2),
    Row(kConfig, "BlackConvert", &BlackConvert, 0),
    // Most customers' drawings are in DXF colour 7, the colour that stands out
    // from the background: on this light screen that is the line pen, not white.
    Row(kConfig, "WhiteConvert", &WhiteConvert, 1),
    [] {
      // Built in a lambda called at once because Row takes no rangeMessage; this is the only row
      // with one.
      SettingKey row = Row(kConfig, "Memory", &Memory, 320000, SettingRange{1000, 100000000, 320000});
      row.rangeMessage = "要素数パラメータが異常です。";
      return row;
    }(),
    Row(kConfig, "AutoSave", &AutoSave, 256, SettingRange{64, 3200, 256}),

    Row(kDim, "ArrowWidth", &ArrowWidth, 2.5, SettingRange{0.1, 10, 2.5}),
    Row(kDim, "ArrowHeight", &ArrowHeight, 0.5, SettingRange{0.1, 10, 0.5}),
    Row(kDim, "DimOutLen", &DimOutLen, 5.0, SettingRange{0.1, 10, 3.0}),
    Row(kDim, "DimOverLen", &DimOverLen, 3.0, SettingRange{0.1, 10, 1.0}),
    Row(kDim, "DimSpace", &DimSpace, 1.0, SettingRange{0.1, 10, 1.0}),
    Row(kDim, "DimTextShift", &DimTextShift, 1.0, SettingRange{0.1, 10, 1.0}),
    Row(kDim, "DimExp", &DimExp, 2, SettingRange{0, 3, 2}),
    Row(kDim, "DimSetCenter", &DimSetCenter, 0),
    Row(kDim, "SpecialDimTextPen", &SpecialDimTextPen, 0),
    Row(kDim, "SpecialDimTextPenNo", &SpecialDimTextPenNo, 1, SettingRange{1, 16, 1}),

    Row(kText, "TextSize", &TextSize, 3.2, SettingRange{0.1, 25.4, 3.2}),
    Row(kText, "TextSlantAngl", &TextSlantAngl, 3.0, SettingRange{0.1, 10, 5.0}),
    Row(kText, "TextSlantSwitch", &TextSlantSwitch, 0, SettingRange{0, 1, 0}),

    Text(kPlotter, "PlotterFile", &PlotterFile, "HPDJ430.PLT"),
    Row(kPlotter, "CommPort", &CommPort, 1, SettingRange{1, 3, 1}),
    Row(kPlotter, "BaudRate", &BaudRate, 38400, SettingRange{1200, 256000, 9600}),
    Row(kPlotter, "Parity", &Parity, 0, SettingRange{0, 2, 0}),
    Row(kPlotter, "ByteSize", &ByteSize, 8, SettingRange{7, 8, 8}),
    Row(kPlotter, "StopBits", &StopBits, 1, SettingRange{1, 2, 1}),
    Row(kPlotter, "XFlow", &XFlow, 1, SettingRange{0, 1, 1}),
    Row(kPlotter, "FontType", &FontType, 0, SettingRange{0, 1, 0}),
    Row(kPlotter, "StrFac", &StrFac, 1.0, SettingRange{0.1, 1.0, 1.0}),
    Row(kPlotter, "StrSpace", &StrSpace, 0.0, SettingRange{0.01, 1.0, 0.0}),

    Row(kPrinter, "LineWidth", &PrnLineWidth, 1, SettingRange{0, 3, 1}),
    Row(kPrinter, "PrnMoveX", &PrnMoveX, 0, SettingRange{-1000, 1000, 0}),
    Row(kPrinter, "PrnMoveY", &PrnMoveY, 0, SettingRange{-1000, 1000, 0}),
    Row(kPrinter, "TrueType", &PrnTrueType, 1, SettingRange{0, 1, 0}),
    Text(kPrinter, "Font", &PrnFont, "ＭＳ ゴシック"),
    Row(kPrinter, "ColorPrint", &ColorPrint, 1),

    Folder(kFolder, "Dg4Folder", &Dg4Folder, "DRAW"),
    Folder(kFolder, "DxfFolder", &DxfFolder, "DXF"),
    Folder(kFolder, "BmiFolder", &BmiFolder, "BMI"),
    Folder(kFolder, "SymbolFolder", &SymbolFolder, "SYMBOL"),
    Folder(kFolder, "TitleFolder", &TitleFolder, "TITLE"),
    Folder(kFolder, "KvPrintFolder", &KvPrintFolder, "KVPRINT"),
    Row(kConfig, "NonSymbolDialog", &NonSymbolDialog, 0),

    ReadOnly(Folder(kCam, "NcFolder", &NcFolder, "NC")),
    ReadOnly(Text(kCam, "NcViewTool", &NcViewTool, "")),
};

}  // namespace

// The span views a namespace-scope array, so it stays valid for the program's life and keeps the
// table's order.
std::span<const SettingKey> SettingKeys() { return kKeys; }

}  // namespace korvo
