// The module monitor against the simulated module, online on the demo bus:
// its layout, the values of a module in each format, writing a module's
// outputs from the grid, the stop path of a failed read, and closing back to
// the window that opened it.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "OnlineFixture.h"
#include "Patience.h"
#include "SimModule.h"
#include "online/ModuleMonitorValues.h"
#include "online/ModuleOutputEditor.h"
#include "online/MonitorModifyForModules.h"
#include "online/MonitorModifyForSlave.h"
#include "online/MonitorWindowParts.h"
#include "online/OutputValueCheck.h"
#include "services/WindowRegistry.h"

namespace {

// The window shows its caption whole: the text in a bold face and room for
// the title bar's icon and buttons.
bool CaptionFits(const QWidget& window) {
  QFont font = QApplication::font();
  font.setBold(true);
  return window.width() >= QFontMetrics(font).horizontalAdvance(window.windowTitle()) + 100;
}

// The demo bus: station 3 echoes its 2 output bytes to its inputs; station 5
// (the drive) has 12 bytes each way that stay as written.
constexpr int32_t kEcho = 3;
constexpr int32_t kDrive = 5;

void PressCell(QTableWidget* grid, int row, int col) {
  grid->scrollToItem(grid->item(row - 1, col) ? grid->item(row - 1, col) : nullptr);
  const QRect cell = grid->visualRect(grid->model()->index(row - 1, col));
  QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cell.center());
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cell.center());
}

QStringList Column(const QTableWidget* grid, int col) {
  QStringList cells;
  for (int row = 1; row <= grid->rowCount() && !MonitorCell(grid, row, 0).isEmpty(); ++row)
    cells << MonitorCell(grid, row, col);
  return cells;
}

QString EngineOutputs(int32_t address) {
  PbCore& core = PbCore::Instance();
  int32_t state = 1;
  core.PBCORE_GetModuleIOOutStr(address, 1, VTYPE_HEX, &state, BlankTransferText());
  return core.TransferText();
}

// A write reaches the module by mail at once; the engine's image shows it once
// the monitor cycle has read it back, which a busy machine can delay.
bool OutputsArrive(int32_t address, const QString& expected) {
  return QTest::qWaitFor([&] { return EngineOutputs(address) == expected; }, 5000);
}

// Writes the module's outputs (hex values, all of its bytes) and waits until
// the engine's image shows them, so that a window opened next starts from them.
bool SetOutputs(int32_t address, const QString& hex) {
  if (PbCore::Instance().PBCORE_SetModuleIOOutStr(address, 1, VTYPE_HEX, hex) < 0) return false;
  QStringList bytes;
  for (QString value : hex.split(u';')) {
    value.remove(QStringLiteral("0x"), Qt::CaseInsensitive);
    bytes << QStringLiteral("0x") + QString::number(value.toUInt(nullptr, 16), 16).toUpper().rightJustified(2, u'0');
  }
  return OutputsArrive(address, bytes.join(u';'));
}

QColor TextColour(const QLabel* label) {
  return label->palette().color(QPalette::WindowText);
}

}  // namespace

class ModuleMonitorTest : public OnlineWindowTest {
  Q_OBJECT

  QPointer<MonitorModifyForModules> w_;

  void Open(int32_t address, int32_t slot = 0, const QString& name = QStringLiteral("Module")) {
    w_ = new MonitorModifyForModules(fx_->Main());
    w_->GetDataFromMainForm(name, slot, address, busView_, 1);
    w_->show();
    QVERIFY(QTest::qWaitForWindowExposed(w_));
  }
  void SetFormat(int32_t format) {
    w_->ComboFormat->setCurrentIndex(format);
    w_->MonitotModifyCyclic();
  }
  // Opens the editor on an output row's value, types, and presses a key.
  void Edit(int row, const QString& text, Qt::Key key = Qt::Key_Return) {
    PressCell(w_->MSFlexGridOut, row, 1);
    QVERIFY(w_->txtOut->isVisible());
    w_->txtOut->setText(text);
    QTest::keyClick(w_->txtOut, key);
  }

 protected:
  void CaseEnding() override { delete w_.data(); }

 private slots:

  // A caption that widens the window: it opens centred across a main window
  // at the screen's corner with its final width, not with the width it had
  // before the caption was set.
  void opensCentredOverTheMainWindowWithItsFinalWidth() {
    TreLLAN* main = fx_->Main();
    const QRect was = main->geometry();
    main->setGeometry(0, 0, 700, 560);
    const QRect m = main->frameGeometry();
    Open(kEcho, 0, QString(30, QLatin1Char('W')));
    main->setGeometry(was);
    QVERIFY(w_->width() > TwipsToPixels(3855));
    QVERIFY(CaptionFits(*w_));
    QVERIFY2(qAbs(w_->frameGeometry().center().x() - m.center().x()) <= 1,
             qPrintable(QStringLiteral("window centre %1, main window centre %2")
                            .arg(w_->frameGeometry().center().x())
                            .arg(m.center().x())));
  }

