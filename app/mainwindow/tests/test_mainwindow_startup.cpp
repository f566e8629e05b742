// The main window's load step against the built engine: a normal first start,
// its status words, folders, language and view options, toolbar and catalog
// panel, and each way the start ends early.
#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

#include "MainWindowFixture.h"
#include "busview/BusViewForm.h"
#include "project/ProjectLoading.h"
#include "services/Pictures.h"

namespace {

// A window inside the frame with a menu bar of its own, as a bus view has.
class ViewWithMenus : public QWidget, public MdiMenuProvider {
 public:
  ViewWithMenus() {
    auto* menu = new QMenu(QStringLiteral("View's file menu"), this);
    shortcut = menu->addAction(QStringLiteral("Download"));
    shortcut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    menus = {menu};
  }
  QList<QMenu*> MdiMenus() const override { return menus; }
  QList<QMenu*> menus;
  QAction* shortcut = nullptr;
};

QStringList MenuBarTitles(QMainWindow* window) {
  QStringList titles;
  for (QAction* action : window->menuBar()->actions()) titles << action->text();
  return titles;
}

}  // namespace

class MainWindowStartupTest : public QObject {
  Q_OBJECT

  std::unique_ptr<MainWindowFixture> fx_;

 private slots:
  void init() { fx_ = std::make_unique<MainWindowFixture>(); }
  void cleanup() {
    fx_.reset();
    SetBusViewFactory(nullptr);
    SetLoadedBusViewBuilder(nullptr);
  }

