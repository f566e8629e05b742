// The set-slave-address dialog against the built engine and the simulated
// master module with its demo bus (stations 3 to 6): both modes, each answer
// of the module, and the checks that keep a request from being sent.
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstring>
#include <functional>

#include "BusViewFixture.h"
#include "CaptionTable.h"
#include "Patience.h"
#include "SimModule.h"
#include "online/SetSlaveAdress.h"
#include "services/WindowHelpers.h"

namespace {

// Looks up a language text. A key without a text gives a marker naming the key, so a failed
// comparison shows which one is absent instead of comparing an empty string.
QString Text(const char* key) {
  return Lng(QString::fromLatin1(key)).value_or(QStringLiteral("<missing %1>").arg(QLatin1String(key)));
}

// Colour numbers hold red in the lowest byte and green in the next: 255 is 0x0000FF and 65280 is
// 0x00FF00. They are compared with the dialog's StatusColor().
constexpr uint32_t kRed = 255;
constexpr uint32_t kGreen = 65280;
constexpr const char* kWrongGsd = "ZEP0B11.GSD";  // the modular station's file

// How the dialog is opened: from the bus view (the new address fixed) or
// from the scan (the current address fixed).
enum class Mode { BusView, Scan };

}  // namespace

// Runs the real dialog in its modal loop. init starts the simulated bus, opens the path and
// installs a counter for address requests. Run opens the dialog and plays a test's steps inside
// it, and cleanup takes everything down again. Most cases check three things together: the status
// text and colour, the message boxes shown, and how many requests went out.
class SetSlaveAddressTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BusViewFixture> fx_;
  std::unique_ptr<SimModule> sim_;
  // Number of PBCORE_SetSlaveAddress calls in the current test, counted by the override that init
  // installs and set back to 0 there.
  int sent_ = 0;

  ScriptedMessageBoxes& Boxes() { return *fx_->fx->boxes; }

  static void OpenPath() { QVERIFY(PbCore::Instance().PBCORE_GetPathSelection(1, QString()) >= 0); }

  // Opens the dialog and runs `inside` in its modal loop; a dialog still
  // open afterwards is closed as by its close box.
  void Run(SetSlaveAdress& dialog, Mode mode, int16_t address, const std::function<void()>& inside,
           QWidget* parent = nullptr, const QString& gsd = QString::fromLatin1(kSlaveGsd),
           const QList<int32_t>& inUse = {}) {
    // GetDataFromMainForm blocks in the modal loop, so the steps have to be queued before it is
    // called; the zero timer fires once that loop runs.
    QTimer::singleShot(0, &dialog, [&dialog, inside] {
      dialog.activateWindow();
      // The focus and key checks in the steps need an active window.
      QVERIFY(QTest::qWaitForWindowActive(&dialog));
      inside();
      // A failed QVERIFY in `inside` returns from `inside` alone, so this line still closes the
      // dialog and lets the modal call return.
      if (dialog.isVisible()) dialog.close();
    });
    // `address` lands in the box the mode fixes: the new address for the bus view, the current
    // address for the scan, which the last argument selects.
    dialog.GetDataFromMainForm(parent, address, 1, gsd, 1, inUse, mode == Mode::Scan);
  }

  // Replaces the box's text through key events, so that the key filter sees every character;
  // setText would go past it.
  static void Type(QLineEdit* box, const QString& text) {
    box->clear();
    QTest::keyClicks(box, text);
  }

 private slots:
  void init() {
    QVERIFY(StartSimulatedBus(fx_, sim_));
    BusViewFixture::AddMasterSystem(1, 1, {});
    OpenPath();
    sent_ = 0;
    // The override only observes: returning nullopt leaves the result to the engine, so the
    // simulated module's answers still reach the dialog.
    PbCore::Instance().SetResultOverride([this](const char* name) -> std::optional<int32_t> {
      if (std::strcmp(name, "PBCORE_SetSlaveAddress") == 0) ++sent_;
      return std::nullopt;
    });
  }
  void cleanup() {
    // The override holds `this` and PbCore is shared by the tests, so it is removed first. The
    // engine is then ended while the simulated module still exists, and the fixture goes last.
    PbCore::Instance().SetResultOverride(nullptr);
    PbCore::Instance().PBCORE_EndInit();
    sim_.reset();
    fx_.reset();
  }

  // Each caption shows the text of its own key: the new address's label too.
  void captionsAreTheirOwnKeys() {
    SetSlaveAdress dialog;
    Run(dialog, Mode::Scan, 5, [&] {
      // CaptionMismatches gives back the wrong captions as a list; joined line by line, they
      // become the failure message.
      const QStringList wrong = CaptionMismatches(&dialog, {{"lblOldAddress", "/SetSlaveAddr/LblOldSlaveAddress"},
                                                            {"lblNewAddress", "/SetSlaveAddr/LblNewSlaveAddress"},
                                                            {"lblStatus", "/SetSlaveAddr/LblStatus"},
                                                            {"cmdSend", "/SetSlaveAddr/CmdSend"},
                                                            {"lblNoAddChange", "/SetSlaveAddr/ChkNoAddChange"}});
      QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
      QCOMPARE(dialog.windowTitle(), Text("/SetSlaveAddr/SetSlaveAddrTitel"));
    });
  }

  void eachModeFixesOneAddress() {
    // Stands in for the calling window, with a running timer named TimerMonitor. The dialog has to
    // pause this timer while it is open and put it back as it was on closing.
    QWidget caller;
    auto* monitor = new QTimer(&caller);
    monitor->setObjectName(QStringLiteral("TimerMonitor"));
    monitor->start(250);
    SetSlaveAdress dialog;
    // Starts as true so that the check after Run fails if the steps were not carried out.
    bool monitorRanInside = true;
    Run(
        dialog, Mode::BusView, 7,
        [&] {
          monitorRanInside = monitor->isActive();
          QCOMPARE(dialog.windowTitle(), Text("/SetSlaveAddr/SetSlaveAddrTitel"));
          QCOMPARE(dialog.lblOldAddress->text(), Text("/SetSlaveAddr/LblOldSlaveAddress"));
          QCOMPARE(dialog.lblNoAddChange->text(), Text("/SetSlaveAddr/ChkNoAddChange"));
          // The access-key mark of the text becomes the button's own.
          QCOMPARE(dialog.cmdSend->text(), GetMenuWithAlt(Text("/SetSlaveAddr/CmdSend")));
          QVERIFY(!dialog.cmdSend->text().contains(QLatin1Char('@')));
          // Every text is shown whole, left of the box it names.
          for (QLabel* label : {dialog.lblOldAddress, dialog.lblNewAddress, dialog.lblNoAddChange}) {
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
            QVERIFY(label->geometry().right() < dialog.width());
          }
          // Measures the text's natural width, not the label's, so a caption that would run under
          // the address box is caught even if the label itself is narrower.
          QVERIFY(dialog.lblOldAddress->x() + dialog.lblOldAddress->sizeHint().width() < dialog.txtCurrentAddress->x());
          QVERIFY(dialog.cmdSend->geometry().right() < dialog.width());
          // From the bus view, the configured address 7 is the target and the user types the
          // station's present address.
          QCOMPARE(dialog.txtNewAddress->text(), QStringLiteral("7"));
          QVERIFY(!dialog.txtNewAddress->isEnabled());
          QVERIFY(dialog.txtCurrentAddress->text().isEmpty());
          QVERIFY(dialog.txtCurrentAddress->isEnabled());
          QVERIFY(dialog.chkNoAddChange->isChecked());
          QVERIFY(dialog.txtStatusValue->text().isEmpty());
          QVERIFY(WindowRegistry::Instance().Contains(&dialog));
        },
        &caller);
    QVERIFY(!monitorRanInside);
    QVERIFY(monitor->isActive());
    QVERIFY(!WindowRegistry::Instance().Contains(&dialog));

    // A monitor cycle that was not running stays off.
    monitor->stop();
    SetSlaveAdress scan;
    // The second run starts with the timer stopped, which shows that the dialog restores the
    // earlier state and does not simply start the timer on closing.
    Run(
        scan, Mode::Scan, 5,
        [&] {
          QCOMPARE(scan.txtCurrentAddress->text(), QStringLiteral("5"));
          QVERIFY(!scan.txtCurrentAddress->isEnabled());
          QVERIFY(scan.txtNewAddress->text().isEmpty());
          QVERIFY(scan.txtNewAddress->isEnabled());
        },
        &caller);
    QVERIFY(!monitor->isActive());
    // Opening and closing the dialog in either mode sends no request.
    QCOMPARE(sent_, 0);
  }

  // In each row `fixed` is the address given to the dialog and `typed` goes into the box left
  // open. A status beginning with "/" is a language key; other texts are compared as they stand.
  void moduleAnswersShowInTheStatus_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("fixed");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("gsd");
    QTest::addColumn<bool>("pathOpen");
    QTest::addColumn<QString>("status");
    QTest::addColumn<uint>("color");
    QTest::addColumn<bool>("closed");
    const QString own = QString::fromLatin1(kSlaveGsd);
    const QString wrong = QString::fromLatin1(kWrongGsd);
    QTest::newRow("scan: station 3 moves to 20")
        << int(Mode::Scan) << 3 << "20" << own << true << "/OK" << uint(kGreen) << true;
    // The roles swap here: 3 is typed as the present address and the fixed 7 is the new one.
    QTest::newRow("bus view: station 3 takes its configured 7")
        << int(Mode::BusView) << 7 << "3" << own << true << "/OK" << uint(kGreen) << true;
    // The demo bus has stations 3 to 6, so nothing answers at 50.
    QTest::newRow("no station answers") << int(Mode::BusView) << 7 << "50" << own << true << "Failure(NR)" << uint(kRed)
                                        << false;
    QTest::newRow("another device type") << int(Mode::BusView) << 7 << "3" << wrong << true << "Failure(NA)"
                                         << uint(kRed) << false;
    // Station 3 is asked to take 4, which another station of the demo bus already has.
    QTest::newRow("address taken") << int(Mode::BusView) << 4 << "3" << own << true << "Failure(RS)" << uint(kRed)
                                   << false;
    QTest::newRow("no path to the module")
        << int(Mode::BusView) << 7 << "3" << own << false << "/Fault" << uint(kRed) << false;
  }
  void moduleAnswersShowInTheStatus() {
    QFETCH(int, mode);
    QFETCH(int, fixed);
    QFETCH(QString, typed);
    QFETCH(QString, gsd);
    QFETCH(bool, pathOpen);
    QFETCH(QString, status);
    QFETCH(uint, color);
    QFETCH(bool, closed);
    // Closes the path that init opened. The request is still counted in sent_, because the
    // override sees the call by name whatever its result.
    if (!pathOpen) PbCore::Instance().PBCORE_EndInit();
    const QString expected = status.startsWith(QLatin1Char('/')) ? Text(status.toLatin1().constData()) : status;
    // Answers the question that follows a successful change. The failing rows ask nothing, which
    // the empty list of shown boxes confirms below.
    Boxes().answers = {MsgAnsYes};
    SetSlaveAdress dialog;
    bool closedBySend = false;
    QString shown;
    // Starts at a value that is neither kRed nor kGreen, so a colour that was not read cannot
    // pass.
    uint32_t shownColor = 1;
    Run(
        dialog, Mode(mode), static_cast<int16_t>(fixed),
        [&] {
          // Types into the box that the mode leaves enabled.
          Type(Mode(mode) == Mode::Scan ? dialog.txtNewAddress : dialog.txtCurrentAddress, typed);
          dialog.cmdSend->click();
          // Has to be read inside the steps: Run closes a dialog that is still open, so afterwards
          // both outcomes would look alike.
          closedBySend = !dialog.isVisible();
          shown = dialog.txtStatusValue->text();
          shownColor = dialog.StatusColor();
        },
        nullptr, gsd);
    QCOMPARE(sent_, 1);
    QCOMPARE(shown, expected);
    QCOMPARE(shownColor, uint32_t(color));
    QCOMPARE(closedBySend, closed);
    if (closed) {
      // The resulting address is the typed one in scan mode (3 to 20 gives 20) and the fixed one
      // from the bus view (3 to 7 gives 7).
      const int wanted = Mode(mode) == Mode::Scan ? typed.toInt() : fixed;
      QCOMPARE(dialog.NewAddressForSlave, std::optional<int16_t>(int16_t(wanted)));
      QCOMPARE(Boxes().shown.size(), 1);
      QCOMPARE(Boxes().shown[0].text, Text("/Question/AddressChanged"));
      QCOMPARE(Boxes().shown[0].style, MsgYesNo | MsgQuestion);
    } else {
      // Without a successful change the result stays empty, so a caller can tell a failure from
      // any address.
      QVERIFY(!dialog.NewAddressForSlave.has_value());
      QVERIFY(Boxes().shown.isEmpty());
    }
  }

  void lockedAddressIsRefusedAfterAChange() {
    // No to the question keeps the dialog; the device now answers at 20 and,
    // with the lock box checked, refuses a further change.
    Boxes().answers = {MsgAnsNo};
    SetSlaveAdress dialog;
    QString second;
    uint32_t secondColor = 0;
    Run(dialog, Mode::Scan, 3, [&] {
      Type(dialog.txtNewAddress, QStringLiteral("20"));
      dialog.cmdSend->click();
      QVERIFY(dialog.isVisible());
      // After a change the dialog follows the device: 20 becomes the current address and the
      // new-address box is emptied for the next one.
      QCOMPARE(dialog.txtCurrentAddress->text(), QStringLiteral("20"));
      QVERIFY(dialog.txtNewAddress->text().isEmpty());
      Type(dialog.txtNewAddress, QStringLiteral("21"));
      dialog.cmdSend->click();
      second = dialog.txtStatusValue->text();
      secondColor = dialog.StatusColor();
    });
    // The second request did go out, so the refusal is the module's answer and not a check made by
    // the dialog.
    QCOMPARE(sent_, 2);
    // The result keeps the last change that succeeded, 20, and not the refused 21.
    QCOMPARE(dialog.NewAddressForSlave, std::optional<int16_t>(20));
    QCOMPARE(second, QStringLiteral("Failure(RR)"));
    // The "OK" of the change before was green; a refusal is never shown in
    // the colour of success.
    QCOMPARE(secondColor, kRed);
  }

  void emptyBoxSendsNothing() {
    SetSlaveAdress dialog;
    QString later;
    uint32_t laterColor = 0;
    Run(dialog, Mode::BusView, 7, [&] {
      // In this mode the current address is the empty box, so there is no station to address.
      dialog.cmdSend->click();
      QCOMPARE(dialog.txtStatusValue->text(), Text("/Fault"));
      QCOMPARE(dialog.StatusColor(), kRed);
      QCOMPARE(Boxes().shown.size(), 1);
      QCOMPARE(Boxes().shown[0].text, Text("/Error/ErrSSANoNewAddrSet"));
      QCOMPARE(Boxes().shown[0].title, Text("/Error/ErrSSANoChange"));
      // The red status and the message come from the dialog's own check; no request has gone out
      // so far.
      QCOMPARE(sent_, 0);
      // The same dialog must recover: with 50 typed, one request is sent and its answer, no
      // station, replaces the earlier status.
      Type(dialog.txtCurrentAddress, QStringLiteral("50"));
      dialog.cmdSend->click();
      later = dialog.txtStatusValue->text();
      laterColor = dialog.StatusColor();
    });
    QCOMPARE(sent_, 1);
    QCOMPARE(later, QStringLiteral("Failure(NR)"));
    QCOMPARE(laterColor, kRed);
  }

  void addressesInUseAreRefusedInScanMode() {
    SetSlaveAdress dialog;
    // The master is at 1; the scan found stations at 0 (a placeholder), 3 and 5.
    Run(dialog, Mode::Scan, 3,
        [&] {
          // 1 is the master and is not in the list passed to Run, so it has to be refused on its
          // own account. 0, 5 and 3 come from the list, 3 being the station's present address.
          for (const char* taken : {"1", "0", "5", "3"}) {
            // Emptied for each address, so that the count of 1 below belongs to this attempt.
            Boxes().shown.clear();
            Type(dialog.txtNewAddress, QLatin1String(taken));
            dialog.cmdSend->click();
            QCOMPARE(Boxes().shown.size(), 1);
            QCOMPARE(Boxes().shown[0].text, Text("/Question/AddressInUse"));
            QCOMPARE(Boxes().shown[0].title, Text("/Error/ErrorGeneral"));
            // The refusal comes before any request, so the status box has no answer to show.
            QVERIFY(dialog.txtStatusValue->text().isEmpty());
          }
        },
        nullptr, QString::fromLatin1(kSlaveGsd), {0, 3, 5});
    QCOMPARE(sent_, 0);
  }

  void addressesAbove126AreNeverSent() {
    SetSlaveAdress dialog;
    Run(dialog, Mode::BusView, 7, [&] {
      // Leaving the box with 127 tells why and keeps the focus there.
      dialog.txtCurrentAddress->setFocus();
      // 127 is the first value past the limit; 126 below is the last one accepted.
      Type(dialog.txtCurrentAddress, QStringLiteral("127"));
      // Moving the focus away triggers the check on leaving, and its message is already counted on
      // the next line.
      dialog.chkNoAddChange->setFocus();
      QCOMPARE(Boxes().shown.size(), 1);
      QCOMPARE(Boxes().shown[0].text, Text("/Error/ErrHighestAddr"));
      QCOMPARE(Boxes().shown[0].title, Text("/Error/ErrorGeneral"));
      // The focus may return only once events have been processed, so the test waits for it
      // instead of checking once.
      QTRY_VERIFY_WITH_TIMEOUT(dialog.txtCurrentAddress->hasFocus(), kPatience);
      QCOMPARE(dialog.txtCurrentAddress->text(), QStringLiteral("127"));
      // Send right after refuses without a second message.
      dialog.cmdSend->click();
      // click() presses the button without moving the focus, so it is Send's own check that holds
      // the request back here, not the check on leaving.
      QCOMPARE(Boxes().shown.size(), 1);
      // 126 passes.
      Type(dialog.txtCurrentAddress, QStringLiteral("126"));
      dialog.chkNoAddChange->setFocus();
      QCOMPARE(Boxes().shown.size(), 1);
      QVERIFY(dialog.chkNoAddChange->hasFocus());
    });
    QCOMPARE(sent_, 0);

    SetSlaveAdress scan;
    Run(scan, Mode::Scan, 3, [&] {
      // The list of shown boxes is shared by both dialogs and still holds the message for 127.
      Boxes().shown.clear();
      scan.txtNewAddress->setFocus();
      Type(scan.txtNewAddress, QStringLiteral("200"));
      // In the new address, Enter runs the range check at once, without the box being left first.
      QTest::keyClick(scan.txtNewAddress, Qt::Key_Return);
      QCOMPARE(Boxes().shown.size(), 1);
      QCOMPARE(Boxes().shown[0].text, Text("/Error/ErrHighestAddr"));
      // The new address is emptied; the focus stays.
      QVERIFY(scan.txtNewAddress->text().isEmpty());
      QVERIFY(scan.txtNewAddress->hasFocus());
      Type(scan.txtNewAddress, QStringLiteral("126"));
      QTest::keyClick(scan.txtNewAddress, Qt::Key_Return);
      QCOMPARE(Boxes().shown.size(), 1);
      // With a valid address, Enter moves on to Send; with 200 it kept the focus in the box.
      QVERIFY(scan.cmdSend->hasFocus());
    });
    QCOMPARE(sent_, 0);
  }

  // Send takes the keys of a focused button: Enter in the new address moves
  // on to Send and sends nothing; Enter there (main or keypad), like Space,
  // sends the request once.
  void theFocusedSendTakesEnter_data() {
    // Key and modifier are stored as int and cast back to their Qt types where the key is pressed.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
  }
  void theFocusedSendTakesEnter() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    // No to the question: the dialog stays for another change.
    Boxes().answers = {MsgAnsNo};
    SetSlaveAdress dialog;
    Run(dialog, Mode::Scan, 3, [&] {
      Type(dialog.txtNewAddress, QStringLiteral("20"));
      QTest::keyClick(dialog.txtNewAddress, Qt::Key_Return);
      QVERIFY(dialog.cmdSend->hasFocus());
      // Enter in the address box has only moved the focus so far.
      QCOMPARE(sent_, 0);
      QTest::keyClick(dialog.cmdSend, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
      // One press gives exactly one request; a key handled both by the button and by the dialog
      // would count 2 here.
      QCOMPARE(sent_, 1);
      QVERIFY(dialog.isVisible());
      QCOMPARE(dialog.txtStatusValue->text(), Text("/OK"));
      QCOMPARE(dialog.txtCurrentAddress->text(), QStringLiteral("20"));
    });
    // Counted again after Run, so a request sent while the dialog closes would show.
    QCOMPARE(sent_, 1);
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text, Text("/Question/AddressChanged"));
  }

  void keysAndPastesBringOnlyDigits() {
    SetSlaveAdress dialog;
    QClipboard* clipboard = QGuiApplication::clipboard();
    Run(dialog, Mode::BusView, 7, [&] {
      QLineEdit* box = dialog.txtCurrentAddress;
      Type(box, QStringLiteral("12"));
      QTest::keyClick(box, Qt::Key_A);
      QCOMPARE(Boxes().shown.size(), 1);
      QCOMPARE(Boxes().shown[0].text, Text("/Error/ErrorOnlyNumerical"));
      QCOMPARE(box->text(), QStringLiteral("12"));
      // A refused letter leaves the text selected, so the next digit typed replaces "12" as a
      // whole.
      QCOMPARE(box->selectedText(), QStringLiteral("12"));
      // A sign passes the key filter but never reaches the box.
      box->setCursorPosition(0);
      // With the caret at the start, the place where a sign would make a number negative, the
      // minus still leaves "12" unchanged.
      QTest::keyClick(box, Qt::Key_Minus);
      QCOMPARE(box->text(), QStringLiteral("12"));
      // Still the one message from the letter A: the minus is dropped without a word.
      QCOMPARE(Boxes().shown.size(), 1);

      // A foreign text is not pasted, as a typed letter is told, and the
      // clipboard keeps it.
      clipboard->setText(QStringLiteral("abc"));
      box->clear();
      QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
      QVERIFY(box->text().isEmpty());
      QCOMPARE(clipboard->text(), QStringLiteral("abc"));
      // The count runs on through the test: 1 for the typed letter, 2 after "abc", 3 after "1x",
      // and still 3 after the accepted "42".
      QCOMPARE(Boxes().shown.size(), 2);
      QCOMPARE(Boxes().shown[1].text, Text("/Error/ErrorOnlyNumerical"));
      clipboard->setText(QStringLiteral("1x"));
      QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
      // A mixed text is refused whole; the leading 1 is not picked out of "1x".
      QVERIFY(box->text().isEmpty());
      QCOMPARE(Boxes().shown.size(), 3);
      // Digits are.
      clipboard->setText(QStringLiteral("42"));
      QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
      QCOMPARE(box->text(), QStringLiteral("42"));
      QCOMPARE(clipboard->text(), QStringLiteral("42"));
      QCOMPARE(Boxes().shown.size(), 3);
    });
    // None of the typing or pasting sends a request.
    QCOMPARE(sent_, 0);
  }
};

QTEST_MAIN(SetSlaveAddressTest)
#include "test_setslaveaddress.moc"
