#include "shell/Config.h"

#include "core/Child.h"
#include "core/Helpers.h"
#include "core/Settings.h"
#include "core/view/Pens.h"
#include "core/view/Repaint.h"
#include "platform/Dialogs.h"
#include "platform/DesktopDialogs.h"
#include "platform/IniFile.h"
#include "platform/Numbers.h"
#include "platform/ProgramFolder.h"
#include "platform/Sjis.h"
#include "shell/DimSizesPicture.h"
#include "shell/Main.h"
#include "shell/SettingsFile.h"
#include "shell/launcher/CommandLine.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cstdlib>
#include <optional>

namespace korvo {

namespace {

QString U(const char* utf8) { return QString::fromUtf8(utf8); }


// The standard colours of the nine colour settings, in the dialog's order.
constexpr TColor kStandardColours[9] = {0x008000, 0xFAE6E6, 0xFFFFFF, 0xDEC4B0, 0xCBC0FF,
                                        0x00D7FF, 0xB469FF, 0xEBCE87, 0x4763FF};
const char* const kColourCaptions[9] = {"作図線色", "背景色",   "グリッド色", "図枠色",    "トラップ色",
                                        "ヒット色", "仮想色", "裏ページ色", "輪郭検索色"};
const char* const kColourNames[9] = {"TempColor", "ScreenColor",   "GridColor", "TitleColor", "TrapColor",
                                     "HitColor",  "XorColor", "BackPageColor", "SeekColor"};
TColor* const kColourSettings[9] = {&korvo::TempColor, &korvo::ScreenColor, &korvo::GridColor,
                                    &korvo::TitleColor, &korvo::TrapColor, &korvo::HitColor,
                                    &korvo::XorColor, &korvo::BackPageColor, &korvo::SeekColor};

// The longest leading number of the text, 0 when it has none.
double LenientNumber(const QString& text) { return LeadingFiniteNumber(text.trimmed().toStdString()); }

std::optional<double> StrictDouble(const QString& text) { return korvo::StrictDouble(text.toStdString()); }
std::optional<int> StrictInt(const QString& text) { return korvo::StrictInt(text.toStdString()); }

QString Number(double v) { return QString::fromStdString(IniFile::FormatFloat(v)); }

QStringList Lines(const QPlainTextEdit* edit) {
  QString text = edit->toPlainText();
  if (text.isEmpty()) return {};
  QStringList lines = text.split('\n');
  // A last line break ends the last line; it does not start another one.
  if (lines.last().isEmpty()) lines.removeLast();
  return lines;
}

QIcon PenIcon(int pen) {
  QPixmap pm(16, 12);
  pm.fill(ToQColor(Palette[std::size_t(pen)]));
  QPainter p(&pm);
  p.setPen(Qt::black);
  p.drawRect(0, 0, 15, 11);
  return QIcon(pm);
}

QComboBox* PenList(QWidget* parent, const char* name) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(QString::fromLatin1(name));
  for (int i = 0; i < 16; ++i) combo->addItem(PenIcon(i), QString::number(i + 1));
  return combo;
}

}  // namespace

RadioGroup::RadioGroup(const QString& title, const QStringList& items, int columns, QWidget* parent,
                       const char* name)
    : QGroupBox(title, parent) {
  setObjectName(QString::fromLatin1(name));
  auto* grid = new QGridLayout(this);
  group_ = new QButtonGroup(this);
  const int rows = (int(items.size()) + columns - 1) / columns;
  for (int i = 0; i < items.size(); ++i) {
    auto* b = new QRadioButton(items[i], this);
    group_->addButton(b, i);
    grid->addWidget(b, i % rows, i / rows);
  }
}

int RadioGroup::ItemIndex() const { return std::max(0, group_->checkedId()); }

void RadioGroup::SetItemIndex(int index) {
  int n = int(group_->buttons().size());
  group_->button(std::clamp(index, 0, n - 1))->setChecked(true);
}

ColourButton::ColourButton(QWidget* parent, const QString& name) : QPushButton(parent) {
  setObjectName(name);
  setFixedSize(56, 22);
}

void ColourButton::SetColour(const QColor& c) {
  colour_ = c;
  setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #606060").arg(c.name()));
}

QString DesktopExecLine(const QString& program) {
  // Inside double quotes the characters " ` $ \ take a backslash; a literal % is doubled.
  QString quoted;
  for (QChar c : program) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  QString exec = '"' + quoted + QStringLiteral("\" %f");
  // The value itself is a string value: its backslashes are escaped once more.
  exec.replace('\\', QStringLiteral("\\\\"));
  return exec;
}

