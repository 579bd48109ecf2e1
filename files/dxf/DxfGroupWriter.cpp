/*
 * Writes DXF group pairs into a fixed block and hands full blocks to one of three places: a
 * string, a caller's file, or a spill that stays in memory until Deliver first has bytes for it
 * and then opens a nameless temporary file. A spill is joined onto another writer with Append,
 * which copies within the system where it can and reads the file back otherwise. The first error
 * is kept, and failure is passed from a spill to the writer it joins. Free helpers make text
 * values and table names writable, pick the exported pages with their layer names and on/off
 * flags, and build the dimension layout and sheet filter.
 */
#include "files/dxf/DxfGroupWriter.h"

#include "core/Child.h"
#include "core/Helpers.h"
#include "core/model/ElementStore.h"
#include "core/view/DimensionPainters.h"
#include "core/view/GeometrySink.h"
#include "core/view/Pens.h"
#include "core/view/SheetWalk.h"
#include "files/dxf/DxfForms.h"
#include "files/dxf/DxfRealText.h"
#include "platform/CaretNotation.h"
#include "platform/SafeFile.h"
#include "platform/Sjis.h"
#include "platform/SjisLead.h"

#include <QDir>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace korvo {

namespace {

// A file's writes go out in blocks of this size; a spill keeps this much in
// memory before it takes a temporary file.
constexpr std::size_t kFileBlock = 1 << 16;
constexpr std::size_t kSpillBlock = 1 << 20;

}  // namespace

// block_ holds `block` bytes and used_ counts those filled. Whichever of text_, file_ and spill_
// is set decides where Deliver sends a drained block.
DxfGroupWriter::DxfGroupWriter(std::string* text, std::FILE* file, bool spill, std::size_t block, DxfReals reals,
                               std::string spillStem)
    : text_(text), file_(file), spill_(spill), reals_(reals), block_(new char[block]), size_(block),
      stem_(std::move(spillStem)) {}

DxfGroupWriter::DxfGroupWriter(std::string& text, DxfReals reals)
    : DxfGroupWriter(&text, nullptr, false, kFileBlock, reals, (QDir::tempPath() + "/korvo-dxf").toStdString()) {}

DxfGroupWriter::DxfGroupWriter(std::FILE* file, DxfReals reals, std::string spillStem)
    : DxfGroupWriter(nullptr, file, false, kFileBlock, reals, std::move(spillStem)) {}

// A spill starts with no file: Deliver opens one only when it first gets bytes, so a spill that is
// never drained creates no file.
DxfGroupWriter::DxfGroupWriter(DxfReals reals, std::string spillStem)
    : DxfGroupWriter(nullptr, nullptr, true, kSpillBlock, reals, std::move(spillStem)) {}

// Only a spill owns its file; a caller's file stays open.
DxfGroupWriter::~DxfGroupWriter() {
  if (spill_ && file_) std::fclose(file_);
}

// The first error is kept. An error of 0 becomes EIO, so error_ is never 0 after a failure
// reported here.
void DxfGroupWriter::Failed(int error) {
  failed_ = true;
  if (!error_) error_ = error ? error : EIO;
}

std::FILE* DxfGroupWriter::OpenSpill() {
  // Nameless: closing it, however the writing ends, removes it.
  const int fd = OpenNamelessFile(stem_);
  if (fd < 0) {
    Failed(errno);
    return nullptr;
  }
  std::FILE* file = ::fdopen(fd, "w+b");
  if (!file) {
    Failed(errno);
    ::close(fd);
  }
  return file;
}

// A string takes every byte. A spill drops bytes once it has failed.
void DxfGroupWriter::Deliver(std::string_view bytes) {
  if (bytes.empty()) return;
  if (text_) {
    text_->append(bytes);
    return;
  }
  if (spill_) {
    if (failed_ || (!file_ && !(file_ = OpenSpill()))) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) Failed(errno);
    return;
  }
  // A file writer given no file fails without setting error_.
  if (!file_) failed_ = true;
  else if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) Failed(errno);
}

void DxfGroupWriter::Drain() {
  Deliver({block_.get(), used_});
  used_ = 0;
}

// Draining first keeps the pair behind the bytes already buffered. The 4 is two CR LF. With a
// 65536-byte block, a 70000-byte value goes out in four separate deliveries.
void DxfGroupWriter::PairAlone(std::string_view code, std::string_view value) {
  Drain();
  if (code.size() + value.size() + 4 > size_) {  // longer than a block: as it is
    for (const std::string_view part : {code, std::string_view("\r\n"), value, std::string_view("\r\n")})
      Deliver(part);
    return;
  }
  Pair(code, value);
}

