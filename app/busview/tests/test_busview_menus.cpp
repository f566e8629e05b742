// The bus view's own menu bar: its layout, captions and help topics, and its
// File, Option, Help, Tools, View and Windows commands, run from a view made
// by File > New inside the running main window against the built engine.
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QToolBar>
#include <QTreeWidget>

#include "BusViewFixture.h"
#include "busview/BusViewMenus.h"
#include "mainwindow/HelpSeam.h"
#include "services/FileDialogs.h"
#include "services/GsdViewer.h"
#include "services/Help.h"
#include "services/OutsideText.h"
#include "services/WindowHelpers.h"

namespace {

// A key without a text in the language comes back as an empty string, not as an error. A mistyped
// key therefore shows up as a failed comparison with the caption on screen, so keys passed here
// must match the language document exactly.
QString Text(const char* key) {
  return Lng(QString::fromLatin1(key)).value_or(QString());
}

// An entry that opens a submenu carries its name on the submenu, not on its action, so the
// submenu's name is taken first: the Option menu lists MenuOptionLanguage this way. Separators and
// hidden entries are listed too, because actions() leaves out neither; the expected lists below
// must name them in order.
QStringList ItemNames(const QMenu* menu) {
  QStringList names;
  for (const QAction* action : menu->actions())
    names << (action->menu() ? action->menu()->objectName() : action->objectName());
  return names;
}

// Most callers use the result without a check for null, so the name has to be that of an existing
// item. The layout test is the place where names are checked on their own.
QAction* ItemOf(const BusViewForm* view, const char* name) {
  return NamedMenuItem(view, QString::fromLatin1(name));
}

}  // namespace

