#include "output/pdf/PdfExport.h"

#include "core/Child.h"
#include "core/Helpers.h"
#include "core/geometry/ArcReach.h"
#include "core/model/ElementStore.h"
#include "core/model/TitleFrame.h"
#include "core/view/DimensionPainters.h"
#include "core/view/FigureEmitter.h"
#include "core/view/GeometrySink.h"
#include "core/view/SheetWalk.h"
#include "core/view/TitleFrameLayout.h"
#include "platform/BigBlocks.h"
#include "platform/BusyCursor.h"
#include "platform/Dialogs.h"
#include "platform/SafeFile.h"

#include <hpdf.h>
#include <hpdf_doc.h>
#include <hpdf_pages.h>
#include <hpdf_streams.h>
#include <libdeflate.h>

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <new>
#include <numbers>
#include <span>
#include <string>
#include <unistd.h>

namespace korvo {

namespace {

constexpr double kRadianToDegree = 180 / std::numbers::pi;
// The PDF reference's implementation limits let readers refuse reals beyond
// +-32767 (libharu clamps its own there); no number beyond, nor a NaN, is written.
constexpr double kNumberLimit = 32767;
// A stroke reaching beyond is cut first, so that its direction stays.
constexpr double kCoordinateLimit = 32000;

bool Writable(double v) { return std::fabs(v) <= kNumberLimit; }

// A number to 10^-decimals, written at out followed by a blank; a figure
// checks its numbers with Writable first and is left out when one fails.
// Points to a hundredth: finer than any printer, and short numbers keep the
// page's content, and the time to compress it, small.
template <int decimals = 2>
char* PutNumber(char* out, double v) {
  constexpr long long kScale = decimals == 2 ? 100 : 100000;
  static_assert(decimals == 2 || decimals == 5);
  long long n = std::llround((Writable(v) ? v : 0) * kScale);
  if (n < 0) *out++ = '-', n = -n;
  out = std::to_chars(out, out + 20, n / kScale).ptr;
  if (long long f = n % kScale) {
    *out++ = '.';
    for (long long unit = kScale / 10; f > 0; unit /= 10) {
      *out++ = char('0' + f / unit);
      f %= unit;
    }
  }
  *out++ = ' ';
  return out;
}

char* Put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// By line type: dashed, dotted, chain and double chain; every other type is solid.
constexpr std::string_view kDashes[5] = {"[] 0 d\n", "[7 3 ] 0 d\n", "[4 4 ] 0 d\n", "[8 5 2 5 ] 0 d\n",
                                         "[8 5 2 5 2 5 ] 0 d\n"};
// How far, in PDF units, the lines of a run may pass from the points it
// reaches: 7 micrometres, far below a printer's dot.
constexpr double kRunTolerance = 0.02;
// Squares of distances this small have square roots well within the
// tolerance, whatever their rounding.
constexpr double kNearSquared = kRunTolerance * kRunTolerance * (1 - 1e-9);
// Strokes of one pen share a path up to this many, a size every reader takes.
constexpr int kStrokesPerPath = 1000;

// Called by libharu as it writes the dictionary of a piece of the page's
// content: the piece is deflated already, so libharu applies no filter and
// this names it.
HPDF_STATUS WriteFlateFilter(HPDF_Dict, HPDF_Stream stream) {
  return HPDF_Stream_WriteStr(stream, "/Filter /FlateDecode\012");
}

// Keeps the system's reason for the first step that failed (the spill's
// making, writing and reading back, the output's writing): it is the one told.
void Failed(int& failure, int error) {
  if (!failure) failure = error ? error : EIO;
}

// A deflated piece of the page's content kept in the spill until the
// document is saved, and libharu's reading of it.
struct SpilledPiece {
  int fd;
  off_t offset;
  HPDF_UINT size;
  int* failure;
  HPDF_UINT at = 0;  // where libharu reads next
};

HPDF_STATUS ReadPiece(HPDF_Stream stream, HPDF_BYTE* bytes, HPDF_UINT* size) {
  auto* piece = static_cast<SpilledPiece*>(stream->attr);
  const HPDF_UINT n = std::min(*size, piece->size - piece->at);
  for (HPDF_UINT done = 0; done < n;) {
    const ssize_t got = ::pread(piece->fd, bytes + done, n - done, piece->offset + off_t(piece->at + done));
    if (got > 0) done += HPDF_UINT(got);
    else if (got < 0 && errno == EINTR) continue;
    else {
      Failed(*piece->failure, got < 0 ? errno : EIO);
      return HPDF_SetError(stream->error, HPDF_FILE_IO_ERROR, got < 0 ? errno : 0);
    }
  }
  piece->at += n;
  *size = n;
  return piece->at == piece->size ? HPDF_STREAM_EOF : HPDF_OK;
}

HPDF_STATUS SeekPiece(HPDF_Stream stream, HPDF_INT pos, HPDF_WhenceMode mode) {
  auto* piece = static_cast<SpilledPiece*>(stream->attr);
  const long long from = mode == HPDF_SEEK_SET ? 0 : mode == HPDF_SEEK_CUR ? piece->at : piece->size;
  if (from + pos < 0 || from + pos > piece->size) return HPDF_SetError(stream->error, HPDF_STREAM_EOF, 0);
  piece->at = HPDF_UINT(from + pos);
  return HPDF_OK;
}

HPDF_INT32 TellPiece(HPDF_Stream stream) { return HPDF_INT32(static_cast<SpilledPiece*>(stream->attr)->at); }

HPDF_UINT32 PieceSize(HPDF_Stream stream) { return static_cast<SpilledPiece*>(stream->attr)->size; }

// The nameless temporary file of the spilled pieces, made beside the output
// with the first; it goes when closed. It outlives the document, whose
// readers point into it.
class PieceSpill {
 public:
  PieceSpill(std::string stem, int& failure) : stem_(std::move(stem)), failure_(failure) {}
  PieceSpill(const PieceSpill&) = delete;
  PieceSpill& operator=(const PieceSpill&) = delete;
  ~PieceSpill() {
    if (fd_ >= 0) ::close(fd_);
  }
  // The bytes kept as the next piece; nothing when the file failed, whose
  // reason goes to failure.
  SpilledPiece* Keep(const char* bytes, std::size_t size);

