#include "platform/Sjis.h"

#include <QTextCodec>

#include <algorithm>

namespace korvo {

namespace {

QTextCodec* Cp932() {
  // Windows-31J rather than plain Shift_JIS: the NEC and IBM extensions and the
  // Windows mappings of "～" and "￥" must round-trip.
  static QTextCodec* codec = [] {
    QTextCodec* c = QTextCodec::codecForName("windows-31j");
    if (!c) c = QTextCodec::codecForName("Windows-31J");
    if (!c) c = QTextCodec::codecForName("Shift_JIS");
    return c;
  }();
  return codec;
}

}  // namespace

QString FromSjis(std::string_view bytes) {
  return Cp932()->toUnicode(bytes.data(), static_cast<int>(bytes.size()));
}

std::string ToSjis(const QString& text) {
  QByteArray out = Cp932()->fromUnicode(text);
  return std::string(out.constData(), static_cast<std::size_t>(out.size()));
}

std::string ToShownSjis(const QString& text) {
  std::string whole = ToSjis(text);
  if (std::count(whole.begin(), whole.end(), '?') == text.count(QLatin1Char('?'))) return whole;
  // Character by character: only those the code page lacks come back as '?'.
  static const std::string dot = ToSjis(QString::fromUtf8("・"));
  std::string out;
  out.reserve(whole.size());
  for (const char32_t c : text.toUcs4()) {
    const std::string one = ToSjis(QString::fromUcs4(&c, 1));
    out += one.empty() || (one == "?" && c != U'?') ? dot : one;
  }
  return out;
}

std::string U8ToSjis(std::string_view utf8) {
  return ToSjis(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

std::string SjisToU8(std::string_view bytes) {
  return FromSjis(bytes).toStdString();
}

std::string CutSjis(std::string_view text, std::size_t maxBytes) {
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t step = IsSjisLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
    if (i + step > maxBytes) break;
    i += step;
  }
  return std::string(text.substr(0, std::min(i, text.size())));
}

}  // namespace korvo
