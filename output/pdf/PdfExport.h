#pragma once
// The PDF export: every used and shown page of a drawing window on one A3 or
// A4 PDF page, in the current page's paper, origin, scales and title frame.
// Figures come from the figure emitter, dimensions and annotations from their
// output layout, into a PDF sink on libharu; texts stay Shift-JIS bytes in
// its Japanese font.

#include <optional>
#include <string>

namespace korvo {

class TChildForm;

// The whole document as bytes; nothing when libharu reported an error, whose
// code then goes to error.
std::optional<std::string> PdfDocumentBytes(TChildForm* form, unsigned long& error);

// Writes the document to path through a temporary file in its folder; a
// failure is shown ("<path> に書き込めません。" with libharu's code when it
// had one) and gives false, leaving path as it was.
bool ExportPdf(TChildForm* form, const std::string& path);

}  // namespace korvo
