#pragma once
// What both DXF forms share: the group writer, which spells group codes and
// values as lines with CR LF and streams them to the file in blocks, texts
// that keep their Shift-JIS bytes without breaking the file, table names,
// and the pages an export covers with their layers.

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace korvo {

class TChildForm;
struct DimLayout;
struct DxfOptions;
struct SheetFilter;

// Title frames have one colour of their own.
inline constexpr int kDxfTitleAci = 8;

// How reals are spelled: the R12 form's twelve decimals, or the shortest
// text that reads back as the value, a float's own where the value is one
// (as a drawing's stored coordinates are), as ezdxf spells them.
enum class DxfReals { Fixed12, Shortest };

// Group codes and values as lines, into a text, a file or a spill: a
// section the file needs behind others, kept in memory up to a block and
// in a temporary file of its own beyond. A spill's file is made in the
// folder of spillStem, the output's (the system's temporary folder may be
// small or full), as OpenNamelessFile makes it: it has no name once it is
// open, so that no path (failure, exception, a killed program) leaves it
// behind.
class DxfGroupWriter {
 public:
  // A text's spills go to the system's temporary folder.
  DxfGroupWriter(std::string& text, DxfReals reals);
  DxfGroupWriter(std::FILE* file, DxfReals reals, std::string spillStem);
  DxfGroupWriter(DxfReals reals, std::string spillStem);  // a spill
  ~DxfGroupWriter();
  DxfGroupWriter(const DxfGroupWriter&) = delete;
  DxfGroupWriter& operator=(const DxfGroupWriter&) = delete;

  void Pair(std::string_view code, std::string_view value) {
    // Most values are short: copied where they go, without a call.
    if (code.size() + value.size() + 4 > size_ - used_) return PairAlone(code, value);
    char* at = Line(block_.get() + used_, code);
    used_ = std::size_t(Line(at, value) - block_.get());
  }
  // A finite value; in Fixed12 from 1e15 on, where twelve decimals run to
  // hundreds of digits that readers refuse, with an exponent.
  void Real(std::string_view code, double v);
  void Int(std::string_view code, int v);
  // A point of the plane in space: x, y and z 0 under code, code + 10 and
  // code + 20.
  void Point(int code, double x, double y) {
    Real(Code(code), x);
    Real(Code(code + 10), y);
    Pair(Code(code + 20), "0");
  }
  // A handle in upper-case hexadecimal.
  void Handle(std::string_view code, unsigned handle);

  // Everything a spill holds, appended; the spill is left empty.
  void Append(DxfGroupWriter& spill);
  // Writes out what is kept back; false when any write of this writer or of
  // a spill appended to it failed.
  bool Flush();

  // Where this writer's spills go.
  const std::string& SpillStem() const { return stem_; }
  // The system's reason (an errno) for the first write that failed, of this
  // writer or of a spill appended to it; 0 when none failed. A spill's file
  // has no name by then: the reason is the output's.
  int FailureError() const { return error_; }

 private:
  DxfGroupWriter(std::string* text, std::FILE* file, bool spill, std::size_t block, DxfReals reals,
                 std::string spillStem);
  // A group code right-aligned in three characters.
  struct Code {
    explicit Code(int code)
        : text{code >= 100 ? char('0' + code / 100 % 10) : ' ', code >= 10 ? char('0' + code / 10 % 10) : ' ',
               char('0' + code % 10)} {}
    operator std::string_view() const { return {text, 3}; }
    char text[3];
  };
  static char* Line(char* at, std::string_view text) {
    // Group codes are three characters: a copy of a known size is no call.
    if (text.size() == 3) std::memcpy(at, text.data(), 3);
    else std::memcpy(at, text.data(), text.size());
    at += text.size();
    *at++ = '\r', *at++ = '\n';
    return at;
  }
  // A pair that does not fit in what is left of the block.
  void PairAlone(std::string_view code, std::string_view value);
  void Drain();
  // The bytes of a spill's file copied to this writer's file; false where
  // that is not to be had (then they are read and written).
  bool CopySpill(DxfGroupWriter& spill);
  void Deliver(std::string_view bytes);
  std::FILE* OpenSpill();
  void Failed(int error);

  std::string* text_;
  std::FILE* file_;
  bool spill_;
  bool failed_ = false;
  DxfReals reals_;
  std::unique_ptr<char[]> block_;  // what is kept back, up to size_
  std::size_t size_, used_ = 0;
  std::string stem_;
  int error_ = 0;
};

// Whether every value is finite: a record holding one that is not (a damaged
// drawing's) is left out, since readers refuse the file.
bool DxfFinite(std::initializer_list<double> values);

// A text as a value line: control characters as carets, so that a line break
// does not end the value, and unassigned double-byte pairs whose second byte
// reads as a caret as the sign for a missing character.
std::string DxfTextValue(std::string_view text);

// A name as a table name (layer, block): the characters such a name may not
// hold, and control bytes, become '_'. Double-byte characters stay whole,
// since their second byte may read as '\' or '|'. Empty when the name is blank.
std::string DxfTableName(std::string_view name);

// Names made unique the way readers compare them (case ignored): a name met
// before gets "_2", "_3" ...
class DxfUniqueNames {
 public:
  std::string Take(const std::string& name);

 private:
  std::set<std::string> taken_;  // lower-cased UTF-8
};

// The pages an export covers: every used page when asked and some page
// beyond the first is used, otherwise the current page.
std::vector<int> DxfExportedPages(const TChildForm* form, const DxfOptions& options);

// The layer of each page: its name when asked for and not blank, otherwise
// its number, unique among them.
std::vector<std::string> DxfLayerNames(const TChildForm* form, const std::vector<int>& pages, bool pageNames);

// Whether each page's layer is off: a hidden page's, when the options say so.
std::vector<bool> DxfLayersOff(const TChildForm* form, const std::vector<int>& pages, const DxfOptions& options);

// The dimension layout of an exported page: sizes of notes and dimensions
// follow the page's own scale, not the window's sizes of its current page.
DimLayout DxfPageDimLayout(const TChildForm* form, double dimScale);

// The export's walk: the families the options take.
SheetFilter DxfSheetFilter(const DxfOptions& options);

}  // namespace korvo
