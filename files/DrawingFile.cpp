#include "files/DrawingFile.h"

#include "core/Child.h"
#include "core/model/Drawing.h"
#include "core/model/ElementStore.h"
#include "core/geometry/Geometry.h"
#include "core/Settings.h"
#include "core/ShellLink.h"
#include "core/view/ViewFit.h"
#include "platform/BusyCursor.h"
#include "platform/Dialogs.h"
#include "platform/FileWindow.h"
#include "platform/SafeFile.h"
#include "platform/Sjis.h"

#include <QGuiApplication>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

namespace korvo {

namespace {

void PutBytes(std::string& out, const void* p, std::size_t n) {
  out.append(static_cast<const char*>(p), n);
}

void PutText(std::string& out, const std::string& text) {
  std::string cut = text.size() > kMaxStoredText ? CutSjis(text, kMaxStoredText) : text;
  out.push_back(char(std::uint8_t(cut.size() + 1)));
  out.append(cut);
  out.push_back('\0');
}

std::string EncodeDrawing(TDrawing* w) {
  std::string out;
  out.reserve(kDrawingFixedSize + std::size_t(w->ElementCount) * 48);
  PutBytes(out, kDrawingMagic, 10);
  for (const StoredView& v : w->StoredViews) {
    std::uint8_t b[kStoredViewSize];
    le::PutDouble(b, v.OffsetX);
    le::PutDouble(b + 8, v.OffsetY);
    le::PutDouble(b + 16, v.Scale);
    PutBytes(out, b, sizeof b);
  }
  w->Info.FormatRevision = kDrawingFormatRevision;
  std::uint8_t info[kDrawingInfoSize];
  EncodeDrawingInfo(w->Info, info);
  PutBytes(out, info, sizeof info);

  for (int n = 0; n < kPageCount; ++n) {
    if (!w->PageUsed[n]) continue;
    const PageRecord& page = w->Pages[n];
    std::uint8_t b[4 + kPageRecordSize] = {PageRecordMarker, std::uint8_t(n), 0, 0};
    EncodePageRecord(page, b + 4);
    PutBytes(out, b, sizeof b);
    if (page.TitleIndex != -1) PutText(out, GetPoolText(w, page.TitleIndex));
    if (page.NameIndex != -1) PutText(out, GetPoolText(w, page.NameIndex));
  }

  for (std::int32_t i = 0; i < w->ElementCount; ++i) {
    if (w->ElementStates[i] & esDeleted) continue;
    const ElementHeader& h = w->ElementHeaders[i];
    const ElementData& d = w->ElementRecords[i];
    PutBytes(out, h.bytes, 4);
    PutBytes(out, d.bytes, std::size_t(DrawingBodySize(h.Kind())));
    for (int slot : TextSlots(h.Kind())) {
      std::int32_t index = d.Int(slot);
      if (index != -1) PutText(out, GetPoolText(w, index));
    }
  }
  return out;
}

// Reads the records after the fixed part as they come from the file, so that
// reading stops at the store's capacity however long the file is; a record is
// taken only when it was read whole, so a damaged file keeps everything
// before the damage.
class DrawingReader {
 public:
  DrawingReader(TDrawing* w, FileWindow& file) : w_(w), file_(file) {}

  bool damaged = false;
  // Reading stopped at the store's capacity, maybe inside a chain.
  bool full = false;

  void ReadRecords() {
    while (file_.Need(1)) {
      if (!file_.Need(4)) {
        damaged = true;
        return;
      }
      ElementHeader h;
      std::memcpy(h.bytes, file_.Here(), 4);
      if (h.Kind() == PageRecordMarker) {
        file_.Skip(4);
        if (!ReadPage(h.Page())) return;
        continue;
      }
      if (StoreFull(w_)) {
        WarningBox(QString::fromUtf8("図面要素数が設定より多過ぎるので\n読み込みを途中で打切ります"));
        full = true;
        return;
      }
      file_.Skip(4);
      if (!ReadElement(h)) return;
    }
  }

  // A curve or hatching record that continues into nothing would make every
  // chain walker run into the next element: its chain is ended here. A chain
  // cut by the capacity is no damage; the capacity message has said so.
  void EndOpenChains() {
    for (std::int32_t i = 0; i < w_->ElementCount; ++i) {
      ElementHeader& h = w_->ElementHeaders[i];
      if ((h.Kind() != ekCurve && h.Kind() != ekHatch) || !h.Continues()) continue;
      if (i + 1 < w_->ElementCount && w_->ElementHeaders[i + 1].Kind() == h.Kind()) continue;
      h.SetContinuation(0);
      if (!(full && i + 1 == w_->ElementCount)) damaged = true;
    }
  }

