#pragma once
// What the exchange files share: the file as whole lines,
// strict C-locale numbers, the line-type digit, the overwrite question and the
// safe write, and the reading state every import restores.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvo {

class TDrawing;

namespace exchange {

// The bytes of a file as lines: LF or CR LF ends a line, a last line end adds
// no empty line, NUL bytes stay. Nothing when the file cannot be read.
std::optional<std::vector<std::string>> ReadLines(const std::string& path);

// A number in the "C" locale with blanks around it and an optional leading
// "+"; nothing for text that is not wholly one finite number.
std::optional<double> ParseNumber(std::string_view text);
// A whole integer with blanks around it.
std::optional<long> ParseInteger(std::string_view text);

// Columns first..last (1-based) of a line; nothing when the line ends before last.
std::optional<std::string_view> Columns(std::string_view line, std::size_t first, std::size_t last);

// The line-type digit of a card and the line type it stands for.
char LinetypeDigit(int linetype);
int DigitLinetype(char digit);

// Asks "上書きしますか！" when the file exists; false when the user says No.
bool MayOverwrite(const std::string& path);
// Writes the text through a temporary file; on failure says
// "<path> に書き込めません。" and keeps the old file.
bool WriteText(const std::string& path, const std::string& text);
// The same for a writer that streams into the temporary file (false abandons it).
bool WriteStream(const std::string& path, const std::function<bool(std::FILE*)>& writer);

// The mark a BMI file of the double-precision form carries in its first line;
// the single-precision reader stops at it on any line.
inline constexpr std::string_view kBmiDoubleMarker = "BMI DOUBLE DATA FORMAT";
// Whether the lines are of the double-precision form (by their first line).
bool IsDoubleBmi(const std::vector<std::string>& lines);

// The BMI messages of both forms: the file cannot be opened; the file is of
// the other form (fileIsDouble: the double-precision one); records of the
// file could not be read and were left out.
void SayBmiCannotOpen();
void SayOtherBmiForm(bool fileIsDouble);
void SayUnreadableBmiRecords(const std::string& path, int count);

// After writing: how many elements of which kinds (counted by kind, a chain
// once) the file has no record for, in one box naming the file's form
// (UTF-8, e.g. "ＢＭＩ"). Says nothing when nothing was left out.
void SayLeftOut(const char* form, const std::map<std::int32_t, int>& leftOut);

// Writes a file of one BMI form: asks before replacing a file, then
// WriteBmiFormFile. False when nothing was written.
bool WriteBmiForm(const std::string& path, const char* form,
                  const std::function<std::string(std::map<std::int32_t, int>* leftOut)>& encode);
// Writes what encode makes (counting what it leaves out) under the busy
// cursor, then says what was left out. False when nothing was written.
bool WriteBmiFormFile(const std::string& path, const char* form,
                      const std::function<std::string(std::map<std::int32_t, int>* leftOut)>& encode);

// Keeps the current attributes that an import changes per element and puts
// them back when the import ends; tells when the store filled up, once.
class ImportScope {
 public:
  explicit ImportScope(TDrawing* drawing);
  ~ImportScope();
  ImportScope(const ImportScope&) = delete;
  ImportScope& operator=(const ImportScope&) = delete;

  // True when one more element fits; the first time it does not, the
  // capacity warning is given and the import is over.
  bool Room();
  bool Full() const { return full_; }

 private:
  TDrawing* drawing_;
  int lineType_;
  bool full_ = false;
};

}  // namespace exchange
}  // namespace korvo
