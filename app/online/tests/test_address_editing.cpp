// Editing the memory monitor's address lines in place and keeping them in
// address-list files: the keyboard walk, the field rules, removing a line,
// and files written, read back and refused.
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>

#include <pugixml.hpp>

#include "BusViewFixture.h"
#include "Patience.h"
#include "UserClick.h"
#include "online/AddressGridEditors.h"
#include "online/AddressListFile.h"
#include "online/MemoryAddressGrid.h"
#include "online/MonitorModifyAddressesForMaster.h"
#include "services/FileDialogs.h"
#include "services/MessageBoxes.h"
#include "services/TrellanXml.h"

class AddressEditingTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BusViewFixture> fx_;
  MonitorModifyAddressesForMaster* w_ = nullptr;
  ScriptedFileDialogs* dialogs_ = nullptr;
  QTemporaryDir files_;

  QString Line(int row) const {
    QStringList cells;
    for (int col = 0; col < 4; ++col) cells << w_->AddrCell(row, col);
    return cells.join(QLatin1Char('|'));
  }
  void SetLine(int row, const QString& direction, const QString& start, const QString& length, const QString& format) {
    w_->SetAddrCell(row, 0, direction);
    w_->SetAddrCell(row, 1, start);
    w_->SetAddrCell(row, 2, length);
    w_->SetAddrCell(row, 3, format);
  }
  QString In() const { return w_->AddrListInputText; }
  QString Out() const { return w_->AddrListOutputText; }
  QString Hex() const { return w_->FormatNames[VTYPE_HEX]; }

  // A mouse press on a cell of the address grid.
  void Press(int row, int col) {
    QTableWidget* grid = w_->MSFlexGridAddr;
    const QRect cell = grid->visualRect(grid->model()->index(row - 1, col));
    QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, cell.center());
  }
  QWidget* OpenEditor() const {
    for (QWidget* e : std::initializer_list<QWidget*>{w_->ComboInOutPut, w_->txtStart, w_->txtLength, w_->ComboFormat,
                                                      w_->txtChangeValue})
      if (e->isVisible()) return e;
    return nullptr;
  }
  QString WriteFile(const QString& name, const QByteArray& text) {
    const QString path = files_.path() + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(text);
    return path;
  }
  // A refused list resets the grid, names no file and leaves nothing to save.
  void ExpectResetAfterRefusal() {
    QCOMPARE(Line(3), Out() + QStringLiteral("|4|2|") + Hex());
    QCOMPARE(Line(1), QStringLiteral("|||"));
    QVERIFY(MonitorModifyAddressesForMaster::AddrFilePath().isEmpty());
    QVERIFY(!w_->cmdSave->isEnabled());
    QVERIFY(!w_->cmdSaveAs->isEnabled());
    QCOMPARE(w_->frmAddresses->title(), w_->FrmAddressesText);
  }

  void Load(const QString& path) {
    dialogs_->answers = {{path}};
    w_->cmdLoad->click();
  }

 private slots:
  void init() {
    fx_ = std::make_unique<BusViewFixture>();
    QVERIFY(fx_->Ready());
    BusViewFixture::AddMasterSystem(1, 1, {3});
    dialogs_ = &ScriptFileDialogs();
    MonitorModifyAddressesForMaster::AddrFilePath().clear();
    MonitorModifyAddressesForMaster::AddrFileTitle().clear();
    w_ = new MonitorModifyAddressesForMaster(fx_->main);
    QVERIFY(w_->GetDataFromMainForm(1, 1, 1, nullptr));
    w_->show();
    QVERIFY(QTest::qWaitForWindowActive(w_));
    w_->MonitorModifyAddrTab->setCurrentIndex(1);
    fx_->fx->boxes->shown.clear();
  }
  void cleanup() {
    delete w_;
    SetFileDialogHandler(nullptr);
    fx_.reset();
  }

  // Hovering over an open list shows the entry it shows, whole (a narrow
  // column cuts "Output"), not the entry committed in the cell below it; the
  // empty entry shows none.
  void aListsToolTipNamesTheEntryShown() {
    SetLine(1, Out(), QStringLiteral("2"), QStringLiteral("2"), Hex());
    const auto hover = [](QWidget* list) {
      const QPoint at = list->rect().center();
      QHelpEvent help(QEvent::ToolTip, at, list->mapToGlobal(at));
      QApplication::sendEvent(list, &help);
    };
    Press(1, 0);
    QCOMPARE(OpenEditor(), w_->ComboInOutPut);
    QTest::keyClick(w_->ComboInOutPut, Qt::Key_Up);
    QCOMPARE(w_->ComboInOutPut->currentText(), In());
    QCOMPARE(w_->AddrCell(1, 0), Out());
    hover(w_->ComboInOutPut);
    QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), In(), kPatience);
    QTest::keyClick(w_->ComboInOutPut, Qt::Key_Down);
    hover(w_->ComboInOutPut);
    QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), Out(), kPatience);
    QTest::keyClick(w_->ComboInOutPut, Qt::Key_Down);
    QVERIFY(w_->ComboInOutPut->currentText().isEmpty());
    hover(w_->ComboInOutPut);
    QTRY_VERIFY_WITH_TIMEOUT(!QToolTip::isVisible(), kPatience);
    QTest::keyClick(w_->ComboInOutPut, Qt::Key_Escape);
    QCOMPARE(Line(1), Out() + QStringLiteral("|2|2|") + Hex());

    Press(1, 3);
    QCOMPARE(OpenEditor(), w_->ComboFormat);
    QTest::keyClick(w_->ComboFormat, Qt::Key_Down);
    const QString shown = w_->ComboFormat->currentText();
    QVERIFY(shown != Hex() && !shown.isEmpty());
    QCOMPARE(w_->AddrCell(1, 3), Hex());
    hover(w_->ComboFormat);
    QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text(), shown, kPatience);
    QTest::keyClick(w_->ComboFormat, Qt::Key_Escape);
  }

  void keyboardWalksThroughALineAndBack() {
    Press(1, 0);
    // The direction list opens on an empty line with the input text, which
    // stands in the cell at once; the cycle pauses and the buttons are locked.
    QCOMPARE(OpenEditor(), w_->ComboInOutPut);
    QCOMPARE(w_->AddrCell(1, 0), In());
    QVERIFY(!w_->TimerAddr->isActive());
    QVERIFY(!w_->cmdOK->isEnabled());

    QTest::keyClick(w_->ComboInOutPut, Qt::Key_Down);
    QCOMPARE(w_->AddrCell(1, 0), In());  // Down only moves the selection
    QTest::keyClick(w_->ComboInOutPut, Qt::Key_Return);
    QCOMPARE(w_->AddrCell(1, 0), Out());
    QCOMPARE(OpenEditor(), w_->txtStart);
    // Opening the start field gives the line the hexadecimal format.
    QCOMPARE(w_->AddrCell(1, 3), Hex());
    QTest::keyClicks(w_->txtStart, QStringLiteral("12"));
    QTest::keyClick(w_->txtStart, Qt::Key_Return);
    QCOMPARE(OpenEditor(), w_->txtLength);
    QTest::keyClicks(w_->txtLength, QStringLiteral("4"));
    QTest::keyClick(w_->txtLength, Qt::Key_Tab);
    QCOMPARE(OpenEditor(), w_->ComboFormat);
    QTest::keyClick(w_->ComboFormat, Qt::Key_Down);
    QTest::keyClick(w_->ComboFormat, Qt::Key_Return);
    QCOMPARE(Line(1), Out() + QStringLiteral("|12|4|") + w_->FormatNames[VTYPE_BIN]);
    // On to the next line's direction.
    QCOMPARE(OpenEditor(), w_->ComboInOutPut);
    QCOMPARE(w_->CurrentRow, int16_t(2));
    QCOMPARE(w_->AddrCell(2, 0), In());

    // And back: Shift+Tab from a direction goes to the previous line's format,
    // from the format to its length, from the length to its start.
    QTest::keyClick(w_->ComboInOutPut, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(OpenEditor(), w_->ComboFormat);
    QCOMPARE(w_->CurrentRow, int16_t(1));
    QTest::keyClick(w_->ComboFormat, Qt::Key_Left);
    QCOMPARE(OpenEditor(), w_->txtLength);
    QTest::keyClick(w_->txtLength, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(OpenEditor(), w_->txtStart);
    QTest::keyClick(w_->txtStart, Qt::Key_Escape);
    QCOMPARE(OpenEditor(), nullptr);
    QCOMPARE(w_->AddrCell(1, 1), QStringLiteral("12"));
    QVERIFY(w_->TimerAddr->isActive());
    QVERIFY(w_->cmdOK->isEnabled());
  }

  // The window closed while an editor holds the focus: the focus leaving the
  // editor as the window goes must not commit into the window being torn down.
  void closingWithAnEditorOpen() {
    Press(1, 0);
    QTest::keyClick(w_->ComboInOutPut, Qt::Key_Return);
    QCOMPARE(OpenEditor(), w_->txtStart);
    w_->txtStart->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(w_->txtStart->hasFocus(), kPatience);
    QTest::keyClicks(w_->txtStart, QStringLiteral("12"));
    QPointer<QLineEdit> editor = w_->txtStart;
    delete w_;
    w_ = nullptr;
    QVERIFY(editor.isNull());
    QVERIFY(fx_->fx->boxes->shown.isEmpty());
  }

  void theLastLineGetsASpareLineBelow() {
    QCOMPARE(w_->AddrRows(), 33);
    Press(1, 0);
    QCOMPARE(w_->AddrRows(), 33);
    QTest::keyClick(w_->ComboInOutPut, Qt::Key_Escape);
    w_->MSFlexGridAddr->scrollToBottom();
    Press(32, 0);
    QCOMPARE(OpenEditor(), w_->ComboInOutPut);
    QCOMPARE(w_->AddrRows(), 34);
    QCOMPARE(Line(33), QStringLiteral("|||"));
    // The header row opens nothing and adds nothing.
    QTest::keyClick(w_->ComboInOutPut, Qt::Key_Escape);
    QTest::mouseClick(w_->MSFlexGridAddr->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(OpenEditor(), nullptr);
    QCOMPARE(w_->AddrRows(), 34);
  }

  void aValueCommittedWithEnterGivesTheButtonsBack() {
    SetLine(1, Out(), QStringLiteral("0"), QStringLiteral("2"), Hex());
    Press(1, 4);
    QCOMPARE(OpenEditor(), w_->txtChangeValue);
    QVERIFY(!w_->cmdOK->isEnabled());
    QTest::keyClick(w_->txtChangeValue, Qt::Key_End);
    QTest::keyClick(w_->txtChangeValue, Qt::Key_Backspace);
    QTest::keyClicks(w_->txtChangeValue, QStringLiteral("1"));
    QTest::keyClick(w_->txtChangeValue, Qt::Key_Return);
    QCOMPARE(OpenEditor(), nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(w_->cmdOK->isEnabled(), kPatience);
    QVERIFY(w_->cmdSaveAs->isEnabled());
    QVERIFY(w_->TimerAddr->isActive());
  }

  void pressesThatOpenNoEditor() {
    Press(1, 2);  // the length of an empty line
    QCOMPARE(OpenEditor(), nullptr);
    QVERIFY(w_->TimerAddr->isActive());
    QVERIFY(w_->cmdOK->hasFocus());
    // A press on another cell commits the open editor first.
    SetLine(1, In(), QStringLiteral("0"), QStringLiteral("2"), Hex());
    Press(1, 1);
    QCOMPARE(OpenEditor(), w_->txtStart);
    w_->txtStart->setText(QStringLiteral("7"));
    Press(1, 2);
    QCOMPARE(w_->AddrCell(1, 1), QStringLiteral("7"));
    QCOMPARE(OpenEditor(), w_->txtLength);
    // Scrolling closes it without committing.
    w_->txtLength->setText(QStringLiteral("9"));
    w_->MSFlexGridAddr->verticalScrollBar()->setValue(3);
    QCOMPARE(OpenEditor(), nullptr);
    QCOMPARE(w_->AddrCell(1, 2), QStringLiteral("2"));
  }

  void fieldRules() {
    SetLine(1, In(), QStringLiteral("0"), QStringLiteral("2"), Hex());
    Press(1, 2);
    QCOMPARE(OpenEditor(), w_->txtLength);
    QCOMPARE(w_->txtLength->maxLength(), 3);
    QCOMPARE(w_->txtStart->maxLength(), 6);
    const auto& boxes = fx_->fx->boxes->shown;
    // 128 passes; 129 is refused at the next key and the field emptied.
    w_->txtLength->setText(QStringLiteral("128"));
    QTest::keyClick(w_->txtLength, Qt::Key_End);
    QVERIFY(boxes.isEmpty());
    w_->txtLength->setText(QStringLiteral("129"));
    QTest::keyClick(w_->txtLength, Qt::Key_Escape);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].text, LngText("/Error/MaxValue128"));
    QCOMPARE(boxes[0].title, LngText("/Error/ErrorOutOfRange"));
    QCOMPARE(w_->txtLength->text(), QString());
    QCOMPARE(OpenEditor(), w_->txtLength);
    // A minus sign passes the filter and the limit.
    QTest::keyClicks(w_->txtLength, QStringLiteral("-5"));
    QTest::keyClick(w_->txtLength, Qt::Key_Return);
    QCOMPARE(w_->AddrCell(1, 2), QStringLiteral("-5"));

    // A letter is refused and the text stays as it was.
    Press(1, 1);
    w_->txtStart->setText(QStringLiteral("12"));
    w_->txtStart->end(false);
    QTest::keyClick(w_->txtStart, Qt::Key_A);
    QCOMPARE(w_->txtStart->text(), QStringLiteral("12"));
    QCOMPARE(boxes.last().text, LngText("/Error/ErrorOnlyNumerical"));
  }

  // Enter after a line's format opens the next line's direction list, which
  // puts the input text into that line at once. Left for another line before
  // it has a start and a length, the line is taken back: a half-filled line
  // is neither read nor writable, and its value editor would refuse what the
  // user types.
  void aNewLineLeftUnfinishedIsTakenBack_data() {
    QTest::addColumn<QString>("leave");
    QTest::newRow("a click on the line above") << "click";
    QTest::newRow("Shift+Tab back to the line above") << "back";
  }
  void aNewLineLeftUnfinishedIsTakenBack() {
    QFETCH(QString, leave);
    SetLine(1, Out(), QStringLiteral("0"), QStringLiteral("2"), Hex());
    Press(1, 3);
    QTest::keyClick(w_->ComboFormat, Qt::Key_Return);
    QCOMPARE(OpenEditor(), w_->ComboInOutPut);
    QCOMPARE(w_->CurrentRow, int16_t(2));
    QCOMPARE(w_->AddrCell(2, 0), In());
    if (leave == QLatin1String("click")) {
      Press(1, 1);
      QCOMPARE(OpenEditor(), w_->txtStart);
    } else {
      QTest::keyClick(w_->ComboInOutPut, Qt::Key_Backtab, Qt::ShiftModifier);
      QCOMPARE(OpenEditor(), w_->ComboFormat);
    }
    QTRY_COMPARE_WITH_TIMEOUT(Line(2), QStringLiteral("|||"), kPatience);
    QCOMPARE(Line(1), Out() + QStringLiteral("|0|2|") + Hex());
    // Nothing opens over its value.
    Press(2, 4);
    QCOMPARE(OpenEditor(), nullptr);
  }

  // Escape drops the edit of the open cell and nothing else: a new line keeps
  // what it was given so far, and a line without a start or a length is not
  // read (its value cell stays empty through the cycle), a whole one is.
  // Neither the next new line opened nor the cycle takes it back.
  void escapeKeepsWhatANewLineWasGiven_data() {
    QTest::addColumn<QString>("upTo");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<bool>("read");
    QTest::newRow("its direction list") << "direction"
                                        << "In|||" << false;
    QTest::newRow("its empty start field") << "start"
                                           << "In|||Hex" << false;
    QTest::newRow("its empty length field") << "length"
                                            << "In|7||Hex" << false;
    QTest::newRow("its length field after the limit") << "limit"
                                                      << "In|7||Hex" << false;
    QTest::newRow("its format list") << "format"
                                     << "In|7|2|Hex" << true;
  }
  void escapeKeepsWhatANewLineWasGiven() {
    QFETCH(QString, upTo);
    QFETCH(QString, kept);
    QFETCH(bool, read);
    const QString expected = QString(kept).replace(QStringLiteral("In|"), In() + QLatin1Char('|'));
    // A filled line above, whose format's Enter walks to the new line, as a
    // user adding lines one after another does.
    SetLine(1, Out(), QStringLiteral("0"), QStringLiteral("2"), Hex());
    Press(1, 3);
    QTest::keyClick(w_->ComboFormat, Qt::Key_Return);
    QCOMPARE(OpenEditor(), w_->ComboInOutPut);
    QCOMPARE(w_->CurrentRow, int16_t(2));
    QWidget* escapeIn = w_->ComboInOutPut;
    if (upTo != QLatin1String("direction")) {
      QTest::keyClick(w_->ComboInOutPut, Qt::Key_Return);
      escapeIn = w_->txtStart;
    }
    if (upTo == QLatin1String("length") || upTo == QLatin1String("limit") || upTo == QLatin1String("format")) {
      QTest::keyClicks(w_->txtStart, QStringLiteral("7"));
      QTest::keyClick(w_->txtStart, Qt::Key_Return);
      escapeIn = w_->txtLength;
    }
    if (upTo == QLatin1String("format")) {
      QTest::keyClicks(w_->txtLength, QStringLiteral("2"));
      QTest::keyClick(w_->txtLength, Qt::Key_Return);
      escapeIn = w_->ComboFormat;
    }
    QCOMPARE(OpenEditor(), escapeIn);
    if (upTo == QLatin1String("limit")) {
      w_->txtLength->setText(QStringLiteral("129"));
      QTest::keyClick(w_->txtLength, Qt::Key_Escape);
      QCOMPARE(fx_->fx->boxes->shown.size(), 1);
      QCOMPARE(OpenEditor(), w_->txtLength);
    }
    QTest::keyClick(escapeIn, Qt::Key_Escape);
    QCOMPARE(OpenEditor(), nullptr);
    QTest::qWait(20);  // what becomes of a line left is settled after the key
    QCOMPARE(Line(2), expected);
    if (!read) QCOMPARE(w_->AddrCell(2, 4), QString());
    w_->MonitorModifyCyclic();
    QCOMPARE(Line(2), expected);
    QCOMPARE(w_->AddrCell(2, 4).isEmpty(), !read);
    QVERIFY(!w_->AddrCell(1, 4).isEmpty());  // the line above is read

    // Another new line opened and left keeps the first as it stands.
    Press(3, 0);
    QCOMPARE(OpenEditor(), w_->ComboInOutPut);
    QTest::keyClick(w_->ComboInOutPut, Qt::Key_Escape);
    QTest::qWait(20);
    QCOMPARE(Line(2), expected);
    QCOMPARE(Line(3), In() + QStringLiteral("|||"));
  }

  // A new line whose length field is left for another control than the grid
  // (the window beside the controls, the activity bar, another page, a
  // scroll of the grid, its heading) keeps what it was given, as Escape
  // does: a click elsewhere goes on to no other line. The cycle does not
  // read it, and going on to another line later leaves it as it stands.
  void aNewLineLeftForAnotherControlIsKept_data() {
    QTest::addColumn<QString>("leave");
    QTest::newRow("the window beside the controls") << "window";
    QTest::newRow("the activity bar") << "activity";
    QTest::newRow("another page") << "page";
    QTest::newRow("a scroll arrow of the grid") << "scroll";
    QTest::newRow("the grid's heading") << "heading";
  }
  void aNewLineLeftForAnotherControlIsKept() {
    QFETCH(QString, leave);
    QTableWidget* grid = w_->MSFlexGridAddr;
    ClickAsUser(grid->viewport(), grid->visualRect(grid->model()->index(0, 0)).center());
    QCOMPARE(OpenEditor(), w_->ComboInOutPut);
    QTest::keyClick(w_->ComboInOutPut, Qt::Key_Return);
    QCOMPARE(OpenEditor(), w_->txtStart);
    QTest::keyClicks(w_->txtStart, QStringLiteral("9"));
    QTest::keyClick(w_->txtStart, Qt::Key_Return);
    QCOMPARE(OpenEditor(), w_->txtLength);
    const QString kept = In() + QStringLiteral("|9||") + Hex();
    QCOMPARE(Line(1), kept);

    if (leave == QLatin1String("window")) {
      // A point of the window that no control covers.
      QPoint beside(-1, -1);
      for (int y = w_->height() - 2; y > 0 && beside.x() < 0; y -= 3)
        for (int x = 2; x < w_->width() && beside.x() < 0; x += 3)
          if (w_->childAt(x, y) == nullptr) beside = QPoint(x, y);
      QVERIFY(beside.x() >= 0);
      ClickAsUser(w_, beside);
    } else if (leave == QLatin1String("activity")) {
      ClickAsUser(w_->ProgressBarMaster, w_->ProgressBarMaster->rect().center());
    } else if (leave == QLatin1String("page")) {
      QTabBar* tabs = w_->MonitorModifyAddrTab->tabBar();
      ClickAsUser(tabs, tabs->tabRect(0).center());
      QTRY_COMPARE_WITH_TIMEOUT(w_->MonitorModifyAddrTab->currentIndex(), 0, kPatience);
    } else if (leave == QLatin1String("scroll")) {
      ClickScrollBarArrow(grid->verticalScrollBar());
      QTRY_VERIFY_WITH_TIMEOUT(grid->verticalScrollBar()->value() > 0, kPatience);
    } else {
      QHeaderView* heading = grid->horizontalHeader();
      ClickAsUser(heading->viewport(), QPoint(heading->sectionViewportPosition(3) + 5, heading->height() / 2));
    }
    QTest::qWait(20);  // what becomes of a line left is settled after the click
    QCOMPARE(OpenEditor(), nullptr);
    QCOMPARE(Line(1), kept);
    if (leave == QLatin1String("page")) {
      QTabBar* tabs = w_->MonitorModifyAddrTab->tabBar();
      ClickAsUser(tabs, tabs->tabRect(1).center());
      QTRY_COMPARE_WITH_TIMEOUT(w_->MonitorModifyAddrTab->currentIndex(), 1, kPatience);
    }
    grid->verticalScrollBar()->setValue(0);
    w_->MonitorModifyCyclic();
    QCOMPARE(Line(1), kept);
    QCOMPARE(w_->AddrCell(1, 4), QString());
    // On to another line: the line kept stays as it stands.
    Press(2, 0);
    QCOMPARE(OpenEditor(), w_->ComboInOutPut);
    QTest::keyClick(w_->ComboInOutPut, Qt::Key_Escape);
    QTest::qWait(20);
    QCOMPARE(Line(1), kept);
    // Its length given, it is read.
    Press(1, 2);
    QCOMPARE(OpenEditor(), w_->txtLength);
    QTest::keyClicks(w_->txtLength, QStringLiteral("2"));
    QTest::keyClick(w_->txtLength, Qt::Key_Return);
    QTest::keyClick(w_->ComboFormat, Qt::Key_Escape);
    w_->MonitorModifyCyclic();
    QVERIFY(!w_->AddrCell(1, 4).isEmpty());
  }

  // The first line's direction has no cell before it: Left and Shift+Tab
  // keep the entry the list shows in the cell, as Right does, and the list
  // stays open on the line.
  void backFromTheFirstLinesDirectionKeepsTheEntryShown_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Left") << int(Qt::Key_Left) << int(Qt::NoModifier);
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier);
  }
  void backFromTheFirstLinesDirectionKeepsTheEntryShown() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    const auto back = [this, key, modifiers] {
      QTest::keyClick(w_->ComboInOutPut, static_cast<Qt::Key>(key), Qt::KeyboardModifiers(modifiers));
      // What becomes of a line left unfinished is settled once the key is handled.
      QCoreApplication::processEvents();
    };
    Press(1, 0);
    QCOMPARE(OpenEditor(), w_->ComboInOutPut);
    back();
    QCOMPARE(w_->AddrCell(1, 0), In());
    QCOMPARE(OpenEditor(), w_->ComboInOutPut);
    QCOMPARE(w_->ComboInOutPut->currentText(), In());
    QCOMPARE(w_->CurrentRow, int16_t(1));

    QTest::keyClick(w_->ComboInOutPut, Qt::Key_Down);
    back();
    QCOMPARE(w_->AddrCell(1, 0), Out());
    QCOMPARE(OpenEditor(), w_->ComboInOutPut);
    QCOMPARE(w_->ComboInOutPut->currentText(), Out());
    // On from there as from any direction.
    QTest::keyClick(w_->ComboInOutPut, Qt::Key_Right);
    QCOMPARE(OpenEditor(), w_->txtStart);
    QCOMPARE(w_->AddrCell(1, 0), Out());
  }

  // A new line given a start and a length stays, even left before its format.
  void aNewLineFilledInStays() {
    Press(1, 0);
    QTest::keyClick(w_->ComboInOutPut, Qt::Key_Return);
    QTest::keyClicks(w_->txtStart, QStringLiteral("4"));
    QTest::keyClick(w_->txtStart, Qt::Key_Return);
    QTest::keyClicks(w_->txtLength, QStringLiteral("2"));
    QTest::keyClick(w_->txtLength, Qt::Key_Return);
    QCOMPARE(OpenEditor(), w_->ComboFormat);
    QTest::keyClick(w_->ComboFormat, Qt::Key_Escape);
    QTest::qWait(50);
    QCOMPARE(Line(1), In() + QStringLiteral("|4|2|") + Hex());
  }

  // A direction chosen with clicks, as a user makes them, in the dropped-down
  // list commits it. On a line that has its start and length the list closes
  // and monitoring resumes; a new line goes on to its start, as with Enter,
  // and stays once it has a start and a length.
  void aDirectionIsChosenWithTheMouse_data() {
    QTest::addColumn<bool>("newLine");
    QTest::newRow("a new line") << true;
    QTest::newRow("a line filled in") << false;
  }
  void aDirectionIsChosenWithTheMouse() {
    QFETCH(bool, newLine);
    if (!newLine) SetLine(1, In(), QStringLiteral("1"), QStringLiteral("1"), Hex());
    Press(1, 0);
    QComboBox* list = w_->ComboInOutPut;
    QCOMPARE(OpenEditor(), list);
    ClickAsUser(list, list->rect().center());
    QAbstractItemView* popup = list->view();
    QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), kPatience);
    ClickAsUser(popup->viewport(), popup->visualRect(popup->model()->index(1, 0)).center());
    QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), kPatience);
    QCOMPARE(w_->AddrCell(1, 0), Out());
    if (!newLine) {
      QCOMPARE(OpenEditor(), nullptr);
      QTRY_VERIFY_WITH_TIMEOUT(w_->cmdOK->isEnabled(), kPatience);
      QVERIFY(w_->TimerAddr->isActive());
      QCOMPARE(Line(1), Out() + QStringLiteral("|1|1|") + Hex());
      return;
    }
    QCOMPARE(OpenEditor(), w_->txtStart);
    QTRY_VERIFY_WITH_TIMEOUT(w_->txtStart->hasFocus(), kPatience);
    QTest::qWait(20);  // the take-back check of a line left unfinished has run
    QCOMPARE(w_->AddrCell(1, 0), Out());
    QTest::keyClicks(w_->txtStart, QStringLiteral("4"));
    QTest::keyClick(w_->txtStart, Qt::Key_Return);
    QTest::keyClicks(w_->txtLength, QStringLiteral("2"));
    QTest::keyClick(w_->txtLength, Qt::Key_Return);
    QCOMPARE(OpenEditor(), w_->ComboFormat);
    QTest::keyClick(w_->ComboFormat, Qt::Key_Escape);
    QTest::qWait(20);
    QCOMPARE(Line(1), Out() + QStringLiteral("|4|2|") + Hex());
  }

  // Enter after a format opens the next line's direction list; the first
  // click on the direction of the empty line below opens that line's list,
  // and the line the click left without a start is taken back.
  void theFirstClickOnTheNextEmptyLineOpensItsList() {
    SetLine(1, Out(), QStringLiteral("0"), QStringLiteral("2"), Hex());
    Press(1, 3);
    QTest::keyClick(w_->ComboFormat, Qt::Key_Return);
    QCOMPARE(OpenEditor(), w_->ComboInOutPut);
    QCOMPARE(w_->CurrentRow, int16_t(2));
    QTableWidget* grid = w_->MSFlexGridAddr;
    ClickAsUser(grid->viewport(), grid->visualRect(grid->model()->index(2, 0)).center());
    QCOMPARE(OpenEditor(), w_->ComboInOutPut);
    QCOMPARE(w_->CurrentRow, int16_t(3));
    QTRY_VERIFY_WITH_TIMEOUT(w_->ComboInOutPut->hasFocus(), kPatience);
    QCOMPARE(w_->AddrCell(3, 0), In());
    QTRY_COMPARE_WITH_TIMEOUT(Line(2), QStringLiteral("|||"), kPatience);
    QCOMPARE(Line(1), Out() + QStringLiteral("|0|2|") + Hex());
    QCOMPARE(OpenEditor(), w_->ComboInOutPut);
  }

  // The empty entry of the direction list, chosen from its open popup with
  // the mouse, removes the line.
  void theEmptyDirectionCanBeChosenWithTheMouse() {
    SetLine(1, In(), QStringLiteral("1"), QStringLiteral("1"), Hex());
    SetLine(2, Out(), QStringLiteral("2"), QStringLiteral("2"), Hex());
    Press(1, 0);
    QComboBox* list = w_->ComboInOutPut;
    QCOMPARE(OpenEditor(), list);
    list->showPopup();
    QAbstractItemView* popup = list->view();
    QTRY_VERIFY_WITH_TIMEOUT(popup->isVisible(), kPatience);
    const QRect empty = popup->visualRect(popup->model()->index(2, 0));
    QVERIFY2(empty.height() >= popup->visualRect(popup->model()->index(0, 0)).height() / 2,
             "the empty entry is too small to be hit");
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, empty.center());
    QTRY_VERIFY_WITH_TIMEOUT(!popup->isVisible(), kPatience);
    QCOMPARE(Line(1), Out() + QStringLiteral("|2|2|") + Hex());
    QCOMPARE(Line(2), QStringLiteral("|||"));
    QCOMPARE(OpenEditor(), nullptr);
  }

  void removingALineMovesTheOthersUp() {
    const int last = w_->AddrRows() - 1;
    SetLine(1, In(), QStringLiteral("1"), QStringLiteral("1"), Hex());
    SetLine(2, Out(), QStringLiteral("2"), QStringLiteral("2"), Hex());
    SetLine(last, In(), QStringLiteral("9"), QStringLiteral("9"), Hex());
    Press(1, 0);
    QCOMPARE(OpenEditor(), w_->ComboInOutPut);
    QTest::keyClick(w_->ComboInOutPut, Qt::Key_Down);
    QTest::keyClick(w_->ComboInOutPut, Qt::Key_Down);
    QTest::keyClick(w_->ComboInOutPut, Qt::Key_Return);
    QCOMPARE(Line(1), Out() + QStringLiteral("|2|2|") + Hex());
    QCOMPARE(Line(2), QStringLiteral("|||"));
    // The last line moved up and left no copy of itself behind.
    QCOMPARE(Line(last - 1), In() + QStringLiteral("|9|9|") + Hex());
    QCOMPARE(Line(last), QStringLiteral("|||"));
  }

  void addressListRoundTrip() {
    SetLine(1, In(), QStringLiteral("0"), QStringLiteral("2"), Hex());
    SetLine(2, Out(), QStringLiteral("10"), QStringLiteral("1"), w_->FormatNames[VTYPE_DEZ]);
    SetLine(5, In(), QString(), QString(), QString());
    const QString path = files_.path() + QStringLiteral("/Plant lines.xml");
    dialogs_->answers = {{path}};
    w_->cmdSaveAs->click();
    QCOMPARE(dialogs_->shown.size(), 1);
    // The window asks before a file is replaced, not the dialog: a read-only
    // file gets no question at all.
    QVERIFY(!dialogs_->shown[0].confirmOverwrite);
    QCOMPARE(MonitorModifyAddressesForMaster::AddrFilePath(), path);
    QCOMPARE(w_->frmAddresses->title(), w_->FrmAddressesText + QStringLiteral(" - Plant lines"));
    QVERIFY(w_->cmdSave->isEnabled());

    pugi::xml_document saved;
    QVERIFY(saved.load_file(QFile::encodeName(path).constData()));
    const pugi::xml_node list = saved.child("ZEP_PROFIBUS_CONFIGURATION_ADDR_LIST").child("ADDR_LIST_NAME");
    QCOMPARE(QString::fromUtf8(list.attribute("Name").value()), QStringLiteral("Plant lines.xml"));
    QStringList lines;
    for (const pugi::xml_node& line : list.children("LINE")) {
      QStringList attributes;
      for (const pugi::xml_attribute& a : line.attributes())
        attributes << QString::fromUtf8(a.name()) + QLatin1Char('=') + QString::fromUtf8(a.value());
      lines << attributes.join(QLatin1Char(' '));
    }
    QCOMPARE(lines, QStringList({"LineNo=1 DPRType=0 StartAddr=0 Length=2 Format=" + Hex(),
                                 "LineNo=2 DPRType=1 StartAddr=10 Length=1 Format=" + w_->FormatNames[VTYPE_DEZ],
                                 "LineNo=5 DPRType=0 StartAddr= Length= Format="}));

    // Read back into an emptied grid, rows 3 and 4 stay empty.
    w_->MSFlexGridAddr->clearContents();
    Load(path);
    QCOMPARE(Line(1), In() + QStringLiteral("|0|2|") + Hex());
    QCOMPARE(Line(2), Out() + QStringLiteral("|10|1|") + w_->FormatNames[VTYPE_DEZ]);
    QCOMPARE(Line(3), QStringLiteral("|||"));
    QCOMPARE(Line(4), QStringLiteral("|||"));
    QCOMPARE(Line(5), In() + QStringLiteral("|||"));
    QVERIFY(fx_->fx->boxes->shown.isEmpty());

    // Save with a current file writes without asking.
    w_->SetAddrCell(2, 1, QStringLiteral("11"));
    w_->cmdSave->click();
    QCOMPARE(dialogs_->shown.size(), 2);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("StartAddr=\"11\""));
  }

  // What a file holds that the grid can show is read as the grid would hold
  // it, lines far below the grid's end included, so that a Save writes it all
  // back.
  void linesOfAFileAreReadWhole() {
    const int rows = w_->AddrRows();
    const QString path =
        WriteFile(QStringLiteral("lines.xml"),
                  QStringLiteral("<?xml version='1.0' encoding='utf-8'?><!-- kept by hand -->"
                                 "<ZEP_PROFIBUS_CONFIGURATION_ADDR_LIST><ADDR_LIST_NAME Name='x'>"
                                 "<LINE LineNo='1' DPRType='0' StartAddr='0' Length='200' Format='Hex'/>"
                                 "<LINE LineNo='2' DPRType='1' StartAddr='12' Length='-5' Format='Dez'/>"
                                 "<LINE LineNo='3' DPRType='1' StartAddr='' Length='' Format=''/>"
                                 "<LINE LineNo='4' DPRType='0' StartAddr='0' Length='2' Format='Xyz'/>"
                                 "<LINE LineNo='5' DPRType='0' StartAddr='0' Length='2' Format='Hex'/>"
                                 "<LINE LineNo='%1' DPRType='1' StartAddr='3' Length='128' Format='Text'/>"
                                 "<LINE LineNo='%2' DPRType='0' StartAddr='4' Length='1' Format='Bin'/>"
                                 "</ADDR_LIST_NAME></ZEP_PROFIBUS_CONFIGURATION_ADDR_LIST>")
                      .arg(rows)
                      .arg(rows + 40)
                      .toUtf8());
    Load(path);
    QVERIFY(fx_->fx->boxes->shown.isEmpty());
    // A length beyond what a line reads shows as the longest it reads.
    QCOMPARE(Line(1), In() + QStringLiteral("|0|128|Hex"));
    // Format names of another language stay as they were saved.
    QCOMPARE(Line(2), Out() + QStringLiteral("|12|-5|Dez"));
    QCOMPARE(Line(3), Out() + QStringLiteral("|||"));
    // A format name no language gives keeps its name and is read as Hex.
    QCOMPARE(Line(4), In() + QStringLiteral("|0|2|Xyz"));
    QVERIFY(!w_->AddrCell(4, 4).isEmpty());
    QCOMPARE(w_->AddrCell(4, 4), w_->AddrCell(5, 4));
    QCOMPARE(Line(rows), Out() + QStringLiteral("|3|128|Text"));
    QCOMPARE(w_->AddrRows(), rows + 41);
    QCOMPARE(Line(rows + 40), In() + QStringLiteral("|4|1|Bin"));
    for (int row = rows + 1; row < rows + 40; ++row) QCOMPARE(Line(row), QStringLiteral("|||"));
    QVERIFY(w_->cmdSave->isEnabled());

    // Saved again, every line is still there.
    w_->cmdSave->click();
    pugi::xml_document saved;
    QVERIFY(saved.load_file(QFile::encodeName(path).constData()));
    QStringList numbers;
    for (const pugi::xml_node& line :
         saved.child("ZEP_PROFIBUS_CONFIGURATION_ADDR_LIST").child("ADDR_LIST_NAME").children())
      numbers << QString::fromUtf8(line.attribute("LineNo").value());
    QCOMPARE(numbers, QStringList({"1", "2", "3", "4", "5", QString::number(rows), QString::number(rows + 40)}));
  }

  // A file holding anything the grid cannot take is refused whole, as a file
  // that is no address list: its parts are named (cut readably), the grid
  // keeps what it held, and neither Save nor Save as can overwrite the file
  // with less than it holds.
  // A part a refusal names, as the language document words it: the key and
  // its values, and for a part of a line the line's number in the file. The
  // texts are looked up when the case runs (the language is loaded by then).
  static QString Part(const char* key, const QString& value = QString(), int line = 0) {
    return QStringList{QString::number(line), QLatin1String(key), value}.join(QChar(0x1F));
  }
  static QString Worded(const QString& part) {
    const QStringList p = part.split(QChar(0x1F));
    const QString text = LngText(p[1]).arg(p[2]);
    return p[0] == QLatin1String("0") ? text : LngText("/Error/AddrFileLine").arg(p[0], text);
  }

  void unreadablePartsRefuseTheFile_data() {
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<QStringList>("named");
    const auto lines = [](const QByteArray& body) {
      return "<ZEP_PROFIBUS_CONFIGURATION_ADDR_LIST><ADDR_LIST_NAME Name='x.xml'>"
             "<LINE LineNo='1' DPRType='0' StartAddr='0' Length='2' Format='Hex'/>" +
             body + "</ADDR_LIST_NAME></ZEP_PROFIBUS_CONFIGURATION_ADDR_LIST>";
    };
    const char* unknown = "/Error/AddrFileUnknown";
    const char* missing = "/Error/AddrFileMissing";
    const char* lineNo = "/Error/AddrFileLineNo";
    QTest::newRow("two lists with lines")
        << QByteArray(
               "<ZEP_PROFIBUS_CONFIGURATION_ADDR_LIST>"
               "<ADDR_LIST_NAME><LINE LineNo='1' DPRType='0' StartAddr='0' Length='2' Format='Hex'/></ADDR_LIST_NAME>"
               "<ADDR_LIST_NAME><LINE LineNo='2' DPRType='1' StartAddr='4' Length='2' Format='Hex'/></ADDR_LIST_NAME>"
               "</ZEP_PROFIBUS_CONFIGURATION_ADDR_LIST>")
        << QStringList{Part("/Error/AddrFileListCount", QStringLiteral("2"))};
    QTest::newRow("no list") << QByteArray("<ZEP_PROFIBUS_CONFIGURATION_ADDR_LIST/>")
                             << QStringList{Part("/Error/AddrFileListCount", QStringLiteral("0"))};
    QTest::newRow("100 KB format") << lines("<LINE LineNo='2' DPRType='1' StartAddr='4' Length='2' Format='Hex" +
                                            QByteArray(100 * 1024, 'x') + "'/>")
                                   << QStringList{Part(
                                          "/Error/AddrFileFormat",
                                          QStringLiteral("Hex") + QString(37, QLatin1Char('x')) + QChar(0x2026), 2)};
    QTest::newRow("unknown elements and text")
        << lines("<NOTE/>remarks<LINE LineNo='2' DPRType='1' StartAddr='4' Length='2' Format='Hex'><EXTRA/></LINE>")
        << QStringList{Part(unknown, QStringLiteral("<NOTE>")), Part(unknown, QStringLiteral("\"remarks\"")),
                       Part(unknown, QStringLiteral("<EXTRA>"), 2)};
    QTest::newRow("a line outside the list")
        << QByteArray(
               "<ZEP_PROFIBUS_CONFIGURATION_ADDR_LIST><ADDR_LIST_NAME/>"
               "<LINE LineNo='1' DPRType='0' StartAddr='0' Length='2' Format='Hex'/>"
               "</ZEP_PROFIBUS_CONFIGURATION_ADDR_LIST>")
        << QStringList{Part(unknown, QStringLiteral("<LINE>"))};
    QTest::newRow("unknown attribute")
        << lines("<LINE LineNo='2' DPRType='1' StartAddr='4' Length='2' Format='Hex' Comment='pump'/>")
        << QStringList{Part(unknown, QStringLiteral("Comment=\"pump\""), 2)};
    QTest::newRow("lines without fields")
        << lines("<LINE LineNo='2' StartAddr='4' Length='2' Format='Hex'/><LINE DPRType='0'/>")
        << QStringList{Part(missing, QStringLiteral("DPRType"), 2), Part(missing, QStringLiteral("LineNo"), 3),
                       Part(missing, QStringLiteral("StartAddr"), 3), Part(missing, QStringLiteral("Length"), 3),
                       Part(missing, QStringLiteral("Format"), 3)};
    QTest::newRow("line numbers out of range")
        << lines(
               "<LINE LineNo='0' DPRType='1' StartAddr='5' Length='1' Format='Hex'/>"
               "<LINE LineNo='99999999999999999999' DPRType='1' StartAddr='6' Length='1' Format='Hex'/>"
               "<LINE LineNo='-3' DPRType='0' StartAddr='7' Length='1' Format='Hex'/>"
               "<LINE LineNo='2.5' DPRType='0' StartAddr='7' Length='1' Format='Hex'/>"
               "<LINE LineNo='1' DPRType='0' StartAddr='7' Length='1' Format='Hex'/>")
        << QStringList{Part(lineNo, QStringLiteral("0"), 2), Part(lineNo, QStringLiteral("99999999999999999999"), 3),
                       Part(lineNo, QStringLiteral("-3"), 4), Part(lineNo, QStringLiteral("2.5"), 5),
                       Part("/Error/AddrFileTwice", QStringLiteral("1"), 6)};
    QTest::newRow("fields the boxes cannot hold")
        << lines(
               "<LINE LineNo='2' DPRType='2' StartAddr='12345678901' Length='1e9' Format='Hex'/>"
               "<LINE LineNo='3' DPRType='0' StartAddr='0x10' Length='12a' Format='hex'/>")
        << QStringList{Part("/Error/AddrFileDirection", QStringLiteral("2"), 2),
                       Part("/Error/AddrFileStart", QStringLiteral("12345678901"), 2),
                       Part("/Error/AddrFileLength", QStringLiteral("1e9"), 2),
                       Part("/Error/AddrFileStart", QStringLiteral("0x10"), 3),
                       Part("/Error/AddrFileLength", QStringLiteral("12a"), 3)};
    QTest::newRow("a format name longer than its cell shows")
        << lines("<LINE LineNo='2' DPRType='1' StartAddr='4' Length='2' Format='" + QByteArray(41, 'x') + "'/>")
        << QStringList{Part("/Error/AddrFileFormat", QString(40, QLatin1Char('x')) + QChar(0x2026), 2)};
  }
  void unreadablePartsRefuseTheFile() {
    QFETCH(QByteArray, list);
    QFETCH(QStringList, named);
    SetLine(3, Out(), QStringLiteral("4"), QStringLiteral("2"), Hex());
    const QString path = WriteFile(QStringLiteral("unread.xml"), list);
    Load(path);
    const auto& boxes = fx_->fx->boxes->shown;
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].title, LngText("/Error/ErrorGeneral"));
    QCOMPARE(boxes[0].style, int(MsgCritical | MsgOkOnly));
    QStringList expected{LngText("/Error/ErrAddrFileUnread")};
    for (const QString& part : named) expected << Worded(part);
    QCOMPARE(boxes[0].text, expected.join(QLatin1Char('\n')));
    ExpectResetAfterRefusal();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), list);
  }

  // A message names at most ten parts and counts the rest.
  void manyUnreadPartsAreCounted() {
    QByteArray body;
    for (int n = 1; n <= 25; ++n) body += "<X" + QByteArray::number(n) + "/>";
    Load(WriteFile(QStringLiteral("many.xml"), "<ZEP_PROFIBUS_CONFIGURATION_ADDR_LIST><ADDR_LIST_NAME>" + body +
                                                   "</ADDR_LIST_NAME></ZEP_PROFIBUS_CONFIGURATION_ADDR_LIST>"));
    QCOMPARE(fx_->fx->boxes->shown.size(), 1);
    const QStringList parts = fx_->fx->boxes->shown[0].text.split(QLatin1Char('\n'));
    QCOMPARE(parts.size(), 12);
    QCOMPARE(parts[10], LngText("/Error/AddrFileUnknown").arg(QStringLiteral("<X10>")));
    QCOMPARE(parts[11], LngText("/Error/AddrFileMore").arg(15));
  }

  void hostileFilesChangeNothing_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    const QString noList = QStringLiteral("/Error/ErrNoAddrFile");
    QTest::newRow("other edition") << QByteArray("<RQ_PROFIBUS_CONFIGURATION_ADDR_LIST/>") << noList;
    QTest::newRow("project file") << QByteArray("<ZEP_PROFIBUS_CONFIGURATION/>") << noList;
    QTest::newRow("root inside another")
        << QByteArray(
               "<x><ZEP_PROFIBUS_CONFIGURATION_ADDR_LIST><ADDR_LIST_NAME><LINE LineNo='1' DPRType='0'/>"
               "</ADDR_LIST_NAME></ZEP_PROFIBUS_CONFIGURATION_ADDR_LIST></x>")
        << noList;
    QByteArray deep = "<ZEP_PROFIBUS_CONFIGURATION_ADDR_LIST><ADDR_LIST_NAME>";
    for (int i = 0; i < 20000; ++i) deep += "<a>";
    deep += "<LINE LineNo='1' DPRType='0' StartAddr='1' Length='1'/>";
    for (int i = 0; i < 20000; ++i) deep += "</a>";
    deep += "</ADDR_LIST_NAME></ZEP_PROFIBUS_CONFIGURATION_ADDR_LIST>";
    QTest::newRow("deep nesting") << deep << noList;
    // Refused each with its reason: the parser's with where it stopped, the
    // size with the bound.
    QTest::newRow("not XML") << QByteArray("<ZEP_PROFIBUS_CONFIGURATION_ADDR_LIST>\n<LINE>")
                             << QStringLiteral("/Error/ErrAddrFileNotXml|Start-end tags mismatch (line 2, column 6)");
    QTest::newRow("huge") << QByteArray(2 * 1024 * 1024, ' ')
                          << QStringLiteral("/Error/ErrAddrFileTooLarge|1024|2097152");
  }
  void hostileFilesChangeNothing() {
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    // A current file first, so that the refusal has something to reset.
    const QString good = files_.path() + QStringLiteral("/good.xml");
    SetLine(3, Out(), QStringLiteral("4"), QStringLiteral("2"), Hex());
    dialogs_->answers = {{good}};
    w_->cmdSaveAs->click();
    QVERIFY(w_->cmdSaveAs->isEnabled());
    // The file of the row before is replaced after its question.
    fx_->fx->boxes->shown.clear();

    Load(WriteFile(QStringLiteral("hostile.xml"), text));
    const auto& boxes = fx_->fx->boxes->shown;
    QCOMPARE(boxes.size(), 1);
    // "key|reason": the key's text and the reason on a line of its own;
    // "key|a|b": the key's text with its two values.
    const QStringList parts = message.split(QLatin1Char('|'));
    if (parts.size() == 3)
      QCOMPARE(boxes[0].text, LngText(parts[0]).arg(parts[1], parts[2]));
    else if (parts.size() == 2)
      QCOMPARE(boxes[0].text, LngText(parts[0]) + QChar(13) + parts[1]);
    else
      QCOMPARE(boxes[0].text, LngText(message));
    ExpectResetAfterRefusal();
  }

  void saveAsRules() {
    SetLine(1, In(), QStringLiteral("0"), QStringLiteral("2"), Hex());
    // A read-only file: the list can be saved under another name only.
    const QString locked = WriteFile(QStringLiteral("locked.xml"), QByteArray());
    {
      dialogs_->answers = {{locked}};
      w_->cmdSaveAs->click();
    }
    // An address list is no project file: the dialog's file type says XML.
    QCOMPARE(dialogs_->shown.last().filter, QStringLiteral("XML files (*.xml)"));
    QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner));
    Load(locked);
    QVERIFY(w_->AddrFileReadOnly);
    QVERIFY(!w_->cmdSave->isEnabled());
    QVERIFY(w_->frmAddresses->title().endsWith(w_->ReadOnlyText));

    // Choosing it again in the save dialog says that it cannot be replaced,
    // asking nothing (OK alone, and the dialog asks nothing either), and the
    // dialog comes again; cancel keeps the current file.
    fx_->fx->boxes->shown.clear();
    dialogs_->shown.clear();
    dialogs_->answers = {{locked}};
    w_->cmdSaveAs->click();
    QCOMPARE(fx_->fx->boxes->shown.size(), 1);
    QCOMPARE(fx_->fx->boxes->shown[0].text, LngText("/Question/FileReadOnlyNotReplaced") + QChar(13) + locked);
    QCOMPARE(fx_->fx->boxes->shown[0].style & 0xF, int(MsgOkOnly));
    QCOMPARE(dialogs_->shown.size(), 2);
    for (const FileDialogRequest& dialog : dialogs_->shown) QVERIFY(!dialog.confirmOverwrite);
    QCOMPARE(MonitorModifyAddressesForMaster::AddrFilePath(), locked);

    // A file that can be written is replaced after a question: No brings
    // the dialog again, Yes replaces the file.
    const QString other = WriteFile(QStringLiteral("other.xml"), QByteArray("old"));
    fx_->fx->boxes->shown.clear();
    fx_->fx->boxes->answers = {MsgAnsNo, MsgAnsYes};
    dialogs_->answers = {{other}, {other}};
    w_->cmdSaveAs->click();
    QCOMPARE(fx_->fx->boxes->shown.size(), 2);
    for (const MessageBoxRequest& box : fx_->fx->boxes->shown) {
      QCOMPARE(box.text, LngText("/Question/FileExist") + QChar(13) + other);
      QCOMPARE(box.style, int(MsgYesNo | MsgQuestion));
    }
    QCOMPARE(dialogs_->shown.size(), 4);
    QCOMPARE(MonitorModifyAddressesForMaster::AddrFilePath(), other);
    QFile replaced(other);
    QVERIFY(replaced.open(QIODevice::ReadOnly));
    QVERIFY(replaced.readAll().contains("ADDR_LIST_NAME"));

    // Saved under a writable name, Save is offered again.
    const QString free = files_.path() + QStringLiteral("/free.xml");
    dialogs_->answers = {{free}};
    w_->cmdSaveAs->click();
    QCOMPARE(MonitorModifyAddressesForMaster::AddrFilePath(), free);
    QVERIFY(!w_->AddrFileReadOnly);
    QVERIFY(w_->cmdSave->isEnabled());

    // A file that cannot be written is reported once and left as it was.
    fx_->fx->boxes->shown.clear();
    const QString folder = files_.path() + QStringLiteral("/folder.xml");
    QVERIFY(QDir().mkpath(folder));
    dialogs_->answers = {{folder}};
    w_->cmdSaveAs->click();
    QCOMPARE(fx_->fx->boxes->shown.size(), 1);
    QCOMPARE(fx_->fx->boxes->shown[0].text, LngText("/Error/ErrAddrXML") + QStringLiteral(": ") + folder);
    QVERIFY(QFileInfo(folder).isDir());
    QVERIFY(w_->TimerAddr->isActive());
  }

  void theFileIsShownAgainAtTheNextOpening() {
    SetLine(2, Out(), QStringLiteral("4"), QStringLiteral("2"), Hex());
    const QString path = files_.path() + QStringLiteral("/again.xml");
    dialogs_->answers = {{path}};
    w_->cmdSaveAs->click();
    delete w_;
    w_ = new MonitorModifyAddressesForMaster(fx_->main);
    QVERIFY(w_->GetDataFromMainForm(1, 1, 1, nullptr));
    QCOMPARE(Line(2), Out() + QStringLiteral("|4|2|") + Hex());
    QCOMPARE(w_->frmAddresses->title(), w_->FrmAddressesText + QStringLiteral(" - again"));
    QVERIFY(w_->cmdSaveAs->isEnabled());
  }
};

QTEST_MAIN(AddressEditingTest)
#include "test_address_editing.moc"
