#pragma once
// The Windows font names that settings, drawings and the program's own
// defaults carry, as the IPA fonts that stand in for them here.

#include <QString>

namespace korvo {

// The family to ask for: an IPA font for a known Windows name, any other name unchanged.
QString MapFontFamily(const QString& family);

}  // namespace korvo
