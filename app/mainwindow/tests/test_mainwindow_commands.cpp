// The running main window: File menu, toolbar commands on the bus views,
// language switch, view toggles, help and the shut-down.
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QtTest>

#include "MainWindowFixture.h"
#include "mainwindow/BusViewSeam.h"
#include "mainwindow/HelpSeam.h"
#include "services/FileDialogs.h"

namespace {

// A bus view as the main window sees it, counting the commands it receives.
class FakeBusView : public QWidget, public BusViewWindow {
 public:
  // Registering here is what lets the main window find the view without knowing its class. The log
  // is borrowed and has to outlive the view.
  explicit FakeBusView(QStringList* log) : log_(log) { WindowRegistry::Instance().Add(this); }
  QString StrBusView() const override { return QStringLiteral("Master system"); }
  void SetPBNo(int16_t number) override { pbNo = number; }
  int16_t PBNo() const override { return pbNo; }
  bool IsSetUp() const override { return setUp; }
  bool HoldsMaster() const override { return false; }
  bool IsOnline() const override { return online; }
  // The state flips as in a real view, so a second command would undo the first; the log entry
  // shows how often it was called.
  void MenuTargetSystemMonitor_Click() override {
    online = !online;
    Log(QStringLiteral("monitor"));
  }
  // Kept in a field and not logged, so that enabling or disabling the command does not disturb the
  // expected command lists.
  void SetMonitorCommandEnabled(bool enabled) override { monitorEnabled = enabled; }
  void ShowNewViewParts() override { Log(QStringLiteral("parts")); }
  void HideModuleCatalog() override { Log(QStringLiteral("hide")); }
  void MenuFilePrint_Click() override { Log(QStringLiteral("print")); }
  void MenuFilePrintPreview_Click() override { Log(QStringLiteral("preview")); }
  void MenuTargetSystemDownloadConfiguration_Click() override { Log(QStringLiteral("download")); }

  // The state is public so that a test can stage a view directly, for example online, without
  // sending it a command that would be logged.
  int16_t pbNo = 0;
  bool setUp = true;
  bool online = false;
  bool monitorEnabled = true;

 private:
  // Entries read `name:command`, with the name taken from the object name at the time of the call.
  // A view that was given no name logs with an empty one.
  void Log(const QString& what) { log_->append(objectName() + QLatin1Char(':') + what); }
  QStringList* log_;
};

}  // namespace

