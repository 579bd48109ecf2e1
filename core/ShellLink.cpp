#include "core/ShellLink.h"

namespace korvo {

void ShellLink::ShowStatusPanel(int, const QString&, int) {}
void ShellLink::RefreshPageView() {}
void ShellLink::ClearPageView() {}
void ShellLink::DisableDrawingItems() {}
void ShellLink::ShowLocalOriginTool(bool) {}
void ShellLink::SetTempImageBrush(std::uint32_t) {}
TChildForm* ShellLink::CreateDrawingWindow(const std::string&) { return nullptr; }
void ShellLink::InsertInfoReport(const QString&) {}
void ShellLink::ShowDrawingAttributes() {}

namespace {
ShellLink defaultShell;
ShellLink* installedShell = nullptr;
}  // namespace

ShellLink& Shell() { return installedShell ? *installedShell : defaultShell; }
void SetShellLink(ShellLink* link) { installedShell = link; }

bool ChildAllocFailed = false;
DrawingFileWriter DrawingWriter = nullptr;

}  // namespace korvo
