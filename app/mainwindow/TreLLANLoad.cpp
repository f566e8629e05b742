// The main window's load step: the order of the start and its groups of steps.
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

#include <filesystem>

#include "project/ProjectWorkflow.h"
#include "mainwindow/StartupValues.h"
#include "mainwindow/TreLLAN.h"
#include "services/AppGlobals.h"
#include "services/Conversions.h"
#include "services/ErrorDef.h"
#include "services/GsdFolders.h"
#include "services/Languages.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/Pictures.h"
#include "services/Registry.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"

namespace {

// A failure that no step handles itself: it stops the load step, which then
// names it in one message and ends the program.
struct LoadFailure {
  // Shown in front of the description, as in "Error: 53 File not found: " followed by the path.
  int number;
  QString description;
};

// Only a missing key is a failure. A key with an empty text is handed back as it is, so a caller
// for which empty matters must test it, as SetFoldersAndFiles does with MasterGSDName.
QString RequireSetting(const QString& name) {
  if (auto text = Setting(name)) return *text;
  throw LoadFailure{91, QStringLiteral("Settings key missing: /TRELLAN/MENU/STANDARD/") + name};
}

// The pixmap is also null when the file exists but cannot be read as a picture, so a damaged
// picture stops the start just as a missing one does.
QPixmap RequirePicture(const QString& path) {
  QPixmap picture(path);
  if (picture.isNull()) throw LoadFailure{53, QStringLiteral("File not found: ") + path};
  return picture;
}

// The second argument names the setting in the message, as in "Overflow: HotStandbyEn".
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
  // QFile::copy does not overwrite, so a temporary file left by an interrupted run would make each
  // later copy fail.
  QFile::remove(temporary);
  if (!QFile::copy(source, temporary)) {
    QFile::remove(temporary);
    return;
  }
  std::error_code error;
  // This rename replaces an existing target, which QFile::rename would refuse to do. With the
  // error code it reports a failure without throwing; the old target then stays and only the
  // temporary file is removed.
  std::filesystem::rename(QFile::encodeName(temporary).toStdString(), QFile::encodeName(target).toStdString(), error);
  if (error) QFile::remove(temporary);
}

// The order fixes the picture numbers: index 0 is picture 1, and the last two are pictures 7 and
// 8, between which ShowMonitorState chooses. A new key in the middle would shift the numbers used
// there and in the button table.
const char* const kToolbarPictureKeys[8] = {
    "TBBNew",          "TBBOpen",     "TBBSave",          "TBBPrint",
    "TBBPrintPreview", "TBBDownload", "TBBMonitorModify", "TBBNotMonitorModify"};

}  // namespace

void TreLLAN::setVisible(bool visible) {
  // The load step runs at the first showing, before the window appears; when
  // it ends the program the window is never shown.
  if (visible && !loadStarted_) {
    // Set before the load step runs, so that another showing during the step, for instance while a
    // message box is open, does not start it a second time.
    loadStarted_ = true;
    if (!MDIForm_Load()) return;
  }
  // Stops later showings too, when the load step is no longer entered but the program is already
  // ending.
  if (visible && ending_) return;
  QMainWindow::setVisible(visible);
}

// There are two ways to fail. A step that returns false has already called EndProgramFromLoad
// itself, so nothing more is done for it; a thrown LoadFailure gets its message and the end of the
// program here. A new step must follow one of the two, or the window would stay hidden while the
// program runs on.
bool TreLLAN::MDIForm_Load() {
  try {
    if (!LoadSteps()) return false;
    loadCompleted_ = true;
    return true;
  } catch (const LoadFailure& failure) {
    MsgBox(QStringLiteral("Error: ") + QString::number(failure.number) + QLatin1Char(' ') + failure.description,
           MsgCritical, QStringLiteral(" Trellan.MDIForm_Load"));
    EndProgramFromLoad(true);
    return false;
  }
}

