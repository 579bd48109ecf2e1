#include "output/PrintForm.h"

#include "core/Child.h"
#include "core/model/ElementRecords.h"
#include "core/view/ViewFit.h"
#include "output/PrintCanvas.h"
#include "output/SvgCanvas.h"
#include "platform/Dialogs.h"
#include "platform/ProgramFolder.h"
#include "platform/SafeFile.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPointer>
#include <QPrinterInfo>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>

#include <algorithm>

namespace korvo {

namespace {

const char* const kPaperCaption[5] = {"A0", "A1", "A2", "A3", "A4"};
const QPageSize::PageSizeId kPaperId[5] = {QPageSize::A0, QPageSize::A1, QPageSize::A2, QPageSize::A3,
                                           QPageSize::A4};

const PageRecord& CurrentPageRecord(const TChildForm* window) {
  return window->Pages[std::clamp(window->CurrentPage, 0, kPageCount - 1)];
}

}  // namespace

void PrintPaperSize(const PageRecord& page, double& width, double& height) {
  const PaperSizeMm paper = PaperDimensions[std::min<int>(page.Paper, paA4)];
  const bool portrait = page.Orientation == orPortrait;
  width = 10 * (portrait ? paper.Height : paper.Width);
  height = 10 * (portrait ? paper.Width : paper.Height);
}

void PaintPrintSheet(PrintRenderContext& ctx, QPainter& painter, TChildForm* window, int page,
                     bool allPages, const PageRecord& paperPage, double dpiX, double dpiY) {
  double w, h;
  PrintPaperSize(paperPage, w, h);
  painter.save();
  painter.scale(dpiX / 254.0, dpiY / 254.0);
  painter.setRenderHint(QPainter::Antialiasing, false);
  {
    PainterPrintCanvas canvas(&painter);
    ctx.CanvasUnit = 0.1;
    ctx.AllPages = allPages;
    BindSheet(ctx, window, page, w, h, &canvas);
    PrintDrawPage(ctx);
    ctx.Line.Canvas = nullptr;
  }
  painter.restore();
}

TPrintForm::TPrintForm(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("印刷プレビュー"));
  resize(640, 500);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  auto* menu = new QMenuBar(this);
  layout->setMenuBar(menu);
  auto add = [&](QMenu* to, const char* text, void (TPrintForm::*slot)()) {
    QAction* a = to ? to->addAction(QString::fromUtf8(text)) : menu->addAction(QString::fromUtf8(text));
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  PrintItem = add(nullptr, "印刷実行", &TPrintForm::PrintItemClick);
  PrintSetup = add(nullptr, "プリンタの設定", &TPrintForm::PrintSetupClick);
  QMenu* zoom = menu->addMenu(QStringLiteral("表示倍率"));
  AutoItem = add(zoom, "自動倍率", &TPrintForm::AutoItemClick);
  const int percents[4] = {50, 100, 150, 200};
  QAction** items[4] = {&P50Item, &P100Item, &P150Item, &P200Item};
  for (int i = 0; i < 4; ++i) {
    *items[i] = zoom->addAction(QString::number(percents[i]) + "%");
    connect(*items[i], &QAction::triggered, this, [this, p = percents[i]] { ZoomClick(p); });
  }
  ClipItem = add(nullptr, "クリップボードに転送", &TPrintForm::ClipItemClick);
  MetaFileItem = add(nullptr, "ファイルへ保存", &TPrintForm::MetaFileItemClick);
  CloseItem = add(nullptr, "閉じる", &TPrintForm::CloseItemClick);
  for (Qt::Key key : {Qt::Key_F6, Qt::Key_F7})
    connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, this, &TPrintForm::CloseItemClick);

