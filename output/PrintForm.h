#pragma once
// The print preview: the current page, or every used and shown page with a
// thumbnail strip, on the paper and orientation of the current page; printing
// through the print dialog, copying a page to the clipboard as an image, and
// saving it as an SVG file. Printing is no sub-function of the drawing
// window: showing and closing the form leaves the window's state alone.

#include "output/PrintRender.h"

#include <QDialog>
#include <QPrinter>

#include <string>
#include <vector>

class QAction;
class QLabel;
class QListWidget;
class QPainter;
class QPrintPreviewWidget;

namespace korvo {

class TChildForm;
struct PageRecord;

// A page's paper in canvas units (tenths of a millimetre), turned for its orientation.
void PrintPaperSize(const PageRecord& page, double& width, double& height);

// Draws one sheet on a painter whose device has dpiX x dpiY dots per inch and
// whose origin is the sheet's top left corner.
void PaintPrintSheet(PrintRenderContext& ctx, QPainter& painter, TChildForm* window, int page,
                     bool allPages, const PageRecord& paperPage, double dpiX, double dpiY);

class TPrintForm : public QDialog {
  Q_OBJECT
 public:
  explicit TPrintForm(QWidget* parent = nullptr);
  ~TPrintForm() override;

  // Set by the caller before showing: false previews the current page of
  // Window, true every used and shown page.
  bool AllPages = false;
  TChildForm* Window = nullptr;

  QPrintPreviewWidget* PP = nullptr;
  QListWidget* ThumbnailPreview1 = nullptr;
  QLabel* StatusPanels[4] = {};
  QAction* PrintItem = nullptr;
  QAction* PrintSetup = nullptr;
  QAction* AutoItem = nullptr;
  QAction* P50Item = nullptr;
  QAction* P100Item = nullptr;
  QAction* P150Item = nullptr;
  QAction* P200Item = nullptr;
  QAction* ClipItem = nullptr;
  QAction* MetaFileItem = nullptr;
  QAction* CloseItem = nullptr;

  PrintRenderContext Render;
  QPrinter Printer{QPrinter::HighResolution};
  // The pages of the recorded sheets, in order.
  std::vector<int> RecordedPages;
  double PaperWidth = 0, PaperHeight = 0;  // canvas units
  QString SaveFolder;                      // where the SVG save dialog opens

  void FormCreate();
  void FormShow();
  void PrintItemClick();
  void PrintSetupClick();
  void AutoItemClick();
  void ZoomClick(int percent);
  void ClipItemClick();
  void MetaFileItemClick();
  void CloseItemClick();
  void SetPreviewPaper(int paper, bool portrait);
  void ShowPrinterStatus();

  // The job title: the file name part of the drawing window's caption.
  QString JobTitle() const;
  // The file a print to a file proposes: the drawing's name, in its folder.
  QString PdfFileName() const;
  // The sheet shown now (0-based).
  int CurrentSheet() const;
  // A sheet drawn into an image of dpi dots per inch, white behind.
  QImage SheetImage(int sheet, double dpi);
  // The SVG document of a sheet.
  std::string SheetSvg(int sheet);

 private:
  void PaintRequested(QPrinter* printer);
  void FillThumbnails();
  bool painting_ = false;
};

// The program's print form, created on first use and kept for the run.
TPrintForm* PrintForm();
// Shows the print form modally for window: the current page, or all used and
// shown pages. Called by the main window's print buttons.
void ShowPrintForm(TChildForm* window, bool allPages);

}  // namespace korvo
