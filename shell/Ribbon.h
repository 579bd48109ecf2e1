#pragma once
// The fixed tables of the ribbon and the tool strip: pages, their command
// buttons with names and hints in code order, the order the buttons stand in
// on each page, and the items of the tool strip. Also the icons, which are
// painted here rather than loaded.

#include <QIcon>
#include <QString>
#include <vector>

namespace korvo {

struct RibbonButton {
  const char* Name;  // object name, e.g. "Line7"
  const char* Hint;  // UTF-8
};

struct RibbonPageInfo {
  const char* Name;     // "Point" ... "Calc", "Script"
  const char* Caption;  // the tab's caption
  std::vector<RibbonButton> Buttons;  // by index: code = page x 256 + index
  std::vector<int> Order;             // button indices in their order on the page
};

// The nine command pages by RibbonPage; the Script page follows them in the tab order.
const std::vector<RibbonPageInfo>& RibbonPages();
inline constexpr int kScriptPageIndex = 9;

struct ToolItem {
  const char* Hint;  // UTF-8
};
inline constexpr int kToolItemCount = 23;
const ToolItem* ToolItems();

// A command button's picture on its page's hue (Pictograms.cpp).
QIcon CommandIcon(int ribbonPage, int index);
// A tool strip item's picture (index 0-22, 31 for the local origin, 30 for a running plot).
QIcon ToolIcon(int index);
// The drawing scripts of those pictures; empty for none.
QString CommandPictogram(int ribbonPage, int index);
QString ToolPictogram(int index);
// Tool bar pictures: a line of the line type, a thin or thick line, a pen's
// colour (-1 the automatic pen), stored view n (0-4), and the display
// switches (0 dimensions shown, 1 hidden, 2 notes shown, 3 hidden).
QIcon LineTypeIcon(int lineType);
QIcon LineWidthIcon(int width);
QIcon PenIcon(int pen);
QIcon StoredViewIcon(int n);
QIcon ShowSwitchIcon(int picture);
// The attribute buttons of the ribbon pages, by object name.
QIcon AttributeIcon(const QString& name);
// Small pictures of the status bar and the page list.
QIcon PromptIcon(int image);
QIcon PageShownIcon(bool shown);
// Pictures of the page manager's grid: 0 the current page, 1 a free page,
// 2 a hidden page, 3 a shown page.
QIcon PageManagerPicture(int picture);
// The page manager's tool buttons: 0 keep shown, 1 back-page colours, 2
// settings copy, 3 show all, 4 hide all, 5 fit on switch, 6 settings to all.
QIcon PageManagerIcon(int index);

}  // namespace korvo
