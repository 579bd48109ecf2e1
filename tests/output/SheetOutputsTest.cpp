// The four outputs of a sheet (print, plot file, PDF, DXF) over one varied
// drawing, pinned by a digest of their bytes: every figure kind in every line
// type, construction figures, chains, deleted elements, dimensions and notes
// on a shown, a second shown and a hidden page, under the display switches
// and the DXF options. A change of any output shows here; a wanted change
// updates its digest (KORVO_GOLDEN_DIR=<folder> writes the outputs for a diff).

#include "PrintTestSupport.h"
#include "common/DrawingWindowFixture.h"
#include "core/Settings.h"
#include "core/model/ElementStore.h"
#include "core/model/SymbolFile.h"
#include "core/view/Pens.h"
#include "core/view/Repaint.h"
#include "files/dxf/DxfWriter.h"
#include "output/pdf/PdfExport.h"
#include "output/plot/PlotFile.h"
#include "platform/Sjis.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <functional>
#include <numbers>

namespace korvo {
namespace {

constexpr double kPi = std::numbers::pi;

class SheetOutputsTest : public test::PrintFixture {
 protected:
  void SetUp() override {
    PrintFixture::SetUp();
    ArrowWidth = 3, ArrowHeight = 1, DimOutLen = 5, DimOverLen = 2, DimSpace = 1, DimTextShift = 1;
    FontType = 0;
    StrSpace = 0.1;
    SpecialDimTextPen = false;
    BuildDrawing();
  }
  void TearDown() override {
    ArrowWidth = ArrowHeight = DimOutLen = DimOverLen = DimSpace = DimTextShift = 0;
    DimShowChecked = TextShowChecked = true;
    SpecialDimTextPen = false;
    PrnTrueType = 0;
    PrintFixture::TearDown();
  }

  // The element just appended, with its page, pen and line type.
  std::int32_t Stamp(std::int32_t i, int page, int pen, int lt, bool thick = false) {
    return test::Stamp(*w, i, page, pen, lt, thick);
  }
  // A chain of curve points or hatch segments, stamped record by record.
  void Chain(int kind, int records, int page, int pen, int lt) {
    for (int k = 0; k < records; ++k) {
      ElementData d{};
      for (int i = 0; i < 16; ++i) d.SetFloat(i, float(20 + 7 * k + 3 * i + (i % 4) * 11));
      const std::int32_t at = Stamp(AppendLine(w.get(), false, 0, 0, 1, 1), page, pen, lt);
      w->ElementRecords[at] = d;
      ElementHeader& h = w->ElementHeaders[at];
      h.SetKind(std::uint8_t(kind));
      h.SetCount(kind == ekHatch ? 4 : 8);
      h.SetContinuation(k + 1 < records ? 1 : 0);
    }
  }
  void Dimension(int kind, std::initializer_list<float> values, int page, int pen) {
    ElementData dim{};
    int k = 0;
    for (float v : values) dim.SetFloat(k++, v);
    for (int s = 8; s < 16; ++s) dim.SetInt(s, -1);
    dim.SetInt(10, AddPoolText(w.get(), "12.5"));
    Stamp(AppendDimension(w.get(), false, kind, dim), page, pen, 0);
  }
  void Note(int kind, std::initializer_list<float> values, int textSlot, const std::string& text, int page,
            int pen) {
    ElementData note{};
    int k = 0;
    for (float v : values) note.SetFloat(k++, v);
    note.SetInt(textSlot, AddPoolText(w.get(), text));
    Stamp(AppendNote(w.get(), false, kind, note), page, pen, 0);
  }

