#include "shell/TextSearch.h"

namespace korvo {

namespace {

// One character as the search compares it: full-width ASCII and the
// ideographic space as their half-width forms, half-width katakana as
// full-width ones, and letters without case when asked. Each character maps
// to one, so that positions carry over unchanged.
QChar Fold(QChar c, SearchOptionSet options) {
  if (options & sfrNoMatchZenkaku) {
    static const char16_t kKatakana[] =
        u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜";
    const char16_t u = c.unicode();
    if (u >= 0xFF01 && u <= 0xFF5E) c = QChar(char16_t(u - 0xFEE0));
    else if (u == 0x3000) c = QChar(u' ');
    else if (u >= 0xFF61 && u <= 0xFF9F) c = QChar(kKatakana[u - 0xFF61]);
  }
  if (!(options & sfrMatchCase)) c = c.toCaseFolded();
  return c;
}

QString Folded(const QString& s, SearchOptionSet options) {
  QString out(s.size(), QChar());
  for (qsizetype k = 0; k < s.size(); ++k) out[k] = Fold(s[k], options);
  return out;
}

bool WordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

bool WholeWordAt(const QString& text, qsizetype at, qsizetype length) {
  if (at > 0 && WordChar(text[at - 1])) return false;
  if (at + length < text.size() && WordChar(text[at + length])) return false;
  return true;
}

}  // namespace

bool SearchText(const QString& text, int selStart, int selLength, const QString& what, SearchOptionSet options,
                int& foundStart, int& foundLength) {
  if (what.isEmpty()) return false;
  const QString hay = Folded(text, options);
  const QString needle = Folded(what, options);
  const qsizetype n = needle.size();
  if (options & sfrDown) {
    for (qsizetype at = hay.indexOf(needle, qsizetype(selStart) + selLength); at >= 0; at = hay.indexOf(needle, at + 1)) {
      if ((options & sfrWholeWord) && !WholeWordAt(hay, at, n)) continue;
      foundStart = int(at);
      foundLength = int(n);
      return true;
    }
    return false;
  }
  // Backwards: the last hit that ends at or before the selection's start.
  for (qsizetype from = qsizetype(selStart) - n; from >= 0;) {
    const qsizetype at = hay.lastIndexOf(needle, from);
    if (at < 0) return false;
    if (!(options & sfrWholeWord) || WholeWordAt(hay, at, n)) {
      foundStart = int(at);
      foundLength = int(n);
      return true;
    }
    from = at - 1;
  }
  return false;
}

}  // namespace korvo
