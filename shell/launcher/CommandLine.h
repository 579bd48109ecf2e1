#pragma once
// What the program a user starts tells from its command line before it loads
// anything: whether a conversion or the window runs. Shared by that starter,
// which loads nothing but the C library, and the programs it starts, so that
// all of them draw the line in the same place.

namespace korvo {

// The program a user starts, and the two it starts from the same folder.
inline constexpr char kLauncherProgram[] = "korvo";
inline constexpr char kWindowProgram[] = "korvo-window";
inline constexpr char kConvertProgram[] = "korvo-convert";

// The exit codes of a start that opens no window, beside a conversion's
// (ConvertExit, 0 to 3).
enum StartExit : int {
  kStartNotCarried = 4,  // a later start's drawing path the hand-over cannot carry, or a name that is not UTF-8
  kStartNoDisplay = 5,   // the window has no display to open on
  kStartNoProgram = 6,   // the program the command line asks for cannot be started
};

// Whether the command line asks for a conversion, its help or the version
// rather than for the program's window: any argument that is an option.
bool IsConvertCommandLine(int argc, char** argv);

}  // namespace korvo
