#pragma once
// The picture beside the dimension sizes of the settings dialog: a linear
// dimension whose text lies outside, with the six sizes (A)-(F) marked on it.

#include <QWidget>

namespace korvo {

class DimSizesPicture : public QWidget {
 public:
  explicit DimSizesPicture(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace korvo
