#pragma once
// The dimension text edit dialog: the main text of a dimension with buttons
// for the reference brackets, the diameter and pitch-circle prefixes and the
// plus-minus sign, the auxiliary text of a coordinate dimension, the upper and
// lower tolerance with the twelve ISO fit buttons, and degrees, minutes and
// seconds for angles. One dialog serves the program's run; its check boxes
// keep their state between uses.
//
// OK writes every changed text as a new pool entry and the record's slots as
// one in-place change (one undo step), so that undo gives the old texts back.

#include "core/model/ElementRecords.h"

#include <QDialog>
#include <cstdint>
#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace korvo {

class TChildForm;

class TDimEditDlg : public QDialog {
  Q_OBJECT

 public:
  explicit TDimEditDlg(QWidget* parent = nullptr);

  QLineEdit* DimText = nullptr;
  QLineEdit* DimExt = nullptr;
  QLineEdit* HiLimit = nullptr;
  QLineEdit* LoLimit = nullptr;
  QLineEdit* RealData = nullptr;
  QPushButton* OutAdd = nullptr;
  QPushButton* OutDel = nullptr;
  QPushButton* PieAdd = nullptr;
  QPushButton* PieDel = nullptr;
  QPushButton* PCDAdd = nullptr;
  QPushButton* PcdDel = nullptr;
  QPushButton* PulusMinusAdd = nullptr;
  QPushButton* PulusMinusDel = nullptr;
  QPushButton* LimitDel = nullptr;
  QPushButton* Conv60 = nullptr;
  QCheckBox* DimTextAdd = nullptr;
  QCheckBox* KousaAdd = nullptr;
  // H6, H7, H8, M6, F6, P6, h6, h7, h8, m6, f6, p6 (the order of FitSymbol).
  QPushButton* FitButtons[12] = {};
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

  // The edited element's record as it was when the dialog was shown.
  ElementData DimEditRecord{};

  // Fills the fields from dimension index of the window.
  void FormShow(TChildForm* window, std::int32_t index);
  void FormKeyDown(int key);
  void OkBtnClick();
  void OutAddClick();
  void OutDelClick();
  void PieAddClick();
  void PieDelClick();
  void PCDAddClick();
  void PcdDelClick();
  void PulusMinusAddClick();
  void PulusMinusDelClick();
  void LimitDelClick();
  void Conv60Click();
  // The fit buttons (H6Click ... sp6Click) by FitSymbol.
  void FitClick(int fit);

  // Removes a fit symbol from the end of the main text and empties both tolerances.
  void ClearFit();
  // The stored value of a dimension, before the false scale; 0 for kinds without one.
  double GetNominalSize(std::int32_t index) const;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  std::string MainText() const;
  void SetMainText(const std::string& sjis);

  TChildForm* window_ = nullptr;
  std::int32_t index_ = -1;
};

// The dialog of the program's run, made at its first use.
TDimEditDlg* DimEditDlg();

// Shows the dialog modally for dimension index of the window; mrOk or mrCancel.
int EditDimensionText(TChildForm* window, std::int32_t index);

}  // namespace korvo
