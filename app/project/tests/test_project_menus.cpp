// The recent-file list, the enabling of the project commands in the menus and
// on the toolbar, the open project as Close and New leave it, and the sorted
// station addresses.
#include <QAction>
#include <QHelpEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QToolTip>
#include <QtTest>

#include "ProjectWorkflowFixture.h"
#include "project/ProjectWorkflow.h"

class ProjectMenusTest : public QObject {
  Q_OBJECT

  std::unique_ptr<ProjectWorkflowFixture> f_;

  QStringList Recent() const {
    QStringList values;
    for (int n = 1; n <= 4; ++n) values << ReadRegistryKey(QStringLiteral("RecentFile%1").arg(n), RegText).toString();
    return values;
  }
  void SetRecent(const QStringList& values) {
    for (int n = 1; n <= 4; ++n) WriteRegistryKey(QStringLiteral("RecentFile%1").arg(n), values.value(n - 1), RegText);
  }
  bool Button(int n) const { return f_->main->ToolbarButton(n)->isEnabled(); }

 private slots:
  void init() {
    f_ = std::make_unique<ProjectWorkflowFixture>();
    QVERIFY(f_->Start());
  }
  void cleanup() { f_.reset(); }

  void recentListMoves_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("after");
    const QStringList abcd{"/p/A.xml", "/p/B.xml", "/p/C.xml", "/p/D.xml"};
    QTest::newRow("the first stays") << abcd << "/p/A.xml" << abcd;
    QTest::newRow("the third comes up") << abcd << "/p/C.xml"
                                        << QStringList{"/p/C.xml", "/p/A.xml", "/p/B.xml", "/p/D.xml"};
    QTest::newRow("a new one pushes the fourth out")
        << abcd << "/p/E.xml" << QStringList{"/p/E.xml", "/p/A.xml", "/p/B.xml", "/p/C.xml"};
    QTest::newRow("letter case makes another file")
        << abcd << "/p/a.xml" << QStringList{"/p/a.xml", "/p/A.xml", "/p/B.xml", "/p/C.xml"};
    QTest::newRow("twice in the list: the first copy moves")
        << QStringList{"/p/A.xml", "/p/B.xml", "/p/B.xml", "/p/D.xml"} << "/p/B.xml"
        << QStringList{"/p/B.xml", "/p/A.xml", "/p/B.xml", "/p/D.xml"};
    QTest::newRow("into an empty list") << QStringList{"", "", "", ""} << "/p/A.xml"
                                        << QStringList{"/p/A.xml", "", "", ""};
    QTest::newRow("an empty path changes nothing") << abcd << "" << abcd;
  }
  void recentListMoves() {
    QFETCH(QStringList, before);
    QFETCH(QString, path);
    QFETCH(QStringList, after);
    SetRecent(before);
    TheOpenProject().NamedOnCommandLine(path);
    QVERIFY(SaveProjectPath(0));
    QCOMPARE(Recent(), after);
  }

  void recentFileMenu() {
    TreLLAN* main = f_->main;
    SetRecent({"/p/Line 1.xml", "", "NoFolder.xml", "/p/q/R&D.xml"});
    main->MenuFileLine4->setVisible(false);
    RefreshRecentFileMenu(main);
    QVERIFY(main->MenuFileLastFile[0]->isVisible());
    QCOMPARE(main->MenuFileLastFile[0]->text(), QStringLiteral("...Line 1.xml"));
    QVERIFY(!main->MenuFileLastFile[1]->isVisible());
    QCOMPARE(main->MenuFileLastFile[2]->text(), QStringLiteral("...NoFolder.xml"));
    QCOMPARE(main->MenuFileLastFile[3]->text(), QStringLiteral("...R&&D.xml"));
    QVERIFY(main->MenuFileLine3->isVisible());
    // The lower separator is left as it was.
    QVERIFY(!main->MenuFileLine4->isVisible());

    SetRecent({"", "", "", ""});
    main->MenuFileLine4->setVisible(true);
    RefreshRecentFileMenu(main);
    for (QAction* entry : main->MenuFileLastFile) QVERIFY(!entry->isVisible());
    QVERIFY(!main->MenuFileLine3->isVisible());
    QVERIFY(main->MenuFileLine4->isVisible());

    // The second layout variant shows no recent files at all.
    SetRecent({"/p/A.xml", "", "", ""});
    Globals().OemVariant = 1;
    RefreshRecentFileMenu(main);
    QVERIFY(!main->MenuFileLastFile[0]->isVisible());
    QVERIFY(!main->MenuFileLine4->isVisible());
    QVERIFY(!main->MenuFileLine3->isVisible());
    Globals().OemVariant = 0;
  }

  // Files of one name in different folders are told apart in the menu by as
  // many of their folders as it takes; hovering shows each one's whole path,
  // literally.
  void recentEntriesOfTheSameNameShowTheirPaths() {
    TreLLAN* main = f_->main;
    SetRecent({"/a/north/P2.xml", "/b/north/P2.xml", "C:\\plants\\north\\P2.xml", "/a/Other.xml"});
    RefreshRecentFileMenu(main);
    QStringList captions;
    for (QAction* entry : main->MenuFileLastFile) captions << entry->text();
    QCOMPARE(captions, QStringList({"...a/north/P2.xml", "...b/north/P2.xml", "...north\\P2.xml", "...Other.xml"}));

    const QStringList paths{"/plants/north/P2.xml", "/plants/south/P2.xml", "/plants/<b>old</b>/P2.xml", ""};
    SetRecent(paths);
    WorkflowView* view = f_->AddView(1);
    auto* viewMenu = new QMenu(view);
    viewMenu->addAction(view->Item("MenuFileLastFile1"));
    for (QWidget* window : {static_cast<QWidget*>(main), static_cast<QWidget*>(view)}) RefreshRecentFileMenu(window);

    QCOMPARE(main->MenuFileLastFile[0]->text(), QStringLiteral("...north/P2.xml"));
    QCOMPARE(main->MenuFileLastFile[1]->text(), QStringLiteral("...south/P2.xml"));
    for (int n = 0; n < 3; ++n) {
      QAction* entry = main->MenuFileLastFile[static_cast<size_t>(n)];
      QString shown = entry->toolTip();
      if (Qt::mightBeRichText(shown)) {
        QTextDocument document;
        document.setHtml(shown);
        shown = document.toPlainText();
      }
      QCOMPARE(shown, paths[n]);
    }
    QCOMPARE(view->Item("MenuFileLastFile1")->toolTip(), paths[0]);

    // The menus show the entries' tool tips on hover.
    for (QMenu* menu : {main->MenuFile, viewMenu}) {
      menu->popup(QPoint(0, 0));
      QAction* entry = menu == viewMenu ? view->Item("MenuFileLastFile1") : main->MenuFileLastFile[1];
      const QPoint at = menu->actionGeometry(entry).center();
      QHelpEvent hover(QEvent::ToolTip, at, menu->mapToGlobal(at));
      QCoreApplication::sendEvent(menu, &hover);
      QCOMPARE(QToolTip::text(), menu == viewMenu ? paths[0] : paths[1]);
      QToolTip::hideText();
      menu->hide();
    }
  }

  // Table A on the views and table B on the main window.
  // A save given in one bus view puts its file first in the recent-file menu
  // of every window: the main window's and each bus view's.
  void aSaveShowsItsFileFirstInEveryWindowsMenu() {
    TreLLAN* main = f_->main;
    SetRecent({"/p/A.xml", "", "", ""});
    WorkflowView* one = f_->AddView(1);
    WorkflowView* two = f_->AddView(2);
    for (QWidget* window : {static_cast<QWidget*>(main), static_cast<QWidget*>(one), static_cast<QWidget*>(two)})
      RefreshRecentFileMenu(window);
    QCOMPARE(two->Item("MenuFileLastFile1")->text(), QStringLiteral("...A.xml"));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.path() + QStringLiteral("/Plant/Plant.xml");
    TheOpenProject().NamedOnCommandLine(path);
    QVERIFY(SaveProject(one));
    QCOMPARE(Recent().front(), path);
    for (QAction* first : {main->MenuFileLastFile[0], one->Item("MenuFileLastFile1"), two->Item("MenuFileLastFile1")})
      QCOMPARE(first->text(), QStringLiteral("...Plant.xml"));
    QCOMPARE(two->Item("MenuFileLastFile2")->text(), QStringLiteral("...A.xml"));
  }

  void anyMasterDecidesTheProjectCommands() {
    TreLLAN* main = f_->main;
    // No view: nothing to save, print or download; the folder switch is open.
    main->MenuFileOpenNewGSDPath->setEnabled(false);
    QVERIFY(!SearchForAnyMaster());
    for (int n : {3, 5, 6, 8, 9}) QVERIFY(!Button(n));
    QVERIFY(main->MenuFileOpenNewGSDPath->isEnabled());

    // A blank view's master does not count, yet the view gets the settings.
    WorkflowView* blank = f_->AddBlankView();
    blank->numberOfMaster = 1;
    blank->Item("MenuFilePrint")->setEnabled(true);
    QVERIFY(!SearchForAnyMaster());
    QVERIFY(!blank->Item("MenuFilePrint")->isEnabled());

    WorkflowView* view = f_->AddView(1, 2);
    QVERIFY(SearchForAnyMaster());
    for (int n : {3, 5, 6, 8, 9}) QVERIFY(Button(n));
    for (WorkflowView* v : {blank, view}) {
      for (const char* item :
           {"MenuFileSave", "MenuFileSaveAs", "MenuFilePrint", "MenuFilePrintPreview", "MenuFileOpenNewGSDPath"})
        QVERIFY2(v->Item(item)->isEnabled(), item);
    }
    // Download needs the view's own slaves.
    QVERIFY(view->Item("MenuTargetSystemDownloadConfiguration")->isEnabled());
    QVERIFY(!blank->Item("MenuTargetSystemDownloadConfiguration")->isEnabled());

    // A read-only project: no Save on the views, while the toolbar's Save follows the master.
    TheOpenProject().LoadStarted(true);
    QVERIFY(SearchForAnyMaster());
    QVERIFY(!view->Item("MenuFileSave")->isEnabled());
    QVERIFY(view->Item("MenuFileSaveAs")->isEnabled());
    QVERIFY(Button(3));
    TheOpenProject().LoadStarted(false);

    // Layout variant 1 hides what it does not offer; 100 behaves like 0.
    Globals().OemVariant = 100;
    SearchForAnyMaster();
    QVERIFY(view->Item("MenuFileSaveAs")->isVisible());
    QVERIFY(main->ToolbarButton(1)->isVisible());
    Globals().OemVariant = 1;
    view->Item("MenuTargetSystemDownloadConfiguration")->setEnabled(false);
    SearchForAnyMaster();
    for (const char* item :
         {"MenuFileSaveAs", "MenuFileNewProject", "MenuFileOpenProject", "MenuProfibusNewMaster", "MenuProfibusLine1",
          "MenuHelpGettingStarted", "MenuFileLastFile1", "MenuFileLastFile4", "MenuFileLine4"})
      QVERIFY2(!view->Item(item)->isVisible(), item);
    QVERIFY(!view->Item("MenuTargetSystemDownloadConfiguration")->isEnabled());
    QVERIFY(!main->ToolbarButton(1)->isVisible());
    QVERIFY(!main->ToolbarButton(2)->isVisible());
    for (QAction* item : {main->MenuFileNew, main->MenuFileOpen, main->MenuFileLine2}) QVERIFY(!item->isVisible());
    Globals().OemVariant = 0;
  }

  // Table C by flag, the view's own monitor mode and its slaves; table D by
  // the main window's monitor mode.
  void onlineMenus_data() {
    QTest::addColumn<bool>("flag");
    QTest::addColumn<bool>("viewOnline");
    QTest::addColumn<int>("slaves");
    QTest::addColumn<int>("oem");
    // download, monitor, property, setAddr, driver, scan enabled; driver, line2 visible
    QTest::addColumn<QList<int>>("expected");
    using E = QList<int>;
    // The view starts with every item enabled and visible.
    QTest::newRow("on, this view online") << true << true << 3 << 0 << E{0, 1, 0, 1, 0, 0, 1, 1};
    QTest::newRow("on, another view online") << true << false << 3 << 0 << E{0, 0, 1, 0, 0, 0, 1, 1};
    QTest::newRow("off, no slaves") << false << false << 0 << 0 << E{0, 0, 1, 0, 0, 0, 1, 1};
    QTest::newRow("off, slaves") << false << true << 3 << 0 << E{1, 1, 1, 0, 1, 1, 1, 1};
    // A hidden action is a disabled one: the driver selection goes out of reach.
    QTest::newRow("off, slaves, variant 1") << false << false << 3 << 1 << E{1, 1, 1, 0, 0, 1, 0, 0};
  }
  void onlineMenus() {
    QFETCH(bool, flag);
    QFETCH(bool, viewOnline);
    QFETCH(int, slaves);
    QFETCH(int, oem);
    QFETCH(QList<int>, expected);
    SetRecent({"/p/A.xml", "", "", ""});
    RefreshRecentFileMenu(f_->main);
    Globals().OemVariant = int16_t(oem);
    WorkflowView* view = f_->AddView(1, int16_t(slaves));
    view->online = viewOnline;
    f_->main->MonitorModify = flag;
    ChangeMenuOnline(flag);
    const char* enabled[] = {
        "MenuTargetSystemDownloadConfiguration", "MenuTargetSystemMonitor",         "MenuProfibusObjectProperty",
        "MenuTargetSystemSetSlaveAddr",          "MenuTargetSystemDriverSelection", "MenuTargetSystemScanNetwork"};
    for (int i = 0; i < 6; ++i) QVERIFY2(view->Item(enabled[i])->isEnabled() == bool(expected[i]), enabled[i]);
    QCOMPARE(view->Item("MenuTargetSystemDriverSelection")->isVisible(), bool(expected[6]));
    QCOMPARE(view->Item("MenuTargetSystemLine2")->isVisible(), bool(expected[7]));
    for (const char* item : {"MenuFileSave", "MenuFileNewProject", "MenuFileLastFile2", "MenuTools", "MenuWindows",
                             "MenuOptionArrangeIconEverOn"})
      QVERIFY2(view->Item(item)->isEnabled() == !flag, item);
    // The toolbar: the monitor button shows the main window's monitor mode.
    QAction* monitor = f_->main->ToolbarButton(9);
    QCOMPARE(monitor->isChecked(), flag);
    QCOMPARE(monitor->toolTip(), flag ? f_->main->MonitorToolText2 : f_->main->MonitorToolText1);
    // Download acts on the active view: without slaves it has nothing to do.
    QCOMPARE(Button(8), !flag && slaves != 0);
    for (int n : {1, 2, 3, 5, 6}) QCOMPARE(Button(n), !flag);
    // While monitor mode is on nothing may replace the project or its catalog.
    for (QAction* item : {f_->main->MenuFileNew, f_->main->MenuFileOpen, f_->main->MenuFileOpenNewGSDPath,
                          f_->main->MenuFileLastFile[0]})
      QCOMPARE(item->isEnabled(), !flag);
    Globals().OemVariant = 0;
  }

  void onlineMenusLeaveBlankViewsAlone() {
    WorkflowView* blank = f_->AddBlankView();
    f_->main->ToolbarButton(1)->setEnabled(true);
    ChangeMenuOnline(true);
    QVERIFY(blank->Item("MenuFileSave")->isEnabled());
    QVERIFY(Button(1));
    // The catalog folder switch stays closed while monitor mode is on.
    f_->main->MonitorModify = true;
    SearchForAnyMaster();
    QVERIFY(!f_->main->MenuFileOpenNewGSDPath->isEnabled());
    f_->main->MonitorModify = false;
  }

  void sortedAddresses() {
    QVERIFY(
        ProjectWorkflowFixture::AddMasterSystem(1, 2, {{10, "ZEP0B10.GSD"}, {3, "ZEP0B12.GSD"}, {126, "ZEP0B10.GSD"}}));
    QCOMPARE(GetPBAdressesSorted(1), (QStringList{"2", "3", "10", "126"}));
    QVERIFY(ProjectWorkflowFixture::AddMasterSystem(2, 7, {}));
    QCOMPARE(GetPBAdressesSorted(2), QStringList{"7"});
    QVERIFY(GetPBAdressesSorted(3).isEmpty());
    QVERIFY(GetPBAdressesSorted(0).isEmpty());
    QVERIFY(GetPBAdressesSorted(17).isEmpty());
    QVERIFY(f_->fx.boxes->shown.isEmpty());
  }

  // Close, New and the load's end leave nothing of the former project: after
  // each sequence the new project is as a fresh start's New makes it, and
  // the master dragged into it can be saved.
  void closeAndNewLeaveTheStateOfAFreshStart_data() {
    QTest::addColumn<QStringList>("steps");
    QTest::newRow("fresh start") << QStringList{"new"};
    QTest::newRow("read-only open, close, new") << QStringList{"open read-only", "close", "new"};
    QTest::newRow("read-only open, new") << QStringList{"open read-only", "new"};
    QTest::newRow("open, new") << QStringList{"open", "new"};
    QTest::newRow("failed load, new") << QStringList{"fail", "new"};
    QTest::newRow("reopen after a catalog switch, close, new") << QStringList{"reopen", "close", "new"};
  }
  void closeAndNewLeaveTheStateOfAFreshStart() {
    QFETCH(QStringList, steps);
    SetBusViewFactory([](TreLLAN&) -> QWidget* { return new WorkflowView; });
    const QString path = f_->SavedPlant();
    QVERIFY(!path.isEmpty());
    CloseProjectWindows(-1);
    f_->fx.SetValue("RecentFile1", path);
    const OpenProjectState& open = TheOpenProject();
    QCOMPARE(f_->main->windowTitle(), Globals().AppTitle);

    for (const QString& step : steps) {
      if (step == QLatin1String("open") || step == QLatin1String("open read-only")) {
        const bool readOnly = step != QLatin1String("open");
        if (readOnly) QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        QVERIFY(OpenExistingProject(QStringLiteral("RecentFile1"), f_->main));
        QCOMPARE(open.ReadOnly(), readOnly);
        QCOMPARE(f_->main->windowTitle(), Globals().AppTitle + QStringLiteral("- Plant") +
                                              (readOnly ? QLatin1Char(' ') + LngText("/ReadOnly") : QString()));
        // The views' Save waits for a file that can be written.
        QCOMPARE(f_->Views().first()->Item("MenuFileSave")->isEnabled(), !readOnly);
      } else if (step == QLatin1String("fail")) {
        // A file that cannot be written is found so before its load fails.
        const QString broken = f_->Saved("Broken.xml");
        f_->fx.folder.Write(QStringLiteral("Broken.xml"), "not a project");
        QFile::setPermissions(broken, QFileDevice::ReadOwner);
        f_->fx.SetValue("RecentFile2", broken);
        QVERIFY(!OpenExistingProject(QStringLiteral("RecentFile2"), f_->main));
      } else if (step == QLatin1String("reopen")) {
        // The catalog folder switch saved the project and opens it again.
        TheOpenProject().ReopenAfterCatalogSwitch(path);
        f_->main->OpenProjectWithPath(path);
        QCOMPARE(open.Path(), path);
        QVERIFY(open.FileToReopen().isEmpty());
      } else if (step == QLatin1String("close")) {
        // Project > Close.
        QCOMPARE(AskSaveProject(2, f_->main), int16_t(0));
        QCOMPARE(f_->main->windowTitle(), Globals().AppTitle);
      } else if (step == QLatin1String("new")) {
        // An open project is replaced after the question whether to.
        if (!f_->Views().isEmpty()) f_->fx.boxes->answers << MsgAnsYes;
        f_->main->Toolbar_ButtonClick(f_->main->ToolbarButton(1));
      }
      // Whatever came before, nothing of a former project stays once it has
      // closed or failed to open.
      if (step != QLatin1String("open") && step != QLatin1String("open read-only") && step != QLatin1String("reopen")) {
        QVERIFY(open.Path().isEmpty());
        QVERIFY(!open.ReadOnly());
        QVERIFY(!open.Exists());
        QVERIFY(!open.Changed());
        QVERIFY(open.FileToReopen().isEmpty());
      }
    }
    QCOMPARE(open.Caption(), ProjectCaption::kUntitled);
    QCOMPARE(f_->main->windowTitle(), f_->main->StrTrellanUntitled);
    const QList<WorkflowView*> views = f_->Views();
    QCOMPARE(views.size(), 1);

    // The master dragged in: Save is there on the view and on the toolbar,
    // and it asks for the new project's file.
    QVERIFY(ProjectWorkflowFixture::AddMasterSystem(1, 2, {}));
    views[0]->numberOfMaster = 1;
    QVERIFY(SearchForAnyMaster());
    QVERIFY(views[0]->Item("MenuFileSave")->isEnabled());
    QVERIFY(f_->main->ToolbarButton(3)->isEnabled());
    f_->dialogs->shown.clear();
    QVERIFY(!SaveProject(f_->main));
    QCOMPARE(f_->dialogs->shown.size(), 1);
    QCOMPARE(f_->dialogs->shown[0].fileName, QStringLiteral("*.xml"));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    SetBusViewFactory(nullptr);
  }
};

QTEST_MAIN(ProjectMenusTest)
#include "test_project_menus.moc"