 private:
  std::string stem_;
  int& failure_;
  int fd_ = -1;
  off_t size_ = 0;
  std::deque<SpilledPiece> pieces_;  // stays where it is as it grows
};

SpilledPiece* PieceSpill::Keep(const char* bytes, std::size_t size) {
  if (fd_ < 0 && (fd_ = OpenNamelessFile(stem_)) < 0) return Failed(failure_, errno), nullptr;
  for (std::size_t done = 0; done < size;) {
    const ssize_t n = ::write(fd_, bytes + done, size - done);
    if (n > 0) done += std::size_t(n);
    else if (n < 0 && errno == EINTR) continue;
    else return Failed(failure_, n < 0 ? errno : EIO), nullptr;
  }
  try {
    pieces_.push_back({fd_, size_, HPDF_UINT(size), &failure_});
  } catch (const std::bad_alloc&) {
    return Failed(failure_, ENOMEM), nullptr;
  }
  size_ += off_t(size);
  return &pieces_.back();
}

// A page's content, deflated a piece at a time at libdeflate's fastest level
// (libharu would write it one call per operator and deflate it at zlib's
// default level, and zlib's fastest level alone took a fifth of a large
// export's time). A piece ends between whole paths and text objects once it
// passes kPiece; each is a stream of its own in the page's /Contents, and
// all but the last wait in a nameless spill beside the output until the
// document is saved, so that memory holds one piece however large the page.
class ContentStream {
 public:
  ContentStream(HPDF_Page page, PieceSpill& spill)
      : page_(page), attr_(static_cast<HPDF_PageAttr>(page->attr)), spill_(spill) {}
  ContentStream(const ContentStream&) = delete;
  ContentStream& operator=(const ContentStream&) = delete;

  // Room for n bytes (at most kRoom) from the returned pointer; Commit ends
  // what was written there.
  char* Space(std::size_t n) {
    if (used_ + n > plain_.size()) Grow(used_ + n);
    return ok_ ? plain_.data() + used_ : spare_;
  }
  void Commit(const char* end) {
    if (ok_) used_ = std::size_t(end - plain_.data());
  }
  // Bytes as hexadecimal digits.
  void Hex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    while (!bytes.empty()) {
      const std::size_t n = std::min(bytes.size(), kRoom / 2);
      char* out = Space(2 * n);
      for (const unsigned char b : bytes.substr(0, n)) *out++ = kDigits[b >> 4], *out++ = kDigits[b & 15];
      Commit(out);
      bytes.remove_prefix(n);
    }
  }
  // Between whole paths and text objects, where a piece may end.
  void Boundary() {
    if (used_ >= kPiece) SpillPiece();
  }
  // Ends the last piece in the page's own stream; false when memory,
  // libdeflate, the spill or libharu failed.
  bool Finish();

