// Stations that exchange no data with the master, against the simulated
// module on a bus of our own (fixtures/ExchangeBus.xml): one whose modules
// differ from the project's, another device at the address, an absent one,
// and a good one with the master stopped. Every monitor that shows a
// station's values shows "----" for them, and every write to such a station
// is refused with the reason, reaching nothing; the exchanging station is the
// contrast.
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTableWidget>

#include "OnlineFixture.h"
#include "SimModule.h"
#include "online/MonitorModifyForModules.h"
#include "online/MonitorModifyForSlave.h"
#include "online/MonitorWindowParts.h"
#include "services/MessageBoxes.h"
#include "services/TrellanXml.h"

namespace {

using Cell = MonitorModifyForSlave;

constexpr uint8_t kStop = 0x40;
constexpr uint8_t kOperate = 0xC0;

QString Fixture(const QString& name) {
  return QString::fromLocal8Bit(qgetenv("TRELLAN_SOURCE_DIR")) + QStringLiteral("/app/online/tests/fixtures/") + name;
}

void PressCell(QTableWidget* grid, int row, int col) {
  const QRect cell = grid->visualRect(grid->model()->index(row - 1, col));
  QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

// The values a module monitor grid shows, row by row.
QStringList Values(const QTableWidget* grid) {
  QStringList values;
  for (int row = 1; row <= grid->rowCount() && !MonitorCell(grid, row, 0).isEmpty(); ++row)
    values << MonitorCell(grid, row, 1);
  return values;
}

}  // namespace

class DataExchangeTest : public QObject {
  Q_OBJECT

  std::unique_ptr<OnlineFixture> fx_;
  std::unique_ptr<SimModule> sim_;
  QString pathsFile_;
  FakeBusView* busView_ = nullptr;

  QList<MessageBoxRequest>& Shown() { return fx_->bus->fx->boxes->shown; }

  // The station's two output bytes as the module holds them.
  std::vector<uint8_t> ModuleOutputs(int32_t station) {
    PbCore& core = PbCore::Instance();
    int32_t base = -1;
    if (core.PBCORE_SetActiveSlave(1, station) < 0 || core.PBCORE_GetSetModuleDPRBase(1, OUTPUT_DPR_GET, &base) < 0)
      return {};
    return sim_->Read(SIM_AREA_OUTPUT, static_cast<uint32_t>(base), 2);
  }

  // The one box a refused write shows, taken off the list.
  void ExpectRefusal(int32_t station, const char* where) {
    QVERIFY2(Shown().size() == 1, where);
    const MessageBoxRequest box = Shown().takeFirst();
    QCOMPARE(box.text, LngText("/Error/ErrNoDataExchange").arg(station));
    QCOMPARE(box.title, LngText("/Error/ErrorGeneral"));
  }

 private slots:
  void initTestCase() {
    fx_ = std::make_unique<OnlineFixture>();
    QVERIFY(fx_->bus->Ready());
    // The simulated module behind path 1 runs the test bus.
    pathsFile_ = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME")) + QStringLiteral("/trellan/simulator-paths.ini");
    QDir().mkpath(QFileInfo(pathsFile_).absolutePath());
    QFile paths(pathsFile_);
    QVERIFY(paths.open(QIODevice::WriteOnly | QIODevice::Truncate));
    paths.write("[Path1]\nType=driver\nName=Exchange test bus\nBus=" +
                Fixture(QStringLiteral("ExchangeBus.xml")).toLocal8Bit() + "\n");
    paths.close();
    sim_ = std::make_unique<SimModule>();
    QVERIFY(sim_->Loaded());
    QString why;
    const QList<OnlineFixture::Station> stations = {
        {3, "ZEP0B10.GSD", {}}, {7, "ZEP0B10.GSD", {}}, {8, "ZEP0B10.GSD", {}}, {9, "ZEP0B10.GSD", {}}};
    QVERIFY2(fx_->BuildBus(stations, why), qPrintable(why));
    PbCore& core = PbCore::Instance();
    for (const OnlineFixture::Station& s : stations) {
      QVERIFY(core.PBCORE_SetActiveSlave(1, s.address) >= 0);
      // Tag names are the project's own: each station's carry its address.
      QCOMPARE(core.PBCORE_AddModuleTag(1, INPUT_TAG, QStringLiteral("In%1@15@0@0@1@7@0@0").arg(s.address)), 1);
      QCOMPARE(core.PBCORE_AddModuleTag(1, OUTPUT_TAG, QStringLiteral("Out%1@15@0@0@1@7@0@0").arg(s.address)), 1);
    }
    QVERIFY2(fx_->GoOnline(why), qPrintable(why));
  }
  void cleanupTestCase() {
    fx_.reset();
    sim_.reset();
    QFile::remove(pathsFile_);
  }
  void init() { busView_ = fx_->BeginCase(); }
  void cleanup() { fx_->EndCase(); }

