// The master memory monitor against the simulated module: the live list of
// the demo bus, the module's information, address lines read from and written
// to the module's memory, the cycle, and the button states around an edit.
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include "CaptionTable.h"
#include "OnlineFixture.h"
#include "Patience.h"
#include "online/MemoryAddressGrid.h"
#include "online/MemoryLiveList.h"
#include "online/MonitorModifyAddressesForMaster.h"
#include "online/MonitorTimerOwner.h"
#include "services/Conversions.h"
#include "services/OutsideText.h"

namespace {

QString LiveRow(const MonitorModifyAddressesForMaster& w, int row) {
  QStringList cells;
  for (int col = 0; col < 7; ++col) cells << w.LiveCell(row, col);
  return cells.join(QLatin1Char('|'));
}

// The first address of a slave's range text ("0..1" gives 0).
int32_t FirstAddress(const QString& ranges) {
  return ranges.section(QLatin1Char('.'), 0, 0).section(QLatin1Char(';'), 0, 0).toInt();
}

}  // namespace

class MemoryMonitorTest : public OnlineWindowTest {
  Q_OBJECT

  MonitorModifyAddressesForMaster* w_ = nullptr;

  void SetLine(int row, bool input, int32_t start, const QString& length, int format) {
    w_->SetAddrCell(row, 0, input ? w_->AddrListInputText : w_->AddrListOutputText);
    w_->SetAddrCell(row, 1, QString::number(start));
    w_->SetAddrCell(row, 2, length);
    w_->SetAddrCell(row, 3, w_->FormatNames[static_cast<size_t>(format)]);
  }

  // Opens the value editor of a line and commits `text` with Enter.
  void WriteValue(int row, const QString& text) {
    w_->CurrentRow = static_cast<int16_t>(row);
    w_->EnableEditButtons(false);
    w_->TimerAddr->stop();
    w_->AddressGrid().OpenValueEditor();
    QVERIFY(w_->txtChangeValue->isVisible());
    w_->txtChangeValue->setText(text);
    QTest::keyClick(w_->txtChangeValue, Qt::Key_Return);
  }

  static QString SlaveRange(int32_t address, bool input) {
    PbCore& core = PbCore::Instance();
    if (input)
      core.PBCORE_GetSlaveDPRInAddrStr(1, address, QString());
    else
      core.PBCORE_GetSlaveDPROutAddrStr(1, address, QString());
    return core.TransferText();
  }

 protected:
  void CaseStarted() override {
    w_ = new MonitorModifyAddressesForMaster(fx_->Main());
    QVERIFY(w_->GetDataFromMainForm(1, 1, 1, busView_));
    w_->show();
    QVERIFY(QTest::qWaitForWindowExposed(w_));
  }
  void CaseEnding() override { delete w_; }

 private slots:

  void opensOnTheLiveListOfTheBus() {
    QCOMPARE(w_->MonitorModifyAddrTab->currentIndex(), 0);
    QVERIFY(w_->cmdGetLiveList->isVisible());
    QVERIFY(!w_->cmdLoad->isVisible());
    QVERIFY(!w_->LiveListFailed);
    QVERIFY(w_->TimerAddr->isActive());
    QCOMPARE(w_->SlaveAddrList, QList<int32_t>({3, 4, 5, 6}));
    QCOMPARE(w_->MasterName, QStringLiteral("Ferrix master"));

    QVERIFY(LiveRow(*w_, 1).startsWith(QStringLiteral("1|Master|Ferrix master|")));
    QVERIFY(w_->LiveCell(1, 6).isEmpty());
    // The echoing I/O station: 2 bytes each way; the cycle shows it exchanging data.
    QVERIFY(LiveRow(*w_, 2).startsWith(QStringLiteral("3|Slave|Station 3|0x0B10|2|2|")));
    QTRY_COMPARE_WITH_TIMEOUT(w_->LiveCell(2, 6), QStringLiteral("OK"), kPatience);
    QVERIFY(LiveRow(*w_, 3).startsWith(QStringLiteral("4|Slave|Station 4|0x0B11|")));
    // The drive reports a diagnosis of its own.
    QVERIFY(LiveRow(*w_, 4).startsWith(QStringLiteral("5|Slave|Station 5|0x0B12|")));
    QTRY_COMPARE_WITH_TIMEOUT(w_->LiveCell(4, 6), QStringLiteral("Diag"), kPatience);
    QVERIFY(LiveRow(*w_, 5).startsWith(QStringLiteral("6|Slave|Station 6|0x0B13|")));
    QVERIFY(w_->LiveCell(6, 0).isEmpty());
    const QTableWidgetItem* ok = w_->MSFlexGridLiveList->item(1, 6);
    QCOMPARE(ok->foreground().color(), QColor(0, 0x80, 0));
  }

