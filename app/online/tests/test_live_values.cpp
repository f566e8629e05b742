// Live values a user can trust, against the simulated module on the demo bus:
// a tag value its type cannot hold is refused with the module grid's message
// and never reaches the module, the link-failure hint names the log the
// engine writes, and a module that falls silent stops the slave monitor's
// heartbeat and takes the state words off its rows and the memory monitor's
// live list. The silent module ends
// monitor mode, so that case comes last.
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTimer>

#include "OnlineFixture.h"
#include "Patience.h"
#include "SimModule.h"
#include "online/MemoryLiveList.h"
#include "online/MonitorModifyAddressesForMaster.h"
#include "online/MonitorModifyForModules.h"
#include "online/MonitorModifyForSlave.h"
#include "online/MonitorWindowParts.h"
#include "online/SlaveMonitorEditors.h"
#include "online/SlaveMonitorRows.h"
#include "services/ErrorDef.h"

namespace {

using Cell = MonitorModifyForSlave;

constexpr int32_t kIoStation = 3;  // the compact station that echoes its outputs

QString EngineOutputs(int32_t address, int32_t moduleNo) {
  PbCore& core = PbCore::Instance();
  int32_t state = 1;
  core.PBCORE_GetModuleIOOutStr(address, moduleNo, VTYPE_HEX, &state, QString(PbCore::kCapacity, QLatin1Char(' ')));
  return core.TransferText();
}

// The grid row whose name cell holds the text; 0 when none does.
int RowNamed(const QTableWidget* grid, int nameCol, const QString& name) {
  for (int row = 1; row < Cell::Rows(grid); ++row)
    if (Cell::Cell(grid, row, nameCol) == name) return row;
  return 0;
}

constexpr int kLiveStateCol = 6;

// Whether no row of the memory monitor's live list claims a station state.
bool NoLiveState(const MonitorModifyAddressesForMaster& w) {
  for (int row = 1; row < w.LiveRows(); ++row) {
    const QString word = w.LiveCell(row, kLiveStateCol);
    if (word == w.OKText || word == w.DiagText || word == w.FaultText) return false;
  }
  return true;
}

}  // namespace

class LiveValuesTest : public OnlineWindowTest {
  Q_OBJECT

  QPointer<MonitorModifyForSlave> w_;

  void Open(int32_t address) {
    w_ = new MonitorModifyForSlave(fx_->Main());
    w_->SetUp(QStringLiteral("Station %1").arg(address), QStringLiteral(" %1 ").arg(address), busView_, 1);
    w_->show();
    QVERIFY(QTest::qWaitForWindowExposed(w_));
  }
  QList<MessageBoxRequest>& Shown() { return fx_->bus->fx->boxes->shown; }

  // Types the text into the tag page's value editor of the row and commits it.
  void WriteTag(int row, const QString& text) {
    w_->StateForTests().OutTagRow = row;
    Child<QLineEdit>(w_, "txtOutTag")->setText(text);
    w_->Editors().SetTextToMsFlexGridOutTag();
  }

 protected:
  void CaseStarted() override {
    // The station's outputs get one tag of each integer type and a flag, once.
    if (tagsAdded_) return;
    tagsAdded_ = true;
    PbCore& core = PbCore::Instance();
    QCOMPARE(core.PBCORE_SetActiveSlave(1, kIoStation), 0);
    QVERIFY(core.PBCORE_GetSlaveModuleCnt() >= 1);
    for (const char* tag : {"Speed@15@0@0@1@7@0@0", "Torque@8@0@0@1@7@0@0", "Low@2@0@0@0@7@0@0", "Count@14@0@0@1@7@0@0",
                            "Run@1@1@0@1@0@0@0"})
      QCOMPARE(core.PBCORE_AddModuleTag(1, OUTPUT_TAG, QString::fromLatin1(tag)), 1);
  }
  void CaseEnding() override { delete w_.data(); }

 private:
  bool tagsAdded_ = false;