 private:
  // One text: false when it runs past the end of the data.
  bool ReadText(std::int32_t& index) {
    if (!file_.Need(1)) return false;
    std::size_t len = *file_.Here();
    file_.Skip(1);
    if (!file_.Need(len)) return false;
    const char* p = reinterpret_cast<const char*>(file_.Here());
    std::size_t textLen = std::find(p, p + len, '\0') - p;
    index = AddPoolText(w_, std::string(p, textLen));
    file_.Skip(len);
    return true;
  }

  bool Damaged(std::int32_t poolMark) {
    // Texts of the broken record are dropped with it.
    for (std::int32_t i = poolMark; i < w_->PoolTextCount; ++i) w_->PoolTexts[i].clear();
    w_->PoolTextCount = poolMark;
    damaged = true;
    return false;
  }

  bool ReadPage(int n) {
    std::int32_t poolMark = w_->PoolTextCount;
    if (!file_.Need(kPageRecordSize)) return Damaged(poolMark);
    PageRecord page = DecodePageRecord(file_.Here());
    file_.Skip(kPageRecordSize);
    if (page.TitleIndex != -1 && !ReadText(page.TitleIndex)) return Damaged(poolMark);
    if (page.NameIndex != -1 && !ReadText(page.NameIndex)) return Damaged(poolMark);
    w_->Pages[n] = page;
    w_->PageUsed[n] = 1;
    return true;
  }

  bool ReadElement(ElementHeader h) {
    std::int32_t poolMark = w_->PoolTextCount;
    int kind = h.Kind();
    ElementData d{};
    if (IsKnownKind(kind)) {
      std::size_t size = std::size_t(DrawingBodySize(kind));
      if (!file_.Need(size)) return Damaged(poolMark);
      std::memcpy(d.bytes, file_.Here(), size);
      file_.Skip(size);
      for (int slot : TextSlots(kind)) {
        std::int32_t index = d.Int(slot);
        if (index == -1) continue;
        if (!ReadText(index)) return Damaged(poolMark);
        d.SetInt(slot, index);
      }
      if (kind == ekArc) {
        double start = d.Double(3), end = d.Double(4);
        ArcIntoOneTurn(start, end);
        d.SetDouble(3, start);
        d.SetDouble(4, end);
      }
      // Point and segment counts index fixed arrays of the record: a record
      // whose count is out of range is left out.
      int limit = kind == ekCurve ? kCurvePointsPerRecord : kind == ekHatch ? kHatchSegmentsPerRecord : -1;
      if (limit > 0 && (h.Count() < 1 || h.Count() > limit)) {
        damaged = true;
        return true;
      }
    } else {
      // A kind this program does not know carries no body; it is kept as it is.
      Beep();
      damaged = true;
    }
    if (kind > ekDimLinear) h.bytes[3] &= 0x7F;
    std::int32_t i = w_->ElementCount;
    w_->ElementHeaders[i] = h;
    w_->ElementRecords[i] = d;
    w_->ElementStates[i] = esDisplayed;
    w_->PageUsed[h.Page()] = 1;
    ++w_->ElementCount;
    return true;
  }

