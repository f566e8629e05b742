// The slave monitor against the simulated module, online on the demo bus:
// the grids laid out from the slave's modules and tags, values that follow
// the bus at every tick, the diagnosis box, the row model, DP-V1 start and
// stop around its page, DP-V1 read and write with the checks of its request
// fields, opening the module monitor, closing, and a failed link.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTimer>
#include <QWheelEvent>

#include <QLineEdit>
#include "OnlineFixture.h"
#include "Patience.h"
#include "SimModule.h"
#include "online/MemoryAddressGrid.h"
#include "online/MonitorModifyForModules.h"
#include "online/MonitorModifyForSlave.h"
#include "online/SlaveMonitorDpv1.h"
#include "online/SlaveMonitorEditors.h"
#include "online/SlaveMonitorRows.h"
#include "services/Conversions.h"
#include "services/OutsideText.h"
#include "services/ValidatingLineEdit.h"
#include "services/WindowRegistry.h"

namespace {

using Cell = MonitorModifyForSlave;

void PressCell(QTableWidget* grid, int row, int col) {
  const QRect cell = grid->visualRect(grid->model()->index(row - 1, col));
  QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

QString EngineOutputs(int32_t address, int32_t moduleNo) {
  PbCore& core = PbCore::Instance();
  int32_t state = 1;
  core.PBCORE_GetModuleIOOutStr(address, moduleNo, VTYPE_HEX, &state, QString(PbCore::kCapacity, QLatin1Char(' ')));
  return core.TransferText();
}

QString EngineInputs(int32_t address, int32_t moduleNo) {
  PbCore& core = PbCore::Instance();
  int32_t state = 1;
  core.PBCORE_GetModuleIOInStr(address, moduleNo, VTYPE_HEX, &state, QString(PbCore::kCapacity, QLatin1Char(' ')));
  return core.TransferText();
}

}  // namespace

class SlaveMonitorTest : public OnlineWindowTest {
  Q_OBJECT

  QPointer<MonitorModifyForSlave> w_;

  // The window's controls.
  QTableWidget* MSFlexGridInputModule() const { return Child<QTableWidget>(w_, "MSFlexGridInputModule"); }
  QTableWidget* MSFlexGridOutputModule() const { return Child<QTableWidget>(w_, "MSFlexGridOutputModule"); }
  QTableWidget* MSFlexGridInputTag() const { return Child<QTableWidget>(w_, "MSFlexGridInputTag"); }
  QTableWidget* MSFlexGridOutputTag() const { return Child<QTableWidget>(w_, "MSFlexGridOutputTag"); }
  QLineEdit* txtInModule() const { return Child<QLineEdit>(w_, "txtInModule"); }
  QLineEdit* txtOutModule() const { return Child<QLineEdit>(w_, "txtOutModule"); }
  QLineEdit* txtInTag() const { return Child<QLineEdit>(w_, "txtInTag"); }
  QLineEdit* txtOutTag() const { return Child<QLineEdit>(w_, "txtOutTag"); }
  QComboBox* ComboInModule() const { return Child<QComboBox>(w_, "ComboInModule"); }
  QComboBox* ComboOutModule() const { return Child<QComboBox>(w_, "ComboOutModule"); }
  QTimer* TimerSlave() const { return Child<QTimer>(w_, "TimerSlave"); }
  QPushButton* cmdOK() const { return Child<QPushButton>(w_, "cmdOK"); }
  QPushButton* cmdRead() const { return Child<QPushButton>(w_, "cmdRead"); }
  QPushButton* cmdWrite() const { return Child<QPushButton>(w_, "cmdWrite"); }
  QTabWidget* MonitorModifyForSlaveTab() const { return Child<QTabWidget>(w_, "MonitorModifyForSlaveTab"); }
  QProgressBar* ProgressBarSlave() const { return Child<QProgressBar>(w_, "ProgressBarSlave"); }
  QCheckBox* chkDetailDiagSlave() const { return Child<QCheckBox>(w_, "chkDetailDiagSlave"); }
  QPlainTextEdit* txtSlaveDiag() const { return Child<QPlainTextEdit>(w_, "txtSlaveDiag"); }
  QPlainTextEdit* txtDataRValue() const { return Child<QPlainTextEdit>(w_, "txtDataRValue"); }
  QLabel* lblStatusRValue() const { return Child<QLabel>(w_, "lblStatusRValue"); }
  QLabel* lblStatusWValue() const { return Child<QLabel>(w_, "lblStatusWValue"); }
  ValidatingLineEdit* txtSlotR() const { return Child<ValidatingLineEdit>(w_, "txtSlotR"); }
  ValidatingLineEdit* TxtIndexR() const { return Child<ValidatingLineEdit>(w_, "TxtIndexR"); }
  ValidatingLineEdit* txtReadLen() const { return Child<ValidatingLineEdit>(w_, "txtReadLen"); }
  ValidatingLineEdit* txtSlotW() const { return Child<ValidatingLineEdit>(w_, "txtSlotW"); }
  ValidatingLineEdit* txtIndexW() const { return Child<ValidatingLineEdit>(w_, "txtIndexW"); }
  ValidatingLineEdit* txtWriteLen() const { return Child<ValidatingLineEdit>(w_, "txtWriteLen"); }
  ValidatingLineEdit* txtDataW() const { return Child<ValidatingLineEdit>(w_, "txtDataW"); }

  void Open(int32_t address) {
    w_ = new MonitorModifyForSlave(fx_->Main());
    w_->SetUp(QStringLiteral("Station %1").arg(address), QStringLiteral(" %1 ").arg(address), busView_, 1);
    w_->show();
    QVERIFY(QTest::qWaitForWindowExposed(w_));
  }