  void firstStartAsANewUserSeesIt() {
    // A status word left with error bits by an earlier run is cleared by the
    // start's 0 before its final 1.
    fx_->SetValue("Status", 0x304u, RegNumber);
    TreLLAN* window = fx_->Start();
    QVERIFY(window != nullptr);
    QVERIFY(window->LoadCompleted());
    QVERIFY(window->isVisible());
    QCOMPARE(fx_->boxes->shown.size(), 0);
    QCOMPARE(fx_->Status(), 1u);
    QVERIFY(fx_->quits.isEmpty());

    // The language of a system without one is English, stored by its entry.
    QCOMPARE(fx_->Value("LanguageSetting"), QStringLiteral("English"));
    QCOMPARE(Globals().LanguageName, QStringLiteral("English"));
    QCOMPARE(int(window->Actual_Language()), 1);
    QVERIFY(window->LanguageMenuEntry(1)->isChecked());
    QCOMPARE(window->MenuFile->title(), QStringLiteral("&Project"));
    QCOMPARE(window->MenuFileOpen->text(), QStringLiteral("&Open..."));
    QCOMPARE(window->MenuOption->title(), QStringLiteral("&Options"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Ferrix Trellan "));
    QCOMPARE(Globals().AppTitle, QStringLiteral("Ferrix Trellan "));
    QVERIFY(!Globals().EngineVersion.isEmpty());
    QCOMPARE(int(Globals().MaxMasters), 16);
    QVERIFY(Globals().HotStandbyEnabled);

    // All three view parts shown and stored.
    QVERIFY(window->Toolbar->isVisible());
    QVERIFY(window->StatusBar->isVisible());
    QVERIFY(window->GSDPicture->isVisible());
    QCOMPARE(fx_->Value("Toolbar"), QStringLiteral("true"));
    QCOMPARE(fx_->Value("Statusbar"), QStringLiteral("true"));
    QCOMPARE(fx_->Value("DeviceCatalog"), QStringLiteral("true"));
    QVERIFY(window->Sel_Toolbar && window->Sel_Statusbar && window->Sel_DeviceCatalog && window->Sel_ArrangeIcons);

    // No recent files yet: their entries and separators are hidden.
    for (QAction* entry : window->MenuFileLastFile) QVERIFY(!entry->isVisible());
    QVERIFY(!window->MenuFileLine3->isVisible());
  }

  void foldersAndFilesOfTheStart() {
    const QString data = fx_->DataFolder();
    // A trace log of an earlier run, and a master GSD file edited by the user.
    fx_->folder.Write(QStringLiteral("TrellanLogFile.log"), "old trace");
    QDir().mkpath(data + QStringLiteral("/GSD"));
    QFile edited(data + QStringLiteral("/GSD/ZEPF0A1C.GSD"));
    QVERIFY(edited.open(QIODevice::WriteOnly));
    edited.write("edited by hand");
    edited.close();

    TreLLAN* window = fx_->Start();
    QVERIFY(window && window->LoadCompleted());
    QCOMPARE(window->AppPath, fx_->folder.Path());
    QCOMPARE(window->IconPath, window->AppPath);
    QCOMPARE(window->XmlPath, window->AppPath + QStringLiteral("/XML"));
    QCOMPARE(window->SystemGSDPath, window->AppPath + QStringLiteral("/GSD"));
    QCOMPARE(window->SystemBitmapPath, window->AppPath + QStringLiteral("/Bitmap"));
    QCOMPARE(TheOpenProject().SaveFolder(), data + QStringLiteral("/projects"));
    QCOMPARE(window->GSDPath, data + QStringLiteral("/GSD"));
    QCOMPARE(window->TrellanBitmapPath, data + QStringLiteral("/GSD/Bitmap"));
    QCOMPARE(Globals().UserGSDPath, window->GSDPath);
    QVERIFY(QFileInfo(data + QStringLiteral("/projects")).isDir());
    QVERIFY(QFileInfo(window->TrellanBitmapPath).isDir());
    QVERIFY(!QFileInfo::exists(fx_->ProgramPath(QStringLiteral("TrellanLogFile.log"))));

    // The catalog folder held a GSD file, so nothing else was copied; the
    // master module's file came fresh from the program folder.
    const QStringList catalog = QDir(window->GSDPath).entryList(QDir::Files);
    QCOMPARE(catalog, QStringList{QStringLiteral("ZEPF0A1C.GSD")});
    QFile master(data + QStringLiteral("/GSD/ZEPF0A1C.GSD"));
    QVERIFY(master.open(QIODevice::ReadOnly));
    QFile shipped(fx_->ProgramPath(QStringLiteral("GSD/ZEPF0A1C.GSD")));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QCOMPARE(master.readAll(), shipped.readAll());
  }

  void firstStartFillsAnEmptyCatalogFolder() {
    TreLLAN* window = fx_->Start();
    QVERIFY(window && window->LoadCompleted());
    QStringList shipped = QDir(window->SystemGSDPath).entryList(QDir::Files);
    QStringList copied = QDir(window->GSDPath).entryList(QDir::Files);
    QVERIFY(!shipped.isEmpty());
    QCOMPARE(copied, shipped);
  }

  void masterGsdMissingFromTheProgramKeepsTheUsersCopy() {
    const QString data = fx_->DataFolder();
    QDir().mkpath(data + QStringLiteral("/GSD"));
    QFile own(data + QStringLiteral("/GSD/ZEPF0A1C.GSD"));
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.write("the user's only copy");
    own.close();
    QVERIFY(QFile::remove(fx_->ProgramPath(QStringLiteral("GSD/ZEPF0A1C.GSD"))));

    TreLLAN* window = fx_->Start();
    QVERIFY(window && window->LoadCompleted());
    QVERIFY(own.open(QIODevice::ReadOnly));
    QCOMPARE(own.readAll(), QByteArray("the user's only copy"));
    QVERIFY(!QFileInfo::exists(data + QStringLiteral("/GSD/ZEPF0A1C.GSD.new")));
  }

  void toolbarAfterTheStart() {
    TreLLAN* window = fx_->Start();
    QVERIFY(window && window->LoadCompleted());
    QCOMPARE(window->Toolbar->actions().size(), 9);
    const bool enabled[9] = {true, true, false, true, false, false, true, false, false};
    const char* descriptions[9] = {"New", "Open", "Save", "", "Print", "PrintPreview", "", "Download", "MonitorModify"};
    for (int position = 1; position <= 9; ++position) {
      QAction* button = window->ToolbarButton(position);
      QCOMPARE(window->Toolbar->actions()[position - 1], button);
      QCOMPARE(button->isEnabled(), enabled[position - 1]);
      QCOMPARE(button->isSeparator(), position == 4 || position == 7);
      QCOMPARE(button->data().toString(), QString::fromLatin1(descriptions[position - 1]));
      QVERIFY(button->text().isEmpty());
    }
    // The monitor button is a two-state button showing the "not monitoring"
    // picture.
    QAction* monitor = window->ToolbarButton(9);
    QVERIFY(monitor->isCheckable());
    QVERIFY(!monitor->isChecked());
    QCOMPARE(monitor->icon().cacheKey(), window->ToolbarImage(8).cacheKey());
    QCOMPARE(window->ToolbarButton(1)->icon().cacheKey(), window->ToolbarImage(1).cacheKey());
    // Tool tips of the menu texts without "@" and dots; the monitor button's
    // and the download button's as they stand.
    QCOMPARE(window->ToolbarButton(2)->toolTip(), QStringLiteral("Open"));
    QCOMPARE(window->ToolbarButton(6)->toolTip(), QStringLiteral("Print preview"));
    QCOMPARE(window->ToolbarButton(8)->toolTip(), Lng(QStringLiteral("/DownLoadTitel")).value());
    QCOMPARE(window->ToolbarButton(9)->toolTip(), window->MonitorToolText1);
    QCOMPARE(window->ToolbarButton(4)->toolTip(), QString());
    QVERIFY(!window->MonitorModify);
  }

  void catalogPanelWithAnEmptyCatalogFolder() {
    // Nothing ships and nothing is installed: the tree holds its root only,
    // and the label still names the folder.
    QDir(fx_->ProgramPath(QStringLiteral("GSD"))).removeRecursively();
    TreLLAN* window = fx_->Start();
    QVERIFY(window && window->LoadCompleted());
    QVERIFY(QDir(window->GSDPath).entryList(QDir::Files).isEmpty());
    QVERIFY(window->TreeViewInitialized);
    QCOMPARE(window->GSDTreeView->topLevelItemCount(), 1);
    QCOMPARE(window->GSDTreeView->topLevelItem(0)->text(0), window->StrRootElement);
    QCOMPARE(window->GSDTreeView->topLevelItem(0)->childCount(), 0);
    QCOMPARE(window->lblGSDPath->toolTip(), window->GSDPath);
    const QStringList parts = window->GSDPath.split(QLatin1Char('/'));
    QCOMPARE(window->lblGSDPath->text(),
             window->StrGSDPath + QStringLiteral(".../") + parts[parts.size() - 2] + QStringLiteral("/GSD"));
    QCOMPARE(window->GSDTreeView->indentation(), 19);
    QCOMPARE(window->GSDTreeView->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(window->GSDTreeView->dragDropMode(), QAbstractItemView::DragOnly);
    for (int n = 1; n <= 36; ++n) QVERIFY2(!window->GSDImage(n).isNull(), qPrintable(QString::number(n)));
    QCOMPARE(window->GSDImage(3).cacheKey() == window->GSDImage(1).cacheKey(), false);
  }

  void storedViewOptionsAndLanguage() {
    fx_->SetValue("Toolbar", QStringLiteral("True"));
    fx_->SetValue("Statusbar", QStringLiteral("false"));
    fx_->SetValue("LanguageSetting", QStringLiteral("German"));
    TreLLAN* window = fx_->Start();
    QVERIFY(window && window->LoadCompleted());
    // Any text but "true" hides, and the toggle stores it in lower case.
    QVERIFY(!window->Toolbar->isVisible());
    QVERIFY(!window->Sel_Toolbar);
    QCOMPARE(fx_->Value("Toolbar"), QStringLiteral("false"));
    QVERIFY(!window->StatusBar->isVisible());
    QCOMPARE(fx_->Value("Statusbar"), QStringLiteral("false"));
    QVERIFY(window->GSDPicture->isVisible());
    QCOMPARE(fx_->Value("DeviceCatalog"), QStringLiteral("true"));
    // The stored language is chosen by its file name.
    QCOMPARE(Globals().LanguageName, QStringLiteral("German"));
    QCOMPARE(window->MenuFile->title(), GetLanguageText("German", "/TRELLAN/File"));
    QVERIFY(window->LanguageMenuEntry(window->Actual_Language())->isChecked());
    QCOMPARE(window->LanguageMenuEntry(window->Actual_Language())->text(),
             QStringLiteral("&") + GetLanguageText("German", "/TRELLAN/LanguageMenu"));
    // The View menu toggles persist.
    window->MenuViewToolbar->trigger();
    QVERIFY(window->Toolbar->isVisible());
    QCOMPARE(fx_->Value("Toolbar"), QStringLiteral("true"));
  }

  void unknownStoredLanguageFallsBackToEnglish() {
    fx_->SetValue("LanguageSetting", QStringLiteral("Klingon"));
    TreLLAN* window = fx_->Start();
    QVERIFY(window && window->LoadCompleted());
    QCOMPARE(Globals().LanguageName, QStringLiteral("English"));
    QCOMPARE(fx_->Value("LanguageSetting"), QStringLiteral("English"));
  }

  void emptyLanguageFolderEndsTheStart() {
    QDir(fx_->ProgramPath(QStringLiteral("XML/Language"))).removeRecursively();
    TreLLAN* window = fx_->Start();
    QVERIFY(window && !window->LoadCompleted());
    QVERIFY(!window->isVisible());
    QCOMPARE(fx_->quits.size(), 1);
    QCOMPARE(fx_->boxes->shown.size(), 0);
    // The shut-down records the end.
    QCOMPARE(fx_->Status(), 2u);
  }

  void missingProjectFileWithoutXmlEndsSilently() {
    fx_->SetValue("Status", 0x09u, RegNumber);
    TreLLAN* window = fx_->Start(fx_->folder.Path() + QStringLiteral("/missing.prj"));
    QVERIFY(window && !window->isVisible());
    QCOMPARE(fx_->boxes->shown.size(), 0);
    QCOMPARE(fx_->quits.size(), 1);
    // (0x09 And 0x1B) Or 0x204, then the end: (0x20D And 0x18) Or 2.
    QCOMPARE(fx_->Status(), 0x0Au);
    // Nothing was set up: no language chosen, no folder made.
    QVERIFY(Globals().LanguageName.isEmpty());
    QVERIFY(!QFileInfo::exists(fx_->DataFolder()));
  }

  void emptyProjectFileCountsAsMissing() {
    fx_->folder.Write(QStringLiteral("empty.prj"), QByteArray());
    TreLLAN* window = fx_->Start(fx_->folder.Path() + QStringLiteral("/empty.prj"));
    QVERIFY(window && !window->isVisible());
    QVERIFY(TheOpenProject().Path().isEmpty());
    QCOMPARE(fx_->quits.size(), 1);
  }

  void missingXmlProjectFileStartsANewProject() {
    const QString path = fx_->folder.Path() + QStringLiteral("/Plant.xml");
    TreLLAN* window = fx_->Start(path + QStringLiteral("@0@4096"));
    QVERIFY(window && window->LoadCompleted());
    QCOMPARE(TheOpenProject().Path(), path);
    QCOMPARE(window->windowTitle(), Globals().AppTitle + QStringLiteral("- Plant"));
    // Its file is still to be made: the first Save makes its folder.
    QVERIFY(!TheOpenProject().Exists());
    QVERIFY(!TheOpenProject().ReadOnly());
    QCOMPARE(fx_->Status(), 1u);
    // The offsets belong to an existing project only.
    QCOMPARE(fx_->boxes->shown.size(), 0);
  }

  void aNewCommandLineProjectOpensItsViewAsNewDoes() {
    InstallBusView();
    const QString path = fx_->folder.Path() + QStringLiteral("/newdir/newproj.xml");
    TreLLAN* window = fx_->Start(path);
    QVERIFY(window && window->LoadCompleted() && window->isVisible());
    QList<QMdiSubWindow*> frames = window->MdiArea->subWindowList();
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames[0]->widget()->windowTitle(), QStringLiteral("Master system 1"));
    const QSize atStart = frames[0]->size();
    // File > New on the running window: the next view of the new project,
    // made as the user gets it.
    window->Toolbar_ButtonClick(window->ToolbarButton(1));
    frames = window->MdiArea->subWindowList();
    QCOMPARE(frames.size(), 2);
    QCOMPARE(atStart, frames[1]->size());
    QVERIFY(window->MdiArea->viewport()->rect().contains(QRect(QPoint(0, 0), atStart)));
  }

  void failedOpenOfTheCommandLineProjectStaysInTheStatus() {
    // An existing file that is no project: the loader says why, the open
    // failure and the refused offset stay in the status word.
    fx_->folder.Write(QStringLiteral("Plant.xml"), "this is not a project file");
    int offsetCalls = 0;
    PbCore::Instance().SetResultOverride([&offsetCalls](const char* name) -> std::optional<int32_t> {
      if (QByteArray(name) == "PBCORE_GetSetMasterProperty") ++offsetCalls;
      return std::nullopt;
    });
    TreLLAN* window = fx_->Start(fx_->folder.Path() + QStringLiteral("/Plant.xml@600000@4096"));
    QVERIFY(window && window->LoadCompleted());
    QVERIFY(TheOpenProject().Path().isEmpty());
    QVERIFY(!TheOpenProject().Exists());
    QVERIFY(!fx_->boxes->shown.isEmpty());
    // Field 1 out of range is refused without an engine call; field 2 goes
    // to the engine, which refuses it too: the failed load left master system
    // 1 without a master, so there is no area to place. The last refusal
    // stays.
    QCOMPARE(offsetCalls, 1);
    QCOMPARE(fx_->Status(), 0x404u);
  }

  void refusedOffsetStaysInTheStatus() {
    fx_->folder.Write(QStringLiteral("Plant.xml"), "<ZEP_PROFIBUS_CONFIGURATION/>");
    QStringList calls;
    PbCore::Instance().SetResultOverride([&calls](const char* name) -> std::optional<int32_t> {
      const QByteArray call(name);
      calls << QString::fromLatin1(name);
      if (call == "PBCORE_GetSetMasterProperty")
        return calls.count(QStringLiteral("PBCORE_GetSetMasterProperty")) == 1 ? 1 : -20;
      return std::nullopt;
    });
    TreLLAN* window = fx_->Start(fx_->folder.Path() + QStringLiteral("/Plant.xml@0@4096"));
    QVERIFY(window && window->LoadCompleted());
    QCOMPARE(calls.count(QStringLiteral("PBCORE_GetSetMasterProperty")), 2);
    // The project is open (bit 0) and field 2 was refused.
    QCOMPARE(window->windowTitle(), Globals().AppTitle + QStringLiteral("- Plant"));
    QCOMPARE(fx_->Status(), 0x405u);
  }

  void failedEngineSetup_data() {
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("textKey");
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("title");
    QTest::newRow("link library missing") << -29 << "/Error/ErrLibraryNotFound" << int(MsgCritical) << "libqvmlink.so";
    QTest::newRow("link library incomplete") << -30 << "/Error/ErrLibraryFunctionNotFound" << int(MsgCritical) << " ";
    QTest::newRow("other failure") << -1 << "/Error/ErrPBCORESetup" << int(MsgInformation) << "";
  }
  void failedEngineSetup() {
    QFETCH(int, result);
    QFETCH(QString, textKey);
    QFETCH(int, style);
    QFETCH(QString, title);
    fx_->SetValue("Status", 0x19u, RegNumber);
    PbCore::Instance().SetResultOverride([result](const char* name) -> std::optional<int32_t> {
      if (QByteArray(name) == "PBCORE_Setup") return result;
      return std::nullopt;
    });
    TreLLAN* window = fx_->Start();
    QVERIFY(window && !window->LoadCompleted());
    QVERIFY(!window->isVisible());
    // The set-up's own message, then the fatal message; the process ends.
    QCOMPARE(fx_->boxes->shown.size(), 2);
    // A library that could not be loaded is named in the text.
    const QString text = Lng(textKey).value() + (result == -1 ? QString() : QStringLiteral(" ")) +
                         (result == -29 ? QStringLiteral("libqvmlink.so") : QString());
    if (result == -29)
      QVERIFY2(fx_->boxes->shown[0].text.startsWith(text), qPrintable(fx_->boxes->shown[0].text));
    else
      QCOMPARE(fx_->boxes->shown[0].text, text);
    QCOMPARE(fx_->boxes->shown[0].style, style);
    QCOMPARE(fx_->boxes->shown[0].title, title.isEmpty() ? Lng(QStringLiteral("/Error/ErrorGeneral")).value() : title);
    QCOMPARE(fx_->processes->exits, QList<int>{kFatalExitCode});
    // Language and view options wrote 0 first; the error kind 1 stays.
    QCOMPARE(fx_->Status(), 0x104u);
  }

  // The link library the engine cannot load: the message names it and gives
  // the loader's reason below, not only in its title.
  void aLinkLibraryThatCannotBeLoadedIsNamedWithItsReason() {
    fx_->SetSetting("DLLName", QStringLiteral("libnothere.so"));
    TreLLAN* window = fx_->Start();
    QVERIFY(window && !window->LoadCompleted());
    QVERIFY(!fx_->boxes->shown.isEmpty());
    const MessageBoxRequest& shown = fx_->boxes->shown[0];
    const QStringList lines = shown.text.split(QChar(13));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], Lng(QStringLiteral("/Error/ErrLibraryNotFound")).value() + QStringLiteral(" libnothere.so"));
    QVERIFY2(lines[2].contains(QStringLiteral("libnothere.so: cannot open shared object file")), qPrintable(lines[2]));
    QCOMPARE(shown.style, int(MsgCritical));
    QCOMPARE(shown.title, QStringLiteral("libnothere.so"));
    QCOMPARE(fx_->processes->exits, QList<int>{kFatalExitCode});
  }

