// The main window's load step: the order of the start and its groups of steps.
#include "mainwindow/MainWindowStartup.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QWindow>

#include <filesystem>

#include "mainwindow/MainWindowProject.h"
#include "mainwindow/MainWindowShutdown.h"
#include "mainwindow/MainWindowState.h"
#include "mainwindow/StartupValues.h"
#include "mainwindow/TreLLAN.h"
#include "project/OpenProject.h"
#include "project/ProjectLoading.h"
#include "project/ProjectWorkflow.h"
#include "services/AppGlobals.h"
#include "services/Conversions.h"
#include "services/ErrorDef.h"
#include "services/GsdFolders.h"
#include "services/Languages.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/PbCore.h"
#include "services/Pictures.h"
#include "services/Registry.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"

namespace {

// A failure that no step handles itself: it stops the load step, which then
// names it in one message and ends the program.
struct LoadFailure {
  int number;
  QString description;
};

QString RequireSetting(const QString& name) {
  if (auto text = Setting(name)) return *text;
  throw LoadFailure{91, QStringLiteral("Settings key missing: /TRELLAN/MENU/STANDARD/") + name};
}

QPixmap RequirePicture(const QString& path) {
  QPixmap picture(path);
  if (picture.isNull()) throw LoadFailure{53, QStringLiteral("File not found: ") + path};
  return picture;
}

int16_t RequireInt16(double value, const QString& what) {
  const auto number = ToInt16(value);
  if (!number) throw LoadFailure{6, QStringLiteral("Overflow: ") + what};
  return *number;
}

// The replacement of a file that must not be lost when the source is missing
// or the copy fails: copied to a temporary name first, then renamed over.
void RefreshFileFrom(const QString& source, const QString& target) {
  if (!QFileInfo(source).isFile()) return;
  const QString temporary = target + QStringLiteral(".new");
  QFile::remove(temporary);
  if (!QFile::copy(source, temporary)) {
    QFile::remove(temporary);
    return;
  }
  std::error_code error;
  std::filesystem::rename(QFile::encodeName(temporary).toStdString(), QFile::encodeName(target).toStdString(), error);
  if (error) QFile::remove(temporary);
}

// Lets a window that was just shown reach the screen and draw itself. Input
// stays queued until the load ends; a screen that does not answer is waited
// for a short while only.
void LetWindowDraw(QWidget& window) {
  constexpr int kMaxWaitMs = 500;
  constexpr int kWakeMs = 10;
  QElapsedTimer waited;
  waited.start();
  QTimer wake;  // ends each wait below at the latest after kWakeMs
  wake.start(kWakeMs);
  const auto exposed = [&window] { return window.windowHandle() != nullptr && window.windowHandle()->isExposed(); };
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  while (!exposed() && waited.elapsed() < kMaxWaitMs)
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The project of the command line shows as soon as its first bus view
// stands: the window appears with the project's title while the other master
// systems are still built. A load that fails after that takes the title back.
class CommandLineProjectShowing : public LoadShowing {
 public:
  CommandLineProjectShowing(TreLLAN& main, const QString& fileName) : main_(main), fileName_(fileName) {
    SetLoadShowing(this);
  }
  ~CommandLineProjectShowing() override { SetLoadShowing(nullptr); }
  CommandLineProjectShowing(const CommandLineProjectShowing&) = delete;
  CommandLineProjectShowing& operator=(const CommandLineProjectShowing&) = delete;

  void FirstViewBuilt() override {
    former_ = main_.windowTitle();
    main_.setWindowTitle(OpenedProjectTitle(fileName_, TheOpenProject().ReadOnly()));
    main_.show();
    if (main_.isVisible()) LetWindowDraw(main_);
  }
  void LoadFailedAfterShowing() override { main_.setWindowTitle(former_); }

 private:
  TreLLAN& main_;
  QString fileName_;
  QString former_;
};

// The library a failed set-up could not load, and the loader's reason: the
// engine itself when the binding could not load it, else the link library,
// whose reason the engine keeps as its last error.
struct LibraryNotLoaded {
  QString name;
  QString reason;
};
LibraryNotLoaded MissingLibrary(const QString& linkLibrary) {
  PbCore& core = PbCore::Instance();
  if (!core.EnsureLoaded()) return {QFileInfo(core.LibraryPath()).fileName(), core.LoadError()};
  core.PBCORE_GetExtErrorInfo(nullptr, nullptr, core.Transfer());
  return {linkLibrary, core.TransferLength() > 0 ? core.TransferText() : QString()};
}

void (*g_showLoadProgress)(int permille) = nullptr;

// The engine's load of the command-line project tells its progress to the
// start-up window, which stays on screen while the main window loads.
class StartupLoadProgress {
 public:
  StartupLoadProgress() { PbCore::Instance().PBCORE_SetLoadProgress(&Tell, nullptr); }
  ~StartupLoadProgress() { PbCore::Instance().PBCORE_SetLoadProgress(nullptr, nullptr); }
  StartupLoadProgress(const StartupLoadProgress&) = delete;
  StartupLoadProgress& operator=(const StartupLoadProgress&) = delete;

 private:
  static void Tell(void*, int32_t permille) {
    if (g_showLoadProgress != nullptr) g_showLoadProgress(permille);
  }
};

const char* const kToolbarPictureKeys[8] = {
    "TBBNew",          "TBBOpen",     "TBBSave",          "TBBPrint",
    "TBBPrintPreview", "TBBDownload", "TBBMonitorModify", "TBBNotMonitorModify"};

}  // namespace

void SetStartupLoadProgressDisplay(void (*show)(int permille)) {
  g_showLoadProgress = show;
}

bool MainWindowStartup::setVisible(bool visible) {
  // The load step runs at the first showing, before the window appears; when
  // it ends the program the window is never shown.
  if (visible && !state_.loadStarted) {
    state_.loadStarted = true;
    if (!MDIForm_Load()) return false;
  }
  return !(visible && state_.ending);
}

bool MainWindowStartup::MDIForm_Load() {
  try {
    if (!LoadSteps()) return false;
    state_.loadCompleted = true;
    return true;
  } catch (const LoadFailure& failure) {
    MsgBox(QStringLiteral("Error: ") + QString::number(failure.number) + QLatin1Char(' ') + failure.description,
           MsgCritical, QStringLiteral(" Trellan.MDIForm_Load"));
    shutdown_.EndProgramFromLoad(true);
    return false;
  }
}

bool MainWindowStartup::LoadSteps() {
  AppGlobals& g = Globals();
  ProjectValues& project = ProjectGlobals();

  // Values that hold before anything else.
  main_.ProjectToOpen.clear();
  main_.ExistingGSDPath = 0;
  project.ConfigDownloaded = false;
  main_.OpenProject = false;
  g.DownloadRunning = 0;
  g.MaxSlaves = 125;
  g.CmdHotStandby = -1;
  g.CmdSwitchoverTime = 300;

  // Before any file is copied, any status is written or the command line
  // is refused: a second instance leaves the first one's files and status
  // word alone, whatever its command line holds.
  state_.commandLine = ParseCommandLine(ProgramCommandLineText());
  if (PreviousInstanceRefused()) return false;
  if (!ReadCommandLine()) return false;
  if (!ProjectFileTest()) return false;

  project.ProjectLoading = false;
  main_.TreeViewInitialized = false;

  if (!SetFoldersAndFiles()) return false;
  SetRunDefaults();
  if (!SetLanguageAndViewOptions()) return false;
  if (!SetupEngine()) return false;
  if (!SetWindowSettingsAndToolbar()) return false;
  if (!SetCatalogPanel()) return false;
  OpenCommandLineProject();

  main_.setWindowState(Qt::WindowNoState);
  // A refused offset or a failed open of the command-line project stays in
  // the status word for the hosting program to read.
  const uint32_t status = ReadRegistryKey(QStringLiteral("Status"), RegNumber).toUInt();
  if ((status & 0x4) == 0) WriteStatus(StatusEvent::ProjectOpened);
  return true;
}

bool MainWindowStartup::ReadCommandLine() {
  AppGlobals& g = Globals();
  if (!state_.commandLine.failure.isEmpty()) {
    const QString description = state_.commandLine.failure.section(QLatin1Char(' '), 1);
    throw LoadFailure{state_.commandLine.failure.section(QLatin1Char(' '), 0, 0).toInt(), description};
  }
  g.HostWindow = HostWindowOf(state_.commandLine);
  if (state_.commandLine.text.isEmpty()) return true;
  main_.ProjectToOpen = state_.commandLine.ProjectToOpen;
  if (state_.commandLine.OemVariant) g.OemVariant = *state_.commandLine.OemVariant;
  g.CmdHotStandby = state_.commandLine.CmdHotStandby;
  g.CmdSwitchoverTime = state_.commandLine.CmdSwitchoverTime;
  g.CmdMonitorMode = state_.commandLine.CmdMonitorMode;
  return true;
}

bool MainWindowStartup::PreviousInstanceRefused() {
  // The edition that the command line names decides, also when a later field
  // of the line cannot be taken.
  if (state_.commandLine.OemVariant.value_or(Globals().OemVariant) == 1) return false;
  if (!PreviousInstanceRunning()) return false;
  QString title;
  if (const auto text = Setting(QStringLiteral("TrellanTitel"))) title = *text + QLatin1Char(' ');
  MsgBox(title + QStringLiteral(" is running."), MsgOkOnly);
  shutdown_.EndProgramFromLoad(false);
  return true;
}

bool MainWindowStartup::ProjectFileTest() {
  if (main_.ProjectToOpen.isEmpty()) return true;
  if (TestPicturePath(main_.ProjectToOpen)) return true;
  const QString fileName = QFileInfo(main_.ProjectToOpen).fileName().toUpper();
  if (fileName.contains(QLatin1String(".XML"))) return true;
  ProjectGlobals().ProjectLoading = false;
  TheOpenProject().OpenFailed();
  WriteStatus(StatusEvent::OpenFailed);
  shutdown_.EndProgramFromLoad(true);
  return false;
}

bool MainWindowStartup::SetFoldersAndFiles() {
  const QString programFolder = ProgramFolder();
  QFile::remove(programFolder + QStringLiteral("/TrellanLogFile.log"));

  main_.AppPath = programFolder;
  main_.IconPath = main_.AppPath;
  main_.XmlPath = main_.AppPath + QStringLiteral("/XML");
  main_.SystemGSDPath = main_.AppPath + QStringLiteral("/GSD");
  main_.SystemBitmapPath = main_.AppPath + QStringLiteral("/Bitmap");

  state_.dataFolder = CreateDeafultProjectFolder();
  if (state_.dataFolder.isEmpty())
    throw LoadFailure{76, QStringLiteral("Path not found: the data folder cannot be created")};
  QString data = state_.dataFolder;
  data.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // No project is open yet; its dialogs start in the data folder's projects.
  TheOpenProject().Started(data + QStringLiteral("/projects"));
  main_.GSDPath = data + QStringLiteral("/GSD");
  main_.TrellanBitmapPath = MoveBitmapDirectory(main_.GSDPath);
  Globals().UserGSDPath = main_.GSDPath;

  CopyGSDFilesInUserGSDPath(QString(), QString(), main_.GSDPath, main_.SystemGSDPath);
  CopyBitmapFilesInUserGSDPath(main_.TrellanBitmapPath, main_.SystemBitmapPath);

  // The master module's GSD file always comes fresh from the program folder.
  const QString masterGsd = RequireSetting(QStringLiteral("MasterGSDName"));
  if (!masterGsd.isEmpty() && !masterGsd.contains(QLatin1Char('/')) && !masterGsd.contains(QLatin1Char('\\')) &&
      masterGsd != QLatin1String("..")) {
    RefreshFileFrom(main_.SystemGSDPath + QLatin1Char('/') + masterGsd, main_.GSDPath + QLatin1Char('/') + masterGsd);
  }
  return true;
}

void MainWindowStartup::SetRunDefaults() {
  main_.Sel_Toolbar = true;
  main_.Sel_Statusbar = true;
  main_.Sel_DeviceCatalog = true;
  main_.Sel_ArrangeIcons = true;
  main_.ZaehlerPBNo = 0;
}

bool MainWindowStartup::SetLanguageAndViewOptions() {
  if (GetNumberOfLanguages(main_.XmlPath + QStringLiteral("/Language")) == 0) {
    shutdown_.EndProgramFromLoad(true);
    return false;
  }
  SetLanguageToMenu(*&main_);

  QString language = ReadRegistryKey(QStringLiteral("LanguageSetting"), RegText).toString();
  if (language.isEmpty()) {
    language = GetSystemLocalInfo(kLocaleEnglishLanguage);
    WriteRegistryKey(QStringLiteral("LanguageSetting"), language, RegText);
  }
  const QString wanted =
      TestPicturePath(main_.XmlPath + QStringLiteral("/Language/") + language + QStringLiteral(".xml"))
          ? language + QStringLiteral(".xml")
          : QStringLiteral("English.xml");
  for (int n = 1; n <= kLanguageEntries; ++n) {
    QString fileName = LanguageList()[static_cast<size_t>(n - 1)].FileName;
    if (n == 1) {
      while (fileName.startsWith(QLatin1Char(' '))) fileName.remove(0, 1);
    }
    if (fileName == wanted) {
      main_.MenuOptionLanguage_Click(n);
      break;
    }
  }

  // Each mark is preset to the opposite of the stored choice and the toggle
  // then applies and stores it: empty or "true" shows, anything else hides.
  const auto preset = [](QAction* entry, const char* value) {
    const QString stored = ReadRegistryKey(QString::fromLatin1(value), RegText).toString();
    if (stored.isEmpty() || stored == QLatin1String("true"))
      entry->setChecked(false);
    else if (stored == QLatin1String("false"))
      entry->setChecked(true);
  };
  preset(main_.MenuViewToolbar, "Toolbar");
  main_.MenuViewToolbar_Click();
  preset(main_.MenuViewStatusbar, "Statusbar");
  main_.MenuViewStatusbar_Click();
  preset(main_.MenuViewDeviceCatalog, "DeviceCatalog");
  WriteStatus(StatusEvent::Start);
  main_.MenuViewDeviceCatalog_Click();
  return true;
}

bool MainWindowStartup::SetupEngine() {
  AppGlobals& g = Globals();
  // The set-up text separates its parts with "?" and "@"; a data folder that
  // holds either would be read as other parts by the engine.
  if (!DataFolderUsableInSetup(state_.dataFolder)) {
    MsgBox(LngOr(QStringLiteral("/Error/ErrDataFolderChars"),
                 QStringLiteral("The data folder must not contain the characters @ and ?:")) +
               QLatin1Char(' ') + state_.dataFolder,
           MsgCritical, LngOr(QStringLiteral("/Error/ErrorGeneral"), QStringLiteral("Error")));
    WriteStatus(StatusEvent::SetupFailed);
    shutdown_.EndProgramFromLoad(false);
    return false;
  }

  PbCore& core = PbCore::Instance();
  const int32_t result = core.PBCORE_Setup(BuildSetupString(g.InterfaceDllName, state_.dataFolder, state_.commandLine));
  if (result == PBCORE_ERR_ENGINE_EXCEPTION) {
    // The binding has taken the fatal path already.
    shutdown_.EndProgramFromLoad(false);
    return false;
  }
  if (result < 0) {
    if (result == PBCORE_ERR_LIBRARY_NOT_FOUND) {
      const LibraryNotLoaded missing = MissingLibrary(g.InterfaceDllName);
      const QString cr(QChar(13));
      MsgBox(LngText("/Error/ErrLibraryNotFound") + QLatin1Char(' ') + missing.name +
                 (missing.reason.isEmpty() ? QString() : cr + cr + missing.reason),
             MsgCritical, g.InterfaceDllName);
    } else if (result == PBCORE_ERR_LIBRARY_FUNCTION) {
      MsgBox(LngText("/Error/ErrLibraryFunctionNotFound") + QLatin1Char(' '), MsgCritical, QStringLiteral(" "));
    } else {
      MsgBox(LngText("/Error/ErrPBCORESetup"), MsgInformation, LngText("/Error/ErrorGeneral"));
    }
    WriteStatus(StatusEvent::SetupFailed);
    ErrorRuntimeDLL(result, QStringLiteral("PBCORE_Setup"));
    shutdown_.EndProgramFromLoad(false);
    return false;
  }
  if (core.TransferLength() >= 0) g.EngineVersion = core.TransferText();
  return true;
}

bool MainWindowStartup::SetWindowSettingsAndToolbar() {
  AppGlobals& g = Globals();
  TestAllPicturePaths(main_.AppPath);

  main_.LogoPath = main_.AppPath + RequireSetting(QStringLiteral("LogoBitmap"));
  main_.setWindowIcon(QIcon(RequirePicture(main_.LogoPath)));

  g.MaxMasters = MaxMastersFromSetting(RequireSetting(QStringLiteral("MaxMaster")));

  const auto hotStandby = RootSetting(QStringLiteral("HotStandbyEn"));
  if (!hotStandby) throw LoadFailure{91, QStringLiteral("Settings key missing: /TRELLAN/HotStandbyEn")};
  g.HotStandbyEnabled = RequireInt16(LeadingNumber(*hotStandby), QStringLiteral("HotStandbyEn")) != 0;

  g.BigIconHandle = QIcon(RequirePicture(main_.AppPath + RequireSetting(QStringLiteral("BigIcon"))));

  g.AppTitle = RequireSetting(QStringLiteral("TrellanTitel")) + QLatin1Char(' ');
  main_.setWindowTitle(g.AppTitle);
  // The main window stands for the program in the task bar; it carries the
  // big icon through the application's icon.
  QApplication::setWindowIcon(g.BigIconHandle);

  for (size_t i = 0; i < state_.toolbarImages.size(); ++i) {
    state_.toolbarImages[i] =
        QIcon(RequirePicture(main_.IconPath + RequireSetting(QString::fromLatin1(kToolbarPictureKeys[i]))));
  }

  main_.Toolbar->clear();
  state_.toolbarButtons.fill(nullptr);
  const struct {
    int image;  // 0: separator
    const char* description;
    bool enabled;
  } buttons[9] = {{1, "New", true},   {2, "Open", true},      {3, "Save", false},
                  {0, nullptr, true}, {4, "Print", false},    {5, "PrintPreview", false},
                  {0, nullptr, true}, {6, "Download", false}, {8, "MonitorModify", false}};
  for (size_t i = 0; i < 9; ++i) {
    QAction* button = nullptr;
    if (buttons[i].image == 0) {
      button = main_.Toolbar->addSeparator();
    } else {
      button = main_.Toolbar->addAction(main_.ToolbarImage(buttons[i].image), QString());
      button->setData(QString::fromLatin1(buttons[i].description));
      button->setObjectName(QStringLiteral("Toolbar_") + QString::fromLatin1(buttons[i].description));
    }
    state_.toolbarButtons[i] = button;
  }
  state_.toolbarButtons[8]->setCheckable(true);
  state_.toolbarButtons[8]->setChecked(false);
  for (size_t i = 0; i < 9; ++i) state_.toolbarButtons[i]->setEnabled(buttons[i].enabled);

  main_.FillMenu(g.LanguageName);
  RefreshRecentFileMenu(&main_);
  main_.MonitorModify = false;
  return true;
}

bool MainWindowStartup::SetCatalogPanel() {
  QStringList keys = {QStringLiteral("TVProfibus"),     QStringLiteral("TVProfibusSel"),
                      QStringLiteral("TVProfibus"),     QStringLiteral("TVProfibusSel"),
                      QStringLiteral("TVModule"),       QStringLiteral("TVModuleSel"),
                      QStringLiteral("TVFolder"),       QStringLiteral("TVFolderSel"),
                      QStringLiteral("TVFerrixMaster"), QStringLiteral("TVFerrixMasterSel")};
  for (const QString& family : DeviceFamilyWords()) {
    keys << QStringLiteral("TV") + family << QStringLiteral("TV") + family + QStringLiteral("Sel");
  }
  for (size_t i = 0; i < state_.gsdImages.size(); ++i) {
    state_.gsdImages[i] = QIcon(RequirePicture(main_.IconPath + RequireSetting(keys[static_cast<qsizetype>(i)])));
  }

  // Nodes are renamed by the program only; the tree is a drag source for the
  // bus views and takes no drops.
  main_.GSDTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  main_.GSDTreeView->setRootIsDecorated(true);
  main_.GSDTreeView->setIndentation(19);
  main_.GSDTreeView->setIconSize(QSize(16, 16));
  main_.GSDTreeView->setDragEnabled(true);
  main_.GSDTreeView->setDragDropMode(QAbstractItemView::DragOnly);
  main_.GSDTreeView->setAcceptDrops(false);

  main_.InitializeTreeView(main_.GSDPath);
  ShowCatalogFolderLabel();
  return true;
}

void MainWindowStartup::ShowCatalogFolderLabel() {
  if (main_.lblGSDPath == nullptr) return;
  main_.lblGSDPath->setToolTip(PlainToolTip(main_.GSDPath));
  SetPlainText(main_.lblGSDPath,
               main_.GSDPath.isEmpty() ? QString() : CatalogFolderCaption(main_.StrGSDPath, main_.GSDPath));
}

void MainWindowStartup::OpenCommandLineProject() {
  if (state_.commandLine.text.isEmpty() || main_.ProjectToOpen.isEmpty()) return;
  const bool exists = TestPicturePath(main_.ProjectToOpen);
  if (exists) {
    const CommandLineProjectShowing showing(main_, QFileInfo(main_.ProjectToOpen).fileName());
    const StartupLoadProgress progress;
    main_.OpenProjectWithPath(main_.ProjectToOpen);
  } else {
    const QString fileName = QFileInfo(main_.ProjectToOpen).fileName();
    if (fileName.toUpper().contains(QLatin1String(".XML"))) {
      ShowBeforeNewProject(fileName.left(fileName.size() - 4));
      main_.MenuFileNew_Click();
      // The new project is saved under that name, its folder made first.
      TheOpenProject().NamedOnCommandLine(main_.ProjectToOpen);
      RefreshRecentFileMenu(&main_);
      WriteStatus(StatusEvent::ProjectOpened);
    }
  }
  if (exists && state_.commandLine.FieldCount() >= 3) {
    ApplyCommandLineOffset(1, PBMASTER_DPR_OFFSET_INPUT, static_cast<int32_t>(StatusEvent::CommandField1Refused));
    ApplyCommandLineOffset(2, PBMASTER_DPR_OFFSET_OUTPUT, static_cast<int32_t>(StatusEvent::CommandField2Refused));
  }
}

void MainWindowStartup::ShowBeforeNewProject(const QString& name) {
  // File > New fits the new view into the frame's client area, which has its
  // size only once the window is laid out: shown first, the view of a new
  // command-line project opens as large as File > New makes it later on.
  main_.setWindowTitle(ProjectCaptionText(name));
  main_.show();
  if (main_.isVisible()) LetWindowDraw(main_);
}

void MainWindowStartup::ApplyCommandLineOffset(int field, int32_t property, int32_t refusedEvent) {
  const QString text = state_.commandLine.Field(field);
  if (text.isEmpty()) return;
  const double value = LeadingNumber(text);
  bool refused = value < 0 || value > 500000;
  if (!refused) refused = PbCore::Instance().PBCORE_GetSetMasterProperty(1, property, PBCORE_PROPERTY_SET, text) < 0;
  if (refused) WriteStatus(static_cast<StatusEvent>(refusedEvent));
}
