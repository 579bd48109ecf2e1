#include "files/import/ImportNotice.h"

#include "files/cadkit/CadKit.h"
#include "platform/Dialogs.h"
#include "platform/Sjis.h"

#include <QString>

namespace korvo {

namespace {

QString Kinds(const ImportLeftOut& leftOut, int& total) {
  QString list;
  total = 0;
  for (const auto& [kind, count] : leftOut) {
    if (count <= 0 || kind == kCutTextKind) continue;
    total += count;
    const QString name = kind == kSelfInsertKind      ? QString::fromUtf8("INSERT (自身を含むブロックか深すぎる入れ子)")
                         : kind == cadkit::kMissingBlockKind ? QString::fromUtf8("INSERT (定義のないブロック)")
                                                             : QString::fromStdString(kind);
    list += QString::fromUtf8("\n%1 %2 個").arg(name).arg(count);
  }
  return list;
}

}  // namespace

void CountCutText(const std::string& text, ImportLeftOut* leftOut) {
  if (leftOut && text.size() > kMaxStoredText) ++(*leftOut)[kCutTextKind];
}

QString LeftOutText(const ImportLeftOut& leftOut) {
  int total = 0;
  const QString list = Kinds(leftOut, total);
  QString text;
  if (total > 0) text = QString::fromUtf8("読み込めない要素 %1 個は読み込んでいません。").arg(total) + list;
  const auto cut = leftOut.find(kCutTextKind);
  if (cut == leftOut.end() || cut->second <= 0) return text;
  if (!text.isEmpty()) text += QStringLiteral("\n");
  return text + QString::fromUtf8("%1 バイト (全角 %2 文字) を超える文字列 %3 個は、そこまでを読み込みました。")
                    .arg(kMaxStoredText)
                    .arg(kMaxStoredText / 2)
                    .arg(cut->second);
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

}  // namespace korvo
