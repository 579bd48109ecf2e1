#include "platform/Fonts.h"

namespace korvo {

namespace {

struct FontName {
  const char* windows;  // UTF-8
  const char* here;
};

constexpr FontName kFontNames[] = {
    {"ＭＳ 明朝", "IPAMincho"},
    {"ＭＳ Ｐ明朝", "IPAPMincho"},
    {"ＭＳ ゴシック", "IPAGothic"},
    {"ＭＳ Ｐゴシック", "IPAPGothic"},
};

}  // namespace

QString MapFontFamily(const QString& family) {
  for (const FontName& f : kFontNames)
    if (family == QString::fromUtf8(f.windows)) return QString::fromLatin1(f.here);
  return family;
}

}  // namespace korvo