 private:
  static constexpr std::size_t kRoom = 1024;
  static constexpr std::size_t kPiece = 1 << 20;

  void Grow(std::size_t needed) {
    if (!ok_) return;
    try {
      plain_.resize(std::max(needed + kRoom, 2 * plain_.size()));
    } catch (const std::bad_alloc&) {
      ok_ = false;
    }
  }
  // The piece's bytes deflated into packed_; their size, 0 when it failed.
  std::size_t Deflate();
  void SpillPiece();

  HPDF_Page page_;
  HPDF_PageAttr attr_;
  PieceSpill& spill_;
  bool ok_ = true;
  // Room for a whole piece from the start: grown through every size on the
  // way, a page's first megabyte was written twice and faulted in page by page.
  BigText plain_ = BigText(kPiece + 64 * 1024, '\0');
  std::size_t used_ = 0;
  std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor_{
      nullptr, &libdeflate_free_compressor};
  std::unique_ptr<char[]> packed_;
  std::size_t packedRoom_ = 0;
  char spare_[kRoom];  // written into, and dropped, once a step has failed
};

std::size_t ContentStream::Deflate() {
  if (!ok_) return 0;
  if (!compressor_) compressor_.reset(libdeflate_alloc_compressor(1));
  if (!compressor_) return ok_ = false;
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor_.get(), used_);
  if (bound > packedRoom_) {
    try {
      packed_.reset(new char[bound]);
      packedRoom_ = bound;
    } catch (const std::bad_alloc&) {
      return ok_ = false;
    }
  }
  const std::size_t size = libdeflate_zlib_compress(compressor_.get(), plain_.data(), used_, packed_.get(), bound);
  used_ = 0;
  ok_ = size > 0 && size <= std::numeric_limits<HPDF_UINT>::max();
  return ok_ ? size : 0;
}

void ContentStream::SpillPiece() {
  const std::size_t size = Deflate();
  SpilledPiece* kept = size ? spill_.Keep(packed_.get(), size) : nullptr;
  if (!kept) return void(ok_ = false);
  // The piece's stream reads it back from the spill; the page goes on in a
  // stream libharu adds to its /Contents.
  HPDF_Dict piece = attr_->contents;
  HPDF_Stream reader = HPDF_CallbackReader_New(piece->mmgr, ReadPiece, SeekPiece, TellPiece, PieceSize, kept);
  if (!reader || HPDF_Page_New_Content_Stream(page_, nullptr) != HPDF_OK || attr_->contents == piece ||
      piece->stream == attr_->stream || piece->write_fn)
    return HPDF_Stream_Free(reader), void(ok_ = false);
  HPDF_Stream_Free(piece->stream);
  piece->stream = reader;
  piece->filter = HPDF_STREAM_FILTER_NONE;
  piece->write_fn = WriteFlateFilter;
}

bool ContentStream::Finish() {
  HPDF_Dict contents = attr_->contents;
  if (contents->stream != attr_->stream || contents->write_fn) ok_ = false;
  const std::size_t size = Deflate();
  ok_ = size > 0 &&
        HPDF_Stream_Write(attr_->stream, reinterpret_cast<const HPDF_BYTE*>(packed_.get()), HPDF_UINT(size)) ==
            HPDF_OK;
  BigText().swap(plain_);
  packed_.reset();
  if (!ok_) return false;
  contents->filter = HPDF_STREAM_FILTER_NONE;
  contents->write_fn = WriteFlateFilter;
  return true;
}

// Where libharu saves the document, counting what it wrote: its offsets
// are 32 bits, and a document past them would point its readers astray.
struct DocumentOut {
  const PdfOut& write;
  int& failure;
  std::uint64_t written = 0;
};

// A failure is set on the document's error as well: libharu's saving
// stops at the code returned but tells only the error set.
HPDF_STATUS WriteDocument(HPDF_Stream stream, const HPDF_BYTE* bytes, HPDF_UINT size) {
  auto* out = static_cast<DocumentOut*>(stream->attr);
  out->written += size;
  if (out->written > std::numeric_limits<HPDF_UINT>::max())
    return HPDF_SetError(stream->error, HPDF_FILE_IO_ERROR, 0);
  errno = 0;
  if (!out->write({reinterpret_cast<const char*>(bytes), size})) {
    const int error = errno;
    if (error) Failed(out->failure, error);
    return HPDF_SetError(stream->error, HPDF_FILE_IO_ERROR, error);
  }
  return HPDF_OK;
}