bool RegisterDrawingFileType(const QString& program) {
  QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (data.isEmpty()) return false;
  QDir dir(data);
  if (!dir.mkpath(QStringLiteral("mime/packages")) || !dir.mkpath(QStringLiteral("applications"))) return false;
  auto write = [](const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(bytes);
    return file.commit();
  };
  const QByteArray mime =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
      "  <mime-type type=\"application/x-korvo-drawing\">\n"
      "    <comment>Korvo drawing</comment>\n"
      "    <comment xml:lang=\"ja\">Korvo 図面</comment>\n"
      "    <glob pattern=\"*.dg4\"/>\n"
      "  </mime-type>\n"
      "</mime-info>\n";
  QByteArray desktop = "[Desktop Entry]\nType=Application\nName=Korvo\nName[ja]=Korvo 図面\nExec=" +
                       DesktopExecLine(program).toUtf8() +
                       "\nMimeType=application/x-korvo-drawing;\nTerminal=false\nNoDisplay=true\n";
  if (!write(dir.filePath(QStringLiteral("mime/packages/korvo-drawing.xml")), mime)) return false;
  if (!write(dir.filePath(QStringLiteral("applications/korvo.desktop")), desktop)) return false;
  auto run = [](const QString& tool, const QStringList& arguments) {
    QProcess p;
    p.start(tool, arguments);
    if (!p.waitForStarted(5000) || !p.waitForFinished(30000)) return false;
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  };
  return run(QStringLiteral("update-mime-database"), {dir.filePath(QStringLiteral("mime"))}) &&
         run(QStringLiteral("update-desktop-database"), {dir.filePath(QStringLiteral("applications"))}) &&
         run(QStringLiteral("xdg-mime"),
             {QStringLiteral("default"), QStringLiteral("korvo.desktop"), QStringLiteral("application/x-korvo-drawing")});
}