bool TreLLAN::LoadSteps() {
  AppGlobals& g = Globals();
  ProjectValues& project = ProjectGlobals();

  // Values that hold before anything else.
  ProjectToOpen.clear();
  ExistingGSDPath = 0;
  project.ConfigDownloaded = false;
  OpenProject = false;
  g.DownloadRunning = 0;
  ProjectFileToReopen.clear();
  g.MaxSlaves = 125;
  // This value and the next hold when the program starts without arguments. ReadCommandLine
  // overwrites both otherwise, so they must be set before it.
  g.CmdHotStandby = -1;
  g.CmdSwitchoverTime = 300;

  if (!ReadCommandLine()) return false;
  // Before any file is copied or any status is written: a second instance
  // leaves the first one's files and status word alone.
  if (PreviousInstanceRefused()) return false;
  if (!ProjectFileTest()) return false;

  project.ProjectLoading = false;
  TreeViewInitialized = false;

  // Later steps build on this one: the language step reads XmlPath, the engine set-up needs
  // dataFolder_, and the toolbar and the catalog panel take their pictures from IconPath.
  if (!SetFoldersAndFiles()) return false;
  SetRunDefaults();
  if (!SetLanguageAndViewOptions()) return false;
  if (!SetupEngine()) return false;
  if (!SetWindowSettingsAndToolbar()) return false;
  if (!SetCatalogPanel()) return false;
  OpenCommandLineProject();

  setWindowState(Qt::WindowNoState);
  // A refused offset or a failed open of the command-line project stays in
  // the status word for the hosting program to read.
  const uint32_t status = ReadRegistryKey(QStringLiteral("Status"), RegNumber).toUInt();
  if ((status & 0x4) == 0) WriteStatus(StatusEvent::ProjectOpened);
  return true;
}

bool TreLLAN::ReadCommandLine() {
  AppGlobals& g = Globals();
  commandLine_ = ParseCommandLine(ProgramCommandLineText());
  // The failure text is a number, a blank and a description. "6 Overflow in field" would split
  // into 6 and "Overflow in field", since only the first blank separates.
  if (!commandLine_.failure.isEmpty()) {
    const QString description = commandLine_.failure.section(QLatin1Char(' '), 1);
    throw LoadFailure{commandLine_.failure.section(QLatin1Char(' '), 0, 0).toInt(), description};
  }
  // Without arguments the defaults from LoadSteps stay and ProjectToOpen remains empty, so the
  // later project steps have nothing to do.
  if (commandLine_.text.isEmpty()) return true;
  ProjectToOpen = commandLine_.ProjectToOpen;
  // Replaced only if the command line gave a variant; the three values below are taken over in
  // either case.
  if (commandLine_.OemVariant) g.OemVariant = *commandLine_.OemVariant;
  g.CmdHotStandby = commandLine_.CmdHotStandby;
  g.CmdSwitchoverTime = commandLine_.CmdSwitchoverTime;
  g.CmdMonitorMode = commandLine_.CmdMonitorMode;
  return true;
}

bool TreLLAN::PreviousInstanceRefused() {
  // Variant 1 skips the test, so several instances may run side by side. The value can come from
  // the command line, which must therefore be read first.
  if (Globals().OemVariant == 1) return false;
  if (!PreviousInstanceRunning()) return false;
  QString title;
  // Setting is used here and not RequireSetting, so a missing title only shortens the message and
  // does not turn into a load failure.
  if (const auto text = Setting(QStringLiteral("TrellanTitel"))) title = *text + QLatin1Char(' ');
  MsgBox(title + QStringLiteral(" is running."), MsgOkOnly);
  EndProgramFromLoad(false);
  return true;
}

