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
#include "platform/Sjis.h"
#include "script/ScriptHost.h"
#include "shell/Convert.h"
#include "shell/Main.h"
#include "shell/PageGrid.h"
#include "shell/launcher/CommandLine.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QTranslator>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// The platforms Qt is told to try in turn, by -platform or QT_QPA_PLATFORM,
// without their options; none where it takes its own default.
QStringList PlatformsNamed(int argc, char** argv) {
  const char* platforms = std::getenv("QT_QPA_PLATFORM");
  for (int i = 1; i + 1 < argc; ++i)
    if (!std::strcmp(argv[i], "-platform")) platforms = argv[i + 1];
  QStringList names = QString::fromLocal8Bit(platforms ? platforms : "").split(';', Qt::SkipEmptyParts);
  for (QString& name : names) name = name.section(':', 0, 0);
  return names;
}

bool NeedsDisplay(const QString& platform) { return platform == "xcb" || platform.startsWith("wayland"); }

// Whether the window has somewhere to open: Qt aborts where the platform it
// is given needs a display and none is named. A platform of another kind
// (offscreen, minimal, a frame buffer) is left to Qt.
bool DisplayNamed(const QStringList& platforms) {
  if (!std::all_of(platforms.begin(), platforms.end(), NeedsDisplay)) return true;
  for (const char* display : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(display); value && *value) return true;
  return false;
}

void Say(const QString& text) {
  std::fputs(text.toUtf8().constData(), stderr);
  std::fflush(stderr);
}

// The platforms Qt has a plugin for, by the keys of the plugins' metadata
// (read without loading them).
QStringList PlatformsFound() {
  QStringList folders = QCoreApplication::libraryPaths();
  for (QString& folder : folders) folder += "/platforms";
  if (const char* path = std::getenv("QT_QPA_PLATFORM_PLUGIN_PATH")) folders << QString::fromLocal8Bit(path);
  QStringList keys;
  for (const QString& folder : folders)
    for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files))
      for (const QJsonValue key :
           QPluginLoader(file.filePath()).metaData().value("MetaData").toObject().value("Keys").toArray())
        keys << key.toString();
  return keys;
}

// Where the platform cannot be started, Qt ends the process while the
// application is made: that is said too, with the code of no display. A
// platform named that Qt has no plugin for, or one that needs no display, is
// told by its name; else the display could not be reached.
QStringList TriedPlatforms;
QtMessageHandler QtOwnMessages = nullptr;
void NoDisplayOnFatal(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (QtOwnMessages) QtOwnMessages(type == QtFatalMsg ? QtCriticalMsg : type, context, text);
  if (type != QtFatalMsg) return;
  const QStringList found = PlatformsFound();
  QStringList unloaded;
  for (const QString& name : TriedPlatforms)
    if (!found.contains(name, Qt::CaseInsensitive) || !NeedsDisplay(name)) unloaded << '"' + name + '"';
  if (unloaded.isEmpty())
    Say(QString::fromUtf8("ディスプレイに接続できないため、ウィンドウを開けません。\n"));
  else
    Say(QString::fromUtf8("Qt のプラットフォーム %1 を読み込めないため、ウィンドウを開けません。\n")
            .arg(unloaded.join(QString::fromUtf8("、"))));
  std::_Exit(kStartNoDisplay);
}

