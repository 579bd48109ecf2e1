#pragma once
// The group pairs of a DXF text: a code line and a value line each, read in
// place. Numbers are read as lenient readers read them, so that a damaged
// file still gives what it holds; the first damage is told by line.
// Values keep their blanks: a text may begin or end with some.

#include "platform/Numbers.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvo::cadkit {

// A group pair of a DXF record as a reader holds it: the value a view of the text.
struct DxfPair {
  int code;
  std::string_view value;
};

struct DxfTextPair {
  int code = 0;
  std::string_view value;  // as the line has it, without its line end
};

class DxfPairReader {
 public:
  // Lines end in LF, CR LF or CR alone, as the first line end of the text
  // shows. The text is a string's whole text and outlives the reader (the
  // string's NUL ends the scans).
  explicit DxfPairReader(std::string_view text);
  // The next pair; false at the end of the text (a code line without its
  // value line is no pair). A pair whose code line is no number is passed
  // over: the record it stands in keeps the rest of its pairs.
  inline bool Next(DxfTextPair& pair);
  // The line (from 1) of the first code line that is no number; 0 while there is none.
  int DamagedAtLine() const { return damagedAtLine_; }
  // Lines read so far: the line of the value just read.
  int Lines() const { return line_; }
  // A value cannot be what its code stands for: its line is the damage,
  // unless some came before.
  void DamagedValue(int line) {
    if (damagedAtLine_ == 0 || line < damagedAtLine_) damagedAtLine_ = line;
  }

 private:
  const char* at_;         // the next line
  const char* const end_;  // the text's end, where its NUL stands
  int line_ = 0;
  int damagedAtLine_ = 0;
  char eol_ = '\n';  // what ends a line: '\r' in a text of CR line ends
  bool NextLine(std::string_view& line);
  // Where the line from `from` on ends: its line end, or the text's end.
  inline const char* LineEnd(const char* from) const;
  // Any pair, the code lines Next reads in line included.
  bool NextOfAnyForm(DxfTextPair& pair);
};

const char* DxfPairReader::LineEnd(const char* from) const {
#if defined(__SSE2__)
  // Most lines are short: sixteen bytes at a time finds their end at once,
  // where a call to memchr costs more than the search.
  const __m128i eol = _mm_set1_epi8(eol_);
  for (; end_ - from >= 16; from += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    if (const unsigned hits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, eol))))
      return from + std::countr_zero(hits);
  }
#endif
  const void* nl = std::memchr(from, eol_, std::size_t(end_ - from));
  return nl ? static_cast<const char*>(nl) : end_;
}

bool DxfPairReader::Next(DxfTextPair& pair) {
  // Most code lines are a few digits after blanks and a value line follows:
  // read where they stand, up to the terminating NUL of the text.
  const char* p = at_;
  if (p < end_) {
    while (*p == ' ') ++p;
    const char* const digits = p;
    unsigned code = 0, digit;
    while ((digit = unsigned(static_cast<unsigned char>(*p)) - '0') < 10) code = code * 10 + digit, ++p;
    const std::size_t count = std::size_t(p - digits);
    if (*p == '\r' && eol_ == '\n') ++p;
    const char* const first = p + 1;
    if (count - 1 < 6 && *p == eol_ && first < end_) {
      const char* const last = LineEnd(first);
      at_ = last + 1;
      line_ += 2;
      std::string_view value(first, std::size_t(last - first));
      // The byte before the line end is the code line's end where the value is empty.
      if (last[-1] == '\r' && eol_ == '\n')
        while (!value.empty() && value.back() == '\r') value.remove_suffix(1);
      pair.code = int(code);
      pair.value = value;
      return true;
    }
  }
  return NextOfAnyForm(pair);
}

