#include "files/cadkit/CadText.h"

#include "platform/Sjis.h"

#include <QRegularExpression>
#include <QStringDecoder>

namespace korvo::cadkit {

QString ResolveCadEscapes(QString text, bool mtext) {
  static const QRegularExpression unicode(QStringLiteral("\\\\[Uu]\\+([0-9A-Fa-f]{4})"));
  QString out;
  qsizetype last = 0;
  for (auto it = unicode.globalMatch(text); it.hasNext();) {
    const auto m = it.next();
    out += text.mid(last, m.capturedStart() - last);
    out += QChar(char16_t(m.captured(1).toUInt(nullptr, 16)));
    last = m.capturedEnd();
  }
  out += text.mid(last);
  if (!mtext) return out;
  static const QRegularExpression switches(QStringLiteral("\\\\[ACFfHQTWpc][^;\\\\]*;"));
  out.replace(switches, QString());
  out.replace(QStringLiteral("\\P"), QStringLiteral("\n"));
  out.replace(QStringLiteral("\\~"), QStringLiteral(" "));
  static const QRegularExpression toggles(QStringLiteral("\\\\[LlOoKk]"));
  out.replace(toggles, QString());
  out.replace(QStringLiteral("\\{"), QStringLiteral("\x01"));
  out.replace(QStringLiteral("\\}"), QStringLiteral("\x02"));
  out.remove(QLatin1Char('{'));
  out.remove(QLatin1Char('}'));
  out.replace(QStringLiteral("\\\\"), QStringLiteral("\\"));
  out.replace(QLatin1Char('\x01'), QLatin1Char('{'));
  out.replace(QLatin1Char('\x02'), QLatin1Char('}'));
  return out;
}

QString DecodeDxfString(const std::string& raw, const std::string& acadVer, const std::string& codePage) {
  if (acadVer >= "AC1021") return QString::fromUtf8(raw.data(), qsizetype(raw.size()));
  std::string page;
  for (char c : codePage) page += char(std::toupper(static_cast<unsigned char>(c)));
  if (page.rfind("ANSI_125", 0) == 0) {
    QStringDecoder decoder(("windows-" + page.substr(5)).c_str());
    if (decoder.isValid()) return decoder(QByteArray::fromStdString(raw));
    return QString::fromLatin1(raw.data(), qsizetype(raw.size()));
  }
  return FromSjis(raw);
}

}  // namespace korvo::cadkit
