// Program entry.

#include "shell/Program.h"

int main(int argc, char** argv) { return korvo::RunProgram(argc, argv); }