  // A command line that this instance would refuse is not even read: the
  // running instance's status word keeps its value.
  void previousInstanceIsRefusedBeforeAnythingIsTouched_data() {
    QTest::addColumn<QString>("commandLine");
    QTest::newRow("no command line") << QString();
    QTest::newRow("switch-over time overflows") << QStringLiteral("@@@@@0@1@70000");
    QTest::newRow("edition field no number") << QStringLiteral("@@@@@x@1");
    QTest::newRow("hot standby overflows") << QStringLiteral("Plant.xml@@@@@100@99999");
  }
  void previousInstanceIsRefusedBeforeAnythingIsTouched() {
    QFETCH(QString, commandLine);
    // The edition the start-up window derived from the vendor text.
    Globals().OemVariant = 0;
    fx_->SetValue("Status", 0x11u, RegNumber);
    fx_->processes->entries.push_back({42, 1000, QStringLiteral("trellan"), QStringLiteral("/opt/trellan/trellan")});
    TreLLAN* window = fx_->Start(commandLine);
    QVERIFY(window && !window->isVisible());
    QCOMPARE(fx_->boxes->shown.size(), 1);
    QCOMPARE(fx_->boxes->shown[0].text, QStringLiteral("Ferrix Trellan  is running."));
    QCOMPARE(fx_->quits.size(), 1);
    // The first instance's status word and files are left alone.
    QCOMPARE(fx_->Status(), 0x11u);
    QVERIFY(!QFileInfo::exists(fx_->DataFolder()));
  }

