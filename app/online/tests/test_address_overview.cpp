// The address overview against the engine: one tab per master system, every
// slave's memory ranges sorted by station address, the tab of the active bus
// view, and the messages of ranges the engine refuses.
#include <QFontMetrics>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>

#include "BusViewFixture.h"
#include "Patience.h"
#include "online/BusDPRAddressOverviewForm.h"
#include "services/OutsideText.h"

namespace {

constexpr const char* kModularGsd = "ZEP0B11.GSD";

// The rows of the list as "address|name|inputs|outputs".
QStringList Rows(const QTreeWidget* list) {
  QStringList rows;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = list->topLevelItem(i);
    rows << QStringList({item->text(0), item->text(1), item->text(2), item->text(3)}).join(QLatin1Char('|'));
  }
  return rows;
}

// A slave of the modular demo station with the GSD modules given (1-based).
void AddModularSlave(int32_t pbNo, int32_t address, const QList<int32_t>& gsdModules) {
  PbCore& core = PbCore::Instance();
  QCOMPARE(core.PBCORE_SetCurrentGSD_GetTreeViewPath(QString::fromLatin1(kModularGsd)), 0);
  QVERIFY(core.PBCORE_AddSlave(pbNo, address, QStringLiteral("Modular %1").arg(address)) >= 0);
  QVERIFY(core.PBCORE_SetActiveSlave(pbNo, address) >= 0);
  int32_t position = 2;  // slot 1, where the station's slots begin (Modul_Offset 1)
  for (int32_t module : gsdModules) QVERIFY(core.PBCORE_AddSlaveModule(position++, module) >= 0);
}

}  // namespace

class AddressOverviewTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BusViewFixture> fx_;

 private slots:
  void init() {
    fx_ = std::make_unique<BusViewFixture>();
    QVERIFY(fx_->Ready());
  }
  void cleanup() { fx_.reset(); }

  void everyModulesRangesPerMasterSystem() {
    // Added out of order: the list sorts by station address.
    BusViewFixture::AddMasterSystem(1, 1, {100, 5, 42}, QStringLiteral("Line A"));
    BusViewFixture::AddMasterSystem(3, 2, {}, QStringLiteral("Line B"));
    // Inputs only: DI 8 then DI 16; outputs only: DO 8.
    AddModularSlave(3, 9, {1, 2});
    AddModularSlave(3, 12, {3});

    BusDPRAddressOverviewForm form;
    QCOMPARE(form.TabCount, int16_t(2));
    QCOMPARE(form.BusOverViewTab->count(), 2);
    QCOMPARE(form.BusOverViewTab->tabText(0), QStringLiteral("Line A"));
    QCOMPARE(form.BusOverViewTab->tabText(1), QStringLiteral("Line B"));
    QVERIFY(form.BusOverViewTab->height() > 10);
    QCOMPARE(form.TabMasterNo[0], 1);
    QCOMPARE(form.TabMasterNo[1], 3);

    QCOMPARE(form.BusOverViewTab->currentIndex(), 0);
    QCOMPARE(form.lblMasterAddrValue->text(), QStringLiteral("1"));
    QCOMPARE(form.lblMasterNameValue->text(), QStringLiteral("Ferrix master"));
    QCOMPARE(Rows(form.BusOverViewLV), QStringList({"  5|IO station 5|2..3|2..3", " 42|IO station 42|4..5|4..5",
                                                    "100|IO station 100|0..1|0..1"}));

    form.BusOverViewTab->setCurrentIndex(1);
    QCOMPARE(form.lblMasterAddrValue->text(), QStringLiteral("2"));
    QCOMPARE(Rows(form.BusOverViewLV), QStringList({"  9|Modular 9|0;1..2|", " 12|Modular 12||0"}));
    QVERIFY(fx_->fx->boxes->shown.isEmpty());
  }

  void namesShowAsWritten() {
    // A master system titled with an '&', a master named like markup.
    BusViewFixture::AddMasterSystem(1, 1, {5}, QStringLiteral("R&D line"));
    const QString name = QStringLiteral("<u>Ferrix</u><font color=red>master");
    QCOMPARE(PbCore::Instance().PBCORE_GetSetMasterProperty(1, PBMASTER_NAME, PBCORE_PROPERTY_SET, name), 1);

    BusDPRAddressOverviewForm form;
    QCOMPARE(form.lblMasterNameValue->text(), name);
    QCOMPARE(form.lblMasterNameValue->textFormat(), Qt::PlainText);
    // Every character of the name takes its room: no tag is hidden.
    QVERIFY(form.lblMasterNameValue->sizeHint().width() >=
            form.lblMasterNameValue->fontMetrics().horizontalAdvance(name));
    // The tab shows the '&' rather than underlining the letter after it.
    QCOMPARE(form.BusOverViewTab->tabText(0), QStringLiteral("R&&D line"));
    QVERIFY(QKeySequence::mnemonic(form.BusOverViewTab->tabText(0)).isEmpty());
  }

  // A title at the bound of a text of the project makes a tab no wider than
  // a title typed to its limit.
  void aLongTitleKeepsItsTabNarrow() {
    const QString title = QStringLiteral("Line A ") + QString(PBCORE_TEXT_BOUND - 7, QLatin1Char('W'));
    BusViewFixture::AddMasterSystem(1, 1, {5}, title);
    BusDPRAddressOverviewForm form;
    const QString tab = form.BusOverViewTab->tabText(0);
    QVERIFY(tab.startsWith(QStringLiteral("Line A W")));
    QVERIFY(tab.endsWith(QChar(0x2026)));
    const QFontMetrics metrics(form.BusOverViewTab->font());
    QVERIFY(metrics.horizontalAdvance(tab) <= metrics.averageCharWidth() * kTypedNameLength);
  }

  void aPageReadsTheEngineAgain() {
    BusViewFixture::AddMasterSystem(1, 1, {5}, QStringLiteral("Line A"));
    BusViewFixture::AddMasterSystem(2, 2, {}, QStringLiteral("Line B"));
    BusDPRAddressOverviewForm form;
    QCOMPARE(form.BusOverViewLV->topLevelItemCount(), 1);
    form.BusOverViewTab->setCurrentIndex(1);
    QCOMPARE(form.BusOverViewLV->topLevelItemCount(), 0);
    QCOMPARE(form.lblMasterNameValue->text(), QStringLiteral("Ferrix master"));
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 5) >= 0);
    QVERIFY(PbCore::Instance().PBCORE_RemSlave() >= 0);
    form.BusOverViewTab->setCurrentIndex(0);
    QCOMPARE(form.BusOverViewLV->topLevelItemCount(), 0);
  }

  // A click on a tab hands the keys to the tab strip: Left and Right turn
  // the pages from there.
  void arrowsTurnThePagesAfterAClickOnATab() {
    BusViewFixture::AddMasterSystem(1, 1, {5}, QStringLiteral("Line A"));
    BusViewFixture::AddMasterSystem(2, 2, {}, QStringLiteral("Line B"));
    BusDPRAddressOverviewForm form;
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QTabBar* bar = form.BusOverViewTab;
    form.BusOverViewLV->setFocus();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    QCOMPARE(bar->currentIndex(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(bar->hasFocus(), kPatience);
    QTest::keyClick(bar, Qt::Key_Left);
    QCOMPARE(bar->currentIndex(), 0);
    QCOMPARE(form.lblMasterAddrValue->text(), QStringLiteral("1"));
    QTRY_VERIFY_WITH_TIMEOUT(bar->hasFocus(), kPatience);
    QTest::keyClick(bar, Qt::Key_Right);
    QCOMPARE(bar->currentIndex(), 1);
  }

  void noMasterSystemNoTab() {
    BusDPRAddressOverviewForm form;
    QCOMPARE(form.TabCount, int16_t(0));
    QCOMPARE(form.BusOverViewTab->count(), 0);
    QCOMPARE(form.BusOverViewLV->topLevelItemCount(), 0);
    QVERIFY(form.lblMasterAddrValue->text().isEmpty());
    QCOMPARE(form.windowTitle(), QStringLiteral("Slave DPR address overview"));
  }

  void theActiveBusViewsTabIsShownFirst() {
    BusViewFixture::AddMasterSystem(1, 1, {5}, QStringLiteral("Line A"));
    BusViewFixture::AddMasterSystem(2, 2, {7}, QStringLiteral("Line B"));
    auto* child = new QWidget();
    child->setWindowTitle(QStringLiteral(" Line B "));
    QMdiSubWindow* frame = fx_->main->MdiArea->addSubWindow(child);
    frame->show();
    fx_->main->MdiArea->setActiveSubWindow(frame);
    QCOMPARE(fx_->main->MdiArea->activeSubWindow(), frame);

    BusDPRAddressOverviewForm form;
    QCOMPARE(form.BusOverViewTab->currentIndex(), 1);
    QCOMPARE(Rows(form.BusOverViewLV).size(), 1);
    QVERIFY(Rows(form.BusOverViewLV).front().startsWith(QStringLiteral("  7|")));
    delete frame;
  }

  void refusedRangesAreReportedAndTheRowStays() {
    BusViewFixture::AddMasterSystem(1, 1, {5, 6}, QStringLiteral("Line A"));
    PbCore::Instance().SetResultOverride([](const char* name) -> std::optional<int32_t> {
      if (qstrcmp(name, "PBCORE_GetSlaveDPROutAddrStr") == 0) return -5;
      return std::nullopt;
    });
    BusDPRAddressOverviewForm form;
    PbCore::Instance().SetResultOverride(nullptr);
    QCOMPARE(Rows(form.BusOverViewLV), QStringList({"  5|IO station 5|0..1|", "  6|IO station 6|2..3|"}));
    const auto& boxes = fx_->fx->boxes->shown;
    QCOMPARE(boxes.size(), 2);
    QCOMPARE(boxes[0].text, QStringLiteral("The memory ranges of the slave could not be read."));
    QCOMPARE(boxes[0].title, QStringLiteral("Output addresses"));
    QCOMPARE(boxes[0].style, int(MsgExclamation));
  }

  void busViewMenuEntriesOpenTheirWindows() {
    BusViewFixture::AddMasterSystem(1, 1, {5}, QStringLiteral("Line A"));
    BusViewForm* view = fx_->NewView(1);
    BusViewFixture::PlaceStation(*view, 1, true, 1);
    view->PartsForTests().MasterIndex = 1;
    // Which entries are enabled when is the menus' own business.
    view->PartsForTests().MenuProfibusDPRAddressOverview->setEnabled(true);
    view->PartsForTests().MenuTargetSystemObjectPropertyOnline->setEnabled(true);
    QStringList opened;
    QObject answers;  // what was not answered goes with the test
    const auto closeModal = [&opened, &answers] {
      QTimer::singleShot(0, &answers, [&opened] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
          opened << QString::fromLatin1(modal->metaObject()->className());
          modal->close();
        }
      });
    };
    closeModal();
    view->PartsForTests().MenuProfibusDPRAddressOverview->trigger();
    // The master's online properties open its memory monitor, only in the
    // view that is in monitor mode.
    view->PartsForTests().ActiveIndex = 1;
    view->PartsForTests().MenuTargetSystemObjectPropertyOnline->trigger();
    fx_->main->MonitorModify = true;
    view->PartsForTests().IsOnlineFlag = true;
    closeModal();
    view->PartsForTests().MenuTargetSystemObjectPropertyOnline->trigger();
    view->PartsForTests().IsOnlineFlag = false;
    fx_->main->MonitorModify = false;
    QCOMPARE(opened, QStringList({"BusDPRAddressOverviewForm", "MonitorModifyAddressesForMaster"}));
  }

  void windowGoesWithTheProject() {
    BusViewFixture::AddMasterSystem(1, 1, {5}, QStringLiteral("Line A"));
    QPointer<BusDPRAddressOverviewForm> form = new BusDPRAddressOverviewForm(fx_->main);
    form->show();
    QVERIFY(WindowRegistry::Instance().Contains(form));
    CloseProjectWindows(-1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(form.isNull());
  }
};

QTEST_MAIN(AddressOverviewTest)
#include "test_address_overview.moc"