bool TreLLAN::ProjectFileTest() {
  if (ProjectToOpen.isEmpty()) return true;
  ProjectExists = TestPicturePath(ProjectToOpen);
  if (ProjectExists) return true;
  const QString fileName = QFileInfo(ProjectToOpen).fileName().toUpper();
  // A missing project file is accepted if its name holds ".XML" in any mix of case, because
  // OpenCommandLineProject then starts a new project under that path. A missing "plant.xml" goes
  // on, while a missing "plant.dat" writes OpenFailed and ends the program.
  if (fileName.contains(QLatin1String(".XML"))) return true;
  ProjectGlobals().ProjectLoading = false;
  ProjectGlobals().ProjectPath.clear();
  WriteStatus(StatusEvent::OpenFailed);
  EndProgramFromLoad(true);
  return false;
}

bool TreLLAN::SetFoldersAndFiles() {
  const QString programFolder = ProgramFolder();
  // The log in the program folder is removed at the start; if there is none, the call just returns
  // false, which is ignored.
  QFile::remove(programFolder + QStringLiteral("/TrellanLogFile.log"));

  AppPath = programFolder;
  IconPath = AppPath;
  XmlPath = AppPath + QStringLiteral("/XML");
  SystemGSDPath = AppPath + QStringLiteral("/GSD");
  SystemBitmapPath = AppPath + QStringLiteral("/Bitmap");

  dataFolder_ = CreateDeafultProjectFolder();
  if (dataFolder_.isEmpty()) throw LoadFailure{76, QStringLiteral("Path not found: the data folder cannot be created")};
  QString data = dataFolder_;
  // The paths built below use forward slashes, while dataFolder_ keeps the form it came in for the
  // engine's set-up text: "C:\Data" leads to "C:/Data/GSD" here.
  data.replace(QLatin1Char('\\'), QLatin1Char('/'));
  DefaultSavePath = data + QStringLiteral("/projects");
  GSDPath = data + QStringLiteral("/GSD");
  TrellanBitmapPath = MoveBitmapDirectory(GSDPath);
  Globals().UserGSDPath = GSDPath;

  // The user's folder is filled before SetCatalogPanel reads it into the tree. The master file is
  // refreshed after this call, so the fresh copy wins over whatever the call left there.
  CopyGSDFilesInUserGSDPath(QString(), QString(), GSDPath, SystemGSDPath);
  CopyBitmapFilesInUserGSDPath(TrellanBitmapPath, SystemBitmapPath);

  // The master module's GSD file always comes fresh from the program folder.
  const QString masterGsd = RequireSetting(QStringLiteral("MasterGSDName"));
  // Only a plain file name is accepted, so that source and target lie directly in the two GSD
  // folders. An empty setting, a name with a slash or ".." skips the refresh and leaves the
  // present file alone.
  if (!masterGsd.isEmpty() && !masterGsd.contains(QLatin1Char('/')) && !masterGsd.contains(QLatin1Char('\\')) &&
      masterGsd != QLatin1String("..")) {
    RefreshFileFrom(SystemGSDPath + QLatin1Char('/') + masterGsd, GSDPath + QLatin1Char('/') + masterGsd);
  }
  return true;
}

void TreLLAN::SetRunDefaults() {
  Sel_Toolbar = true;
  Sel_Statusbar = true;
  Sel_DeviceCatalog = true;
  Sel_ArrangeIcons = true;
  // This replaces the result of ProjectFileTest, which is why OpenCommandLineProject looks for the
  // file again.
  ProjectExists = true;
  ProjectGlobals().ProjectPath.clear();
  ZaehlerPBNo = 0;
  ProjectIsReadOnly = false;
}