  void showsTheModulesInformation() {
    QCOMPARE(w_->lblSerialNoValue->text(), QStringLiteral("00A10001"));
    QCOMPARE(w_->lblBootLoaderVersionValue->text(), QStringLiteral("01.05"));
    QCOMPARE(w_->lblModuleVersionValue->text(), QStringLiteral("03.02"));
    QVERIFY(w_->lblFieldbusTypeValue->text().startsWith(QStringLiteral("PROFIBUS DP")));
    QCOMPARE(w_->lblVendorValue->text(), *Setting(QStringLiteral("Vendor")));
  }

  void writesAnOutputRangeAndReadsItBack() {
    w_->MonitorModifyAddrTab->setCurrentIndex(1);
    QVERIFY(w_->cmdLoad->isVisible());
    // The echoing station gives its outputs back as its inputs.
    const int32_t out = FirstAddress(SlaveRange(3, false));
    const int32_t in = FirstAddress(SlaveRange(3, true));
    SetLine(1, false, out, QStringLiteral("2"), VTYPE_HEX);
    SetLine(2, true, in, QStringLiteral("2"), VTYPE_HEX);
    SetLine(3, true, in, QStringLiteral("2"), VTYPE_BIN);
    SetLine(4, true, in, QStringLiteral("2"), VTYPE_DEZ);
    SetLine(5, true, in, QStringLiteral("2"), VTYPE_BOOL);
    WriteValue(1, QStringLiteral("0x12;0x34"));
    QVERIFY(!w_->txtChangeValue->isVisible());
    QVERIFY(w_->TimerAddr->isActive());
    QTRY_COMPARE_WITH_TIMEOUT(w_->AddrCell(2, 4), QStringLiteral("0x12;0x34"), kPatience);
    QTRY_COMPARE_WITH_TIMEOUT(w_->AddrCell(3, 4), QStringLiteral("00010010;00110100"), kPatience);
    QCOMPARE(w_->AddrCell(4, 4), QStringLiteral("18;52"));
    QCOMPARE(w_->AddrCell(5, 4), QStringLiteral("True ;True "));
    QCOMPARE(w_->AddrCell(1, 4), QStringLiteral("0x12;0x34"));

    // An empty value writes what the editor opened with.
    WriteValue(1, QString());
    QTRY_COMPARE_WITH_TIMEOUT(w_->AddrCell(2, 4), QStringLiteral("0x12;0x34"), kPatience);
    QVERIFY(fx_->bus->fx->boxes->shown.isEmpty());
  }