 private slots:
  // A tag value the type cannot hold is refused in the box the module grid
  // uses for a refused write, naming the value, the tag and why.
  void tagValuesTheTypeCannotHoldAreRefusedWithTheirReason() {
    Open(kIoStation);
    QTableWidget* tags = Child<QTableWidget>(w_, "MSFlexGridOutputTag");
    const int speed = RowNamed(tags, 1, QStringLiteral("Speed"));
    QVERIFY(speed > 0);
    WriteTag(speed, QStringLiteral("0x1234"));
    QVERIFY(Shown().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(EngineOutputs(kIoStation, 1), QStringLiteral("0x34;0x12"), kPatience);

    // What the module grid says to a write the module refuses (a byte that
    // does not fit it refuses itself, saying why).
    QTableWidget* modules = Child<QTableWidget>(w_, "MSFlexGridOutputModule");
    w_->StateForTests().OutModuleRow = 1;
    Child<QLineEdit>(w_, "txtOutModule")->setText(QStringLiteral("0x01"));
    PbCore::Instance().SetResultOverride([](const char* name) -> std::optional<int32_t> {
      if (qstrcmp(name, "PBCORE_SetModuleIOOutStr") == 0) return -1;
      return std::nullopt;
    });
    w_->Editors().SetTextToMSFlexFGridOut();
    PbCore::Instance().SetResultOverride(nullptr);
    QCOMPARE(Shown().size(), 1);
    const MessageBoxRequest moduleGrid = Shown().takeFirst();
    QCOMPARE(Cell::Cell(modules, 1, 0).isEmpty(), false);

    const struct {
      const char* tag;
      const char* text;
    } refused[] = {{"Speed", "70000"},   {"Speed", "-5"}, {"Torque", "40000"}, {"Low", "256"},
                   {"Count", "0x1FFFF"}, {"Run", "2"},    {"Run", "on"}};
    for (const auto& c : refused) {
      const int row = RowNamed(tags, 1, QLatin1String(c.tag));
      QVERIFY2(row > 0, c.tag);
      WriteTag(row, QLatin1String(c.text));
      QVERIFY2(Shown().size() == 1, c.text);
      const MessageBoxRequest box = Shown().takeFirst();
      QVERIFY2(box.text.contains(QStringLiteral("\"%1\"").arg(QLatin1String(c.text))) &&
                   box.text.contains(QStringLiteral("\"%1\"").arg(QLatin1String(c.tag))),
               qPrintable(box.text));
      QVERIFY2(box.text != moduleGrid.text, qPrintable(box.text));
      QCOMPARE(box.title, moduleGrid.title);
      QCOMPARE(box.style, moduleGrid.style);
      QVERIFY(Child<QTimer>(w_, "TimerSlave")->isActive());
    }
    // Nothing reached the module: the outputs are what the last good write left.
    QTest::qWait(500);
    QCOMPARE(EngineOutputs(kIoStation, 1), QStringLiteral("0x34;0x12"));
    // Values that fit still go through.
    WriteTag(RowNamed(tags, 1, QStringLiteral("Torque")), QStringLiteral("-2"));
    QVERIFY(Shown().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(EngineOutputs(kIoStation, 1), QStringLiteral("0xFE;0xFF"), kPatience);
  }

  void linkFailureHintNamesTheLogTheEngineWrites() {
    // Going online wrote the communication log into the engine's folder.
    const QString info = Lng(QStringLiteral("/HW_Error/ErrInfo")).value_or(QString());
    QVERIFY(!info.isEmpty());
    const QString text = ErrorDef_ComposeExtErrorText(1, 7);
    const qsizetype at = text.lastIndexOf(info + QLatin1Char(' '));
    QVERIFY2(at >= 0, qPrintable(text));
    const QString named = text.mid(at + info.size() + 1);
    QVERIFY2(QFileInfo(named).isFile(), qPrintable(named));
    QVERIFY(QFileInfo(named).size() > 0);
  }

  // The module stops answering: from the first tick without a fresh answer
  // the heartbeats of the slave, module and memory monitors stand, and once
  // the answer is overdue no row, live list state or state line claims a state. The failure
  // box still waits for the mail time-out.
  void silentModuleStopsTheHeartbeatAndTheStateWords() {
    SimModule sim;
    QVERIFY(sim.Loaded());
    QPointer<MonitorModifyForModules> module = new MonitorModifyForModules(fx_->Main());
    module->GetDataFromMainForm(QStringLiteral("Module"), 0, kIoStation, busView_, 1);
    module->show();
    QPointer<MonitorModifyAddressesForMaster> memory = new MonitorModifyAddressesForMaster(fx_->Main());
    QVERIFY(memory->GetDataFromMainForm(1, 1, 1, busView_));
    memory->show();
    const auto dropWindows = qScopeGuard([&] {
      delete module.data();
      delete memory.data();
    });
    QTRY_COMPARE_WITH_TIMEOUT(module->lblStatusValue->text(), module->StatusOkText, kPatience);
    const int liveRow = memory->LiveList().RowOfStation(kIoStation);
    QVERIFY(liveRow > 0);
    QTRY_COMPARE_WITH_TIMEOUT(memory->LiveCell(liveRow, kLiveStateCol), memory->OKText, kPatience);
    Open(kIoStation);
    QTableWidget* in = Child<QTableWidget>(w_, "MSFlexGridInputModule");
    QTableWidget* outTags = Child<QTableWidget>(w_, "MSFlexGridOutputTag");
    const int speed = RowNamed(outTags, 1, QStringLiteral("Speed"));
    QTRY_COMPARE_WITH_TIMEOUT(Cell::Cell(in, 1, 4), w_->State().StatusTextOK, kPatience);
    QTRY_COMPARE_WITH_TIMEOUT(Cell::Cell(outTags, speed, 5), w_->State().StatusTextOK, kPatience);

    sim.Fault(SIM_FAULT_NO_ANSWER, 1);
    QElapsedTimer silent;
    silent.start();
    QTRY_VERIFY_WITH_TIMEOUT(Cell::Cell(in, 1, 4).isEmpty(), kPatience);
    QTRY_VERIFY_WITH_TIMEOUT(module->lblStatusValue->text().isEmpty(), kPatience);
    QTRY_VERIFY_WITH_TIMEOUT(NoLiveState(*memory), kPatience);
    const int beat = Child<QProgressBar>(w_, "ProgressBarSlave")->value();
    const int moduleBeat = module->ProgressBarModul->value();
    const int memoryBeat = memory->ProgressBarMaster->value();
    QTest::qWait(1000);
    QCOMPARE(Child<QProgressBar>(w_, "ProgressBarSlave")->value(), beat);
    QCOMPARE(module->ProgressBarModul->value(), moduleBeat);
    QCOMPARE(memory->ProgressBarMaster->value(), memoryBeat);
    QVERIFY(module->lblStatusValue->text().isEmpty());
    QVERIFY(NoLiveState(*memory));
    for (QTableWidget* grid :
         {Child<QTableWidget>(w_, "MSFlexGridInputModule"), Child<QTableWidget>(w_, "MSFlexGridOutputModule")})
      for (int row = 1; row < Cell::Rows(grid); ++row) QVERIFY(Cell::Cell(grid, row, 4) != w_->State().StatusTextOK);
    for (QTableWidget* grid :
         {Child<QTableWidget>(w_, "MSFlexGridInputTag"), Child<QTableWidget>(w_, "MSFlexGridOutputTag")})
      for (int row = 1; row < Cell::Rows(grid); ++row) QVERIFY(Cell::Cell(grid, row, 5) != w_->State().StatusTextOK);
    QVERIFY(Shown().isEmpty());

    // The mail time-out ends it: one box, and the window closes.
    QTRY_VERIFY_WITH_TIMEOUT(!Shown().isEmpty(), 60000);
    QVERIFY(silent.elapsed() > 10000);
    QCOMPARE(Shown().size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(w_.isNull() || !w_->isVisible(), kPatience);
    sim.ClearFaults();
  }
};

QTEST_MAIN(LiveValuesTest)
#include "test_live_values.moc"