// The first error libharu reports; every call after it is moot.
void OnHpdfError(HPDF_STATUS error, HPDF_STATUS, void* data) {
  auto* first = static_cast<unsigned long*>(data);
  if (*first == 0) *first = error;
}

// Millimetres of paper per PDF unit: A0-A2 are reduced onto A3 by their long
// side, A3 and A4 come out at full size.
double PdfScaleOf(int paper) {
  constexpr double kLongSide[5] = {1189, 841, 594, 420, 420};
  return 25.4 / 72 * kLongSide[std::clamp(paper, 0, 4)] / 420;
}

// Liang-Barsky: cuts the segment to the square of +-limit; false when
// nothing of it is left.
bool ClipToLimit(double& x1, double& y1, double& x2, double& y2, double limit) {
  const double dx = x2 - x1, dy = y2 - y1;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {x1 + limit, limit - x1, y1 + limit, limit - y1};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  const double ax = x1 + t0 * dx, ay = y1 + t0 * dy;
  x2 = x1 + t1 * dx, y2 = y1 + t1 * dy;
  x1 = ax, y1 = ay;
  return true;
}

class PdfSink final : public GeometrySink {
 public:
  PdfSink(HPDF_Page page, HPDF_Font font, const PageRecord& current, double pdfScale, double width,
          double height, PieceSpill& spill)
      : page_(page), font_(font), p_(current), k_(current.DrawScale / pdfScale),
        width_(width), height_(height), content_(page, spill) {}

  void Pen(int linetype, int widthFlag) override {
    linetype_ = linetype;
    lineWidth_ = widthFlag != 0 ? 2 : 1;
  }
  bool Segment(double x1, double y1, double x2, double y2) override {
    double ax, ay, bx, by;
    Map(x1, y1, ax, ay);
    Map(x2, y2, bx, by);
    StrokeLine(ax, ay, bx, by);
    return Inside(x1, y1) || Inside(x2, y2);
  }
  bool Arc(double cx, double cy, double r, double start, double end) override {
    EndRun();
    StrokeArc(cx, cy, r, start * kRadianToDegree, end * kRadianToDegree);
    return Inside(cx, cy);
  }
  bool Circle(double cx, double cy, double r) override {
    EndRun();
    StrokeArc(cx, cy, r, 0, 360);
    return Inside(cx, cy);
  }
  void Polyline(std::span<const SinkPoint> points) override {
    // Each point mapped once, though it ends one stroke and starts the next.
    // Map's terms held here, where the sink's own stores cannot change them.
    const double originX = p_.OriginX, originY = p_.OriginY, k = k_;
    double ax = 0, ay = 0, bx, by;
    if (!points.empty()) ax = (points[0].x - originX) * k, ay = (points[0].y - originY) * k;
    // Most strokes of a curve go on with its run, StrokeLine's first test;
    // after one that did, the next starts where the run stands, in its pen.
    bool goesOn = false;
    for (std::size_t i = 1; i < points.size(); ++i) {
      bx = (points[i].x - originX) * k, by = (points[i].y - originY) * k;
      goesOn = (goesOn || GoesOn(ax, ay)) && Writable(bx) && Writable(by);
      if (goesOn) RunTo(bx, by);
      else StrokeLine(ax, ay, bx, by);
      ax = bx, ay = by;
    }
    EndRun();
  }
  // The paper outline is the screen's.
  void Rectangle(double, double, double, double) override {}
  bool Text(bool, std::string_view text, double x, double y, double angle, double height) override;
  bool RefMark(double, double) override { return false; }
  bool PointMark(double, double) override { return false; }
  bool InsertionMark(double, double) override { return false; }
  bool Inside(double x, double y) override {
    double px, py;
    Map(x, y, px, py);
    return px >= 0 && px <= width_ && py >= 0 && py <= height_;
  }

  // Hands the deflated content to the page in place of libharu's own; false
  // when a step failed or libharu's page is not as expected.
  bool Finish();

