// One word for one state of a station in every window that shows it, against
// the simulated module: the memory monitor's live list, the slave monitor's
// module rows and the module monitor's state line. The bus holds a station
// that exchanges data (OK), one that exchanges data and reports a diagnosis
// of its own (Diag), and one whose configuration differs from the device's:
// it reports the configuration fault as its diagnosis and exchanges no data,
// which every window calls a fault.
#include <QLabel>
#include <QScopeGuard>
#include <QTableWidget>

#include "OnlineFixture.h"
#include "Patience.h"
#include "online/MemoryLiveList.h"
#include "online/MonitorModifyAddressesForMaster.h"
#include "online/MonitorModifyForModules.h"
#include "online/MonitorModifyForSlave.h"

namespace {

constexpr int kLiveStateCol = 6;
constexpr int kModuleStateCol = 4;

// The demo bus, but the modular station at 4 configured without its analogue
// module: the device runs three modules, so it refuses the configuration.
QList<OnlineFixture::Station> Stations() {
  return {{3, "ZEP0B10.GSD", {}}, {4, "ZEP0B11.GSD", {2, 4}}, {5, "ZEP0B12.GSD", {1}, true}, {6, "ZEP0B13.GSD", {1}}};
}

}  // namespace

class StateWordsTest : public QObject {
  Q_OBJECT

  std::unique_ptr<OnlineFixture> fx_;

 private slots:
  void initTestCase() {
    QString why;
    fx_ = OnlineFixture::Start(why, Stations());
    QVERIFY2(fx_, qPrintable(why));
  }
  void cleanupTestCase() { fx_.reset(); }

  void everyWindowNamesAStateAlike_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("slot");  // the first module's slot
    QTest::addColumn<QString>("word");
    QTest::newRow("exchanging data") << 3 << 0 << "OK";
    QTest::newRow("configuration fault, no data exchange") << 4 << 1 << "Fault";
    QTest::newRow("exchanging data with a diagnosis") << 5 << 0 << "Diag";
  }
  void everyWindowNamesAStateAlike() {
    QFETCH(int, address);
    QFETCH(int, slot);
    QFETCH(QString, word);
    FakeBusView* opener = fx_->BeginCase();
    const auto endCase = qScopeGuard([this] { fx_->EndCase(); });

    MonitorModifyAddressesForMaster memory(fx_->Main());
    QVERIFY(memory.GetDataFromMainForm(1, 1, 1, opener));
    memory.show();
    const int liveRow = memory.LiveList().RowOfStation(address);
    QVERIFY(liveRow > 0);

    MonitorModifyForSlave slave(fx_->Main());
    slave.SetUp(QStringLiteral("Station %1").arg(address), QStringLiteral(" %1 ").arg(address), opener, 1);
    slave.show();
    const auto* inputs = Child<QTableWidget>(&slave, "MSFlexGridInputModule");

    MonitorModifyForModules module(fx_->Main());
    module.GetDataFromMainForm(QStringLiteral("Module"), slot, address, opener, 1);
    module.show();

    // Each window's cycle reads the state on its own; all settle on one word.
    QTRY_COMPARE_WITH_TIMEOUT(memory.LiveCell(liveRow, kLiveStateCol), word, kPatience);
    QTRY_COMPARE_WITH_TIMEOUT(MonitorModifyForSlave::Cell(inputs, 1, kModuleStateCol), word, kPatience);
    QTRY_COMPARE_WITH_TIMEOUT(module.lblStatusValue->text(), word, kPatience);
    // The colour goes with the word.
    const QColor liveColour = memory.MSFlexGridLiveList->item(liveRow - 1, kLiveStateCol)->foreground().color();
    const QColor moduleColour = module.lblStatusValue->palette().color(QPalette::WindowText);
    const QColor slaveColour = inputs->item(0, kModuleStateCol)->foreground().color();
    QCOMPARE(liveColour, moduleColour);
    QCOMPARE(slaveColour, moduleColour);
  }
};

QTEST_MAIN(StateWordsTest)
#include "test_state_words.moc"
