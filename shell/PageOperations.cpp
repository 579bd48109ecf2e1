/*
 * Page-level edits on a TDrawing, working on its element arrays (ElementHeaders, ElementRecords,
 * ElementStates) and its page tables (Pages, PageUsed, PageShown). Deleting only sets the
 * esDeleted bit, so elements keep their slots. Copying appends new slots after ElementCount, up to
 * StoreLimit. Moving rewrites the page number of each header in place. Page names and title frame
 * names are added to the text pool again with AddPoolText, so the target does not reuse the
 * source's pool index.
 */
#include "shell/PageOperations.h"

#include "core/Settings.h"
#include "core/model/Drawing.h"
#include "core/model/ElementStore.h"
#include "core/model/Trap.h"
#include "platform/Sjis.h"
#include "core/Helpers.h"

#include <QDate>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace korvo {

namespace {

// An element counts as live while its esDeleted state bit is clear; deleted elements stay in the
// arrays.
bool Live(const TDrawing* d, std::int32_t i) { return (d->ElementStates[i] & esDeleted) == 0; }

// The highest ElementCount a copy may reach: the smaller of ElementCapacity and the slot count
// less kSpareSlots.
std::int32_t StoreLimit(const TDrawing* d) { return std::min(ElementCapacity, d->ElementSlots - kSpareSlots); }

// A fixed text field of the drawing information up to its NUL.
std::string Field(const char* bytes, std::size_t size) { return std::string(bytes, strnlen(bytes, size)); }

// The value is a day count whose fraction is dropped. NaN fails the first test and gives an empty
// string, as does anything above 3.0e6.
std::string ReportDate(double value) {
  // Day 2 is 1900-01-01: anything before it is no date.
  if (!(value >= 2.0) || value > 3.0e6) return {};
  QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(value)));
  return date.toString(QStringLiteral("yyyy/MM/dd")).toStdString();
}

// The 96-dash rule under the column heading, and after every tenth page row.
std::string Dashes() { return std::string(96, '-'); }

}  // namespace

// Deleted elements are skipped, so an empty or fully deleted page gives 0.
std::int32_t LivePageElements(const TDrawing* drawing, int page) {
  std::int32_t n = 0;
  for (std::int32_t i = 0; i < drawing->ElementCount; ++i)
    if (Live(drawing, i) && drawing->ElementHeaders[i].Page() == page) ++n;
  return n;
}

// Counts the live elements and their texts, and adds one text each for a non-empty page name and
// title. The element test is strict: with a StoreRoom of 10, a page of 10 live elements does not
// fit, but 9 do.
bool PageCopyFits(const TDrawing* drawing, int page) {
  std::int32_t elements = 0, texts = 0;
  for (std::int32_t i = 0; i < drawing->ElementCount; ++i) {
    if (!Live(drawing, i) || drawing->ElementHeaders[i].Page() != page) continue;
    ++elements;
    texts += ElementTextCount(drawing, i);
  }
  const PageRecord& r = drawing->Pages[page];
  if (!GetPoolText(drawing, r.NameIndex).empty()) ++texts;
  if (!GetPoolText(drawing, r.TitleIndex).empty()) ++texts;
  return elements < StoreRoom(drawing) && texts <= PoolRoom(drawing);
}

// The second pass starts at 1, so page 0 is never proposed by the wrap-around. For example, with
// after = 254 and page 255 used, the first free page from 1 is returned.
int ProposedTargetPage(const TDrawing* drawing, int after) {
  for (int p = after + 1; p < kPageCount; ++p)
    if (!drawing->PageUsed[p]) return p;
  for (int p = 1; p < kPageCount; ++p)
    if (!drawing->PageUsed[p]) return p;
  return -1;
}

std::vector<int> FreePages(const TDrawing* drawing) {
  std::vector<int> pages;
  for (int p = 1; p < kPageCount; ++p)
    if (!drawing->PageUsed[p]) pages.push_back(p);
  return pages;
}

// A PaperSize setting of 0 to 4 gives that paper in landscape. Any other value gives A4 portrait.
void CreatePage(TDrawing* drawing, int page) {
  PageRecord& r = drawing->Pages[page];
  if (PaperSize >= 0 && PaperSize <= 4) {
    r.Paper = std::uint8_t(PaperSize);
    r.Orientation = orLandscape;
  } else {
    r.Paper = paA4;
    r.Orientation = orPortrait;
  }
  r.OriginX = r.OriginY = 0.0;
  r.DrawScale = r.DimScale = 1.0;
  r.TitleIndex = r.NameIndex = -1;
  drawing->PageUsed[page] = 1;
  drawing->PageShown[page] = 1;
}

// The page test ignores the state, so elements that are already deleted are marked again.
void DeletePageElements(TDrawing* drawing, int page) {
  for (std::int32_t i = 0; i < drawing->ElementCount; ++i)
    if (drawing->ElementHeaders[i].Page() == page) drawing->ElementStates[i] |= esDeleted;
}

