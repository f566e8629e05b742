// The Profibus menu of a bus view against the engine: what its entries
// offer for the selected station and monitor mode, the windows they open,
// and a new master system.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <functional>

#include "BusViewFixture.h"
#include "busview/BusViewForm.h"
#include "busview/LoadedProjectViews.h"
#include "dialogs/DialogEngine.h"
#include "dialogs/groups/GroupForm.h"
#include "dialogs/groups/GroupTabStrip.h"
#include "mainwindow/StationWindowSeam.h"
#include "project/ProjectBusView.h"
#include "services/AppGlobals.h"
#include "services/TrellanXml.h"
#include "services/WindowRegistry.h"

class TestBusViewProfibus : public QObject {
  Q_OBJECT

  // The view of master system n as a loaded project builds it.
  BusViewForm* Built(int16_t n) {
    TheOpenProject().NamedOnCommandLine(fx_->fx->DataFolder() + QStringLiteral("/projects/Plant.xml"));
    const LoadedBusView built = BuildBusViewOfMasterSystem(*fx_->main, n, {QStringLiteral("M"), QStringLiteral("S")});
    return qobject_cast<BusViewForm*>(built.view);
  }

  // The picture index of the master's or the slave's picture in the view.
  static int16_t PictureOf(BusViewForm* view, bool master) {
    for (int i = 1; i <= view->PartsForTests().PicIndex; ++i) {
      const StationPicture* picture = view->PictureInUse(i) ? view->Picture(i) : nullptr;
      if (picture != nullptr && picture->tag && picture->tag->IsMaster() == master) return static_cast<int16_t>(i);
    }
    return 0;
  }

  // Runs the item as the user does (its menu opening first) and answers what
  // it opened: the class of a modal window (closed again at once) or the
  // monitor opener that was called; empty when it stayed disabled.
  QString Opened(QMenu* menu, QAction* item) {
    opened_.clear();
    emit menu->aboutToShow();
    if (!item->isEnabled()) return QString();
    return OpenedBy([item] { item->trigger(); });
  }

  // Runs `act` and answers what it opened besides what opened_ holds: the
  // class of a modal window (closed again at once) or the monitor opener
  // that was called.
  QString OpenedBy(const std::function<void()>& act) {
    QTimer closer;
    closer.setSingleShot(true);
    connect(&closer, &QTimer::timeout, this, [this] {
      if (QWidget* modal = QApplication::activeModalWidget()) {
        opened_ << QString::fromLatin1(modal->metaObject()->className());
        modal->close();
      }
    });
    closer.start(0);
    act();
    closer.stop();
    return opened_.join(QLatin1Char(','));
  }

  static void Choose(QMenu* menu, QAction* item) {
    emit menu->aboutToShow();
    QVERIFY2(item->isEnabled(), qPrintable(item->objectName()));
    item->trigger();
  }

 private slots:
  void init() {
    fx_ = std::make_unique<BusViewFixture>();
    QVERIFY(fx_->Ready());
    // The monitors need the module online: here they only say that they
    // were asked for.
    StationWindows().masterMonitor = [this](int32_t pbNo, int32_t masterAddress, int16_t, StationWindowView&) {
      opened_ << QStringLiteral("MasterMonitor %1 %2").arg(pbNo).arg(masterAddress);
    };
    StationWindows().slaveMonitor = [this](const QString& name, const QString& address, StationWindowView&, int32_t) {
      opened_ << QStringLiteral("SlaveMonitor %1 %2").arg(name, address);
    };
  }
  void cleanup() { fx_.reset(); }