  auto* body = new QHBoxLayout;
  body->setSpacing(0);
  ThumbnailPreview1 = new QListWidget(this);
  ThumbnailPreview1->setFixedWidth(185);
  ThumbnailPreview1->setViewMode(QListView::IconMode);
  ThumbnailPreview1->setFlow(QListView::TopToBottom);
  ThumbnailPreview1->setIconSize(QSize(160, 160));
  ThumbnailPreview1->setMovement(QListView::Static);
  connect(ThumbnailPreview1, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) PP->setCurrentPage(row + 1);
  });
  body->addWidget(ThumbnailPreview1);
  Printer.setFullPage(true);
  PP = new QPrintPreviewWidget(&Printer, this);
  connect(PP, &QPrintPreviewWidget::paintRequested, this, &TPrintForm::PaintRequested);
  body->addWidget(PP, 1);
  layout->addLayout(body, 1);

  auto* status = new QStatusBar(this);
  status->setToolTip(QStringLiteral("現在のプリンターの状態"));
  const int widths[4] = {200, 150, 40, 50};
  for (int i = 0; i < 4; ++i) {
    StatusPanels[i] = new QLabel(status);
    StatusPanels[i]->setMinimumWidth(widths[i]);
    if (i == 2) StatusPanels[i]->setAlignment(Qt::AlignCenter);
    status->addWidget(StatusPanels[i], i == 3 ? 1 : 0);
  }
  layout->addWidget(status);
  FormCreate();
}

TPrintForm::~TPrintForm() = default;

void TPrintForm::FormCreate() { SaveFolder = QString::fromStdString(ProgramFolder); }

void TPrintForm::SetPreviewPaper(int paper, bool portrait) {
  paper = std::clamp(paper, 0, 4);
  setWindowTitle(QStringLiteral("印刷プレビュー [") + kPaperCaption[paper] +
                 (portrait ? QStringLiteral("-縦]") : QStringLiteral("-横]")));
  Printer.setPageSize(QPageSize(kPaperId[paper]));
  Printer.setPageOrientation(portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
  Printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
  PP->setOrientation(portrait ? QPageLayout::Portrait : QPageLayout::Landscape);
}

void TPrintForm::FormShow() {
  RecordedPages.clear();
  if (!Window) {
    PP->updatePreview();
    return;
  }
  Printer.setCopyCount(1);
  const PageRecord& current = CurrentPageRecord(Window);
  SetPreviewPaper(current.Paper, current.Orientation == orPortrait);
  PrintPaperSize(current, PaperWidth, PaperHeight);
  Render.CanvasUnit = 0.1;
  ShowPrinterStatus();
  Render.Line.SetLinePattern(PrintDashPattern());
  QApplication::setOverrideCursor(Qt::WaitCursor);
  ClipItem->setVisible(!AllPages);
  MetaFileItem->setVisible(!AllPages);
  ThumbnailPreview1->setVisible(AllPages);
  if (!AllPages) {
    RecordedPages.push_back(Window->CurrentPage);
  } else {
    for (int page = 0; page < kPageCount; ++page)
      if (Window->PageUsed[page] && Window->PageShown[page]) RecordedPages.push_back(page);
  }
  PP->updatePreview();
  PP->fitInView();
  if (AllPages) FillThumbnails();
  QApplication::restoreOverrideCursor();
}

void TPrintForm::PaintRequested(QPrinter* printer) {
  if (!Window || RecordedPages.empty()) return;
  painting_ = true;
  QPainter painter(printer);
  const PageRecord& paper = CurrentPageRecord(Window);
  const double dpiX = printer->logicalDpiX(), dpiY = printer->logicalDpiY();
  for (std::size_t i = 0; i < RecordedPages.size(); ++i) {
    if (i > 0) printer->newPage();
    PaintPrintSheet(Render, painter, Window, RecordedPages[i], AllPages, paper, dpiX, dpiY);
  }
  painting_ = false;
}

QImage TPrintForm::SheetImage(int sheet, double dpi) {
  if (!Window || sheet < 0 || sheet >= int(RecordedPages.size())) return {};
  const int w = std::max(1, int(PaperWidth / 254.0 * dpi)), h = std::max(1, int(PaperHeight / 254.0 * dpi));
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  PaintPrintSheet(Render, painter, Window, RecordedPages[sheet], AllPages, CurrentPageRecord(Window), dpi, dpi);
  return image;
}

std::string TPrintForm::SheetSvg(int sheet) {
  if (!Window || sheet < 0 || sheet >= int(RecordedPages.size())) return {};
  SvgPrintCanvas canvas(PaperWidth, PaperHeight);
  Render.CanvasUnit = 0.1;
  Render.AllPages = AllPages;
  BindSheet(Render, Window, RecordedPages[sheet], PaperWidth, PaperHeight, &canvas);
  PrintDrawPage(Render);
  Render.Line.Canvas = nullptr;
  return canvas.Document();
}

void TPrintForm::FillThumbnails() {
  ThumbnailPreview1->clear();
  const double dpi = 160.0 / (std::max(PaperWidth, PaperHeight) / 254.0);
  for (std::size_t i = 0; i < RecordedPages.size(); ++i) {
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(SheetImage(int(i), dpi))),
                                     QString::number(RecordedPages[i] + 1), ThumbnailPreview1);
    item->setTextAlignment(Qt::AlignHCenter);
  }
}

