// The in-place editors of the online windows, each as a user meets it against
// the simulated module on the demo bus: a key the editor refuses shows its box,
// which takes the focus as a real one does, and yet nothing reaches the engine
// or the module, the editor stays open with the text as it was, and Enter
// then writes exactly once. A box the editor's own check raises (the length
// limit of an address line) shows once and commits nothing. Scrolling the
// grid under an editor writes and applies nothing.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QWheelEvent>

#include "OnlineFixture.h"
#include "Patience.h"
#include "UserClick.h"
#include "online/MonitorModifyAddressesForMaster.h"
#include "online/MonitorModifyForModules.h"
#include "online/MonitorModifyForSlave.h"
#include "online/MonitorWindowParts.h"
#include "online/SlaveMonitorRows.h"

namespace {

void PressCell(QTableWidget* grid, int row, int col) {
  const QRect cell = grid->visualRect(grid->model()->index(row - 1, col));
  QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

// The output bytes of a master's output image, as the engine holds them.
QString OutputImage(int32_t start, int32_t length) {
  PbCore& core = PbCore::Instance();
  if (core.PBCORE_GetDPRAddressData(start, length, 1, VTYPE_HEX, BlankTransferText()) < 0) return QString();
  return core.TransferText();
}

QString ModuleOutputs(int32_t address, int32_t moduleNo) {
  PbCore& core = PbCore::Instance();
  int32_t state = 1;
  core.PBCORE_GetModuleIOOutStr(address, moduleNo, VTYPE_HEX, &state, BlankTransferText());
  return core.TransferText();
}

constexpr int32_t kDrive = 5;  // 12 output bytes in its first module

// The memory monitor's editors, by the column of the address grid they edit.
const QStringList kAddressEditors = {QStringLiteral("ComboInOutPut"), QStringLiteral("txtStart"),
                                     QStringLiteral("txtLength"), QStringLiteral("ComboFormat"),
                                     QStringLiteral("txtChangeValue")};

}  // namespace

class CellEditorsTest : public OnlineWindowTest {
  Q_OBJECT

  QPointer<QDialog> window_;
  QMap<QString, int> calls_;  // engine calls by name since the count began

  ScriptedMessageBoxes& Boxes() { return *fx_->bus->fx->boxes; }

  // Counts the engine's calls from here on; they still reach the engine.
  void CountCalls() {
    calls_.clear();
    PbCore::Instance().SetResultOverride([this](const char* name) -> std::optional<int32_t> {
      ++calls_[QString::fromLatin1(name)];
      return std::nullopt;
    });
  }

  void Show(QDialog* window) {
    window_ = window;
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
  }

  // The memory monitor on its address page with one output line: start 2,
  // length 2, hexadecimal.
  MonitorModifyAddressesForMaster* OpenMemoryMonitor() {
    auto* w = new MonitorModifyAddressesForMaster(fx_->Main());
    [&] {
      QVERIFY(w->GetDataFromMainForm(1, 1, 1, busView_));
      Show(w);
    }();
    w->MonitorModifyAddrTab->setCurrentIndex(1);
    w->SetAddrCell(1, 0, w->AddrListOutputText);
    w->SetAddrCell(1, 1, QStringLiteral("2"));
    w->SetAddrCell(1, 2, QStringLiteral("2"));
    w->SetAddrCell(1, 3, w->FormatNames[VTYPE_HEX]);
    return w;
  }

  // Opens the editor named `editor` on its cell (row 1); returns it.
  QWidget* OpenEditor(const QString& editor) {
    if (editor == QLatin1String("txtOutModule") || editor == QLatin1String("ComboOutModule")) {
      auto* w = new MonitorModifyForSlave(fx_->Main());
      w->SetUp(QStringLiteral("Drive"), QStringLiteral(" 5 "), busView_, 1);
      Show(w);
      PressCell(Child<QTableWidget>(w, "MSFlexGridOutputModule"), 1, editor == QLatin1String("txtOutModule") ? 3 : 2);
      return w->findChild<QWidget*>(editor);
    }
    if (editor == QLatin1String("txtOut")) {
      auto* w = new MonitorModifyForModules(fx_->Main());
      w->GetDataFromMainForm(QStringLiteral("Module"), 0, kDrive, busView_, 1);
      Show(w);
      PressCell(w->MSFlexGridOut, 1, 1);
      return w->txtOut;
    }
    MonitorModifyAddressesForMaster* w = OpenMemoryMonitor();
    PressCell(w->MSFlexGridAddr, 1, static_cast<int>(kAddressEditors.indexOf(editor)));
    return w->findChild<QWidget*>(editor);
  }

