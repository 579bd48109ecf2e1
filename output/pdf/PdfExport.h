#pragma once
// The PDF export: every used and shown page of a drawing window on one A3 or
// A4 PDF page, in the current page's paper, origin, scales and title frame.
// Figures come from the figure emitter, dimensions and annotations from their
// output layout, into a PDF sink on libharu; texts stay Shift-JIS bytes in
// its Japanese font.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace korvo {

class TChildForm;

// Takes the next bytes of the document; false when they could not be
// written, errno saying why where the system failed.
using PdfOut = std::function<bool(std::string_view)>;

// Writes the document to write as libharu saves it. The page's content is
// deflated a piece at a time; the pieces before the last wait in a nameless
// temporary file in spillStem's folder until then. False when a step failed;
// libharu's code, when it reported one, goes to error, and errno holds the
// system's reason for the first step that failed (0 where none did).
bool WritePdfDocument(TChildForm* form, const std::string& spillStem, const PdfOut& write, unsigned long& error);

// The whole document as bytes, its spill in the system's temporary folder;
// nothing when a step failed.
std::optional<std::string> PdfDocumentBytes(TChildForm* form, unsigned long& error);

// Writes the document to path through a temporary file in its folder; a
// failure is shown ("<path> に書き込めません。" with the system's reason, or
// libharu's code where there was none) and gives false, leaving path and
// its folder as they were.
bool ExportPdf(TChildForm* form, const std::string& path);

}  // namespace korvo
