#include "platform/Sjis.h"

#include <QFile>
#include <QList>
#include <QStringDecoder>
#include <unicode/ucnv.h>

#include <algorithm>

namespace korvo {

namespace {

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

// The converter of the functions that take no converter: one a thread, since
// an ICU converter serves one thread at a time.
SjisConverter& ThreadConverter() {
  thread_local SjisConverter converter;
  return converter;
}

}  // namespace

// Windows-31J rather than plain Shift_JIS: the NEC and IBM extensions and the
// Windows mappings of "～" and "￥" must round-trip. A character outside the
// code page becomes '?'.
SjisConverter::SjisConverter() {
  UErrorCode error = U_ZERO_ERROR;
  icu_ = ucnv_open("windows-31j", &error);
  if (U_SUCCESS(error)) ucnv_setSubstChars(icu_, "?", 1, &error);
  if (U_FAILURE(error)) qFatal("ICU cannot convert code page 932: %s", u_errorName(error));
}

SjisConverter::~SjisConverter() { ucnv_close(icu_); }

QString SjisConverter::FromSjis(std::string_view bytes) {
  // A byte mostly gives at most one UTF-16 unit: every character of the code
  // page is in the Basic Multilingual Plane.
  QString text(qsizetype(bytes.size()) + 1, Qt::Uninitialized);
  const char* source = bytes.data();
  UErrorCode error = U_ZERO_ERROR;
  qsizetype done = 0;
  for (;;) {
    auto* const first = reinterpret_cast<UChar*>(text.data());
    UChar* at = first + done;
    // Not flushed: an incomplete character at the end stays in the state,
    // which the reset drops.
    ucnv_toUnicode(icu_, &at, first + text.size(), &source, bytes.data() + bytes.size(), nullptr, false, &error);
    done = at - first;
    if (error != U_BUFFER_OVERFLOW_ERROR) break;
    error = U_ZERO_ERROR;
    text.resize(text.size() * 2);
  }
  ucnv_resetToUnicode(icu_);
  text.truncate(U_SUCCESS(error) ? done : 0);
  return text;
}

std::string SjisConverter::ToSjis(const QString& text) {
  std::string bytes(std::size_t(UCNV_GET_MAX_BYTES_FOR_STRING(text.size(), ucnv_getMaxCharSize(icu_))), '\0');
  char* at = bytes.data();
  const auto* source = reinterpret_cast<const UChar*>(text.constData());
  UErrorCode error = U_ZERO_ERROR;
  ucnv_fromUnicode(icu_, &at, bytes.data() + bytes.size(), &source, source + text.size(), nullptr, false, &error);
  ucnv_resetFromUnicode(icu_);
  bytes.resize(U_SUCCESS(error) ? std::size_t(at - bytes.data()) : 0);
  return bytes;
}

std::string SjisConverter::ToShownSjis(const QString& text) {
  return ShownSjis(text, [this](const QString& t) { return ToSjis(t); });
}

QString FromSjis(std::string_view bytes) { return ThreadConverter().FromSjis(bytes); }

std::string ToSjis(const QString& text) { return ThreadConverter().ToSjis(text); }

std::string ToShownSjis(const QString& text) { return ThreadConverter().ToShownSjis(text); }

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

bool IsUtf8Name(const std::string& path) {
  return QFile::encodeName(QFile::decodeName(QByteArray::fromStdString(path))).toStdString() == path;
}

QString ShownName(std::string_view bytes) {
  QString shown;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const unsigned char lead = static_cast<unsigned char>(bytes[i]);
    const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
    if (length > 0 && i + length <= bytes.size()) {
      QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
      const QString character = utf8.decode(QByteArrayView(bytes.data() + i, qsizetype(length)));
      if (!utf8.hasError()) {
        shown += character;
        i += length;
        continue;
      }
    }
    shown += QString::asprintf("\\x%02X", lead);
    ++i;
  }
  return shown;
}

}  // namespace korvo