  // The grid the open window's editor lies over, and the column of its cell.
  QTableWidget* GridUnder(const QString& editor, int& col) const {
    if (auto* memory = qobject_cast<MonitorModifyAddressesForMaster*>(window_.data())) {
      col = static_cast<int>(kAddressEditors.indexOf(editor));
      return memory->MSFlexGridAddr;
    }
    if (auto* module = qobject_cast<MonitorModifyForModules*>(window_.data())) {
      col = 1;
      return module->MSFlexGridOut;
    }
    col = editor == QLatin1String("ComboOutModule") ? 2 : 3;
    return Child<QTableWidget>(window_, "MSFlexGridOutputModule");
  }

  static QString TextOf(const QWidget* editor) {
    if (const auto* list = qobject_cast<const QComboBox*>(editor)) return list->currentText();
    return static_cast<const QLineEdit*>(editor)->text();
  }

 protected:
  void CaseStarted() override {
    Boxes().takesFocus = true;
    PbCore::Instance().PBCORE_SetDPRAddressData(2, 2, VTYPE_HEX, QStringLiteral("0x00;0x00"));
    PbCore::Instance().PBCORE_SetModuleIOOutStr(kDrive, 1, VTYPE_HEX, QStringLiteral("0"));
  }
  void CaseEnding() override {
    PbCore::Instance().SetResultOverride(nullptr);
    Boxes().takesFocus = false;
    delete window_.data();
  }

 private slots:

  // Each editor: Ctrl+A is the text box's own, a valid prefix is typed, then
  // a key the editor refuses. The function named is the one that writes (or,
  // for the start and length of a line, reads the line from the memory).
  void aRefusedKeyCommitsNothing_data() {
    QTest::addColumn<QString>("editor");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("left");     // the editor's text after the refusal
    QTest::addColumn<QString>("message");  // the box's text key
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("afterEnter");  // its calls after Enter
    // The refused character never reaches the text: nothing is taken off it.
    // A hexadecimal value is told what it may hold.
    QTest::newRow("memory monitor value") << "txtChangeValue" << true << "0x55;0x6"
                                          << "G"
                                          << "0x55;0x6"
                                          << "/Error/ErrorOnlyHexValue"
                                          << "PBCORE_SetDPRAddressData" << 1;
    // The start and length fields open with the caret before the cell's text
    // (2).
    QTest::newRow("memory monitor start") << "txtStart" << false << "5"
                                          << "a"
                                          << "52"
                                          << "/Error/ErrorOnlyNumerical"
                                          << "PBCORE_GetDPRAddressData" << 1;
    // Enter in the length field also opens the format list, which reads the
    // line with its format.
    QTest::newRow("memory monitor length") << "txtLength" << false << "1"
                                           << "a"
                                           << "12"
                                           << "/Error/ErrorOnlyNumerical"
                                           << "PBCORE_GetDPRAddressData" << 2;
    // A letter in a list would choose an entry at once.
    QTest::newRow("memory monitor direction") << "ComboInOutPut" << false << ""
                                              << "I"
                                              << "Output"
                                              << ""
                                              << "PBCORE_GetDPRAddressData" << 1;
    QTest::newRow("memory monitor format") << "ComboFormat" << false << ""
                                           << "B"
                                           << "Hex"
                                           << ""
                                           << "PBCORE_GetDPRAddressData" << 1;
    QTest::newRow("slave monitor module output") << "txtOutModule" << true << "0x11;0x2"
                                                 << "G"
                                                 << "0x11;0x2"
                                                 << "/Error/ErrorOnlyHexValue"
                                                 << "PBCORE_SetModuleIOOutStr" << 1;
    QTest::newRow("module monitor output") << "txtOut" << true << "0x1"
                                           << "G"
                                           << "0x1"
                                           << "/Error/ErrorOnlyHexValue"
                                           << "PBCORE_SetModuleIOOutStr" << 1;
  }
  void aRefusedKeyCommitsNothing() {
    QFETCH(QString, editor);
    QFETCH(bool, selectAll);
    QFETCH(QString, typed);
    QFETCH(QString, refused);
    QFETCH(QString, left);
    QFETCH(QString, message);
    QFETCH(QString, engine);
    QFETCH(int, afterEnter);
    QWidget* e = OpenEditor(editor);
    QVERIFY(e != nullptr && e->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), e, kPatience);
    auto* field = qobject_cast<QLineEdit*>(e);
    if (selectAll) {
      QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
      QCOMPARE(field->selectedText(), field->text());
      QVERIFY(Boxes().shown.isEmpty());
    }
    QTest::keyClicks(e, typed);
    CountCalls();
    bool focusWithBox = false;
    Boxes().whileShown = [&](const MessageBoxRequest&) { focusWithBox = QApplication::focusWidget() != e; };
    QTest::keyClicks(e, refused);
    QApplication::processEvents();
    Boxes().whileShown = nullptr;

