#pragma once
// The group pairs of a DXF text: a code line and a value line each, read in
// place. Numbers are read as lenient readers read them, so that a damaged
// file still gives what it holds; the first damage is told by line.
// Values keep their blanks: a text may begin or end with some.

#include <string_view>

namespace korvo::cadkit {

struct DxfTextPair {
  int code = 0;
  std::string_view value;  // as the line has it, without the carriage return
};

class DxfPairReader {
 public:
  explicit DxfPairReader(std::string_view text) : text_(text) {}
  // The next pair; false at the end of the text (a code line without its
  // value line is no pair). A pair whose code line is no number is passed
  // over: the record it stands in keeps the rest of its pairs.
  bool Next(DxfTextPair& pair);
  // The line (from 1) of the first code line that is no number; 0 while there is none.
  int DamagedAtLine() const { return damagedAtLine_; }
  int Lines() const { return line_; }
  // The value of the pair just read cannot be what its code stands for: its
  // line is the damage, unless some came before.
  void DamagedValue() {
    if (damagedAtLine_ == 0) damagedAtLine_ = line_;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
  int line_ = 0;
  int damagedAtLine_ = 0;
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

}  // namespace korvo::cadkit
