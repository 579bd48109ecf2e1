#pragma once
// The page manager: all 256 pages of the active drawing in a grid, the
// current page's row editable, and the commands on whole pages (new, show and
// hide, copy, move, delete, settings copy, drag onto another number, report).
// It runs as the modal sub-function sfPageManager of a drawing window.

#include <QDialog>
#include <cstdint>
#include <optional>

class QTableWidget;
class QPushButton;
class QToolButton;
class QAction;

namespace korvo {

class TChildForm;

class TPageGridDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TPageGridDlg(QWidget* parent = nullptr);

  // Shows the dialog modally for the drawing window.
  int Run(TChildForm* window);

  void FillPageRow(int page);
  // Only the current page's row is edited, and never its first two columns.
  bool CanEditCell(int row, int column) const;
  void FillPageGrid();

  // ---- handlers ----
  void FormShow();
  void FormClose();
  void PageGridEditChange();
  void PageGridClickCell(int row, int column);
  void UpdateBtnClick();
  void DimScaleCalcBtnClick();
  void AllPageShowClick();
  void AllPageNotShowClick();
  void BackColorCheckClick();
  void AutoScalePageClick();
  void SpecCopyClick();
  void SpecAllCopyClick();
  void CopyBtnClick();
  void MoveBtnClick();
  void DelBtnClick();
  void PageListBtnClick();
  // Drag of the current page's number onto another row; ctrl: copy instead of move.
  bool PageGridMouseDown(int row, int column, Qt::KeyboardModifiers modifiers);
  void PageGridDragDrop(int row, Qt::KeyboardModifiers modifiers);

  // ---- state ----
  bool PagesChanged = false;
  std::int32_t DragSourcePage = -1;
  // Settings-copy mode: a click on a used page's row copies its settings.
  bool SpecCopyMode = false;

  // ---- components ----
  QTableWidget* PageGrid = nullptr;
  QPushButton* CloseBtn = nullptr;
  QPushButton* UpdateBtn = nullptr;
  QPushButton* CopyBtn = nullptr;
  QPushButton* MoveBtn = nullptr;
  QPushButton* DelBtn = nullptr;
  QPushButton* PageListBtn = nullptr;
  QPushButton* DimScaleCalcBtn = nullptr;
  QToolButton* ViewCheck = nullptr;
  QToolButton* BackColorCheck = nullptr;
  QToolButton* SpecCopy = nullptr;
  QToolButton* AllPageShow = nullptr;
  QToolButton* AllPageNotShow = nullptr;
  QToolButton* AutoScalePage = nullptr;
  QToolButton* SpecAllCopy = nullptr;
  QAction* AcClose = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // Asks for a target page; nothing when cancelled.
  std::optional<int> ChooseTarget(const QString& caption);
  // Page 0 as the target: asks, then deletes its elements; false when refused.
  bool ClearPageZero();
  void EndPageChange(int newCurrent, bool hideOthers);
  // Sets PagesChanged and shows the change outside the dialog.
  void PagesHaveChanged();
  void SetCell(int row, int column, const QString& text, int picture = -2);
  QString CellText(int row, int column) const;
  void Repaint(bool direct);

  TChildForm* window_ = nullptr;
  bool dragArmed_ = false;
  bool dragging_ = false;
  QPoint pressPos_;
  bool filling_ = false;
};

// The dialog that the program creates once; nullptr before.
TPageGridDlg* PageGridDlg();
// Installs the runner of sfPageManager.
void RegisterPageManager();

}  // namespace korvo
