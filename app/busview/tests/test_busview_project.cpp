// The bus views of a saved project: opening it builds one view per master
// system, and closing the views removes master systems or closes the project.
#include <QScrollBar>
#include <QTreeWidget>

#include "BusViewFixture.h"
#include "BusViewTestHelpers.h"
#include "busview/BusViewMenus.h"
#include "busview/StationEngine.h"
#include "services/ElidedLabel.h"
#include "services/FileDialogs.h"
#include "services/OutsideText.h"

class BusViewProjectTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BusViewFixture> fx_;

  // Saves what the engine holds to a project file and empties the engine.
  QString SaveAndClear() {
    const QString path = fx_->fx->DataFolder() + QStringLiteral("/projects/two.xml");
    QDir().mkpath(QFileInfo(path).absolutePath());
    PbCore& core = PbCore::Instance();
    const int32_t rc =
        core.PBCORE_SaveXML(path + QLatin1Char('@') + fx_->main->GSDPath + QLatin1Char('@') + ProgramVersionText());
    if (rc < 0) return {};
    // The engine names the file it wrote.
    const QString written = core.TransferText();
    for (int n = 1; n <= 16; ++n) core.PBCORE_RemMaster(n);
    return written;
  }

  QList<BusViewForm*> Views() const { return WindowRegistry::Instance().OfType<BusViewForm>(); }

  // Opens the project file as File > Open does once the file is chosen.
  bool Open(const QString& path) {
    TheOpenProject().Opening(path);
    const bool opened = OpenLoadedXMLProject(0) == 0;
    return opened;
  }

  static QMdiSubWindow* FrameOf(QWidget* view) { return qobject_cast<QMdiSubWindow*>(view->parentWidget()); }

 private slots:
  void init() {
    fx_ = std::make_unique<BusViewFixture>();
    QVERIFY(fx_->Ready());
  }
  void cleanup() {
    SetFileDialogHandler(nullptr);
    fx_.reset();
  }

  void openingBuildsOneViewPerMasterSystem() {
    BusViewFixture::AddMasterSystem(1, 1, {5, 3}, QStringLiteral("Line A"));
    BusViewFixture::AddMasterSystem(3, 2, {}, QStringLiteral("Line B"));
    PbCore& core = PbCore::Instance();
    QCOMPARE(core.PBCORE_GetSetMasterProperty(1, PBMASTER_COMMENT, PBCORE_PROPERTY_SET, QStringLiteral("a\r\nb")), 1);
    const QString path = SaveAndClear();
    QVERIFY(!path.isEmpty());
    const int16_t before = fx_->main->ZaehlerPBNo;
    QVERIFY(Open(path));

    const QList<BusViewForm*> views = Views();
    QCOMPARE(views.size(), 2);
    BusViewForm* a = views[0];
    BusViewForm* b = views[1];
    QCOMPARE(a->windowTitle(), QStringLiteral("Line A"));
    QCOMPARE(b->windowTitle(), QStringLiteral("Line B"));
    QCOMPARE(a->PBNo(), int16_t(1));
    QCOMPARE(b->PBNo(), int16_t(3));
    QCOMPARE(fx_->main->ZaehlerPBNo, int16_t(before + 2));
    QVERIFY(a->isVisible());
    QVERIFY(b->isVisible());
    QCOMPARE(FrameOf(a)->pos(), QPoint(0, 0));
    // The next view 1000 twips down and right, where the area holds its
    // smallest size from there; at the left edge where it does not.
    const QPoint next = TwipsToPixels(QPoint(1000, 1000));
    const QRect area(QPoint(0, 0), fx_->main->MdiArea->viewport()->size());
    const bool fits = next.x() + FrameOf(b)->minimumWidth() <= area.width();
    QCOMPARE(FrameOf(b)->pos(), QPoint(fits ? next.x() : 0, next.y()));
    QVERIFY(area.contains(FrameOf(b)->geometry()));
    // A view opens with the design's inner area, whatever its frame, where the
    // area it sits in holds it; it keeps within the area otherwise.
    const QSize design = TwipsToPixels(QSize(11025, 8910));
    const QSize room = fx_->main->MdiArea->viewport()->size() - (FrameOf(a)->size() - a->size());
    QCOMPARE(a->size(), design.boundedTo(room));

    // Pictures: the master first, then the slaves in the engine's order.
    QCOMPARE(a->PartsForTests().PicIndex, 3);
    QCOMPARE(a->PartsForTests().PicStrArray, QStringLiteral("111"));
    QCOMPARE(a->PartsForTests().NumberOfMaster, uint8_t(1));
    QCOMPARE(a->NumberOfSlaves(), int16_t(2));
    QCOMPARE(a->PartsForTests().MasterIndex, int16_t(1));
    QCOMPARE(a->PartsForTests().SelectedIndex, int16_t(1));
    QCOMPARE(a->PartsForTests().ActiveIndex, int16_t(1));
    QCOMPARE(a->Picture(1)->tag->Join(), QStringLiteral("MasterSet@%1@Master@1@1").arg(QLatin1String(kMasterGsd)));
    QVERIFY(a->Picture(2)->tag && !a->Picture(2)->tag->IsMaster());
    QCOMPARE(a->Picture(1)->box.Left(), 100);
    for (int index : {2, 3}) {
      const StationTag tag = *a->Picture(index)->tag;
      QCOMPARE(tag.name, QStringLiteral("IO station %1").arg(tag.address));
      const QString whole = QStringLiteral("(%1) ").arg(tag.address) + tag.name;
      QCOMPARE(a->Picture(index)->toolTip, whole);
      // The title is cut by its rule ("(3) IO stat"); its own tool tip holds the
      // whole title from the start, not only after the pointer crossed the margin.
      QCOMPARE(a->NodeGlyphAt(index)->ToolTipText(), whole);
      QVERIFY(a->NodeGlyphAt(index)->isVisibleTo(a));
      // Arranged: address 3 ranks first, address 5 second.
      QCOMPARE(a->Picture(index)->box.Left(), tag.address == 3 ? 1160 : 1820);
      QCOMPARE(a->ProfibusLine(index)->Tag.Join(), QStringLiteral("Slave@%1@%2").arg(tag.address).arg(index));
    }
    QCOMPARE(a->ProfibusLine(1)->Tag.Join(), QStringLiteral("Master@1@1"));

    // Station list rows at address + 1 with type, name, vendor and comment.
    const QTreeWidgetItem* masterRow = a->PartsForTests().MasterListView->topLevelItem(1);
    QCOMPARE(masterRow->text(1), Lng(QStringLiteral("/Master")).value());
    QCOMPARE(masterRow->text(2), QStringLiteral("Ferrix master"));
    QVERIFY(!masterRow->text(3).isEmpty());
    QCOMPARE(masterRow->text(4), QStringLiteral("a  b"));
    QCOMPARE(masterRow->data(0, Qt::UserRole).toString(), QStringLiteral("1"));
    const QTreeWidgetItem* slaveRow = a->PartsForTests().MasterListView->topLevelItem(3);
    QCOMPARE(slaveRow->text(1), Lng(QStringLiteral("/Slave")).value());
    QCOMPARE(slaveRow->text(2), QStringLiteral("IO station 3"));
    QVERIFY(!slaveRow->text(3).isEmpty());
    QVERIFY(a->PartsForTests().MasterListView->isVisibleTo(a));
    QCOMPARE(a->PartsForTests().MasterListView->topLevelItem(4)->text(1), QString());

    QCOMPARE(b->NumberOfSlaves(), int16_t(0));
    QCOMPARE(b->PartsForTests().MasterListView->topLevelItem(2)->text(2), QStringLiteral("Ferrix master"));
  }

  // At the default 1000 x 700 window, every view fits the area of the
  // views: opened with a project of two master systems, added as a new
  // master system, cascaded, and made by the view's own New project (in
  // German, Yes to closing the project, No to saving it). No frame runs past
  // the area's edge or needs its scroll bars.
  void viewsOpenedOrCascadedFitTheArea() {
    TreLLAN* main = fx_->main;
    main->resize(1000, 700);
    QMdiArea* area = main->MdiArea;
    const auto outside = [area] {
      QStringList wrong;
      const QRect room(QPoint(0, 0), area->viewport()->size());
      for (QMdiSubWindow* frame : area->subWindowList()) {
        if (frame->isVisible() && !room.contains(frame->geometry()))
          wrong << frame->windowTitle() + QStringLiteral(" at ") +
                       QStringLiteral("%1,%2 %3x%4 in %5x%6")
                           .arg(frame->x())
                           .arg(frame->y())
                           .arg(frame->width())
                           .arg(frame->height())
                           .arg(room.width())
                           .arg(room.height());
      }
      if (area->horizontalScrollBar()->isVisible() || area->verticalScrollBar()->isVisible()) wrong << "scroll bars";
      return wrong.join(QStringLiteral("; "));
    };

    BusViewFixture::AddMasterSystem(1, 1, {3}, QStringLiteral("Line A"));
    BusViewFixture::AddMasterSystem(2, 2, {}, QStringLiteral("Line B"));
    const QString path = SaveAndClear();
    QVERIFY(!path.isEmpty());
    QVERIFY(Open(path));
    QCOMPARE(Views().size(), 2);
    QCOMPARE(outside(), QString());
    // Each keeps its place in the cascade, where the title bar of the one
    // before stays in sight, and the design's size where the area holds it
    // from there.
    const QSize design = TwipsToPixels(QSize(11025, 8910));
    const QList<BusViewForm*> opened = Views();
    QCOMPARE(FrameOf(opened[0])->pos(), QPoint(0, 0));
    QCOMPARE(FrameOf(opened[1])->pos(), TwipsToPixels(QPoint(500, 500)));
    for (BusViewForm* view : opened) {
      const QSize frame = FrameOf(view)->size() - view->size();
      const QPoint at = FrameOf(view)->pos();
      QCOMPARE(view->size(), design.boundedTo(area->maximumViewportSize() - frame - QSize(at.x(), at.y())));
    }

    Views().first()->MenuProfibusNewMaster_Click();
    QCOMPARE(Views().size(), 3);
    QCOMPARE(outside(), QString());

    ArrangeMdiArea(*area, 0);
    QCOMPARE(outside(), QString());
    QList<QPoint> corners;
    for (QMdiSubWindow* frame : area->subWindowList(QMdiArea::StackingOrder)) corners << frame->pos();
    QCOMPARE(corners.size(), 3);
    QVERIFY(corners[0].x() < corners[1].x() && corners[1].x() < corners[2].x());
    QVERIFY(corners[0].y() < corners[1].y() && corners[1].y() < corners[2].y());

    const int german = LanguageEntry(*main, "Deutsch");
    QVERIFY(german > 0);
    main->MenuOptionLanguage_Click(german);
    fx_->fx->boxes->answers = {MsgAnsYes, MsgAnsNo};
    BusViewMenus::MenuFileNewProject_Click(*Views().first());
    QCOMPARE(Views().size(), 1);
    QCOMPARE(outside(), QString());
  }

  // New from the toolbar on a changed project asks whether to close it and
  // whether to save it while the main window draws: the window paints where
  // the first box was before the second shows, and no picture of a closed
  // box stays on the screen.
  void newOnAChangedProjectAsksWhileTheWindowDraws() {
    BusViewForm* view = FileNewView(*fx_);
    QVERIFY(view);
    view->InnerProfibusFrame_OLEDragDrop(kMasterText, 300, 300);
    struct DrawingBoxes : MessageBoxHandler {
      QStringList seen;
      QList<int> answers{MsgAnsYes, MsgAnsNo};
      int Show(const MessageBoxRequest& request) override {
        seen << QStringLiteral("%1 drawing %2").arg(request.style).arg(TreLLAN::Instance()->updatesEnabled());
        return answers.isEmpty() ? MsgAnsCancel : answers.takeFirst();
      }
    };
    auto boxes = std::make_unique<DrawingBoxes>();
    DrawingBoxes* asked = boxes.get();
    SetMessageBoxHandler(std::move(boxes));
    fx_->main->Toolbar_ButtonClick(fx_->main->ToolbarButton(1));
    QCOMPARE(asked->seen, (QStringList{QStringLiteral("%1 drawing 1").arg(int(MsgYesNo | MsgQuestion)),
                                       QStringLiteral("%1 drawing 1").arg(int(MsgYesNoCancel | MsgQuestion))}));
    // The project closed unsaved and a new one opened.
    QCOMPARE(Views().size(), 1);
    QVERIFY(Views().first() != view);
    fx_->fx->boxes = &ScriptMessageBoxes();
  }

  // A project whose title, comments and names run to the text bound (the
  // engine takes no longer ones) opens into a view whose caption, list cells,
  // labels, picture titles and tool tips are handed only the texts' readable
  // beginnings; the engine keeps them whole.
  void textsAtTheBoundReachTheViewCut() {
    const auto atTheBound = [](const QString& head, char fill) {
      return head + QString(PBCORE_TEXT_BOUND - head.size(), QLatin1Char(fill));
    };
    const QString title = atTheBound(QStringLiteral("Line A "), 't');
    BusViewFixture::AddMasterSystem(1, 1, {3, 12}, title);
    PbCore& core = PbCore::Instance();
    const QString comment = atTheBound(QStringLiteral("Cabinet <b>2</b>\r\nnorth "), 'c');
    const QString name = atTheBound(QStringLiteral("Remote IO "), 'n');
    QCOMPARE(core.PBCORE_GetSetMasterProperty(1, PBMASTER_COMMENT, PBCORE_PROPERTY_SET, comment), 1);
    QVERIFY(core.PBCORE_SetActiveSlave(1, 12) >= 0);
    QCOMPARE(core.PBCORE_GetSetSlaveProperty(SLAVE_COMMENT, PBCORE_PROPERTY_SET, comment), 1);
    QCOMPARE(core.PBCORE_GetSetSlaveProperty(SLAVE_NAME, PBCORE_PROPERTY_SET, name), 1);
    const QString path = SaveAndClear();
    QVERIFY(!path.isEmpty());
    QVERIFY(Open(path));
    QCOMPARE(Views().size(), 1);
    BusViewForm* view = Views().front();
    const auto handedCut = [](const QString& text) { return text.size() <= kShownTextLength + 1; };
    QCOMPARE(view->windowTitle(), ReadableBeginning(title));
    QCOMPARE(BusTitle(view->PartsForTests(), *view), title.left(PBCORE_TEXT_BOUND));

    // The station list: every cell of both rows, the comment's line break a
    // blank, and its tool tip on hover.
    QTreeWidget* list = view->PartsForTests().MasterListView;
    for (int address : {1, 12}) {
      for (int cell = 0; cell < list->columnCount(); ++cell)
        QVERIFY2(handedCut(list->topLevelItem(address)->text(cell)), qPrintable(QString::number(cell)));
    }
    const QString commentCell = list->topLevelItem(12)->text(4);
    QVERIFY(commentCell.startsWith(QStringLiteral("Cabinet <b>2</b>  north cc")));
    QVERIFY(commentCell.endsWith(QChar(0x2026)));
    QCOMPARE(list->topLevelItem(1)->text(4), commentCell);
    QCOMPARE(list->topLevelItem(12)->text(2), ReadableBeginning(name));
    const QRect cell = list->visualRect(list->model()->index(12, 4));
    QVERIFY(cell.isValid());
    QToolTip::showText(list->viewport()->mapToGlobal(cell.center()), QStringLiteral("marker"), list->viewport());
    QHelpEvent hover(QEvent::ToolTip, cell.center(), list->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(list->viewport(), &hover);
    QVERIFY(QToolTip::isVisible());
    QTextDocument tip;
    tip.setHtml(QToolTip::text());
    QCOMPARE(tip.toPlainText(), commentCell);
    QToolTip::hideText();

    // The slave's picture: its title cut by its rule, the whole title's
    // beginning as its tool tip over each of its parts.
    int index = 0;
    for (int i = 1; i <= view->PartsForTests().PicIndex; ++i)
      if (AddressOf(*view, i) == 12) index = i;
    QVERIFY(index != 0);
    const StationPicture* picture = view->Picture(index);
    QCOMPARE(picture->tag->name, name.left(PBCORE_TEXT_BOUND));
    QCOMPARE(picture->toolTip, ReadableBeginning(QStringLiteral("(12) ") + name));
    const QStringList tips = HoveredToolTips(picture->glyph);
    QVERIFY(!tips.isEmpty());
    for (const QString& tip : tips) QVERIFY2(handedCut(tip), qPrintable(tip.left(40)));
    QCOMPARE(picture->glyph->findChild<QWidget*>(QStringLiteral("lblTitle"))->property("text").toString(),
             QStringLiteral("(12) Remote"));

    // Selected, the slave's name label below the graphic.
    view->NodeGlyph_Click(index);
    ElidedLabel* label = view->PartsForTests().lblSlaveName;
    QVERIFY(label->isVisibleTo(view));
    QVERIFY(handedCut(label->text()));
    QVERIFY(handedCut(label->toolTip()));
    QVERIFY(!view->grab().isNull());

    // The engine holds both texts up to the bound.
    QVERIFY(core.PBCORE_SetActiveSlave(1, 12) >= 0);
    QCOMPARE(core.PBCORE_GetSetSlaveProperty(SLAVE_NAME, PBCORE_PROPERTY_GET, EngineBlanks()), 1);
    QCOMPARE(core.TransferText(), name.left(PBCORE_TEXT_BOUND));
    QCOMPARE(core.PBCORE_GetSetSlaveProperty(SLAVE_COMMENT, PBCORE_PROPERTY_GET, EngineBlanks()), 1);
    QCOMPARE(core.TransferText(), comment.left(PBCORE_TEXT_BOUND));
  }

  void masterSystemWithoutSlavesCannotBeDownloaded() {
    BusViewFixture::AddMasterSystem(2, 1, {}, QStringLiteral("Empty line"));
    const LoadedBusView built = BuildBusViewOfMasterSystem(*fx_->main, 2, {QStringLiteral("M"), QStringLiteral("S")});
    QCOMPARE(built.outcome, LoadedBusView::Built);
    auto* view = qobject_cast<BusViewForm*>(built.view);
    QVERIFY(view);
    QCOMPARE(view->NumberOfSlaves(), int16_t(0));
    QVERIFY(!view->PartsForTests().MenuTargetSystemDownloadConfiguration->isEnabled());
    QVERIFY(!view->PartsForTests().MenuTargetSystemMonitor->isEnabled());
    QVERIFY(!fx_->main->ToolbarButton(8)->isEnabled());
    QVERIFY(!fx_->main->ToolbarButton(9)->isEnabled());
    QCOMPARE(view->PartsForTests().MasterListView->topLevelItem(1)->text(1), QStringLiteral("M"));
    // An empty slot builds nothing.
    QCOMPARE(BuildBusViewOfMasterSystem(*fx_->main, 5, {}).outcome, LoadedBusView::NoMaster);
  }

  // Download and Monitor act on a view's slaves: a view without any keeps
  // them off, and the toolbar's buttons follow the active view, whatever
  // refreshes the project's menus last.
  void downloadAndMonitorFollowTheActiveViewsSlaves_data() {
    QTest::addColumn<QStringList>("refreshes");
    QTest::newRow("the load alone") << QStringList{};
    QTest::newRow("masters searched last") << QStringList{"activate", "offline", "project buttons", "masters"};
    QTest::newRow("offline menus last") << QStringList{"masters", "activate", "project buttons", "offline"};
    QTest::newRow("project buttons last") << QStringList{"offline", "masters", "activate", "project buttons"};
    QTest::newRow("activation last") << QStringList{"project buttons", "masters", "offline", "activate"};
  }
  void downloadAndMonitorFollowTheActiveViewsSlaves() {
    QFETCH(QStringList, refreshes);
    BusViewFixture::AddMasterSystem(1, 1, {3}, QStringLiteral("Line A"));
    BusViewFixture::AddMasterSystem(2, 2, {}, QStringLiteral("Master alone"));
    QVERIFY(Open(SaveAndClear()));
    const QList<BusViewForm*> views = Views();
    QCOMPARE(views.size(), 2);
    for (BusViewForm* active : {views[1], views[0], views[1]}) {
      fx_->main->MdiArea->setActiveSubWindow(FrameOf(active));
      for (const QString& refresh : refreshes) {
        if (refresh == QLatin1String("masters")) SearchForAnyMaster();
        if (refresh == QLatin1String("offline")) ChangeMenuOnline(false);
        if (refresh == QLatin1String("project buttons")) fx_->main->SetProjectButtonsEnabled(true);
        if (refresh == QLatin1String("activate")) active->Form_Activate();
      }
      for (BusViewForm* view : views) {
        const bool slaves = view == views[0];
        QCOMPARE(view->PartsForTests().MenuTargetSystemDownloadConfiguration->isEnabled(), slaves);
        QCOMPARE(view->PartsForTests().MenuTargetSystemMonitor->isEnabled(), slaves);
      }
      QCOMPARE(fx_->main->ToolbarButton(8)->isEnabled(), active == views[0]);
      QCOMPARE(fx_->main->ToolbarButton(9)->isEnabled(), active == views[0]);
    }
  }

  // A master system without a bus title is named as a new one is.
  void masterSystemWithoutTitleGetsTheUsualCaption() {
    BusViewFixture::AddMasterSystem(1, 1, {3});
    BusViewFixture::AddMasterSystem(2, 2, {}, QStringLiteral("Line B"));
    QVERIFY(Open(SaveAndClear()));
    const QList<BusViewForm*> views = Views();
    QCOMPARE(views.size(), 2);
    QVERIFY(!views[0]->StrBusView().trimmed().isEmpty());
    QCOMPARE(views[0]->windowTitle(), views[0]->StrBusView() + QStringLiteral(" 1"));
    QVERIFY(views[0]->IsSetUp());
    QCOMPARE(views[1]->windowTitle(), QStringLiteral("Line B"));
  }

  // A slave whose GSD file is not installed stands in the view as the engine
  // holds it, with the default picture and no vendor, and the load goes on.
  void slaveWithoutInstalledGsdIsShownAndTheLoadGoesOn() {
    BusViewFixture::AddMasterSystem(1, 1, {3, 4}, QStringLiteral("Line A"));
    // The master's GSD file is found, the first slave's is not.
    int lookups = 0;
    PbCore::Instance().SetResultOverride([&lookups](const char* name) -> std::optional<int32_t> {
      if (QLatin1String(name) == QLatin1String("PBCORE_SetCurrentGSD_GetTreeViewPath") && ++lookups == 2) return -1;
      return std::nullopt;
    });
    fx_->fx->boxes->shown.clear();
    const LoadedBusView built = BuildBusViewOfMasterSystem(*fx_->main, 1, {QStringLiteral("M"), QStringLiteral("S")});
    PbCore::Instance().SetResultOverride(nullptr);
    QCOMPARE(built.outcome, LoadedBusView::Built);
    auto* view = qobject_cast<BusViewForm*>(built.view);
    QVERIFY(view != nullptr);
    QVERIFY(view->isVisible());
    QVERIFY(fx_->fx->boxes->shown.isEmpty());
    QCOMPARE(view->NumberOfSlaves(), int16_t(2));
    // Station 3 with the default picture and an empty vendor cell, not the
    // GSD file current before (the master's); station 4 with its vendor.
    const StationPicture* third = view->Picture(2);
    const StationPicture* fourth = view->Picture(3);
    QVERIFY(third != nullptr && fourth != nullptr);
    QCOMPARE(third->tag->address, 3);
    QCOMPARE(third->picturePath, DefaultSlavePictureFile());
    QCOMPARE(fourth->tag->address, 4);
    const QTreeWidgetItem* row = view->PartsForTests().MasterListView->topLevelItem(3);
    const QTreeWidgetItem* other = view->PartsForTests().MasterListView->topLevelItem(4);
    QStringList cells;
    QStringList otherCells;
    for (int c = 0; c < row->columnCount(); ++c) cells << row->text(c);
    for (int c = 0; c < other->columnCount(); ++c) otherCells << other->text(c);
    QVERIFY2(!cells.contains(QStringLiteral("ZEP Automation")) && otherCells.contains(QStringLiteral("ZEP Automation")),
             qPrintable(cells.join(QLatin1Char('|')) + QStringLiteral(" / ") + otherCells.join(QLatin1Char('|'))));
  }

  void hotStandbySettlesFromSettingsAndCommandLine_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("flag");
    QTest::addColumn<int>("maxSlaves");
    QTest::newRow("not enabled") << false << 1 << "0" << 125;
    QTest::newRow("enabled, asked for") << true << 1 << "1" << 124;
    QTest::newRow("enabled, switched off") << true << 0 << "0" << 125;
  }
  void hotStandbySettlesFromSettingsAndCommandLine() {
    QFETCH(bool, enabled);
    QFETCH(int, command);
    Globals().HotStandbyEnabled = enabled;
    Globals().CmdHotStandby = static_cast<int16_t>(command);
    BusViewFixture::AddMasterSystem(1, 1, {3}, QStringLiteral("Line A"));
    const LoadedBusView built = BuildBusViewOfMasterSystem(*fx_->main, 1, {QStringLiteral("M"), QStringLiteral("S")});
    Globals().HotStandbyEnabled = false;
    Globals().CmdHotStandby = -1;
    auto* view = qobject_cast<BusViewForm*>(built.view);
    QVERIFY(view);
    PbCore& core = PbCore::Instance();
    QCOMPARE(core.PBCORE_GetSetMasterProperty(1, PBMASTER_HOT_STANDBY, PBCORE_PROPERTY_GET, QString()), 1);
    QTEST(core.TransferText(), "flag");
    QTEST(int(view->PartsForTests().MaxSlaves), "maxSlaves");
    QFETCH(QString, flag);
    const char* picture = flag == QLatin1String("1") ? "HotMasterBitmap" : "MasterBitmap";
    QCOMPARE(view->Picture(1)->picturePath,
             fx_->main->AppPath + Setting(QString::fromLatin1(picture)).value_or(QString()));
  }

  void monitorModeCloseAnsweredCancelKeepsTheView() {
    BusViewFixture::AddMasterSystem(1, 1, {3}, QStringLiteral("Line A"));
    BusViewFixture::AddMasterSystem(2, 2, {4}, QStringLiteral("Line B"));
    QVERIFY(Open(SaveAndClear()));
    QCOMPARE(Views().size(), 2);
    BusViewForm* online = Views()[0];
    PbCore& core = PbCore::Instance();
    QCOMPARE(core.PBCORE_GetSetMasterProperty(1, PBTITEL, PBCORE_PROPERTY_SET, QStringLiteral("Line C")), 1);
    online->PartsForTests().IsOnlineFlag = true;
    fx_->main->MonitorModify = true;
    fx_->fx->boxes->shown.clear();
    fx_->fx->boxes->answers = {MsgAnsCancel};
    QVERIFY(!FrameOf(online)->close());
    // Monitor mode was left; the save question was cancelled: all stays.
    QVERIFY(!online->IsOnline());
    QVERIFY(!fx_->main->MonitorModify);
    QCOMPARE(Views().size(), 2);
    int32_t station = 0;
    QVERIFY(core.PBCORE_GetMaster(1, &station, QString()) >= 0);
    QVERIFY(!fx_->fx->boxes->shown.isEmpty());
  }

  void eachSlaveGetsItsOwnPicture() {
    // Two slaves of different devices: each shows its own device picture.
    PbCore& core = PbCore::Instance();
    BusViewFixture::AddMasterSystem(1, 1, {3}, QStringLiteral("Line A"));
    QCOMPARE(core.PBCORE_SetCurrentGSD_GetTreeViewPath(QStringLiteral("ZEP0B12.GSD")), 0);
    QVERIFY(core.PBCORE_AddSlave(1, 4, QStringLiteral("Drive")) >= 0);
    QVERIFY(Open(SaveAndClear()));
    BusViewForm* view = Views().value(0);
    QVERIFY(view);
    // No device pictures are installed: each slave shows its own family's
    // picture (I/O for the first, drives for the second).
    QCOMPARE(view->Picture(2)->picturePath, GetPicturePathOfSlave(QStringLiteral("3@ZIO"), fx_->main->AppPath));
    QCOMPARE(view->Picture(3)->picturePath, GetPicturePathOfSlave(QStringLiteral("1@ZDRIVE"), fx_->main->AppPath));
    QVERIFY(view->Picture(2)->picturePath != view->Picture(3)->picturePath);
    QVERIFY(!view->Picture(2)->picturePath.isEmpty());
    QCOMPARE(view->Picture(1)->picturePath, fx_->main->AppPath + Setting(QStringLiteral("MasterBitmap")).value());
  }

  void closingOneOfTwoViewsAsksBeforeRemovingItsMasterSystem() {
    BusViewFixture::AddMasterSystem(1, 1, {3}, QStringLiteral("Line A"));
    BusViewFixture::AddMasterSystem(2, 2, {4}, QStringLiteral("Line B"));
    QVERIFY(Open(SaveAndClear()));
    QCOMPARE(Views().size(), 2);
    BusViewForm* second = Views()[1];
    const int16_t counted = fx_->main->ZaehlerPBNo;
    PbCore& core = PbCore::Instance();
    int32_t station = 0;

    fx_->fx->boxes->shown.clear();
    fx_->fx->boxes->answers = {MsgAnsNo};
    QVERIFY(!FrameOf(second)->close());
    QCOMPARE(fx_->fx->boxes->shown.size(), 1);
    QCOMPARE(fx_->fx->boxes->shown[0].text, Lng(QStringLiteral("/Question/DeleteBusView")).value());
    QCOMPARE(fx_->fx->boxes->shown[0].title, Globals().AppTitle);
    QCOMPARE(Views().size(), 2);
    QVERIFY(core.PBCORE_GetMaster(2, &station, QString()) >= 0);

    // Yes, and the engine does not remove the master system: it stays, and
    // so does its view.
    fx_->fx->boxes->shown.clear();
    fx_->fx->boxes->answers = {MsgAnsYes};
    core.SetResultOverride([](const char* call) -> std::optional<int32_t> {
      if (QByteArray(call) == "PBCORE_RemMaster") return -20;
      return std::nullopt;
    });
    QVERIFY(!FrameOf(second)->close());
    core.SetResultOverride(nullptr);
    QCOMPARE(fx_->fx->boxes->shown.size(), 2);
    QCOMPARE(fx_->fx->boxes->shown[1].text, Lng(QStringLiteral("/Error/ErrMasterNotRemoved")).value());
    QCOMPARE(Views().size(), 2);
    QVERIFY(core.PBCORE_GetMaster(2, &station, QString()) >= 0);
    QCOMPARE(fx_->main->ZaehlerPBNo, counted);

    fx_->SetStatus(0x04);
    fx_->fx->boxes->answers = {MsgAnsYes};
    QVERIFY(FrameOf(second)->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(Views().size(), 1);
    QVERIFY(core.PBCORE_GetMaster(2, &station, QString()) < 0);
    QCOMPARE(fx_->main->ZaehlerPBNo, int16_t(counted - 1));
    // The project changed: edited, with only bits 0, 1, 3 and 4 of the old word kept.
    QCOMPARE(fx_->fx->Status(), 0x09u);
  }

  void closingTheLastViewOfAChangedProjectAsksToSave() {
    BusViewFixture::AddMasterSystem(1, 1, {3}, QStringLiteral("Line A"));
    QVERIFY(Open(SaveAndClear()));
    BusViewForm* view = Views().value(0);
    QVERIFY(view);
    PbCore& core = PbCore::Instance();
    QCOMPARE(core.PBCORE_GetSetMasterProperty(1, PBTITEL, PBCORE_PROPERTY_SET, QStringLiteral("Line C")), 1);

    fx_->fx->boxes->shown.clear();
    fx_->fx->boxes->answers = {MsgAnsCancel};
    QVERIFY(!FrameOf(view)->close());
    QCOMPARE(fx_->fx->boxes->shown.size(), 1);
    const MessageBoxRequest& asked = fx_->fx->boxes->shown[0];
    QVERIFY2(asked.text.startsWith(Lng(QStringLiteral("/Question/CloseProject")).value() + QStringLiteral(": two.xml")),
             qPrintable(asked.text));
    QVERIFY(asked.text.endsWith(QChar(13) + Lng(QStringLiteral("/Question/ProjectSaved")).value()));
    QCOMPARE(asked.style, MsgYesNoCancel | MsgQuestion);
    QCOMPARE(asked.title, Globals().AppTitle);
    QCOMPARE(Views().size(), 1);
    int32_t station = 0;
    QVERIFY(core.PBCORE_GetMaster(1, &station, QString()) >= 0);

    // Yes, but the file cannot be written (a folder stands in its place) and
    // the offered other name is cancelled: nothing was saved, so the project
    // stays open with its changes.
    const QString file = TheOpenProject().Path();
    QVERIFY(QFile::rename(file, file + QStringLiteral(".kept")));
    QVERIFY(QDir().mkdir(file));
    ScriptedFileDialogs& dialogs = ScriptFileDialogs();
    fx_->fx->boxes->shown.clear();
    fx_->fx->boxes->answers = {MsgAnsYes};
    QVERIFY(!FrameOf(view)->close());
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(Views().size(), 1);
    QVERIFY(core.PBCORE_GetMaster(1, &station, QString()) >= 0);
    QCOMPARE(core.PBCORE_Project_Changed(), 1);
    QCOMPARE(TheOpenProject().Path(), file);
    SetFileDialogHandler(nullptr);
    QVERIFY(QDir().rmdir(file));
    QVERIFY(QFile::rename(file + QStringLiteral(".kept"), file));

    fx_->fx->boxes->answers = {MsgAnsNo};
    QVERIFY(FrameOf(view)->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(Views().size(), 0);
    QVERIFY(core.PBCORE_GetMaster(1, &station, QString()) < 0);
    QVERIFY(TheOpenProject().Path().isEmpty());
    QCOMPARE(fx_->main->windowTitle(), Globals().AppTitle);
  }

  // Every station deleted: the file still holds them, so closing the last view
  // asks as for any other change, and Yes writes the emptied project.
  void closingTheLastViewOfAnEmptiedProjectAsksToSave() {
    BusViewFixture::AddMasterSystem(1, 1, {}, QStringLiteral("Line A"));
    const QString path = SaveAndClear();
    QVERIFY(Open(path));
    BusViewForm* view = Views().value(0);
    QVERIFY(view);
    view->NodeGlyph_GotFocus(1);
    view->ProfibusPicPopUpDelete_Click();
    QCOMPARE(view->PartsForTests().NumberOfMaster, uint8_t(0));

    fx_->fx->boxes->shown.clear();
    fx_->fx->boxes->answers = {MsgAnsCancel};
    QVERIFY(!FrameOf(view)->close());
    QCOMPARE(fx_->fx->boxes->shown.size(), 1);
    const MessageBoxRequest& asked = fx_->fx->boxes->shown[0];
    QCOMPARE(asked.text, Lng(QStringLiteral("/Question/CloseProject")).value() + QStringLiteral(": two.xml") +
                             QChar(13) + Lng(QStringLiteral("/Question/ProjectSaved")).value());
    QCOMPARE(asked.style, MsgYesNoCancel | MsgQuestion);
    QCOMPARE(Views().size(), 1);

    fx_->fx->boxes->answers = {MsgAnsYes};
    QVERIFY(FrameOf(view)->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(Views().size(), 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(!file.readAll().contains("<PROFIBUS"));
  }

  void placeholderClosesWithoutQuestion() {
    auto* view = new BusViewForm();
    AddBusViewToMainWindow(*fx_->main, view);
    const int16_t counted = fx_->main->ZaehlerPBNo;
    fx_->fx->boxes->shown.clear();
    QVERIFY(FrameOf(view)->close());
    QCOMPARE(fx_->fx->boxes->shown.size(), 0);
    QCOMPARE(fx_->main->ZaehlerPBNo, counted);
  }
};

QTEST_MAIN(BusViewProjectTest)
#include "test_busview_project.moc"