  void propertiesOpenTheWindowOfTheSelectionAndMode_data() {
    QTest::addColumn<QString>("selection");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("properties");
    QTest::addColumn<QString>("online");
    // Offline the dialogs; in the view that is in monitor mode the monitors;
    // in another view while one is in monitor mode nothing, and disabled.
    QTest::newRow("nothing, offline") << "none"
                                      << "offline"
                                      << ""
                                      << "";
    QTest::newRow("nothing, monitor here") << "none"
                                           << "here"
                                           << ""
                                           << "";
    QTest::newRow("master, offline") << "master"
                                     << "offline"
                                     << "PropertyDPMaster"
                                     << "";
    QTest::newRow("master, monitor here") << "master"
                                          << "here"
                                          << "MasterMonitor 2 1"
                                          << "MasterMonitor 2 1";
    QTest::newRow("master, monitor elsewhere") << "master"
                                               << "elsewhere"
                                               << ""
                                               << "";
    QTest::newRow("slave, offline") << "slave"
                                    << "offline"
                                    << "PropertyDPSlave"
                                    << "";
    QTest::newRow("slave, monitor here") << "slave"
                                         << "here"
                                         << "SlaveMonitor IO station 6 6"
                                         << "SlaveMonitor IO station 6 6";
    QTest::newRow("slave, monitor elsewhere") << "slave"
                                              << "elsewhere"
                                              << ""
                                              << "";
  }
  void propertiesOpenTheWindowOfTheSelectionAndMode() {
    QFETCH(QString, selection);
    QFETCH(QString, mode);
    QFETCH(QString, properties);
    QFETCH(QString, online);
    BusViewFixture::AddMasterSystem(1, 1, {3}, QStringLiteral("Line A"));
    BusViewFixture::AddMasterSystem(2, 1, {6}, QStringLiteral("Line B"));
    BusViewForm* other = Built(1);
    BusViewForm* view = Built(2);
    QVERIFY(view != nullptr && other != nullptr);
    const int16_t index =
        selection == QLatin1String("none") ? 0 : PictureOf(view, selection == QLatin1String("master"));
    view->PartsForTests().OldIndex = index;
    view->PartsForTests().ActiveIndex = index;
    fx_->main->MonitorModify = mode != QLatin1String("offline");
    view->PartsForTests().IsOnlineFlag = mode == QLatin1String("here");
    other->PartsForTests().IsOnlineFlag = mode == QLatin1String("elsewhere");

    QCOMPARE(
        Opened(view->PartsForTests().MenuProfibus, NamedMenuItem(view, QStringLiteral("MenuProfibusObjectProperty"))),
        properties);
    QCOMPARE(Opened(view->PartsForTests().MenuTargetSystem, view->PartsForTests().MenuTargetSystemObjectPropertyOnline),
             online);
    // A double click on the picture opens what Object Property opens.
    if (index != 0) {
      opened_.clear();
      QCOMPARE(OpenedBy([view] { view->Timer_DblClick_Timer(); }), properties);
    }
    fx_->main->MonitorModify = false;
    view->PartsForTests().IsOnlineFlag = false;
    other->PartsForTests().IsOnlineFlag = false;
  }