  void BuildDrawing() {
    for (int p : {1, 2}) {
      w->Pages[p] = w->Pages[0];
      w->PageUsed[p] = 1;
    }
    w->PageShown[1] = 1;
    w->Pages[1].NameIndex = AddPoolText(w.get(), "SIDE");
    SymbolPart line{spLine, 0, 0, {0, 0, 10, 0, 0}}, ring{spCircle, 1, 1, {5, 5, 3, 0, 0}},
        bow{spArc, 6, 0, {0, 0, 4, 0, kPi}};
    ring.pen = 2;
    WriteFile("SYMBOL/MIX.KVS", EncodeSymbolFile({line, ring, bow}));

    for (int lt = 0; lt <= 6; ++lt) Stamp(AppendLine(w.get(), false, 20, 20 + 5 * lt, 80, 25 + 5 * lt), 0, lt, lt);
    Stamp(AppendLine(w.get(), false, 20, 60, 80, 60), 0, 1, 0, true);
    Stamp(AppendLine(w.get(), false, -10, 50, 100, 150), 0, 2, 1);
    Stamp(AppendCircle(w.get(), false, 120, 100, 15), 0, 3, 0);
    Stamp(AppendCircle(w.get(), false, 0, 100, 10), 0, 3, 2, true);
    Stamp(AppendCircle(w.get(), false, 150, 100, 5), 0, 3, ltConstruction);
    Stamp(AppendArc(w.get(), false, 160, 60, 12, 0.3, 2.5), 0, 4, 3);
    Stamp(AppendArc(w.get(), false, 100, 5, 10, -kPi / 6, kPi / 6), 0, 4, 0);
    Stamp(AppendArc(w.get(), false, 170, 60, 8, 0, 1), 0, 4, ltConstruction);
    Stamp(AppendEllipse(w.get(), false, {200, 120, 0.4, 20, 8, 0, 2 * kPi}), 0, 5, 4);
    Stamp(AppendEllipse(w.get(), false, {200, 150, 0, 20, 8, 0.2, 2.0}), 0, 5, 0, true);
    Stamp(AppendEllipse(w.get(), false, {230, 150, 0, 10, 4, 0, 2 * kPi}), 0, 5, ltConstruction);
    Chain(ekCurve, 3, 0, 6, 1);
    Chain(ekCurve, 2, 0, 6, ltConstruction);
    Chain(ekHatch, 2, 0, 7, 0);
    Chain(ekHatch, 2, 0, 7, ltConstruction);
    Stamp(AppendSymbol(w.get(), false, "MIX.KVS", 240, 40, kPi / 3, 1.5), 0, 8, 0);
    Stamp(AppendSymbol(w.get(), false, "MIX.KVS", 250, 80, 0, 1), 0, 8, ltConstruction);
    Stamp(AppendSymbol(w.get(), false, "NONE.KVS", 260, 90, 0, 1), 0, 8, 0);
    Stamp(AppendPoint(w.get(), false, 30, 150), 0, 9, 0);
    Stamp(AppendPoint(w.get(), false, 35, 150), 0, 9, ltConstruction);
    w->ElementStates[Stamp(AppendLine(w.get(), false, 30, 170, 90, 170), 0, 1, 0)] |= esDeleted;
    const std::int32_t deletedCurve = w->ElementCount;
    Chain(ekCurve, 2, 0, 1, 0);
    w->ElementStates[deletedCurve] |= esDeleted;
    Dimension(ekDimLinear, {50, 180, 40, 160, 70, 160, 0, 1}, 0, 10);
    Dimension(ekDimRadius, {120, 100, 15, 0.8f, 140, 120, 0, 0}, 0, 10);
    Note(ekNote, {60, 190, 0.2f, 3.5f}, 4, U8ToSjis("部品Ａ-10"), 0, 11);
    Note(ekBalloon, {150, 180, 170, 180, 5}, 5, "12", 0, 12);

    Stamp(AppendLine(w.get(), false, 10, 10, 200, 30), 1, 13, 2);
    Stamp(AppendCircle(w.get(), false, 50, 120, 20), 1, 13, 0);
    Chain(ekCurve, 1, 1, 13, ltConstruction);
    Note(ekNote, {100, 100, 0, 5}, 4, "P1", 1, 14);

    Stamp(AppendLine(w.get(), false, 5, 5, 250, 190), 2, 15, 0);
    Dimension(ekDimLinear, {20, 40, 10, 30, 40, 30, 0, 1}, 2, 15);
  }