  void instancesOfOtherUsersOrProgramsDoNotCount() {
    fx_->processes->entries.push_back({42, 1001, QStringLiteral("trellan"), QStringLiteral("/opt/trellan/trellan")});
    fx_->processes->entries.push_back({43, 1000, QStringLiteral("trellan"), QStringLiteral("/home/u/trellan")});
    TreLLAN* window = fx_->Start();
    QVERIFY(window && window->LoadCompleted());
  }

  void editionOneOfAFailingLineSkipsTheInstanceTest() {
    // The line names edition 1, so the instance test is skipped; the line's
    // own failure then ends this start as it would alone.
    fx_->processes->entries.push_back({42, 1000, QStringLiteral("trellan"), QStringLiteral("/opt/trellan/trellan")});
    TreLLAN* window = fx_->Start(QStringLiteral("@@@@@1@1@70000"));
    QVERIFY(window && !window->LoadCompleted());
    QCOMPARE(fx_->boxes->shown.size(), 1);
    QVERIFY(fx_->boxes->shown[0].text.startsWith(QStringLiteral("Error: 6 ")));
    QCOMPARE(fx_->Status(), 2u);
  }

  void editionOneSkipsTheInstanceTest() {
    fx_->processes->entries.push_back({42, 1000, QStringLiteral("trellan"), QStringLiteral("/opt/trellan/trellan")});
    TreLLAN* window = fx_->Start(QStringLiteral("@@@@@1"));
    QVERIFY(window && window->LoadCompleted());
    QCOMPARE(int(Globals().OemVariant), 1);
    // Edition 1 shows no recent files.
    QVERIFY(!window->MenuFileLastFile[0]->isVisible());
  }

