#include "shell/Program.h"

#include "annotation/AnnotationCommands.h"
#include "annotation/SymbolRegister.h"
#include "commands/CircleCommands.h"
#include "commands/CornerCommands.h"
#include "commands/CurveCommands.h"
#include "commands/EditCommands.h"
#include "commands/EllipseCommands.h"
#include "commands/edit/AttributeCommands.h"
#include "commands/move/ClipWork.h"
#include "commands/move/CopyFromPage.h"
#include "commands/move/Transforms.h"
#include "commands/move/TrapCommands.h"
#include "commands/LineCommands.h"
#include "commands/PointCommands.h"
#include "commands/TangentCommands.h"
#include "commands/calc/CalcCommands.h"
#include "commands/edit/Hatch.h"
#include "commands/edit/TitleFrameCommands.h"
#include "commands/move/ContourOffset.h"
#include "core/input/ContourTrace.h"
#include "platform/Dialogs.h"
#include "platform/HeapThresholds.h"
#include "platform/ProgramFolder.h"
#include "platform/SingleInstance.h"
#include "script/ScriptHost.h"
#include "shell/Convert.h"
#include "shell/Main.h"
#include "shell/PageGrid.h"

#include <QLibraryInfo>
#include <QTranslator>

#include <clocale>
#include <exception>

namespace korvo {

void InstallServices() {
  InstallScriptHost();
  InstallConversionServices();
  RegisterLineCommands();
  RegisterPointCommands();
  RegisterCurveCommands();
  RegisterCircleCommands();
  RegisterEllipseCommands();
  RegisterTangentCommands();
  RegisterEditCommands();
  RegisterCornerCommands();
  InstallContourTracer();
  RegisterHatchCommand();
  RegisterTitleFrameCommands();
  RegisterContourOffsetCommand();
  RegisterCalcCommands();
  RegisterTrapCommands();
  RegisterTransformCommands();
  RegisterCopyFromPageCommands();
  RegisterClipSubFunctions();
  RegisterAttributeCommands();
  RegisterAnnotationCommands();
  RegisterSymbolCommands();
  RegisterPlotSubFunction();
  RegisterPageManager();
}

namespace {

// The kinds of entries in the file dialogs, which Qt's own Japanese catalogue lacks.
class FileKindTranslator final : public QTranslator {
 public:
  using QTranslator::QTranslator;
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char*, int) const override {
    if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
    if (qstrcmp(source, "Folder") == 0) return QString::fromUtf8("フォルダー");
    if (qstrcmp(source, "File") == 0) return QString::fromUtf8("ファイル");
    if (qstrcmp(source, "Drive") == 0) return QString::fromUtf8("ドライブ");
    return {};
  }
};

}  // namespace

bool InstallJapaneseTranslations() {
  // The program speaks Japanese whatever the desktop's language: so do the standard dialogs.
  static QTranslator* translator = nullptr;
  if (translator) return true;
  auto* t = new QTranslator(QCoreApplication::instance());
  if (!t->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete t;
    return false;
  }
  QCoreApplication::installTranslator(t);
  QCoreApplication::installTranslator(new FileKindTranslator(QCoreApplication::instance()));
  translator = t;
  return true;
}

int RunProgram(int argc, char** argv) {
  FixHeapThresholds();
  // A conversion runs without a window and never meets a running program.
  if (IsConvertCommandLine(argc, argv)) return RunConvert(argc, argv);
  KorvoApplication app(argc, argv);
  // Numbers in files are always written and read in the "C" locale.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName(QStringLiteral("KORVO6"));
  InstallJapaneseTranslations();
  try {
    ProgramFolder = FindProgramFolder();
    QStringList arguments = QApplication::arguments();
    QString argument = arguments.size() > 1 ? arguments[1] : QString();

    SingleInstance instance(QString::fromStdString(ProgramFolder));
    if (instance.Start(argument) != SingleInstance::Role::First) return 0;

    InstallServices();
    TKorvoForm form(argument);
    QObject::connect(&instance, &SingleInstance::handOver, &form, &TKorvoForm::WMCopyData);
    form.show();
    app.exec();
  } catch (const std::exception& e) {
    ShowExceptionBox(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    ShowExceptionBox(QString());
  }
  return 0;
}

}  // namespace korvo