  TDrawing* w_;
  FileWindow& file_;
};

// Files of the oldest revision knew no automatic pens and kept thick lines as
// a line type of their own.
void UpgradeRevision0(TDrawing* w) {
  for (std::int32_t i = 0; i < w->ElementCount; ++i) {
    ElementHeader& h = w->ElementHeaders[i];
    int kind = h.Kind();
    if (h.Pen() == 0) {
      int pen = kind < 16 ? (kind == ekSymbol ? AutoPenSymbol : AutoPenLine)
                          : kind < 32 ? AutoPenDim : AutoPenText;
      h.SetPen(pen & 15);
    }
    if ((kind == ekLine || kind == ekCircle || kind == ekArc) && h.LineType() == 5) {
      h.SetLineType(0);
      h.SetThick(true);
    }
  }
}

void ResetForLoad(TDrawing* w) {
  for (std::int32_t i = 0; i < w->PoolTextCount; ++i) w->PoolTexts[i].clear();
  w->ElementCount = 0;
  w->PoolTextCount = 0;
  w->CurrentPage = 0;
  w->PageUsed[0] = 1;
  w->PageShown[0] = 1;
  // Page 0 keeps its paper; its text indices belonged to the old pool.
  w->Pages[0].TitleIndex = -1;
  w->Pages[0].NameIndex = -1;
  for (int n = 1; n < kPageCount; ++n) {
    w->PageUsed[n] = 0;
    w->PageShown[n] = 0;
    PageRecord& p = w->Pages[n];
    p.Paper = paA3;
    p.OriginX = p.OriginY = 0.0;
    p.DrawScale = p.DimScale = 1.0;
    p.TitleIndex = p.NameIndex = -1;
  }
}

}  // namespace

bool WriteDrawingFile(TDrawing* window, const std::string& path) {
  bool written;
  int error;
  {
    BusyCursor busy;
    written = WriteFileSafely(path, EncodeDrawing(window));
    error = errno;
  }
  errno = error;
  return written;
}

bool SaveDrawing(TDrawing* window, const std::string& path) {
  bool ok = WriteDrawingFile(window, path);
  if (!ok) WriteFailureBox(QString::fromUtf8("保存に失敗しました！"), path, errno);
  return ok;
}

namespace {

// Gives back what a read cut short by the memory took, so that the box
// telling it can be made and the window goes empty.
void ReleaseForFailure(TDrawing* w) {
  for (std::int32_t i = 0; i < w->PoolTextCount; ++i) std::string().swap(w->PoolTexts[i]);
  ResetForLoad(w);
}

}  // namespace

bool ReadDrawing(TDrawing* window, const std::string& path, FailedRead* failed) {
  if (failed) *failed = FailedRead::Untouched;
  const QString cannotOpen = QString::fromStdString(path) + QString::fromUtf8(" が開けません");
  // The header first: a file of another form is refused whatever its size.
  FileWindow file;
  if (!file.Open(path)) {
    WarningBox(cannotOpen);
    return false;
  }
  const bool magic = file.Need(10) && std::memcmp(file.Here(), kDrawingMagic, 9) == 0;
  if (file.Failed()) {
    WarningBox(cannotOpen);
    return false;
  }
  if (!magic) {
    WarningBox(QString::fromUtf8("ファイル形式が違います"));
    return false;
  }
  if (!file.Need(kDrawingFixedSize)) {
    WarningBox(file.Failed() ? cannotOpen
                             : QString::fromStdString(path) +
                                   QString::fromUtf8("\n図面ファイルが壊れています。読み込めません。"));
    return false;
  }

  DrawingReader reader(window, file);
  try {
    BusyCursor busy;
    ResetForLoad(window);
    const std::uint8_t* p = file.Here() + 10;
    for (StoredView& v : window->StoredViews) {
      v = {le::GetDouble(p), le::GetDouble(p + 8), le::GetDouble(p + 16)};
      p += kStoredViewSize;
    }
    window->Info = DecodeDrawingInfo(p);
    file.Skip(kDrawingFixedSize);
    reader.ReadRecords();
    reader.EndOpenChains();
    if (window->Info.FormatRevision == 0) UpgradeRevision0(window);
  } catch (const std::bad_alloc&) {
    ReleaseForFailure(window);
    if (failed) *failed = FailedRead::Emptied;
    WarningBox(QString::fromUtf8(kNoMemoryText));
    return false;
  }
  if (file.Failed()) {
    // Part of the file could not be read: what was read is no drawing to keep.
    ReleaseForFailure(window);
    if (failed) *failed = FailedRead::Emptied;
    WarningBox(cannotOpen);
    return false;
  }
  if (reader.damaged)
    WarningBox(QString::fromStdString(path) +
               QString::fromUtf8("\n図面ファイルが壊れています。壊れた部分は読み込んでいません。"));
  return true;
}

bool LoadDrawing(TChildForm* window, const std::string& path, bool setCaption, FailedRead* failed) {
  if (!ReadDrawing(window, path, failed)) return false;
  if (setCaption) window->setWindowTitle(QString::fromStdString(path));
  FitPaperView(window);
  Shell().RefreshPageView();
  window->update();
  return true;
}

void RegisterDrawingFileWriter() {
  // The automatic backup runs in the middle of mouse input: it reports a
  // failure in the status bar itself, never with a box.
  DrawingWriter = [](TChildForm* window, const std::string& path) { return WriteDrawingFile(window, path); };
}

}  // namespace korvo