TConfigDlg::TConfigDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("ConfigDlg"));
  setWindowTitle(U("環境設定"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  auto* layout = new QVBoxLayout(this);
  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl"));
  layout->addWidget(PageControl, 1);

  auto edit = [](QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMaximumWidth(120);
    return e;
  };
  auto check = [](QWidget* parent, const char* name, const char* caption) {
    auto* c = new QCheckBox(U(caption), parent);
    c->setObjectName(QString::fromLatin1(name));
    return c;
  };
  // Captions of settings that count from the next start are green.
  auto green = [](QWidget* w) { w->setStyleSheet(QStringLiteral("color: green")); };
  auto label = [&](const char* caption, bool isGreen) {
    auto* l = new QLabel(U(caption));
    if (isGreen) green(l);
    return l;
  };
  auto page = [&](const char* name, const char* caption) {
    auto* w = new QWidget;
    w->setObjectName(QString::fromLatin1(name));
    PageControl->addTab(w, U(caption));
    return w;
  };

  // ---- 表示 ----
  {
    QWidget* w = page("ViewTab", "表示");
    auto* form = new QFormLayout(w);
    Scale = edit(w, "Scale");
    Grid = edit(w, "Grid");
    form->addRow(label("画面ｽｹｰﾙ ※1", true), Scale);
    form->addRow(label("グリッド値 ※1", true), Grid);
    ShowGrid = check(w, "ShowGrid", "起動時にグリッドを表示する");
    green(ShowGrid);
    form->addRow(ShowGrid);
    ShowHint = new RadioGroup(U("ヒント表示"), {U("しない"), U("する")}, 2, w, "ShowHint");
    form->addRow(ShowHint);
    ZoomFac = edit(w, "ZoomFac");
    form->addRow(label("ズーム係数", false), ZoomFac);
    form->addRow(label("※拡大前との比率（１．２～２．０）", false));
    ScrollFac = edit(w, "ScrollFac");
    form->addRow(label("スクロール量", false), ScrollFac);
    form->addRow(label("※画面移動時のドット数（5～６４０）", false));
    MaxMainWindow = check(w, "MaxMainWindow", "親ウインドウを起動時に最大化");
    MaxChildWindow = check(w, "MaxChildWindow", "子ウインドウを起動時に最大化");
    green(MaxMainWindow);
    green(MaxChildWindow);
    TextBoxDisp = check(w, "TextBoxDisp", "テキストのボックス（高速）表示");
    form->addRow(MaxMainWindow);
    form->addRow(MaxChildWindow);
    form->addRow(TextBoxDisp);
    SkinComboBox = new QComboBox(w);
    SkinComboBox->setObjectName(QStringLiteral("SkinComboBox"));
    SkinComboBox->addItems({"Office2003Blue", "Office2003Silver", "Office2003Olive", "Office2003Classic",
                            "Office2007Luna", "Office2007Obsidian", "Office2007Silver", "WindowsXP", "Whidbey"});
    form->addRow(label("テーマ ※2", false), SkinComboBox);
    SlidePanelMode = new RadioGroup(U("スライドパネルの動作"), {U("スムース"), U("クイック")}, 2, w, "SlidePanelMode");
    form->addRow(SlidePanelMode);
    form->addRow(label("※1 起動時の初期値です。", false));
    form->addRow(label("※2 Office2007系ではツールバーの移動は出来ません。", false));
  }
  // ---- 色 ----
  {
    QWidget* w = page("ColorTab", "色");
    auto* grid = new QGridLayout(w);
    for (int i = 0; i < 9; ++i) {
      grid->addWidget(new QLabel(U(kColourCaptions[i]), w), i, 0);
      Colours[std::size_t(i)] = new ColourButton(w, QString::fromLatin1(kColourNames[i]));
      DefaultColours[std::size_t(i)] = new ColourButton(w, QString::fromLatin1(kColourNames[i]) + "Def");
      DefaultColours[std::size_t(i)]->setText(U("標準"));
      DefaultColours[std::size_t(i)]->SetColour(ToQColor(kStandardColours[i]));
      grid->addWidget(Colours[std::size_t(i)], i, 1);
      grid->addWidget(DefaultColours[std::size_t(i)], i, 2);
      ColourButton* button = Colours[std::size_t(i)];
      connect(button, &QPushButton::clicked, this, [this, button] { ScreenColorClick(button); });
      connect(DefaultColours[std::size_t(i)], &QPushButton::clicked, this, [this, i] { ScreenColorDefClick(i); });
    }
    auto* autoGroup = new QGroupBox(U(" AUTO色設定　　　　"), w);
    auto* form = new QFormLayout(autoGroup);
    AutoPenLine = PenList(autoGroup, "AutoPenLine");
    AutoPenDim = PenList(autoGroup, "AutoPenDim");
    AutoPenText = PenList(autoGroup, "AutoPenText");
    AutoPenSymbol = PenList(autoGroup, "AutoPenSymbol");
    form->addRow(U("線 ※2"), AutoPenLine);
    form->addRow(U("寸法"), AutoPenDim);
    form->addRow(U("注記"), AutoPenText);
    form->addRow(U("シンボル"), AutoPenSymbol);
    form->addRow(new QLabel(U("※1 Ver5データの変換テーブルにもなります。"), autoGroup));
    grid->addWidget(autoGroup, 0, 3, 6, 1);
    BlackConvert = check(w, "BlackConvert", "ファイル読込で黒を線色に変換する。");
    WhiteConvert = check(w, "WhiteConvert", "ファイル読込で白を線色に変換する。");
    grid->addWidget(new QLabel(U("※2 上記変換色はこの色が使用されます。"), w), 6, 3);
    grid->addWidget(BlackConvert, 7, 3);
    grid->addWidget(WhiteConvert, 8, 3);
  }
  // ---- システム ----
  {
    QWidget* w = page("SystemTab", "システム");
    auto* form = new QFormLayout(w);
    Limit = edit(w, "Limit");
    form->addRow(label("総要素数", true), Limit);
    form->addRow(label("※作図できる要素数の最大値です。", false));
    AutoSave = edit(w, "AutoSave");
    form->addRow(label("自動保存", true), AutoSave);
    form->addRow(label("※指定の操作回数で、自動保存を実行します。", false));
    PaperSize = new RadioGroup(U("用紙サイズ（規定値）"), {"A0", "A1", "A2", "A3", "A4", "A4R"}, 3, w, "PaperSize");
    green(PaperSize);
    form->addRow(PaperSize);
    SetDG4 = new QPushButton(U("拡張子DG4をZentoCAD6に関連付ける"), w);
    SetDG4->setObjectName(QStringLiteral("SetDG4"));
    SetDG4->setAutoDefault(false);
    form->addRow(SetDG4);
    connect(SetDG4, &QPushButton::clicked, this, &TConfigDlg::SetDG4Click);
  }
  // ---- 寸法線 ----
  {
    QWidget* w = page("DimTab", "寸法線");
    auto* form = new QFormLayout(w);
    // The six sizes beside the picture that shows what each measures.
    auto* sizes = new QFormLayout;
    auto* besidePicture = new QHBoxLayout;
    besidePicture->addLayout(sizes);
    besidePicture->addWidget(new DimSizesPicture(w), 0, Qt::AlignTop);
    form->addRow(besidePicture);
    ArrowWidth = edit(w, "ArrowWidth");
    ArrowHeight = edit(w, "ArrowHeight");
    DimOutLen = edit(w, "DimOutLen");
    DimOverLen = edit(w, "DimOverLen");
    DimSpace = edit(w, "DimSpace");
    DimTextShift = edit(w, "DimTextShift");
    sizes->addRow(U("（Ａ）矢印の長さ"), ArrowWidth);
    sizes->addRow(U("（Ｂ）矢印の高さ"), ArrowHeight);
    sizes->addRow(U("（Ｃ）寸法線延長"), DimOutLen);
    sizes->addRow(U("（Ｄ）引出し補助延長"), DimOverLen);
    sizes->addRow(U("（Ｅ）引出し隙間"), DimSpace);
    sizes->addRow(U("（Ｆ）寸法線と文字の隙間"), DimTextShift);
    DimExp = new RadioGroup(U("寸法値桁数の初期値"), {"123", "123.1", "123.12", "123.123"}, 4, w, "DimExp");
    green(DimExp);
    form->addRow(DimExp);
    DimSetCenter = check(w, "DimSetCenter", "起動時からセンター配置を有効にする");
    green(DimSetCenter);
    form->addRow(DimSetCenter);
  }
  // ---- 注記 ----
  {
    QWidget* w = page("TextTab", "注記");
    auto* form = new QFormLayout(w);
    TextSize = edit(w, "TextSize");
    TextSlantAngl = edit(w, "TextSlantAngl");
    form->addRow(label("文字サイズの初期値", true), TextSize);
    form->addRow(label("スラント角度の初期値", true), TextSlantAngl);
    TextSlantSwitch = new RadioGroup(U("スラント初期状態"), {"Off", "On"}, 2, w, "TextSlantSwitch");
    green(TextSlantSwitch);
    form->addRow(TextSlantSwitch);
    QuickText = new QPlainTextEdit(w);
    QuickText->setObjectName(QStringLiteral("QuickText"));
    QuickText->setLineWrapMode(QPlainTextEdit::NoWrap);
    form->addRow(label("常用注記の登録", true));
    form->addRow(QuickText);
  }
  // ---- プロッター ----
  {
    QWidget* w = page("PlotterTab", "プロッター");
    auto* grid = new QGridLayout(w);
    PlotterFile = new QComboBox(w);
    PlotterFile->setObjectName(QStringLiteral("PlotterFile"));
    PlotterFile->setEditable(true);
    grid->addWidget(new QLabel(U("プロッター定義ファイル名"), w), 0, 0);
    grid->addWidget(PlotterFile, 0, 1, 1, 2);
    CommPort = new RadioGroup(U("ポート番号"), {"COM1", "COM2"}, 1, w, "CommPort");
    QStringList bauds;
    for (int b : kBaudRates) bauds << QString::number(b);
    BaudRate = new RadioGroup(U("ボーレート"), bauds, 2, w, "BaudRate");
    Parity = new RadioGroup(U("ﾊﾟﾘﾃｨﾁｪｯｸ"), {"Non", "1Bit", "2Bit"}, 1, w, "Parity");
    ByteSize = new RadioGroup(U("ｷｬﾗｸﾀｰｻｲｽﾞ"), {"7Bit", "8Bit"}, 1, w, "ByteSize");
    StopBits = new RadioGroup(U("ｽﾄｯﾌﾟﾋﾞｯﾄ"), {"1Bit", "2Bit"}, 1, w, "StopBits");
    XFlow = new RadioGroup(U("Xﾌﾛｰ制御"), {"Off", "On"}, 1, w, "XFlow");
    FontType = new RadioGroup(U("フォント"), {U("内蔵ベクトル"), U("プロッター内蔵")}, 1, w, "FontType");
    grid->addWidget(CommPort, 1, 0);
    grid->addWidget(BaudRate, 1, 1, 2, 1);
    grid->addWidget(Parity, 1, 2);
    grid->addWidget(ByteSize, 2, 0);
    grid->addWidget(StopBits, 2, 2);
    grid->addWidget(XFlow, 3, 0);
    grid->addWidget(FontType, 3, 1);
    auto* form = new QFormLayout;
    StrFac = edit(w, "StrFac");
    StrSpace = edit(w, "StrSpace");
    form->addRow(U("文字係数（0.1～1.0）"), StrFac);
    form->addRow(U("文字間隔（0.01～1.0）"), StrSpace);
    SpecialDimTextPen = check(w, "SpecialDimTextPen", "寸法文字部のみ専用ペンを使う。");
    form->addRow(SpecialDimTextPen);
    SpecialDimTextPenNo = PenList(w, "SpecialDimTextPenNo");
    form->addRow(U("寸法文字専用ペン色"), SpecialDimTextPenNo);
    grid->addLayout(form, 4, 0, 1, 3);
  }
  // ---- プリンター ----
  {
    QWidget* w = page("PrinterTab", "プリンター");
    auto* form = new QFormLayout(w);
    PrnLineWidth = new RadioGroup(U("線の太さ"), {U("標準"), U("２倍"), U("３倍"), U("４倍")}, 4, w, "PrnLineWidth");
    form->addRow(PrnLineWidth);
    form->addRow(label("※太線は設定値の倍になります。", false));
    PrnMoveX = edit(w, "PrnMoveX");
    PrnMoveY = edit(w, "PrnMoveY");
    form->addRow(U("横方向出力補正量 (× 0.1mm)"), PrnMoveX);
    form->addRow(U("縦方向出力補正量 (× 0.1mm)"), PrnMoveY);
    PrnTrueType = new RadioGroup(U("使用フォント"), {U("ベクトル"), U("アウトライン")}, 2, w, "PrnTrueType");
    form->addRow(PrnTrueType);
    Font = new QComboBox(w);
    Font->setObjectName(QStringLiteral("Font"));
    Font->setEditable(true);
    form->addRow(U("書体"), Font);
    form->addRow(label("※アウトライン選択時のみ有効", false));
    ColorPrint = check(w, "ColorPrint", "カラー印刷");
    form->addRow(ColorPrint);
  }
  // ---- フォルダ ----
  {
    QWidget* w = page("FolderTab", "フォルダ");
    auto* form = new QFormLayout(w);
    auto folder = [&](QLineEdit*& e, const char* name, const char* caption) {
      e = new QLineEdit(w);
      e->setObjectName(QString::fromLatin1(name));
      auto* browse = new QPushButton(QStringLiteral("..."), w);
      browse->setObjectName(QString::fromLatin1(name) + "Browse");
      browse->setAutoDefault(false);
      browse->setFixedWidth(32);
      auto* row = new QHBoxLayout;
      row->addWidget(e, 1);
      row->addWidget(browse);
      form->addRow(U(caption), row);
      QLineEdit* target = e;
      QString title = U(caption);
      connect(browse, &QPushButton::clicked, this, [target, title] {
        if (std::optional<QString> dir = FolderDialog(title, target->text())) target->setText(*dir);
      });
    };
    folder(Dg4Folder, "Dg4Folder", "図面フォルダ");
    folder(DxfFolder, "DxfFolder", "ＤＸＦフォルダ");
    folder(BmiFolder, "BmiFolder", "ＢＭＩフォルダ");
    folder(SymbolFolder, "SymbolFolder", "シンボルフォルダ");
    folder(TitleFolder, "TitleFolder", "図枠 フォルダ");
    folder(KvPrintFolder, "KvPrintFolder", "Zentoプリント フォルダ");
    NonSymbolDialog = check(w, "NonSymbolDialog", "シンボルファイル選択時にダイアログを開かない。");
    form->addRow(NonSymbolDialog);
  }
  // ---- スクリプト ----
  {
    QWidget* w = page("ScriptTab", "スクリプト");
    auto* box = new QVBoxLayout(w);
    box->addWidget(label("常用スクリプトの登録（登録数無制限）", true));
    ScriptList = new QPlainTextEdit(w);
    ScriptList->setObjectName(QStringLiteral("ScriptList"));
    ScriptList->setLineWrapMode(QPlainTextEdit::NoWrap);
    box->addWidget(ScriptList, 1);
    ScriptAddBtn = new QPushButton(U("追加"), w);
    ScriptAddBtn->setObjectName(QStringLiteral("ScriptAddBtn"));
    ScriptAddBtn->setAutoDefault(false);
    box->addWidget(ScriptAddBtn, 0, Qt::AlignRight);
    connect(ScriptAddBtn, &QPushButton::clicked, this, &TConfigDlg::ScriptAddBtnClick);
  }

  auto* bottom = new QHBoxLayout;
  auto* note = new QLabel(U("※緑のラベルの項目は次回の起動時から有効です。"), this);
  green(note);
  bottom->addWidget(note, 1);
  OkBtn = new QPushButton(U("更新"), this);
  OkBtn->setObjectName(QStringLiteral("OkBtn"));
  OkBtn->setAutoDefault(false);
  CanBtn = new QPushButton(U("閉じる"), this);
  CanBtn->setObjectName(QStringLiteral("CanBtn"));
  CanBtn->setDefault(true);
  bottom->addWidget(OkBtn);
  bottom->addWidget(CanBtn);
  layout->addLayout(bottom);
  connect(OkBtn, &QPushButton::clicked, this, &TConfigDlg::OkBtnClick);
  connect(CanBtn, &QPushButton::clicked, this, &QDialog::reject);

  // FormCreate: the first page is the active one.
  PageControl->setCurrentIndex(0);
}

int TConfigDlg::Run() {
  FormShow();
  return RunModal(*this);
}

void TConfigDlg::FormShow() {
  LoadSettings();
  Scale->setText(Number(korvo::Scale));
  Grid->setText(Number(korvo::Grid));
  ShowGrid->setChecked(korvo::ShowGrid);
  ShowHint->SetItemIndex(korvo::ShowHint ? 1 : 0);
  ZoomFac->setText(Number(korvo::ZoomFac));
  ScrollFac->setText(QString::number(korvo::ScrollFac));
  MaxMainWindow->setChecked(korvo::MaxMainWindow);
  MaxChildWindow->setChecked(korvo::MaxChildWindow);
  TextBoxDisp->setChecked(korvo::TextBoxDisp);
  SkinComboBox->setCurrentIndex(std::clamp(int(korvo::Skin), 0, SkinComboBox->count() - 1));
  SlidePanelMode->SetItemIndex(korvo::SlidePanelMode);

  for (int i = 0; i < 9; ++i) Colours[std::size_t(i)]->SetColour(ToQColor(*kColourSettings[i]));
  AutoPenLine->setCurrentIndex(std::clamp(int(korvo::AutoPenLine), 0, 15));
  AutoPenDim->setCurrentIndex(std::clamp(int(korvo::AutoPenDim), 0, 15));
  AutoPenText->setCurrentIndex(std::clamp(int(korvo::AutoPenText), 0, 15));
  AutoPenSymbol->setCurrentIndex(std::clamp(int(korvo::AutoPenSymbol), 0, 15));
  BlackConvert->setChecked(korvo::BlackConvert);
  WhiteConvert->setChecked(korvo::WhiteConvert);

  Limit->setText(QString::number(korvo::Memory));
  AutoSave->setText(QString::number(korvo::AutoSave));
  PaperSize->SetItemIndex(korvo::PaperSize);

  ArrowWidth->setText(Number(korvo::ArrowWidth));
  ArrowHeight->setText(Number(korvo::ArrowHeight));
  DimOutLen->setText(Number(korvo::DimOutLen));
  DimOverLen->setText(Number(korvo::DimOverLen));
  DimSpace->setText(Number(korvo::DimSpace));
  DimTextShift->setText(Number(korvo::DimTextShift));
  DimExp->SetItemIndex(korvo::DimExp);
  DimSetCenter->setChecked(korvo::DimSetCenter);

  TextSize->setText(Number(korvo::TextSize));
  TextSlantAngl->setText(Number(korvo::TextSlantAngl));
  TextSlantSwitch->SetItemIndex(korvo::TextSlantSwitch ? 1 : 0);
  // The quick texts in force since the start, not the file's.
  QStringList quick;
  for (const std::string& t : QuickTextList) quick << FromSjis(t);
  QuickText->setPlainText(quick.join('\n'));

  PlotterFile->clear();
  QDir plotters(QString::fromStdString(ProgramFolder) + QStringLiteral("PLOTTER"));
  PlotterFile->addItems(plotters.entryList({QStringLiteral("*.plt")}, QDir::Files, QDir::NoSort));
  PlotterFile->setCurrentText(QString::fromStdString(korvo::PlotterFile));
  CommPort->SetItemIndex(korvo::CommPort - 1);
  int baud = 3;
  for (int i = 0; i < 10; ++i)
    if (kBaudRates[i] == korvo::BaudRate) baud = i;
  BaudRate->SetItemIndex(baud);
  Parity->SetItemIndex(korvo::Parity);
  ByteSize->SetItemIndex(korvo::ByteSize - 7);
  StopBits->SetItemIndex(korvo::StopBits - 1);
  XFlow->SetItemIndex(korvo::XFlow);
  FontType->SetItemIndex(korvo::FontType);
  StrFac->setText(Number(korvo::StrFac));
  StrSpace->setText(Number(korvo::StrSpace));
  SpecialDimTextPen->setChecked(korvo::SpecialDimTextPen);
  SpecialDimTextPenNo->setCurrentIndex(std::clamp(int(korvo::SpecialDimTextPenNo) - 1, 0, 15));

  PrnLineWidth->SetItemIndex(korvo::PrnLineWidth);
  PrnMoveX->setText(QString::number(korvo::PrnMoveX));
  PrnMoveY->setText(QString::number(korvo::PrnMoveY));
  PrnTrueType->SetItemIndex(korvo::PrnTrueType);
  Font->clear();
  Font->addItems(QFontDatabase::families());
  Font->setCurrentText(QString::fromStdString(korvo::PrnFont));
  ColorPrint->setChecked(korvo::ColorPrint);

  Dg4Folder->setText(QString::fromStdString(korvo::Dg4Folder));
  DxfFolder->setText(QString::fromStdString(korvo::DxfFolder));
  BmiFolder->setText(QString::fromStdString(korvo::BmiFolder));
  SymbolFolder->setText(QString::fromStdString(korvo::SymbolFolder));
  TitleFolder->setText(QString::fromStdString(korvo::TitleFolder));
  KvPrintFolder->setText(QString::fromStdString(korvo::KvPrintFolder));
  NonSymbolDialog->setChecked(korvo::NonSymbolDialog);
}

void TConfigDlg::OkBtnClick() {
  if (MessageBox(U("一部の変更内容は次の起動から有効になります"), MessageCaption, MsgIcon::Question,
                 MsgButtons::OkCancel) != mrOk)
    return;
  // The exact numbers first: one that is no number stops 更新 before anything is written.
  struct Strict {
    QLineEdit* edit;
    const char* caption;
    bool isDouble;
  };
  const Strict strict[] = {{ZoomFac, "ズーム係数", true},  {ScrollFac, "スクロール量", false},
                           {Limit, "総要素数", false},     {AutoSave, "自動保存", false},
                           {PrnMoveX, "横方向出力補正量", false}, {PrnMoveY, "縦方向出力補正量", false}};
  for (const Strict& s : strict) {
    bool ok = s.isDouble ? StrictDouble(s.edit->text()).has_value() : StrictInt(s.edit->text()).has_value();
    if (!ok) {
      PageControl->setCurrentWidget(s.edit->parentWidget());
      s.edit->setFocus();
      WarningBox(U(s.caption) + U(" : '") + s.edit->text() + U("' は正しい数値ではありません。"));
      return;
    }
  }

  korvo::Scale = LenientNumber(Scale->text());
  korvo::Grid = LenientNumber(Grid->text());
  korvo::ShowGrid = ShowGrid->isChecked();
  korvo::ShowHint = ShowHint->ItemIndex() != 0;
  korvo::Skin = std::int16_t(SkinComboBox->currentIndex());
  korvo::SlidePanelMode = std::int16_t(SlidePanelMode->ItemIndex());
  korvo::MaxMainWindow = MaxMainWindow->isChecked();
  korvo::MaxChildWindow = MaxChildWindow->isChecked();
  korvo::ZoomFac = *StrictDouble(ZoomFac->text());
  korvo::ScrollFac = *StrictInt(ScrollFac->text());
  korvo::TextBoxDisp = TextBoxDisp->isChecked();
  korvo::PaperSize = std::int16_t(PaperSize->ItemIndex());
  for (int i = 0; i < 9; ++i) *kColourSettings[i] = ToTColor(Colours[std::size_t(i)]->Colour().rgb());
  korvo::AutoPenLine = std::int16_t(AutoPenLine->currentIndex());
  korvo::AutoPenDim = std::int16_t(AutoPenDim->currentIndex());
  korvo::AutoPenText = std::int16_t(AutoPenText->currentIndex());
  korvo::AutoPenSymbol = std::int16_t(AutoPenSymbol->currentIndex());
  korvo::BlackConvert = BlackConvert->isChecked();
  korvo::WhiteConvert = WhiteConvert->isChecked();
  korvo::Memory = *StrictInt(Limit->text());
  korvo::AutoSave = *StrictInt(AutoSave->text());

  korvo::ArrowWidth = LenientNumber(ArrowWidth->text());
  korvo::ArrowHeight = LenientNumber(ArrowHeight->text());
  korvo::DimOutLen = LenientNumber(DimOutLen->text());
  korvo::DimOverLen = LenientNumber(DimOverLen->text());
  korvo::DimSpace = LenientNumber(DimSpace->text());
  korvo::DimTextShift = LenientNumber(DimTextShift->text());
  korvo::DimExp = std::int16_t(DimExp->ItemIndex());
  korvo::DimSetCenter = DimSetCenter->isChecked();
  korvo::SpecialDimTextPen = SpecialDimTextPen->isChecked();
  korvo::SpecialDimTextPenNo = std::int16_t(SpecialDimTextPenNo->currentIndex() + 1);

  korvo::TextSize = LenientNumber(TextSize->text());
  korvo::TextSlantAngl = LenientNumber(TextSlantAngl->text());
  korvo::TextSlantSwitch = TextSlantSwitch->ItemIndex() != 0;

  korvo::PlotterFile = PlotterFile->currentText().toStdString();
  korvo::CommPort = CommPort->ItemIndex() + 1;
  korvo::BaudRate = kBaudRates[BaudRate->ItemIndex()];
  korvo::Parity = Parity->ItemIndex();
  korvo::ByteSize = ByteSize->ItemIndex() + 7;
  korvo::StopBits = StopBits->ItemIndex() + 1;
  korvo::XFlow = std::int16_t(XFlow->ItemIndex());
  korvo::FontType = std::int16_t(FontType->ItemIndex());
  korvo::StrFac = LenientNumber(StrFac->text());
  korvo::StrSpace = LenientNumber(StrSpace->text());

  korvo::PrnLineWidth = PrnLineWidth->ItemIndex();
  korvo::PrnMoveX = *StrictInt(PrnMoveX->text());
  korvo::PrnMoveY = *StrictInt(PrnMoveY->text());
  korvo::PrnTrueType = PrnTrueType->ItemIndex();
  korvo::PrnFont = Font->currentText().toStdString();
  korvo::ColorPrint = ColorPrint->isChecked();

  korvo::Dg4Folder = Dg4Folder->text().toStdString();
  korvo::DxfFolder = DxfFolder->text().toStdString();
  korvo::BmiFolder = BmiFolder->text().toStdString();
  korvo::SymbolFolder = SymbolFolder->text().toStdString();
  korvo::TitleFolder = TitleFolder->text().toStdString();
  korvo::KvPrintFolder = KvPrintFolder->text().toStdString();
  korvo::NonSymbolDialog = NonSymbolDialog->isChecked();

  IniFile ini(IniFileName);
  bool written = WriteSettings(ini);
  QStringList quick = Lines(QuickText);
  written = ini.WriteInteger("TEXT", "QuickTextCount", int(quick.size())) && written;
  for (int i = 0; i < quick.size(); ++i)
    written = ini.WriteString("TEXT", "QuickText" + std::to_string(i), ToSjis(quick[i])) && written;
  QStringList scripts = Lines(ScriptList);
  written = ini.WriteInteger("SCRIPT", "ScriptCount", int(scripts.size())) && written;
  for (int i = 0; i < scripts.size(); ++i)
    written = ini.WriteString("SCRIPT", "Script" + std::to_string(i), U8ToSjis(scripts[i].toStdString())) && written;
  if (!written) WarningBox(U("設定ファイルに書き込めませんでした。"));

  LoadSettings();
  if (KorvoForm) {
    KorvoForm->ApplySettings();
    if (TChildForm* w = KorvoForm->ActiveDrawing()) RepaintDrawing(w, true);
  }
  accept();
}

void TConfigDlg::ScriptAddBtnClick() {
  FileDialogOptions o;
  o.folder = QString::fromStdString(ProgramFolder) + QStringLiteral("Script");
  o.filter = U("スクリプト|*.pas");
  o.defaultExt = QStringLiteral("pas");
  std::optional<QString> path = OpenFileDialog(o);
  if (!path || path->isEmpty()) return;
  if (!QFileInfo(*path).isFile()) {
    MessageBox(U("ファイルが見つかりません。"), MessageCaption, MsgIcon::Error, MsgButtons::Ok);
    return;
  }
  ScriptList->appendPlainText(QFileInfo(*path).absoluteFilePath());
}

void TConfigDlg::SetDG4Click() {
  // Drawings open through the program a user starts, where it sits beside this one.
  const QString launcher = QApplication::applicationDirPath() + "/" + kLauncherProgram;
  if (!RegisterDrawingFileType(QFileInfo(launcher).isExecutable() ? launcher : QApplication::applicationFilePath())) {
    WarningBox(U("関連付けできませんでした。"));
    return;
  }
  Beep();
}

void TConfigDlg::ScreenColorClick(ColourButton* button) {
  // The colour chosen last, so that one colour is quickly given to several
  // rows; the button's own until a colour has been chosen.
  std::optional<QColor> chosen = ColorDialog(lastColour_.isValid() ? lastColour_ : button->Colour());
  if (!chosen) return;
  lastColour_ = *chosen;
  button->SetColour(*chosen);
}

void TConfigDlg::ScreenColorDefClick(int row) {
  Colours[std::size_t(row)]->SetColour(DefaultColours[std::size_t(row)]->Colour());
}

void TConfigDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    reject();
    return;
  }
  QDialog::keyPressEvent(event);
}

}  // namespace korvo
