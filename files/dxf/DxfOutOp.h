#pragma once
// The DXF output options dialog: six boxes, which keep their states for as
// long as the program runs, and the file's form, which the export command
// sets from the settings file and stores there.

#include "files/dxf/DxfWriter.h"

#include <QDialog>

class QCheckBox;
class QRadioButton;

namespace korvo {

class TDxfOutOpDlg : public QDialog {
 public:
  explicit TDxfOutOpDlg(QWidget* parent = nullptr);

  QCheckBox* DrawCheck;
  QCheckBox* DimCheck;
  QCheckBox* TextCheck;
  QCheckBox* TitleCheck;
  QCheckBox* AllPageCheck;
  QCheckBox* PageNameOutCheck;
  QRadioButton* FormR2000Radio;
  QRadioButton* FormR12Radio;

  DxfOptions Options() const;
};

// The one dialog of the run, made at its first use.
TDxfOutOpDlg& DxfOutOpDlg();

}  // namespace korvo
