#pragma once
// The group pairs of a DXF text: a code line and a value line each, read in
// place. Numbers are read as lenient readers read them, so that a damaged
// file still gives what it holds; the first damage is told by line.
// Values keep their blanks: a text may begin or end with some.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
  // shows. The text outlives the reader (its NUL ends the scans).
  explicit DxfPairReader(const std::string& text);
  // The next pair; false at the end of the text (a code line without its
  // value line is no pair). A pair whose code line is no number is passed
  // over: the record it stands in keeps the rest of its pairs.
  bool Next(DxfTextPair& pair);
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
  std::string_view text_;
  std::size_t at_ = 0;
  int line_ = 0;
  int damagedAtLine_ = 0;
  char end_ = '\n';  // what ends a line: '\r' in a text of CR line ends
  bool NextLine(std::string_view& line);
};

// A line without the blanks around it (and the carriage return after it).
std::string_view TrimDxfLine(std::string_view s);

// A number value: its leading number ('.' or ',' for the decimal point), 0
// when it starts with none or that number breaks off ("1e"); beyond the range
// of a double, the largest one of its sign, so that every number read is finite.
double DxfReal(std::string_view value);
// An integer value: its leading digits after an optional sign, cut to an int.
int DxfInt(std::string_view value);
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
  void Add(int code, std::string_view value, int line);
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
  int Find(int code, Parts parts) const;
  int Find(int code) const { return Find(code, body_); }
  bool Has(int code, Parts parts) const { return Find(code, parts) >= 0; }
  bool Has(int code) const { return Find(code) >= 0; }
  double Real(int code, double fallback, Parts parts) const;
  double Real(int code, double fallback = 0) const { return Real(code, fallback, body_); }
  int Int(int code, int fallback, Parts parts) const;
  int Int(int code, int fallback = 0) const { return Int(code, fallback, body_); }
  std::string_view String(int code, std::string_view fallback, Parts parts) const;
  std::string_view String(int code, std::string_view fallback = {}) const { return String(code, fallback, body_); }
  // The value of pair i read as a number.
  double RealAt(std::size_t i) const;
  int IntAt(std::size_t i) const;
  // Marks damage in any numeric value of the body, for the kinds whose pairs a
  // reader of its own goes through whole.
  void CheckBody() const;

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
  // A pair that marks where a part begins or ends: the part it stands in.
  int Mark(int code, std::string_view value);
};

}  // namespace korvo::cadkit