    if (field != nullptr) {
      QCOMPARE(Boxes().shown.size(), 1);
      QCOMPARE(Boxes().shown[0].text, LngText(message));
      QVERIFY2(focusWithBox, "the box did not take the focus");
    }
    QCOMPARE(calls_.value(engine), 0);
    QVERIFY(e->isVisible());
    QCOMPARE(QApplication::focusWidget(), e);
    QCOMPARE(TextOf(e), left);
    if (editor == QLatin1String("txtChangeValue")) QCOMPARE(OutputImage(2, 2), QStringLiteral("0x00;0x00"));

    QTest::keyClick(e, Qt::Key_Return);
    QCOMPARE(calls_.value(engine), afterEnter);
    // The image is the engine's copy, which its monitor thread refreshes.
    if (editor == QLatin1String("txtChangeValue"))
      QTRY_COMPARE_WITH_TIMEOUT(OutputImage(2, 2), QStringLiteral("0x55;0x06"), kPatience);
    if (editor == QLatin1String("txtOutModule") || editor == QLatin1String("txtOut")) {
      const QString first = editor == QLatin1String("txtOut") ? QStringLiteral("0x01;") : QStringLiteral("0x11;0x02");
      QTRY_VERIFY_WITH_TIMEOUT(ModuleOutputs(kDrive, 1).startsWith(first), kPatience);
    }
    if (auto* memory = qobject_cast<MonitorModifyAddressesForMaster*>(window_.data()); memory && field != nullptr) {
      const int col = editor == QLatin1String("txtStart") ? 1 : editor == QLatin1String("txtLength") ? 2 : -1;
      if (col > 0) QCOMPARE(memory->AddrCell(1, col), left);
    }
  }

