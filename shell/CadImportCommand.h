#pragma once
// The imports through the CAD-import layer.

class QWidget;

namespace korvo {

class TCADOpenDialog;

// The DWG import's open dialog: its preview reads DWG files through the
// helper process while the dialog goes on.
TCADOpenDialog* NewDwgOpenDialog(QWidget* parent);
// The JWW import's open dialog, with its preview.
TCADOpenDialog* NewJwwOpenDialog(QWidget* parent);
// The DXF rescue read's open dialog: its preview reads DXF files as the
// rescue read does.
TCADOpenDialog* NewDxfRescueOpenDialog(QWidget* parent);

}  // namespace korvo