// kDxfRealRoom bounds the spelt number. When the block lacks that much room beyond the code and
// two line ends, the number is spelt on the stack and goes through Pair.
void DxfGroupWriter::Real(std::string_view code, double v) {
  // The value is spelt in place, behind its code.
  if (code.size() + kDxfRealRoom + 4 > size_ - used_) {
    char buf[kDxfRealRoom];
    return Pair(code, std::string_view(buf, std::size_t(DxfRealText(buf, v, reals_) - buf)));
  }
  char* at = Line(block_.get() + used_, code);
  at = DxfRealText(at, v, reals_);
  *at++ = '\r', *at++ = '\n';
  used_ = std::size_t(at - block_.get());
}

void DxfGroupWriter::Int(std::string_view code, int v) {
  // Sixteen bytes hold any int, sign included.
  char buf[16];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  Pair(code, std::string_view(buf, std::size_t(r.ptr - buf)));
}

// Upper-case hexadecimal without leading zeros, so 255 gives "FF". The do loop still writes "0"
// for handle 0.
void DxfGroupWriter::Handle(std::string_view code, unsigned handle) {
  char buf[8];
  char* at = buf + sizeof buf;
  do {
    *--at = "0123456789ABCDEF"[handle & 15];
    handle >>= 4;
  } while (handle);
  Pair(code, std::string_view(at, std::size_t(buf + sizeof buf - at)));
}

// True when the copy is settled, whether done or failed; false when Append must copy by reading.
// ftell gives the spill's size because it has only been written. Passing &from copies by offset
// and leaves the spill's file position alone.
bool DxfGroupWriter::CopySpill(DxfGroupWriter& spill) {
  // A file's bytes go from the spill's file to the output's within the
  // system, not read into the program and written out again.
  if (text_ || spill_ || !file_) return false;
  const long size = std::ftell(spill.file_);
  if (size <= 0 || std::fflush(file_) != 0) return false;
  const int in = ::fileno(spill.file_), out = ::fileno(file_);
  loff_t from = 0;
  while (from < size) {
    const ssize_t n = ::copy_file_range(in, &from, out, nullptr, std::size_t(size - from), 0);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    // Where the system cannot, before any byte went, the program copies.
    if (from == 0 && n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
      return false;
    // A failure after some bytes went, or of another kind, cannot fall back, since the output
    // already holds part of the spill.
    Failed(n < 0 ? errno : EIO);
    return true;
  }
  return true;
}

// The own block is drained first so the spill follows what came before. Its file bytes precede its
// buffered tail. After the call the spill holds nothing and has no file.
void DxfGroupWriter::Append(DxfGroupWriter& spill) {
  Drain();
  if (spill.file_) {
    // What the stream still holds goes to the file first: rewind() would
    // forget that writing it failed.
    if (!spill.failed_ && std::fflush(spill.file_) != 0) spill.Failed(errno);
    const bool copied = !spill.failed_ && !failed_ && CopySpill(spill);
    std::rewind(spill.file_);
    // The own block, empty after Drain, serves as the read buffer.
    for (std::size_t n; !copied && !spill.failed_ && !failed_ && (n = std::fread(block_.get(), 1, size_, spill.file_)) > 0;)
      Deliver({block_.get(), n});
    if (!spill.failed_ && std::ferror(spill.file_)) spill.Failed(errno);
    std::fclose(spill.file_);
    spill.file_ = nullptr;
  }
  failed_ = failed_ || spill.failed_;
  if (!error_) error_ = spill.error_;
  // The spill's unwritten tail goes through Deliver even after a failure, and is dropped there
  // when this writer is a failed spill.
  Deliver({spill.block_.get(), spill.used_});
  spill.used_ = 0;
}

// Reports any failure since construction, not only this drain's.
bool DxfGroupWriter::Flush() {
  Drain();
  return !failed_;
}

bool DxfFinite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

namespace {

// A double-byte pair that the code page leaves unassigned is no character to
// a reader that decodes the code page: its second byte 0x5E reads as a caret,
// which with the next character spells a control character ("^@" a NUL). Such
// a pair is written as the sign for a character the code page lacks.
std::string NoBareCarets(std::string_view text) {
  static const std::string missing = U8ToSjis("・");
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const bool pair = IsSjisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
    // Only a pair whose second byte is a caret is tested. If decoding it and encoding it again
    // gives the same bytes, it is a real character and is kept.
    if (pair && text[i + 1] == '^') {
      const std::string_view bytes = text.substr(i, 2);
      out += ToSjis(FromSjis(bytes)) == bytes ? std::string(bytes) : missing;
      i += 2;
      continue;
    }
    // A lead byte in the last position is copied alone.
    const std::size_t step = pair ? 2 : 1;
    out.append(text.substr(i, step));
    i += step;
  }
  return out;
}

}  // namespace