// Why a later start did not hand its drawing over, though a window runs: the
// hand-over carries only what the program stores of a path, and the window
// has to take it. Without the name, which standard error gives as its bytes
// and a box as far as they read.
QString NotCarried(bool named, bool namedInUtf8, const SingleInstance& instance, SingleInstance::Role role) {
  using Role = SingleInstance::Role;
  using Refusal = SingleInstance::Refusal;
  if (role == Role::Unnamed)
    return QString::fromUtf8("作業フォルダーの名前が分からないため (%1)、動いている korvo に渡せません。")
        .arg(QString::fromLocal8Bit(std::strerror(instance.Error())));
  if (role == Role::NotTaken) {
    if (instance.OtherUser())
      return QString::fromUtf8("korvo の受け口を別のユーザーのプロセスが使っているため、渡せません。");
    const QString holder = instance.Holder() > 0
                               ? QString::fromUtf8(" (プロセス %1)").arg(instance.Holder())
                               : QString();
    return !named ? QString::fromUtf8("動いている korvo%1 が応答しません。").arg(holder)
               : QString::fromUtf8("動いている korvo%1 が受け取らないため、渡せません。").arg(holder);
  }
  QString reason;
  switch (instance.Refused()) {
    case Refusal::NotUtf8:
      // A name given in UTF-8 may still resolve, through a folder or a link, to one that is not.
      reason = namedInUtf8 ? QString::fromUtf8("パス %1 が UTF-8 ではないため")
                                 .arg(ShownName(instance.PathBytes().toStdString()))
                           : QString::fromUtf8("名前が UTF-8 ではないため");
      break;
    case Refusal::OutsideCodePage: reason = QString::fromUtf8("シフトJISにない文字を含むため"); break;
    case Refusal::TooLong:
      reason = QString::fromUtf8("パスがシフトJISで %1 バイトを超えるため").arg(SingleInstance::kMaxPathBytes);
      break;
    default: reason = QString::fromUtf8("制御文字を含むため"); break;
  }
  return QString::fromUtf8("%1、動いている korvo に渡せません。").arg(reason);
}

// A start that cannot open its drawing says why on standard error, the name
// as the bytes given, and in a box, the name as far as it reads.
void TellUnopened(const char* name, const QString& why, TKorvoForm* form) {
  if (name && *name) {
    std::fputs(name, stderr);
    Say(QStringLiteral(": "));
  }
  Say(why + "\n");
  const QString shown = name && *name ? ShownName(name) + QStringLiteral(": ") + why : why;
  if (form)
    form->RefuseArgument(shown);
  else
    WarningBox(shown);
}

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
  dialog_seam::FromEnvironment();
  TriedPlatforms = PlatformsNamed(argc, argv);
  if (!DisplayNamed(TriedPlatforms)) {
    Say(QString::fromUtf8("ディスプレイがないため、ウィンドウを開けません (DISPLAY も WAYLAND_DISPLAY もありません)。\n"));
    return kStartNoDisplay;
  }
  QtOwnMessages = qInstallMessageHandler(NoDisplayOnFatal);
  KorvoApplication app(argc, argv);
  qInstallMessageHandler(QtOwnMessages);
  // Numbers in files are always written and read in the "C" locale.
  std::setlocale(LC_NUMERIC, "C");
  QApplication::setApplicationName(QStringLiteral("KORVO6"));
  InstallJapaneseTranslations();
  // Qt has taken its own options out of argv. A drawing named in other bytes
  // than UTF-8 (Shift-JIS, from Windows) would come through Qt as another
  // name: it is refused, under the bytes given, not handed over.
  const char* named = argc > 1 ? argv[1] : nullptr;
  const bool namedInUtf8 = !named || IsUtf8Name(named);
  try {
    ProgramFolder = FindProgramFolder();
    QStringList arguments = QApplication::arguments();
    QString argument = namedInUtf8 && arguments.size() > 1 ? arguments[1] : QString();

    SingleInstance instance(QString::fromStdString(ProgramFolder));
    const SingleInstance::Role role =
        namedInUtf8 ? instance.Start(argument) : instance.StartHandingNothing(QByteArray(named));
    if (role == SingleInstance::Role::Second) return 0;
    if (role != SingleInstance::Role::First) {
      // A window runs: a start that opened nothing says why.
      TellUnopened(named, NotCarried(named && *named, namedInUtf8, instance, role), nullptr);
      return kStartNotCarried;
    }

    InstallServices();
    TKorvoForm form(argument);
    if (!namedInUtf8) TellUnopened(named, QString::fromUtf8("名前が UTF-8 ではないため、開けません。"), &form);
    QObject::connect(&instance, &SingleInstance::handOver, &form, &TKorvoForm::WMCopyData);
    form.show();
    app.exec();
  } catch (const std::exception& e) {
    ShowExceptionBox(ExceptionMessage(e));
  } catch (...) {
    ShowExceptionBox(QString());
  }
  return 0;
}

}  // namespace korvo
