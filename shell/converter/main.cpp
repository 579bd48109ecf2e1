// The converter's entry: linked only to the libraries a conversion uses, and
// started by the program a user starts for a conversion command line.

#include "shell/Convert.h"

int main(int argc, char** argv) { return korvo::RunConvert(argc, argv); }