  void opensFilledAndRegistered() {
    QVERIFY(SetOutputs(kEcho, QStringLiteral("0x12;0x34")));
    Open(kEcho, 0, QStringLiteral("16 DI / 16 DO"));
    QCOMPARE(w_->windowTitle(), QStringLiteral("Module monitor 16 DI / 16 DO"));
    QVERIFY(CaptionFits(*w_));
    // The grids and the help button follow the width.
    QCOMPARE(w_->cmdHelp->geometry().right(), w_->frmInput->geometry().right());
    QVERIFY(WindowRegistry::Instance().First<MonitorModifyForModules>() == w_);
    QVERIFY(w_->TimerModule->isActive());
    for (QTableWidget* grid : {w_->MSFlexGridIn, w_->MSFlexGridOut}) {
      QCOMPARE(grid->rowCount() + 1, 246);
      QCOMPARE(grid->horizontalHeaderItem(0)->text(), QStringLiteral("Byte"));
      QCOMPARE(grid->horizontalHeaderItem(1)->text(), QStringLiteral("Value"));
    }
    QCOMPARE(w_->ComboFormat->count(), 6);
    QCOMPARE(w_->ComboFormat->currentIndex(), 0);
    QCOMPARE(w_->ComboFormat->itemText(VTYPE_STR), QStringLiteral("Char"));
    QVERIFY(!w_->txtOut->isVisible());
    QCOMPARE(w_->InputLength, 2);
    QCOMPARE(w_->OutputLength, 2);
    // Filled before it showed: one row per byte, numbered from 1.
    QCOMPARE(Column(w_->MSFlexGridOut, 0), QStringList({"1", "2"}));
    QTRY_COMPARE_WITH_TIMEOUT(Column(w_->MSFlexGridOut, 1), QStringList({"0x12", "0x34"}), kPatience);
    // The station echoes its outputs.
    QTRY_COMPARE_WITH_TIMEOUT(Column(w_->MSFlexGridIn, 1), QStringList({"0x12", "0x34"}), kPatience);
    QTRY_COMPARE_WITH_TIMEOUT(w_->lblStatusValue->text(), w_->StatusOkText, kPatience);
    QCOMPARE(TextColour(w_->lblStatusValue), QColor(0, 128, 0));
    // The input grid never keeps the focus.
    PressCell(w_->MSFlexGridIn, 1, 1);
    QVERIFY(w_->cmdOK->hasFocus());
  }