 private:
  void Map(double x, double y, double& px, double& py) const {
    px = (x - p_.OriginX) * k_;
    py = (y - p_.OriginY) * k_;
  }
  // Ready for one more stroke in the pen: a change of pen ends the path,
  // since a path takes no pen operators.
  void BeginStroke(int linetype, int width) {
    const int type = linetype >= 1 && linetype <= 4 ? linetype : 0;
    if (type != dashType_ || width != currentWidth_ || strokes_ == kStrokesPerPath) EndPath();
    if (type != dashType_) {
      content_.Commit(Put(content_.Space(kDashes[type].size()), kDashes[type]));
      dashType_ = type;
    }
    if (width != currentWidth_) {
      content_.Commit(Put(content_.Space(4), width == 2 ? "2 w\n" : "1 w\n"));
      currentWidth_ = width;
    }
    ++strokes_;
  }
  void EndPath() {
    if (strokes_ == 0) return;
    content_.Commit(Put(content_.Space(2), "S\n"));
    strokes_ = 0;
    content_.Boundary();
  }
  void StrokeLine(double x1, double y1, double x2, double y2);
  // Strokes that go on from where the last one ended are one run, written
  // as few lines, each drawn out as far as it passes every point on the way
  // within kRunTolerance: a dense curve keeps its whole course in a few
  // lines instead of losing its chords shorter than a tenth of a unit. A run
  // that never leaves a tenth of a unit of its start shows nothing.
  bool GoesOn(double x, double y) const {
    return run_ && x == runX_ && y == runY_ && linetype_ == runType_ && lineWidth_ == runWidth_;
  }
  void RunTo(double x, double y) {
    runX_ = x, runY_ = y;
    if (!visible_) visible_ = (x - startX_) * (x - startX_) + (y - startY_) * (y - startY_) >= 0.01;
    Extend(x, y);
  }
  // Takes a point into the line from the last point written, or writes that
  // line up to the last point it could take and goes on from there.
  void Extend(double x, double y) {
    const double dx = x - writtenX_, dy = y - writtenY_, squared = dx * dx + dy * dy;
    // Most points of a dense curve lie this near: passed already, as Far
    // would find without its square root.
    if (squared <= kNearSquared) return;
    Far(x, y, dx, dy, std::sqrt(squared));
  }
  // Extend's work for a point d from the last point written.
  void Far(double x, double y, double dx, double dy, double d);
  void LineTo(double x, double y);
  // Writes the rest of the run, up to the last point it reached.
  void EndRun();
  void PutPoint(double x, double y, std::string_view op) {
    content_.Commit(Put(PutNumber(PutNumber(content_.Space(48), x), y), op));
  }
  void StrokeArc(double cx, double cy, double r, double startDeg, double endDeg);

  HPDF_Page page_;
  HPDF_Font font_;
  const PageRecord& p_;
  double k_;  // PDF units per drawing unit
  double width_, height_;
  int linetype_ = 0, lineWidth_ = 1;
  int dashType_ = 0, currentWidth_ = -1;
  int strokes_ = 0;  // in the open path
  // The run: its start, the last point it reached, the last point written
  // (the start, until a line is), and the point the line being drawn out
  // from there ends at so far (the candidate), with the directions from the
  // last point written that keep every point since within kRunTolerance
  // (from lo to hi, counter-clockwise) and the farthest of those points.
  bool run_ = false, started_ = false, visible_ = false;
  int runType_ = 0, runWidth_ = 1;  // its pen
  double startX_ = 0, startY_ = 0, runX_ = 0, runY_ = 0, writtenX_ = 0, writtenY_ = 0;
  enum class Candidate { None, Point, Sector } candidate_ = Candidate::None;
  double candX_ = 0, candY_ = 0, loX_ = 0, loY_ = 0, hiX_ = 0, hiY_ = 0, farthest_ = 0;
  const char* fontName_ = nullptr;  // in the page's resources, once a text needed it
  ContentStream content_;
};

void PdfSink::StrokeLine(double x1, double y1, double x2, double y2) {
  if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return EndRun();
  if (GoesOn(x1, y1) && Writable(x2) && Writable(y2)) return RunTo(x2, y2);
  EndRun();
  // A line spanning more than the doubles' range has no direction left to cut by.
  const double fromX = x1, fromY = y1, toX = x2, toY = y2;
  if (!ClipToLimit(x1, y1, x2, y2, kCoordinateLimit) || !Writable(x1) || !Writable(y1) || !Writable(x2) ||
      !Writable(y2))
    return;
  run_ = true, started_ = false, visible_ = false;
  runType_ = linetype_, runWidth_ = lineWidth_;
  startX_ = writtenX_ = runX_ = x1, startY_ = writtenY_ = runY_ = y1;
  candidate_ = Candidate::None;
  RunTo(x2, y2);
  // A line cut at the limit leaves no point to go on from.
  if (x1 != fromX || y1 != fromY || x2 != toX || y2 != toY) EndRun();
}

