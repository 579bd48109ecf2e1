#pragma once
// The command line's conversion, without a window and without the running
// program: each input file the program opens or imports is read into a
// drawing of its own and written in the form its output's extension names.
// Every box goes to standard error; an output is written whole or not at all.

#include "files/dxf/DxfWriter.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvo {

class TChildForm;

struct ConvertRequest {
  std::vector<std::pair<std::string, std::string>> pairs;  // input, output
  int page = -1;           // the page written; -1: the drawing's own current page
  bool allPages = false;   // every used page
  DxfForm dxf = DxfForm::R2000;
  bool help = false;
};

// Whether the command line asks for a conversion or its help rather than for
// the program's window.
bool IsConvertCommandLine(int argc, char** argv);

// The request of the arguments after the program's name; nothing, with error
// saying why, for arguments that are not understood.
std::optional<ConvertRequest> ParseConvertArguments(const QStringList& arguments, QString& error);

// The text of --help.
QString ConvertUsage();

// The drawing of an input file, read as its import command reads it, in a
// store as large as it needs; nothing when it was not taken whole (said why
// on standard error).
std::unique_ptr<TChildForm> ImportForConversion(const std::string& path);

// Reads one input and writes one output; false when the output was not
// written whole (what went wrong was said on standard error).
bool ConvertFile(const std::string& in, const std::string& out, const ConvertRequest& request);

// The whole run of a conversion command line: the exit code, 0 only when
// every output was written whole, 1 when one was not, 2 for arguments that
// are not understood. A run that converted ends the process itself, with
// that code.
int RunConvert(int argc, char** argv);

}  // namespace korvo
