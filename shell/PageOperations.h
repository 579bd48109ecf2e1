#pragma once
// What the page manager does to a drawing's pages, apart from its widgets:
// copying, moving and deleting whole pages with their elements, new pages,
// the proposed target page and the page report. The questions and messages
// are the dialog's; these functions check nothing they are not told to.

#include <cstdint>
#include <string>
#include <vector>

namespace korvo {

class TDrawing;

// Live (not deleted) elements on a page.
std::int32_t LivePageElements(const TDrawing* drawing, int page);

// True when copies of every live element of the page, with their texts and
// the page's name and title frame name, fit the store and the text pool.
bool PageCopyFits(const TDrawing* drawing, int page);

// The first free page after `after`, else the first free page from 1; -1
// when every page is used.
int ProposedTargetPage(const TDrawing* drawing, int after);
// Every free page 1-255 in ascending order.
std::vector<int> FreePages(const TDrawing* drawing);

// Makes page p used and shown with the paper of the PaperSize setting, no
// origin, scales 1 and no names. The current page is left as it is.
void CreatePage(TDrawing* drawing, int page);

// Marks every element of the page deleted (live only, or all).
void DeletePageElements(TDrawing* drawing, int page);

// Appends a copy of every live element of page `from` onto page `to`, each
// with texts of its own; the caller has checked PageCopyFits.
void CopyPageElements(TDrawing* drawing, int from, int to);
// Page `to` takes the record of page `from`, with new pool copies of its
// name and title frame name.
void CopyPageRecord(TDrawing* drawing, int from, int to);
// Every element of page `from` (live ones, or deleted ones too) moves to page `to`.
void MovePageElements(TDrawing* drawing, int from, int to, bool deletedToo);

// Copies paper, orientation, origin and scales of page `from` into page `to`,
// and a new pool copy of its title frame name; the page name stays.
void CopyPageSettings(TDrawing* drawing, int from, int to);

// The page report, one Shift-JIS line per entry. caption: the drawing
// window's caption (its file path).
std::vector<std::string> PageReport(const TDrawing* drawing, const std::string& caption);

// Dimension scale proposed for a drawing scale: the reciprocal cut to five
// decimals, as text; empty when the scale is out of range.
std::string DimScaleFor(double drawScale);

}  // namespace korvo