  // The master's properties work over the disabled main window: the dialog
  // is owned by it, so that it stays above it and goes and comes back with
  // it when the main window is minimised, at every opening.
  void theMasterDialogIsOwnedByTheMainWindow() {
    BusViewFixture::AddMasterSystem(1, 1, {3}, QStringLiteral("Line A"));
    BusViewForm* view = Built(1);
    QVERIFY(view != nullptr);
    const int16_t master = PictureOf(view, true);
    for (int opening = 0; opening < 2; ++opening) {
      view->PartsForTests().OldIndex = master;
      view->PartsForTests().ActiveIndex = master;
      QWidget* owner = nullptr;
      QWindow* transientFor = nullptr;
      QTimer closer;
      closer.setSingleShot(true);
      connect(&closer, &QTimer::timeout, this, [&owner, &transientFor] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
          owner = modal->parentWidget();
          transientFor = modal->windowHandle() != nullptr ? modal->windowHandle()->transientParent() : nullptr;
          modal->close();
        }
      });
      closer.start(0);
      Choose(view->PartsForTests().MenuProfibus, NamedMenuItem(view, QStringLiteral("MenuProfibusObjectProperty")));
      QCOMPARE(owner, static_cast<QWidget*>(fx_->main));
      QCOMPARE(transientFor, fx_->main->windowHandle());
    }
  }

  // A slave just added is the selected station: Object Property opens its
  // dialog, as a double click on it does.
  void propertiesOfASlaveJustAdded() {
    BusViewFixture::AddMasterSystem(1, 1, {3}, QStringLiteral("Line A"));
    BusViewForm* view = Built(1);
    QVERIFY(view != nullptr);
    view->GetDataFromTV(QStringLiteral("Device@ZEP0B10.GSD@ZIO 16DI/16DO compact"));
    const int16_t added = static_cast<int16_t>(view->PartsForTests().PicIndex);
    QCOMPARE(view->Picture(added)->tag->address, 4);
    QCOMPARE(view->PartsForTests().ActiveIndex, added);
    QCOMPARE(
        Opened(view->PartsForTests().MenuProfibus, NamedMenuItem(view, QStringLiteral("MenuProfibusObjectProperty"))),
        QStringLiteral("PropertyDPSlave"));
  }

  void aMonitorNotInstalledLeavesItsEntriesDisabled() {
    BusViewFixture::AddMasterSystem(1, 1, {3}, QStringLiteral("Line A"));
    BusViewForm* view = Built(1);
    StationWindows().masterMonitor = nullptr;
    StationWindows().slaveMonitor = nullptr;
    fx_->main->MonitorModify = true;
    view->PartsForTests().IsOnlineFlag = true;
    for (bool master : {true, false}) {
      view->PartsForTests().OldIndex = view->PartsForTests().ActiveIndex = PictureOf(view, master);
      QCOMPARE(
          Opened(view->PartsForTests().MenuProfibus, NamedMenuItem(view, QStringLiteral("MenuProfibusObjectProperty"))),
          QString());
      QCOMPARE(
          Opened(view->PartsForTests().MenuTargetSystem, view->PartsForTests().MenuTargetSystemObjectPropertyOnline),
          QString());
    }
    fx_->main->MonitorModify = false;
    view->PartsForTests().IsOnlineFlag = false;
  }

  void newMasterSystemTakesTheFirstFreeNumber() {
    Globals().MaxMasters = 4;
    for (int32_t n : {1, 2, 4}) BusViewFixture::AddMasterSystem(n, 1, {}, QStringLiteral("Line %1").arg(n));
    BusViewForm* view = Built(1);
    ProjectGlobals().EmptyBusViewOpen = false;
    const int16_t counted = fx_->main->ZaehlerPBNo;
    QAction* item = NamedMenuItem(view, QStringLiteral("MenuProfibusNewMaster"));
    QVERIFY(Opened(view->PartsForTests().MenuProfibus, item).isEmpty());

    BusViewForm* created = nullptr;
    for (BusViewForm* v : WindowRegistry::Instance().OfType<BusViewForm>()) {
      if (v->PBNo() == 3) created = v;
    }
    QVERIFY(created != nullptr);
    QCOMPARE(created->windowTitle(), view->StrBusView() + QStringLiteral(" 3"));
    QVERIFY(created->isVisible());
    // At its cascade place 800 twips down and right where the area holds its
    // smallest size from there; at the left edge where it does not.
    const QPoint place = TwipsToPixels(QPoint(800, 800));
    const QWidget* frame = created->parentWidget();
    const QRect area(QPoint(0, 0), fx_->main->MdiArea->viewport()->size());
    const bool fits = place.x() + frame->minimumWidth() <= area.width();
    QCOMPARE(frame->pos(), QPoint(fits ? place.x() : 0, place.y()));
    QVERIFY(area.contains(frame->geometry()));
    QVERIFY(ProjectGlobals().EmptyBusViewOpen);
    QCOMPARE(fx_->main->ZaehlerPBNo, int16_t(counted + 1));
    QVERIFY(fx_->fx->boxes->shown.isEmpty());

    // While that view waits for its master, no further one.
    const int views = WindowRegistry::Instance().OfType<BusViewForm>().size();
    Opened(view->PartsForTests().MenuProfibus, item);
    QCOMPARE(WindowRegistry::Instance().OfType<BusViewForm>().size(), views);
    QCOMPARE(fx_->fx->boxes->shown.size(), 1);
    QCOMPARE(fx_->fx->boxes->shown[0].text, LngText("/Error/ErrEmptyBusView"));
    QCOMPARE(fx_->fx->boxes->shown[0].title, LngText("/Question/BusViewWindow"));

    // Every number in use: the box names the limit, the count stays.
    BusViewFixture::AddMasterSystem(3, 1, {});
    ProjectGlobals().EmptyBusViewOpen = false;
    fx_->fx->boxes->shown.clear();
    const int16_t before = fx_->main->ZaehlerPBNo;
    Opened(view->PartsForTests().MenuProfibus, item);
    QCOMPARE(WindowRegistry::Instance().OfType<BusViewForm>().size(), views);
    QCOMPARE(fx_->main->ZaehlerPBNo, before);
    QCOMPARE(fx_->fx->boxes->shown.size(), 1);
    QCOMPARE(fx_->fx->boxes->shown[0].text,
             LngText("/Error/ErrMaxMaster1") + QStringLiteral(" 4 ") + LngText("/Error/ErrMaxMaster2"));
    QCOMPARE(fx_->fx->boxes->shown[0].title, LngText("/Error/ErrorGeneral"));

    // In monitor mode the entry is disabled and the command does nothing.
    BusViewFixture::ClearEngine();
    BusViewFixture::AddMasterSystem(1, 1, {});
    fx_->main->MonitorModify = true;
    fx_->fx->boxes->shown.clear();
    QVERIFY(Opened(view->PartsForTests().MenuProfibus, item).isEmpty());
    QVERIFY(!item->isEnabled());
    view->MenuProfibusNewMaster_Click();
    QCOMPARE(WindowRegistry::Instance().OfType<BusViewForm>().size(), views);
    QVERIFY(fx_->fx->boxes->shown.isEmpty());
    fx_->main->MonitorModify = false;
    Globals().MaxMasters = 16;
  }

  // New master system while the view is maximised: the new view comes with
  // its frame, at its cascade place and in its own size, and Windows > Tile
  // then arranges both views side by side.
  void newMasterSystemWhileMaximisedComesFramed() {
    BusViewFixture::AddMasterSystem(1, 1, {3});
    BusViewForm* view = Built(1);
    QVERIFY(view != nullptr);
    auto* first = qobject_cast<QMdiSubWindow*>(view->parentWidget());
    QVERIFY(first != nullptr);
    QMdiArea* area = fx_->main->MdiArea;
    area->resize(1400, 1000);
    area->setActiveSubWindow(first);
    first->showMaximized();
    QVERIFY(first->isMaximized());
    ProjectGlobals().EmptyBusViewOpen = false;
    Choose(view->PartsForTests().MenuProfibus, NamedMenuItem(view, QStringLiteral("MenuProfibusNewMaster")));

    BusViewForm* created = nullptr;
    for (BusViewForm* v : WindowRegistry::Instance().OfType<BusViewForm>()) {
      if (v->PBNo() == 2) created = v;
    }
    QVERIFY(created != nullptr);
    auto* frame = qobject_cast<QMdiSubWindow*>(created->parentWidget());
    QVERIFY(frame != nullptr);
    QVERIFY(!frame->isMaximized());
    QVERIFY(!first->isMaximized());
    QCOMPARE(frame->pos(), QPoint(TwipsToPixels(400), TwipsToPixels(400)));
    QCOMPARE(created->size(), created->sizeHint().boundedTo(area->viewport()->size()));
    // The frame's title bar stands above the view.
    QVERIFY(frame->contentsMargins().top() > frame->contentsMargins().bottom());

    area->tileSubWindows();
    QVERIFY(!frame->isMaximized() && !first->isMaximized());
    QVERIFY(!frame->geometry().intersects(first->geometry()));
    QVERIFY(area->viewport()->rect().contains(frame->geometry()));
    QVERIFY(area->viewport()->rect().contains(first->geometry()));
  }

  void groupOverviewOpensOnTheViewsMasterSystem() {
    BusViewFixture::AddMasterSystem(1, 1, {3}, QStringLiteral("Line A"));
    BusViewFixture::AddMasterSystem(2, 1, {4, 6}, QStringLiteral("Line B"));
    Built(1);
    BusViewForm* second = Built(2);
    QVERIFY(second != nullptr);
    fx_->main->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(second->parentWidget()));
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(2, 6) >= 0);
    QVERIFY(WriteSlaveProperty(SLAVE_GROUP_IDENT, QStringLiteral("0@0@0@0@0@0@0@0")) >= 0);

    bool seen = false;
    QTimer::singleShot(0, this, [&] {
      auto* form = qobject_cast<GroupForm*>(QApplication::activeModalWidget());
      QVERIFY(form != nullptr);
      seen = true;
      QVERIFY(WindowRegistry::Instance().Contains(form));
      QCOMPARE(form->ForTests().NumberOfTabs, int16_t(2));
      QCOMPARE(form->ForTests().GroupviewTab->Tab(), 1);
      QCOMPARE(form->ForTests().page.PicAllTag, QStringLiteral("2"));
      QCOMPARE(form->ForTests().page.SlaveRow(2)->tag, QStringLiteral("6"));
      QTest::mouseClick(form->ForTests().page.SlaveRow(2)->chkGroup[3], Qt::LeftButton, {}, QPoint(5, 5));
      QCOMPARE(ReadSlaveProperty(SLAVE_GROUP_IDENT).value_or(QString()), QStringLiteral("0@0@0@1@0@0@0@0"));
      form->ForTests().cmdCancel->click();
    });
    Choose(second->PartsForTests().MenuProfibus, second->PartsForTests().MenuProfibusGroupOverview);
    QVERIFY(seen);
    // Cancel put back the groups the menu's snapshot saved.
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(2, 6) >= 0);
    QCOMPARE(ReadSlaveProperty(SLAVE_GROUP_IDENT).value_or(QString()), QStringLiteral("0@0@0@0@0@0@0@0"));
    QVERIFY(WindowRegistry::Instance().OfType<GroupForm>().isEmpty());
  }

 private:
  std::unique_ptr<BusViewFixture> fx_;
  QStringList opened_;
};

QTEST_MAIN(TestBusViewProfibus)
#include "test_busview_profibus.moc"