  // An output value editor takes the keys of its row's format and only them:
  // a key refused there says what the format's values are made of, and what
  // it let through is written at Enter. (A decimal row once took "f", said
  // "only digits" for "G", and refused the "0f" it had taken at Enter.)
  void eachFormatTakesTheKeysOfItsValues_data() {
    QTest::addColumn<QString>("editor");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("engine");
    const QString setDpr = QStringLiteral("PBCORE_SetDPRAddressData");
    const QString setModule = QStringLiteral("PBCORE_SetModuleIOOutStr");
    QTest::newRow("memory monitor, decimal") << "txtChangeValue" << int(VTYPE_DEZ) << "-5;1f0"
                                             << "-5;10"
                                             << "/Error/ErrorOnlyDecValue" << setDpr;
    QTest::newRow("slave monitor, decimal") << "txtOutModule" << int(VTYPE_DEZ) << "+7 1G2"
                                            << "+7 12"
                                            << "/Error/ErrorOnlyDecValue" << setModule;
    QTest::newRow("module monitor, decimal") << "txtOut" << int(VTYPE_DEZ) << "0f"
                                             << "0"
                                             << "/Error/ErrorOnlyDecValue" << setModule;
    QTest::newRow("module monitor, binary") << "txtOut" << int(VTYPE_BIN) << "1012"
                                            << "101"
                                            << "/Error/ErrorOnlyBinValue" << setModule;
    QTest::newRow("module monitor, hexadecimal") << "txtOut" << int(VTYPE_HEX) << "0X1.f"
                                                 << "0X1f"
                                                 << "/Error/ErrorOnlyHexValue" << setModule;
    QTest::newRow("module monitor, REAL") << "txtOut" << int(VTYPE_REAL) << "-1.5e2x"
                                          << "-1.5e2"
                                          << "/Error/ErrorOnlyRealValue" << setModule;
  }
  void eachFormatTakesTheKeysOfItsValues() {
    QFETCH(QString, editor);
    QFETCH(int, format);
    QFETCH(QString, typed);
    QFETCH(QString, left);
    QFETCH(QString, message);
    QFETCH(QString, engine);
    if (editor == QLatin1String("txtOut")) {
      // The module monitor's format list holds for all its rows.
      auto* module = new MonitorModifyForModules(fx_->Main());
      module->GetDataFromMainForm(QStringLiteral("Module"), 0, kDrive, busView_, 1);
      module->ComboFormat->setCurrentIndex(format);
      Show(module);
      PressCell(module->MSFlexGridOut, 1, 1);
    } else {
      QWidget* e = OpenEditor(editor);
      QVERIFY(e != nullptr && e->isVisible());
      if (auto* memory = qobject_cast<MonitorModifyAddressesForMaster*>(window_.data()))
        memory->SetAddrCell(1, 3, memory->FormatNames[static_cast<size_t>(format)]);
      else if (auto* slave = qobject_cast<MonitorModifyForSlave*>(window_.data()))
        MonitorModifyForSlave::SetCell(Child<QTableWidget>(slave, "MSFlexGridOutputModule"), 1, 2,
                                       slave->State().FormatName(format));
    }
    auto* field = window_->findChild<QLineEdit*>(editor);
    QVERIFY(field != nullptr && field->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(field), kPatience);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    CountCalls();
    QTest::keyClicks(field, typed);
    QCOMPARE(field->text(), left);
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text, LngText(message));
    QVERIFY(!LngText(message).isEmpty());

