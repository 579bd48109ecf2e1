#pragma once
// Code page 932 (Windows-31J) at the boundary between stored texts and Qt.
// Drawing texts and file contents stay Shift-JIS bytes in std::string; they
// become QString only where they meet a widget, through these functions.

#include "platform/SjisLead.h"

#include <QString>
#include <memory>
#include <string>
#include <string_view>

struct UConverter;

namespace korvo {

// Shift-JIS bytes to a QString.
QString FromSjis(std::string_view bytes);

// A QString to Shift-JIS bytes; characters outside the code page become '?'.
std::string ToSjis(const QString& text);
// The same for a text to be read on screen: characters outside the code page
// become "・", where a '?' would pass for one the text has.
std::string ToShownSjis(const QString& text);

// A UTF-8 literal of the source (the program's own Japanese texts) to Shift-JIS.
std::string U8ToSjis(std::string_view utf8);

// Shift-JIS bytes to UTF-8, for file names and the like.
std::string SjisToU8(std::string_view bytes);

// Whether a file name's bytes read as text the way Qt reads names (UTF-8),
// so that the name comes through a QString, or a program that takes its
// names as text, unchanged.
bool IsUtf8Name(const std::string& path);

// A file name's bytes as far as they read as UTF-8, each byte that does not
// written as "\xNN": a name in other bytes, shown to the user.
QString ShownName(std::string_view bytes);

// The same conversions through a converter of one's own (the functions above
// share one a thread). Each text is converted on its own: an incomplete
// character at its end is dropped, not carried into the next.
class SjisConverter {
 public:
  SjisConverter();
  ~SjisConverter();
  Q_DISABLE_COPY_MOVE(SjisConverter)
  QString FromSjis(std::string_view bytes);
  std::string ToSjis(const QString& text);
  std::string ToShownSjis(const QString& text);

 private:
  UConverter* icu_;  // ICU's converter keeps a state each way
};

// Cuts a text to at most maxBytes bytes without splitting a double-byte character.
std::string CutSjis(std::string_view text, std::size_t maxBytes);

// Stored texts (text pool, file records) are at most this long.
inline constexpr std::size_t kMaxStoredText = 254;

}  // namespace korvo