// Drives the real main window through its menu entries and toolbar and reads the outcome from
// recorded boxes, dialogs, quits and registry values. `init` builds a fresh fixture for each run
// and `cleanup` takes it down, so neither settings nor windows carry over between tests. Bus views
// are fakes that write their commands into `log_`, and help requests end up in `helpTopics_`. Most
// tests start with `StartNormally`, change some state by hand, trigger one command and compare
// what was recorded.
class MainWindowCommandsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<MainWindowFixture> fx_;
  QList<int> helpTopics_;
  QStringList log_;

  // Answers null when the settings cannot be read or the start did not run to its end, so the
  // caller's `QVERIFY(window)` stops the test. The window is not the caller's to delete, since the
  // fixture destroys `TreLLAN::Instance()` at its end.
  TreLLAN* StartNormally() {
    TreLLAN* window = fx_->Start();
    if (window == nullptr || !window->LoadCompleted()) return nullptr;
    return window;
  }

  // `addSubWindow` wraps the view in a `QMdiSubWindow` that becomes its parent, which is why tests
  // activate a view through `parentWidget()`. The name is set before showing, so commands sent
  // during activation are already logged under it.
  FakeBusView* AddView(TreLLAN* window, const char* name) {
    auto* view = new FakeBusView(&log_);
    view->setObjectName(QString::fromLatin1(name));
    QMdiSubWindow* sub = window->MdiArea->addSubWindow(view);
    sub->show();
    return view;
  }

 private slots:
  // Runs before each test and again before each data row. The fixture comes first, as it resets
  // the registry, languages and project state that the start reads.
  void init() {
    fx_ = std::make_unique<MainWindowFixture>();
    helpTopics_.clear();
    log_.clear();
    SetHelpViewer([this](QWidget*, int id) { helpTopics_.append(id); });
    SetBusViewFactory(nullptr);
  }
  // The hooks are global and the help viewer captures this object, so they are removed here.
  // Resetting the fixture last deletes the window while `log_`, which the views point to, still
  // exists.
  void cleanup() {
    SetHelpViewer(nullptr);
    SetAboutWindow(nullptr);
    SetBusViewFactory(nullptr);
    fx_.reset();
  }

  void exitRecordsTheEndAndLetsTheEngineGo() {
    TreLLAN* window = StartNormally();
    QVERIFY(window);
    QStringList calls;
    // The hook only notes the names of the engine calls; the empty optional means that it supplies
    // no result of its own.
    PbCore::Instance().SetResultOverride([&calls](const char* name) -> std::optional<int32_t> {
      calls << QString::fromLatin1(name);
      return std::nullopt;
    });
    // 0x10B is 0x100 + 0x08 + 0x02 + 0x01. After the exit 0x0A is left, so 0x100 and 0x01 are
    // cleared while 0x08 is kept.
    fx_->SetValue("Status", 0x10Bu, RegNumber);
    window->MenuFileExit->trigger();
    // The fixture replaced the program's quit with a recorder, so the test runs on; one entry of 0
    // means one normal end.
    QCOMPARE(fx_->quits, QList<int>{0});
    QVERIFY(calls.contains(QStringLiteral("PBCORE_Exit")));
    QCOMPARE(fx_->Status(), 0x0Au);
  }

  // The close request with a changed project: the save question's answer
  // decides whether the program ends and whether the end is recorded.
  void closeWithAChangedProject_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("saveAs");  // the save dialog's answer, "" cancelled
    QTest::addColumn<bool>("closes");
    QTest::newRow("Cancel") << int(MsgAnsCancel) << "" << false;
    QTest::newRow("No") << int(MsgAnsNo) << "" << true;
    QTest::newRow("Yes, saved under a new name") << int(MsgAnsYes) << "Plant.xml" << true;
    // Answering Yes is not enough to close: cancelling the save dialog has to keep the program
    // open just as Cancel does.
    QTest::newRow("Yes, save as cancelled") << int(MsgAnsYes) << "" << false;
  }
  void closeWithAChangedProject() {
    QFETCH(int, answer);
    QFETCH(QString, saveAs);
    QFETCH(bool, closes);
    TreLLAN* window = StartNormally();
    QVERIFY(window);
    // The changed project is staged: the save button is enabled by hand and the engine is made to
    // answer 1 when asked for changes.
    window->ToolbarButton(3)->setEnabled(true);
    PbCore::Instance().SetResultOverride([](const char* name) -> std::optional<int32_t> {
      if (QByteArray(name) == "PBCORE_Project_Changed") return 1;
      return std::nullopt;
    });
    fx_->boxes->answers << answer;
    ScriptedFileDialogs& dialogs = ScriptFileDialogs();
    const QString target = saveAs.isEmpty() ? QString() : fx_->DataFolder() + QStringLiteral("/projects/") + saveAs;
    // No answer is queued for the cancelled row; a scripted dialog without an answer counts as
    // cancelled.
    if (!target.isEmpty()) dialogs.answers << QStringList{target};

    window->MenuFileExit->trigger();
    QCOMPARE(fx_->boxes->shown.size(), 1);
    QCOMPARE(fx_->boxes->shown[0].style, int(MsgYesNoCancel | MsgQuestion));
    QCOMPARE(fx_->boxes->shown[0].title, Globals().AppTitle);
    // A project without a file is named as the caption names it.
    QVERIFY(fx_->boxes->shown[0].text.startsWith(Lng(QStringLiteral("/Question/CloseProject")).value() + ": " +
                                                 Lng(QStringLiteral("/TrellanUntitled")).value() + "\r"));
    // The save dialog belongs to the Yes answer alone; No and Cancel must not bring it up.
    QCOMPARE(dialogs.shown.size(), answer == MsgAnsYes ? 1 : 0);
    if (!target.isEmpty()) {
      // Saved where the engine keeps the project, and listed first.
      const QString written = fx_->Value("RecentFile1");
      QVERIFY(written.endsWith(QStringLiteral("/Plant.xml")));
      QVERIFY(QFileInfo(written).isFile());
    }
    if (closes) {
      QCOMPARE(fx_->quits, QList<int>{0});
      // Only the bit 0x2, which marks the end, is compared, because the other bits are not the
      // subject here.
      QCOMPARE(fx_->Status() & 0x2u, 0x2u);
    } else {
      // The program runs on and is not marked as ended.
      QVERIFY(fx_->quits.isEmpty());
      QVERIFY(window->isVisible());
      QCOMPARE(fx_->Status() & 0x2u, 0u);
    }
  }

  void viewTogglesPersistAcrossARestart() {
    TreLLAN* window = StartNormally();
    QVERIFY(window);
    window->MenuViewToolbar->trigger();
    window->MenuViewDeviceCatalog->trigger();
    QVERIFY(!window->Toolbar->isVisible());
    QCOMPARE(fx_->Value("Toolbar"), QStringLiteral("false"));
    QCOMPARE(fx_->Value("DeviceCatalog"), QStringLiteral("false"));
    // The catalog is toggled twice and the toolbar once, so the restart has to restore one flag as
    // on and the other as off.
    window->MenuViewDeviceCatalog->trigger();
    QCOMPARE(fx_->Value("DeviceCatalog"), QStringLiteral("true"));
    // Deleting the window stands in for ending the program. The fixture stays, because building a
    // new one would remove the registry file that carries the flags over.
    delete window;

    TreLLAN* again = StartNormally();
    QVERIFY(again);
    QVERIFY(!again->Toolbar->isVisible());
    QVERIFY(!again->Sel_Toolbar);
    QVERIFY(again->GSDPicture->isVisible());
    QVERIFY(again->StatusBar->isVisible());
    // Opening the View menu shows the marks of the flags.
    again->Sel_DeviceCatalog = false;
    // The signal is sent by hand, so the marks are refreshed without opening a popup.
    emit again->MenuView->aboutToShow();
    QVERIFY(!again->MenuViewDeviceCatalog->isChecked());
    QVERIFY(!again->MenuViewToolbar->isChecked());
  }

  void captionsSwitchWithTheLanguage() {
    TreLLAN* window = StartNormally();
    QVERIFY(window);
    // The languages are listed by name: English, then German.
    QCOMPARE(LanguageList()[0].FileName, QStringLiteral("English.xml"));
    QCOMPARE(LanguageList()[1].FileName, QStringLiteral("German.xml"));
    const QString englishFile = window->MenuFile->title();
    // Menu entries count from 1 and `LanguageList()` from 0, so entry 2 is German at index 1.
    window->LanguageMenuEntry(2)->trigger();
    QCOMPARE(Globals().LanguageName, QStringLiteral("German"));
    QCOMPARE(fx_->Value("LanguageSetting"), QStringLiteral("German"));
    QCOMPARE(int(window->Actual_Language()), 2);
    QVERIFY(window->LanguageMenuEntry(2)->isChecked());
    QVERIFY(!window->LanguageMenuEntry(1)->isChecked());
    QVERIFY(window->MenuFile->title() != englishFile);
    // The language files write the shortcut mark as `@`, and the menu needs Qt's `&`.
    QCOMPARE(window->MenuFile->title(), Lng(QStringLiteral("/File"))->replace(QLatin1Char('@'), QLatin1Char('&')));
    QCOMPARE(window->StrRootElement, Lng(QStringLiteral("/MDIForm/TVRootElement")).value());
    // The entries keep their own languages' names.
    QCOMPARE(window->LanguageMenuEntry(1)->text(), QStringLiteral("&English"));

    // Choosing the checked entry does nothing, not even a registry write.
    fx_->SetValue("LanguageSetting", QStringLiteral("marker"));
    // The marker would be overwritten by any write. The check mark matters too, since a checkable
    // action may flip its mark when triggered.
    window->LanguageMenuEntry(2)->trigger();
    QCOMPARE(fx_->Value("LanguageSetting"), QStringLiteral("marker"));
    QVERIFY(window->LanguageMenuEntry(2)->isChecked());
  }

  void languageThatFailsToLoadKeepsTheCurrentOne() {
    TreLLAN* window = StartNormally();
    QVERIFY(window);
    // The file is broken only after the start, when German already has its menu entry. Its
    // elements are not closed, so it cannot be parsed as XML.
    fx_->folder.Write(QStringLiteral("XML/Language/German.xml"), "<TRELLAN><File>broken");
    window->LanguageMenuEntry(2)->trigger();
    QCOMPARE(fx_->boxes->shown.size(), 1);
    // Name, stored setting, check mark and captions have to stay together on English; switching
    // any of them before the load succeeds would leave them mixed.
    QCOMPARE(Globals().LanguageName, QStringLiteral("English"));
    QCOMPARE(fx_->Value("LanguageSetting"), QStringLiteral("English"));
    QVERIFY(window->LanguageMenuEntry(1)->isChecked());
    QCOMPARE(window->MenuFile->title(), QStringLiteral("&Project"));
  }

  void helpTopicsAndF1OnMenuEntries() {
    TreLLAN* window = StartNormally();
    QVERIFY(window);
    window->MenuHelpContent->trigger();
    window->MenuHelpGettingStarted->trigger();
    QCOMPARE(helpTopics_, (QList<int>{90, 94}));

    const struct {
      QMenu* menu;
      QAction* entry;
      int topic;
    } cases[] = {{window->MenuView, window->MenuViewDeviceCatalog, 128},
                 {window->MenuTools, window->MenuToolsInstallNewGSDFile, 200},
                 {window->MenuFile, window->MenuFileOpen, 143},
                 {window->MenuFile, window->MenuFileOpenNewGSDPath, 90},
                 {window->GSDPopUpMenu, window->GSDPopUpDeinstallGSDFile, 211}};
    for (const auto& c : cases) {
      helpTopics_.clear();
      // The key press needs a menu that is really on screen, hence the wait. Setting the active
      // action then highlights the entry as the pointer would.
      c.menu->popup(window->geometry().center());
      QVERIFY(QTest::qWaitForWindowExposed(c.menu));
      c.menu->setActiveAction(c.entry);
      QTest::keyClick(c.menu, Qt::Key_F1);
      // Hidden before the comparison, because a failing `QCOMPARE` leaves the function at once and
      // would leave the popup open.
      c.menu->hide();
      QCOMPARE(helpTopics_, QList<int>{c.topic});
    }
    // F1 in the frame itself: the main window's topic.
    helpTopics_.clear();
    QTest::keyClick(window, Qt::Key_F1);
    QCOMPARE(helpTopics_, QList<int>{90});
  }

  void aboutShowsTheVersions() {
    TreLLAN* window = StartNormally();
    QVERIFY(window);
    window->MenuHelpAbout->trigger();
    // No about window has been set here, so the versions appear in a message box, which the script
    // records.
    QCOMPARE(fx_->boxes->shown.size(), 1);
    QVERIFY(fx_->boxes->shown[0].text.contains(Globals().EngineVersion));
    QCOMPARE(fx_->boxes->shown[0].title, Lng(QStringLiteral("/About/AboutTitel")).value());
  }

  void toolbarCommandsGoToTheActiveBusView() {
    TreLLAN* window = StartNormally();
    QVERIFY(window);
    // Without an active bus view the view commands only hide the module lists.
    for (int position : {5, 6, 8}) window->Toolbar_ButtonClick(window->ToolbarButton(position));
    QVERIFY(log_.isEmpty());

    FakeBusView* first = AddView(window, "first");
    AddView(window, "second");
    FakeBusView* fresh = AddView(window, "fresh");
    // A view that is not set up yet must be passed over, so no entry of `fresh` is expected below.
    fresh->setUp = false;
    window->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(first->parentWidget()));
    // Positions 5, 6 and 8 send print, preview and download to the active view `first`. Positions
    // 4 and 7 add nothing beyond the hiding.
    for (int position : {4, 5, 6, 7, 8}) window->Toolbar_ButtonClick(window->ToolbarButton(position));
    // Each click hides the module lists of the set-up views, last loaded first.
    const QStringList hides = {QStringLiteral("second:hide"), QStringLiteral("first:hide")};
    // The order within a click counts as well: the lists are hidden before the command reaches the
    // view.
    QCOMPARE(log_, hides + hides + QStringList{QStringLiteral("first:print")} + hides +
                       QStringList{QStringLiteral("first:preview")} + hides + hides +
                       QStringList{QStringLiteral("first:download")});
  }

  void monitorButton() {
    TreLLAN* window = StartNormally();
    QVERIFY(window);
    FakeBusView* a = AddView(window, "a");
    FakeBusView* b = AddView(window, "b");
    FakeBusView* c = AddView(window, "c");
    QAction* monitor = window->ToolbarButton(9);

    // No view online: the active one starts monitoring, once.
    window->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(b->parentWidget()));
    log_.clear();
    window->Toolbar_ButtonClick(monitor);
    // The filter drops the hide entries that each click also logs.
    QCOMPARE(log_.filter(QStringLiteral("monitor")), QStringList{QStringLiteral("b:monitor")});
    // The button shows the window's monitor state, not the click.
    QVERIFY(!monitor->isChecked());

    // Two views online, a third offline and active: both online views stop.
    a->online = true;
    b->online = true;
    c->online = false;
    // The fakes do not report their state to the window, so its own monitor flag is set by hand to
    // match.
    window->MonitorModify = true;
    window->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(c->parentWidget()));
    log_.clear();
    window->Toolbar_ButtonClick(monitor);
    // With views online the click means stop, and it goes to them in reverse order of loading. The
    // active view `c` is left out, because the command would switch it online.
    QCOMPARE(log_.filter(QStringLiteral("monitor")),
             (QStringList{QStringLiteral("b:monitor"), QStringLiteral("a:monitor")}));
    QVERIFY(!c->online);
    QVERIFY(monitor->isChecked());
    // Equal cache keys mean the same picture: image 7 belongs to the running state and image 8 to
    // the stopped one.
    QCOMPARE(monitor->icon().cacheKey(), window->ToolbarImage(7).cacheKey());
    QCOMPARE(monitor->toolTip(), window->MonitorToolText2);
    window->MonitorModify = false;
    // Changing the flag does not redraw the button, so the refresh is asked for explicitly.
    window->ShowMonitorState();
    QCOMPARE(monitor->icon().cacheKey(), window->ToolbarImage(8).cacheKey());
    QCOMPARE(monitor->toolTip(), window->MonitorToolText1);
  }

  void newWithOnlyTheMainWindow() {
    TreLLAN* window = StartNormally();
    QVERIFY(window);
    FakeBusView* made = nullptr;
    // The factory stands in for the creation of a real bus view and keeps the pointer, so the test
    // can inspect what the window did with it.
    SetBusViewFactory([&made, this](TreLLAN&) {
      made = new FakeBusView(&log_);
      return made;
    });
    // Enabled first, so that finding button 3 disabled afterwards proves that the new project did
    // it.
    window->ToolbarButton(3)->setEnabled(true);
    window->Toolbar_ButtonClick(window->ToolbarButton(1));
    QVERIFY(made != nullptr);
    QCOMPARE(window->windowTitle(), window->StrTrellanUntitled);
    // The caption is made of the view's own `StrBusView` text and its number.
    QCOMPARE(made->windowTitle(), QStringLiteral("Master system 1"));
    QCOMPARE(int(made->pbNo), 1);
    QCOMPARE(made->property("Tag").toString(), QStringLiteral("1"));
    QCOMPARE(window->bvf.data(), static_cast<QWidget*>(made));
    QVERIFY(!made->monitorEnabled);
    QVERIFY(ProjectGlobals().EmptyBusViewOpen);
    for (int position : {3, 5, 6, 8, 9}) QVERIFY(!window->ToolbarButton(position)->isEnabled());
    QCOMPARE(fx_->Status(), 1u);
  }

  void openRefusesAFileThatIsNoProjectFile() {
    TreLLAN* window = StartNormally();
    QVERIFY(window);
    ScriptedFileDialogs& dialogs = ScriptFileDialogs();
    dialogs.answers << QStringList{fx_->folder.Path() + QStringLiteral("/notes.txt")};
    // Status goes from 0x09 to 0x20D, which is 0x09 with 0x200 and 0x04 added; the bits already
    // set must survive the error.
    fx_->SetValue("Status", 0x09u, RegNumber);
    window->MenuFileOpen->trigger();
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown[0].title, Lng(QStringLiteral("/OpenProject")).value());
    QCOMPARE(dialogs.shown[0].folder, TheOpenProject().SaveFolder());
    QCOMPARE(dialogs.shown[0].filter, QStringLiteral("XML files (*.xml)"));
    QCOMPARE(fx_->boxes->shown.size(), 1);
    QVERIFY(fx_->boxes->shown[0].text.startsWith(QStringLiteral("notes.txt\r\r")));
    QCOMPARE(fx_->boxes->shown[0].title, Lng(QStringLiteral("/Error/ErrLoadProjectFile")).value());
    // The refused file must not remain as the open project, or a later save could go to it.
    QVERIFY(TheOpenProject().Path().isEmpty());
    QCOMPARE(fx_->Status(), 0x20Du);
    // The next dialog starts in the chosen file's folder.
    QCOMPARE(ProjectGlobals().LastProjectDir, fx_->folder.Path() + QLatin1Char('/'));
  }

  void cancelledOpenDialogOpensNothing() {
    TreLLAN* window = StartNormally();
    QVERIFY(window);
    // Scripting the dialogs without queueing an answer makes the open dialog return as cancelled.
    ScriptFileDialogs();
    window->MenuFileOpen->trigger();
    QCOMPARE(fx_->boxes->shown.size(), 0);
    // Cancelling is no error, so the status stays at the 1 of a normal start.
    QCOMPARE(fx_->Status(), 1u);
  }

  void frameClickHidesTheModuleLists() {
    TreLLAN* window = StartNormally();
    QVERIFY(window);
    AddView(window, "v");
    // Showing the view may already have logged entries, and only those caused by the click should
    // count.
    log_.clear();
    // The event is sent to the viewport itself, so it arrives as a click on the frame's background
    // and not on a view.
    QTest::mouseClick(window->MdiArea->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(log_.contains(QStringLiteral("v:hide")));
  }
};

QTEST_MAIN(MainWindowCommandsTest)
#include "test_mainwindow_commands.moc"