// A line without the blanks around it (and the carriage return after it).
inline std::string_view TrimDxfLine(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A number value: its leading number ('.' or ',' for the decimal point), 0
// when it starts with none or that number breaks off ("1e"); beyond the range
// of a double, the largest one of its sign, so that every number read is finite.
double DxfReal(std::string_view value);
// An integer value: its leading digits after an optional sign, cut to an int.
int DxfInt(std::string_view value);
// A count of copies (a reference's columns or rows) that is an integer
// (DxfReadableValue): held at an int's bounds past them, so that a count too
// large for an int is as many copies as it holds, not the few its low bits
// would give.
int DxfCount(std::string_view value);
// Whether a value is what its code stands for: a finite number, or an
// integer, where the code says one stands.
bool DxfReadableValue(int code, std::string_view value);

// One record: the type its code 0 names and its pairs, indexed by code as
// they come so that a field is found without a scan. The pairs fall into the
// record's parts as ezdxf loads them: the head, a part a subclass marker
// (100) begins, an embedded object (101 on), application data (102 "{" to
// "}") and extended data (1001 on). A field is read from the part that owns
// it: a code a record repeats means what its part says. A value is parsed
// when its field is read; a strict record marks the line of the first value
// read that cannot be what its code stands for.
class DxfRecord {
 public:
  // The parts a field may come from, as a mask of parts.
  using Parts = std::uint64_t;

  std::string_view type;

  void Clear(std::string_view recordType);
  inline void Add(int code, std::string_view value, int line);
  void SetStrict(bool strict) { strict_ = strict; }
  bool Strict() const { return strict_; }

  const std::vector<DxfPair>& Pairs() const { return pairs_; }
  int LineOf(std::size_t i) const { return meta_[i].line; }
  // Whether a pair stands in the record's own data (not an embedded object,
  // application or extended data).
  bool InBody(std::size_t i) const { return (body_ >> meta_[i].part) & 1; }
  Parts Body() const { return body_; }
  // The parts of the subclass of that name; the whole body where the record
  // has no such marker (files before subclasses, or writers that leave it out).
  Parts Subclass(std::string_view name) const;

  // The index of the code's last pair within the parts, or -1.
  inline int Find(int code, Parts parts) const;
  int Find(int code) const { return Find(code, body_); }
  bool Has(int code, Parts parts) const { return Find(code, parts) >= 0; }
  bool Has(int code) const { return Find(code) >= 0; }
  double Real(int code, double fallback, Parts parts) const {
    const int i = Find(code, parts);
    return i < 0 ? fallback : RealAt(std::size_t(i));
  }
  double Real(int code, double fallback = 0) const { return Real(code, fallback, body_); }
  int Int(int code, int fallback, Parts parts) const {
    const int i = Find(code, parts);
    return i < 0 ? fallback : IntAt(std::size_t(i));
  }
  int Int(int code, int fallback = 0) const { return Int(code, fallback, body_); }
  // A count of copies of the body (DxfCount), or fallback where there is
  // none; empty for a value that is no integer, which is damage in a lenient
  // record too: no count can be made of it.
  std::optional<int> Count(int code, int fallback) const;
  std::string_view String(int code, std::string_view fallback, Parts parts) const {
    const int i = Find(code, parts);
    return i < 0 ? fallback : pairs_[std::size_t(i)].value;
  }
  std::string_view String(int code, std::string_view fallback = {}) const { return String(code, fallback, body_); }
  // The value of pair i read as a number.
  inline double RealAt(std::size_t i) const;
  int IntAt(std::size_t i) const;
  // Marks damage in any numeric value of the body, for the kinds whose pairs a
  // reader of its own goes through whole.
  void CheckBody() const;
  // Pair i as such a reader takes it: whether its value is a plain decimal,
  // read into v, with pair i checked as CheckBody checks it (a plain decimal
  // of a real's code needs no more).
  inline bool CheckedPlainNumber(std::size_t i, double& v) const;

  // The line of the first value read that is not what its code stands for; 0 for none.
  int DamagedAtLine() const { return damagedAt_; }

 private:
  static constexpr int kCodes = 1072;  // group codes run 0-1071
  static constexpr int kLastPart = 63;
  static constexpr int kOutside = 62;  // application and extended data
  struct Meta {
    int line;
    int previous;  // the pair of the same code before, or -1
    int part;
  };
  struct Slot {
    std::uint32_t generation = 0;
    int last = -1;
  };
  std::vector<DxfPair> pairs_;
  std::vector<Meta> meta_;
  std::vector<std::string_view> partNames_;  // by part; empty for the head and embedded objects
  std::vector<Slot> slots_ = std::vector<Slot>(kCodes);
  std::uint32_t generation_ = 0;
  int part_ = 0;
  Parts body_ = 1;
  bool embedded_ = false, extended_ = false, appData_ = false;
  bool strict_ = false;
  mutable int damagedAt_ = 0;
  void Check(std::size_t i) const;
  double RealOfAnyForm(std::size_t i) const;
  // A pair that marks where a part begins or ends: the part it stands in.
  int Mark(int code, std::string_view value);
};

// Whether the code stands for a real number.
inline bool DxfRealCode(int code) {
  const auto in = [&](int low, int high) { return unsigned(code - low) <= unsigned(high - low); };
  return in(10, 59) || in(110, 149) || in(210, 239) || in(460, 469) || in(1010, 1059);
}

void DxfRecord::Add(int code, std::string_view value, int line) {
  int part = part_;
  if (unsigned(code - 100) <= 2 || code == 1001) part = Mark(code, value);
  int previous = -1;
  if (unsigned(code) < unsigned(kCodes)) {
    Slot& slot = slots_[std::size_t(code)];
    if (slot.generation == generation_) previous = slot.last;
    slot = {generation_, int(pairs_.size())};
  }
  pairs_.push_back({code, value});
  meta_.push_back({line, previous, extended_ || appData_ ? kOutside : part});
}

int DxfRecord::Find(int code, Parts parts) const {
  if (unsigned(code) >= unsigned(kCodes)) return -1;
  const Slot& slot = slots_[std::size_t(code)];
  if (slot.generation != generation_) return -1;
  for (int i = slot.last; i >= 0; i = meta_[std::size_t(i)].previous)
    if ((parts >> meta_[std::size_t(i)].part) & 1) return i;
  return -1;
}

double DxfRecord::RealAt(std::size_t i) const {
  // Most values are a plain number and nothing else: readable, and read at once.
  double plain = 0;
  if (ReadPlainDecimal(pairs_[i].value, plain) && DxfRealCode(pairs_[i].code)) return plain;
  return RealOfAnyForm(i);
}

bool DxfRecord::CheckedPlainNumber(std::size_t i, double& v) const {
  const bool plain = ReadPlainDecimal(pairs_[i].value, v);
  if (strict_ && !(plain && DxfRealCode(pairs_[i].code)) && InBody(i)) Check(i);
  return plain;
}

}  // namespace korvo::cadkit