    // What was let through is a value of the format: Enter writes it.
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(calls_.value(engine), 1);
    QCOMPARE(Boxes().shown.size(), 1);
  }

  // Scrolling the grid under an open editor writes and applies nothing: the
  // module's outputs and the cell under the editor stay as they were. A click
  // on the grid's scroll bar scrolls it, and the monitor closes the editor
  // and resumes; opened again, the edit is written once, with Enter. The
  // wheel scrolls the slave and module monitors' grids the same way; the
  // memory monitor's wheel moves only a grid that has the focus, so its
  // editor stays open and Enter writes it once.
  void scrollingTheGridWritesNothing_data() {
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("typed");   // over the whole text of a text box
    QTest::addColumn<int>("step");        // the key that steps a list
    QTest::addColumn<QString>("engine");  // the function that writes, if any
    QTest::addColumn<bool>("wheel");      // the wheel, else the scroll bar's arrow
    QTest::addColumn<bool>("staysOpen");
    const QString setDpr = QStringLiteral("PBCORE_SetDPRAddressData");
    const QString setModule = QStringLiteral("PBCORE_SetModuleIOOutStr");
    QTest::newRow("memory monitor value") << "txtChangeValue"
                                          << "0x77;0x66" << 0 << setDpr << false << false;
    QTest::newRow("memory monitor start") << "txtStart"
                                          << "5" << 0 << "" << false << false;
    QTest::newRow("memory monitor length") << "txtLength"
                                           << "52" << 0 << "" << false << false;
    QTest::newRow("memory monitor direction") << "ComboInOutPut"
                                              << "" << int(Qt::Key_Up) << "" << false << false;
    QTest::newRow("memory monitor format") << "ComboFormat"
                                           << "" << int(Qt::Key_Down) << "" << false << false;
    QTest::newRow("slave monitor module output") << "txtOutModule"
                                                 << "0x11" << 0 << setModule << false << false;
    QTest::newRow("slave monitor format") << "ComboOutModule"
                                          << "" << int(Qt::Key_Down) << "" << false << false;
    QTest::newRow("module monitor output") << "txtOut"
                                           << "0x1F" << 0 << setModule << false << false;
    QTest::newRow("memory monitor value, wheel") << "txtChangeValue"
                                                 << "0x77;0x66" << 0 << setDpr << true << true;
    QTest::newRow("slave monitor module output, wheel") << "txtOutModule"
                                                        << "0x11" << 0 << setModule << true << false;
    QTest::newRow("module monitor output, wheel") << "txtOut"
                                                  << "0x1F" << 0 << setModule << true << false;
  }
  void scrollingTheGridWritesNothing() {
    QFETCH(QString, editor);
    QFETCH(QString, typed);
    QFETCH(int, step);
    QFETCH(QString, engine);
    QFETCH(bool, wheel);
    QFETCH(bool, staysOpen);
    QWidget* e = OpenEditor(editor);
    QVERIFY(e != nullptr && e->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), e, kPatience);
    int col = 0;
    QTableWidget* grid = GridUnder(editor, col);
    // A value cell shows what the cycle reads; the images stand for it.
    const bool valueCell = editor == QLatin1String("txtChangeValue") || editor == QLatin1String("txtOutModule") ||
                           editor == QLatin1String("txtOut");
    const auto observed = [&] {
      return QStringList{OutputImage(2, 2), ModuleOutputs(kDrive, 1), valueCell ? QString() : MonitorCell(grid, 1, col)}
          .join(QLatin1Char('|'));
    };
    const QString before = observed();
    const auto edit = [&] {
      if (auto* field = qobject_cast<QLineEdit*>(e)) {
        field->selectAll();
        QTest::keyClicks(field, typed);
        QCOMPARE(field->text(), typed);
      } else {
        QTest::keyClick(e, static_cast<Qt::Key>(step));
      }
    };
    edit();
    CountCalls();
    QScrollBar* bar = grid->verticalScrollBar();
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->value(), 0);
    if (wheel) {
      const QPoint at = grid->viewport()->rect().center();
      QWheelEvent turn(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
      QApplication::sendEvent(grid->viewport(), &turn);
    } else {
      ClickScrollBarArrow(bar);
    }
    QApplication::processEvents();
    QCOMPARE(e->isVisible(), staysOpen);
    QCOMPARE(bar->value() > 0, !staysOpen);
    if (!engine.isEmpty()) QCOMPARE(calls_.value(engine), 0);
    QCOMPARE(observed(), before);
    QVERIFY(Boxes().shown.isEmpty());

    if (!staysOpen) {
      bar->setValue(0);
      PressCell(grid, 1, col);
      QVERIFY(e->isVisible());
      QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), e, kPatience);
      edit();
    }
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), e, kPatience);
    QTest::keyClick(e, Qt::Key_Return);
    if (!engine.isEmpty()) QCOMPARE(calls_.value(engine), 1);
    QTRY_VERIFY_WITH_TIMEOUT(observed() != before, kPatience);
    QVERIFY(Boxes().shown.isEmpty());
  }

  // A length above 128 is told once, leaves the field empty and open, and
  // the line keeps its length, whether the user pressed Enter or clicked on
  // another cell.
  void theLengthLimitIsToldOnceAndCommitsNothing_data() {
    QTest::addColumn<bool>("click");
    QTest::newRow("Enter") << false;
    QTest::newRow("a click on another cell") << true;
  }
  void theLengthLimitIsToldOnceAndCommitsNothing() {
    QFETCH(bool, click);
    MonitorModifyAddressesForMaster* w = OpenMemoryMonitor();
    PressCell(w->MSFlexGridAddr, 1, 2);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), w->txtLength, kPatience);
    QTest::keyClick(w->txtLength, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w->txtLength, QStringLiteral("129"));
    CountCalls();
    if (click)
      PressCell(w->MSFlexGridAddr, 1, 1);
    else
      QTest::keyClick(w->txtLength, Qt::Key_Return);
    QApplication::processEvents();
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text, LngText("/Error/MaxValue128"));
    QCOMPARE(w->AddrCell(1, 2), QStringLiteral("2"));
    QCOMPARE(calls_.value(QStringLiteral("PBCORE_GetDPRAddressData")), 0);
    QVERIFY(w->txtLength->isVisible());
    QVERIFY(!w->txtStart->isVisible());
    QCOMPARE(w->txtLength->text(), QString());
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), w->txtLength, kPatience);
    QVERIFY(!w->TimerAddr->isActive());
  }
};

QTEST_MAIN(CellEditorsTest)
#include "test_cell_editors.moc"
