// The bus view window on its own: opening, station records, the layout with
// its splitter and scroll bars, and the arranging of the station pictures.
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <algorithm>
#include <cmath>
#include <functional>

#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>

#include "BusViewTestHelpers.h"
#include "Patience.h"
#include "services/WindowHelpers.h"

// Drives the bus view form through Qt Test and checks its texts, menus, station list, splitter,
// scroll bars and station pictures. Qt runs init before a test function, once per data row, and
// cleanup after it, so a row starts with a fixture of its own. Tests take a view from the fixture,
// from File > New or from the stack, call its handlers directly and read the results through
// PartsForTests. The layout tests first set a size and call Form_Resize, since splitter, frame,
// canvas and scroll bars are derived from it. Boxes and bus lines are measured in twips, widgets
// in pixels. Language, edition and open project are program-wide state outside the view.
class BusViewWindowTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BusViewFixture> fx_;

  // File > New: the one bus view the registry then holds, nullptr when it
  // holds none or several.
  BusViewForm* OnlyNewView() {
    // Calls the menu handler itself, so no menu has to be opened. The registry is counted
    // afterwards: a view already registered before the call makes two, and the caller gets
    // nullptr.
    fx_->main->MenuFileNew_Click();
    const QList<BusViewForm*> views = WindowRegistry::Instance().OfType<BusViewForm>();
    // Callers check the pointer with QVERIFY before using it, which ends the test there instead of
    // letting it work on the wrong view.
    return views.size() == 1 ? views[0] : nullptr;
  }

  // Master system 1 with its master and the slave at 3 placed and arranged,
  // in a view of 900 x 800 pixels.
  BusViewForm* MasterAndSlaveArranged() {
    // The arguments are the system's number, the master's address and the slaves' addresses. The
    // system is entered before its view is made and before its stations are placed and arranged.
    BusViewFixture::AddMasterSystem(1, 1, {3});
    BusViewForm* view = fx_->NewView(1);
    view->resize(900, 800);
    // Qt holds back the resize event of a widget that is not visible, so the handler is called by
    // hand to have the layout follow the new size at once.
    view->Form_Resize();
    // The arguments after the view are the picture index, whether the station is the master, and
    // its address: picture 1 is the master at 1, picture 2 the slave at 3.
    BusViewFixture::PlaceStation(*view, 1, true, 1);
    BusViewFixture::PlaceStation(*view, 2, false, 3);
    view->ArrangeIcons(2);
    return view;
  }

 private slots:
  void init() {
    fx_ = std::make_unique<BusViewFixture>();
    // A check that fails in init keeps Qt from running the test function, so the tests use fx_
    // without testing it again.
    QVERIFY(fx_->Ready());
  }
  // Runs after a test that returned early at a failed check as well, so the old fixture is gone
  // before the next init builds one.
  void cleanup() { fx_.reset(); }

  // Every text on show follows a language switch at once: the main window,
  // the catalog panel and an open bus view.
  void languageSwitchReachesEveryVisibleText() {
    TreLLAN* main = fx_->main;
    BusViewForm* view = OnlyNewView();
    QVERIFY(view);
    QTreeWidget* tree = main->GSDTreeView;
    // The catalog sorts its categories by caption, so the I/O category is
    // found by its English caption and followed through the switch.
    QTreeWidgetItem* io = nullptr;
    // Top-level item 0 is the catalog root with the categories as its children, item 1 the master
    // stations. The item found is kept as a pointer across the switch, which holds only as long as
    // the switch relabels the tree's items and does not rebuild them.
    for (int c = 0; c < tree->topLevelItem(0)->childCount(); ++c) {
      if (tree->topLevelItem(0)->child(c)->text(0) == LngText("/MDIForm/IO")) io = tree->topLevelItem(0)->child(c);
    }
    QVERIFY(io);
    // A row pairs a reader of the text on show with a lookup of the text expected. Both are
    // functions, so they are evaluated anew at each use and the same table serves before and after
    // the switch. The folder label is cut to its caption's length, which leaves the path behind
    // the caption out of the comparison.
    const struct {
      const char* what;
      std::function<QString()> shown;
      std::function<QString()> expected;
    } texts[] = {
        {"main window title", [&] { return main->windowTitle(); }, [] { return LngText("/TrellanUntitled"); }},
        {"catalog folder label", [&] { return main->lblGSDPath->text().left(LngText("/MDIForm/GSDPath").size()); },
         [] { return LngText("/MDIForm/GSDPath"); }},
        {"Project menu", [&] { return main->MenuFile->title(); }, [] { return GetMenuWithAlt(LngText("/File")); }},
        {"catalog root", [&] { return tree->topLevelItem(0)->text(0); },
         [] { return LngText("/MDIForm/TVRootElement"); }},
        {"master stations", [&] { return tree->topLevelItem(1)->text(0); },
         [] { return LngText("/MDIForm/TVMaster"); }},
        {"I/O category", [&] { return io->text(0); }, [] { return LngText("/MDIForm/IO"); }},
        {"I/O category tool tip", [&] { return io->toolTip(0); }, [] { return LngText("/MDIForm/IO"); }},
        {"bus view station column", [&] { return view->PartsForTests().MasterListView->headerItem()->text(0); },
         [] { return LngText("/Busaddress"); }},
        {"bus view slave label", [&] { return view->PartsForTests().lblSlave->text(); },
         [] { return LngText("/Slave") + QLatin1Char(':'); }},
    };
    // The English texts are kept in table order, so that index i names the same text after the
    // switch.
    QStringList english;
    for (const auto& t : texts) {
      QCOMPARE(t.shown(), t.expected());
      english << t.shown();
    }
    const int german = LanguageEntry(*main, "Deutsch");
    // The entry is passed on as the index of the language menu's item; it has to be positive
    // before the handler is called with it.
    QVERIFY(german > 0);
    main->MenuOptionLanguage_Click(german);
    QCOMPARE(Globals().LanguageName, QStringLiteral("German"));
    // Shown and expected texts come from the same lookup, so they would agree even if the language
    // had stayed as it was. Counting the texts that differ from the English ones rules that out:
    // of nine rows, seven must change.
    int changed = 0;
    for (qsizetype i = 0; i < english.size(); ++i) {
      const auto& t = texts[i];
      QVERIFY2(t.shown() == t.expected(), t.what);
      if (t.shown() != english[i]) ++changed;
    }
    // The product name and "Slave:" read the same in both languages.
    QCOMPARE(changed, int(english.size()) - 2);
  }

  // Every header text of the station and module lists, and the captions in
  // front of the slave's name and catalog path, show whole in the default
  // font, in both languages; the design's widths stay where they are enough.
  void headerAndCaptionTextsFit() {
    TreLLAN* main = fx_->main;
    BusViewForm* view = OnlyNewView();
    QVERIFY(view);
    // The check macros leave a function with a plain return, so the lambda returns nothing, and a
    // failure inside it ends this language's pass but not the whole test. The language is passed
    // along for the failure messages.
    const auto check = [view](const char* language) {
      for (QTreeWidget* list : {view->PartsForTests().MasterListView, view->PartsForTests().SlaveModuleListView}) {
        const QHeaderView* header = list->header();
        const QFontMetrics metrics(header->font());
        // The header style keeps this margin on both sides of a caption. A text of 80 pixels with
        // a margin of 4 therefore needs a section of at least 88.
        const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int column = 0; column < list->columnCount(); ++column) {
          const QString text = list->headerItem()->text(column);
          // An empty caption would fit any width, so a missing text has to be caught before the
          // widths are compared.
          QVERIFY2(!text.isEmpty(), language);
          QVERIFY2(metrics.horizontalAdvance(text) + margins <= header->sectionSize(column),
                   qPrintable(QStringLiteral("%1: %2 (%3 px for %4 px)")
                                  .arg(QLatin1String(language), text)
                                  .arg(metrics.horizontalAdvance(text) + margins)
                                  .arg(header->sectionSize(column))));
        }
      }
      // The long captions need no more than the design gives them.
      QCOMPARE(view->PartsForTests().SlaveModuleListView->columnWidth(1), TwipsToPixels(2100));
      QCOMPARE(view->PartsForTests().SlaveModuleListView->columnWidth(2), TwipsToPixels(3200));
      // The comment column, the last, fills the list to its right edge, and
      // where the list is narrower than the columns it gives up what would
      // run past that edge, down to what its caption needs: no bar.
      const QTreeWidget* stations = view->PartsForTests().MasterListView;
      // The four columns in front of the comment column, whose widths are taken as they stand;
      // column 4 gets what they leave.
      const int others =
          stations->columnWidth(0) + stations->columnWidth(1) + stations->columnWidth(2) + stations->columnWidth(3);
      // The least width of the comment column: its caption plus the margin on both sides, reckoned
      // as for the other headers above.
      const int caption =
          QFontMetrics(stations->header()->font()).horizontalAdvance(stations->headerItem()->text(4)) +
          2 * stations->header()->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, stations->header());
      // The viewport is the area inside the list's frame and beside its vertical bar, so it is
      // what the columns can fill. With 500 pixels for the others and a caption of 60, a viewport
      // of 700 gives the column 200, one of 520 gives it 60.
      QCOMPARE(stations->columnWidth(4), std::max(stations->viewport()->width() - others, caption));
      const struct {
        QLabel* caption;
        QLabel* value;
      } rows[] = {{view->PartsForTests().lblSlave, view->PartsForTests().lblSlaveName},
                  {view->PartsForTests().lblTVP, view->PartsForTests().lblTVPValue}};
      // The caption must fit its own label and end before the value starts. QRect::right() is x +
      // width - 1, so a caption at 10 that is 50 wide ends at 59 and a value at 60 still passes.
      for (const auto& row : rows) {
        const QString text = row.caption->text();
        QVERIFY2(row.caption->fontMetrics().horizontalAdvance(text) <= row.caption->contentsRect().width(),
                 qPrintable(QLatin1String(language) + QStringLiteral(": ") + text));
        QVERIFY2(row.caption->geometry().right() < row.value->x(), qPrintable(text));
        QVERIFY2(row.value->width() > 0, qPrintable(text));
      }
      // The second caption keeps its place in the design, and the slave's name has to end before
      // it: the room for wider texts is found inside each pair, not by pushing the second pair to
      // the right.
      QCOMPARE(view->PartsForTests().lblTVP->x(), TwipsToPixels(3240));
      QVERIFY(view->PartsForTests().lblSlaveName->geometry().right() < view->PartsForTests().lblTVP->x());
    };
    QCOMPARE(view->PartsForTests().lblTVP->text(), LngText("/TreeViewPath"));
    check("English");
    const int german = LanguageEntry(*main, "Deutsch");
    QVERIFY(german > 0);
    main->MenuOptionLanguage_Click(german);
    // Confirms that the captions have switched before they are measured; otherwise the second pass
    // could measure the English texts again.
    QCOMPARE(view->PartsForTests().lblTVP->text(), LngText("/TreeViewPath"));
    QCOMPARE(view->PartsForTests().SlaveModuleListView->headerItem()->text(3), LngText("/InputAddress"));
    check("German");
  }

  void newViewIsHiddenPlaceholderWithFullStationList() {
    // Built directly and not through the fixture or File > New, so the view belongs to no master
    // system yet: its number is 0 and it is not set up.
    BusViewForm view;
    QCOMPARE(view.windowTitle(), QString(15, QLatin1Char(' ')));
    QVERIFY(!view.IsSetUp());
    QVERIFY(view.isHidden());
    QCOMPARE(view.PBNo(), int16_t(0));
    // One row for each station address from 0 to 125, so a row's index is its address. Other tests
    // rely on that when they reach a station's row by its address.
    QCOMPARE(view.PartsForTests().MasterListView->topLevelItemCount(), 126);
    QCOMPARE(view.PartsForTests().MasterListView->topLevelItem(0)->text(0), QStringLiteral("0"));
    QCOMPARE(view.PartsForTests().MasterListView->topLevelItem(125)->text(0), QStringLiteral("125"));
    QCOMPARE(view.PartsForTests().MasterListView->topLevelItem(7)->text(2), QString());
    QVERIFY(view.PartsForTests().SlaveModuleListView->isHidden());
    QVERIFY(view.PartsForTests().ModulesLvAsTv->isHidden());
    QVERIFY(!view.PartsForTests().TimerMonitor->isActive());
    QCOMPARE(view.PartsForTests().StationDiagState[0], 3);
    QCOMPARE(view.PartsForTests().StationDiagState[125], 3);
    // Index 126 lies past the last station address. The array has room for it, but it does not get
    // the starting value 3 checked for the first and last station.
    QCOMPARE(view.PartsForTests().StationDiagState[126], 0);
    // The caption prefix comes from the language document.
    QCOMPARE(view.StrBusView(), Lng(QStringLiteral("/BusViewTitel")).value());

    // A placeholder stays out of sight whatever resizes it.
    view.resize(700, 500);
    QVERIFY(view.isHidden());

    // The number is signed, and a negative one is kept as given, not raised to 0.
    view.SetPBNo(-1);
    QCOMPARE(view.PBNo(), int16_t(-1));
  }

  // The window is shared out from top to bottom without gaps. With H = 6000 the frame covers 0 to
  // 3000, the splitter 3000 to 3050, and the list panel starts at 3050. The canvas begins exactly
  // as large as the frame, so there is nothing to scroll.
  void openingSharesTheWindowBetweenFrameSplitterAndLists() {
    BusViewForm view;
    const int W = view.ScaleWidth();
    const int H = view.ScaleHeight();
    QCOMPARE(view.PartsForTests().ProfibusFrame.Top(), 0);
    QCOMPARE(view.PartsForTests().ProfibusFrame.Height(), H / 2);
    QCOMPARE(view.PartsForTests().ProfibusFrame.Width(), W);
    QCOMPARE(view.PartsForTests().Splitbar1.Top(), H / 2);
    QCOMPARE(view.PartsForTests().Splitbar1.Height(), 50);
    QCOMPARE(view.PartsForTests().picListViewCollection.Top(), H / 2 + 50);
    QCOMPARE(view.PartsForTests().InnerProfibusFrame.Width(), view.PartsForTests().ProfibusFrame.Width());
    QCOMPARE(view.PartsForTests().InnerProfibusFrame.Height(), view.PartsForTests().ProfibusFrame.Height());
    // The tags hold positions and sizes as fractions of the window, written as text: the
    // splitter's top, and in the frame's third and fourth field its width and height. Later
    // layouts can thus follow a new window size.
    QCOMPARE(view.PartsForTests().Splitbar1Tag.toDouble(), 0.5);
    const QStringList frame = view.PartsForTests().ProfibusFrameTag.split(QLatin1Char('/'));
    QCOMPARE(frame.size(), 4);
    QCOMPARE(frame[2].toDouble(), 1.0);
    QCOMPARE(frame[3].toDouble(), 0.5);
  }

  void groupAndAddressOverviewNeedAProjectPath() {
    {
      // Kept in a block of its own, so that this view is gone before the project gets a path and
      // the second view is built under the new state.
      BusViewForm view;
      QVERIFY(!view.PartsForTests().MenuProfibusGroupOverview->isEnabled());
      QVERIFY(!view.PartsForTests().MenuProfibusDPRAddressOverview->isEnabled());
      QVERIFY(!view.PartsForTests().MenuTargetSystemDownloadConfiguration->isEnabled());
      QVERIFY(!view.PartsForTests().MenuToolsGSDViewer->isEnabled());
    }
    // The path is set before the view is made, because the menu items are read straight after
    // construction, with no activation in between.
    TheOpenProject().NamedOnCommandLine(QStringLiteral("/tmp/p.xml"));
    BusViewForm view;
    QVERIFY(view.PartsForTests().MenuProfibusGroupOverview->isEnabled());
    QVERIFY(view.PartsForTests().MenuProfibusDPRAddressOverview->isEnabled());
  }

  // The rows cover the three outcomes for the target system menu: disabled without a master,
  // driver selection hidden in edition 1, and driver selection on offer otherwise. Only the last
  // row has slaves, so the first two also expect the commands that need slaves to be off.
  void activationFollowsMasterSlavesAndEdition_data() {
    QTest::addColumn<bool>("master");
    QTest::addColumn<int>("slaves");
    QTest::addColumn<int>("oem");
    QTest::newRow("no master") << false << 0 << 0;
    QTest::newRow("master, edition 1") << true << 0 << 1;
    QTest::newRow("master and slaves") << true << 2 << 0;
  }
  void activationFollowsMasterSlavesAndEdition() {
    QFETCH(bool, master);
    QFETCH(int, slaves);
    QFETCH(int, oem);
    Globals().OemVariant = static_cast<int16_t>(oem);
    BusViewForm view;
    // The counts are set directly and no station is placed: activation is to go by these numbers
    // alone.
    view.PartsForTests().NumberOfMaster = master ? 1 : 0;
    view.SetNumberOfSlaves(static_cast<int16_t>(slaves));
    // The setting lives in the main window. It is switched on before the activation so that the
    // view's own check mark can be seen to take it over.
    fx_->main->Sel_ArrangeIcons = true;
    view.Form_Activate();
    if (!master) {
      QVERIFY(!view.PartsForTests().MenuTargetSystemDriverSelection->isEnabled());
      QVERIFY(!view.PartsForTests().MenuTargetSystemScanNetwork->isEnabled());
    } else if (oem == 1) {
      QVERIFY(!view.PartsForTests().MenuTargetSystemDriverSelection->isVisible());
      QVERIFY(!view.PartsForTests().MenuTargetSystemLine2->isVisible());
      QVERIFY(view.PartsForTests().MenuTargetSystemScanNetwork->isEnabled());
    } else {
      QVERIFY(view.PartsForTests().MenuTargetSystemDriverSelection->isEnabled());
      QVERIFY(view.PartsForTests().MenuTargetSystemLine2->isVisible());
    }
    // Any count other than 0 will do. Two of the main window's toolbar buttons depend on it too,
    // so activating a view changes state outside that view.
    const bool withSlaves = slaves != 0;
    QCOMPARE(view.PartsForTests().MenuTargetSystemDownloadConfiguration->isEnabled(), withSlaves);
    QCOMPARE(view.PartsForTests().MenuTargetSystemMonitor->isEnabled(), withSlaves);
    QCOMPARE(fx_->main->ToolbarButton(8)->isEnabled(), withSlaves);
    QCOMPARE(fx_->main->ToolbarButton(9)->isEnabled(), withSlaves);
    QVERIFY(view.PartsForTests().MenuOptionArrangeIconEverOn->isChecked());
    // The edition belongs to the whole program and not to this view, so it is put back for the
    // tests that follow.
    Globals().OemVariant = 0;
  }

  void stationRecordsKeepTheirFieldsWhateverTheName_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<bool>("master");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("address");
    QTest::newRow("slave with blanks") << "SlaveSet@A.GSD@Pump 1@ 4@ 17" << true << false << "Pump 1" << 4 << 17;
    QTest::newRow("master") << "MasterSet@M.GSD@Master@1@2" << true << true << "Master" << 1 << 2;
    QTest::newRow("name with @") << "SlaveSet@A.GSD@a@b@5@42" << true << false << "a@b" << 5 << 42;
    QTest::newRow("other kind") << "Device@A.GSD@x@1@2" << false << false << "" << 0 << 0;
    QTest::newRow("too short") << "SlaveSet@A.GSD@x@1" << false << false << "" << 0 << 0;
  }
  void stationRecordsKeepTheirFieldsWhateverTheName() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const auto tag = StationTag::Parse(text);
    QCOMPARE(tag.has_value(), valid);
    // A refused record leaves the optional empty, so nothing below may look into it.
    if (!valid) return;
    QFETCH(bool, master);
    QFETCH(QString, name);
    QFETCH(int, index);
    QFETCH(int, address);
    QCOMPARE(tag->IsMaster(), master);
    QCOMPARE(tag->name, name);
    QCOMPARE(tag->pictureIndex, index);
    QCOMPARE(tag->address, address);
    // The joined text is compared after parsing it again and not letter by letter, so the blanks
    // in front of the numbers need not come back.
    QCOMPARE(StationTag::Parse(tag->Join())->name, name);
    QCOMPARE(StationTag::Parse(tag->Join())->address, address);
  }

  void titlesAndCommentCells() {
    // The title is cut to eleven characters, address included: "(7) " takes four and leaves seven
    // for the name, "(100) " takes six and leaves five. A blank at the cut stays, as the master's
    // title shows.
    QCOMPARE(SlavePictureTitle(7, QStringLiteral("Abcdefghij")), QStringLiteral("(7) Abcdefg"));
    QCOMPARE(SlavePictureTitle(42, QStringLiteral("Abcdefghij")), QStringLiteral("(42) Abcdef"));
    QCOMPARE(SlavePictureTitle(100, QStringLiteral("Abcdefghij")), QStringLiteral("(100) Abcde"));
    QCOMPARE(MasterPictureTitle(1, QStringLiteral("Ferrix master")), QStringLiteral("(1) Ferrix "));
    // Carriage return and line feed each become a blank, which is why two stand between the
    // letters; the cell stays on one line.
    QCOMPARE(CommentCell(QStringLiteral("a\r\nb")), QStringLiteral("a  b"));
    // The split is made at the last "@", so one inside the name stays with the name.
    const auto pair = SplitNameAndFile(QStringLiteral("Pump@1@ZEP0B10.GSD"));
    QVERIFY(pair);
    QCOMPARE(pair->name, QStringLiteral("Pump@1"));
    QCOMPARE(pair->file, QStringLiteral("ZEP0B10.GSD"));
  }

  // ---- Layout, splitter, scrolling ----

  void resizeKeepsTheSplitterFractionAndFloorsThePanels() {
    BusViewForm* view = fx_->NewView(1);
    view->resize(800, 600);
    view->Form_Resize();
    const int H = view->ScaleHeight();
    QCOMPARE(view->PartsForTests().Splitbar1.Top(), H / 2);
    QCOMPARE(view->PartsForTests().ProfibusFrame.Height(), H / 2);
    QCOMPARE(view->PartsForTests().picListViewCollection.Top(), H / 2 + 50);
    // The panel starts 50 below H / 2, yet its height is reckoned from the window's. With H = 9000
    // it is 9000 - 195 - 4500 - 80 = 4225, so it runs from 4550 to 8775.
    QCOMPARE(view->PartsForTests().picListViewCollection.Height(), H - 195 - H / 2 - 80);
    // The list's size follows from the panel's: 80 twips stay free at the right and at the bottom,
    // whatever the list's own offset in the panel is.
    QCOMPARE(view->PartsForTests().MasterListViewBox.Height(),
             view->PartsForTests().picListViewCollection.Height() - 80 - view->PartsForTests().MasterListViewBox.Top());
    QCOMPARE(view->PartsForTests().MasterListViewBox.Width(),
             view->PartsForTests().picListViewCollection.Width() - 80 - view->PartsForTests().MasterListViewBox.Left());
    QCOMPARE(view->PartsForTests().SlaveModuleListViewBox.Height(), view->PartsForTests().MasterListViewBox.Height());

    // A tiny window: the panel and the list keep their floors.
    view->resize(200, 20);
    view->Form_Resize();
    // Here the sum above would turn negative: H = 300 gives 300 - 195 - 150 - 80 = -125. The list
    // has a floor of its own, because a panel of 100 less its margin and the list's offset would
    // leave almost nothing.
    QCOMPARE(view->PartsForTests().picListViewCollection.Height(), 100);
    QCOMPARE(view->PartsForTests().MasterListViewBox.Height(), 80);
    // The view is deleted here, while the fixture and its main window still exist.
    delete view;
  }

  // The expected value is a small code, since the lower limit and the starting point depend on the
  // window: "100" is a fixed top, "bottom" the lower limit, "+n" a distance below the old
  // position. The left button moves by release minus press, 620 - 20 = 600; the right one by the
  // release point alone, 300 although pressed at 20.
  void splitterDragIsLimited_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<float>("pressY");
    QTest::addColumn<float>("releaseY");
    QTest::addColumn<QString>("expected");
    QTest::newRow("above the top") << 1 << 10.0F << -90000.0F << "100";
    QTest::newRow("below the bottom") << 1 << 10.0F << 90000.0F << "bottom";
    QTest::newRow("left button by the distance") << 1 << 20.0F << 620.0F << "+600";
    QTest::newRow("right button by the release point") << 2 << 20.0F << 300.0F << "+300";
  }
  void splitterDragIsLimited() {
    QFETCH(int, button);
    QFETCH(float, pressY);
    QFETCH(float, releaseY);
    QFETCH(QString, expected);
    BusViewForm* view = fx_->NewView(1);
    view->resize(800, 600);
    view->Form_Resize();
    const int before = view->PartsForTests().Splitbar1.Top();
    // The press has to come first: the release passes only its own position, and the left button's
    // distance needs both.
    view->Splitbar1_MouseDown(button, pressY);
    view->Splitbar1_MouseUp(button, releaseY);
    int want = 0;
    // Turns the code into twips. The lower limit stays 100 above the status bar, and for "+600"
    // the sign is cut off and 600 added to the position before the drag.
    if (expected == QLatin1String("100"))
      want = 100;
    else if (expected == QLatin1String("bottom"))
      want = view->ScaleHeight() - view->PartsForTests().StatusBar1Box.Height() - 100;
    else
      want = before + expected.mid(1).toInt();
    QCOMPARE(view->PartsForTests().Splitbar1.Top(), want);
    // The frame ends at the splitter and the fraction follows it.
    QCOMPARE(view->PartsForTests().ProfibusFrame.Height(), want);
    // The fraction is stored as text and may lose digits, hence the tolerance.
    QVERIFY(qAbs(view->PartsForTests().Splitbar1Tag.toDouble() - double(want) / view->ScaleHeight()) < 1e-6);
    QVERIFY(!view->PartsForTests().SplitterMoved);
    // A later resize keeps the splitter at the dragged fraction.
    view->resize(800, 900);
    view->Form_Resize();
    // The fraction is applied to the new height: at 15 twips a pixel, a splitter at 5100 of 9000
    // goes to 7650 of 13500. One twip is allowed for rounding to whole numbers.
    QVERIFY(qAbs(view->PartsForTests().Splitbar1.Top() - double(want) / PixelsToTwips(600) * PixelsToTwips(900)) <= 1);
    delete view;
  }

  // The overhang is how far the canvas is larger than the frame. The page step is a fifth of the
  // range and the single step a tenth at 300 and at 40000, while a range of 100 steps by 1;
  // without a range both are 1. The last row lies above 32767, the most a signed 16-bit number
  // holds.
  void scrollRangesAndSteps_data() {
    QTest::addColumn<int>("overhangW");
    QTest::addColumn<int>("overhangH");
    QTest::addColumn<int>("hMax");
    QTest::addColumn<int>("hSmall");
    QTest::addColumn<int>("hLarge");
    QTest::addColumn<int>("vMax");
    QTest::addColumn<int>("vSmall");
    QTest::addColumn<int>("vLarge");
    QTest::addColumn<bool>("vShown");
    QTest::newRow("no overhang") << 0 << 0 << 0 << 1 << 1 << 0 << 1 << 1 << false;
    // The horizontal bar takes its height off the canvas: 100 twips of
    // vertical overhang are gone then.
    QTest::newRow("narrower than the vertical bar") << 100 << 100 << 0 << 1 << 1 << 100 << 1 << 20 << false;
    QTest::newRow("vertical only") << 0 << 100 << 0 << 1 << 1 << 100 << 1 << 20 << true;
    QTest::newRow("300 each") << 300 << 300 << 300 << 30 << 60 << 300 << 30 << 60 << true;
    QTest::newRow("beyond 16 bits") << 40000 << 40000 << 40000 << 4000 << 8000 << 40000 << 4000 << 8000 << true;
  }
  void scrollRangesAndSteps() {
    QFETCH(int, overhangW);
    QFETCH(int, overhangH);
    BusViewForm* view = fx_->NewView(1);
    view->resize(800, 600);
    view->Form_Resize();
    TwipsBox& F = view->PartsForTests().ProfibusFrame;
    // The canvas is sized directly, without stations, so that the overhang is exactly the row's.
    view->PartsForTests().InnerProfibusFrame.Set(0, 0, F.Width() + overhangW, F.Height() + overhangH);
    // Both bars are marked as pending and the corner as not placed, so that the call below works
    // them out for the canvas just set. The other tests that change the canvas by hand mark the
    // bars in the same way before the call.
    view->PartsForTests().HScrollPending = view->PartsForTests().VScrollPending = true;
    view->PartsForTests().ScrollCornerPlaced = false;
    view->ArrangeScrollBars();
    // QTEST compares with the current row's value in the named column, so these columns need no
    // QFETCH.
    QTEST(view->PartsForTests().HScroll1->maximum(), "hMax");
    QTEST(view->PartsForTests().HScroll1->singleStep(), "hSmall");
    QTEST(view->PartsForTests().HScroll1->pageStep(), "hLarge");
    QTEST(view->PartsForTests().VScroll1->maximum(), "vMax");
    QTEST(view->PartsForTests().VScroll1->singleStep(), "vSmall");
    QTEST(view->PartsForTests().VScroll1->pageStep(), "vLarge");
    // The view need not be on screen: isHidden tells a widget's own state, while isVisible would
    // be false for a child of a hidden window. The bar shows for any overhang, even where its
    // range is 0.
    QCOMPARE(!view->PartsForTests().HScroll1->isHidden(), overhangW > 0);
    QFETCH(bool, vShown);
    QCOMPARE(!view->PartsForTests().VScroll1->isHidden(), vShown);
    // The corner piece shows only where both bars do.
    QCOMPARE(!view->PartsForTests().Text1->isHidden(), overhangW > 0 && vShown);
    if (overhangW == 40000) {
      // One unit is one twip however wide the canvas is.
      view->PartsForTests().HScroll1->setValue(20000);
      QCOMPARE(view->PartsForTests().InnerProfibusFrame.Left(), -20000);
      view->PartsForTests().VScroll1->setValue(35000);
      QCOMPARE(view->PartsForTests().InnerProfibusFrame.Top(), -35000);
    }
    delete view;
  }

  void canvasAsWideAsTheFrameHidesTheHorizontalBar() {
    BusViewForm* view = fx_->NewView(1);
    view->resize(800, 600);
    view->Form_Resize();
    TwipsBox& F = view->PartsForTests().ProfibusFrame;
    view->PartsForTests().InnerProfibusFrame.Set(0, 0, F.Width(), F.Height());
    view->PartsForTests().HScrollPending = true;
    view->ArrangeScrollBars();
    QVERIFY(view->PartsForTests().HScroll1->isHidden());
    // One twip more is enough to bring the bar, though its range is still 0: whether it shows and
    // how far it scrolls are decided separately.
    view->PartsForTests().InnerProfibusFrame.SetWidth(F.Width() + 1);
    view->PartsForTests().HScrollPending = true;
    view->ArrangeScrollBars();
    QVERIFY(!view->PartsForTests().HScroll1->isHidden());
    QCOMPARE(view->PartsForTests().HScroll1->maximum(), 0);
    delete view;
  }

  // A canvas made higher while the frame was higher (a project opened from
  // the command line is laid out before its window has its size) gives the
  // height back once all that is drawn on it is in view: no vertical bar
  // with nothing to scroll, whether the window or the splitter made the
  // frame lower.
  void noVerticalBarWhereAllIsInView_data() {
    QTest::addColumn<bool>("bySplitter");
    QTest::newRow("window") << false;
    QTest::newRow("splitter") << true;
  }
  void noVerticalBarWhereAllIsInView() {
    QFETCH(bool, bySplitter);
    BusViewForm* view = MasterAndSlaveArranged();
    TwipsBox& F = view->PartsForTests().ProfibusFrame;
    TwipsBox& C = view->PartsForTests().InnerProfibusFrame;
    // Stands for a canvas left over from a higher frame: 500 twips more than needed, which brings
    // the vertical bar that has to go again.
    C.SetHeight(F.Height() + 500);
    view->PartsForTests().VScrollPending = true;
    view->ArrangeScrollBars();
    QVERIFY(!view->PartsForTests().VScroll1->isHidden());

    if (bySplitter) {
      // Pressed at 0 and released at -300, the splitter goes up by 300 twips and the frame gets
      // that much lower.
      view->Splitbar1_MouseDown(1, 0);
      view->Splitbar1_MouseUp(1, -300);
    } else {
      view->resize(900, 650);
      view->Form_Resize();
    }
    // The lowest edge of what is drawn: pictures and line ends. Line ends are fractional and
    // rounded up, so no part of a line is left out.
    int bottom = 0;
    for (int i = 1; i <= 2; ++i) {
      bottom = std::max(bottom, view->Picture(i)->box.Top() + view->Picture(i)->box.Height());
      bottom = std::max(bottom, int(std::ceil(view->ProfibusLine(i)->Y2)));
    }
    // The test's own premise: the drawing must still fit the lowered frame, or a vertical bar
    // would be right.
    QVERIFY2(bottom <= F.Height(), qPrintable(QStringLiteral("%1 %2").arg(bottom).arg(F.Height())));
    // The canvas shrinks to the frame and not to the drawing, so it goes on filling the frame.
    QCOMPARE(C.Height(), F.Height());
    QVERIFY(view->PartsForTests().VScroll1->isHidden());
    QCOMPARE(view->PartsForTests().VScroll1->maximum(), 0);
    QCOMPARE(C.Top(), 0);
    delete view;
  }

  // The station list shows a horizontal bar only where a column's text would
  // be out of view: the comment column gives up what runs past the list's
  // right edge, down to what its caption and comments need, and takes the
  // design's width again where the list grows.
  void stationListHasNoBarWhereAllIsInView() {
    BusViewFixture::AddMasterSystem(1, 1, {3});
    BusViewForm* view = fx_->NewView(1);
    QTreeWidget* stations = view->PartsForTests().MasterListView;
    // The columns other than the comment column. It is a function, like the two below, because the
    // widths are read again after each resize.
    const auto others = [stations] {
      return stations->columnWidth(0) + stations->columnWidth(1) + stations->columnWidth(2) + stations->columnWidth(3);
    };
    // A maximum of 0 means there is nothing to scroll sideways, which can be read without asking
    // whether the bar is on show.
    const auto bar = [stations] { return stations->horizontalScrollBar()->maximum(); };
    const auto fills = [&] { return others() + stations->columnWidth(4) == stations->viewport()->width(); };
    // Wide enough for the four columns and the comment column at the design's 3400 twips, with 200
    // pixels to spare for what surrounds the list.
    view->resize(others() + TwipsToPixels(3400) + 200, 700);
    view->Form_Resize();
    view->show();
    // The list gets its final size while events are handled, so the test keeps the event loop
    // running until the columns fit or the time is up.
    QTRY_VERIFY_WITH_TIMEOUT(fills(), kPatience);
    QVERIFY(stations->columnWidth(4) >= TwipsToPixels(3400));
    QCOMPARE(bar(), 0);

    // Narrower than the columns at the design's widths.
    view->resize(view->width() - TwipsToPixels(3400), 700);
    view->Form_Resize();
    QTRY_VERIFY_WITH_TIMEOUT(stations->columnWidth(4) < TwipsToPixels(3400), kPatience);
    QVERIFY(fills());
    QCOMPARE(bar(), 0);

    // A comment longer than the room left is not cut short: the bar shows.
    stations->topLevelItem(3)->setText(4, QString(100, QLatin1Char('x')));
    // One pixel less gives the view a new size to lay out for, now that the long comment is in
    // place.
    view->resize(view->width() - 1, 700);
    view->Form_Resize();
    QTRY_VERIFY_WITH_TIMEOUT(bar() > 0, kPatience);
    QCOMPARE(stations->columnWidth(4), TwipsToPixels(3400));

    // Wider again: the column fills the list, no bar.
    stations->topLevelItem(3)->setText(4, QString());
    view->resize(others() + TwipsToPixels(3400) + 200, 700);
    view->Form_Resize();
    QTRY_VERIFY_WITH_TIMEOUT(fills(), kPatience);
    QCOMPARE(bar(), 0);
    delete view;
  }

  // Where the drawing is wider than the frame, the horizontal bar covers
  // the frame's lowest strip: a frame made lower until the lowest station
  // stands in that strip keeps the canvas's height, so that the vertical
  // bar brings the station out from under the horizontal one.
  void theLowestStationStaysReachableAboveAHorizontalBar() {
    BusViewForm* view = MasterAndSlaveArranged();
    BusViewParts& parts = view->PartsForTests();
    TwipsBox& F = parts.ProfibusFrame;
    TwipsBox& C = parts.InnerProfibusFrame;
    TwipsBox& H = parts.HScroll1Box;
    // The slave stands past the frame's right edge: the drawing needs the
    // horizontal bar.
    TwipsBox& slave = view->Picture(2)->box;
    // Only the left edge is changed, so the drawing's lowest point stays where arranging put it.
    slave.SetLeft(F.Width() + 300);
    C.SetWidth(slave.Left() + slave.Width() + 500);
    // Gives the canvas height to spare, so that the test can see how much of it is kept when the
    // frame gets lower.
    C.SetHeight(F.Height() + 1500);
    parts.HScrollPending = true;
    parts.VScrollPending = true;
    view->ArrangeScrollBars();
    int bottom = 0;
    for (int i = 1; i <= 2; ++i) {
      bottom = std::max(bottom, view->Picture(i)->box.Top() + view->Picture(i)->box.Height());
      bottom = std::max(bottom, int(std::ceil(std::max(view->ProfibusLine(i)->Y1, view->ProfibusLine(i)->Y2))));
    }

    // The splitter raised until the lowest station's bottom lies under the
    // horizontal bar, still above the frame's lower edge.
    const int wanted = bottom + H.Height() / 2;
    view->Splitbar1_MouseDown(1, 0);
    // With the press at 0, the release position is the distance itself, so the frame ends up
    // exactly as high as wanted.
    view->Splitbar1_MouseUp(1, float(wanted - F.Height()));
    const QString where = QStringLiteral("bottom %1, frame %2, bar %3, canvas %4, vertical range %5")
                              .arg(bottom)
                              .arg(F.Height())
                              .arg(H.Height())
                              .arg(C.Height())
                              .arg(parts.VScroll1->maximum());
    // First makes sure that the station's bottom really lies in the covered strip; without that
    // the checks below would say nothing about it.
    QVERIFY2(F.Height() - H.Height() < bottom && bottom <= F.Height(), qPrintable(where));
    QVERIFY2(!parts.HScroll1->isHidden(), qPrintable(where));
    QVERIFY2(C.Height() > F.Height(), qPrintable(where));
    QVERIFY2(!parts.VScroll1->isHidden(), qPrintable(where));
    // Scrolled to its end, the station stands above the horizontal bar.
    parts.VScroll1->setValue(parts.VScroll1->maximum());
    // The canvas's top is negative once scrolled and is added to the station's position. In the
    // example above at least 120 twips of range are needed to bring 3000 up to 2880.
    QVERIFY2(bottom + C.Top() <= F.Height() - H.Height(), qPrintable(where));
    delete view;
  }

  // ---- Arranging ----

  void arrangesMasterAndSlavesByAddress() {
    BusViewFixture::AddMasterSystem(1, 1, {7, 3, 5});
    BusViewForm* view = fx_->NewView(1);
    view->resize(600, 300);
    view->Form_Resize();
    // The master's picture may stand after slave pictures; slaves are ranked
    // by address, not by picture index.
    BusViewFixture::PlaceStation(*view, 1, false, 99);  // below StartIndex: never moved
    BusViewFixture::PlaceStation(*view, 2, false, 7);
    BusViewFixture::PlaceStation(*view, 3, true, 1);
    BusViewFixture::PlaceStation(*view, 4, false, 3);
    BusViewFixture::PlaceStation(*view, 5, false, 5);
    // An odd position that arranging would not produce, so that it shows at the end whether the
    // picture was left alone.
    view->Picture(1)->box.Move(11, 22);
    view->ArrangeIcons(2);

    QCOMPARE(view->Picture(3)->box.Left(), 100);
    QCOMPARE(view->Picture(3)->box.Top(), 100);
    // The bus belongs to the line with the master's picture index, here 3. The slaves' lines start
    // at its height, 665.
    const BusLine* bus = view->ProfibusLine(3);
    QCOMPARE(bus->X1, 1350.0);
    QCOMPARE(bus->Y1, 665.0);
    QCOMPARE(bus->X2, 3670.0);
    QCOMPARE(view->PartsForTests().LineX2, 3970.0);
    // Picture index, left, top and x of the drop line, in order of address. The left edge is 500 +
    // 660 times the rank: 1160, 1820, 2480. The top alternates between 1200 and 2300, so
    // neighbours overlap less, and the drop line stands 640 right of the picture's left edge.
    const QList<std::array<int, 4>> slaves = {{4, 1160, 1200, 1800}, {5, 1820, 2300, 2460}, {2, 2480, 1200, 3120}};
    for (const auto& [index, left, top, dropX] : slaves) {
      QCOMPARE(view->Picture(index)->box.Left(), left);
      QCOMPARE(view->Picture(index)->box.Top(), top);
      QCOMPARE(view->ProfibusLine(index)->X1, double(dropX));
      QCOMPARE(view->ProfibusLine(index)->Y1, 665.0);
      QCOMPARE(view->ProfibusLine(index)->Y2, double(top + 30));
      QCOMPARE(view->ProfibusLine(index)->BorderColor, 0u);
    }
    QCOMPARE(view->Picture(1)->box.Left(), 11);
    QCOMPARE(view->Picture(1)->box.Top(), 22);
    // The frame is lower than the pictures: the canvas keeps their height.
    QVERIFY(view->PartsForTests().ProfibusFrame.Height() < 3430);
    QCOMPARE(view->PartsForTests().InnerProfibusFrame.Height(), 3430);
    QCOMPARE(view->PartsForTests().InnerProfibusFrame.Width(), view->PartsForTests().ProfibusFrame.Width());
    delete view;
  }

  // Arranged while the view was narrow (as a project opened from the
  // command line is, before the window has its size), the canvas reaches
  // past the bus's end; once the view is wide enough for every station and
  // line, the horizontal bar goes.
  void aCanvasArrangedNarrowFitsTheWiderView() {
    BusViewFixture::AddMasterSystem(1, 1, {7, 3, 5});
    BusViewForm* view = fx_->NewView(1);
    view->resize(150, 300);
    view->Form_Resize();
    BusViewFixture::PlaceStation(*view, 1, true, 1);
    BusViewFixture::PlaceStation(*view, 2, false, 3);
    BusViewFixture::PlaceStation(*view, 3, false, 5);
    BusViewFixture::PlaceStation(*view, 4, false, 7);
    view->ArrangeIcons(2);
    TwipsBox& F = view->PartsForTests().ProfibusFrame;
    TwipsBox& C = view->PartsForTests().InnerProfibusFrame;
    // The canvas width as arranged in the narrow view, kept as the upper bound for the widening
    // below.
    const int arranged = C.Width();
    int right = 0;
    for (int i = 1; i <= 4; ++i) {
      right = std::max(right, view->Picture(i)->box.Left() + view->Picture(i)->box.Width());
      right = std::max(right, int(std::ceil(view->ProfibusLine(i)->X2)));
    }
    // Without a gap between the drawing's right end and the canvas's there would be no frame width
    // at which the bar should go.
    QVERIFY2(right < arranged, qPrintable(QStringLiteral("%1 %2").arg(right).arg(arranged)));
    // Widens in small steps and stops as soon as the drawing fits, so that the frame lands inside
    // the gap and does not jump past the old canvas width. The limit of 600 pixels ends the loop
    // in any case.
    for (int width = 150; width < 600 && F.Width() < right; width += 4) {
      view->resize(width, 300);
      view->Form_Resize();
    }
    QVERIFY(F.Width() >= right && F.Width() < arranged);
    QCOMPARE(C.Width(), F.Width());
    QVERIFY(view->PartsForTests().HScroll1->isHidden());
    delete view;
  }

  void rankingSkipsTheMasterAndOrdersByValue() {
    // As text, 10 would come before 3 and 9; by value the order is 3, 9, 10. The master's address
    // 5 lies between two slaves, and if it took a rank, the slave at 9 would stand one place too
    // far right.
    BusViewFixture::AddMasterSystem(1, 5, {10, 3, 9});
    BusViewForm* view = fx_->NewView(1);
    BusViewFixture::PlaceStation(*view, 1, true, 5);
    BusViewFixture::PlaceStation(*view, 2, false, 10);
    BusViewFixture::PlaceStation(*view, 3, false, 3);
    BusViewFixture::PlaceStation(*view, 4, false, 9);
    view->ArrangeIcons(2);
    QCOMPARE(view->Picture(3)->box.Left(), 500 + 660 * 1);
    QCOMPARE(view->Picture(4)->box.Left(), 500 + 660 * 2);
    QCOMPARE(view->Picture(2)->box.Left(), 500 + 660 * 3);
    delete view;
  }

  void masterAloneAndStartIndexZero() {
    BusViewFixture::AddMasterSystem(1, 1, {3});
    BusViewForm* view = fx_->NewView(1);
    BusViewFixture::PlaceStation(*view, 1, true, 1);
    BusViewFixture::PlaceStation(*view, 2, false, 3);
    view->Picture(2)->box.Move(7, 8);
    // With start index 0 the master is arranged alone: the slave's picture keeps its place and the
    // bus gets the length it has without slaves, with LineX2 300 beyond its end.
    view->ArrangeIcons(0);
    QCOMPARE(view->ProfibusLine(1)->X2, 1680.0);
    QCOMPARE(view->PartsForTests().LineX2, 1980.0);
    QCOMPARE(view->Picture(2)->box.Left(), 7);
    QCOMPARE(view->ProfibusLine(1)->BorderColor, 0u);
    QCOMPARE(view->ProfibusLine(2)->BorderColor, 0u);
    delete view;
  }

  void withoutMasterNothingMovesAndTheCanvasStays() {
    BusViewForm* view = fx_->NewView(2);
    view->resize(600, 300);
    view->Form_Resize();
    BusViewFixture::PlaceStation(*view, 1, false, 3);
    view->Picture(1)->box.Move(40, 50);
    // A value far out to the right, which shows whether arranging without a master touches it or
    // widens the canvas by it.
    view->PartsForTests().LineX2 = 20000;
    view->ArrangeIcons(2);
    // Read after the first call, so that the two calls that follow can be seen not to make the
    // canvas grow any further.
    const int width = view->PartsForTests().InnerProfibusFrame.Width();
    view->ArrangeIcons(2);
    view->ArrangeIcons(2);
    QCOMPARE(view->PartsForTests().LineX2, 20000.0);
    QCOMPARE(view->PartsForTests().InnerProfibusFrame.Width(), width);
    QCOMPARE(view->Picture(1)->box.Left(), 40);
    delete view;
  }

  void arrangeCommandFocusesTheCanvas() {
    BusViewFixture::AddMasterSystem(1, 1, {});
    BusViewForm* view = fx_->NewView(1);
    BusViewFixture::PlaceStation(*view, 1, true, 1);
    view->show();
    // Focus can be read only in an active window, so the view is activated and waited for before
    // the focus is tested.
    QApplication::setActiveWindow(view);
    QVERIFY(QTest::qWaitForWindowActive(view));
    // The focus is put on the list first, so that it has to move for the last check to hold.
    view->PartsForTests().MasterListView->setFocus();
    view->PartsForTests().ProfibusPicPopUpArrangeIcons->trigger();
    QCOMPARE(view->Picture(1)->box.Left(), 100);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(view->PartsForTests().InnerProfibusFrameWidget));
    delete view;
  }

  void scrollsAStationIntoView() {
    BusViewFixture::AddMasterSystem(1, 1, {3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25});
    BusViewForm* view = fx_->NewView(1);
    view->resize(600, 300);
    view->Form_Resize();
    BusViewFixture::PlaceStation(*view, 1, true, 1);
    int index = 2;
    for (int address = 3; address <= 25; address += 2) BusViewFixture::PlaceStation(*view, index++, false, address);
    view->ArrangeIcons(2);
    QVERIFY(view->PartsForTests().HScroll1->maximum() > 0);
    // Twelve slaves take pictures 2 to 13, which leaves index at 14. Picture 13 has the highest
    // address, 25, and so the last place on the bus.
    view->MoveInnerProfibusFrameToSlave(index - 1);  // the right-most station
    QCOMPARE(view->PartsForTests().HScroll1->value(), view->PartsForTests().HScroll1->maximum());
    // At the end of the bar the right edges of canvas and frame meet: a canvas of 10000 in a frame
    // of 9000 stands at -1000.
    QCOMPARE(view->PartsForTests().InnerProfibusFrame.Left(),
             -(view->PartsForTests().InnerProfibusFrame.Width() - view->PartsForTests().ProfibusFrame.Width()));
    view->MoveInnerProfibusFrameToSlave(1);
    QCOMPARE(view->PartsForTests().HScroll1->value(), 0);
    QCOMPARE(view->PartsForTests().InnerProfibusFrame.Left(), 0);
    delete view;
  }
};

// Supplies main with a QApplication. The class is defined in a .cpp file, so the moc output has to
// be included after it, or its meta-object would be missing at link time.
QTEST_MAIN(BusViewWindowTest)
#include "test_busview_window.moc"