// The loop bound is the count before copying, so the copies appended during the loop are never
// copied again. Copying stops early once ElementCount reaches StoreLimit. Each copy keeps the
// source's state bits and takes strings duplicated by DuplicateElementStrings.
void CopyPageElements(TDrawing* drawing, int from, int to) {
  const std::int32_t count = drawing->ElementCount;
  const std::int32_t limit = StoreLimit(drawing);
  for (std::int32_t i = 0; i < count && drawing->ElementCount < limit; ++i) {
    if (!Live(drawing, i) || drawing->ElementHeaders[i].Page() != from) continue;
    std::int32_t n = drawing->ElementCount;
    ElementHeader h = drawing->ElementHeaders[i];
    h.SetPage(std::uint8_t(to));
    drawing->ElementRecords[n] = DuplicateElementStrings(drawing, i, drawing->ElementRecords[i]);
    drawing->ElementHeaders[n] = h;
    drawing->ElementStates[n] = drawing->ElementStates[i];
    drawing->ElementCount = n + 1;
  }
}

// The whole record is assigned first, and then the two pool indices are replaced so that the pages
// do not share them.
void CopyPageRecord(TDrawing* drawing, int from, int to) {
  drawing->Pages[to] = drawing->Pages[from];
  PageRecord& r = drawing->Pages[to];
  r.TitleIndex = AddPoolText(drawing, GetPoolText(drawing, drawing->Pages[from].TitleIndex));
  r.NameIndex = AddPoolText(drawing, GetPoolText(drawing, drawing->Pages[from].NameIndex));
}

// Headers are changed through a reference, so elements keep their slot and order; only their page
// changes.
void MovePageElements(TDrawing* drawing, int from, int to, bool deletedToo) {
  for (std::int32_t i = 0; i < drawing->ElementCount; ++i) {
    ElementHeader& h = drawing->ElementHeaders[i];
    if (h.Page() == from && (deletedToo || Live(drawing, i))) h.SetPage(std::uint8_t(to));
  }
}

// NameIndex is not touched, so the target keeps its own page name.
void CopyPageSettings(TDrawing* drawing, int from, int to) {
  const PageRecord& s = drawing->Pages[from];
  PageRecord& r = drawing->Pages[to];
  r.Paper = s.Paper;
  r.Orientation = s.Orientation;
  r.OriginX = s.OriginX;
  r.OriginY = s.OriginY;
  r.DrawScale = s.DrawScale;
  r.DimScale = s.DimScale;
  r.TitleIndex = AddPoolText(drawing, GetPoolText(drawing, s.TitleIndex));
}

// Heading lines, a blank line and the column heading come first, then one row per used page in
// page order.
std::vector<std::string> PageReport(const TDrawing* drawing, const std::string& caption) {
  std::vector<std::string> lines;
  lines.push_back(U8ToSjis("ZentoＣＡＤページレポート ") + ToSjis(QString::fromStdString(caption)));
  lines.push_back(U8ToSjis("題名 : ") + Field(drawing->Info.Title, sizeof drawing->Info.Title));
  lines.push_back(U8ToSjis("作者 : ") + Field(drawing->Info.Author, sizeof drawing->Info.Author));
  lines.push_back(U8ToSjis("作成日 : ") + ReportDate(drawing->Info.CreateDate));
  lines.push_back(U8ToSjis("更新日 : ") + ReportDate(drawing->Info.UpdateDate));
  lines.emplace_back();
  lines.push_back(U8ToSjis("番号 用紙  倍率    寸法    　　　 　　　       コメント                              図枠名"));
  lines.push_back(Dashes());
  int n = 0;
  for (int p = 0; p < kPageCount; ++p) {
    if (!drawing->PageUsed[p]) continue;
    const PageRecord& r = drawing->Pages[p];
    char paper[16];
    // For paper 3 in portrait this gives "A3R", and in landscape "A3 " with a trailing blank, so
    // the columns line up.
    std::snprintf(paper, sizeof paper, "A%i%s", int(r.Paper), r.Orientation == orPortrait ? "R" : " ");
    const std::string& name = GetPoolText(drawing, r.NameIndex);
    const std::string& title = GetPoolText(drawing, r.TitleIndex);
    // Names are at most 254 bytes each; the fixed fields take well under 100.
    char line[700];
    // For page 5 at scale 1 this row starts "005  A3R   1.000   1.000". The name is left-aligned
    // and padded to 55 characters.
    std::snprintf(line, sizeof line, "%03i  %-s %7.3f %7.3f %-55s %s", p, paper, r.DrawScale, r.DimScale,
                  name.c_str(), title.c_str());
    lines.emplace_back(line);
    // n counts only the printed rows, so a rule follows every tenth used page, whatever its
    // number.
    if (++n % 10 == 0) lines.push_back(Dashes());
  }
  return lines;
}

// NaN and scales outside 0.00001 to 10000 give an empty string. For 0.02, 1/0.02 = 50, times
// 100000 is 5000000, and truncated and scaled back that is about 50.
std::string DimScaleFor(double drawScale) {
  if (!(drawScale >= 0.00001 && drawScale <= 10000)) return {};
  double r = std::trunc(1.0 / drawScale * 100000.0) * 0.00001;
  std::string text = FormatTrimmed(r, 5);
  // A reciprocal that only misses an integer in its last place reads as that integer.
  std::size_t at = text.find(".0000");
  // Six characters are erased from the dot: the ".0000" and the digit after it. A text of 50.00001
  // would become 50.
  if (at != std::string::npos) text.erase(at, 6);
  return text;
}

}  // namespace korvo