void PdfSink::Far(double x, double y, double dx, double dy, double d) {
  // As near as that to the last point written, a point is passed already.
  if (d <= kRunTolerance) return;
  // The directions from the last point written that pass within the
  // tolerance of a point at (ux, uy) d away: from its direction turned back
  // to turned on by the angle whose sine is the tolerance over d.
  auto reach = [](double ux, double uy, double d, double& loX, double& loY, double& hiX, double& hiY) {
    const double sn = kRunTolerance / d, cs = std::sqrt(1 - sn * sn);
    ux /= d, uy /= d;
    loX = ux * cs + uy * sn, loY = uy * cs - ux * sn;
    hiX = ux * cs - uy * sn, hiY = uy * cs + ux * sn;
  };
  auto cross = [](double ax, double ay, double bx, double by) { return ax * by - ay * bx; };
  if (candidate_ == Candidate::None) {
    candidate_ = Candidate::Point;
    candX_ = x, candY_ = y, farthest_ = d;
    return;
  }
  if (candidate_ == Candidate::Point) {
    // Set up with the second point only: a lone line needs none of it.
    reach(candX_ - writtenX_, candY_ - writtenY_, farthest_, loX_, loY_, hiX_, hiY_);
    candidate_ = Candidate::Sector;
  }
  // The line goes on to the point when it keeps every point since the last
  // one written and does not turn back past the farthest of them.
  if (cross(loX_, loY_, dx, dy) >= 0 && cross(dx, dy, hiX_, hiY_) >= 0 && d >= farthest_ - kRunTolerance) {
    double loX, loY, hiX, hiY;
    reach(dx, dy, d, loX, loY, hiX, hiY);
    if (cross(loX_, loY_, loX, loY) > 0) loX_ = loX, loY_ = loY;
    if (cross(hiX, hiY, hiX_, hiY_) > 0) hiX_ = hiX, hiY_ = hiY;
    candX_ = x, candY_ = y, farthest_ = std::max(farthest_, d);
    return;
  }
  LineTo(candX_, candY_);
  Extend(x, y);
}

void PdfSink::LineTo(double x, double y) {
  if (!started_ || strokes_ >= kStrokesPerPath) {
    BeginStroke(runType_, runWidth_);
    PutPoint(writtenX_, writtenY_, "m\n");
    started_ = true;
  } else {
    ++strokes_;
  }
  PutPoint(x, y, "l\n");
  writtenX_ = x, writtenY_ = y;
  candidate_ = Candidate::None;
}

void PdfSink::EndRun() {
  if (!run_) return;
  run_ = false;
  if (!visible_ && !started_) return;
  if (candidate_ != Candidate::None) LineTo(candX_, candY_);
  if (runX_ != writtenX_ || runY_ != writtenY_) LineTo(runX_, runY_);
}