int TPrintForm::CurrentSheet() const { return std::max(0, PP->currentPage() - 1); }

QString TPrintForm::JobTitle() const {
  const QString caption = Window ? Window->windowTitle() : QString();
  return QStringLiteral("ZentoＣＡＤ( ") + QFileInfo(caption).fileName() + QStringLiteral(" )");
}

QString TPrintForm::PdfFileName() const {
  const QFileInfo drawing(Window ? Window->windowTitle() : QString());
  return drawing.absoluteDir().filePath(drawing.completeBaseName() + QStringLiteral(".pdf"));
}

void TPrintForm::PrintItemClick() {
  if (!painting_ && Window && !RecordedPages.empty()) {
    Printer.setDocName(JobTitle());
    // A print to a file is offered beside the drawing, under its name, rather
    // than the dialog's guess from the job title or the last drawing's file.
    const QString pdf = PdfFileName();
    if (Printer.outputFormat() == QPrinter::PdfFormat) Printer.setOutputFileName(pdf);
    QPrintDialog dialog(&Printer, this);
    if (auto* file = dialog.findChild<QLineEdit*>(QStringLiteral("filename"))) file->setText(pdf);
    if (RunModal(dialog) == mrOk) PP->print();
  }
  CloseItemClick();
}

void TPrintForm::PrintSetupClick() {
  QPageSetupDialog dialog(&Printer, this);
  RunModal(dialog);
  ShowPrinterStatus();
}

void TPrintForm::AutoItemClick() { PP->fitInView(); }

void TPrintForm::ZoomClick(int percent) {
  PP->setZoomMode(QPrintPreviewWidget::CustomZoom);
  PP->setZoomFactor(percent / 100.0);
}

void TPrintForm::ClipItemClick() {
  const QImage image = SheetImage(CurrentSheet(), 150);
  if (!image.isNull()) QApplication::clipboard()->setImage(image);
}

void TPrintForm::MetaFileItemClick() {
  FileDialogOptions options;
  options.folder = SaveFolder;
  options.filter = QStringLiteral("*.svg|*.svg");
  options.defaultExt = QStringLiteral("svg");
  const std::optional<QString> path = SaveFileDialog(options);
  if (!path) return;
  if (!WriteFileSafely(path->toStdString(), SheetSvg(CurrentSheet())))
    WarningBox(*path + QStringLiteral(" に書き込めません。"));
}

void TPrintForm::CloseItemClick() { close(); }

void TPrintForm::ShowPrinterStatus() {
  const QPrinterInfo info(Printer);
  StatusPanels[0]->setText(Printer.printerName());
  StatusPanels[3]->setText(QString());
  const QPageSize size = Printer.pageLayout().pageSize();
  bool known = size.isValid() && size.id() != QPageSize::Custom;
  if (known && !info.isNull()) {
    const QList<QPageSize> sizes = info.supportedPageSizes();
    known = sizes.isEmpty() || std::any_of(sizes.begin(), sizes.end(), [&](const QPageSize& s) {
              return s.isEquivalentTo(size) || s.id() == size.id();
            });
  }
  if (known) {
    StatusPanels[1]->setText(size.name());
  } else {
    StatusPanels[1]->setText(QStringLiteral("不明"));
    StatusPanels[3]->setText(QStringLiteral("プリンターの用紙設定をご確認下さい。"));
  }
  StatusPanels[2]->setText(Printer.pageLayout().orientation() == QPageLayout::Landscape ? QStringLiteral("横")
                                                                                         : QStringLiteral("縦"));
}

TPrintForm* PrintForm() {
  // Over the main window; made again should that window have taken it down.
  static QPointer<TPrintForm> form;
  if (!form) form = new TPrintForm(QApplication::activeWindow());
  return form;
}

void ShowPrintForm(TChildForm* window, bool allPages) {
  TPrintForm* form = PrintForm();
  form->AllPages = allPages;
  form->Window = window;
  form->FormShow();
  RunModal(*form);
  form->Window = nullptr;
  form->RecordedPages.clear();
}

}  // namespace korvo
