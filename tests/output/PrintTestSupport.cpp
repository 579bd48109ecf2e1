#include "PrintTestSupport.h"

#include "core/model/ElementStore.h"
#include "core/view/Pens.h"
#include "core/view/Repaint.h"
#include "core/Settings.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cmath>

namespace korvo::test {

void AppendCurveChain(TChildForm* w, const std::vector<std::pair<float, float>>& points) {
  for (std::size_t at = 0; at < points.size(); at += kCurvePointsPerRecord) {
    const int n = int(std::min<std::size_t>(kCurvePointsPerRecord, points.size() - at));
    const std::int32_t i = w->ElementCount++;
    ElementHeader h{{ekCurve, 0, 0, 0}};
    h.SetCount(n);
    h.SetContinuation(at + kCurvePointsPerRecord < points.size() ? 1 : 0);
    ElementData d{};
    for (int k = 0; k < n; ++k) d.SetCurvePoint(k, points[at + std::size_t(k)].first, points[at + std::size_t(k)].second);
    w->ElementHeaders[i] = h;
    w->ElementRecords[i] = d;
    w->ElementStates[i] = esDisplayed;
  }
}

std::string Digest(const std::string& bytes) {
  return QCryptographicHash::hash(QByteArray::fromStdString(bytes), QCryptographicHash::Sha256)
      .toHex()
      .left(16)
      .toStdString();
}

double CanvasLine::Length() const { return std::hypot(double(x2 - x1), double(y2 - y1)); }

void PrintFixture::SetUp() {
  ProgramFolderTest::SetUp();
  ElementCapacity = 200;
  TextPoolCapacity = 50;
  CurrentLineType = 0;
  CurrentPen = 1;
  CurrentLineWidth = 0;
  PrnLineWidth = 0;
  PrnMoveX = PrnMoveY = 0;
  PrnTrueType = 0;
  ColorPrint = false;
  DimShowChecked = TextShowChecked = true;
  for (int i = 0; i < 16; ++i) Palette[i] = TColor(0x010101 * i);
  SymbolFolder = Path("SYMBOL/");
  TitleFolder = Path("TITLE/");
  w = std::make_unique<TChildForm>();
  w->resize(400, 300);
  PageRecord& page = w->Pages[0];
  page.Paper = paA4;
  page.Orientation = orLandscape;
  page.OriginX = page.OriginY = 0;
  page.DrawScale = page.DimScale = 1;
  page.TitleIndex = -1;
  w->PageUsed[0] = w->PageShown[0] = 1;
  w->CurrentPage = 0;
  for (int i = 0; i < 7; ++i) w->ScaledDimSizes[i] = 1.0;
}

void PrintFixture::Roomier(std::int32_t elements) {
  ElementCapacity = elements;
  const PageRecord page = w->Pages[0];
  w = std::make_unique<TChildForm>();
  w->Pages[0] = page;
  w->PageUsed[0] = w->PageShown[0] = 1;
  w->CurrentPage = 0;
  for (int i = 0; i < 7; ++i) w->ScaledDimSizes[i] = 1.0;
}

void PrintFixture::TearDown() {
  w.reset();
  CurrentPen = -1;
  SymbolFolder.clear();
  TitleFolder.clear();
  ColorPrint = false;
  PrnMoveX = PrnMoveY = PrnLineWidth = 0;
  ProgramFolderTest::TearDown();
}

void PrintFixture::Render(bool allPages, int page) {
  canvas.lines.clear();
  canvas.texts.clear();
  ctx.CanvasUnit = 0.1;
  ctx.AllPages = allPages;
  BindSheet(ctx, w.get(), page, 2970, 2100, &canvas);
  PrintDrawPage(ctx);
}

}  // namespace korvo::test
