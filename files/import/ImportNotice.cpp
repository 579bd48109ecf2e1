#include "files/import/ImportNotice.h"

#include "core/geometry/HatchLines.h"
#include "files/cadkit/CadKit.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <limits>

namespace korvo {

namespace {

// The kinds an import leaves out on purpose, told apart from those it cannot read.
bool Omitted(const std::string& kind) {
  return kind == cadkit::kPaperSpaceKind || kind == cadkit::kInvisibleKind || kind == cadkit::kHiddenLayerKind ||
         kind == kHatchPatternLeftOut;
}

// The kinds told by their counts alone, each with its sentence.
struct Counted {
  const char* kind;
  const char* sentence;  // %1 the count
};
const Counted kCounted[] = {
    {kOutlineFillKind, "塗りつぶし %1 個は、図面に塗りつぶしがないため輪郭で読み込みました。"},
    {kDotCharacterKind, "Shift-JIS にない文字 %1 個は「・」で読み込みました。"},
    {kTextStrokeKind, "文字の下線、上線、取り消し線 %1 本は読み込んでいません。"},
    {kTextlessNoteKind, "注記 %1 個は、文字列の領域が一杯のため文字なしで読み込みました。"},
    {kSplineDegreeKind, "次数が 20 を超えるスプライン %1 本は読み込んでいません。"},
    {kBeyondRecordKind, "配置すると座標が扱える範囲を超える図形 %1 個は読み込んでいません。"},
};

bool IsCounted(const std::string& kind) {
  return kind == kCutTextKind || kind == kOverStoreHatchKind || kind == kOverStorePiecesKind ||
         std::any_of(std::begin(kCounted), std::end(kCounted), [&](const Counted& c) { return kind == c.kind; });
}

// A kind's name as the file gives it, its control characters (a NUL among
// them) in caret notation, as DXF writes them, so that the line stays whole.
QString KindName(const std::string& kind) {
  if (kind == kSelfInsertKind) return QString::fromUtf8("INSERT (自身を含むブロックか深すぎる入れ子)");
  if (kind == cadkit::kMissingBlockKind) return QString::fromUtf8("INSERT (定義のないブロック)");
  std::string shown;
  for (const char c : kind) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) shown += {'^', char(u ^ 0x40)};
    else shown += c;
  }
  return QString::fromStdString(shown);
}

// The kinds of one heading with their counts, each on a line of its own, under the heading.
QString Kinds(const ImportLeftOut& leftOut, bool omitted, const char* heading) {
  QString list;
  std::int64_t total = 0;
  for (const auto& [kind, count] : leftOut) {
    if (count <= 0 || IsCounted(kind) || Omitted(kind) != omitted) continue;
    total += count;
    list += QString::fromUtf8("\n%1 %2 個").arg(KindName(kind), QString::number(count));
  }
  return total > 0 ? QString::fromUtf8(heading).arg(total) + list : QString();
}

std::int64_t CountOf(const ImportLeftOut& leftOut, const char* kind) {
  const auto found = leftOut.find(kind);
  return found == leftOut.end() ? 0 : found->second;
}

}  // namespace

void CountRefusedPattern(const HatchClip& clip, ImportLeftOut& leftOut) {
  if (clip.status == HatchClip::kStopped || clip.status == HatchClip::kUnplaceable) ++leftOut[kHatchPatternLeftOut];
  if (clip.status != HatchClip::kOverStore) return;
  ++leftOut[kOverStoreHatchKind];
  // Held at the most a count holds: a need past it is told as that.
  constexpr auto most = std::numeric_limits<std::int64_t>::max();
  std::int64_t& pieces = leftOut[kOverStorePiecesKind];
  const std::uint64_t need = std::min<std::uint64_t>(clip.pieces, std::uint64_t(most));
  pieces = std::uint64_t(most - pieces) < need ? most : pieces + std::int64_t(need);
}

void CountCutText(const std::string& text, ImportLeftOut* leftOut) {
  if (leftOut && text.size() > kMaxStoredText) ++(*leftOut)[kCutTextKind];
}

void CountNoteText(const std::string& text, std::int32_t index, int dots, ImportLeftOut* leftOut) {
  if (!leftOut) return;
  if (index < 0) {
    if (!text.empty()) ++(*leftOut)[kTextlessNoteKind];
    return;
  }
  CountCutText(text, leftOut);
  if (dots > 0) (*leftOut)[kDotCharacterKind] += dots;
}