  // The monitor of `address`, active, its refresh stopped, showing the
  // detailed diagnosis on its diagnosis page.
  void OpenTheDetailedDiagnosis(int32_t address) {
    Open(address);
    w_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w_));
    TimerSlave()->stop();
    QTabWidget* tabs = MonitorModifyForSlaveTab();
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(2).center());
    QCOMPARE(tabs->currentIndex(), 2);
    QTest::mouseClick(chkDetailDiagSlave(), Qt::LeftButton, {}, QPoint(6, chkDetailDiagSlave()->height() / 2));
    QVERIFY(chkDetailDiagSlave()->isChecked());
  }

  // ---- DP-V1 (the drive at address 5 has DP-V1 switched on) ----

  void OpenDpv1Page() {
    Open(5);
    QVERIFY(MonitorModifyForSlaveTab()->isTabEnabled(3));
    MonitorModifyForSlaveTab()->setCurrentIndex(3);
  }
  void Request(bool read, const QString& slot, const QString& index, const QString& length,
               const QString& data = QString()) {
    (read ? txtSlotR() : txtSlotW())->setText(slot);
    (read ? TxtIndexR() : txtIndexW())->setText(index);
    (read ? txtReadLen() : txtWriteLen())->setText(length);
    if (!read) txtDataW()->setText(data);
    QTest::mouseClick(read ? cmdRead() : cmdWrite(), Qt::LeftButton);
  }
  static QColor TextColour(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

 protected:
  void CaseEnding() override {
    PbCore::Instance().SetResultOverride(nullptr);
    delete w_.data();
  }

 private slots:

  void laysOutTheModularStation() {
    Open(4);
    QCOMPARE(w_->windowTitle(), QStringLiteral("Slave monitor (4) Station 4"));
    QVERIFY(WindowRegistry::Instance().First<MonitorModifyForSlave>() == w_);
    QVERIFY(TimerSlave()->isActive());
    QCOMPARE(MonitorModifyForSlaveTab()->currentIndex(), 0);
    QCOMPARE(MonitorModifyForSlaveTab()->tabText(3), QStringLiteral("DPV1"));
    // The station's GSD file has a module offset of 1: its modules stand in
    // slots 1 to 3 (positions 2 to 4) and every one is shown: DI 16 and AI 2
    // with inputs only, DO 16 with outputs only.
    QCOMPARE(w_->State().ModuleOffset, 1.0);
    QCOMPARE(w_->State().SlotLimit, int16_t(9));
    QTableWidget* in = MSFlexGridInputModule();
    QTableWidget* out = MSFlexGridOutputModule();
    QCOMPARE(Cell::Cell(in, 1, 0), QStringLiteral("DI 16 x DC 24 V"));
    QCOMPARE(Cell::Cell(in, 2, 0), QStringLiteral("AI 2 x U/I 12 bit"));
    QVERIFY(Cell::Cell(in, 3, 0).isEmpty());
    QCOMPARE(Cell::Cell(out, 1, 0), QStringLiteral("DO 16 x DC 24 V / 0.5 A"));
    QVERIFY(Cell::Cell(out, 2, 0).isEmpty());
    // Four bytes give a range, two bytes one a byte further on.
    const QString first = Cell::Cell(in, 2, 1);
    const int start = first.section(QStringLiteral("..."), 0, 0).toInt();
    QCOMPARE(first, QStringLiteral("%1...%2").arg(start).arg(start + 3));
    const QString second = Cell::Cell(out, 1, 1);
    const int start2 = second.section(QStringLiteral("..."), 0, 0).toInt();
    QCOMPARE(second, QStringLiteral("%1...%2").arg(start2).arg(start2 + 1));
    QCOMPARE(Cell::Cell(in, 1, 2), w_->State().FormatHex);
    // Until the bus has delivered data the state reads as a diagnosis, and
    // the values follow the engine's image as the cycles read it.
    QTRY_COMPARE_WITH_TIMEOUT(Cell::Cell(in, 1, 4), w_->State().StatusTextOK, kPatience);
    QTRY_COMPARE_WITH_TIMEOUT(Cell::Cell(in, 1, 3), EngineInputs(4, 2), kPatience);
    QCOMPARE(in->item(0, 4)->foreground().color(), QColor(0, 0x80, 0));
    // The grids keep their 15 empty data rows for a slave with few modules.
    QCOMPARE(Cell::Rows(in), 16);
    QCOMPARE(w_->RowModel().ModuleOfInRow(1), 1);
    QCOMPARE(w_->RowModel().ModuleOfOutRow(1), 2);
    QCOMPARE(w_->RowModel().ModuleOfInRow(2), 3);
    QCOMPARE(w_->RowModel().ModuleOfInRow(3), -1);
    QCOMPARE(ComboInModule()->count(), 6);
    QCOMPARE(ComboInModule()->itemText(VTYPE_STR), w_->State().FormatStr);
  }

  void countingInputsChangeEveryTick() {
    Open(6);
    QTableWidget* in = MSFlexGridInputModule();
    QTRY_COMPARE_WITH_TIMEOUT(Cell::Cell(in, 1, 4), w_->State().StatusTextOK, kPatience);
    QStringList seen;
    TimerSlave()->stop();
    for (int tick = 0; tick < 3; ++tick) {
      QTest::qWait(260);
      w_->MonitorModifyCyclic();
      seen << Cell::Cell(in, 1, 3);
    }
    QVERIFY2(seen[0] != seen[1] && seen[1] != seen[2], qPrintable(seen.join(QLatin1Char('|'))));
    QCOMPARE(Cell::Cell(in, 1, 4), w_->State().StatusTextOK);
    // The timer drives the same refresh.
    TimerSlave()->start();
    const QString before = Cell::Cell(in, 1, 3);
    QTRY_VERIFY_WITH_TIMEOUT(Cell::Cell(in, 1, 3) != before, kPatience);
  }

  // Another window may leave another slave the engine's current one (the bus
  // view's diagnosis cycle, which polls every station, moves none), whose
  // module numbers the rows of this window do not name: each tick selects the
  // window's own slave before it reads, so station 4 still shows station 4's
  // bytes.
  void eachTickReadsItsOwnSlaveWhateverTheBusViewMadeCurrent() {
    Open(4);
    TimerSlave()->stop();
    QTableWidget* out = MSFlexGridOutputModule();
    const int32_t moduleNo = w_->RowModel().ModuleOfOutRow(1) + 1;
    QVERIFY(moduleNo >= 1);
    PbCore& core = PbCore::Instance();
    for (const QString& bytes : {QStringLiteral("0x5A;0xC3"), QStringLiteral("0x0F;0x81")}) {
      QVERIFY(core.PBCORE_SetModuleIOOutStr(4, moduleNo, VTYPE_HEX, bytes) >= 0);
      QTRY_COMPARE_WITH_TIMEOUT(EngineOutputs(4, moduleNo), bytes, kPatience);
      for (const int32_t station : {3, 4, 5, 6}) {
        int32_t state = PBCORE_SLAVE_DIAG_STATE_ONLY;
        QVERIFY(core.PBCORE_GetSlaveDiag(station, &state, QString()) >= 0);
      }
      QVERIFY(core.PBCORE_SetActiveSlave(1, 6) >= 0);
      // The slave left current has fewer modules than the row's module number.
      QVERIFY(core.PBCORE_GetSlaveModuleCnt() < moduleNo);
      AwaitFreshCycle();
      w_->MonitorModifyCyclic();
      QCOMPARE(Cell::Cell(out, 1, 3), bytes);
    }
  }

  void heartbeatAndPagesThatAreNotRefreshed() {
    Open(6);
    TimerSlave()->stop();
    QList<int> beats;
    for (int tick = 0; tick < 14; ++tick) {
      AwaitFreshCycle();
      w_->MonitorModifyCyclic();
      beats << ProgressBarSlave()->value();
    }
    QCOMPARE(beats, QList<int>({8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 88, 96, 88, 80}));

    // The DP-V1 page refreshes no grid; without monitor mode a tick does nothing.
    MonitorModifyForSlaveTab()->setTabEnabled(3, true);
    MonitorModifyForSlaveTab()->setCurrentIndex(3);
    QTableWidget* in = MSFlexGridInputModule();
    const QString frozen = Cell::Cell(in, 1, 3);
    w_->MonitorModifyCyclic();
    QCOMPARE(Cell::Cell(in, 1, 3), frozen);
    MonitorModifyForSlaveTab()->setCurrentIndex(2);
    QVERIFY(chkDetailDiagSlave()->isVisible());
    QVERIFY(TimerSlave()->isActive());  // a page change restarts the refresh
    fx_->Main()->MonitorModify = false;
    QTest::qWait(700);
    QCOMPARE(Cell::Cell(in, 1, 3), frozen);
  }

  void showsTheDrivesDiagnosisReadOnly() {
    Open(5);
    const QString summary = txtSlaveDiag()->toPlainText();
    QVERIFY(summary.startsWith(QStringLiteral("(5) Station 5")));
    QCOMPARE(summary, QString(w_->State().DiagText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    // Typing is undone at once.
    txtSlaveDiag()->insertPlainText(QStringLiteral("xyz"));
    QCOMPARE(txtSlaveDiag()->toPlainText(), summary);
    // The drive reports a diagnosis: its state words are blue.
    QCOMPARE(Cell::Cell(MSFlexGridInputModule(), 1, 4), w_->State().StatusTextDiag);
    // The detail box switches the next tick to the detailed text.
    MonitorModifyForSlaveTab()->setCurrentIndex(2);
    chkDetailDiagSlave()->click();
    QCOMPARE(w_->State().DiagMode, 0);
    QCOMPARE(txtSlaveDiag()->toPlainText(), summary);
    w_->MonitorModifyCyclic();
    QVERIFY(txtSlaveDiag()->toPlainText() != summary);
    chkDetailDiagSlave()->click();
    w_->MonitorModifyCyclic();
    QCOMPARE(txtSlaveDiag()->toPlainText(), summary);
  }

  // The user reads the diagnosis while the cycle runs: the box takes a new
  // text only when the diagnosis changes, so the end reached by Ctrl+End, a
  // selection made by Ctrl+A and a position scrolled by the wheel stay, and
  // keys change nothing.
  void theDiagnosisStaysWhereTheUserIs() {
    OpenTheDetailedDiagnosis(5);
    if (QTest::currentTestFailed()) return;
    QPlainTextEdit* box = txtSlaveDiag();
    // Low enough to scroll the detailed diagnosis of the drive.
    box->resize(box->width() / 2, box->fontMetrics().height() * 4);
    const auto cycles = [this](int n) {
      for (int i = 0; i < n; ++i) {
        AwaitFreshCycle();
        w_->MonitorModifyCyclic();
      }
    };
    cycles(1);
    const QString detailed = box->toPlainText();
    QVERIFY(detailed.count(QLatin1Char('\n')) > 8);
    int refills = 0;
    connect(box, &QPlainTextEdit::textChanged, this, [&refills] { ++refills; });

    QScrollBar* down = box->verticalScrollBar();
    QVERIFY(down->maximum() > 0);
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(down->value(), down->maximum());
    cycles(3);
    QCOMPARE(down->value(), down->maximum());
    QVERIFY(box->textCursor().atEnd());

    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    cycles(3);
    QCOMPARE(box->textCursor().selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')), detailed);

    QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(down->value(), 0);
    const QPoint at = box->viewport()->rect().center();
    QWheelEvent wheel(at, box->viewport()->mapToGlobal(at), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(box->viewport(), &wheel);
    const int scrolled = down->value();
    QVERIFY(scrolled > 0);
    cycles(3);
    QCOMPARE(down->value(), scrolled);

    QTest::keyClicks(box, QStringLiteral("xyz"));
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClick(box, Qt::Key_Backspace);
    QCOMPARE(box->toPlainText(), detailed);
    QCOMPARE(refills, 0);

    // Copied, the text is the diagnosis as shown.
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), detailed);
  }

  // The diagnosis changes while the user reads it, scrolled to its middle
  // with a few lines selected there: the box shows the new text at once and
  // keeps the place scrolled to and the selection, whatever moved below them.
  void aChangedDiagnosisKeepsWhereTheUserIs() {
    SimModule sim;
    QVERIFY(sim.Loaded());
    // The drive's own diagnosis is given back for the cases that follow.
    const auto restore = qScopeGuard([&sim] { sim.SetDiagnosis(5, {0x05, 0x81, 0x00, 0x00, 0x01}); });
    OpenTheDetailedDiagnosis(5);
    if (QTest::currentTestFailed()) return;
    QPlainTextEdit* box = txtSlaveDiag();
    box->resize(box->width() / 2, box->fontMetrics().height() * 4);
    const auto cycle = [this] {
      AwaitFreshCycle();
      w_->MonitorModifyCyclic();
    };
    cycle();
    const QString before = box->toPlainText();
    QVERIFY(before.count(QLatin1Char('\n')) > 8);

    // Down the middle with the wheel, then a click on the top line shown and
    // Shift+Down twice select two lines there.
    QScrollBar* down = box->verticalScrollBar();
    box->setFocus();
    const QPoint middle = box->viewport()->rect().center();
    QWheelEvent wheel(middle, box->viewport()->mapToGlobal(middle), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(box->viewport(), &wheel);
    const int scrolled = down->value();
    QVERIFY(scrolled > 0 && scrolled < down->maximum());
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(4, box->fontMetrics().height() / 2));
    QTest::keyClick(box, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(box, Qt::Key_Down, Qt::ShiftModifier);
    QVERIFY(box->textCursor().hasSelection());
    const int anchor = box->textCursor().anchor();
    const int position = box->textCursor().position();
    const QString selected = box->textCursor().selectedText();
    QCOMPARE(down->value(), scrolled);

    // The drive now reports a longer device diagnosis.
    QCOMPARE(sim.SetDiagnosis(5, {0x0C, 0x81, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A}), 0);
    for (int i = 0; i < 40 && box->toPlainText() == before; ++i) cycle();
    QVERIFY(box->toPlainText() != before);
    QCOMPARE(box->toPlainText(), QString(w_->State().DiagText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    QCOMPARE(down->value(), scrolled);
    QCOMPARE(box->textCursor().anchor(), anchor);
    QCOMPARE(box->textCursor().position(), position);
    QCOMPARE(box->textCursor().selectedText(), selected);
  }

  // The first line names the slave; a long designation is cut there to its
  // readable beginning, so that what follows it stays in sight.
  void aLongDesignationIsCutInTheDiagnosis() {
    const QString designation = QStringLiteral("Drive ") + QString(PBCORE_TEXT_BOUND - 6, QLatin1Char('d'));
    PbCore& core = PbCore::Instance();
    QVERIFY(core.PBCORE_SetActiveSlave(1, 5) >= 0);
    QVERIFY(core.PBCORE_GetSetSlaveProperty(SLAVE_NAME, PBCORE_PROPERTY_SET, designation) >= 0);
    Open(5);
    const QString first = txtSlaveDiag()->document()->firstBlock().text();
    QVERIFY(w_->State().DiagText.startsWith(QStringLiteral("(5) ") + designation + QLatin1Char(' ')));
    const QString verdict = w_->State().DiagText.mid(4 + designation.size()).section(QStringLiteral("\r\n"), 0, 0);
    QVERIFY(!verdict.isEmpty());
    QCOMPARE(first, QStringLiteral("(5) ") + ReadableBeginning(designation) + verdict);
  }

  // The state word is seen in its colour: the refresh writes the cell
  // without making it the grid's current (selected) cell, which would be
  // drawn in the selection's text colour at every tick.
  void stateWordIsDrawnInItsColour_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("OK green") << 6 << QColor(0, 0x80, 0);
    QTest::newRow("diagnosis blue") << 5 << QColor(0, 0, 0xFF);
  }
  void stateWordIsDrawnInItsColour() {
    QFETCH(int, address);
    QFETCH(QColor, colour);
    Open(address);
    QTableWidget* in = MSFlexGridInputModule();
    QTRY_VERIFY_WITH_TIMEOUT(Cell::Cell(in, 1, 4) == w_->State().StatusTextOK || address != 6, kPatience);
    TimerSlave()->stop();
    w_->MonitorModifyCyclic();
    QVERIFY(in->selectedItems().isEmpty());
    QCOMPARE(in->item(0, 4)->foreground().color(), colour);
    const QRect cell = in->visualRect(in->model()->index(0, 4));
    const QImage drawn = in->viewport()->grab(cell).toImage();
    int inColour = 0;
    for (int y = 0; y < drawn.height(); ++y) {
      for (int x = 0; x < drawn.width(); ++x) {
        const QColor pixel = drawn.pixelColor(x, y);
        if (qAbs(pixel.red() - colour.red()) < 40 && qAbs(pixel.green() - colour.green()) < 40 &&
            qAbs(pixel.blue() - colour.blue()) < 40)
          ++inColour;
      }
    }
    QVERIFY2(inColour > 0, qPrintable(QStringLiteral("no pixel of the state colour in %1").arg(Cell::Cell(in, 1, 4))));
  }

  // A value written with Enter leaves the row's state word unselected, in
  // its colour: closing the editor does not step the grid's current cell on
  // to the state cell.
  void writtenValueLeavesTheStateWordInItsColour_data() {
    QTest::addColumn<bool>("tag");
    QTest::newRow("module value") << false;
    QTest::newRow("tag value") << true;
  }
  void writtenValueLeavesTheStateWordInItsColour() {
    QFETCH(bool, tag);
    PbCore& core = PbCore::Instance();
    QCOMPARE(core.PBCORE_SetActiveSlave(1, 3), 0);
    // The first row of the table adds the tag; the project keeps it for the next.
    const int32_t added = core.PBCORE_AddModuleTag(1, OUTPUT_TAG, QStringLiteral("Level@15@0@0@1@7@0@0"));
    QVERIFY(added == 1 || added == -11);
    Open(3);
    if (tag) MonitorModifyForSlaveTab()->setCurrentIndex(1);
    QTableWidget* grid = tag ? MSFlexGridOutputTag() : MSFlexGridOutputModule();
    QLineEdit* editor = tag ? txtOutTag() : txtOutModule();
    const int valueCol = tag ? 4 : 3;
    const int stateCol = valueCol + 1;
    int row = 1;
    if (tag)
      while (row < Cell::Rows(grid) && Cell::Cell(grid, row, 1) != QStringLiteral("Level")) ++row;
    QVERIFY(row < Cell::Rows(grid));
    QTRY_COMPARE_WITH_TIMEOUT(Cell::Cell(grid, row, stateCol), w_->State().StatusTextOK, kPatience);
    PressCell(grid, row, valueCol);
    QVERIFY(editor->isVisible());
    editor->setText(tag ? QStringLiteral("0x0102") : QStringLiteral("0x02;0x01"));
    QTest::keyClick(editor, Qt::Key_Return);
    QVERIFY(!editor->isVisible());
    QVERIFY(fx_->bus->fx->boxes->shown.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(EngineOutputs(3, 1), QStringLiteral("0x02;0x01"), kPatience);
    QVERIFY(grid->currentColumn() != stateCol);
    QVERIFY(!grid->item(row - 1, stateCol)->isSelected());
  }

  // Ctrl+A in the data box to write selects all; the box's filter refuses
  // only characters, never an editing key.
  void controlASelectsAllInTheDataBox() {
    OpenDpv1Page();
    txtDataW()->setText(QStringLiteral("0x01;0x02"));
    txtDataW()->setFocus();
    txtDataW()->deselect();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    QApplication::sendEvent(txtDataW(), &press);
    QCOMPARE(txtDataW()->text(), QStringLiteral("0x01;0x02"));
    QCOMPARE(txtDataW()->selectedText(), QStringLiteral("0x01;0x02"));
    QVERIFY(fx_->bus->fx->boxes->shown.isEmpty());
  }

  // Tag values in hexadecimal read as the module values do: "0x" and
  // upper-case digits.
  void tagValuesShowUpperCaseHex() {
    // A WORD tag over the echoing station's two output bytes.
    PbCore& core = PbCore::Instance();
    QCOMPARE(core.PBCORE_SetActiveSlave(1, 3), 0);
    QCOMPARE(core.PBCORE_AddModuleTag(1, OUTPUT_TAG, QStringLiteral("Word@15@0@0@1@7@0@0")), 1);
    QVERIFY(core.PBCORE_SetModuleIOOutStr(3, 1, VTYPE_HEX, QStringLiteral("0xFB;0xFF")) >= 0);
    Open(3);
    QTableWidget* tags = MSFlexGridOutputTag();
    int row = 1;
    while (row < Cell::Rows(tags) && Cell::Cell(tags, row, 1) != QStringLiteral("Word")) ++row;
    QVERIFY(row < Cell::Rows(tags));
    QTRY_COMPARE_WITH_TIMEOUT(Cell::Cell(tags, row, 4).trimmed(), QStringLiteral("0xFFFB"), kPatience);
  }

  // Value and name columns take the width the grid leaves free; a text its
  // column cuts is read whole in the cell's tool tip.
  void valueColumnsTakeTheFreeWidth() {
    Open(5);  // the drive: 12 output bytes
    for (QTableWidget* grid : {MSFlexGridOutputModule(), MSFlexGridOutputTag()}) {
      int used = 0;
      for (int col = 0; col < grid->columnCount(); ++col) used += grid->columnWidth(col);
      QVERIFY2(used >= grid->viewport()->width() - 2, grid->objectName().toLatin1());
    }
    QTableWidget* out = MSFlexGridOutputModule();
    QVERIFY(out->columnWidth(3) > TwipsToPixels(2000));
    const QString value = Cell::Cell(out, 1, 3);
    QVERIFY(value.size() > 40);
    QVERIFY(out->item(0, 3)->toolTip().contains(value));
    QVERIFY(out->item(0, 0)->toolTip().contains(Cell::Cell(out, 1, 0).toHtmlEscaped()));
  }

  void outsideTheImageShowsDashes() {
    Open(4);
    PbCore::Instance().SetResultOverride([](const char* name) -> std::optional<int32_t> {
      if (qstrcmp(name, "PBCORE_GetModuleIOInStr") == 0) return -17;
      return std::nullopt;
    });
    w_->MonitorModifyCyclic();
    QCOMPARE(Cell::Cell(MSFlexGridInputModule(), 1, 3), QStringLiteral("----"));
    QCOMPARE(Cell::Cell(MSFlexGridInputModule(), 1, 4), w_->State().StatusTextOutside);
    QCOMPARE(MSFlexGridInputModule()->item(0, 4)->foreground().color(), QColor(0xC0, 0, 0));
    // The outputs still read their own values.
    QCOMPARE(Cell::Cell(MSFlexGridOutputModule(), 1, 4), w_->State().StatusTextOK);
  }

  void aModuleLeftOutShiftsNoRows() {
    // The output address of DO 16 cannot be read at set-up: it gets no row,
    // and the refresh does not put its outputs into the grid's first row.
    PbCore& core = PbCore::Instance();
    int calls = 0;
    core.SetResultOverride([&calls](const char* name) -> std::optional<int32_t> {
      // The second address read: DI 16's input comes first.
      if (qstrcmp(name, "PBCORE_GetSetModuleDPRBase") == 0 && calls++ == 1) return -1;
      return std::nullopt;
    });
    Open(4);
    core.SetResultOverride(nullptr);
    QCOMPARE(w_->RowModel().ModuleOfOutRow(1), -1);
    QCOMPARE(w_->RowModel().ModuleOfInRow(1), 1);
    QVERIFY(Cell::Cell(MSFlexGridOutputModule(), 1, 0).isEmpty());
    w_->MonitorModifyCyclic();
    QVERIFY(Cell::Cell(MSFlexGridOutputModule(), 1, 3).isEmpty());
    QVERIFY(Cell::Cell(MSFlexGridOutputModule(), 1, 4).isEmpty());
    QCOMPARE(Cell::Cell(MSFlexGridInputModule(), 1, 3), EngineInputs(4, 2));
    QCOMPARE(Cell::Cell(MSFlexGridInputModule(), 1, 4), w_->State().StatusTextOK);
  }

  void noCellUnderAnOpenEditorChanges() {
    Open(6);
    QTableWidget* in = MSFlexGridInputModule();
    QTRY_COMPARE_WITH_TIMEOUT(Cell::Cell(in, 1, 4), w_->State().StatusTextOK, kPatience);
    PressCell(in, 1, 3);
    QVERIFY(txtInModule()->isVisible());
    QVERIFY(!TimerSlave()->isActive());
    const QString shown = Cell::Cell(in, 1, 3);
    QCOMPARE(txtInModule()->text(), shown);
    // Typing changes nothing; the refresh leaves the cell alone, even when
    // it runs.
    QTest::keyClicks(txtInModule(), QStringLiteral("99"));
    QCOMPARE(txtInModule()->text(), shown);
    QTest::qWait(300);
    w_->MonitorModifyCyclic();
    QCOMPARE(Cell::Cell(in, 1, 3), shown);
    // Every way of closing restarts the refresh.
    QTest::keyClick(txtInModule(), Qt::Key_Escape);
    QVERIFY(!txtInModule()->isVisible());
    QVERIFY(TimerSlave()->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(Cell::Cell(in, 1, 3) != shown, kPatience);
    PressCell(in, 1, 3);
    QVERIFY(!TimerSlave()->isActive());
    cmdOK()->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(!txtInModule()->isVisible(), kPatience);
    QVERIFY(TimerSlave()->isActive());
    // The format list closes the same way.
    PressCell(in, 1, 2);
    QVERIFY(ComboInModule()->isVisible());
    QVERIFY(!TimerSlave()->isActive());
    QTest::keyClick(ComboInModule(), Qt::Key_Escape);
    QVERIFY(!ComboInModule()->isVisible());
    QVERIFY(TimerSlave()->isActive());
  }

  // Up and Down step through the format list without choosing; Right, Left
  // and Tab apply the entry shown and move the grid's current cell on.
  void formatListStepsAndAppliesByKey_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::newRow("right") << int(Qt::Key_Right) << 2 << 1;
    QTest::newRow("tab") << int(Qt::Key_Tab) << 2 << 1;
    QTest::newRow("left") << int(Qt::Key_Left) << 1 << 3;
  }
  void formatListStepsAndAppliesByKey() {
    QFETCH(int, key);
    QFETCH(int, row);
    QFETCH(int, col);
    Open(3);
    QTableWidget* out = MSFlexGridOutputModule();
    QComboBox* list = ComboOutModule();
    PressCell(out, 1, 2);
    QVERIFY(list->isVisible());
    QCOMPARE(list->currentIndex(), int(VTYPE_HEX));
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Up);
    QVERIFY(list->isVisible());
    QVERIFY(!TimerSlave()->isActive());
    QCOMPARE(list->currentIndex(), int(VTYPE_BIN));
    QCOMPARE(Cell::Cell(out, 1, 2), w_->State().FormatHex);
    QTest::keyClick(list, static_cast<Qt::Key>(key));
    QVERIFY(!list->isVisible());
    QCOMPARE(Cell::Cell(out, 1, 2), w_->State().FormatBin);
    QVERIFY(TimerSlave()->isActive());
    QCOMPARE(out->currentRow() + 1, row);
    QCOMPARE(out->currentColumn(), col);
  }

  // Up and Down step the format list one entry, Up towards Hex and Down
  // towards Char, and stop at either end; nothing is applied before a key
  // that applies it. The same in the input and the output grid.
  void formatListStepsOneEntryEachWay_data() {
    QTest::addColumn<bool>("input");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("to");
    for (const bool input : {true, false}) {
      const char* grid = input ? "input" : "output";
      QTest::addRow("%s, Up from Dec", grid) << input << int(VTYPE_DEZ) << int(Qt::Key_Up) << int(VTYPE_BOOL);
      QTest::addRow("%s, Down from Dec", grid) << input << int(VTYPE_DEZ) << int(Qt::Key_Down) << int(VTYPE_REAL);
      QTest::addRow("%s, Up at Hex", grid) << input << int(VTYPE_HEX) << int(Qt::Key_Up) << int(VTYPE_HEX);
      QTest::addRow("%s, Down at Char", grid) << input << int(VTYPE_STR) << int(Qt::Key_Down) << int(VTYPE_STR);
    }
  }
  void formatListStepsOneEntryEachWay() {
    QFETCH(bool, input);
    QFETCH(int, from);
    QFETCH(int, key);
    QFETCH(int, to);
    Open(4);  // input rows (DI 16, AI 2) and an output row (DO 16)
    QTableWidget* grid = input ? MSFlexGridInputModule() : MSFlexGridOutputModule();
    QComboBox* list = input ? ComboInModule() : ComboOutModule();
    Cell::SetCell(grid, 1, 2, w_->State().FormatName(from));
    PressCell(grid, 1, 2);
    QVERIFY(list->isVisible());
    QCOMPARE(list->currentIndex(), from);
    QTest::keyClick(list, static_cast<Qt::Key>(key));
    QCOMPARE(list->currentIndex(), to);
    QVERIFY(list->isVisible());
    QCOMPARE(Cell::Cell(grid, 1, 2), w_->State().FormatName(from));
    QTest::keyClick(list, Qt::Key_Return);
    QVERIFY(!list->isVisible());
    QCOMPARE(Cell::Cell(grid, 1, 2), w_->State().FormatName(to));
  }

  // Tab applies the format and moves the current cell to the first column of
  // the next row, except on the grid's last row, where it stays. A grid full
  // of modules has a module on its last row; here the grid is cut to end one
  // row below the module's row, or at it.
  void tabAfterAFormatOnTheLastRows_data() {
    QTest::addColumn<bool>("input");
    QTest::addColumn<int>("rowsBelow");
    QTest::addColumn<int>("row");  // the current row after the Tab
    for (const bool input : {true, false}) {
      const char* grid = input ? "input" : "output";
      QTest::addRow("%s, next-to-last row", grid) << input << 1 << 2;
      QTest::addRow("%s, last row", grid) << input << 0 << 1;
    }
  }
  void tabAfterAFormatOnTheLastRows() {
    QFETCH(bool, input);
    QFETCH(int, rowsBelow);
    QFETCH(int, row);
    Open(4);
    QTableWidget* grid = input ? MSFlexGridInputModule() : MSFlexGridOutputModule();
    QComboBox* list = input ? ComboInModule() : ComboOutModule();
    grid->setRowCount(1 + rowsBelow);
    PressCell(grid, 1, 2);
    QVERIFY(list->isVisible());
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Tab);
    QVERIFY(!list->isVisible());
    QCOMPARE(Cell::Cell(grid, 1, 2), w_->State().FormatBin);
    QCOMPARE(grid->currentRow() + 1, row);
    QCOMPARE(input ? w_->State().InModuleRow : w_->State().OutModuleRow, row);
    if (row == 2) QCOMPARE(grid->currentColumn(), 1);
  }

  // Left and Right on the tab bar turn the page, as on any tab control; the
  // DP-V1 page of a slave without DP-V1 is passed over.
  void arrowsOnTheTabBarTurnThePage() {
    Open(3);
    w_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w_));
    QTabWidget* tabs = MonitorModifyForSlaveTab();
    QVERIFY(!tabs->isTabEnabled(3));
    tabs->tabBar()->setFocus();
    QTest::keyClick(tabs->tabBar(), Qt::Key_Right);
    QCOMPARE(tabs->currentIndex(), 1);
    QTest::keyClick(tabs->tabBar(), Qt::Key_Right);
    QCOMPARE(tabs->currentIndex(), 2);
    QTest::keyClick(tabs->tabBar(), Qt::Key_Right);
    QCOMPARE(tabs->currentIndex(), 2);
    QTest::keyClick(tabs->tabBar(), Qt::Key_Left);
    QCOMPARE(tabs->currentIndex(), 1);
    QVERIFY(tabs->tabBar()->hasFocus());
  }

  // A click on a tab hands the keys to the tab bar, also after the user
  // worked in a page: Left and Right then turn the pages, and the diagnosis
  // text left behind keeps its cursor.
  void arrowsTurnThePagesAfterAClickOnATab() {
    Open(5);
    w_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w_));
    QTabWidget* tabs = MonitorModifyForSlaveTab();
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    QCOMPARE(tabs->currentIndex(), 2);
    QPlainTextEdit* box = txtSlaveDiag();
    QTRY_VERIFY_WITH_TIMEOUT(box->toPlainText().size() > 4, kPatience);
    QTextCursor inside(box->document());
    inside.setPosition(3);
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, box->cursorRect(inside).center());
    QVERIFY(box->hasFocus());
    const int cursor = box->textCursor().position();
    QVERIFY(cursor > 0);

    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    QVERIFY(bar->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QCOMPARE(tabs->currentIndex(), 1);
    QCOMPARE(box->textCursor().position(), cursor);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(tabs->currentIndex(), 2);
    // A click on the current tab hands them over too.
    QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(2).center());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QCOMPARE(tabs->currentIndex(), 1);
  }

  void writesAnOutputInEachFormatAndItComesBack_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("station");
    QTest::addColumn<QString>("bytes");
    // The echoing station's 2-byte output; REALs go to the drive's 12 output bytes.
    QTest::newRow("hex") << int(VTYPE_HEX) << 3 << QStringLiteral("0x41;0x42");
    QTest::newRow("bin") << int(VTYPE_BIN) << 3 << QStringLiteral("0x41;0x42");
    QTest::newRow("bool") << int(VTYPE_BOOL) << 3 << QStringLiteral("0x01;0x00");
    QTest::newRow("dec") << int(VTYPE_DEZ) << 3 << QStringLiteral("0x41;0x42");
    QTest::newRow("str") << int(VTYPE_STR) << 3 << QStringLiteral("0x41;0x42");
    // 3.0, 1.0 and 10.0: values the text shows exactly.
    QTest::newRow("real") << int(VTYPE_REAL) << 5
                          << QStringLiteral("0x00;0x00;0x40;0x40;0x00;0x00;0x80;0x3F;0x00;0x00;0x20;0x41");
  }
  void writesAnOutputInEachFormatAndItComesBack() {
    QFETCH(int, format);
    QFETCH(int, station);
    QFETCH(QString, bytes);
    Open(station);
    QTableWidget* out = MSFlexGridOutputModule();
    const int32_t moduleNo = w_->RowModel().ModuleOfOutRow(1) + 1;
    QVERIFY(moduleNo >= 1);
    PbCore& core = PbCore::Instance();
    QVERIFY(core.PBCORE_SetModuleIOOutStr(station, moduleNo, VTYPE_HEX, bytes) >= 0);
    QTRY_COMPARE_WITH_TIMEOUT(EngineOutputs(station, moduleNo), bytes, kPatience);
    // Choosing the format shows the bytes in it at once.
    PressCell(out, 1, 2);
    QVERIFY(ComboOutModule()->isVisible());
    ComboOutModule()->setCurrentIndex(format);
    QTest::keyClick(ComboOutModule(), Qt::Key_Return);
    QCOMPARE(Cell::Cell(out, 1, 2), w_->State().FormatName(format));
    const QString rendered = Cell::Cell(out, 1, 3);
    QVERIFY(!rendered.isEmpty());
    // Another value, then the rendered text typed back in that format.
    QVERIFY(core.PBCORE_SetModuleIOOutStr(station, moduleNo, VTYPE_HEX, QStringLiteral("0")) >= 0);
    QTRY_VERIFY_WITH_TIMEOUT(EngineOutputs(station, moduleNo) != bytes, kPatience);
    PressCell(out, 1, 3);
    QVERIFY(txtOutModule()->isVisible());
    QVERIFY(!TimerSlave()->isActive());
    txtOutModule()->setText(rendered);
    QTest::keyClick(txtOutModule(), Qt::Key_Return);
    QVERIFY(!txtOutModule()->isVisible());
    QVERIFY(TimerSlave()->isActive());
    QVERIFY(fx_->bus->fx->boxes->shown.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(EngineOutputs(station, moduleNo), bytes, kPatience);
    // The echoing station gives it back as its inputs.
    if (station == 3) QTRY_COMPARE_WITH_TIMEOUT(Cell::Cell(MSFlexGridInputModule(), 1, 3), bytes, kPatience);
    QTRY_COMPARE_WITH_TIMEOUT(Cell::Cell(out, 1, 3), rendered, kPatience);
  }

  void aBlankInAStringIsAByteZeroAndTheRestStillArrives() {
    Open(5);
    QTableWidget* out = MSFlexGridOutputModule();
    const int32_t moduleNo = w_->RowModel().ModuleOfOutRow(1) + 1;
    PbCore& core = PbCore::Instance();
    QVERIFY(core.PBCORE_SetModuleIOOutStr(5, moduleNo, VTYPE_HEX, QStringLiteral("0")) >= 0);
    PressCell(out, 1, 2);
    ComboOutModule()->setCurrentIndex(VTYPE_STR);
    QTest::keyClick(ComboOutModule(), Qt::Key_Return);
    PressCell(out, 1, 3);
    txtOutModule()->setText(QStringLiteral("A B"));
    QTest::keyClick(txtOutModule(), Qt::Key_Return);
    QVERIFY(fx_->bus->fx->boxes->shown.isEmpty());
    // The engine's image shows the write once the monitor cycle has read it
    // back, which a busy machine can delay.
    QTRY_VERIFY_WITH_TIMEOUT(EngineOutputs(5, moduleNo).startsWith(QStringLiteral("0x41;0x00;0x42;0x00")), kPatience);
  }

  void aNumericOutputEditorRefusesLetters() {
    Open(3);
    QTableWidget* out = MSFlexGridOutputModule();
    PressCell(out, 1, 3);
    txtOutModule()->clear();
    QTest::keyClicks(txtOutModule(), QStringLiteral("12G"));
    QCOMPARE(txtOutModule()->text(), QStringLiteral("12"));
    QCOMPARE(fx_->bus->fx->boxes->shown.size(), 1);
    QCOMPARE(fx_->bus->fx->boxes->shown[0].text, LngText("/Error/ErrorOnlyHexValue"));
    // Escape closes without writing.
    const QString before = EngineOutputs(3, w_->RowModel().ModuleOfOutRow(1) + 1);
    QTest::keyClick(txtOutModule(), Qt::Key_Escape);
    QVERIFY(TimerSlave()->isActive());
    QCOMPARE(EngineOutputs(3, w_->RowModel().ModuleOfOutRow(1) + 1), before);
  }

  // A value the module cannot take is refused with what is wrong with it,
  // before anything is written; the editor keeps the text for a correction.
  void aValueTheModuleCannotTakeSaysWhy_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    // The echoing station's module has two output bytes.
    QTest::newRow("a value above 0xFF") << int(VTYPE_HEX) << "0x1FF;0x34"
                                        << LngText("/Error/ErrValueAboveByte").arg(QStringLiteral("0x1FF"));
    QTest::newRow("three values for two bytes")
        << int(VTYPE_DEZ) << "1;2;3" << LngText("/Error/ErrValueTooMany").arg(3).arg(2);
    QTest::newRow("not a number") << int(VTYPE_BOOL) << "zz"
                                  << LngText("/Error/ErrValueNotANumber").arg(QStringLiteral("zz"));
    QTest::newRow("three characters for two bytes")
        << int(VTYPE_STR) << "abc" << LngText("/Error/ErrValueTooMany").arg(3).arg(2);
    QTest::newRow("no value") << int(VTYPE_HEX) << " ; " << LngText("/Error/ErrValueEmpty");
  }
  void aValueTheModuleCannotTakeSaysWhy() {
    QFETCH(int, format);
    QFETCH(QString, text);
    QFETCH(QString, reason);
    QVERIFY(!reason.isEmpty());
    Open(3);
    QTableWidget* out = MSFlexGridOutputModule();
    const int32_t moduleNo = w_->RowModel().ModuleOfOutRow(1) + 1;
    PressCell(out, 1, 2);
    ComboOutModule()->setCurrentIndex(format);
    QTest::keyClick(ComboOutModule(), Qt::Key_Return);
    const QString before = EngineOutputs(3, moduleNo);
    int writes = 0;
    PbCore::Instance().SetResultOverride([&writes](const char* name) -> std::optional<int32_t> {
      if (qstrcmp(name, "PBCORE_SetModuleIOOutStr") == 0) ++writes;
      return std::nullopt;
    });
    PressCell(out, 1, 3);
    QVERIFY(txtOutModule()->isVisible());
    txtOutModule()->setText(text);
    QTest::keyClick(txtOutModule(), Qt::Key_Return);
    const auto& boxes = fx_->bus->fx->boxes->shown;
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, reason);
    QCOMPARE(boxes[0].title, LngText("/Error/ErrorGeneral"));
    QCOMPARE(writes, 0);
    QCOMPARE(EngineOutputs(3, moduleNo), before);
    QVERIFY(txtOutModule()->isVisible());
    QCOMPARE(txtOutModule()->text(), text);
    QVERIFY(!TimerSlave()->isActive());
    // Escape drops it; the refresh comes back.
    QTest::keyClick(txtOutModule(), Qt::Key_Escape);
    QVERIFY(!txtOutModule()->isVisible());
    QVERIFY(TimerSlave()->isActive());
    QCOMPARE(writes, 0);
  }

  // A DATE, TOD or DT text the engine refuses for an output tag says so in
  // the user's words: the value and the tag, the form the type takes and
  // the engine's reason, never that writing the outputs failed. Nothing is
  // written; a text in the form is written afterwards. The drive at 5 has
  // twelve output bytes; each row puts its tag on the first of them.
  void aRefusedDateOrTimeTagValueNamesItsForm_data() {
    QTest::addColumn<QString>("tag");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("good");
    QTest::newRow("DATE, a number") << "Day@3@0@0@3@7@0@0" << 3 << "yyyy-mm-dd"
                                    << "0x11223344"
                                    << "2024-05-17";
    QTest::newRow("DATE, digits alone") << "Day@3@0@0@3@7@0@0" << 3 << "yyyy-mm-dd"
                                        << "20240517"
                                        << "2024-05-17";
    QTest::newRow("TOD, digits alone") << "Clock@12@0@0@3@7@0@0" << 12 << "hh:mm:ss"
                                       << "134500"
                                       << "13:45:00";
    QTest::newRow("DT, a date alone") << "Stamp@5@0@0@7@7@0@0" << 5 << "yyyy-mm-dd-hh:mm:ss"
                                      << "2024-05-17"
                                      << "2024-05-17-13:45:00";
  }
  void aRefusedDateOrTimeTagValueNamesItsForm() {
    QFETCH(QString, tag);
    QFETCH(int, type);
    QFETCH(QString, form);
    QFETCH(QString, text);
    QFETCH(QString, good);
    PbCore& core = PbCore::Instance();
    const QString blanks(PbCore::kCapacity, QLatin1Char(' '));
    QVERIFY(core.PBCORE_SetActiveSlave(1, 5) >= 0);
    const int32_t tagNo = core.PBCORE_AddModuleTag(1, OUTPUT_TAG, tag);
    QVERIFY(tagNo > 0);
    // The project is the whole binary's: the tag goes again.
    const auto removed = qScopeGuard([&] {
      core.PBCORE_SetActiveSlave(1, 5);
      core.PBCORE_GetFirstTag(1, OUTPUT_TAG, blanks);
      core.PBCORE_RemTag(OUTPUT_TAG, tagNo);
    });
    const QString name = tag.section(QLatin1Char('@'), 0, 0);
    Open(5);
    MonitorModifyForSlaveTab()->setCurrentIndex(1);
    QTableWidget* grid = MSFlexGridOutputTag();
    int row = 1;
    while (row < Cell::Rows(grid) && Cell::Cell(grid, row, 1) != name) ++row;
    QVERIFY(row < Cell::Rows(grid));
    // The drive exchanges data and reports a diagnosis.
    QTRY_COMPARE_WITH_TIMEOUT(Cell::Cell(grid, row, 5), w_->State().StatusTextDiag, kPatience);
    const QString before = EngineOutputs(5, 1);

    PressCell(grid, row, 4);
    QVERIFY(txtOutTag()->isVisible());
    txtOutTag()->setText(text);
    QTest::keyClick(txtOutTag(), Qt::Key_Return);
    auto& boxes = fx_->bus->fx->boxes->shown;
    QCOMPARE(boxes.size(), 1);
    const QString said = boxes[0].text;
    QVERIFY2(said.startsWith(
                 LngText("/Error/ErrTagValueRefused")
                     .arg(QLatin1Char('"') + text + QLatin1Char('"'), QLatin1Char('"') + name + QLatin1Char('"'))),
             qPrintable(said));
    const QString typeForm = LngText(QStringLiteral("/SlaveProperty/TagValueForm%1").arg(type));
    QVERIFY2(!typeForm.isEmpty() && typeForm.contains(form) && said.contains(typeForm), qPrintable(said));
    // The engine's reason, without the call it names.
    const QString typeName = LngText(QStringLiteral("/SlaveProperty/TagType%1").arg(type));
    QVERIFY2(said.contains(QStringLiteral("is no %1 value").arg(typeName)), qPrintable(said));
    QVERIFY2(!said.contains(QLatin1String("PBCORE_")), qPrintable(said));
    QVERIFY(!said.contains(LngText("/Error/ErrSetDPRAddrDataOutput")));
    QCOMPARE(boxes[0].title, LngText("/Error/ErrorGeneral"));
    QCOMPARE(EngineOutputs(5, 1), before);

    // The form the box names is taken, and reads back as typed.
    boxes.clear();
    PressCell(grid, row, 4);
    QVERIFY(txtOutTag()->isVisible());
    txtOutTag()->setText(good);
    QTest::keyClick(txtOutTag(), Qt::Key_Return);
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.value(0).text));
    int32_t state = 0;
    QTRY_VERIFY_WITH_TIMEOUT(
        core.PBCORE_GetTagDPRDataOutput(5, 1, tagNo, &state, blanks) >= 0 && core.TransferText().trimmed() == good,
        kPatience);
  }

  void aTagRowWithoutATagRestartsTheRefresh() {
    Open(3);
    TimerSlave()->stop();
    w_->StateForTests().OutTagRow = 15;
    txtOutTag()->setText(QStringLiteral("1"));
    w_->Editors().SetTextToMsFlexGridOutTag();
    QVERIFY(TimerSlave()->isActive());
    QVERIFY(fx_->bus->fx->boxes->shown.isEmpty());
  }

  void dpv1StartsAndStopsAroundItsPage_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("starts");
    QTest::addColumn<int>("stops");
    // Stops: leaving the page, then OK and the closing step while on it.
    QTest::newRow("on") << QStringLiteral("1") << 2 << 3;
    QTest::newRow("off") << QStringLiteral("0") << 0 << 0;
    QTest::newRow("missing") << QString() << 0 << 0;
  }
  void dpv1StartsAndStopsAroundItsPage() {
    QFETCH(QString, setting);
    QFETCH(int, starts);
    QFETCH(int, stops);
    Open(4);
    w_->StateForTests().DPV1Setting = setting;
    MonitorModifyForSlaveTab()->setTabEnabled(3, true);
    int started = 0, stopped = 0;
    PbCore::Instance().SetResultOverride([&](const char* name) -> std::optional<int32_t> {
      if (qstrcmp(name, "PBCORE_DPV1Start") == 0) ++started;
      if (qstrcmp(name, "PBCORE_DPV1Stop") == 0) ++stopped;
      return std::nullopt;
    });
    MonitorModifyForSlaveTab()->setCurrentIndex(3);
    MonitorModifyForSlaveTab()->setCurrentIndex(1);
    MonitorModifyForSlaveTab()->setCurrentIndex(3);
    QTest::mouseClick(cmdOK(), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w_.isNull(), kPatience);
    QCOMPARE(started, starts);
    QCOMPARE(stopped, stops);
  }

  void closingSetsTheBusViewsTimerByMonitorMode_data() {
    QTest::addColumn<bool>("monitorMode");
    QTest::newRow("monitor mode on") << true;
    QTest::newRow("monitor mode left") << false;
  }
  void closingSetsTheBusViewsTimerByMonitorMode() {
    QFETCH(bool, monitorMode);
    Open(3);
    busView_->timer->stop();
    if (!monitorMode) busView_->timer->start();
    fx_->Main()->MonitorModify = monitorMode;
    w_->close();
    QTRY_VERIFY_WITH_TIMEOUT(w_.isNull(), kPatience);
    QCOMPARE(busView_->timer->isActive(), monitorMode);
    busView_->timer->stop();
  }

  void dpv1WriteThenReadReturnsTheRecord() {
    OpenDpv1Page();
    Request(false, QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("3"), QStringLiteral("0x01, 0x02 3"));
    QCOMPARE(lblStatusWValue()->text(), w_->State().StatusTextOK);
    QCOMPARE(TextColour(lblStatusWValue()), QColor(0, 0, 0));
    QCOMPARE(txtDataW()->text(), QStringLiteral("0x01, 0x02 3"));  // kept
    Request(true, QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("3"));
    QCOMPARE(txtDataRValue()->toPlainText(), QStringLiteral("0x01;0x02;0x03"));
    QCOMPARE(lblStatusRValue()->text(), w_->State().StatusTextOK);
    QVERIFY(cmdRead()->isEnabled());
    QVERIFY(cmdWrite()->isEnabled());
    // The read data cannot be edited.
    txtDataRValue()->setFocus();
    QVERIFY(txtSlotR()->hasFocus());
    QVERIFY(txtDataRValue()->isReadOnly());
    QVERIFY(fx_->bus->fx->boxes->shown.isEmpty());
  }

  void dpv1ReadShowsThirteenBytesALine() {
    OpenDpv1Page();
    QStringList bytes;
    for (int i = 1; i <= 14; ++i)
      bytes << QStringLiteral("0x") + QString::number(i, 16).toUpper().rightJustified(2, QLatin1Char('0'));
    Request(false, QStringLiteral("2"), QStringLiteral("8"), QStringLiteral("14"), bytes.join(QLatin1Char(' ')));
    QCOMPARE(lblStatusWValue()->text(), w_->State().StatusTextOK);
    Request(true, QStringLiteral("2"), QStringLiteral("8"), QStringLiteral("13"));
    QCOMPARE(txtDataRValue()->toPlainText(), bytes.mid(0, 13).join(QLatin1Char(';')));
    Request(true, QStringLiteral("2"), QStringLiteral("8"), QStringLiteral("14"));
    QCOMPARE(w_->State().DataRText, bytes.mid(0, 13).join(QLatin1Char(';')) + QStringLiteral(";\r\n0x0E"));
    const QStringList lines = txtDataRValue()->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].size(), 65);
  }

  // Each of the six request numbers is one byte: every box takes three
  // digits and no more.
  void dpv1NumberBoxesTakeThreeDigits() {
    OpenDpv1Page();
    QVERIFY(QTest::qWaitForWindowActive(w_));
    for (ValidatingLineEdit* box : {txtSlotR(), TxtIndexR(), txtReadLen(), txtSlotW(), txtIndexW(), txtWriteLen()}) {
      box->setFocus();
      QTest::keyClicks(box, QStringLiteral("1234567"));
      QCOMPARE(box->text(), QStringLiteral("123"));
    }
    QVERIFY(fx_->bus->fx->boxes->shown.isEmpty());
  }

  // After a write, as after a read, the focus goes to the read slot box: the
  // data box keeps its text, not selected for the next key to replace.
  void dpv1FocusGoesToTheReadSlotAfterEachRequest() {
    OpenDpv1Page();
    QVERIFY(QTest::qWaitForWindowActive(w_));
    const auto type = [](QLineEdit* box, const QString& text) {
      box->setFocus();
      QTest::keyClicks(box, text);
    };
    type(txtSlotW(), QStringLiteral("1"));
    type(txtIndexW(), QStringLiteral("9"));
    type(txtWriteLen(), QStringLiteral("2"));
    type(txtDataW(), QStringLiteral("0x0A 0x0B"));
    QTest::mouseClick(cmdWrite(), Qt::LeftButton);
    QCOMPARE(lblStatusWValue()->text(), w_->State().StatusTextOK);
    QCOMPARE(QApplication::focusWidget(), txtSlotR());
    QVERIFY(!txtDataW()->hasSelectedText());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1);
    QCOMPARE(txtSlotR()->text(), QStringLiteral("1"));
    QCOMPARE(txtDataW()->text(), QStringLiteral("0x0A 0x0B"));

    type(TxtIndexR(), QStringLiteral("9"));
    type(txtReadLen(), QStringLiteral("2"));
    QTest::mouseClick(cmdRead(), Qt::LeftButton);
    QCOMPARE(txtDataRValue()->toPlainText(), QStringLiteral("0x0A;0x0B"));
    QCOMPARE(QApplication::focusWidget(), txtSlotR());
  }

  void dpv1FailuresShowTheirReasonInRed() {
    OpenDpv1Page();
    Request(false, QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("5"));
    Request(true, QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("1"));
    QCOMPARE(txtDataRValue()->toPlainText(), QStringLiteral("0x05"));
    // A record the slave does not have: the engine's reason, the data box emptied.
    Request(true, QStringLiteral("1"), QStringLiteral("99"), QStringLiteral("1"));
    QVERIFY(lblStatusRValue()->text() != w_->State().StatusTextOK);
    QVERIFY(!lblStatusRValue()->text().trimmed().isEmpty());
    QCOMPARE(TextColour(lblStatusRValue()), QColor(255, 0, 0));
    QVERIFY(txtDataRValue()->toPlainText().isEmpty());
    QVERIFY(w_->State().DataRText.isEmpty());
    // More data than the length: refused with the reason, the data stay for
    // a correction; so is a value that does not fit in a byte.
    Request(false, QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("1"), QStringLiteral("1 2"));
    QCOMPARE(TextColour(lblStatusWValue()), QColor(255, 0, 0));
    QCOMPARE(lblStatusWValue()->text(), LngText("/Error/ErrDataPastLength").arg(2).arg(1));
    QCOMPARE(lblStatusWValue()->text(), QStringLiteral("The data holds 2 bytes, but the length allows only 1."));
    QCOMPARE(txtDataW()->text(), QStringLiteral("1 2"));
    Request(false, QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("2"), QStringLiteral("0x1FF"));
    QCOMPARE(lblStatusWValue()->text(), LngText("/Error/ErrValueAboveByte").arg(QStringLiteral("0x1FF")));
    QCOMPARE(TextColour(lblStatusWValue()), QColor(255, 0, 0));
    // A text without a value says so, and writes no zeros.
    for (const QString& none : {QStringLiteral(" "), QStringLiteral(";"), QStringLiteral(" ; ")}) {
      Request(false, QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("1"), none);
      QCOMPARE(lblStatusWValue()->text(), LngText("/Error/ErrValueEmpty"));
      QCOMPARE(TextColour(lblStatusWValue()), QColor(255, 0, 0));
    }
    Request(true, QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("1"));
    QCOMPARE(txtDataRValue()->toPlainText(), QStringLiteral("0x05"));
    // A failure without a text of the engine's.
    PbCore::Instance().SetResultOverride([](const char* name) -> std::optional<int32_t> {
      if (qstrcmp(name, "PBCORE_DPV1ReadData") != 0) return std::nullopt;
      PbCore::Instance().Transfer()->length = 0;
      return -8;
    });
    Request(true, QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("1"));
    QCOMPARE(lblStatusRValue()->text(), w_->State().StatusTextFault);
    QVERIFY(fx_->bus->fx->boxes->shown.isEmpty());
  }

  void dpv1FieldsOutOfRangeAreNeverSent_data() {
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("field");  // 0 slot, 1 index, 2 length
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("corrected");
    QTest::newRow("read slot 300") << true << 0 << "300"
                                   << "255";
    QTest::newRow("write slot 999") << false << 0 << "999"
                                    << "255";
    QTest::newRow("read slot -5") << true << 0 << "-5"
                                  << "0";
    QTest::newRow("read index 300") << true << 1 << "300"
                                    << "255";
    QTest::newRow("write index -5") << false << 1 << "-5"
                                    << "0";
    QTest::newRow("read length 241") << true << 2 << "241"
                                     << "240";
    QTest::newRow("write length 0") << false << 2 << "0"
                                    << "1";
  }
  void dpv1FieldsOutOfRangeAreNeverSent() {
    QFETCH(bool, read);
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QString, corrected);
    OpenDpv1Page();
    int sent = 0;
    PbCore::Instance().SetResultOverride([&sent](const char* name) -> std::optional<int32_t> {
      if (qstrcmp(name, "PBCORE_DPV1ReadData") == 0 || qstrcmp(name, "PBCORE_DPV1WriteData") == 0) ++sent;
      return std::nullopt;
    });
    QStringList fields = {QStringLiteral("1"), QStringLiteral("7"), QStringLiteral("1")};
    fields[field] = text;
    ValidatingLineEdit* boxes[2][3] = {{txtSlotW(), txtIndexW(), txtWriteLen()},
                                       {txtSlotR(), TxtIndexR(), txtReadLen()}};
    ValidatingLineEdit* box = boxes[read ? 1 : 0][field];
    Request(read, fields[0], fields[1], fields[2], QStringLiteral("0x01"));
    QCOMPARE(sent, 0);
    const auto& shown = fx_->bus->fx->boxes->shown;
    QCOMPARE(shown.size(), 1);
    if (field == 2) {
      QCOMPARE(shown[0].text, LngText("/Error/ErrReadLen"));
      QCOMPARE(shown[0].title, LngText("/Error/ErrorGeneral"));
      QCOMPARE(shown[0].style & 0x70, int(MsgExclamation));
    } else {
      QCOMPARE(shown[0].text, LngText("/Error/ErrorOutOfRange") + QStringLiteral(" (0-255)"));
      QCOMPARE(shown[0].title, field == 0 ? QStringLiteral("Value of Slot") : QStringLiteral("Value of Index"));
      QCOMPARE(shown[0].style & 0x70, int(MsgCritical));
    }
    QCOMPARE(box->text(), corrected);
    QVERIFY(box->hasFocus());
    QVERIFY((read ? lblStatusRValue() : lblStatusWValue())->text().isEmpty());
    // Corrected, the request goes.
    QTest::mouseClick(read ? cmdRead() : cmdWrite(), Qt::LeftButton);
    QCOMPARE(sent, 1);
  }

  void dpv1FieldsCheckedOnLeaving() {
    OpenDpv1Page();
    const auto passes = [this](ValidatingLineEdit* box, const QString& text) {
      box->setText(text);
      return box->RunValidation();
    };
    for (const char* text : {"0", "255", ""}) QVERIFY(passes(txtSlotR(), QLatin1String(text)));
    for (const char* text : {"1", "240", ""}) QVERIFY(passes(txtWriteLen(), QLatin1String(text)));
    QVERIFY(fx_->bus->fx->boxes->shown.isEmpty());
    QVERIFY(!passes(txtReadLen(), QStringLiteral("241")));
    QCOMPARE(txtReadLen()->text(), QStringLiteral("240"));
    QCOMPARE(fx_->bus->fx->boxes->shown.size(), 1);
    QVERIFY(!passes(txtSlotW(), QStringLiteral("300")));
    QCOMPARE(txtSlotW()->text(), QStringLiteral("255"));
    // Numbers as the fields read them.
    QCOMPARE(SlaveMonitorDpv1::FieldValue(QStringLiteral("1 5")), 15.0);
    QCOMPARE(SlaveMonitorDpv1::FieldValue(QStringLiteral("12-")), 12.0);
    QCOMPARE(SlaveMonitorDpv1::FieldValue(QStringLiteral("abc")), 0.0);
  }

  void dpv1KeyFilters() {
    OpenDpv1Page();
    auto& shown = fx_->bus->fx->boxes->shown;
    TxtIndexR()->setFocus();
    TxtIndexR()->setText(QStringLiteral("12"));
    QTest::keyClick(TxtIndexR(), Qt::Key_A);
    QCOMPARE(TxtIndexR()->text(), QStringLiteral("12"));
    QCOMPARE(TxtIndexR()->selectedText(), QStringLiteral("12"));
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, LngText("/Error/ErrorOnlyNumerical"));
    // The minus sign passes the key filter.
    txtSlotR()->setFocus();
    txtSlotR()->clear();
    QTest::keyClicks(txtSlotR(), QStringLiteral("-5"));
    QCOMPARE(txtSlotR()->text(), QStringLiteral("-5"));
    // The write data take hexadecimal values; a refused key is told what
    // they may hold and leaves the text as it was.
    shown.clear();
    txtDataW()->setFocus();
    txtDataW()->clear();
    QTest::keyClicks(txtDataW(), QStringLiteral("0x1F, 2;0x3"));
    QCOMPARE(txtDataW()->text(), QStringLiteral("0x1F, 2;0x3"));
    QVERIFY(shown.isEmpty());
    QTest::keyClick(txtDataW(), Qt::Key_G);
    QCOMPARE(txtDataW()->text(), QStringLiteral("0x1F, 2;0x3"));
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, LngText("/Error/ErrorOnlyHexValue"));
  }

  void dpv1PasteTakesNumbersOnly_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("inserted");
    // A text that is no number pastes nothing: the field keeps its text.
    QTest::newRow("0") << "0"
                       << "0";
    QTest::newRow("00") << "00"
                        << "";
    QTest::newRow("0.4") << "0.4"
                         << "";
    QTest::newRow("0.5") << "0.5"
                         << "";
    QTest::newRow("letters") << "ab"
                             << "";
    QTest::newRow("0.6") << "0.6"
                         << "0.6";
    QTest::newRow("7 and a letter") << "7x"
                                    << "7x";
    QTest::newRow("no text") << ""
                             << "";
  }
  void dpv1PasteTakesNumbersOnly() {
    QFETCH(QString, clipboard);
    QFETCH(QString, inserted);
    OpenDpv1Page();
    for (ValidatingLineEdit* box : {txtSlotR(), TxtIndexR(), txtReadLen(), txtIndexW()}) {
      box->setText(QStringLiteral("7"));
      QCOMPARE(box->PasteFilter(clipboard), inserted);
    }
  }

  // A paste by key goes through the box's own paste rule, and what the rule
  // inserts is what is judged: a text that is no number leaves the box's
  // text as it was, wherever the caret stands, without a message; a number
  // with a letter after it is refused whole, with the message a typed letter
  // gets; a number goes in.
  void dpv1PasteByKeyFollowsTheBoxsRule() {
    OpenDpv1Page();
    auto& shown = fx_->bus->fx->boxes->shown;
    const auto paste = [](ValidatingLineEdit* box, const QString& clipboard, const QString& text = QStringLiteral("7"),
                          bool caretAtEnd = false) {
      box->setText(text);
      if (caretAtEnd)
        box->end(false);
      else
        box->selectAll();
      QApplication::clipboard()->setText(clipboard);
      QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
      return box->text();
    };
    for (ValidatingLineEdit* box : {TxtIndexR(), txtIndexW(), txtSlotR(), txtReadLen()}) {
      box->setFocus();
      shown.clear();
      QCOMPARE(paste(box, QStringLiteral("ab")), QStringLiteral("7"));
      QCOMPARE(paste(box, QStringLiteral("ab"), QStringLiteral("12"), true), QStringLiteral("12"));
      QCOMPARE(paste(box, QStringLiteral("0.4"), QStringLiteral("5"), true), QStringLiteral("5"));
      QVERIFY2(shown.isEmpty(), qPrintable(box->objectName()));
      QCOMPARE(paste(box, QStringLiteral("7x")), QStringLiteral("7"));
      QCOMPARE(shown.size(), 1);
      QCOMPARE(shown[0].text, LngText("/Error/ErrorOnlyNumerical"));
      shown.clear();
      QCOMPARE(paste(box, QStringLiteral("12")), QStringLiteral("12"));
      QVERIFY(shown.isEmpty());
    }
  }

  void aModuleRowOpensTheModuleMonitor() {
    Open(4);
    QString title;
    int32_t slot = -1, address = -1;
    QTimer::singleShot(300, this, [&] {
      if (auto* module = WindowRegistry::Instance().First<MonitorModifyForModules>()) {
        title = module->windowTitle();
        slot = module->SlotNumber;
        address = module->SlaveAddress;
        TimerSlave()->stop();
        module->close();
      }
    });
    PressCell(MSFlexGridInputModule(), 1, 0);  // returns when the module monitor has closed
    QCOMPARE(title, QStringLiteral("Module monitor DI 16 x DC 24 V"));
    QCOMPARE(slot, w_->RowModel().ModuleOfInRow(1));
    QCOMPARE(address, 4);
    // Closed in monitor mode, it switched the slave monitor's refresh on.
    QVERIFY(TimerSlave()->isActive());
    QCOMPARE(w_->focusWidget(), cmdOK());
  }

  void aLostLinkClosesTheWindowWithOneMessage() {
    Open(3);
    PbCore::Instance().SetResultOverride([](const char* name) -> std::optional<int32_t> {
      if (qstrcmp(name, "PBCORE_GetSlaveDiag") == 0) return -8;
      return std::nullopt;
    });
    w_->MonitorModifyCyclic();
    QVERIFY(!TimerSlave()->isActive());
    w_->MonitorModifyCyclic();  // a second failure before the window is gone
    QTRY_VERIFY_WITH_TIMEOUT(w_.isNull(), kPatience);
    QCOMPARE(fx_->bus->fx->boxes->shown.size(), 1);
  }

  void aLostLinkIsLeftToARunningBusViewCycle() {
    Open(3);
    busView_->timer->start();
    PbCore::Instance().SetResultOverride([](const char* name) -> std::optional<int32_t> {
      if (qstrcmp(name, "PBCORE_GetSlaveDiag") == 0) return -8;
      return std::nullopt;
    });
    w_->MonitorModifyCyclic();
    QVERIFY(!TimerSlave()->isActive());
    QTest::qWait(100);
    QVERIFY(!w_.isNull());
    QVERIFY(fx_->bus->fx->boxes->shown.isEmpty());
    // A page change starts the refresh again.
    PbCore::Instance().SetResultOverride(nullptr);
    MonitorModifyForSlaveTab()->setCurrentIndex(1);
    QVERIFY(TimerSlave()->isActive());
    busView_->timer->stop();
  }
};

QTEST_MAIN(SlaveMonitorTest)
#include "test_slave_monitor.moc"