  // A value the engine would not write is refused before anything is sent,
  // with the reason, as a refused key is; the editor keeps the text to be
  // corrected, and the corrected value is written.
  void aValueTheEngineCannotTakeSaysWhy_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reasonKey");
    QTest::addColumn<QString>("field");
    QTest::newRow("a value cut short") << int(VTYPE_HEX) << QStringLiteral("0x11;0x")
                                       << QStringLiteral("/Error/ErrValueNotANumber") << QStringLiteral("0x");
    QTest::newRow("separators only") << int(VTYPE_HEX) << QStringLiteral(" ; ")
                                     << QStringLiteral("/Error/ErrValueEmpty") << QString();
    QTest::newRow("a decimal above a byte") << int(VTYPE_DEZ) << QStringLiteral("12;300")
                                            << QStringLiteral("/Error/ErrValueAboveByteDec") << QStringLiteral("300");
    QTest::newRow("no binary value") << int(VTYPE_BIN) << QStringLiteral("1012")
                                     << QStringLiteral("/Error/ErrValueNotANumber") << QStringLiteral("1012");
  }
  void aValueTheEngineCannotTakeSaysWhy() {
    QFETCH(int, format);
    QFETCH(QString, typed);
    QFETCH(QString, reasonKey);
    QFETCH(QString, field);
    w_->MonitorModifyAddrTab->setCurrentIndex(1);
    const int32_t out = FirstAddress(SlaveRange(3, false));
    SetLine(1, false, out, QStringLiteral("2"), format);
    QStringList sent;
    PbCore::Instance().SetResultOverride([&sent](const char* name) -> std::optional<int32_t> {
      if (QLatin1String(name) == QLatin1String("PBCORE_SetDPRAddressData")) sent << QString::fromLatin1(name);
      return std::nullopt;
    });
    WriteValue(1, typed);
    const auto& boxes = fx_->bus->fx->boxes->shown;
    QCOMPARE(boxes.size(), 1);
    const QString reason = LngText(reasonKey);
    QCOMPARE(boxes[0].text, field.isEmpty() ? reason : reason.arg(field));
    QCOMPARE(boxes[0].title, LngText("/Error/ErrorGeneral"));
    QVERIFY(sent.isEmpty());
    QVERIFY(w_->txtChangeValue->isVisible());
    QCOMPARE(w_->txtChangeValue->text(), typed);
    QVERIFY(!w_->TimerAddr->isActive());

    // Corrected, it goes.
    w_->txtChangeValue->setText(QStringLiteral("1;0"));
    QTest::keyClick(w_->txtChangeValue, Qt::Key_Return);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(sent.size(), 1);
    QVERIFY(!w_->txtChangeValue->isVisible());
    PbCore::Instance().SetResultOverride(nullptr);
  }

  void rangesOutsideTheImagesAreRefused() {
    w_->MonitorModifyAddrTab->setCurrentIndex(1);
    SetLine(1, true, 5000, QStringLiteral("2"), VTYPE_HEX);
    SetLine(2, false, 5000, QStringLiteral("1"), VTYPE_HEX);
    SetLine(3, true, 0, QStringLiteral("129"), VTYPE_HEX);
    w_->SetAddrCell(3, 4, QStringLiteral("kept"));
    w_->TimerAddr->stop();
    w_->MonitorModifyCyclic();
    QCOMPARE(w_->AddrCell(1, 4), w_->OutsideIODataText);
    QCOMPARE(w_->MSFlexGridAddr->item(0, 4)->foreground().color(), QColor(0xC0, 0, 0));
    QCOMPARE(w_->AddrCell(3, 4), QStringLiteral("kept"));

    WriteValue(2, QStringLiteral("0x01"));
    const auto& boxes = fx_->bus->fx->boxes->shown;
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, w_->OutsideIODataText);
    QCOMPARE(boxes[0].title, LngText("/Error/ErrorGeneral"));

    // Corrected, the line reads in black.
    SetLine(1, true, FirstAddress(SlaveRange(3, true)), QStringLiteral("2"), VTYPE_HEX);
    // The first read after an edit leaves a cell that shows the edited text alone.
    w_->MonitorModifyCyclic();
    w_->MonitorModifyCyclic();
    QVERIFY2(w_->AddrCell(1, 4).startsWith(QStringLiteral("0x")), qPrintable(w_->AddrCell(1, 4)));
    QCOMPARE(w_->MSFlexGridAddr->item(0, 4)->foreground().color(), QColor(0, 0, 0));
  }

  void anInputLinesValueIsOnlyReadAgain() {
    w_->MonitorModifyAddrTab->setCurrentIndex(1);
    SetLine(1, true, FirstAddress(SlaveRange(3, true)), QStringLiteral("2"), VTYPE_HEX);
    w_->MonitorModifyCyclic();
    const QString shown = w_->AddrCell(1, 4);
    w_->CurrentRow = 1;
    w_->AddressGrid().OpenValueEditor();
    QTest::keyClicks(w_->txtChangeValue, QStringLiteral("ff"));
    QCOMPARE(w_->txtChangeValue->text(), shown);
    w_->SetCurrentAddrCell(1, 4);
    QTest::keyClick(w_->txtChangeValue, Qt::Key_Return);
    QCOMPARE(w_->AddrCell(1, 4), shown);
    QCOMPARE(w_->MSFlexGridAddr->currentRow() + 1, 2);
  }

  // An input line and an output line at the same address each show their own
  // image: at the drive's input address the output image is given other
  // bytes than the drive's inputs, in every byte.
  void inputAndOutputLinesAtOneAddressShowTheirOwnImage() {
    w_->MonitorModifyAddrTab->setCurrentIndex(1);
    const int32_t at = FirstAddress(SlaveRange(5, true));
    PbCore& core = PbCore::Instance();
    QVERIFY(core.PBCORE_GetDPRAddressData(at, 4, 0, VTYPE_HEX, BlankTransferText()) > 0);
    const QString inputs = core.TransferText();
    QStringList complement;
    for (const QString& value : inputs.split(u';')) {
      const uint flipped = ~value.mid(2).toUInt(nullptr, 16) & 0xFF;
      complement << QStringLiteral("0x") + QString::number(flipped, 16).toUpper().rightJustified(2, u'0');
    }
    const QString outputs = complement.join(u';');
    QVERIFY(core.PBCORE_SetDPRAddressData(at, 4, VTYPE_HEX, outputs) >= 0);
    SetLine(1, true, at, QStringLiteral("4"), VTYPE_HEX);
    SetLine(2, false, at, QStringLiteral("4"), VTYPE_HEX);
    QTRY_COMPARE_WITH_TIMEOUT(w_->AddrCell(2, 4), outputs, kPatience);
    QCOMPARE(w_->AddrCell(1, 4), inputs);
    QVERIFY(inputs != outputs);
  }

  // A refused character never reaches the value, and nothing typed before it
  // goes with it. A hexadecimal line is told what such a value may hold, a
  // decimal one that only numbers belong there; a string line takes any
  // character.
  void aRefusedCharacterLeavesTheValueAsItWas() {
    w_->MonitorModifyAddrTab->setCurrentIndex(1);
    const int32_t start = FirstAddress(SlaveRange(3, false));
    SetLine(1, false, start, QStringLiteral("2"), VTYPE_HEX);
    SetLine(2, false, start, QStringLiteral("2"), VTYPE_HEX);
    w_->CurrentRow = 1;
    w_->AddressGrid().OpenValueEditor();
    w_->txtChangeValue->setText(QStringLiteral("0x5;0x"));
    QTest::keyClick(w_->txtChangeValue, Qt::Key_Q);
    QCOMPARE(w_->txtChangeValue->text(), QStringLiteral("0x5;0x"));
    QCOMPARE(fx_->bus->fx->boxes->shown.size(), 1);
    QCOMPARE(fx_->bus->fx->boxes->shown[0].text, LngText("/Error/ErrorOnlyHexValue"));
    QTest::keyClicks(w_->txtChangeValue, QStringLiteral("7F"));
    w_->SetCurrentAddrCell(1, 4);
    QTest::keyClick(w_->txtChangeValue, Qt::Key_Return);
    w_->MonitorModifyCyclic();
    QTRY_COMPARE_WITH_TIMEOUT(w_->AddrCell(2, 4), QStringLiteral("0x05;0x7F"), kPatience);
    QCOMPARE(fx_->bus->fx->boxes->shown.size(), 1);
    // A decimal line.
    w_->SetAddrCell(1, 3, w_->FormatNames[VTYPE_DEZ]);
    w_->CurrentRow = 1;
    w_->AddressGrid().OpenValueEditor();
    w_->txtChangeValue->setText(QStringLiteral("12"));
    QTest::keyClick(w_->txtChangeValue, Qt::Key_G);
    QCOMPARE(w_->txtChangeValue->text(), QStringLiteral("12"));
    QCOMPARE(fx_->bus->fx->boxes->shown.size(), 2);
    QCOMPARE(fx_->bus->fx->boxes->shown[1].text, LngText("/Error/ErrorOnlyDecValue"));
    // A string line takes any character.
    w_->SetAddrCell(1, 3, w_->FormatNames[VTYPE_STR]);
    QTest::keyClick(w_->txtChangeValue, Qt::Key_G);
    QCOMPARE(w_->txtChangeValue->text(), QStringLiteral("12g"));
    QCOMPARE(fx_->bus->fx->boxes->shown.size(), 2);
    QTest::keyClick(w_->txtChangeValue, Qt::Key_Escape);
    QVERIFY(!w_->txtChangeValue->isVisible());
  }

  // While any cell of the address grid is edited the cycle pauses: the line
  // under the editor keeps what it showed, although the counting station's
  // inputs change at every tick, also when a key the editor refuses brings
  // up a box that takes the focus (a letter in a list would choose an entry);
  // every way of ending the edit resumes it.
  void theCyclePausesWhileACellIsEdited_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("refused");
    QTest::newRow("direction") << 0 << "ComboInOutPut"
                               << "O";
    QTest::newRow("start") << 1 << "txtStart"
                           << "a";
    QTest::newRow("length") << 2 << "txtLength"
                            << "a";
    QTest::newRow("format") << 3 << "ComboFormat"
                            << "B";
    QTest::newRow("value") << 4 << "txtChangeValue"
                           << "G";
  }
  void theCyclePausesWhileACellIsEdited() {
    QFETCH(int, col);
    QFETCH(QString, editor);
    QFETCH(QString, refused);
    w_->MonitorModifyAddrTab->setCurrentIndex(1);
    // The encoder's 32-bit position counts up at every tick.
    SetLine(1, true, FirstAddress(SlaveRange(6, true)), QStringLiteral("4"), VTYPE_HEX);
    QTRY_VERIFY_WITH_TIMEOUT(w_->AddrCell(1, 4).startsWith(QStringLiteral("0x")), kPatience);
    w_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w_));
    QTableWidget* grid = w_->MSFlexGridAddr;
    const QRect cell = grid->visualRect(grid->model()->index(0, col));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QWidget* open = w_->findChild<QWidget*>(editor);
    QVERIFY(open->isVisible());
    const QString shown = w_->AddrCell(1, 4);
    ScriptedMessageBoxes& boxes = *fx_->bus->fx->boxes;
    boxes.takesFocus = true;
    QTest::keyClicks(open, refused);
    boxes.takesFocus = false;
    for (int tick = 0; tick < 4; ++tick) {
      QTest::qWait(300);
      QCOMPARE(w_->AddrCell(1, 4), shown);
      QVERIFY(open->isVisible());
    }
    QTest::keyClick(open, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!open->isVisible(), kPatience);
    QTRY_VERIFY_WITH_TIMEOUT(w_->AddrCell(1, 4) != shown, kPatience);
  }

  // The live list shows its headings whole, and a cell its column cuts shows
  // its whole text, as written, on hover.
  void theLiveListShowsItsTextsWhole() {
    QTableWidget* grid = w_->MSFlexGridLiveList;
    QHeaderView* header = grid->horizontalHeader();
    for (int col = 0; col < grid->columnCount(); ++col)
      QVERIFY2(grid->columnWidth(col) >= header->sectionSizeHint(col),
               qPrintable(grid->horizontalHeaderItem(col)->text()));
    for (int row = 0; row < grid->rowCount(); ++row) {
      for (int col = 0; col < grid->columnCount(); ++col) {
        const QTableWidgetItem* item = grid->item(row, col);
        if (item == nullptr || item->text().isEmpty()) continue;
        QCOMPARE(item->toolTip(), PlainToolTip(item->text()));
        QVERIFY(!item->toolTip().isEmpty());
      }
    }
  }

  void theCycleRunsOnlyInMonitorMode() {
    fx_->Main()->MonitorModify = false;
    QTest::qWait(600);
    QCOMPARE(w_->ProgressBarMaster->value(), 0);
    fx_->Main()->MonitorModify = true;
    QTRY_VERIFY_WITH_TIMEOUT(w_->ProgressBarMaster->value() > 0, kPatience);

    // The activity bar sweeps up and down in steps of 8 and stays within 0 to 100.
    w_->TimerAddr->stop();
    w_->HeartbeatValue = 0;
    w_->HeartbeatFalling = 0;
    QList<int> seen;
    for (int tick = 0; tick < 26; ++tick) {
      AwaitFreshCycle();
      w_->MonitorModifyCyclic();
      seen << w_->ProgressBarMaster->value();
    }
    QCOMPARE(seen.mid(0, 3), QList<int>({8, 16, 24}));
    QCOMPARE(seen.mid(10, 5), QList<int>({88, 96, 88, 80, 72}));
    QCOMPARE(seen.mid(22, 4), QList<int>({8, 0, 8, 16}));
  }

  void anEmptiedLineIsClearedByTheCycle() {
    SetLine(1, true, 0, QStringLiteral("2"), VTYPE_HEX);
    w_->SetAddrCell(1, 0, QString());
    w_->MonitorModifyCyclic();
    for (int col = 1; col <= 4; ++col) QCOMPARE(w_->AddrCell(1, col), QString());
  }

  void aStationThatCannotBeReadStopsTheCycle() {
    QVERIFY(w_->TimerAddr->isActive());
    PbCore::Instance().SetResultOverride([](const char* name) -> std::optional<int32_t> {
      if (qstrcmp(name, "PBCORE_GetSlaveDiag") == 0) return PBCORE_ERR_COMMUNICATION;
      return std::nullopt;
    });
    const QString before = w_->LiveCell(2, 6);
    w_->MonitorModifyCyclic();
    QVERIFY(!w_->TimerAddr->isActive());
    QCOMPARE(w_->LiveCell(2, 6), before);
    PbCore::Instance().SetResultOverride(nullptr);
    // A click on the live list resumes it.
    QTest::mouseClick(w_->MSFlexGridLiveList->viewport(), Qt::LeftButton, {},
                      w_->MSFlexGridLiveList->visualItemRect(w_->MSFlexGridLiveList->item(1, 0)).center());
    QVERIFY(w_->TimerAddr->isActive());
  }

  void anEditLocksTheButtonsUntilItEnds() {
    w_->MonitorModifyAddrTab->setCurrentIndex(1);
    busView_->timer->stop();
    w_->EnableEditButtons(false);
    for (QPushButton* b : {w_->cmdHelp, w_->cmdLoad, w_->cmdOK, w_->cmdSaveAs, w_->cmdSave}) QVERIFY(!b->isEnabled());
    w_->TimerAddr->stop();
    QVERIFY(!busView_->timer->isActive());
    w_->EnableEditButtons(true);
    for (QPushButton* b : {w_->cmdHelp, w_->cmdLoad, w_->cmdOK, w_->cmdSaveAs}) QVERIFY(b->isEnabled());
    // No address-list file: nothing to save to.
    QVERIFY(!w_->cmdSave->isEnabled());
    QVERIFY(w_->TimerAddr->isActive());
    QVERIFY(busView_->timer->isActive());
  }

  // A click on a tab hands the keys to the tab strip, and a page turned
  // leaves them there (the page change puts the focus on OK): Left and Right
  // go on turning the pages.
  void arrowsTurnThePagesAfterAClickOnATab() {
    w_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w_));
    QTabWidget* tabs = w_->MonitorModifyAddrTab;
    QTabBar* bar = tabs->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    QCOMPARE(tabs->currentIndex(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(bar->hasFocus(), kPatience);
    QTest::keyClick(bar, Qt::Key_Left);
    QCOMPARE(tabs->currentIndex(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(bar->hasFocus(), kPatience);
    QTest::keyClick(bar, Qt::Key_Right);
    QCOMPARE(tabs->currentIndex(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(bar->hasFocus(), kPatience);
  }

  // Escape with no editor open leaves the window and its address lines as
  // they are; in an editor it only hides the editor.
  void escapeWithoutAnEditorKeepsTheWindow() {
    w_->MonitorModifyAddrTab->setCurrentIndex(1);
    SetLine(1, false, 0, QStringLiteral("2"), 0);
    for (QWidget* target : std::initializer_list<QWidget*>{w_, w_->cmdOK, w_->MSFlexGridAddr}) {
      QTest::keyClick(target, Qt::Key_Escape);
      QVERIFY(w_->isVisible());
    }
    QCOMPARE(w_->AddrCell(1, 2), QStringLiteral("2"));
    w_->CurrentRow = 1;
    w_->EnableEditButtons(false);
    w_->TimerAddr->stop();
    w_->AddressGrid().OpenValueEditor();
    QVERIFY(w_->txtChangeValue->isVisible());
    QTest::keyClick(w_->txtChangeValue, Qt::Key_Escape);
    QVERIFY(!w_->txtChangeValue->isVisible());
    QVERIFY(w_->isVisible());
  }

  // The value column of the address lines and the name column of the live
  // list take the width their grids leave free.
  void valueAndNameColumnsTakeTheFreeWidth() {
    for (const auto& [grid, wide] : {std::pair{w_->MSFlexGridAddr, 4}, std::pair{w_->MSFlexGridLiveList, 2}}) {
      grid->window()->show();
      int used = 0;
      for (int col = 0; col < grid->columnCount(); ++col) used += grid->columnWidth(col);
      QVERIFY2(used >= grid->viewport()->width() - grid->verticalScrollBar()->sizeHint().width() - 2,
               grid->objectName().toLatin1());
      QVERIFY(grid->columnWidth(wide) > TwipsToPixels(wide == 4 ? 3250 : 1250));
    }
  }

  // In German as in English the file buttons under the address page show
  // their whole captions, each with the caption as its tool tip, and the
  // buttons and the progress bar of that row overlap nowhere.
  void fileButtonsShowTheirWholeCaptionsInBothLanguages() {
    w_->MonitorModifyAddrTab->setCurrentIndex(1);
    for (int entry : {2, 1}) {
      fx_->Main()->LanguageMenuEntry(entry)->trigger();
      w_->SetLanguage();
      const QString language = Globals().LanguageName;
      const QStringList cut = CutCaptions(w_);
      QVERIFY2(cut.isEmpty(), qPrintable(language + QStringLiteral(": ") + cut.join(QStringLiteral("; "))));
      const QList<QWidget*> row = {w_->cmdOK,     w_->cmdLoad,           w_->cmdSave,
                                   w_->cmdSaveAs, w_->ProgressBarMaster, w_->cmdHelp};
      for (const QWidget* a : row) {
        QVERIFY2(w_->rect().contains(a->geometry()), qPrintable(language + QLatin1Char(' ') + a->objectName()));
        for (const QWidget* b : row)
          QVERIFY2(a == b || !a->geometry().intersects(b->geometry()),
                   qPrintable(language + QLatin1Char(' ') + a->objectName() + " / " + b->objectName()));
      }
      QVERIFY(w_->ProgressBarMaster->width() > 0);
      for (const QPushButton* button : {w_->cmdLoad, w_->cmdSave, w_->cmdSaveAs}) {
        const QString caption = QString(button->text()).remove(QLatin1Char('&'));
        QVERIFY(!caption.isEmpty());
        QCOMPARE(button->toolTip(), caption);
      }
    }
    QCOMPARE(Globals().LanguageName, QStringLiteral("English"));
    QCOMPARE(w_->cmdSaveAs->text(), LngText("/MasterProperty/CmdSaveAs"));
  }

  void windowGoesWithTheProject() {
    QPointer<MonitorModifyAddressesForMaster> window = w_;
    QVERIFY(WindowRegistry::Instance().Contains(w_));
    QVERIFY(WindowRegistry::Instance().First<MonitorModifyAddressesForMaster>() == w_);
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window.isNull());
    w_ = nullptr;
  }
};

QTEST_MAIN(MemoryMonitorTest)
#include "test_memory_monitor.moc"