  void showsOneRowPerValueInEachFormat_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("hex") << int(VTYPE_HEX) << QStringList{"0x01", "0xA0"};
    QTest::newRow("bin") << int(VTYPE_BIN) << QStringList{"00000001", "10100000"};
    QTest::newRow("bool") << int(VTYPE_BOOL) << QStringList{"True ", "True "};
    QTest::newRow("dec") << int(VTYPE_DEZ) << QStringList{"1", "160"};
    QTest::newRow("char") << int(VTYPE_STR) << QStringList{QString(QChar(1)), QString(QChar(0xA0))};
  }
  void showsOneRowPerValueInEachFormat() {
    QFETCH(int, format);
    QFETCH(QStringList, rows);
    QVERIFY(SetOutputs(kEcho, QStringLiteral("0x01;0xA0")));
    Open(kEcho);
    SetFormat(format);
    QCOMPARE(Column(w_->MSFlexGridOut, 1), rows);
    QTRY_COMPARE_WITH_TIMEOUT(Column(w_->MSFlexGridIn, 1), rows, kPatience);
  }

  void realTakesFourBytesARow() {
    QVERIFY(SetOutputs(kDrive, QStringLiteral("0x00;0x00;0x80;0x3F;0x00;0x00;0x20;0xC1;1;2;3;4")));
    Open(kDrive);
    QCOMPARE(Column(w_->MSFlexGridOut, 1).size(), 12);
    SetFormat(VTYPE_REAL);
    const QStringList reals = Column(w_->MSFlexGridOut, 1);
    QCOMPARE(reals.size(), 3);
    QCOMPARE(reals[0], QStringLiteral("    1.0000"));
    QCOMPARE(reals[1], QStringLiteral("  -10.0000"));
    // The rows of the former format beyond the new values are cleared.
    QVERIFY(MonitorCell(w_->MSFlexGridOut, 4, 0).isEmpty());
    QVERIFY(MonitorCell(w_->MSFlexGridOut, 4, 1).isEmpty());
    SetFormat(VTYPE_HEX);
    QCOMPARE(Column(w_->MSFlexGridOut, 1).size(), 12);
  }

  void answerSplitsIntoOneValueARow_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("format");
    QTest::addColumn<QStringList>("values");
    QTest::newRow("engine answer") << "0x01;0xA0;0xFF" << 14 << int(VTYPE_HEX) << QStringList{"0x01", "0xA0", "0xFF"};
    QTest::newRow("closing separator") << "0x01;0xA0;" << 10 << int(VTYPE_HEX) << QStringList{"0x01", "0xA0"};
    QTest::newRow("cut to its length") << "1;160;255        " << 9 << int(VTYPE_DEZ) << QStringList{"1", "160", "255"};
    QTest::newRow("bool keeps its blank") << "True ;False" << 11 << int(VTYPE_BOOL) << QStringList{"True ", "False"};
    QTest::newRow("one value") << "0x07" << 4 << int(VTYPE_HEX) << QStringList{"0x07"};
    QTest::newRow("characters") << "A;B" << 3 << int(VTYPE_STR) << QStringList{"A", ";", "B"};
    QTest::newRow("nothing") << "" << 0 << int(VTYPE_HEX) << QStringList{};
  }
  void answerSplitsIntoOneValueARow() {
    QFETCH(QString, answer);
    QFETCH(int, length);
    QFETCH(int, format);
    QFETCH(QStringList, values);
    QCOMPARE(ModuleValueList(answer, length, format), values);
  }

  // The edited row's bytes go in their place among the bytes last read; a
  // REAL row is four bytes, cut at the module's end.
  void writeTextCoversTheWholeModule_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("rowBytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("one byte") << QByteArray::fromHex("00") << 1 << int(VTYPE_BOOL) << QByteArray::fromHex("01")
                              << "0x01";
    QTest::newRow("hex, four bytes") << QByteArray::fromHex("00000000") << 2 << int(VTYPE_HEX)
                                     << QByteArray::fromHex("55") << "0x00;0x55;0x00;0x00";
    QTest::newRow("the last byte") << QByteArray::fromHex("3322") << 2 << int(VTYPE_DEZ) << QByteArray::fromHex("ff")
                                   << "0x33;0xFF";
    QTest::newRow("real, the second value")
        << QByteArray::fromHex("010203040506070809") << 2 << int(VTYPE_REAL) << QByteArray::fromHex("00002040")
        << "0x01;0x02;0x03;0x04;0x00;0x00;0x20;0x40;0x09";
    QTest::newRow("real, cut at the module's end")
        << QByteArray::fromHex("010203040506") << 2 << int(VTYPE_REAL) << QByteArray::fromHex("00002040")
        << "0x01;0x02;0x03;0x04;0x00;0x00";
    QTest::newRow("character") << QByteArray::fromHex("410043") << 3 << int(VTYPE_STR) << QByteArray::fromHex("5a")
                               << "0x41;0x00;0x5A";
  }
  void writeTextCoversTheWholeModule() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, row);
    QFETCH(int, format);
    QFETCH(QByteArray, rowBytes);
    QFETCH(QString, text);
    QCOMPARE(ModuleWriteText(bytes, row, format, rowBytes), text);
  }

  // One row's text in each format, as the engine reads it: exactly one value.
  void aRowTakesExactlyOneValue_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("bytes");  // empty: refused
    QTest::newRow("hex") << "0x5" << int(VTYPE_HEX) << QByteArray::fromHex("05");
    QTest::newRow("hex without 0x") << "A5" << int(VTYPE_HEX) << QByteArray::fromHex("a5");
    QTest::newRow("bin") << "101" << int(VTYPE_BIN) << QByteArray::fromHex("05");
    QTest::newRow("bool") << "TRUE" << int(VTYPE_BOOL) << QByteArray::fromHex("01");
    QTest::newRow("bool as shown, with its blank") << "True " << int(VTYPE_BOOL) << QByteArray::fromHex("01");
    QTest::newRow("false") << "false" << int(VTYPE_BOOL) << QByteArray::fromHex("00");
    QTest::newRow("dec, two's complement") << "-128" << int(VTYPE_DEZ) << QByteArray::fromHex("80");
    QTest::newRow("real") << "    -10.0000" << int(VTYPE_REAL) << QByteArray::fromHex("000020c1");
    QTest::newRow("character") << QString(QChar(0xE9)) << int(VTYPE_STR) << QByteArray::fromHex("e9");
    QTest::newRow("two values") << "1;2" << int(VTYPE_DEZ) << QByteArray();
    QTest::newRow("above a byte") << "256" << int(VTYPE_DEZ) << QByteArray();
    QTest::newRow("not hexadecimal") << "0x-1" << int(VTYPE_HEX) << QByteArray();
    QTest::newRow("two characters") << "AB" << int(VTYPE_STR) << QByteArray();
  }
  void aRowTakesExactlyOneValue() {
    QFETCH(QString, text);
    QFETCH(int, format);
    QFETCH(QByteArray, bytes);
    const std::optional<QByteArray> read = OneValueBytes(text, format);
    QCOMPARE(read.has_value(), !bytes.isEmpty());
    if (read) QCOMPARE(*read, bytes);
  }

  // The check's range texts, format by format: each names a byte as the
  // format writes it, and takes a value that fits as the engine does. More
  // digits than a byte takes count as outside it, leading zeros too.
  void eachFormatNamesItsOwnByteRange_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("key");  // empty: taken
    QTest::newRow("hex FF") << "FF" << int(VTYPE_HEX) << "";
    QTest::newRow("hex 0x1FF") << "0x1FF" << int(VTYPE_HEX) << "/Error/ErrValueAboveByte";
    QTest::newRow("hex 0x0FF") << "0x0FF" << int(VTYPE_HEX) << "/Error/ErrValueAboveByte";
    QTest::newRow("bin 11111111") << "11111111" << int(VTYPE_BIN) << "";
    QTest::newRow("bin 100000000") << "100000000" << int(VTYPE_BIN) << "/Error/ErrValueAboveByteBin";
    QTest::newRow("bin 000000001") << "000000001" << int(VTYPE_BIN) << "/Error/ErrValueAboveByteBin";
    QTest::newRow("dec -128") << "-128" << int(VTYPE_DEZ) << "";
    QTest::newRow("dec 255") << "255" << int(VTYPE_DEZ) << "";
    QTest::newRow("dec -129") << "-129" << int(VTYPE_DEZ) << "/Error/ErrValueAboveByteDec";
    QTest::newRow("dec 300") << "300" << int(VTYPE_DEZ) << "/Error/ErrValueAboveByteDec";
  }
  void eachFormatNamesItsOwnByteRange() {
    QFETCH(QString, text);
    QFETCH(int, format);
    QFETCH(QString, key);
    QCOMPARE(OutputValueFault(text, format, 1), key.isEmpty() ? QString() : LngText(key).arg(text));
    QCOMPARE(OneValueBytes(text, format).has_value(), key.isEmpty());
  }

  // The module monitor in each value format: an edited row is written from
  // its text, every other row as the byte the monitor last read, never from
  // the text its format shows for it (a Boolean row shows any byte but 0 as
  // True, a REAL row four decimals or "nan").
  void editingOneRowKeepsTheOtherBytes_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    QTest::newRow("hex") << int(VTYPE_HEX) << 2 << "0x44"
                         << "0x33;0x44;0x80;0x3F;0x01;0x02;0x03;0x04;0xA5;0x00;0xFF;0x7F";
    QTest::newRow("bin") << int(VTYPE_BIN) << 3 << "00000001"
                         << "0x33;0x22;0x01;0x3F;0x01;0x02;0x03;0x04;0xA5;0x00;0xFF;0x7F";
    QTest::newRow("bool") << int(VTYPE_BOOL) << 1 << "False"
                          << "0x00;0x22;0x80;0x3F;0x01;0x02;0x03;0x04;0xA5;0x00;0xFF;0x7F";
    QTest::newRow("dec") << int(VTYPE_DEZ) << 12 << "-1"
                         << "0x33;0x22;0x80;0x3F;0x01;0x02;0x03;0x04;0xA5;0x00;0xFF;0xFF";
    QTest::newRow("real") << int(VTYPE_REAL) << 1 << "2.5"
                          << "0x00;0x00;0x20;0x40;0x01;0x02;0x03;0x04;0xA5;0x00;0xFF;0x7F";
    QTest::newRow("char") << int(VTYPE_STR) << 2 << "Z"
                          << "0x33;0x5A;0x80;0x3F;0x01;0x02;0x03;0x04;0xA5;0x00;0xFF;0x7F";
  }
  void editingOneRowKeepsTheOtherBytes() {
    QFETCH(int, format);
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QVERIFY(SetOutputs(kDrive, QStringLiteral("0x33;0x22;0x80;0x3F;0x01;0x02;0x03;0x04;0xA5;0x00;0xFF;0x7F")));
    Open(kDrive);
    SetFormat(format);
    PressCell(w_->MSFlexGridOut, row, 1);
    QVERIFY(w_->txtOut->isVisible());
    QTest::keyClick(w_->txtOut, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w_->txtOut, typed);
    QCOMPARE(w_->txtOut->text(), typed);
    QTest::keyClick(w_->txtOut, Qt::Key_Return);
    QVERIFY(fx_->bus->fx->boxes->shown.isEmpty());
    QVERIFY2(OutputsArrive(kDrive, written), qPrintable(EngineOutputs(kDrive)));
  }

  void anEditWritesAllOutputsOfTheModule() {
    QVERIFY(SetOutputs(kDrive, QStringLiteral("1;2;3;4;5;6;7;8;9;A;B;C")));
    Open(kDrive);
    PressCell(w_->MSFlexGridOut, 2, 1);
    QVERIFY(w_->txtOut->isVisible());
    QCOMPARE(w_->txtOut->text(), QStringLiteral("0x02"));
    QCOMPARE(w_->txtOut->maxLength(), 4);
    QVERIFY(!w_->TimerModule->isActive());
    const int heartbeat = w_->ProgressBarModul->value();
    QTest::qWait(600);
    QCOMPARE(w_->ProgressBarModul->value(), heartbeat);  // polling is off
    w_->txtOut->setText(QStringLiteral("0x55"));
    QTest::keyClick(w_->txtOut, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(EngineOutputs(kDrive),
                              QStringLiteral("0x01;0x55;0x03;0x04;0x05;0x06;0x07;0x08;0x09;0x0A;0x0B;0x0C"), kPatience);
    QVERIFY(!w_->txtOut->isVisible());
    QVERIFY(w_->TimerModule->isActive());
    QCOMPARE(w_->Editor().OutEditRow, 3);  // ready for the next byte
    QVERIFY(fx_->bus->fx->boxes->shown.isEmpty());
  }

  // Ctrl+A in the output editor selects all, as in any text box; it is no
  // character that the value filter could refuse.
  void controlASelectsAllInTheOutputEditor() {
    Open(kDrive);
    PressCell(w_->MSFlexGridOut, 2, 1);
    QVERIFY(w_->txtOut->isVisible());
    const QString shown = w_->txtOut->text();
    w_->txtOut->deselect();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, QStringLiteral("\x01"));
    QApplication::sendEvent(w_->txtOut, &press);
    QCOMPARE(w_->txtOut->text(), shown);
    QCOMPARE(w_->txtOut->selectedText(), shown);
    QVERIFY(fx_->bus->fx->boxes->shown.isEmpty());
  }

  void aCharacterEditSendsOneByteAByte() {
    QVERIFY(SetOutputs(kEcho, QStringLiteral("0x41;0x42")));
    Open(kEcho);
    SetFormat(VTYPE_STR);
    PressCell(w_->MSFlexGridOut, 1, 1);
    QCOMPARE(w_->txtOut->maxLength(), 1);
    w_->txtOut->setText(QStringLiteral("C"));
    QTest::keyClick(w_->txtOut, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(EngineOutputs(kEcho), QStringLiteral("0x43;0x42"), kPatience);
    QVERIFY(fx_->bus->fx->boxes->shown.isEmpty());
    // A Tab writes like Enter in this format.
    Edit(2, QStringLiteral("D"), Qt::Key_Tab);
    QTRY_COMPARE_WITH_TIMEOUT(EngineOutputs(kEcho), QStringLiteral("0x43;0x44"), kPatience);
    QVERIFY(fx_->bus->fx->boxes->shown.isEmpty());
    // A byte 0 before the edited one stays 0 and the edit still arrives.
    QVERIFY(SetOutputs(kEcho, QStringLiteral("0x00;0x44")));
    w_->MonitotModifyCyclic();
    QCOMPARE(MonitorCell(w_->MSFlexGridOut, 1, 1), QString(QChar(0)));
    Edit(2, QStringLiteral("E"));
    QTRY_COMPARE_WITH_TIMEOUT(EngineOutputs(kEcho), QStringLiteral("0x00;0x45"), kPatience);
    QVERIFY(fx_->bus->fx->boxes->shown.isEmpty());
  }

  void characterWritesReachTheEngineWhole_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<int>("sentFormat");
    QTest::newRow("plain characters") << "AB" << int(VTYPE_STR) << "AB" << int(VTYPE_STR);
    QTest::newRow("a byte 0 inside") << QStringLiteral("A%1C").arg(QChar(0)) << int(VTYPE_STR) << "0x41;0x00;0x43"
                                     << int(VTYPE_HEX);
    QTest::newRow("latin-1 character") << QStringLiteral("%1%2").arg(QChar(0)).arg(QChar(0xE9)) << int(VTYPE_STR)
                                       << "0x00;0xe9" << int(VTYPE_HEX);
    QTest::newRow("other formats unchanged") << "0x00;0x55;" << int(VTYPE_HEX) << "0x00;0x55;" << int(VTYPE_HEX);
  }
  void characterWritesReachTheEngineWhole() {
    QFETCH(QString, text);
    QFETCH(int, format);
    QFETCH(QString, sent);
    QFETCH(int, sentFormat);
    int32_t code = format;
    QCOMPARE(EngineWriteText(text, code), sent);
    QCOMPARE(code, sentFormat);
  }

  void editsThatWriteNothing() {
    QVERIFY(SetOutputs(kEcho, QStringLiteral("0x10;0x20")));
    Open(kEcho);
    // Escape.
    Edit(1, QStringLiteral("0x77"), Qt::Key_Escape);
    QVERIFY(!w_->txtOut->isVisible());
    QVERIFY(w_->TimerModule->isActive());
    QCOMPARE(EngineOutputs(kEcho), QStringLiteral("0x10;0x20"));
    QVERIFY(w_->isVisible());  // Escape belongs to the editor, not the window
    // Enter on an empty editor.
    Edit(1, QString());
    QCOMPARE(EngineOutputs(kEcho), QStringLiteral("0x10;0x20"));
    QVERIFY(w_->TimerModule->isActive());
    // A changed format drops the open edit.
    PressCell(w_->MSFlexGridOut, 1, 1);
    w_->txtOut->setText(QStringLiteral("0x66"));
    w_->ComboFormat->setCurrentIndex(VTYPE_DEZ);
    QVERIFY(!w_->txtOut->isVisible());
    QCOMPARE(EngineOutputs(kEcho), QStringLiteral("0x10;0x20"));
    QVERIFY(fx_->bus->fx->boxes->shown.isEmpty());
  }

  void leavingTheEditorForAControlWrites() {
    QVERIFY(SetOutputs(kEcho, QStringLiteral("0x10;0x20")));
    Open(kEcho);
    PressCell(w_->MSFlexGridOut, 1, 1);
    w_->txtOut->setText(QStringLiteral("0x11"));
    w_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w_));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), w_->txtOut, kPatience);
    // A box of the program or another window takes the focus: the edit stays open.
    {
      QWidget other;
      other.show();
      other.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&other));
      QVERIFY(w_->txtOut->isVisible());
      QCOMPARE(EngineOutputs(kEcho), QStringLiteral("0x10;0x20"));
    }
    w_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w_));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), w_->txtOut, kPatience);
    QCOMPARE(w_->txtOut->text(), QStringLiteral("0x11"));
    // Another control of the window: the edit is written.
    w_->ComboFormat->setFocus(Qt::MouseFocusReason);
    QVERIFY(!w_->txtOut->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(EngineOutputs(kEcho), QStringLiteral("0x11;0x20"), kPatience);
    QVERIFY(w_->TimerModule->isActive());
  }

  void pressesBesideAValueOpenNothing_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::newRow("byte column") << 1 << 0;
    QTest::newRow("row without a value") << 3 << 1;
    QTest::newRow("heading row") << 0 << 1;
  }
  void pressesBesideAValueOpenNothing() {
    QFETCH(int, row);
    QFETCH(int, col);
    Open(kEcho);
    w_->TimerModule->stop();  // as after a failed poll
    if (row == 0)
      QTest::mouseClick(w_->MSFlexGridOut->horizontalHeader()->viewport(), Qt::LeftButton, {},
                        QPoint(w_->MSFlexGridOut->columnViewportPosition(col) + 5, 5));
    else
      PressCell(w_->MSFlexGridOut, row, col);
    QVERIFY(!w_->txtOut->isVisible());
    QVERIFY(w_->TimerModule->isActive());
    QVERIFY(w_->cmdOK->hasFocus());
  }

  // The editor holds a whole value in every format: it opens with the cell's
  // whole text, takes the longest value the format has, and Enter writes it.
  void theEditorHoldsAWholeValueInEachFormat_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("shown");    // the drive's first four output bytes before
    QTest::addColumn<QString>("longest");  // typed
    QTest::addColumn<QString>("written");  // the first four bytes after
    QTest::newRow("hex") << int(VTYPE_HEX) << "0xAB;0;0;0"
                         << "0xFF"
                         << "0xFF;0x00;0x00;0x00";
    QTest::newRow("bin") << int(VTYPE_BIN) << "0xAB;0;0;0"
                         << "11111111"
                         << "0xFF;0x00;0x00;0x00";
    QTest::newRow("bool") << int(VTYPE_BOOL) << "0x01;0;0;0"
                          << "False"
                          << "0x00;0x00;0x00;0x00";
    QTest::newRow("dec") << int(VTYPE_DEZ) << "0xAB;0;0;0"
                         << "-128"
                         << "0x80;0x00;0x00;0x00";
    // The largest REAL in four decimals: 39 digits, a sign and ".0000".
    QTest::newRow("real") << int(VTYPE_REAL) << "0xFF;0xFF;0x7F;0xFF"
                          << "-340282346638528859811704183484516925440.0000"
                          << "0xFF;0xFF;0x7F;0xFF";
    QTest::newRow("char") << int(VTYPE_STR) << "0x42;0;0;0"
                          << "A"
                          << "0x41;0x00;0x00;0x00";
  }
  void theEditorHoldsAWholeValueInEachFormat() {
    QFETCH(int, format);
    QFETCH(QString, shown);
    QFETCH(QString, longest);
    QFETCH(QString, written);
    QVERIFY(SetOutputs(kDrive, shown + QStringLiteral(";0;0;0;0;0;0;0;0")));
    Open(kDrive);
    SetFormat(format);
    const QString cell = MonitorCell(w_->MSFlexGridOut, 1, 1);
    QVERIFY(!cell.isEmpty());
    PressCell(w_->MSFlexGridOut, 1, 1);
    QVERIFY(w_->txtOut->isVisible());
    QCOMPARE(w_->txtOut->text(), cell);
    // Over the whole value the editor opened with.
    QTest::keyClick(w_->txtOut, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(w_->txtOut, longest);
    QCOMPARE(w_->txtOut->text(), longest);
    QVERIFY(fx_->bus->fx->boxes->shown.isEmpty());
    QTest::keyClick(w_->txtOut, Qt::Key_Return);
    QVERIFY(fx_->bus->fx->boxes->shown.isEmpty());
    QVERIFY(OutputsArrive(kDrive, written + QStringLiteral(";0x00;0x00;0x00;0x00;0x00;0x00;0x00;0x00")));
  }

  void refusedKeysAndRefusedWrites() {
    QVERIFY(SetOutputs(kEcho, QStringLiteral("0x10;0x20")));
    Open(kEcho);
    PressCell(w_->MSFlexGridOut, 1, 1);
    w_->txtOut->setText(QStringLiteral("0x1"));
    w_->txtOut->end(false);
    // G is no hexadecimal digit: refused, and the text stays as it was. The
    // box says what a hexadecimal value may hold.
    QTest::keyClick(w_->txtOut, Qt::Key_G);
    QCOMPARE(w_->txtOut->text(), QStringLiteral("0x1"));
    QCOMPARE(fx_->bus->fx->boxes->shown.size(), 1);
    QCOMPARE(fx_->bus->fx->boxes->shown[0].text, LngText("/Error/ErrorOnlyHexValue"));
    // Tab is refused the same way in the hexadecimal format and writes nothing.
    QTest::keyClick(w_->txtOut, Qt::Key_Tab);
    QCOMPARE(w_->txtOut->text(), QStringLiteral("0x1"));
    QVERIFY(w_->txtOut->isVisible());
    QCOMPARE(fx_->bus->fx->boxes->shown.size(), 2);
    QCOMPARE(EngineOutputs(kEcho), QStringLiteral("0x10;0x20"));
    // In the decimal format the box says what a decimal value may hold.
    QTest::keyClick(w_->txtOut, Qt::Key_Escape);
    SetFormat(VTYPE_DEZ);
    PressCell(w_->MSFlexGridOut, 1, 1);
    w_->txtOut->setText(QStringLiteral("1"));
    w_->txtOut->end(false);
    QTest::keyClick(w_->txtOut, Qt::Key_G);
    QCOMPARE(w_->txtOut->text(), QStringLiteral("1"));
    QCOMPARE(fx_->bus->fx->boxes->shown.size(), 3);
    QCOMPARE(fx_->bus->fx->boxes->shown[2].text, LngText("/Error/ErrorOnlyDecValue"));
    QTest::keyClick(w_->txtOut, Qt::Key_Escape);
    SetFormat(VTYPE_HEX);
    PressCell(w_->MSFlexGridOut, 1, 1);
    // A value the engine cannot read is refused with what is wrong with it.
    fx_->bus->fx->boxes->shown.clear();
    w_->txtOut->setText(QStringLiteral("0x-1"));
    QTest::keyClick(w_->txtOut, Qt::Key_Return);
    QCOMPARE(fx_->bus->fx->boxes->shown.size(), 1);
    QCOMPARE(fx_->bus->fx->boxes->shown[0].text, LngText("/Error/ErrValueNotANumber").arg(QStringLiteral("0x-1")));
    QCOMPARE(fx_->bus->fx->boxes->shown[0].title, LngText("/Error/ErrorGeneral"));
    QCOMPARE(EngineOutputs(kEcho), QStringLiteral("0x10;0x20"));
    QVERIFY(w_->TimerModule->isActive());
    // A write the engine refuses says that the write failed; the next poll
    // shows what the module holds.
    fx_->bus->fx->boxes->shown.clear();
    PbCore::Instance().SetResultOverride([](const char* name) -> std::optional<int32_t> {
      if (qstrcmp(name, "PBCORE_SetModuleIOOutStr") == 0) return -10;
      return std::nullopt;
    });
    Edit(2, QStringLiteral("0x99"));
    QCOMPARE(fx_->bus->fx->boxes->shown.size(), 1);
    QCOMPARE(MonitorCell(w_->MSFlexGridOut, 2, 1), QStringLiteral("0x99"));
    PbCore::Instance().SetResultOverride(nullptr);
    w_->MonitotModifyCyclic();
    QCOMPARE(MonitorCell(w_->MSFlexGridOut, 2, 1), QStringLiteral("0x20"));
  }

  // A value outside a byte's range is refused before anything is written,
  // with the range as its format writes a byte; the box never says that a
  // write failed, since none was tried. (The editor's length keeps longer
  // texts out; the check itself is told below.)
  void aValueOutsideAByteNamesTheRangeOfItsFormat_data() {
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reason");
    QTest::newRow("hex 999") << int(VTYPE_HEX) << "999"
                             << LngText("/Error/ErrValueAboveByte").arg(QStringLiteral("999"));
    QTest::newRow("hex 100") << int(VTYPE_HEX) << "100"
                             << LngText("/Error/ErrValueAboveByte").arg(QStringLiteral("100"));
    QTest::newRow("dec 256") << int(VTYPE_DEZ) << "256"
                             << LngText("/Error/ErrValueAboveByteDec").arg(QStringLiteral("256"));
    QTest::newRow("dec -129") << int(VTYPE_DEZ) << "-129"
                              << LngText("/Error/ErrValueAboveByteDec").arg(QStringLiteral("-129"));
    QTest::newRow("two values for a byte")
        << int(VTYPE_DEZ) << "1 2" << LngText("/Error/ErrValueTooMany").arg(2).arg(1);
  }
  void aValueOutsideAByteNamesTheRangeOfItsFormat() {
    QFETCH(int, format);
    QFETCH(QString, typed);
    QFETCH(QString, reason);
    QVERIFY(SetOutputs(kEcho, QStringLiteral("0x10;0x20")));
    Open(kEcho);
    SetFormat(format);
    int writes = 0;
    PbCore::Instance().SetResultOverride([&writes](const char* name) -> std::optional<int32_t> {
      if (qstrcmp(name, "PBCORE_SetModuleIOOutStr") == 0) ++writes;
      return std::nullopt;
    });
    Edit(1, typed);
    PbCore::Instance().SetResultOverride(nullptr);
    const auto& shown = fx_->bus->fx->boxes->shown;
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].text, reason);
    QVERIFY(!shown[0].text.contains(LngText("/Error/ErrSetDPRAddrDataOutput")));
    QCOMPARE(shown[0].title, LngText("/Error/ErrorGeneral"));
    QCOMPARE(writes, 0);
    QCOMPARE(EngineOutputs(kEcho), QStringLiteral("0x10;0x20"));
    QVERIFY(w_->TimerModule->isActive());
  }

  // The device catalog lists a file's module definitions through the engine,
  // which leaves them as its current module list; a monitor opened next
  // still reads its slave's own module (station 4, slot 3: two analog inputs).
  void aCatalogListedLastDoesNotStandForTheModule_data() {
    QTest::addColumn<QString>("catalog");
    QTest::newRow("the station's own file") << QStringLiteral("ZEP0B11.GSD");
    QTest::newRow("a file of one module") << QStringLiteral("ZEP0B10.GSD");
  }
  void aCatalogListedLastDoesNotStandForTheModule() {
    QFETCH(QString, catalog);
    PbCore& core = PbCore::Instance();
    QVERIFY(core.PBCORE_SetCurrentGSD_GetTreeViewPath(catalog) >= 0);
    for (int32_t rc = core.PBCORE_GetGSDFirstModuleName(0, BlankTransferText()); rc > 0;)
      rc = core.PBCORE_GetGSDNextModuleName(0, BlankTransferText());
    Open(4, 3, QStringLiteral("AI 2 x U/I 12 bit"));
    QCOMPARE(w_->InputLength, 4);
    QCOMPARE(w_->OutputLength, 0);
    QCOMPARE(Column(w_->MSFlexGridIn, 0), QStringList({"1", "2", "3", "4"}));
    QVERIFY(Column(w_->MSFlexGridOut, 0).isEmpty());
    QVERIFY(w_->TimerModule->isActive());
    QTRY_COMPARE_WITH_TIMEOUT(w_->lblStatusValue->text(), w_->StatusOkText, kPatience);
  }

  void aFailedReadStopsPolling() {
    Open(kEcho);
    const QStringList shown = Column(w_->MSFlexGridIn, 1);
    QVERIFY(!shown.isEmpty());
    const QString status = w_->lblStatusValue->text();
    PbCore::Instance().SetResultOverride([](const char* name) -> std::optional<int32_t> {
      if (qstrcmp(name, "PBCORE_GetModuleIOInStr") == 0) return -10;
      return std::nullopt;
    });
    w_->MonitotModifyCyclic();
    QVERIFY(!w_->TimerModule->isActive());
    QCOMPARE(Column(w_->MSFlexGridIn, 1), shown);
    QCOMPARE(w_->lblStatusValue->text(), status);
    QVERIFY(fx_->bus->fx->boxes->shown.isEmpty());
    // A press into the output grid lets it run again.
    PbCore::Instance().SetResultOverride(nullptr);
    PressCell(w_->MSFlexGridOut, 1, 0);
    QVERIFY(w_->TimerModule->isActive());
  }

  void dataOutsideTheIoDataShowNoValues() {
    Open(kEcho);
    PbCore::Instance().SetResultOverride([](const char* name) -> std::optional<int32_t> {
      if (qstrcmp(name, "PBCORE_GetModuleIOInStr") == 0 || qstrcmp(name, "PBCORE_GetModuleIOOutStr") == 0) return -17;
      return std::nullopt;
    });
    for (int32_t format : {VTYPE_HEX, VTYPE_STR}) {
      SetFormat(format);
      QVERIFY(Column(w_->MSFlexGridIn, 1).isEmpty());
      QVERIFY(Column(w_->MSFlexGridOut, 1).isEmpty());
      QCOMPARE(w_->lblStatusValue->text(), w_->OutsideIODataText);
      QCOMPARE(TextColour(w_->lblStatusValue), QColor(192, 0, 0));
      QVERIFY(w_->TimerModule->isActive());
    }
  }

  void aFaultySlaveShowsNoValuesUntilItRecovers() {
    SimModule sim;
    QVERIFY(sim.Loaded());
    Open(kEcho);
    QTRY_COMPARE_WITH_TIMEOUT(w_->lblStatusValue->text(), w_->StatusOkText, kPatience);
    QCOMPARE(sim.SetPresent(kEcho, false), 0);
    QTRY_COMPARE_WITH_TIMEOUT(w_->lblStatusValue->text(), w_->StatusFaultText, kPatience);
    QCOMPARE(TextColour(w_->lblStatusValue), QColor(192, 0, 0));
    // An absent station has no values: each byte says so.
    const QStringList none(2, QLatin1String(kNoValueText));
    QCOMPARE(Column(w_->MSFlexGridIn, 1), none);
    QCOMPARE(Column(w_->MSFlexGridOut, 1), none);
    QCOMPARE(sim.SetPresent(kEcho, true), 0);
    QTRY_COMPARE_WITH_TIMEOUT(w_->lblStatusValue->text(), w_->StatusOkText, kPatience);
    QCOMPARE(Column(w_->MSFlexGridIn, 1).size(), 2);
  }

  void aPollCostsASmallFractionOfItsPeriod() {
    Open(kDrive);
    SetFormat(VTYPE_REAL);
    QElapsedTimer clock;
    clock.start();
    // Alternating formats rewrite every row each time.
    for (int i = 0; i < 20; ++i) SetFormat(i % 2 == 0 ? VTYPE_HEX : VTYPE_REAL);
    const qint64 perPoll = clock.elapsed() / 20;
    QVERIFY2(perPoll < 25, qPrintable(QStringLiteral("%1 ms a poll").arg(perPoll)));
  }

  void theTicksRestOutsideMonitorMode() {
    Open(kEcho);
    fx_->Main()->MonitorModify = false;
    const int heartbeat = w_->ProgressBarModul->value();
    QTest::qWait(700);
    QCOMPARE(w_->ProgressBarModul->value(), heartbeat);
    QVERIFY(w_->TimerModule->isActive());
    fx_->Main()->MonitorModify = true;
    QTRY_VERIFY_WITH_TIMEOUT(w_->ProgressBarModul->value() != heartbeat, kPatience);
  }

  void closingRestartsTheOpenersTimerInMonitorMode_data() {
    QTest::addColumn<bool>("monitorMode");
    QTest::newRow("monitor mode on") << true;
    QTest::newRow("monitor mode left") << false;
  }
  void closingRestartsTheOpenersTimerInMonitorMode() {
    QFETCH(bool, monitorMode);
    Open(kEcho);
    busView_->timer->stop();
    fx_->Main()->MonitorModify = monitorMode;
    QTest::mouseClick(w_->cmdOK, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(w_.isNull(), kPatience);
    QCOMPARE(busView_->timer->isActive(), monitorMode);
  }

  void closingRestartsTheSlaveMonitor() {
    auto* slave = new MonitorModifyForSlave(fx_->Main());
    slave->SetUp(QStringLiteral("Station 3"), QStringLiteral("3"), busView_, 1);
    Child<QTimer>(slave, "TimerSlave")->stop();
    w_ = new MonitorModifyForModules(fx_->Main());
    w_->GetDataFromMainForm(QStringLiteral("16 DI / 16 DO"), 0, kEcho, slave, 1);
    w_->close();
    QTRY_VERIFY_WITH_TIMEOUT(w_.isNull(), kPatience);
    QVERIFY(Child<QTimer>(slave, "TimerSlave")->isActive());
    delete slave;
  }
};

QTEST_MAIN(ModuleMonitorTest)
#include "test_module_monitor.moc"