void PdfSink::StrokeArc(double cx, double cy, double r, double startDeg, double endDeg) {
  if (!std::isfinite(startDeg) || !std::isfinite(endDeg)) return;
  double px, py;
  Map(cx, cy, px, py);
  const double pr = r * k_;
  // Below a ten-thousandth of a point there is nothing to see.
  if (!std::isfinite(px) || !std::isfinite(py) || !std::isfinite(pr) || std::fabs(pr) < 1e-4) return;
  // Counter-clockwise from start to end; a sweep of a turn and more is the
  // whole circle.
  double sweep = endDeg - startDeg;
  if (sweep < 0) {
    sweep = std::fmod(sweep, 360.0);
    if (sweep < 0) sweep += 360;
  }
  if (!(sweep > 0)) return;
  sweep = std::min(sweep, 360.0) / kRadianToDegree;
  // Drawn from end back to start, as the strokes always ran.
  const double from = std::fmod(endDeg, 360.0) / kRadianToDegree;
  // A quarter turn's control points lie up to 1.1424 radii from the centre.
  const double reach = 1.15 * std::fabs(pr);
  if (std::fabs(px) + reach > kCoordinateLimit || std::fabs(py) + reach > kCoordinateLimit) {
    // Beyond what readers take: chords fine enough to stay within a tenth
    // of a unit of the arc, each cut like a line, over the part of the arc
    // that can reach the page alone (a few chords however large the radius).
    const double r = std::fabs(pr), turn = pr < 0 ? std::numbers::pi : 0;
    const double step = std::min(std::sqrt(0.8 / r), 0.1);
    AngleSpan spans[2];
    const int count =
        ArcSpansNearWindow(px, py, r, from - sweep + turn, from + turn, 0, 0, width_, height_, step, spans);
    for (int s = count - 1; s >= 0; --s) {
      const double span = spans[s].to - spans[s].from;
      const int n = int(std::clamp(std::ceil(span / step), 1.0, 100000.0));
      double ax = px + r * std::cos(spans[s].to), ay = py + r * std::sin(spans[s].to);
      for (int i = 1; i <= n; ++i) {
        const double t = spans[s].to - span * i / n;
        const double bx = px + r * std::cos(t), by = py + r * std::sin(t);
        StrokeLine(ax, ay, bx, by);
        ax = bx, ay = by;
      }
    }
    return;
  }
  // One Bezier curve for each quarter turn or less.
  const int n = std::max(1, int(std::ceil(sweep / (std::numbers::pi / 2) - 1e-9)));
  const double step = -sweep / n;
  const double h = 4.0 / 3 * std::tan(step / 4) * pr;
  // The start and each curve's two control points and end; the control
  // points reach a little beyond the circle.
  double v[2 + 6 * 4];
  double c = std::cos(from), s = std::sin(from);
  v[0] = px + pr * c, v[1] = py + pr * s;
  for (int i = 1; i <= n; ++i) {
    const double t = from + step * i;
    const double c2 = std::cos(t), s2 = std::sin(t);
    double* curve = v + 2 + 6 * (i - 1);
    curve[0] = px + pr * c - h * s, curve[1] = py + pr * s + h * c;
    curve[2] = px + pr * c2 + h * s2, curve[3] = py + pr * s2 - h * c2;
    curve[4] = px + pr * c2, curve[5] = py + pr * s2;
    c = c2, s = s2;
  }
  if (!std::all_of(v, v + 2 + 6 * n, Writable)) return;
  BeginStroke(linetype_, lineWidth_);
  content_.Commit(Put(PutNumber(PutNumber(content_.Space(32), v[0]), v[1]), "m\n"));
  for (int i = 0; i < n; ++i) {
    char* out = content_.Space(96);
    for (const double x : std::span(v + 2 + 6 * i, 6)) out = PutNumber(out, x);
    content_.Commit(Put(out, "c\n"));
  }
}

bool PdfSink::Text(bool, std::string_view text, double x, double y, double angle, double height) {
  const double size = height * p_.DimScale * k_;
  // Below a thousandth of a unit a size would reach libharu as zero.
  if (!(size >= 0.001) || !std::isfinite(size) || !std::isfinite(angle)) return false;
  // Up to a NUL, as libharu took it. A line break or another control
  // character, which has no full-width form and would end the text there,
  // takes a blank's cell as on the screen; a lead byte without its second
  // byte is no character and ends the text.
  const std::string wide = ToFullWidth(CopyControlsAsBlanks(std::string(text)));
  const bool inside = Inside(x, y);
  double px, py;
  Map(x, y, px, py);
  if (wide.empty() || !std::isfinite(px) || !std::isfinite(py)) return inside;
  // libharu's font size ends at 600: a larger text keeps its size through the
  // text matrix.
  const double fontSize = std::min(size, double(HPDF_MAX_FONTSIZE));
  const double m = size / fontSize;
  const double c = std::cos(angle) * m, s = std::sin(angle) * m;
  if (!Writable(c) || !Writable(s)) return inside;
  EndRun();
  EndPath();
  // Registers the font with the page the first time.
  if (!fontName_ && !(fontName_ = HPDF_Page_GetLocalFontName(page_, font_))) return inside;
  char* out = Put(Put(Put(content_.Space(512), "BT\n/"), fontName_), " ");
  out = Put(PutNumber<5>(out, fontSize), "Tf\n");
  out = PutNumber<5>(PutNumber<5>(PutNumber<5>(PutNumber<5>(out, c), s), -s), c);
  out = PutNumber(out, std::clamp(px, -kCoordinateLimit, kCoordinateLimit));
  out = PutNumber(out, std::clamp(py, -kCoordinateLimit, kCoordinateLimit));
  content_.Commit(Put(out, "Tm\n<"));
  content_.Hex(wide);
  content_.Commit(Put(content_.Space(16), "> Tj\nET\n"));
  content_.Boundary();
  return inside;
}