void CountTextLosses(const cadkit::CadDocument& doc, ImportLeftOut& leftOut) {
  if (doc.textStrokes > 0) leftOut[kTextStrokeKind] += doc.textStrokes;
}

QString LeftOutText(const ImportLeftOut& leftOut) {
  QStringList parts = {Kinds(leftOut, false, "読み込めない要素 %1 個は読み込んでいません。"),
                       Kinds(leftOut, true, "読み込まなかった要素 %1 個:")};
  if (const std::int64_t cut = CountOf(leftOut, kCutTextKind); cut > 0)
    parts << QString::fromUtf8("%1 バイト (全角 %2 文字) を超える文字列 %3 個は、そこまでを読み込みました。")
                 .arg(kMaxStoredText)
                 .arg(kMaxStoredText / 2)
                 .arg(cut);
  for (const Counted& c : kCounted)
    if (const std::int64_t count = CountOf(leftOut, c.kind); count > 0)
      parts << QString::fromUtf8(c.sentence).arg(count);
  if (const std::int64_t hatches = CountOf(leftOut, kOverStoreHatchKind); hatches > 0)
    parts << QString::fromUtf8("ハッチ %1 個は、パターン (約 %2 本の線) だけでデータ量の設定値を超えるため、境界で読み込みました。")
                 .arg(hatches)
                 .arg(CountOf(leftOut, kOverStorePiecesKind));
  parts.removeAll(QString());
  return parts.join(QStringLiteral("\n"));
}

namespace {

// A warning's text with what was left out on the lines below it.
QString WithLeftOut(const QString& text, const ImportLeftOut& leftOut) {
  const QString list = LeftOutText(leftOut);
  return list.isEmpty() ? text : text + QStringLiteral("\n") + list;
}

}  // namespace

void SayLeftOut(const ImportLeftOut& leftOut) {
  const QString text = LeftOutText(leftOut);
  if (!text.isEmpty()) MessageBox(text, MessageCaption, MsgIcon::Information, MsgButtons::Ok);
}

void SayImported(const QString& path, bool damaged, const ImportLeftOut& leftOut) {
  if (!damaged) {
    SayLeftOut(leftOut);
    return;
  }
  WarningBox(WithLeftOut(path + QString::fromUtf8("\n壊れた部分を飛ばして、読めた部分だけを読み込みました。"), leftOut));
}

void SayWorkBound() {
  WarningBox(QString::fromUtf8(kWorkBound));
}

void SayNothingImported(const QString& path, const ImportLeftOut& leftOut) {
  WarningBox(WithLeftOut(path + QString::fromUtf8("\n読み込める要素がありません。"), leftOut));
}

QString LayerRenamesText(const std::vector<cadkit::CadLayerRename>& renames, bool inBox) {
  if (renames.empty()) return {};
  // A file's name of megabytes is told by its start.
  const qsizetype shownName = inBox ? kShownNameLength : 1000;
  const auto cut = [shownName](QString name) {
    return name.size() > shownName ? name.left(shownName) + QString::fromUtf8("…") : name;
  };
  const std::size_t listed = inBox ? std::min(renames.size(), std::size_t(kShownRenames)) : renames.size();
  QString text = QString::fromUtf8("名前を変えて読み込んだレイヤ %1 枚:").arg(renames.size());
  for (std::size_t i = 0; i < listed; ++i)
    text += QString::fromUtf8("\n%1 → %2").arg(cut(KindName(renames[i].from)), cut(KindName(SjisToU8(renames[i].to))));
  if (listed < renames.size()) text += QString::fromUtf8("\nほか %1 枚").arg(renames.size() - listed);
  return text;
}

void SayLeftOut(const ImportLeftOut& leftOut, const std::vector<cadkit::CadLayerRename>& renames) {
  const auto notice = [&](bool inBox) {
    QStringList parts = {LeftOutText(leftOut), LayerRenamesText(renames, inBox)};
    parts.removeAll(QString());
    return parts.join(QStringLiteral("\n"));
  };
  if (const QString told = notice(false); !told.isEmpty()) NoticeBox(told, notice(true));
}

void SayImported(const QString& path, bool damaged, const ImportLeftOut& leftOut,
                 const std::vector<cadkit::CadLayerRename>& renames) {
  if (!damaged) {
    SayLeftOut(leftOut, renames);
    return;
  }
  SayImported(path, damaged, leftOut);
  SayLeftOut({}, renames);
}

}  // namespace korvo
