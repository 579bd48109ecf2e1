#include "annotation/AnnotationCommands.h"

#include "annotation/DimCommands.h"
#include "annotation/NoteCommands.h"
#include "core/view/AnnotationPainters.h"

namespace korvo {

void RegisterAnnotationCommands() {
  InstallAnnotationPainters();
  RegisterDimCommands();
  RegisterNoteCommands();
}

}  // namespace korvo