bool TreLLAN::SetLanguageAndViewOptions() {
  if (GetNumberOfLanguages(XmlPath + QStringLiteral("/Language")) == 0) {
    EndProgramFromLoad(true);
    return false;
  }
  SetLanguageToMenu(*this);

  QString language = ReadRegistryKey(QStringLiteral("LanguageSetting"), RegText).toString();
  // On a first start the system's language is taken and stored. Later starts then find a value and
  // keep it, even if the system's language has changed since.
  if (language.isEmpty()) {
    language = GetSystemLocalInfo(kLocaleEnglishLanguage);
    WriteRegistryKey(QStringLiteral("LanguageSetting"), language, RegText);
  }
  // With "German" stored, the choice is "German.xml" if that file exists, else "English.xml". The
  // fallback leaves the stored value as it is.
  const QString wanted = TestPicturePath(XmlPath + QStringLiteral("/Language/") + language + QStringLiteral(".xml"))
                             ? language + QStringLiteral(".xml")
                             : QStringLiteral("English.xml");
  for (int n = 1; n <= kLanguageEntries; ++n) {
    QString fileName = LanguageList()[static_cast<size_t>(n - 1)].FileName;
    // Leading blanks in the first entry's file name would make the comparison below fail, so they
    // are dropped from the local copy.
    if (n == 1) {
      while (fileName.startsWith(QLatin1Char(' '))) fileName.remove(0, 1);
    }
    // If no entry matches, the loop ends without a choice and the start goes on.
    if (fileName == wanted) {
      MenuOptionLanguage_Click(n);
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
  preset(MenuViewToolbar, "Toolbar");
  MenuViewToolbar_Click();
  preset(MenuViewStatusbar, "Statusbar");
  MenuViewStatusbar_Click();
  preset(MenuViewDeviceCatalog, "DeviceCatalog");
  WriteStatus(StatusEvent::Start);
  MenuViewDeviceCatalog_Click();
  return true;
}

bool TreLLAN::SetupEngine() {
  AppGlobals& g = Globals();
  // The set-up text separates its parts with "?" and "@"; a data folder that
  // holds either would be read as other parts by the engine.
  if (!DataFolderUsableInSetup(dataFolder_)) {
    MsgBox(LngOr(QStringLiteral("/Error/ErrDataFolderChars"),
                 QStringLiteral("The data folder must not contain the characters @ and ?:")) +
               QLatin1Char(' ') + dataFolder_,
           MsgCritical, LngOr(QStringLiteral("/Error/ErrorGeneral"), QStringLiteral("Error")));
    WriteStatus(StatusEvent::SetupFailed);
    EndProgramFromLoad(false);
    return false;
  }

  PbCore& core = PbCore::Instance();
  const int32_t result = core.PBCORE_Setup(BuildSetupString(g.InterfaceDllName, dataFolder_, commandLine_));
  // This case has its own branch so that no second message appears and no SetupFailed status is
  // written here.
  if (result == PBCORE_ERR_ENGINE_EXCEPTION) {
    // The binding has taken the fatal path already.
    EndProgramFromLoad(false);
    return false;
  }
  // Zero and positive results count as success. The failures differ only in their message; all of
  // them then write the status, go through ErrorRuntimeDLL and end the program.
  if (result < 0) {
    if (result == PBCORE_ERR_LIBRARY_NOT_FOUND) {
      MsgBox(LngText("/Error/ErrLibraryNotFound") + QLatin1Char(' '), MsgCritical, g.InterfaceDllName);
    } else if (result == PBCORE_ERR_LIBRARY_FUNCTION) {
      MsgBox(LngText("/Error/ErrLibraryFunctionNotFound") + QLatin1Char(' '), MsgCritical, QStringLiteral(" "));
    } else {
      MsgBox(LngText("/Error/ErrPBCORESetup"), MsgInformation, LngText("/Error/ErrorGeneral"));
    }
    WriteStatus(StatusEvent::SetupFailed);
    ErrorRuntimeDLL(result, QStringLiteral("PBCORE_Setup"));
    EndProgramFromLoad(false);
    return false;
  }
  // With a negative length no text is fetched and EngineVersion keeps its former value.
  if (core.TransferLength() >= 0) g.EngineVersion = core.TransferText();
  return true;
}

bool TreLLAN::SetWindowSettingsAndToolbar() {
  AppGlobals& g = Globals();
  TestAllPicturePaths(AppPath);

  // The folder and the setting are joined without a separator, so the setting must begin with one:
  // "/opt/app" and "/Logo.bmp" give "/opt/app/Logo.bmp". The same holds for the big icon and for
  // the toolbar and catalog pictures.
  LogoPath = AppPath + RequireSetting(QStringLiteral("LogoBitmap"));
  setWindowIcon(QIcon(RequirePicture(LogoPath)));

  g.MaxMasters = MaxMastersFromSetting(RequireSetting(QStringLiteral("MaxMaster")));

  const auto hotStandby = RootSetting(QStringLiteral("HotStandbyEn"));
  if (!hotStandby) throw LoadFailure{91, QStringLiteral("Settings key missing: /TRELLAN/HotStandbyEn")};
  // The text becomes a number first and then a flag: "1" enables hot standby, "0" does not, and a
  // number outside the 16-bit range stops the start.
  g.HotStandbyEnabled = RequireInt16(LeadingNumber(*hotStandby), QStringLiteral("HotStandbyEn")) != 0;

  g.BigIconHandle = QIcon(RequirePicture(AppPath + RequireSetting(QStringLiteral("BigIcon"))));

  // The blank at the end is part of the title: OpenCommandLineProject appends "- " and the project
  // name directly to it.
  g.AppTitle = RequireSetting(QStringLiteral("TrellanTitel")) + QLatin1Char(' ');
  setWindowTitle(g.AppTitle);
  // The main window stands for the program in the task bar; it carries the
  // big icon through the application's icon.
  QApplication::setWindowIcon(g.BigIconHandle);

  // The pictures must be loaded before the buttons are built, because ToolbarImage supplies them
  // there.
  for (size_t i = 0; i < toolbarImages_.size(); ++i) {
    toolbarImages_[i] = QIcon(RequirePicture(IconPath + RequireSetting(QString::fromLatin1(kToolbarPictureKeys[i]))));
  }

  Toolbar->clear();
  // The cleared toolbar no longer holds the former buttons, so the pointers to them are dropped
  // along with it.
  toolbarButtons_.fill(nullptr);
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
      button = Toolbar->addSeparator();
    } else {
      // The button gets no text of its own; FillMenu below supplies the tool tip, so it has to run
      // after this loop.
      button = Toolbar->addAction(ToolbarImage(buttons[i].image), QString());
      button->setData(QString::fromLatin1(buttons[i].description));
      button->setObjectName(QStringLiteral("Toolbar_") + QString::fromLatin1(buttons[i].description));
    }
    toolbarButtons_[i] = button;
  }
  // Index 8 is position 9, the monitor button. It must be checkable, or setChecked in
  // ShowMonitorState would have no effect.
  toolbarButtons_[8]->setCheckable(true);
  toolbarButtons_[8]->setChecked(false);
  // Save, Print, Print Preview, Download and Monitor start disabled, as no project is open yet.
  for (size_t i = 0; i < 9; ++i) toolbarButtons_[i]->setEnabled(buttons[i].enabled);

  FillMenu(g.LanguageName);
  RefreshRecentFileMenu(this);
  MonitorModify = false;
  return true;
}