bool PdfSink::Finish() {
  EndRun();
  EndPath();
  return content_.Finish();
}

bool SaveDocument(TChildForm* form, const std::string& spillStem, const PdfOut& write, unsigned long& error,
                  int& failure) {
  PieceSpill spill(spillStem, failure);
  std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, decltype(&HPDF_Free)> doc(HPDF_New(OnHpdfError, &error),
                                                                            &HPDF_Free);
  if (!doc) return false;
  HPDF_Doc pdf = doc.get();
  HPDF_UseJPEncodings(pdf);
  HPDF_UseJPFonts(pdf);
  HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
  HPDF_Font font = HPDF_GetFont(pdf, "MS-Gothic", "90ms-RKSJ-H");

  const PageRecord& current = form->Pages[std::clamp(form->CurrentPage, 0, kPageCount - 1)];
  const int paper = std::min<int>(current.Paper, paA4);
  const HPDF_PageDirection direction =
      current.Orientation == orPortrait ? HPDF_PAGE_PORTRAIT : HPDF_PAGE_LANDSCAPE;
  HPDF_Page page = HPDF_AddPage(pdf);
  HPDF_Page_SetSize(page, paper == paA4 ? HPDF_PAGE_SIZE_A4 : HPDF_PAGE_SIZE_A3, direction);
  if (error) return false;

  PdfSink sink(page, font, current, PdfScaleOf(paper), HPDF_Page_GetWidth(page), HPDF_Page_GetHeight(page),
               spill);
  const SymbolReadScope symbolFiles;
  if (current.TitleIndex != -1) {
    if (std::shared_ptr<const TitleFrame> frame = CachedTitleFrame(GetPoolText(form, current.TitleIndex)))
      LayoutTitleFrame(sink, current, current.DimScale, frame.get(), tnOwnPen);
  }
  // Every page is laid out with the current page's sizes and mapping.
  const DimLayout layout = ExportDimLayout(form, current.DimScale);
  // A failed spill ends the walk at the next element instead of laying out
  // the rest of a document that cannot be written.
  struct Stopped {};
  const SheetPen pen = [&](const ElementHeader&) -> GeometrySink& {
    if (failure) throw Stopped{};
    return sink;
  };
  try {
    for (int p = 0; p < kPageCount; ++p)
      if (form->PageUsed[p] && form->PageShown[p]) WalkSheet(form, kPdfSheet, p, kPdfFigures, &layout, pen);
  } catch (const Stopped&) {
    return false;
  }

  if (error || !sink.Finish() || error) return false;
  // Saved straight into write, the spilled pieces read back as libharu
  // reaches them.
  DocumentOut out{write, failure};
  pdf->stream = HPDF_CallbackWriter_New(pdf->mmgr, WriteDocument, &out);
  return pdf->stream && HPDF_SaveToStream(pdf) == HPDF_OK && !error;
}

}  // namespace

bool WritePdfDocument(TChildForm* form, const std::string& spillStem, const PdfOut& write, unsigned long& error) {
  error = 0;
  int failure = 0;
  const bool written = SaveDocument(form, spillStem, write, error, failure);
  // Set when the spill and the document are gone, which may touch errno.
  if (!written) errno = failure;
  return written;
}

std::optional<std::string> PdfDocumentBytes(TChildForm* form, unsigned long& error) {
  std::string bytes;
  const PdfOut append = [&](std::string_view piece) {
    try {
      bytes.append(piece);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  };
  if (!WritePdfDocument(form, (QDir::tempPath() + "/korvo-pdf").toStdString(), append, error)) return std::nullopt;
  return bytes;
}

bool ExportPdf(TChildForm* form, const std::string& path) {
  unsigned long error = 0;
  bool written = false;
  int failure = 0;
  {
    const BusyCursor busy;
    written = WriteFileSafely(path, [&](std::FILE* file) {
      const PdfOut write = [file](std::string_view piece) {
        return std::fwrite(piece.data(), 1, piece.size(), file) == piece.size();
      };
      return WritePdfDocument(form, path, write, error);
    });
    failure = errno;
  }
  if (written) return true;
  // The spill beside the output fails for want of room as the output does:
  // the output is named, with the system's reason, or libharu's code where
  // the system gave none (memory, a document past 32-bit offsets).
  UnwritableBox(path, failure, error ? QString("libharu 0x%1").arg(error, 4, 16, QChar('0')) : QString());
  return false;
}

}  // namespace korvo
