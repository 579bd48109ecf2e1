// The program the user starts: a conversion runs here, without the window's
// libraries; everything else is the window's program.

#include "shell/Convert.h"
#include "shell/WindowStart.h"

int main(int argc, char** argv) {
  if (korvo::IsConvertCommandLine(argc, argv)) return korvo::RunConvert(argc, argv);
  return korvo::StartWindowProgram(argc, argv);
}