  void stationsShowAndTakeValuesOnlyInDataExchange_data() {
    QTest::addColumn<int>("station");
    QTest::addColumn<bool>("masterStopped");
    QTest::addColumn<bool>("exchanging");
    QTest::newRow("exchanging") << 3 << false << true;
    QTest::newRow("absent") << 9 << false << false;
    QTest::newRow("cfg differs") << 7 << false << false;
    QTest::newRow("ident differs") << 8 << false << false;
    QTest::newRow("master stopped") << 3 << true << false;
  }
  void stationsShowAndTakeValuesOnlyInDataExchange() {
    QFETCH(int, station);
    QFETCH(bool, masterStopped);
    QFETCH(bool, exchanging);
    if (masterStopped) QCOMPARE(sim_->SetOperationMode(kStop), 0);
    const auto operate = qScopeGuard([&] {
      if (masterStopped) sim_->SetOperationMode(kOperate);
      // The master back in operation settles before its next cycle.
      AwaitFreshCycle();
      AwaitFreshCycle();
    });
    // The engine's copies show the bus as it now is.
    AwaitFreshCycle();
    AwaitFreshCycle();
    const std::vector<uint8_t> before = ModuleOutputs(station);
    QCOMPARE(before.size(), size_t{2});
    const QString noValue = QLatin1String(kNoValueText);

    // The slave monitor, by module and by tag, from its first look on.
    QPointer<MonitorModifyForSlave> slave = new MonitorModifyForSlave(fx_->Main());
    const auto closeSlave = qScopeGuard([&] { delete slave.data(); });
    slave->SetUp(QStringLiteral("Station %1").arg(station), QStringLiteral(" %1 ").arg(station), busView_, 1);
    slave->show();
    QVERIFY(QTest::qWaitForWindowActive(slave));
    auto* inModules = Child<QTableWidget>(slave, "MSFlexGridInputModule");
    auto* outModules = Child<QTableWidget>(slave, "MSFlexGridOutputModule");
    auto* inTags = Child<QTableWidget>(slave, "MSFlexGridInputTag");
    auto* outTags = Child<QTableWidget>(slave, "MSFlexGridOutputTag");
    const SlaveMonitorState& words = slave->State();
    for (int tick = 0; tick < 2; ++tick) {
      const QByteArray where = tick == 0 ? "set-up" : "cycle";
      if (tick == 1) slave->MonitorModifyCyclic();
      for (const auto& [grid, valueCol] :
           {std::pair{inModules, 3}, std::pair{outModules, 3}, std::pair{inTags, 4}, std::pair{outTags, 4}}) {
        const QString value = Cell::Cell(grid, 1, valueCol);
        const QString word = Cell::Cell(grid, 1, valueCol + 1);
        QVERIFY2((value == noValue) != exchanging,
                 where + " " + grid->objectName().toLatin1() + ": " + value.toLatin1());
        QCOMPARE(word, exchanging ? words.StatusTextOK : words.StatusTextFault);
      }
    }

    // A module value typed and entered in the output grid.
    PressCell(outModules, 1, 3);
    auto* moduleEditor = Child<QLineEdit>(slave, "txtOutModule");
    QVERIFY(moduleEditor->isVisible());
    moduleEditor->selectAll();
    QTest::keyClicks(moduleEditor, QStringLiteral("0x12;0x34"));
    QTest::keyClick(moduleEditor, Qt::Key_Return);
    QVERIFY(!moduleEditor->isVisible());
    if (exchanging) {
      QVERIFY(Shown().isEmpty());
      QCOMPARE(ModuleOutputs(station), (std::vector<uint8_t>{0x12, 0x34}));
    } else {
      ExpectRefusal(station, "module grid");
      QCOMPARE(Cell::Cell(outModules, 1, 3), noValue);
      QCOMPARE(ModuleOutputs(station), before);
    }

    // A tag value typed and entered on the tag page.
    Child<QTabWidget>(slave, "MonitorModifyForSlaveTab")->setCurrentIndex(1);
    PressCell(outTags, 1, 4);
    auto* tagEditor = Child<QLineEdit>(slave, "txtOutTag");
    QVERIFY(tagEditor->isVisible());
    tagEditor->selectAll();
    QTest::keyClicks(tagEditor, QStringLiteral("0x5678"));
    QTest::keyClick(tagEditor, Qt::Key_Return);
    if (exchanging) {
      QVERIFY(Shown().isEmpty());
      QCOMPARE(ModuleOutputs(station), (std::vector<uint8_t>{0x78, 0x56}));
    } else {
      ExpectRefusal(station, "tag grid");
      QCOMPARE(Cell::Cell(outTags, 1, 4), noValue);
      QCOMPARE(ModuleOutputs(station), before);
    }

    // The module monitor of the station's module.
    QPointer<MonitorModifyForModules> module = new MonitorModifyForModules(fx_->Main());
    const auto closeModule = qScopeGuard([&] { delete module.data(); });
    module->GetDataFromMainForm(QStringLiteral("Module"), 0, station, busView_, 1);
    module->show();
    QVERIFY(QTest::qWaitForWindowActive(module));
    for (QTableWidget* grid : {module->MSFlexGridIn, module->MSFlexGridOut}) {
      const QStringList values = Values(grid);
      QCOMPARE(values.size(), 2);
      if (exchanging)
        QVERIFY2(!values.contains(noValue), qPrintable(values.join(u'|')));
      else
        QCOMPARE(values, QStringList({noValue, noValue}));
    }
    QCOMPARE(module->lblStatusValue->text(), exchanging ? module->StatusOkText : module->StatusFaultText);
    const std::vector<uint8_t> beforeModule = ModuleOutputs(station);
    PressCell(module->MSFlexGridOut, 1, 1);
    QVERIFY(module->txtOut->isVisible());
    module->txtOut->selectAll();
    QTest::keyClicks(module->txtOut, QStringLiteral("0x5A"));
    QTest::keyClick(module->txtOut, Qt::Key_Return);
    if (exchanging) {
      QVERIFY(Shown().isEmpty());
      QCOMPARE(ModuleOutputs(station).front(), uint8_t{0x5A});
    } else {
      ExpectRefusal(station, "module monitor");
      QCOMPARE(MonitorCell(module->MSFlexGridOut, 1, 1), noValue);
      QCOMPARE(ModuleOutputs(station), beforeModule);
    }
  }
};

QTEST_MAIN(DataExchangeTest)
#include "test_data_exchange.moc"