  void commandLineFailureIsReportedByTheTrap() {
    TreLLAN* window = fx_->Start(QStringLiteral("@@@@@@1"));
    QVERIFY(window && !window->LoadCompleted());
    QCOMPARE(fx_->boxes->shown.size(), 1);
    QVERIFY(fx_->boxes->shown[0].text.startsWith(QStringLiteral("Error: 13 ")));
    QCOMPARE(fx_->boxes->shown[0].title, QStringLiteral(" Trellan.MDIForm_Load"));
    QCOMPARE(fx_->boxes->shown[0].style, int(MsgCritical));
    QCOMPARE(fx_->quits.size(), 1);
    QCOMPARE(fx_->Status(), 2u);
  }

  // A "MaxMaster" of one half or less rounds to no master system; the
  // program keeps one, so that File > New has a bus view to open.
  void aMaxMasterOfAtMostOneHalfKeepsOneMasterSystem() {
    fx_->SetSetting("MaxMaster", QStringLiteral("0.5"));
    TreLLAN* window = fx_->Start();
    QVERIFY(window && window->LoadCompleted());
    QVERIFY(fx_->boxes->shown.isEmpty());
    QCOMPARE(int(Globals().MaxMasters), 1);
  }

  void missingSettingIsReportedByTheTrap() {
    fx_->SetSetting("MaxMaster", QString(), true);
    TreLLAN* window = fx_->Start();
    QVERIFY(window && !window->LoadCompleted());
    QCOMPARE(fx_->boxes->shown.size(), 1);
    QVERIFY(fx_->boxes->shown[0].text.contains(QStringLiteral("MaxMaster")));
    QCOMPARE(fx_->boxes->shown[0].title, QStringLiteral(" Trellan.MDIForm_Load"));
  }

