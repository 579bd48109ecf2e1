#pragma once
// Open and save dialogs with a text preview: the file dialog made taller by a
// read-only memo that shows the first kilobyte of the selected file.

#include <QFileDialog>
#include <QPointer>

#include <QPlainTextEdit>

namespace korvo {

class TKvOpenDialog : public QFileDialog {
  Q_OBJECT

 public:
  explicit TKvOpenDialog(QWidget* owner = nullptr);

  virtual bool Execute();
  // The memo while the dialog is shown (null otherwise).
  QPlainTextEdit* Memo() const { return memo_; }

  void DoShow();
  void DoSelectionChange(const QString& path);
  void DoClose();

 protected:
  void showEvent(QShowEvent* event) override;
  void done(int result) override;

 private:
  QPointer<QWidget> panel_;
  QPointer<QPlainTextEdit> memo_;
};

class TKvSaveDialog : public TKvOpenDialog {
  Q_OBJECT

 public:
  explicit TKvSaveDialog(QWidget* owner = nullptr);
  bool Execute() override;
};

// The preview's share of a file, the dialog's extra height and the memo's height.
inline constexpr int kTextPreviewBytes = 1024;
inline constexpr int kKvDialogExtraHeight = 110;
inline constexpr int kKvMemoHeight = 100;

// The text the memo shows for a file's first bytes: up to the first NUL, without
// a double-byte character cut at the end, line breaks as in the file.
QString TextPreview(const QByteArray& head);

}  // namespace korvo
