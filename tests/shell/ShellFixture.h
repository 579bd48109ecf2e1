#pragma once
// A real main window in a program folder of its own, with the services the
// program installs at start. A small two-click line command stands at code
// 256 so that the shell's routing can be driven without the drafting commands.

#include "common/TestSupport.h"
#include "core/Child.h"
#include "core/input/Command.h"
#include "shell/Main.h"

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <array>
#include <sys/types.h>
#include <memory>
#include <string>
#include <vector>

namespace korvo::test {

class ShellTest : public ProgramFolderTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Creates and shows the main window (its first showing loads the settings).
  TKorvoForm* Open(const QString& argument = QString());
  // Destroys the main window as the end of the program does.
  void Destroy();
  // Writes a drawing file with lines (x1, y1, x2, y2 each) on page 0.
  void WriteDrawing(const std::string& path, const std::vector<std::array<double, 4>>& lines);
  static void Flush();
  // Runs the event loop until it has nothing left to do and waits, as the
  // program does between two inputs (what runs "when idle" runs then).
  static void Idle();
  // Whether the window's back buffer shows the drawing's line from (x1, y1)
  // to (x2, y2) where the view maps it now: ink along its middle part.
  static bool BufferShowsLine(const TChildForm* w, double x1, double y1, double x2, double y2);

  std::unique_ptr<TKorvoForm> form_;
  CommandFunction saved256_ = nullptr;
};

// How a program run in a process of its own ended: its exit code (-1 not
// started, -2 still running after two minutes and killed, -3 crashed) and
// what it wrote to its output and error.
struct ProgramRun {
  int code = -1;
  QString out, err;
};
// Runs the program to its end while this process's events go on, so that a
// running program in this process can answer it; in workingFolder where given.
ProgramRun RunProgramProcess(const QString& program, const QStringList& arguments,
                             const QProcessEnvironment& environment, const QString& workingFolder = {});

// A DXF file of three lines, model space alone, for the conversions to read.
inline constexpr char kLinesDxf[] =
    "0\nSECTION\n2\nENTITIES\n"
    "0\nLINE\n8\n0\n10\n0\n20\n0\n11\n100\n21\n0\n"
    "0\nLINE\n8\n0\n10\n100\n20\n0\n11\n100\n21\n50\n"
    "0\nLINE\n8\n0\n10\n10\n20\n10\n11\n60\n21\n40\n"
    "0\nENDSEC\n0\nEOF\n";

// Whether the process has a file open below folder (an unnamed one too).
bool HoldsFileIn(pid_t pid, const QString& folder);

// What the test command at 256 and the recorder have seen.
struct CommandLog {
  std::vector<std::int32_t> starts;  // CommandCode at each step-0 dispatch
  std::vector<int> events;           // every event after step 0
};
extern CommandLog Log;

// A command that records its starts and events and otherwise does nothing.
void RecordingCommand(TChildForm* window, int event);

}  // namespace korvo::test