  void missingToolbarPictureIsNamedThenEndsTheStart() {
    QVERIFY(QFile::remove(fx_->ProgramPath(QStringLiteral("Pictures/TBBSave.png"))));
    TreLLAN* window = fx_->Start();
    QVERIFY(window && !window->LoadCompleted());
    QCOMPARE(fx_->boxes->shown.size(), 2);
    QCOMPARE(fx_->boxes->shown[0].text,
             Lng(QStringLiteral("/Error/ErrBitmapPath")).value() + QStringLiteral("Save-Toolbar-Icon"));
    QCOMPARE(fx_->boxes->shown[0].style, int(MsgInformation));
    QCOMPARE(fx_->boxes->shown[1].title, QStringLiteral(" Trellan.MDIForm_Load"));
  }

  void dataFolderWithSetupSeparatorsIsRefused() {
    fx_->SetSetting("DefaultProjectPath", fx_->folder.Path() + QStringLiteral("/data@home"));
    fx_->SetValue("Status", 0x1u, RegNumber);
    TreLLAN* window = fx_->Start();
    QVERIFY(window && !window->LoadCompleted());
    QCOMPARE(fx_->boxes->shown.size(), 1);
    QVERIFY(fx_->boxes->shown[0].text.endsWith(QStringLiteral("/data@home")));
    QCOMPARE(fx_->Status(), 0x104u);
    QCOMPARE(fx_->quits.size(), 1);
  }

  void activeViewBringsItsMenus() {
    TreLLAN* window = fx_->Start();
    QVERIFY(window && window->LoadCompleted());
    const QStringList frame = MenuBarTitles(window);
    auto* view = new ViewWithMenus;
    QMdiSubWindow* sub = window->MdiArea->addSubWindow(view);
    sub->show();
    window->MdiArea->setActiveSubWindow(sub);
    QCOMPARE(MenuBarTitles(window), QStringList{QStringLiteral("View's file menu")});
    sub->close();
    QCOMPARE(MenuBarTitles(window), frame);
  }

 private:
  static QString GetLanguageText(const char* language, const char* key) {
    XmlDocument doc;
    if (!doc.Load(LanguageDocPath(QString::fromLatin1(language)))) return {};
    QString text = doc.Text(QString::fromLatin1(key)).value_or(QString());
    return text.replace(QLatin1Char('@'), QLatin1Char('&'));
  }
};

QTEST_MAIN(MainWindowStartupTest)
#include "test_mainwindow_startup.moc"