  std::string PrintBytes(bool allPages, int page) {
    Render(allPages, page);
    std::string out;
    for (const test::CanvasLine& l : canvas.lines)
      out += std::to_string(l.x1) + ' ' + std::to_string(l.y1) + ' ' + std::to_string(l.x2) + ' ' +
             std::to_string(l.y2) + ' ' + std::to_string(l.color) + ' ' + std::to_string(l.width) + '\n';
    for (const test::CanvasText& t : canvas.texts)
      out += std::to_string(t.x) + ' ' + std::to_string(t.y) + ' ' + std::to_string(t.height) + ' ' +
             t.text.toStdString() + '\n';
    return out;
  }
  std::string PlotBytes(PlotDialect dialect) {
    const char* names[] = {"GP-GL", "HP-GL", "IP-M"};
    return PlotFileBytes(w.get(), ParsePlotterDefinition(std::string("#COMMAND=") + names[dialect] +
                                                         "\n#LLT0=L0\n#LLT1=L1\n#LLT2=L2\n#LLT3=L3\n#LLT4=L4\n"
                                                         "#CLT0=C0\n#CLT1=C1\n#CLT2=C2\n#CLT3=C3\n#CLT4=C4\n"));
  }
  std::string PdfBytes() {
    unsigned long error = 0;
    const std::optional<std::string> bytes = PdfDocumentBytes(w.get(), error);
    EXPECT_TRUE(bytes) << error;
    return bytes.value_or("");
  }
};

TEST_F(SheetOutputsTest, OutputsKeepTheirBytes) {
  auto dxf = [&](bool draw, bool dim, bool text, bool all, bool names) {
    DxfOptions o;
    o.Draw = draw, o.Dim = dim, o.Text = text, o.AllPages = all, o.PageNameOut = names;
    return DxfFileText(w.get(), o);
  };
  struct Case {
    const char* name;
    std::function<std::string()> output;
    const char* digest;
  } cases[] = {
      {"print", [&] { return PrintBytes(false, 0); }, "c3763e4d721e8b72"},
      {"print-page1", [&] { return PrintBytes(true, 1); }, "fb061592f4371fb0"},
      {"print-colour-switches", [&] {
         ColorPrint = true, PrnTrueType = 1, DimShowChecked = false;
         return PrintBytes(false, 0);
       }, "301d81ff025e854d"},
      {"plot-hpgl", [&] { return PlotBytes(pdHpGl); }, "9c9ff2f80921027c"},
      {"plot-gpgl-switches", [&] {
         TextShowChecked = false, SpecialDimTextPen = true, SpecialDimTextPenNo = 5;
         return PlotBytes(pdGpGl);
       }, "770b7dc39bdb166b"},
      {"plot-ipm-labels", [&] {
         FontType = 1;
         return PlotBytes(pdIpM) + PlotBytes(pdHpGl);
       }, "2844b9f32c375cb8"},
      {"pdf", [&] { return PdfBytes(); }, "8e8b64a486e56786"},
      {"dxf", [&] { return dxf(true, true, true, false, false); }, "96576116cebe78d0"},
      {"dxf-all-names", [&] { return dxf(true, true, true, true, true); }, "07f2f885c9f80997"},
      {"dxf-no-figures", [&] { return dxf(false, true, true, true, false); }, "07a76dd63455001d"},
      {"dxf-figures-only", [&] { return dxf(true, false, false, true, false); }, "d0397963ad548874"},
  };
  const QString dump = qEnvironmentVariable("KORVO_GOLDEN_DIR");
  for (const Case& c : cases) {
    const std::string bytes = c.output();
    DimShowChecked = TextShowChecked = true, ColorPrint = false, PrnTrueType = 0, SpecialDimTextPen = false;
    FontType = 0;
    EXPECT_GT(bytes.size(), 100u) << c.name;
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Sha256)
            .toHex()
            .left(16);
    EXPECT_EQ(digest.toStdString(), c.digest) << c.name;
    if (!dump.isEmpty()) {
      QDir().mkpath(dump);
      QFile f(dump + '/' + c.name);
      if (f.open(QIODevice::WriteOnly)) f.write(bytes.data(), qint64(bytes.size()));
    }
  }
}

}  // namespace
}  // namespace korvo
