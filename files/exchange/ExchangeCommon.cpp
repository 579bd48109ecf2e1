#include "files/exchange/ExchangeCommon.h"

#include "core/model/Drawing.h"
#include "core/model/ElementStore.h"
#include "platform/BusyCursor.h"
#include "platform/Dialogs.h"
#include "platform/SafeFile.h"

#include <QFileInfo>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace korvo::exchange {

std::optional<std::vector<std::string>> ReadLines(const std::string& path) {
  // A folder, a FIFO or a device is no program or card file: refused at once.
  std::string bytes;
  if (!ReadRegularFile(path, bytes)) return std::nullopt;
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
    if (end == std::string::npos) end = bytes.size();
    std::size_t stop = end;
    if (stop > start && bytes[stop - 1] == '\r') --stop;
    lines.emplace_back(bytes, start, stop - start);
    start = next;
  }
  return lines;
}

namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<double> ParseNumber(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  // Only digits, signs, a point and an exponent: "inf" and "nan" are no numbers here.
  for (char c : text)
    if (!((c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'E' || c == 'e'))
      return std::nullopt;
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<long> ParseInteger(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  long value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<std::string_view> Columns(std::string_view line, std::size_t first, std::size_t last) {
  if (first < 1 || last < first || line.size() < last) return std::nullopt;
  return line.substr(first - 1, last - first + 1);
}

char LinetypeDigit(int linetype) {
  switch (linetype) {
    case ltDashed: return '3';
    case ltDotted: return '4';
    case ltChain: return '5';
    case ltDoubleChain: return '6';
    default: return '0';
  }
}

int DigitLinetype(char digit) {
  switch (digit) {
    case '3': return ltDashed;
    case '4': return ltDotted;
    case '5': return ltChain;
    case '6': return ltDoubleChain;
    default: return ltSolid;
  }
}

bool MayOverwrite(const std::string& path) {
  if (!QFileInfo::exists(QString::fromStdString(path))) return true;
  return MessageBox(QString::fromUtf8("上書きしますか！"), MessageCaption, MsgIcon::Question, MsgButtons::YesNo) ==
         mrYes;
}

bool WriteText(const std::string& path, const std::string& text) {
  return WriteStream(path, [&](std::FILE* f) {
    return text.empty() || std::fwrite(text.data(), 1, text.size(), f) == text.size();
  });
}

bool WriteStream(const std::string& path, const std::function<bool(std::FILE*)>& writer) {
  if (WriteFileSafely(path, writer)) return true;
  UnwritableBox(path, errno);
  return false;
}

bool IsDoubleBmi(const std::vector<std::string>& lines) {
  return !lines.empty() && lines.front().substr(0, 255).find(kBmiDoubleMarker) != std::string::npos;
}

void SayBmiCannotOpen() { WarningBox(QString::fromUtf8("ＢＭＩファイルオープンできません")); }

void SayOtherBmiForm(bool fileIsDouble) {
  MessageBox(QString::fromUtf8(fileIsDouble ? "倍精度フォーマットです\n読込みを中止します。"
                                            : "単精度フォーマットです\n読込みを中止します。"),
             MessageCaption, MsgIcon::Error, MsgButtons::Ok);
}

void SayUnreadableBmiRecords(const std::string& path, int count) {
  if (count <= 0) return;
  WarningBox(QString::fromStdString(path) +
             QString::fromUtf8("\nＢＭＩファイルが壊れています。読めないレコード %1 個は読み込んでいません。")
                 .arg(count));
}

void SayLeftOut(const char* form, const std::map<std::int32_t, int>& leftOut) {
  const struct {
    std::initializer_list<std::int32_t> kinds;
    const char* name;
  } groups[] = {{{ekSymbol}, "シンボル"},
                {{ekEllipse}, "楕円"},
                {{ekCurve}, "曲線"},
                {{ekHatch}, "ハッチング"},
                {{ekDimChamfer}, "面取寸法"},
                {{ekDimRadius}, "半径寸法"},
                {{ekDimDiameter}, "直径寸法"},
                {{ekDimAngle}, "角度寸法"},
                {{ekDimCoordinate}, "座標寸法"},
                {{ekDimAuto}, "自動寸法"},
                {{ekDimDatumX, ekDimDatumY}, "基準寸法"},
                {{ekNote}, "注記"},
                {{ekLeaderNote}, "引出し注記"},
                {{ekArrow, ekArrow2, ekArrow3}, "矢印"},
                {{ekBalloon}, "バルーン"}};
  int total = 0;
  QString list;
  for (const auto& g : groups) {
    int n = 0;
    for (std::int32_t kind : g.kinds) n += leftOut.count(kind) ? leftOut.at(kind) : 0;
    if (n == 0) continue;
    total += n;
    list += QString::fromUtf8("\n%1 %2 個").arg(QString::fromUtf8(g.name)).arg(n);
  }
  if (total == 0) return;
  MessageBox(QString::fromUtf8("%1ファイルに書けない要素 %2 個は出力していません。").arg(QString::fromUtf8(form)).arg(total) +
                 list,
             MessageCaption, MsgIcon::Warning, MsgButtons::Ok);
}

bool WriteBmiForm(const std::string& path, const char* form,
                  const std::function<std::string(std::map<std::int32_t, int>* leftOut)>& encode) {
  return MayOverwrite(path) && WriteBmiFormFile(path, form, encode);
}

bool WriteBmiFormFile(const std::string& path, const char* form,
                      const std::function<std::string(std::map<std::int32_t, int>* leftOut)>& encode) {
  std::map<std::int32_t, int> leftOut;
  bool written;
  {
    BusyCursor busy;
    written = WriteText(path, encode(&leftOut));
  }
  if (written) SayLeftOut(form, leftOut);
  return written;
}

ImportScope::ImportScope(TDrawing* drawing) : drawing_(drawing), lineType_(CurrentLineType) {}

ImportScope::~ImportScope() { CurrentLineType = lineType_; }

bool ImportScope::Room() {
  if (full_) return false;
  if (!StoreFull(drawing_)) return true;
  full_ = true;
  WarnCapacity(drawing_);
  return false;
}

}  // namespace korvo::exchange