// Unassigned pairs are replaced before EncodeCarets, so the carets it sees stand alone or inside
// assigned characters.
std::string DxfTextValue(std::string_view text) { return EncodeCarets(NoBareCarets(text)); }

// Control bytes, the refused characters and a lead byte without a valid second byte each become
// '_'. A name that is empty or made only of half- or full-width blanks gives an empty string.
std::string DxfTableName(std::string_view name) {
  constexpr std::string_view kRefused = "<>/\\\":;?*|=,`";
  std::string out;
  bool blank = true;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    const auto next = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0u;
    if (IsSjisLeadByte(c) && next >= 0x40 && next <= 0xFC && next != 0x7F) {
      blank = blank && c == 0x81 && next == 0x40;  // the full-width blank
      out.append(name.substr(i++, 2));
    } else if (c < 0x20 || c == 0x7F || IsSjisLeadByte(c) || kRefused.find(char(c)) != kRefused.npos) {
      out += '_';
    } else {
      blank = blank && c == ' ';
      out += char(c);
    }
  }
  return blank ? std::string() : out;
}

// Names are compared decoded and lower-cased. The suffix is added to the given name each time:
// "Wall" then "WALL" gives "WALL" and "WALL_2".
std::string DxfUniqueNames::Take(const std::string& name) {
  std::string unique = name;
  for (int n = 2;; ++n) {
    const std::string key = FromSjis(unique).toLower().toStdString();
    if (taken_.insert(key).second) return unique;
    unique = name + '_' + std::to_string(n);
  }
}

std::vector<int> DxfExportedPages(const TChildForm* form, const DxfOptions& options) {
  bool all = false;
  // AllPages takes effect only when some page after page 0 is used; otherwise just the current
  // page is exported, clamped to a valid index.
  if (options.AllPages)
    for (int p = 1; p < kPageCount && !all; ++p) all = form->PageUsed[p] != 0;
  const int current = std::clamp(int(form->CurrentPage), 0, kPageCount - 1);
  std::vector<int> pages;
  for (int p = 0; p < kPageCount; ++p)
    if (all ? form->PageUsed[p] != 0 : p == current) pages.push_back(p);
  return pages;
}

std::vector<std::string> DxfLayerNames(const TChildForm* form, const std::vector<int>& pages, bool pageNames) {
  std::vector<std::string> names;
  DxfUniqueNames taken;
  for (const int page : pages) {
    std::string name = pageNames ? DxfTableName(GetPoolText(form, form->Pages[page].NameIndex)) : std::string();
    // Without a usable page name, the page number names the layer, made unique across all pages.
    if (name.empty()) name = std::to_string(page);
    names.push_back(taken.Take(name));
  }
  return names;
}

std::vector<bool> DxfLayersOff(const TChildForm* form, const std::vector<int>& pages, const DxfOptions& options) {
  std::vector<bool> off;
  for (const int page : pages) off.push_back(options.HiddenPagesOff && !form->PageShown[page]);
  return off;
}

DimLayout DxfPageDimLayout(const TChildForm* form, double dimScale) {
  DimLayout layout = ExportDimLayout(form, dimScale);
  double sizes[7];
  ScaleDimSizes(sizes, dimScale);
  layout.ArrowLength = sizes[0];
  layout.ArrowHalfWidth = sizes[1];
  layout.OutLen = sizes[2];
  layout.OverLen = layout.ArcRunOut = sizes[3];
  layout.Gap = sizes[4];
  layout.TextShift = sizes[5];
  layout.Pitch = sizes[6];
  return layout;
}

// Only figures, dimensions and annotations vary with the options; the rest of kDxfSheet stays as
// it is.
SheetFilter DxfSheetFilter(const DxfOptions& options) {
  SheetFilter filter = kDxfSheet;
  filter.Figures = options.Draw;
  filter.Dimensions = options.Dim;
  filter.Annotations = options.Text;
  return filter;
}

}  // namespace korvo
