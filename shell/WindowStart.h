#pragma once
// The window runs as a program of its own beside the one the user starts, so
// that a conversion loads none of the libraries only the window needs
// (networking, printing, the serial port, the script editor).

namespace korvo {

// The program the user starts, which converts itself and starts the window.
inline constexpr char kLauncherProgram[] = "korvo";
// The window's program, in the same folder.
inline constexpr char kWindowProgram[] = "korvo-window";

// Replaces this process with the window's program, with the same arguments.
// Returns only where that cannot be done: the exit code, after saying why.
int StartWindowProgram(int argc, char** argv);

}  // namespace korvo