// Every test runs with a fixture of its own, built in init() and torn down in cleanup(). The
// pattern throughout is to queue the answers for message boxes and file dialogs first, run the
// command, and then compare what was shown, which views are left and what the engine and the
// settings hold. Answers must be queued before the command, since the box or dialog comes up while
// the command is still running.
class BusViewMenusTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BusViewFixture> fx_;
  // Borrowed, not owned: init() takes the address of the scripted dialogs for each test, and
  // cleanup() removes the handler again.
  ScriptedFileDialogs* dialogs_ = nullptr;
  // Topic numbers in the order in which the help viewer was asked for them. Tests clear the list
  // before a key press, so comparing it with a list of one number also proves that the topic was
  // opened once and not twice.
  QList<int> topics_;
  // Counts the calls for the About window, which init() replaces by a counter so that no window
  // opens and blocks the run.
  int abouts_ = 0;

  // Answers are used up in the order queued, one for each box, while "shown" keeps growing for the
  // whole test. A count of shown boxes therefore includes those of earlier steps in the same test.
  ScriptedMessageBoxes& Boxes() { return *fx_->fx->boxes; }
  TreLLAN* Main() { return fx_->main; }

  // The MDI area wraps each view in a frame that becomes its parent widget, and geometry, position
  // and activation belong to that frame. The cast gives null for a view whose parent is no such
  // frame.
  static QMdiSubWindow* FrameOf(QWidget* view) { return qobject_cast<QMdiSubWindow*>(view->parentWidget()); }

  // File > New of the main window: an empty, captioned view of master
  // system 1, the active child.
  BusViewForm* NewProjectView() {
    // Goes through the main window's own handler, so the view is made the way the program makes
    // it. The result is null when no view came of it, which is why each caller checks it first.
    // The view is then made active explicitly, because the main window shows the menus of its
    // active view.
    Main()->MenuFileNew_Click();
    auto* view = qobject_cast<BusViewForm*>(Main()->bvf.data());
    if (view != nullptr) Main()->MdiArea->setActiveSubWindow(FrameOf(view));
    return view;
  }

  // A further captioned view of master system n, shown beside the others.
  BusViewForm* AddView(int16_t n) {
    // The view is put into the main window before it is shown, so it appears inside a frame there,
    // and ShowNewViewParts() comes last. The engine gets no master for it; a test that needs one
    // has to add it.
    BusViewForm* view = fx_->NewView(n);
    AddBusViewToMainWindow(*Main(), view)->show();
    view->ShowNewViewParts();
    return view;
  }

  // The engine gets a master (and slaves) for the view's master system, as
  // if they had been placed from the catalog: the project has changes.
  static void GiveMaster(BusViewForm* view, const QList<int32_t>& slaves = {}) {
    // The engine is filled directly, past the view, so the view's own counts of masters and slaves
    // have to be set by hand to agree with it. With slaves {3} the engine holds the master at
    // station 1 and a slave at station 3, and the view counts one of each. The search for a master
    // runs last, when there is one to find.
    BusViewFixture::AddMasterSystem(view->PBNo(), 1, slaves);
    view->PartsForTests().NumberOfMaster = 1;
    view->SetNumberOfSlaves(static_cast<int16_t>(slaves.size()));
    SearchForAnyMaster();
  }

  // A project file of master system 1 (master and one slave), written by the
  // engine; the engine is empty again afterwards.
  QString SavedProject(const QString& name, const QString& title = QStringLiteral("Line A")) {
    // Call this before opening a view with content: clearing the engine at the end would also take
    // away the master system of a project already open.
    BusViewFixture::AddMasterSystem(1, 1, {4}, title);
    const QString path = fx_->fx->DataFolder() + QStringLiteral("/projects/") + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    PbCore& core = PbCore::Instance();
    // The engine takes its three arguments as one string with '@' between them: the target path,
    // the GSD folder and the program version. A negative result means nothing was written, and the
    // caller gets an empty string. Otherwise the path is read back from the engine's transfer
    // text, so that tests compare with the name the engine reports.
    const int32_t rc =
        core.PBCORE_SaveXML(path + QLatin1Char('@') + Main()->GSDPath + QLatin1Char('@') + ProgramVersionText());
    const QString written = rc < 0 ? QString() : core.TransferText();
    BusViewFixture::ClearEngine();
    return written;
  }

  // The registry also knows views that were created but never set up, such as the blank one in the
  // open test. Leaving those out lets a test count just the views that show a master system.
  QList<BusViewForm*> SetUpViews() const {
    QList<BusViewForm*> views;
    for (BusViewForm* view : WindowRegistry::Instance().OfType<BusViewForm>()) {
      if (view->IsSetUp()) views << view;
    }
    return views;
  }

  // Opens the menu as the user does and runs one of its items.
  static void Choose(QMenu* menu, QAction* item) {
    // trigger() alone does not open the menu, so the signal is sent by hand. Work tied to the
    // opening, such as refreshing the recent files, would otherwise be skipped, and the item would
    // run against an older state than the user sees.
    emit menu->aboutToShow();
    item->trigger();
  }

 private slots:
  void init() {
    // The fixture comes first because the other steps and the tests rely on the main window it
    // provides. The handlers are set anew for every test, since cleanup() takes them away.
    fx_ = std::make_unique<BusViewFixture>();
    QVERIFY(fx_->Ready());
    dialogs_ = &ScriptFileDialogs();
    topics_.clear();
    abouts_ = 0;
    SetHelpViewer([this](QWidget*, int id) { topics_ << id; });
    SetAboutWindow([this](QWidget*) { ++abouts_; });
  }
  void cleanup() {
    // The handlers go before the fixture does, so nothing that happens during the teardown can
    // reach them. The viewer launch must be reset as well: its functions refer to a list local to
    // the test that set them, and that list no longer exists here.
    SetHelpViewer(nullptr);
    SetAboutWindow(nullptr);
    SetFileDialogHandler(nullptr);
    SetGsdViewerLaunchForTests({});
    fx_.reset();
  }

  // ---------------------------------------------------------------- layout

  // Minimised, the main window's area of views reports no active view;
  // restored while the main window is disabled (a scan works over it), it
  // activates none again. The view stays the current one all the while, and
  // so do its menus (Profibus, Online, Windows among them).
  void theViewKeepsItsMenusAcrossMinimiseAndRestore() {
    BusViewForm* view = NewProjectView();
    QVERIFY(view);
    Main()->show();
    QVERIFY(QTest::qWaitForWindowExposed(Main()));
    // Reads the menu bar afresh at each call. The comparisons are of menu pointers in order, so a
    // bar rebuilt from other menus with the same captions would fail.
    const auto shown = [this] {
      QList<QMenu*> menus;
      for (QAction* action : Main()->menuBar()->actions()) menus << action->menu();
      return menus;
    };
    QCOMPARE(shown(), view->MdiMenus());
    QVERIFY(view->MdiMenus().contains(view->PartsForTests().MenuProfibus));
    // Counts the activation signals that carry no window. The check at the end needs at least one:
    // without it, the menus might have stayed merely because the area never reported the loss of
    // its active view.
    int reportedNone = 0;
    const auto watch = connect(Main()->MdiArea, &QMdiArea::subWindowActivated, this,
                               [&reportedNone](QMdiSubWindow* window) { reportedNone += window == nullptr; });
    Main()->setEnabled(false);
    Main()->showMinimized();
    // The window system reports a change of state with a delay, so the test waits for it and then
    // lets queued events run. Comparing at once could look at the menus before any handler had a
    // chance to change them.
    QTRY_VERIFY(Main()->isMinimized());
    QCoreApplication::processEvents();
    QCOMPARE(shown(), view->MdiMenus());
    Main()->showNormal();
    QTRY_VERIFY(!Main()->isMinimized());
    QCoreApplication::processEvents();
    QCOMPARE(shown(), view->MdiMenus());
    // The connected function refers to the local counter, so it must be cut off before this test
    // returns; the area itself lives on until cleanup().
    disconnect(watch);
    // The area did report no view: the menus stayed for the right reason.
    QVERIFY(reportedNone > 0);
    Main()->setEnabled(true);
  }

  void menuBarIsLaidOutAndCaptionedFromTheLanguage() {
    BusViewForm* view = NewProjectView();
    QVERIFY(view);
    // The active view's menus are the ones the main window shows.
    QList<QMenu*> shown;
    for (QAction* action : Main()->menuBar()->actions()) shown << action->menu();
    QCOMPARE(shown, view->MdiMenus());
    QCOMPARE(ItemNames(view->PartsForTests().MenuFile),
             (QStringList{"MenuFileNewProject", "MenuFileOpenProject", "MenuFileClose", "MenuFileSave",
                          "MenuFileSaveAs", "MenuFileLine1", "MenuFileOpenNewGSDPath", "MenuFileLine2", "MenuFilePrint",
                          "MenuFilePrintPreview", "MenuFileLine3", "MenuFileLastFile1", "MenuFileLastFile2",
                          "MenuFileLastFile3", "MenuFileLastFile4", "MenuFileLine4", "MenuFileExit"}));
    QCOMPARE(ItemNames(view->PartsForTests().MenuProfibus),
             (QStringList{"MenuProfibusNewMaster", "MenuProfibusArrangeIcons", "MenuProfibusLine1",
                          "MenuProfibusGroupOverview", "MenuProfibusDPRAddressOverview", "MenuProfibusLine2",
                          "MenuProfibusObjectProperty"}));
    QCOMPARE(
        ItemNames(view->PartsForTests().MenuTargetSystem),
        (QStringList{"MenuTargetSystemDownloadConfiguration", "MenuTargetSystemMonitor", "MenuTargetSystemLine1",
                     "MenuTargetSystemDriverSelection", "MenuTargetSystemLine2", "MenuTargetSystemScanNetwork",
                     "MenuTargetSystemSetSlaveAddr", "MenuTargetSystemLine3", "MenuTargetSystemObjectPropertyOnline"}));
    QCOMPARE(ItemNames(view->PartsForTests().MenuOption),
             (QStringList{"MenuOptionLanguage", "MenuOptionArrangeIconEverOn"}));
    QCOMPARE(
        ItemNames(view->PartsForTests().MenuWindows),
        (QStringList{"MenuWindowsCascade", "MenuWindowsSplitHorizontal", "MenuWindowsSplitVertical", "MenuWindowsLine1",
                     "MenuWindowsArrangeIcons", "MenuWindowsLine2", "MenuWindowsWindowsList"}));
    QCOMPARE(ItemNames(view->PartsForTests().MenuHelp),
             (QStringList{"MenuHelpContent", "MenuHelpGettingStarted", "MenuHelpLine1", "MenuHelpAbout"}));

    const struct {
      const char* item;
      QKeySequence keys;
    } shortcuts[] = {{"MenuFileNewProject", QKeySequence(Qt::CTRL | Qt::Key_N)},
                     {"MenuFileOpenProject", QKeySequence(Qt::CTRL | Qt::Key_O)},
                     {"MenuFileSave", QKeySequence(Qt::CTRL | Qt::Key_S)},
                     {"MenuFilePrint", QKeySequence(Qt::CTRL | Qt::Key_P)}};
    for (const auto& s : shortcuts) QCOMPARE(ItemOf(view, s.item)->shortcut(), s.keys);
    // Hidden entries keep their place in the menu and their checked state, which is why this one
    // appears in the item list above although the user cannot see it.
    QVERIFY(!ItemOf(view, "MenuProfibusArrangeIcons")->isVisible());
    QVERIFY(!view->PartsForTests().MenuOptionArrangeIconEverOn->isVisible());
    QVERIFY(view->PartsForTests().MenuOptionArrangeIconEverOn->isChecked());

    // Menu texts: "@" becomes the access key.
    QCOMPARE(view->PartsForTests().MenuFile->title(), QStringLiteral("&Project"));
    // An '&' stands before the letter that opens the item, and the dots stay in the menu text. The
    // tips checked further down have neither: "Save &as..." is a menu form, "Save" a tip.
    QCOMPARE(ItemOf(view, "MenuFileSaveAs")->text(), QStringLiteral("Save &as..."));
    QCOMPARE(view->PartsForTests().MenuWindows->title(), GetMenuWithAlt(Text("/Windows")));
    QCOMPARE(ItemOf(view, "MenuWindowsSplitVertical")->text(), GetMenuWithAlt(Text("/SplitVertical")));
    QCOMPARE(ItemOf(view, "MenuToolsGSDViewer")->text(), GetMenuWithAlt(Text("/GSDViewer")));
    // Column headers and labels take their texts unchanged.
    QCOMPARE(view->PartsForTests().MasterListView->headerItem()->text(0), Text("/Busaddress"));
    QCOMPARE(view->PartsForTests().SlaveModuleListView->headerItem()->text(2), Text("/OrderNumber"));
    QCOMPARE(view->PartsForTests().lblSlave->text(), Text("/Slave") + QLatin1Char(':'));
    QCOMPARE(view->PartsForTests().lblTVP->text(), Text("/TreeViewPath"));
    // Toolbar tips lose the access-key marks and the dots.
    QCOMPARE(Main()->ToolbarButton(2)->toolTip(), QStringLiteral("Open"));
    QCOMPARE(Main()->ToolbarButton(3)->toolTip(), QStringLiteral("Save"));
    QCOMPARE(Main()->ToolbarButton(8)->toolTip(), Text("/DownLoadTitel"));
    QCOMPARE(Main()->MonitorToolText2, Text("/MonitorP"));
    QVERIFY(!view->FillMenu(QStringLiteral("English")));

    // The workflow reaches the separators and whole menus by name.
    for (const char* name : {"MenuFileLine3", "MenuFileLine4", "MenuTools", "MenuWindows"})
      QVERIFY2(ItemOf(view, name) != nullptr, name);
  }

  // The English language document is rewritten on disk with one entry taken out and two changed,
  // then loaded again. That shows in one go what a lost key does and how the same text is treated
  // in a menu, in a tip and in a column header.
  void aMissingKeyKeepsTheCaptionAndTheTipBefore() {
    BusViewForm* view = NewProjectView();
    QVERIFY(view);
    const QString openCaption = ItemOf(view, "MenuFileOpenProject")->text();
    QFile file(LanguageDocPath(QStringLiteral("English")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    // These three edits match the document's exact wording. If an entry there reads differently,
    // the edit finds nothing and changes nothing, and the comparisons at the end of the test fail
    // instead.
    text.remove(QRegularExpression(QStringLiteral("<Open>[^<]*</Open>")));
    text.replace(QStringLiteral("<New>@New</New>"), QStringLiteral("<New>@Fresh...</New>"));
    text.replace(QStringLiteral("<Busaddress>Bus address</Busaddress>"),
                 QStringLiteral("<Busaddress>Bus @address</Busaddress>"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();
    // The document already loaded does not follow the file, so it is closed and loaded again
    // before the menus are filled. Without this step the views would still get the old texts.
    CloseTrellanXmlLng();
    QVERIFY(SetTrellanXmlLng());

    // The name given here does not pick the document: the captions that follow come from the
    // edited English one, as "&Fresh..." shows.
    view->FillMenu(QStringLiteral("Klingon"));
    QCOMPARE(ItemOf(view, "MenuFileOpenProject")->text(), openCaption);
    QCOMPARE(ItemOf(view, "MenuFileNewProject")->text(), QStringLiteral("&Fresh..."));
    // A menu item whose key is gone keeps the caption it had, but a tool button takes the tip
    // worked out just before it. Button 2 has lost its text "Open" and so repeats the "Fresh" of
    // button 1.
    QCOMPARE(Main()->ToolbarButton(1)->toolTip(), QStringLiteral("Fresh"));
    QCOMPARE(Main()->ToolbarButton(2)->toolTip(), QStringLiteral("Fresh"));
    QCOMPARE(view->PartsForTests().MasterListView->headerItem()->text(0), QStringLiteral("Bus @address"));
  }

  // ---------------------------------------------------------------- help

  void f1OpensTheTopicOfTheHighlightedItemOrFocusedControl() {
    BusViewForm* view = NewProjectView();
    QVERIFY(view);
    const struct {
      QMenu* menu;
      const char* item;
      int topic;
    } items[] = {{view->PartsForTests().MenuProfibus, "MenuProfibusGroupOverview", 239},
                 {view->PartsForTests().MenuProfibus, "MenuProfibusObjectProperty", 122},
                 {view->PartsForTests().MenuView, "MenuViewDeviceCatalog", 243},
                 {view->PartsForTests().MenuView, "MenuViewToolbar", 121},
                 {view->PartsForTests().MenuFile, "MenuFileLastFile2", 143},
                 {view->PartsForTests().MenuOptionLanguage, "MenuOptionLanguage_1", 124},
                 {view->PartsForTests().MenuHelp, "MenuHelpAbout", 90}};
    // The list mixes items of several menus, a submenu and a numbered recent file, since each
    // finds its topic by its own name. Clearing the topics in each round keeps one item's result
    // from hiding another's.
    for (const auto& c : items) {
      topics_.clear();
      // Only an item that can be used can be highlighted.
      ItemOf(view, c.item)->setVisible(true);
      ItemOf(view, c.item)->setEnabled(true);
      // The menu is really opened and the key is sent to it, because an open popup receives the
      // keys itself. The highlighted action then decides the topic, not the control that had the
      // focus before.
      c.menu->popup(Main()->geometry().center());
      QVERIFY(QTest::qWaitForWindowExposed(c.menu));
      c.menu->setActiveAction(ItemOf(view, c.item));
      QTest::keyClick(c.menu, Qt::Key_F1);
      c.menu->hide();
      QCOMPARE(topics_, QList<int>{c.topic});
    }
    // With the menus closed, the focused control decides the topic. A control can take the focus
    // only while it is visible, so each one is shown before setFocus().
    Main()->activateWindow();
    const struct {
      QWidget* control;
      int topic;
    } controls[] = {{view->PartsForTests().MasterListView, 129},
                    {view->PartsForTests().SlaveModuleListView, 158},
                    {view->PartsForTests().ModulesLvAsTv, 190}};
    for (const auto& c : controls) {
      topics_.clear();
      c.control->show();
      c.control->setFocus();
      QTest::keyClick(c.control, Qt::Key_F1);
      QCOMPARE(topics_, QList<int>{c.topic});
    }
    QCOMPARE(HelpService::HelpContextIdOf(view->PartsForTests().InnerProfibusFrameWidget), 129);
  }

  // A click on a station picture hands the keys to the bus graphic (a slave)
  // or the station list (the master); F1 then opens the bus graphic's topic,
  // as on the window.
  void f1AfterAClickOnAStationPictureOpensTheBusGraphicsTopic_data() {
    // Qt Test runs the test once for each row added here, with init() and cleanup() around each
    // run. Picture 1 is the master and picture 2 the first slave, in the order in which they are
    // placed.
    QTest::addColumn<int>("picture");
    QTest::newRow("slave") << 2;
    QTest::newRow("master") << 1;
  }
  void f1AfterAClickOnAStationPictureOpensTheBusGraphicsTopic() {
    QFETCH(int, picture);
    BusViewForm* view = NewProjectView();
    QVERIFY(view);
    // The dropped text has three fields split by '@': the kind, the GSD file and a name. The
    // master is placed first and gets picture 1; the slave then taken from the catalog gets
    // picture 2, which the next check confirms.
    view->InnerProfibusFrame_OLEDragDrop(QStringLiteral("Master@ZEPF0A1C.GSD@ZEP Automation"), 300, 300);
    view->GetDataFromTV(QStringLiteral("Device@ZEP0B10.GSD@ZIO 16DI/16DO compact"));
    QVERIFY(view->PictureInUse(2));
    Main()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Main()));
    NodeGlyph* glyph = view->NodeGlyphAt(picture);
    QVERIFY(glyph != nullptr && glyph->isVisible());
    // The click has to land on the widget the user would hit. Where the glyph has a picture widget
    // inside it, that one gets the mouse event; a click sent to the glyph would go past it.
    auto* face = glyph->findChild<QWidget*>(QStringLiteral("PicProfibus"));
    QTest::mouseClick(face != nullptr ? face : glyph, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(view->PartsForTests().ActiveIndex, int16_t(picture));
    // The key is sent to whichever widget really has the focus after the click. Sending it to the
    // view would skip the very thing tested here, namely where the click leaves the focus.
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus != nullptr && view->isAncestorOf(focus));

    topics_.clear();
    QTest::keyClick(focus, Qt::Key_F1);
    QCOMPARE(topics_, QList<int>{129});
  }

  void helpMenuOpensTopicsAndTheAboutWindow() {
    BusViewForm* view = NewProjectView();
    QVERIFY(view);
    // The list is shown first so that its disappearance can be seen: choosing from the Help menu
    // has to hide it again.
    view->PartsForTests().ModulesLvAsTv->show();
    Choose(view->PartsForTests().MenuHelp, ItemOf(view, "MenuHelpContent"));
    QVERIFY(view->PartsForTests().ModulesLvAsTv->isHidden());
    ItemOf(view, "MenuHelpGettingStarted")->trigger();
    // The two topics are expected in the order of the commands. The About item opens no topic, so
    // it is counted apart from them.
    QCOMPARE(topics_, (QList<int>{90, 94}));
    ItemOf(view, "MenuHelpAbout")->trigger();
    QCOMPARE(abouts_, 1);
  }

  // ---------------------------------------------------------------- language

  void languageEntrySwitchesEveryWindow() {
    BusViewForm* view = NewProjectView();
    QVERIFY(view);
    BusViewForm* other = AddView(2);
    QVERIFY(view->LanguageMenuEntry(1)->isChecked());
    // The language list counts from 0 and the menu entries from 1, so German, at index 1 of the
    // list, is menu entry 2. The same shift applies to each entry number in this test.
    QCOMPARE(LanguageList()[1].FileName, QStringLiteral("German.xml"));

    Choose(view->PartsForTests().MenuOption, view->LanguageMenuEntry(2));
    QCOMPARE(Globals().LanguageName, QStringLiteral("German"));
    QCOMPARE(fx_->fx->Value("LanguageSetting"), QStringLiteral("German"));
    // The main window and both views share one interface for their language entries. Checking the
    // old entry as well as the new one shows that the mark moved and was not just added.
    for (LanguageMenuHost* host : std::initializer_list<LanguageMenuHost*>{Main(), view, other}) {
      QVERIFY(host->LanguageMenuEntry(2)->isChecked());
      QVERIFY(!host->LanguageMenuEntry(1)->isChecked());
    }
    QCOMPARE(view->PartsForTests().MenuFile->title(), QStringLiteral("&Projekt"));
    QCOMPARE(other->PartsForTests().MenuWindows->title(), QStringLiteral("&Fenster"));
    QCOMPARE(Main()->MenuFile->title(), QStringLiteral("&Projekt"));
    QCOMPARE(view->PartsForTests().MasterListView->headerItem()->text(0), QStringLiteral("Busadresse"));
    QCOMPARE(Main()->ToolbarButton(3)->toolTip(), QStringLiteral("Speichern"));
    // Titles once given stay; the word for new views follows the language.
    QCOMPARE(other->windowTitle(), QStringLiteral("Master system 2"));
    QCOMPARE(view->StrBusView(), QStringLiteral("Mastersystem"));

    // The checked entry does nothing.
    fx_->fx->SetValue("LanguageSetting", QStringLiteral("marker"));
    // A switch would write "German" over the marker, so a marker still in place shows that nothing
    // was stored. The trigger also flips a checkable entry by itself, hence the check afterwards
    // that the mark is still on.
    Choose(view->PartsForTests().MenuOption, view->LanguageMenuEntry(2));
    QCOMPARE(fx_->fx->Value("LanguageSetting"), QStringLiteral("marker"));
    QVERIFY(view->LanguageMenuEntry(2)->isChecked());

    // The way back starts from the other view, so the first view's texts change here without any
    // command of its own.
    Choose(other->PartsForTests().MenuOption, other->LanguageMenuEntry(1));
    QCOMPARE(view->PartsForTests().MenuFile->title(), QStringLiteral("&Project"));
    QVERIFY(view->LanguageMenuEntry(1)->isChecked());
  }

  // ---------------------------------------------------------------- view and windows

  void viewTogglesActOnTheMainWindowAndPersist() {
    BusViewForm* first = NewProjectView();
    QVERIFY(first);
    BusViewForm* second = AddView(2);
    QVERIFY(Main()->Toolbar->isVisible());

    first->PartsForTests().MenuViewToolbar->trigger();
    QVERIFY(!Main()->Toolbar->isVisible());
    QVERIFY(!Main()->Sel_Toolbar);
    QVERIFY(!first->PartsForTests().MenuViewToolbar->isChecked());
    QCOMPARE(fx_->fx->Value("Toolbar"), QStringLiteral("false"));
    // The other view takes the state when it is next activated.
    QVERIFY(second->PartsForTests().MenuViewToolbar->isChecked());
    second->Form_Activate();
    QVERIFY(!second->PartsForTests().MenuViewToolbar->isChecked());

    // Having taken over the unchecked state, this view's trigger checks the entry and brings the
    // toolbar back. Had it kept its old checked state, the same trigger would have unchecked the
    // entry.
    second->PartsForTests().MenuViewToolbar->trigger();
    QVERIFY(Main()->Toolbar->isVisible());
    QCOMPARE(fx_->fx->Value("Toolbar"), QStringLiteral("true"));

    first->PartsForTests().MenuViewStatusbar->trigger();
    QVERIFY(!Main()->StatusBar->isVisible());
    QCOMPARE(fx_->fx->Value("Statusbar"), QStringLiteral("false"));
    first->PartsForTests().MenuViewDeviceCatalog->trigger();
    QVERIFY(!Main()->GSDPicture->isVisible());
    QVERIFY(!Main()->Sel_DeviceCatalog);
    QCOMPARE(fx_->fx->Value("DeviceCatalog"), QStringLiteral("false"));
  }

  // Arranging is on for the whole run: the option's entry is out of reach,
  // stays checked on every view, and slaves added one after another with
  // the catalog's Enter key each get a place of their own on the bus line.
  void autoArrangeStaysOnOutOfReach() {
    BusViewForm* first = NewProjectView();
    QVERIFY(first);
    BusViewForm* second = AddView(2);
    for (BusViewForm* view : {first, second}) {
      QAction* option = view->PartsForTests().MenuOptionArrangeIconEverOn;
      QVERIFY(!option->isVisible());
      QVERIFY(option->isChecked());
      QVERIFY(!option->menu());
    }
    first->InnerProfibusFrame_OLEDragDrop(QStringLiteral("Master@ZEPF0A1C.GSD@ZEP Automation"), 300, 300);
    for (int i = 0; i < 3; ++i) first->GetDataFromTV(QStringLiteral("Device@ZEP0B10.GSD@ZIO 16DI/16DO compact"));
    second->Form_Activate();
    QVERIFY(Main()->Sel_ArrangeIcons);
    QVERIFY(second->PartsForTests().MenuOptionArrangeIconEverOn->isChecked());
    // A set keeps equal values once. Three slaves, pictures 2 to 4, give three left edges only if
    // no two of them share a place; picture 1 is the master and is left out.
    QSet<int> lefts;
    for (int index = 2; index <= 4; ++index) {
      QVERIFY(first->Picture(index));
      lefts.insert(first->Picture(index)->box.Left());
    }
    QCOMPARE(lefts.size(), 3);
    // A picture moved by hand goes back into the arrangement with the next
    // change: no picture keeps a place of its own.
    StationPicture* slave = first->Picture(2);
    const int arrangedLeft = slave->box.Left();
    // Picture 2 is pressed at x 100 and released at x 1600, which is a drag of 1500 to the right.
    // Its left edge must still come out as before the drag.
    first->NodeGlyph_MouseDown(2, 1, 0, 100, 100);
    first->NodeGlyph_MouseUp(2, 1, 0, 1600, 100);
    QCOMPARE(slave->box.Left(), arrangedLeft);
  }

  void windowsMenuArrangesAndListsTheViews() {
    // Room for three views side by side and one above the other.
    Main()->resize(2400, 1500);
    QCoreApplication::processEvents();
    BusViewForm* a = NewProjectView();
    QVERIFY(a);
    BusViewForm* b = AddView(2);
    BusViewForm* c = AddView(3);
    const QList<QMdiSubWindow*> frames{FrameOf(a), FrameOf(b), FrameOf(c)};
    // Measured after the resize and the queued events, because the expected tiles are worked out
    // from this rectangle. The frames are listed in the order the views were made, and that is the
    // order in which they are expected to be tiled.
    const QRect area = Main()->MdiArea->viewport()->rect();

    // The width is divided in whole pixels: an area 1000 wide gives tiles of 333 at 0, 333 and
    // 666, and one pixel stays free at the right. Expected values must round the same way or they
    // miss by a pixel.
    ItemOf(a, "MenuWindowsSplitVertical")->trigger();
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(frames[i]->geometry(), QRect(i * (area.width() / 3), 0, area.width() / 3, area.height()));
    }
    ItemOf(a, "MenuWindowsSplitHorizontal")->trigger();
    for (int i = 0; i < 3; ++i) {
      QCOMPARE(frames[i]->geometry(), QRect(0, i * (area.height() / 3), area.width(), area.height() / 3));
    }
    ItemOf(a, "MenuWindowsCascade")->trigger();
    QVERIFY(frames[0]->pos() != frames[1]->pos());

    // The list of open views below the window-list item; its entries switch.
    Main()->MdiArea->setActiveSubWindow(frames[1]);
    // The entries for open views are made when the menu opens, so the signal has to come after the
    // activation above. A property on each entry tells it from the fixed items, whose number may
    // change without harm to this test.
    emit a->PartsForTests().MenuWindows->aboutToShow();
    QList<QAction*> entries;
    for (QAction* action : a->PartsForTests().MenuWindows->actions()) {
      if (action->property("BusViewWindowEntry").toBool()) entries << action;
    }
    QCOMPARE(entries.size(), 3);
    // The digit is the entry's place in the list and also its access key.
    QCOMPARE(entries[2]->text(), QStringLiteral("&3 Master system 3"));
    QVERIFY(entries[1]->isChecked());
    QVERIFY(!entries[0]->isChecked());
    entries[2]->trigger();
    QCOMPARE(Main()->MdiArea->currentSubWindow(), frames[2]);
    // Opening the menu again must replace the entries of the time before. If they were only added,
    // there would be six here.
    emit a->PartsForTests().MenuWindows->aboutToShow();
    int listed = 0;
    for (QAction* action : a->PartsForTests().MenuWindows->actions())
      listed += action->property("BusViewWindowEntry").toBool();
    QCOMPARE(listed, 3);

    // In the bus view this command ends with every view minimised, so it stands last: the frames
    // have no tiled geometry left to compare.
    ItemOf(a, "MenuWindowsArrangeIcons")->trigger();
    for (QMdiSubWindow* frame : frames) QVERIFY(frame->isMinimized());
  }

  // Where the area is too small for the views side by side (or one above
  // the other) at their smallest size, they overlap, and every one lies
  // wholly inside the area.
  void windowsSplitKeepsEveryViewInsideTheArea() {
    BusViewForm* a = NewProjectView();
    QVERIFY(a);
    BusViewForm* b = AddView(2);
    BusViewForm* c = AddView(3);
    const QList<QMdiSubWindow*> frames{FrameOf(a), FrameOf(b), FrameOf(c)};
    // The smallest size comes from the frame itself, not from a fixed number, so the test holds
    // for other fonts and styles. An empty size would make the limits below meaningless and is
    // ruled out first.
    const QSize least = frames[0]->minimumSize();
    QVERIFY(!least.isEmpty());
    // Room for less than two views at their smallest.
    const QSize room = Main()->size() - Main()->MdiArea->viewport()->size();
    // "room" is what the window needs around the viewport. With a window 1000 wide, a viewport of
    // 700 and views at least 200 wide, it is 300, and the new width is 300 + 300 = 600. That
    // leaves a viewport of 300, too little for two views of 200. The check after the resize makes
    // sure the window really became that small.
    Main()->resize(room + QSize(least.width() * 3 / 2, least.height() * 3 / 2));
    QCoreApplication::processEvents();
    QVERIFY(Main()->MdiArea->viewport()->width() < 2 * least.width());
    for (const char* split : {"MenuWindowsSplitVertical", "MenuWindowsSplitHorizontal"}) {
      ItemOf(a, split)->trigger();
      QCoreApplication::processEvents();
      // Arranged inside the area, no scroll bar takes a strip of it.
      const QRect area = Main()->MdiArea->viewport()->rect();
      for (QMdiSubWindow* frame : frames) {
        QVERIFY2(area.contains(frame->geometry()), split);
        QVERIFY(frame->width() >= least.width() && frame->height() >= least.height());
      }
      // The first starts at the area's corner; the others step on from it.
      QCOMPARE(frames[0]->pos(), QPoint(0, 0));
      // The name is wrapped in a byte array because comparing two plain character pointers would
      // compare addresses, not letters.
      const bool sideBySide = QByteArray(split) == "MenuWindowsSplitVertical";
      QVERIFY(sideBySide ? frames[2]->x() > frames[1]->x() : frames[2]->y() > frames[1]->y());
    }
  }

  // A view titled at length (the bound of a text of the project) is listed
  // cut to the width of a title typed to its limit: the menu keeps its
  // width. An '&' of the title is shown, not taken for a shortcut.
  void windowsMenuCutsALongTitle() {
    BusViewForm* a = NewProjectView();
    QVERIFY(a);
    BusViewForm* b = AddView(2);
    // The readable beginning is 11 characters long, counting its last space, so the filler brings
    // the title to exactly the bound.
    const QString title = QStringLiteral("Line B & C ") + QString(PBCORE_TEXT_BOUND - 11, QLatin1Char('W'));
    b->setWindowTitle(ReadableBeginning(title));
    QMenu* menu = a->PartsForTests().MenuWindows;
    emit menu->aboutToShow();
    QString entry;
    // The last marked entry wins, and with two views open that is the second one, whose title is
    // the long one.
    for (QAction* action : menu->actions()) {
      if (action->property("BusViewWindowEntry").toBool()) entry = action->text();
    }
    QVERIFY(entry.startsWith(QStringLiteral("&2 Line B && C W")));
    QVERIFY(entry.endsWith(QChar(0x2026)));
    // Measures the text as it is drawn: mid(3) drops the "&2 " in front, and each "&&" counts as
    // the one '&' that is shown. The limit is a width, not a number of characters, so a title of
    // wide letters is cut after fewer of them.
    const int shown =
        menu->fontMetrics().horizontalAdvance(entry.mid(3).replace(QStringLiteral("&&"), QStringLiteral("&")));
    QVERIFY(shown <= menu->fontMetrics().averageCharWidth() * kTypedNameLength);
  }

  // ---------------------------------------------------------------- tools

  void gsdViewerOpensTheSelectedStationsFile_data() {
    QTest::addColumn<int>("selected");  // 0 none, 1 the master, 2 a slave
    QTest::addColumn<QString>("gsd");
    QTest::addColumn<QString>("masterName");  // empty: as the catalog named it
    QTest::newRow("no station") << 0 << QString() << QString();
    QTest::newRow("master") << 1 << QString::fromLatin1(kMasterGsd) << QString();
    // Station texts in these tests use '@' to part their fields, as in "Master@file@name". A name
    // that holds one itself must not lead to another file.
    QTest::newRow("master named with @") << 1 << QString::fromLatin1(kMasterGsd) << QStringLiteral("Rack@1");
    QTest::newRow("slave") << 2 << QString::fromLatin1(kSlaveGsd) << QString();
  }
  void gsdViewerOpensTheSelectedStationsFile() {
    QFETCH(int, selected);
    QFETCH(QString, gsd);
    QFETCH(QString, masterName);
    BusViewForm* view = NewProjectView();
    QVERIFY(view);
    BusViewFixture::AddMasterSystem(1, 2, {7});
    // The name goes into the engine before the station is placed, so the placed picture and the
    // engine agree on it. An empty name leaves the one given by AddMasterSystem().
    if (!masterName.isEmpty())
      QCOMPARE(PbCore::Instance().PBCORE_GetSetMasterProperty(1, PBMASTER_NAME, PBCORE_PROPERTY_SET, masterName), 1);
    BusViewFixture::PlaceStation(*view, 1, true, 2);
    BusViewFixture::PlaceStation(*view, 2, false, 7);
    view->PartsForTests().ActiveIndex = static_cast<int16_t>(selected);
    QStringList opened;
    // Two launchers are replaced: one takes a viewer program with its arguments, the other a file
    // for the desktop. Both only note the call and report success, so no program starts. Their
    // notes differ in form, so a bare path in the list also shows which of them was used.
    SetGsdViewerLaunchForTests({[&opened](const QString& program, const QStringList& arguments) {
                                  opened << program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
                                  return true;
                                },
                                [&opened](const QString& file) {
                                  opened << file;
                                  return true;
                                }});
    BusViewMenus::MenuToolsGSDViewer_Click(*view);
    // Without a viewer program the desktop opens the file; with no file
    // nothing is opened.
    if (gsd.isEmpty())
      QVERIFY(opened.isEmpty());
    else
      QCOMPARE(opened, QStringList{Main()->GSDPath + QLatin1Char('/') + gsd});
    // No message may come up in any of the cases, not even when no station is selected.
    QVERIFY(Boxes().shown.isEmpty());
  }

  void toolsAndCatalogFolderUseTheMainWindowsDialogs() {
    BusViewForm* view = NewProjectView();
    QVERIFY(view);
    // No answer is queued, so the dialog counts as cancelled and nothing is installed. What is
    // checked is that the command asks, and with a dialog that takes several files.
    Choose(view->PartsForTests().MenuTools, ItemOf(view, "MenuToolsInstallNewGSDFile"));
    QCOMPARE(dialogs_->shown.size(), 1);
    QCOMPARE(dialogs_->shown[0].kind, FileDialogRequest::OpenFiles);
  }

  // ---------------------------------------------------------------- file

  void newProjectFromAViewReplacesTheOpenProject_data() {
    QTest::addColumn<int>("closeOther");  // answer to "close the open project?"
    QTest::addColumn<bool>("replaced");
    QTest::newRow("Yes") << int(MsgAnsYes) << true;
    QTest::newRow("No") << int(MsgAnsNo) << false;
  }
  void newProjectFromAViewReplacesTheOpenProject() {
    QFETCH(int, closeOther);
    QFETCH(bool, replaced);
    BusViewForm* old = NewProjectView();
    QVERIFY(old);
    GiveMaster(old, {3});
    QPointer<BusViewForm> oldView(old);
    // Starting from zero makes the final status the result of this command alone, without bits
    // left from setting up the project.
    fx_->SetStatus(0);
    // The first answer is for the question about closing the open project, the second for the one
    // about saving its changes. When the first is No, the second box never comes and its answer
    // stays unused.
    Boxes().answers << closeOther << MsgAnsNo;

    Choose(old->PartsForTests().MenuFile, ItemOf(old, "MenuFileNewProject"));
    // A closed view is only marked for deletion, and its object goes when that event is delivered.
    // Sending the events here makes it happen now; otherwise the guarded pointer would still find
    // the old view.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(Boxes().shown[0].text, Text("/Question/CloseOpenOther"));
    if (!replaced) {
      QCOMPARE(Boxes().shown.size(), 1);
      QVERIFY(oldView);
      QCOMPARE(SetUpViews(), QList<BusViewForm*>{old});
      // The refusal must leave the engine alone as well: master system 1 still has its master.
      QVERIFY(ProjectWorkflowSlot(1));
      return;
    }
    QCOMPARE(Boxes().shown.size(), 2);
    QVERIFY(!oldView);
    const QList<BusViewForm*> views = SetUpViews();
    QCOMPARE(views.size(), 1);
    QCOMPARE(views[0]->windowTitle(), QStringLiteral("Master system 1"));
    QCOMPARE(views[0]->PBNo(), int16_t(1));
    QVERIFY(views[0]->isVisible());
    QVERIFY(views[0]->LanguageMenuEntry(1)->isChecked());
    // The numbering starts again with the new project. Had it gone on, the new view would have
    // become master system 2.
    QCOMPARE(Main()->ZaehlerPBNo, int16_t(1));
    QCOMPARE(Main()->windowTitle(), Text("/TrellanUntitled"));
    QVERIFY(!ProjectWorkflowSlot(1));
    QVERIFY(ProjectGlobals().EmptyBusViewOpen);
    QCOMPARE(fx_->fx->Status(), 1u);
  }

  void openFromAViewLoadsTheChosenFile() {
    // The file is written before the view exists, since SavedProject() empties the engine when it
    // is done.
    const QString path = SavedProject(QStringLiteral("plant.xml"));
    QVERIFY(!path.isEmpty());
    BusViewForm* view = NewProjectView();
    QVERIFY(view);
    // A view that never got its caption goes when a project is opened.
    auto* blank = new BusViewForm();
    // It is put into the main window but never set up, so SetUpViews() does not count it. The
    // guarded pointer is the way to tell that it has gone.
    AddBusViewToMainWindow(*Main(), blank);
    QPointer<BusViewForm> blankView(blank);
    dialogs_->answers << QStringList{path};

    Choose(view->PartsForTests().MenuFile, ItemOf(view, "MenuFileOpenProject"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(dialogs_->shown.size(), 1);
    QCOMPARE(dialogs_->shown[0].title, Text("/OpenProject"));
    QCOMPARE(dialogs_->shown[0].folder, TheOpenProject().SaveFolder());
    const QList<BusViewForm*> views = SetUpViews();
    QCOMPARE(views.size(), 1);
    QCOMPARE(views[0]->windowTitle(), QStringLiteral("Line A"));
    QCOMPARE(views[0]->NumberOfSlaves(), int16_t(1));
    QVERIFY(!blankView);
    QCOMPARE(Main()->windowTitle(), Globals().AppTitle + QStringLiteral("- plant"));
    QCOMPARE(TheOpenProject().Path(), path);
    QCOMPARE(ProjectGlobals().LastProjectDir, QFileInfo(path).absolutePath() + QLatin1Char('/'));
    QCOMPARE(fx_->fx->Value("RecentFile1"), path);
    QCOMPARE(fx_->fx->Status(), 1u);
    // The new view lists the file among its recent files.
    QCOMPARE(ItemOf(views[0], "MenuFileLastFile1")->text(), QStringLiteral("...plant.xml"));
    QVERIFY(ItemOf(views[0], "MenuFileLine3")->isVisible());
  }

  void openRefusesAFileThatIsNoProjectFile() {
    BusViewForm* view = NewProjectView();
    QVERIFY(view);
    const QString notes = fx_->fx->DataFolder() + QStringLiteral("/projects/notes.txt");
    QDir().mkpath(QFileInfo(notes).absolutePath());
    // Opening for writing creates an empty file, which is closed again at the end of the statement
    // when the temporary object goes.
    QFile(notes).open(QIODevice::WriteOnly);
    // The status starts with bits set so that the test sees both what is cleared and what is kept.
    // From 0x108 to 0x20C, bit 0x100 goes, bit 0x08 stays, and 0x200 and 0x04 are added.
    fx_->SetStatus(0x108);
    dialogs_->answers << QStringList{notes};
    ItemOf(view, "MenuFileOpenProject")->trigger();
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].style, int(MsgCritical));
    QCOMPARE(Boxes().shown[0].text, QStringLiteral("notes.txt\r\r") + Text("/Error/ErrNoXMLFile") + QLatin1Char(' '));
    QCOMPARE(Boxes().shown[0].title, Text("/Error/ErrLoadProjectFile"));
    QCOMPARE(fx_->fx->Status(), 0x20Cu);
    QVERIFY(TheOpenProject().Path().isEmpty());
    // The empty view is gone although nothing was opened: the open project is given up before the
    // chosen file is judged. The cancelled dialog below has the same effect.
    QVERIFY(SetUpViews().isEmpty());

    // A cancelled dialog opens nothing and says nothing.
    BusViewForm* next = NewProjectView();
    QVERIFY(next);
    ItemOf(next, "MenuFileOpenProject")->trigger();
    // Still the one box of the refused file, so the cancelled dialog added none.
    QCOMPARE(Boxes().shown.size(), 1);
    QVERIFY(SetUpViews().isEmpty());
  }

  void recentFileEntries_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("changed");  // the open project has unsaved changes
    QTest::addColumn<int>("answer");    // to the save question, when one comes
    QTest::addColumn<bool>("opens");
    QTest::newRow("untitled, unchanged") << 2 << false << 0 << true;
    QTest::newRow("untitled, changed, No") << 2 << true << int(MsgAnsNo) << true;
    QTest::newRow("untitled, changed, Cancel") << 2 << true << int(MsgAnsCancel) << false;
  }
  void recentFileEntries() {
    QFETCH(int, entry);
    QFETCH(bool, changed);
    QFETCH(int, answer);
    QFETCH(bool, opens);
    const QString path = SavedProject(QStringLiteral("recent.xml"), QStringLiteral("Recent line"));
    // Entry 1 points to a file that does not exist, so opening the wrong entry would bring an
    // error box and fail the count below.
    fx_->fx->SetValue("RecentFile1", QStringLiteral("/nowhere/other.xml"));
    fx_->fx->SetValue("RecentFile2", path);
    BusViewForm* view = NewProjectView();
    QVERIFY(view);
    RefreshRecentFileMenu(view);
    QCOMPARE(ItemOf(view, "MenuFileLastFile2")->text(), QStringLiteral("...recent.xml"));
    if (changed) GiveMaster(view);
    // Zero stands for a case in which no question is expected, so nothing is queued for it.
    if (answer != 0) Boxes().answers << answer;
    fx_->SetStatus(0);

    // The bytes of the composed name are a temporary that lives until the whole call has ended,
    // which is long enough for the lookup. A pointer to them must not be kept in a variable.
    Choose(view->PartsForTests().MenuFile,
           ItemOf(view, QStringLiteral("MenuFileLastFile%1").arg(entry).toLatin1().constData()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(Boxes().shown.size(), changed ? 1 : 0);
    const QList<BusViewForm*> views = SetUpViews();
    QCOMPARE(views.size(), 1);
    if (!opens) {
      QCOMPARE(views[0], view);
      return;
    }
    QCOMPARE(views[0]->windowTitle(), QStringLiteral("Recent line"));
    QCOMPARE(TheOpenProject().Path(), path);
    // The opened file moves from entry 2 to the head of the list.
    QCOMPARE(fx_->fx->Value("RecentFile1"), path);
    QCOMPARE(fx_->fx->Status(), 1u);
  }

  void recentEntryOfTheOpenProjectReloadsIt() {
    const QString path = SavedProject(QStringLiteral("reload.xml"), QStringLiteral("Reload line"));
    fx_->fx->SetValue("RecentFile1", path);
    BusViewForm* first = NewProjectView();
    QVERIFY(first);
    ItemOf(first, "MenuFileLastFile1")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<BusViewForm*> views = SetUpViews();
    QCOMPARE(views.size(), 1);
    QCOMPARE(TheOpenProject().Path(), path);
    Main()->MdiArea->setActiveSubWindow(FrameOf(views[0]));

    // A change made since: the close question (no "close the other?" first),
    // then the file comes back as it was saved.
    PbCore& core = PbCore::Instance();
    // AddSlave takes no file name; it works from the GSD file made current just before, so the two
    // calls must stay together and in this order.
    QCOMPARE(core.PBCORE_SetCurrentGSD_GetTreeViewPath(QString::fromLatin1(kSlaveGsd)), 0);
    QVERIFY(core.PBCORE_AddSlave(1, 9, QStringLiteral("extra")) >= 0);
    Boxes().answers << MsgAnsNo;
    Choose(views[0]->PartsForTests().MenuFile, ItemOf(views[0], "MenuFileLastFile1"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(Boxes().shown.size(), 1);
    QVERIFY(Boxes().shown[0].text.startsWith(Text("/Question/CloseProject") + QStringLiteral(": reload.xml\r")));
    views = SetUpViews();
    // The engine held two slaves before the command, the saved one and the one at station 9. A
    // count of one shows that the file was read again and the change dropped.
    QCOMPARE(views.size(), 1);
    QCOMPARE(views[0]->NumberOfSlaves(), int16_t(1));
    QCOMPARE(TheOpenProject().Path(), path);
  }

  void recentEntryOfAMissingFileKeepsTheErrorStatus() {
    fx_->fx->SetValue("RecentFile3", QStringLiteral("/nowhere/gone.xml"));
    BusViewForm* view = NewProjectView();
    QVERIFY(view);
    fx_->SetStatus(0);
    ItemOf(view, "MenuFileLastFile3")->trigger();
    QCOMPARE(Boxes().shown.size(), 1);
    QVERIFY(Boxes().shown[0].text.endsWith(Text("/Error/ErrFileExistNoMore")));
    // Starting from zero, these are the same bits 0x200 and 0x04 that the refused text file adds.
    // They must still be set when the command has finished.
    QCOMPARE(fx_->fx->Status(), 0x204u);
  }

  void recentEntryOpensItsFileAfterTheQuestionSavedUnderANewName_data() {
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("fromMainWindow");
    QTest::newRow("entry 1") << 1 << false;
    QTest::newRow("entry 4, off the list once the saved project heads it") << 4 << false;
    QTest::newRow("main window's entry 1") << 1 << true;
    QTest::newRow("main window's entry 4") << 4 << true;
  }
  void recentEntryOpensItsFileAfterTheQuestionSavedUnderANewName() {
    QFETCH(int, entry);
    QFETCH(bool, fromMainWindow);
    const QString chosen = SavedProject(QStringLiteral("chosen.xml"), QStringLiteral("Chosen line"));
    QVERIFY(!chosen.isEmpty());
    // The chosen file goes into the tested entry and the other three get files that do not exist,
    // so a mix-up of entries cannot open a project by luck.
    for (int n = 1; n <= 4; ++n) {
      const QByteArray name = QByteArray("RecentFile") + QByteArray::number(n);
      fx_->fx->SetValue(name.constData(), n == entry ? chosen : QStringLiteral("/nowhere/other%1.xml").arg(n));
    }
    BusViewForm* view = NewProjectView();
    QVERIFY(view);
    RefreshRecentFileMenu(view);
    GiveMaster(view, {3});
    // The untitled project is saved under a new name first; that name heads
    // the recent files from then on.
    Boxes().answers << MsgAnsYes;
    dialogs_->answers << QStringList{fx_->fx->DataFolder() + QStringLiteral("/projects/untitled.xml")};

    // Saving changes the list while the command is running. With the file in entry 4, the saved
    // project takes the head and pushes it to fifth place, off a list of four; with the file in
    // entry 1, it slides to entry 2 and entry 1 names the saved project. Reading the entry after
    // the save would open the wrong file either way. The main window has its own handler for this,
    // hence both routes.
    if (fromMainWindow) {
      TreLLAN::Instance()->MenuFileLastFile_Click(entry);
    } else {
      const QByteArray item = QByteArray("MenuFileLastFile") + QByteArray::number(entry);
      Choose(view->PartsForTests().MenuFile, ItemOf(view, item.constData()));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(dialogs_->shown.size(), 1);
    // Both the saved project and the chosen file are among the recent files.
    QStringList recent;
    for (const char* name : {"RecentFile1", "RecentFile2", "RecentFile3", "RecentFile4"})
      recent << fx_->fx->Value(name);
    // Exactly one hit: the saved project must be on the list, and not twice.
    QCOMPARE(recent.filter(QStringLiteral("/untitled.xml")).size(), 1);
    QVERIFY(recent.contains(chosen));
    // The file of the entry the user chose is the one opened, and only it: the
    // saved project's view is gone.
    const QList<BusViewForm*> views = SetUpViews();
    QCOMPARE(views.size(), 1);
    QCOMPARE(views[0]->windowTitle(), QStringLiteral("Chosen line"));
    QCOMPARE(TheOpenProject().Path(), chosen);
  }

  void saveAsThenSaveFromAView() {
    BusViewForm* view = NewProjectView();
    QVERIFY(view);
    GiveMaster(view, {5});
    const QString target = fx_->fx->DataFolder() + QStringLiteral("/projects/saved.xml");
    dialogs_->answers << QStringList{target};
    ItemOf(view, "MenuFileSaveAs")->trigger();
    QCOMPARE(dialogs_->shown.size(), 1);
    // The stored path is used from here on, not the one given to the dialog, as only its ending is
    // taken for granted.
    const QString written = fx_->fx->Value("RecentFile1");
    QVERIFY(written.endsWith(QStringLiteral("/saved.xml")));
    QVERIFY(QFileInfo(written).isFile());
    QCOMPARE(ItemOf(view, "MenuFileLastFile1")->text(), QStringLiteral("...saved.xml"));

    // With the file deleted, its return can only come from the second save. The count of dialogs
    // stays at one because the project has a name by now and Save need not ask.
    QFile::remove(written);
    fx_->SetStatus(0);
    ItemOf(view, "MenuFileSave")->trigger();
    QCOMPARE(dialogs_->shown.size(), 1);
    QVERIFY(QFileInfo(written).isFile());
    QCOMPARE(fx_->fx->Status(), 0x11u);
  }

  void recentEntriesShowTheListWhenTheFileMenuOpens() {
    BusViewForm* view = NewProjectView();
    QVERIFY(view);
    fx_->fx->SetValue("RecentFile1", QStringLiteral("/nowhere/older.xml"));
    RefreshRecentFileMenu(view);
    GiveMaster(view, {5});
    // The main window's Save button refreshes only the main window's entries.
    const QString target = fx_->fx->DataFolder() + QStringLiteral("/projects/toolbar.xml");
    dialogs_->answers << QStringList{target};
    // The project has no name yet, so the Save button asks for one and takes the queued answer.
    // The view's own entries still show older.xml at this point.
    TreLLAN::Instance()->ToolbarButton(3)->trigger();
    QCOMPARE(dialogs_->shown.size(), 1);
    QVERIFY(fx_->fx->Value("RecentFile1").endsWith(QStringLiteral("/toolbar.xml")));

    // Only the signal is sent and no item is run, so the new captions must come from the opening
    // of the menu. The older file moves from entry 1 to entry 2.
    emit view->PartsForTests().MenuFile->aboutToShow();
    QCOMPARE(ItemOf(view, "MenuFileLastFile1")->text(), QStringLiteral("...toolbar.xml"));
    QCOMPARE(ItemOf(view, "MenuFileLastFile2")->text(), QStringLiteral("...older.xml"));
    QVERIFY(ItemOf(view, "MenuFileLastFile2")->isVisible());
  }

  void closeFromAViewClosesTheProject() {
    BusViewForm* view = NewProjectView();
    QVERIFY(view);
    GiveMaster(view);
    // Cancel goes first because it must change nothing, so the same view and master can serve for
    // the second try with No.
    Boxes().answers << MsgAnsCancel;
    ItemOf(view, "MenuFileClose")->trigger();
    QCOMPARE(SetUpViews().size(), 1);
    QVERIFY(ProjectWorkflowSlot(1));

    Boxes().answers << MsgAnsNo;
    ItemOf(view, "MenuFileClose")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(SetUpViews().isEmpty());
    QVERIFY(!ProjectWorkflowSlot(1));
    QCOMPARE(Main()->windowTitle(), Globals().AppTitle);
  }

  // The program ends after No and after a completed save. Cancelling the name dialog counts as
  // cancelling the exit, so the changes are not lost.
  void exitFromAView_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("saveAs");  // the name dialog's answer, "" cancelled
    QTest::addColumn<bool>("ends");
    QTest::newRow("Cancel") << int(MsgAnsCancel) << QString() << false;
    QTest::newRow("No") << int(MsgAnsNo) << QString() << true;
    QTest::newRow("Yes, saved under a name") << int(MsgAnsYes) << QStringLiteral("exit.xml") << true;
    QTest::newRow("Yes, name dialog cancelled") << int(MsgAnsYes) << QString() << false;
  }
  void exitFromAView() {
    QFETCH(int, answer);
    QFETCH(QString, saveAs);
    QFETCH(bool, ends);
    BusViewForm* view = NewProjectView();
    QVERIFY(view);
    GiveMaster(view, {3});
    Boxes().answers << answer;
    if (!saveAs.isEmpty())
      dialogs_->answers << QStringList{fx_->fx->DataFolder() + QStringLiteral("/projects/") + saveAs};
    // This bit is set beforehand to show that a stopped exit keeps it: 0x19 at the end is 0x10
    // with 0x08 and 0x01 added.
    fx_->SetStatus(0x10);
    // A view in monitor mode leaves it before the question, whatever the answer.
    view->PartsForTests().IsOnlineFlag = true;
    Main()->MonitorModify = true;

    ItemOf(view, "MenuFileExit")->trigger();
    QVERIFY(!view->IsOnline());
    QVERIFY(!Main()->MonitorModify);
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].style, int(MsgYesNoCancel | MsgQuestion));
    QCOMPARE(Boxes().shown[0].text, Text("/Question/CloseProject") + QStringLiteral(": ") + Text("/TrellanUntitled") +
                                        QChar(13) + Text("/Question/SaveChangedProject"));
    // The fixture records each request to quit with its exit code, so the program does not really
    // end. One zero means a single normal end; an empty list means it goes on.
    QCOMPARE(fx_->fx->quits, ends ? QList<int>{0} : QList<int>{});
    if (ends) {
      // The end of the program is recorded.
      QVERIFY(fx_->fx->Status() & 0x02u);
    } else {
      QCOMPARE(SetUpViews(), QList<BusViewForm*>{view});
      QVERIFY(ProjectWorkflowSlot(1));
      QCOMPARE(fx_->fx->Status(), 0x19u);
    }
    if (!saveAs.isEmpty()) QVERIFY(fx_->fx->Value("RecentFile1").endsWith(saveAs));
    // Cleanup must not meet a main window that has gone.
    if (ends) fx_->main = nullptr;
  }

 private:
  // Tells whether the engine has a master for master system n: a negative result means none. The
  // station number has to be passed for the engine to fill in, but it is not used.
  static bool ProjectWorkflowSlot(int32_t n) {
    int32_t station = 0;
    return PbCore::Instance().PBCORE_GetMaster(n, &station, QString()) >= 0;
  }
};

// Supplies main() with an application object and runs every private slot as a test. The moc output
// is included after it because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(BusViewMenusTest)
#include "test_busview_menus.moc"
