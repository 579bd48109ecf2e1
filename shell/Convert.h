#pragma once
// The command line's conversion, without a window and without the running
// program: each input file the program opens or imports is read into a
// drawing of its own and written in the form its output's extension names.
// Every box goes to standard error; an output is written whole or not at all.

#include "files/dxf/DxfWriter.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace korvo {

class TChildForm;

struct ConvertRequest {
  std::vector<std::pair<std::string, std::string>> pairs;  // input, output
  int page = -1;          // the page written; -1: every used page
  bool allPages = false;  // asked for every used page by name: not for a form of one page
  DxfForm dxf = DxfForm::R2000;
  bool help = false;
  bool version = false;
};

// The exit codes of a conversion command line.
enum ConvertExit : int {
  kConvertDone = 0,        // every output written whole
  kConvertFailed = 1,      // an output was not written
  kConvertArguments = 2,   // arguments not understood
  kConvertIncomplete = 3,  // every output written, one lacking symbol or title-frame files
};

// The request of the arguments after the program's name, the file names kept
// as their bytes; nothing, with error saying why, for arguments that are not
// understood.
std::optional<ConvertRequest> ParseConvertArguments(const std::vector<std::string>& arguments, QString& error);

// The text of --help.
QString ConvertUsage();

// What an input gives its drawing beside the figures.
struct InputTraits {
  bool paper = false;       // the file gave its pages their paper
  bool shownPages = true;   // the file says which pages are shown (a drawing file does not)
};

// The drawing of an input file, read as its import command reads it (a DXF
// file in its own coordinates, with its thick lines), in a store as large as
// it needs; nothing when it was not taken whole (said why on standard error).
// layers: a DXF or DWG file's layers spread over pages, as for an output that
// keeps them.
std::unique_ptr<TChildForm> ImportForConversion(const std::string& path, InputTraits* traits = nullptr,
                                                bool layers = false);

// Reads one input and writes one output: kConvertDone, kConvertFailed when
// the output was not written whole, kConvertIncomplete when it was written
// without symbol or title-frame files that are not there (each said on
// standard error).
ConvertExit ConvertFile(const std::string& in, const std::string& out, const ConvertRequest& request);

// Installs what a conversion needs of the libraries above the core: the
// drawing file writer and the painters of dimensions, notes and title frames.
// The window's services are these and its commands, which need libraries a
// conversion does without.
void InstallConversionServices();

// The whole run of a conversion command line: its ConvertExit, the worst of
// its pairs'. A run that converted ends the process itself, with that code.
int RunConvert(int argc, char** argv);

}  // namespace korvo