bool TreLLAN::SetCatalogPanel() {
  // The place in this list fixes the picture number, so the repeated TVProfibus pair must stay: it
  // fills pictures 3 and 4, and without it all later numbers would move down by two.
  QStringList keys = {QStringLiteral("TVProfibus"),     QStringLiteral("TVProfibusSel"),
                      QStringLiteral("TVProfibus"),     QStringLiteral("TVProfibusSel"),
                      QStringLiteral("TVModule"),       QStringLiteral("TVModuleSel"),
                      QStringLiteral("TVFolder"),       QStringLiteral("TVFolderSel"),
                      QStringLiteral("TVFerrixMaster"), QStringLiteral("TVFerrixMasterSel")};
  for (const QString& family : DeviceFamilyWords()) {
    keys << QStringLiteral("TV") + family << QStringLiteral("TV") + family + QStringLiteral("Sel");
  }
  // The loop runs over the picture array and not over the keys, so there must be a key for each
  // picture. Ten fixed keys and two per family make 36 with 13 families; with fewer, the index
  // would pass the end of the list.
  for (size_t i = 0; i < gsdImages_.size(); ++i) {
    gsdImages_[i] = QIcon(RequirePicture(IconPath + RequireSetting(keys[static_cast<qsizetype>(i)])));
  }

  // Nodes are renamed by the program only; the tree is a drag source for the
  // bus views and takes no drops.
  GSDTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  GSDTreeView->setRootIsDecorated(true);
  GSDTreeView->setIndentation(19);
  GSDTreeView->setIconSize(QSize(16, 16));
  GSDTreeView->setDragEnabled(true);
  GSDTreeView->setDragDropMode(QAbstractItemView::DragOnly);
  GSDTreeView->setAcceptDrops(false);

  // Runs after the pictures are loaded, so that GSDImage can supply them to the nodes. The result
  // is not used: the start goes on with whatever the tree holds.
  InitializeTreeView(GSDPath);
  ShowCatalogFolderLabel();
  return true;
}

