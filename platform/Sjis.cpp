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

// Characters outside the code page as "・": a text whose conversion has no
// more '?' than the text is kept, else it goes character by character.
template <class ToBytes>
std::string ShownSjis(const QString& text, ToBytes toSjis) {
  std::string whole = toSjis(text);
  if (std::count(whole.begin(), whole.end(), '?') == text.count(QLatin1Char('?'))) return whole;
  static const std::string dot = ToSjis(QString::fromUtf8("・"));
  std::string out;
  out.reserve(whole.size());
  for (const char32_t c : text.toUcs4()) {
    const std::string one = toSjis(QString::fromUcs4(&c, 1));
    out += one.empty() || (one == "?" && c != U'?') ? dot : one;
  }
  return out;
}

std::string Bytes(const QByteArray& out) { return std::string(out.constData(), static_cast<std::size_t>(out.size())); }

}  // namespace

QString FromSjis(std::string_view bytes) {
  return Cp932()->toUnicode(bytes.data(), static_cast<int>(bytes.size()));
}

std::string ToSjis(const QString& text) { return Bytes(Cp932()->fromUnicode(text)); }

std::string ToShownSjis(const QString& text) { return ShownSjis(text, [](const QString& t) { return ToSjis(t); }); }

namespace {

// Readies a state for the next text. An ICU codec keeps its converter in the
// state, with the function that closes it: marked as ICU's, the state's
// reset() resets that converter (dropping what an incomplete character left
// in it) instead of closing it. A state of any other codec starts afresh.
void Restart(QStringConverter::State& state) {
  if (state.clearFn) {
    state.flags |= QStringConverter::Flag::UsesIcu;
    state.reset();
  } else {
    state = QStringConverter::State();
  }
}

}  // namespace

QString SjisConverter::FromSjis(std::string_view bytes) {
  QString text = Cp932()->toUnicode(bytes.data(), static_cast<int>(bytes.size()), &toUnicode_);
  Restart(toUnicode_);
  return text;
}

std::string SjisConverter::ToSjis(const QString& text) {
  std::string bytes = Bytes(Cp932()->fromUnicode(text.constData(), int(text.size()), &fromUnicode_));
  Restart(fromUnicode_);
  return bytes;
}

std::string SjisConverter::ToShownSjis(const QString& text) {
  return ShownSjis(text, [this](const QString& t) { return ToSjis(t); });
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
