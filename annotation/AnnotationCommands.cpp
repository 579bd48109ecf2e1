#include "annotation/AnnotationCommands.h"

#include "annotation/DimCommands.h"
#include "annotation/NoteCommands.h"
#include "annotation/NoteEditCommands.h"
#include "core/view/AnnotationPainters.h"

namespace korvo {

void RegisterAnnotationCommands() {
  InstallAnnotationPainters();
  RegisterDimCommands();
  RegisterNoteCommands();
  RegisterNoteEditCommands();
}

}  // namespace korvo