void TreLLAN::ShowCatalogFolderLabel() {
  if (lblGSDPath == nullptr) return;
  // The tool tip carries the full folder, whatever form CatalogFolderCaption gives the visible
  // text.
  lblGSDPath->setToolTip(GSDPath);
  lblGSDPath->setText(GSDPath.isEmpty() ? QString() : CatalogFolderCaption(StrGSDPath, GSDPath));
}

void TreLLAN::OpenCommandLineProject() {
  if (commandLine_.text.isEmpty() || ProjectToOpen.isEmpty()) return;
  // Tested anew, because SetRunDefaults has set the flag to true regardless of the file.
  ProjectExists = TestPicturePath(ProjectToOpen);
  if (ProjectExists) {
    OpenProjectWithPath(ProjectToOpen);
  } else {
    const QString fileName = QFileInfo(ProjectToOpen).fileName();
    if (fileName.toUpper().contains(QLatin1String(".XML"))) {
      // Cuts the four characters of the extension: "plant.xml" becomes "plant".
      const QString name = fileName.left(fileName.size() - 4);
      ProjectGlobals().ProjectPath = ProjectToOpen;
      MenuFileNew_Click();
      ProjectIsReadOnly = false;
      // Set after MenuFileNew_Click, so that the caption ends with the name from the command line
      // and not with one given to a new project.
      setWindowTitle(Globals().AppTitle + QStringLiteral("- ") + name);
      RefreshRecentFileMenu(this);
      WriteStatus(StatusEvent::ProjectOpened);
    }
  }
  // ProjectExists is still false when a new project was started above, so the offsets go only to a
  // project file that was there. With fewer than three fields neither offset is applied.
  if (ProjectExists && commandLine_.FieldCount() >= 3) {
    ApplyCommandLineOffset(1, PBMASTER_DPR_OFFSET_INPUT, static_cast<int32_t>(StatusEvent::CommandField1Refused));
    ApplyCommandLineOffset(2, PBMASTER_DPR_OFFSET_OUTPUT, static_cast<int32_t>(StatusEvent::CommandField2Refused));
  }
}

void TreLLAN::ApplyCommandLineOffset(int field, int32_t property, int32_t refusedEvent) {
  const QString text = commandLine_.Field(field);
  // An empty field means no wish: the master's property stays as it is and no refusal is reported.
  if (text.isEmpty()) return;
  const double value = LeadingNumber(text);
  // Both limits are allowed: 500000 goes on to the engine, while 500001 and -1 are refused without
  // asking it. The engine gets the original text, not the number read from it, and can still
  // refuse with a negative result.
  bool refused = value < 0 || value > 500000;
  if (!refused) refused = PbCore::Instance().PBCORE_GetSetMasterProperty(1, property, PBCORE_PROPERTY_SET, text) < 0;
  if (refused) WriteStatus(static_cast<StatusEvent>(refusedEvent));
}
