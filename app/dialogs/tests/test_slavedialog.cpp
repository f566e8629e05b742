// The slave properties dialog and the slave group dialog against the engine:
// loading, the address list, OK and Cancel, read-only and monitor mode, and
// the group assignment.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextDocument>
#include <QTimer>
#include <QtTest>

#include "CaptionTable.h"
#include "SlaveDialogFixture.h"
#include "dialogs/DialogEngine.h"
#include "dialogs/groups/SlaveGroupForm.h"
#include "dialogs/slave/PropertyDPSlave.h"
#include "dialogs/slave/SlaveAddressList.h"
#include "dialogs/slave/SlaveDpv1Page.h"
#include "dialogs/userprm/InPlaceListView.h"
#include "dialogs/userprm/UserPrmEditor.h"
#include "services/Conversions.h"
#include "services/Latin1TextGuard.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/Registry.h"
#include "services/WindowRegistry.h"

namespace {

// Addresses are parsed back from the row texts in row order, so a comparison with an expected list
// checks the sorting as well as the membership.
QList<int32_t> ListedAddresses(const QListWidget* list) {
  QList<int32_t> out;
  for (int i = 0; i < list->count(); ++i) out << AddressOfItem(list->item(i)->text());
  return out;
}

// A tool tip's text as Qt shows it: as rich text where it looks like markup.
QString ShownToolTip(const QString& tip) {
  // Text Qt would not take for markup comes back as it is. Otherwise it is rendered first, so a
  // tip set to the raw "<i>ZEP</i>" comes back as "ZEP" and fails the comparison, while a properly
  // escaped tip comes back with its tags readable.
  if (!Qt::mightBeRichText(tip)) return tip;
  QTextDocument document;
  document.setHtml(tip);
  return document.toPlainText();
}

// Both ends are included: Range(10, 125) gives 116 addresses. A start above the end gives an empty
// list.
QList<int32_t> Range(int from, int to) {
  QList<int32_t> out;
  for (int a = from; a <= to; ++a) out << a;
  return out;
}

// The list rows highlighted, as addresses.
QList<int32_t> HighlightedAddresses(const QListWidget* list) {
  // The selection is read apart from currentItem(), because a QListWidget can have one row current
  // and another one highlighted.
  QList<int32_t> out;
  for (const QListWidgetItem* item : list->selectedItems()) out << AddressOfItem(item->text());
  return out;
}

// Clicks the entry of an address as the user does, and lets the click end.
void ClickAddress(QListWidget* list, int32_t address) {
  for (int i = 0; i < list->count(); ++i) {
    if (AddressOfItem(list->item(i)->text()) != address) continue;
    // visualItemRect() is in viewport coordinates, so a row scrolled out of view would put the
    // click outside the viewport and miss the entry.
    list->scrollToItem(list->item(i));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(i)).center());
    // Handles what the click has queued, so that the caller checks the list in its settled state.
    QCoreApplication::processEvents();
    return;
  }
  // QFAIL marks the test as failed but returns from this helper alone; the calling test runs on.
  QFAIL("address not offered");
}

// Makes a row current from code, without any mouse event, so the dialog sees just the change of
// the current row. ClickAddress is the one to use where press and release matter. Choosing the row
// that is already current triggers nothing.
void Select(QListWidget* list, int32_t address) {
  for (int i = 0; i < list->count(); ++i) {
    if (AddressOfItem(list->item(i)->text()) == address) {
      list->setCurrentRow(i);
      return;
    }
  }
  QFAIL("address not offered");
}

// The dialog of the IO station at 3 of master system 1, shown and active.
void ShowActiveForIoStation(PropertyDPSlave& dlg, RecordingHost& host) {
  dlg.GetDataFromMainForm(QString::fromLatin1(kIoGsd), 3, 1, 2, &host, true);
  dlg.show();
  // Keyboard focus, which the tests using this helper rely on, needs an active window. A failing
  // QVERIFY leaves just this helper, so a caller has to ask QTest::currentTestFailed() before it
  // goes on.
  dlg.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&dlg));
}

}  // namespace

// Runs the two dialogs against a real engine project that init() builds anew for each test and
// each data row. Tests load a dialog through GetDataFromMainForm, work its widgets, then read the
// result back from the engine, from the calls the RecordingHost noted and from the scripted
// message boxes. WriteSlaveProperty takes no address and writes to the engine's current slave, so
// PBCORE_SetActiveSlave has to come before it.
class TestSlaveDialog : public QObject {
  Q_OBJECT

 private slots:
  // The project the tests count on: master system 1 with its master at address 2 and slaves at 3,
  // 5, 8 and 9. Expected address lists and the choice of free addresses such as 6, 7 and 12 follow
  // from these numbers.
  void init() {
    fx = std::make_unique<SlaveDialogFixture>();
    QVERIFY(fx->main != nullptr);
    SlaveDialogFixture::AddMaster(1, 2);
    SlaveDialogFixture::AddSlave(1, 3, kIoGsd, QStringLiteral("Conveyor IO"));
    SlaveDialogFixture::AddSlave(1, 5, kIoGsd, QStringLiteral("Press IO"));
    SlaveDialogFixture::AddSlave(1, 8, kEncoderGsd, QStringLiteral("Lift encoder"));
    SlaveDialogFixture::AddSlave(1, 9, kDriveGsd, QStringLiteral("Main drive"));
    PbCore::Instance().PBCORE_Project_Changed();
  }
  // Runs after a failed test too. The opener is static and outlives the test that set it, and one
  // of the lambdas captures a local by reference, so a later call through it would reach a dead
  // variable.
  void cleanup() {
    PropertyDPSlave::SetGroupDialogOpenerForTests(nullptr);
    fx.reset();
  }

  // The number is right-aligned to eight characters behind a tab. That makes text order equal to
  // numeric order: at the first difference a space sorts before a digit, so 9 comes before 10,
  // where the bare texts "9" and "10" would sort the other way round.
  void addressItemsKeepNumericOrder() {
    QCOMPARE(AddressItemText(7), QStringLiteral("\t       7"));
    QCOMPARE(AddressItemText(42), QStringLiteral("\t      42"));
    QCOMPARE(AddressItemText(125), QStringLiteral("\t     125"));
    QVERIFY(AddressItemText(9) < AddressItemText(10));
    QCOMPARE(AddressOfItem(AddressItemText(42)), 42);
  }

  // The answer is a list of taken addresses separated by "@", the master's first. With hot standby
  // the address just below the master's is taken as well: for "2@3@5" that is 2 - 1 = 1. A master
  // at 0 has no address below it, so nothing is added, and an empty answer leaves the whole range
  // 0 to 125 free.
  void freeAddresses_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("hotStandby");
    QTest::addColumn<QList<int32_t>>("missing");
    QTest::newRow("master 2, slaves 3 5") << "2@3@5" << false << QList<int32_t>{2, 3, 5};
    QTest::newRow("hot standby keeps 1") << "2@3@5" << true << QList<int32_t>{1, 2, 3, 5};
    QTest::newRow("hot standby at 0") << "0@3" << true << QList<int32_t>{0, 3};
    QTest::newRow("no master address") << "" << true << QList<int32_t>{};
    QTest::newRow("126 and beyond mark nothing") << "2@126@200" << false << QList<int32_t>{2};
  }
  void freeAddresses() {
    QFETCH(QString, answer);
    QFETCH(bool, hotStandby);
    QFETCH(QList<int32_t>, missing);
    QList<int32_t> expected;
    // Builds the expected list as the ascending rest of 0 to 125, so the order of the result is
    // checked too.
    for (int32_t a : Range(0, 125)) {
      if (!missing.contains(a)) expected << a;
    }
    QCOMPARE(FreeSlaveAddresses(answer, hotStandby), expected);
  }

  // Each caption shows the text of its own key, the user parameters' too.
  void captionsAreTheirOwnKeys() {
    RecordingHost host;
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 5) >= 0);
    PropertyDPSlave dlg;
    dlg.GetDataFromMainForm(QString::fromLatin1(kIoGsd), 5, 1, 4, &host, true);
    // Each pair ties a widget's object name to the key of its text. The mismatches are collected
    // and joined into one failure message, so a single run names each wrong caption instead of
    // stopping at the first.
    const QStringList wrong =
        CaptionMismatches(&dlg, {{"cmdOK", "/CmdOk"},
                                 {"cmdCancel", "/CmdCancel"},
                                 {"cmdHelp", "/CmdHelp"},
                                 {"lblGsdFile", "/SlaveProperty/LblGsdFile"},
                                 {"frmModule", "/SlaveProperty/FrmModule"},
                                 {"lblVendor", "/SlaveProperty/LblVendor"},
                                 {"lblFamilie", "/SlaveProperty/LblFamilie"},
                                 {"lblDpSlaveName", "/SlaveProperty/LblDpSlaveName"},
                                 {"lblDesignation", "/SlaveProperty/LblDesignation"},
                                 {"lblComment", "/SlaveProperty/LblComment"},
                                 {"lblProfibusAddressSlave", "/SlaveProperty/LblProfibusAddressSlave"},
                                 {"chkActivateSlave", "/SlaveProperty/ChkActivateSlave"},
                                 {"chkWatchdog", "/SlaveProperty/ChkWatchdog"},
                                 {"frmSyncFreeze", "/SlaveProperty/FrmSyncFreeze"},
                                 {"cmdGroupAssignment", "/SlaveProperty/LblProfibusGroup"},
                                 {"lblMaxBaudrate", "/SlaveProperty/LblMaxBaudrate"},
                                 {"lblModuleData", "/SlaveProperty/LblModuleData"},
                                 {"lblUserPrmData", "/SlaveProperty/LblUserPrmData"}});
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    // The column headings belong to a tree item and not to widgets of their own, so they are
    // compared apart from the table above.
    QTreeWidgetItem* header = dlg.UserPrm->SlavePropertyLV->headerItem();
    QCOMPARE(header->text(0), LngText("/SlaveProperty/Parameter"));
    QCOMPARE(header->text(1), LngText("/SlaveProperty/Value"));
    dlg.cmdCancel->click();
  }

  void loadsGeneralPage() {
    RecordingHost host;
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 5) >= 0);
    PropertyDPSlave dlg;
    dlg.GetDataFromMainForm(QString::fromLatin1(kIoGsd), 5, 1, 4, &host, true);
    QVERIFY(dlg.DataLoaded());
    QCOMPARE(dlg.txtDesignation->text(), QStringLiteral("Press IO"));
    // The leading space belongs to the check: the title is a caption, a space and then the
    // designation.
    QVERIFY(dlg.windowTitle().endsWith(QStringLiteral(" Press IO")));
    QCOMPARE(dlg.lblVendorNameVal->text(), QStringLiteral("ZEP Automation"));
    QCOMPARE(dlg.lblFamilieVal->text(), LngText("/MDIForm/IO"));
    QCOMPARE(dlg.lblDpSlaveNameVal->text(), QStringLiteral("ZIO 16DI/16DO compact"));
    QVERIFY(!dlg.lblMaxBaudrateValue->text().isEmpty());
    QCOMPARE(dlg.lblGsdFileVal->text(), QString::fromLatin1(kIoGsd));
    QVERIFY(dlg.chkSync->isChecked() && dlg.chkFreeze->isChecked());
    // SYNC and FREEZE are ticked but disabled: they report what the station's GSD file offers and
    // are not for the user to change.
    QVERIFY(!dlg.chkSync->isEnabled() && !dlg.chkFreeze->isEnabled());
    QVERIFY(dlg.cmdGroupAssignment->isEnabled());
    // Page 2 is the DP-V1 page, which a station without DP-V1 cannot open.
    QVERIFY(!dlg.PropertyDPSlaveTab->isTabEnabled(2));
    QCOMPARE(dlg.PropertyDPSlaveTab->currentIndex(), 0);
    // The master (2) and the other slaves are not offered; the own address is, selected.
    QList<int32_t> expected{0, 1, 4, 5, 6, 7};
    // Of the 126 addresses 0 to 125, four are held by others (2, 3, 8 and 9), which leaves 122:
    // the six written out above and the 116 from 10 to 125.
    expected << Range(10, 125);
    QCOMPARE(ListedAddresses(dlg.lstSlaveAddr), expected);
    QCOMPARE(AddressOfItem(dlg.lstSlaveAddr->currentItem()->text()), 5);
    // NewBusAddress() returns an int16_t, and the cast gives both sides of QCOMPARE the same type.
    QCOMPARE(dlg.NewBusAddress(), int16_t(5));
    // Eight flags joined by "@", one for each group; the dialog holds the set the slave had when
    // it was loaded.
    QCOMPARE(dlg.OldGroupIdent(), QStringLiteral("0@0@0@0@0@0@0@0"));

    // The DP-V1 drive enables its page; the encoder offers FREEZE only.
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 9) >= 0);
    PropertyDPSlave drive;
    drive.GetDataFromMainForm(QString::fromLatin1(kDriveGsd), 9, 1, 6, &host, true);
    QVERIFY(drive.IsDpv1Slave());
    QVERIFY(drive.PropertyDPSlaveTab->isTabEnabled(2));
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 8) >= 0);
    // Each dialog is loaded right after its own slave was made the current one, since the three
    // dialogs share one engine.
    PropertyDPSlave encoder;
    encoder.GetDataFromMainForm(QString::fromLatin1(kEncoderGsd), 8, 1, 5, &host, true);
    QVERIFY(!encoder.chkSync->isChecked() && encoder.chkFreeze->isChecked());
    // One of the two modes is enough: the encoder has FREEZE without SYNC, and its group button is
    // still enabled.
    QVERIFY(encoder.cmdGroupAssignment->isEnabled());
    QCOMPARE(encoder.lblFamilieVal->text(), LngText("/MDIForm/Encoder"));
  }

  void gsdNamesShowAsWritten() {
    // A GSD file whose vendor and model names look like markup.
    QVERIFY(PbCore::Instance().PBCORE_Install(QFINDTESTDATA("fixtures/ZEP0BF3.GSD")) >= 0);
    // Address 12 is not used by the project of init(), so the added station meets no clash.
    SlaveDialogFixture::AddSlave(1, 12, "ZEP0BF3.GSD", QStringLiteral("Marked"));
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 12) >= 0);
    RecordingHost host;
    PropertyDPSlave dlg;
    dlg.GetDataFromMainForm(QStringLiteral("ZEP0BF3.GSD"), 12, 1, 5, &host, true);
    const QString vendor = QStringLiteral("<i>ZEP</i>");
    const QString model = QStringLiteral("<u>ZTEST</u> markup");
    QCOMPARE(dlg.lblVendorNameVal->text(), vendor);
    QCOMPARE(dlg.lblDpSlaveNameVal->text(), model);
    // A QLabel's default format guesses from the text whether it is markup and would swallow the
    // tags. The plain format is checked directly and again by its effect on the width.
    for (QLabel* label : {dlg.lblVendorNameVal, dlg.lblDpSlaveNameVal, dlg.lblGsdFileVal}) {
      QCOMPARE(label->textFormat(), Qt::PlainText);
      // Every character takes its room: no tag is hidden.
      QVERIFY(label->sizeHint().width() >= label->fontMetrics().horizontalAdvance(label->text()));
    }
    // The tool tips show the whole names as written.
    QCOMPARE(ShownToolTip(dlg.lblVendorNameVal->toolTip()), vendor);
    QCOMPARE(ShownToolTip(dlg.lblDpSlaveNameVal->toolTip()), model);
  }

  // The identity labels keep the dialog's cut of a long name, show that cut
  // whole (its "..." included) and the whole name on hover.
  void identityLabelsShowTheirCutWhole() {
    // A second device is made from the fixture file in memory: a longer vendor name for the cut,
    // and another ident number so that it differs from the device of the original file. The new
    // file name carries the changed number as well.
    QFile marked(QFINDTESTDATA("fixtures/ZEP0BF3.GSD"));
    QVERIFY(marked.open(QIODevice::ReadOnly));
    QByteArray gsd = marked.readAll();
    gsd.replace("<i>ZEP</i>", "ZEP <b>Automation</b> Systems");
    gsd.replace("0x0BF3", "0x0BF4");
    // The changed file goes to the fixture's own folder and is installed from there; the test data
    // stays untouched.
    fx->fx->folder.Write(QStringLiteral("ZEP0BF4.GSD"), gsd);
    QVERIFY(PbCore::Instance().PBCORE_Install(fx->fx->folder.Path() + QStringLiteral("/ZEP0BF4.GSD")) >= 0);
    SlaveDialogFixture::AddSlave(1, 12, "ZEP0BF4.GSD", QStringLiteral("Marked"));
    RecordingHost host;
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 12) >= 0);
    PropertyDPSlave marker;
    marker.GetDataFromMainForm(QStringLiteral("ZEP0BF4.GSD"), 12, 1, 5, &host, true);
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 5) >= 0);
    PropertyDPSlave io;
    io.GetDataFromMainForm(QString::fromLatin1(kIoGsd), 5, 1, 4, &host, true);

    // The table holds pointers to labels of both dialogs, so these have to stay alive until the
    // loop is done.
    const struct {
      QLabel* label;
      // The first is the label's text, the second the tool tip's; they are equal where nothing was
      // cut. The vendor name of 29 characters shows its first 19 and "...", 22 in all, while the
      // model name of 21 characters stays whole.
      QString shown, whole;
    } cases[] = {
        {marker.lblVendorNameVal, QStringLiteral("ZEP <b>Automation</..."),
         QStringLiteral("ZEP <b>Automation</b> Systems")},
        {io.lblVendorNameVal, QStringLiteral("ZEP Automation"), QStringLiteral("ZEP Automation")},
        {io.lblDpSlaveNameVal, QStringLiteral("ZIO 16DI/16DO compact"), QStringLiteral("ZIO 16DI/16DO compact")},
    };
    // The values still start after their captions.
    QVERIFY(marker.lblVendor->x() + marker.lblVendor->sizeHint().width() < marker.lblVendorNameVal->x());
    // Compares the right end of the caption's text with the left edge of the value, so a value
    // label widened to the left over its caption would be noticed.
    QVERIFY(io.lblDpSlaveName->x() + io.lblDpSlaveName->sizeHint().width() < io.lblDpSlaveNameVal->x());
    for (const auto& c : cases) {
      QCOMPARE(c.label->text(), c.shown);
      // The whole cut text lies inside the label and inside the page around it.
      QVERIFY2(c.label->width() >= c.label->sizeHint().width(), qPrintable(c.shown));
      // A label can be wide enough for its text and still run past the edge of its page, which
      // would clip it, so the right end is measured against the parent.
      QVERIFY2(c.label->x() + c.label->sizeHint().width() <= c.label->parentWidget()->width(), qPrintable(c.shown));
      QCOMPARE(ShownToolTip(c.label->toolTip()), c.whole);
    }
  }

  // The master is at 2, so its hot-standby partner is at 1 and that address must not be offered.
  // CmdHotStandby stays at 1 for the second dialog, which shows that HotStandbyEnabled alone
  // decides whether that state counts.
  void hotStandbyKeepsPartnerAddress() {
    Globals().HotStandbyEnabled = true;
    Globals().CmdHotStandby = 1;
    RecordingHost host;
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 5) >= 0);
    PropertyDPSlave dlg;
    dlg.GetDataFromMainForm(QString::fromLatin1(kIoGsd), 5, 1, 4, &host, true);
    QVERIFY(!ListedAddresses(dlg.lstSlaveAddr).contains(1));
    QCOMPARE(host.hotStandby, int16_t(1));
    // Without the hot-standby functions the view's state is not used.
    Globals().HotStandbyEnabled = false;
    PropertyDPSlave again;
    again.GetDataFromMainForm(QString::fromLatin1(kIoGsd), 5, 1, 4, &host, true);
    QVERIFY(ListedAddresses(again.lstSlaveAddr).contains(1));
  }

  // Changes a text, a check box and the address in one go, then looks at the three places OK has
  // to reach: the engine's slave, the host's view and the status value.
  void okWritesAndMovesStation() {
    RecordingHost host;
    fx->fx->SetValue("Status", 0x1C, RegNumber);
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 3) >= 0);
    PropertyDPSlave dlg;
    dlg.GetDataFromMainForm(QString::fromLatin1(kIoGsd), 3, 1, 2, &host, true);
    dlg.show();
    // The "@" is there on purpose: it separates the fields of the engine's lists, and a
    // designation containing it still has to arrive in one piece.
    dlg.txtDesignation->setText(QStringLiteral("Conveyor@line 1 IO"));
    dlg.txtComentVal->setPlainText(QStringLiteral("first\nsecond"));
    dlg.chkWatchdog->setChecked(false);
    Select(dlg.lstSlaveAddr, 7);
    QCOMPARE(dlg.NewBusAddress(), int16_t(7));
    // Drops the calls made while loading and choosing, so the list below holds those of OK alone.
    host.calls.clear();
    dlg.cmdOK->click();

    // The station has moved and not been copied: nothing is left at the old address, and the
    // values are found at 7.
    QCOMPARE(SlaveDialogFixture::SlaveValue(1, 3, SLAVE_NAME), QStringLiteral("<no slave>"));
    QCOMPARE(SlaveDialogFixture::SlaveValue(1, 7, SLAVE_NAME), QStringLiteral("Conveyor@line 1 IO"));
    // The box separates lines by a single line feed, while the project gets CR LF.
    QCOMPARE(SlaveDialogFixture::SlaveValue(1, 7, SLAVE_COMMENT), QStringLiteral("first\r\nsecond"));
    QCOMPARE(SlaveDialogFixture::SlaveValue(1, 7, SLAVE_WDOGBIT), QStringLiteral("0"));
    // The order counts here. The new name and label already carry address 7 before the view is
    // told to move the station from 3, and the row texts follow for the row at 7. The extra
    // parentheses keep the commas of the braced list from splitting the macro's arguments.
    QCOMPARE(host.calls, (QStringList{QStringLiteral("Rename 2 7 Conveyor@line 1 IO"),
                                      QStringLiteral("Label (7) Conveyor@line 1 IO|(7) Conveyor@line 1 IO"),
                                      QStringLiteral("Move 3 7"), QStringLiteral("RowName 7 Conveyor@line 1 IO"),
                                      QStringLiteral("RowComment 7 first\r\nsecond")}));
    // From 0x1C to 0x19 bit 0x04 is cleared and bit 0x01 is set, while 0x08 and 0x10 stay as they
    // were.
    QCOMPARE(fx->fx->Status(), 0x19u);
    QVERIFY(!dlg.isVisible());
  }

  void okKeepsAddressWhenMoveRefused() {
    RecordingHost host;
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 3) >= 0);
    PropertyDPSlave dlg;
    dlg.GetDataFromMainForm(QString::fromLatin1(kIoGsd), 3, 1, 2, &host, true);
    Select(dlg.lstSlaveAddr, 7);
    dlg.txtDesignation->setText(QStringLiteral("A designation of thirty chars"));
    EngineTrace trace;
    // Lets the engine's move call answer -3; a negative result means refusal. The other engine
    // calls still work, so the texts are written although the address stays.
    trace.refusals[QStringLiteral("PBCORE_MoveSlave")] = -3;
    host.calls.clear();
    dlg.cmdOK->click();
    QCOMPARE(fx->fx->boxes->shown.size(), 1);
    QCOMPARE(fx->fx->boxes->shown[0].text, LngText("/Error/ErrChangeSlaveAddr"));
    // The host is told the old address 3, since that is where the station still is after the
    // refusal.
    QCOMPARE(host.calls[0], QStringLiteral("Rename 2 3 A designation of thirty chars"));
    // "(3) " and the name make 33 characters: the label shows 25 and "..".
    QCOMPARE(host.calls[1], QStringLiteral("Label (3) A designation of thir..|(3) A designation of thirty chars"));
    // Without a successful move the host must not hear of one, or its view would show the station
    // at 7 while the engine has it at 3.
    QVERIFY(!host.calls.join(QLatin1Char(';')).contains(QLatin1String("Move")));
  }

  // The designation and the comment refuse what the project cannot hold
  // while the user types, as the program's every text box does (the program
  // installs the guard at its start); OK writes what the boxes show.
  void charactersBeyondLatin1AreRefusedWhileTyping() {
    InstallLatin1TextGuard();
    RecordingHost host;
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 3) >= 0);
    PropertyDPSlave dlg;
    dlg.GetDataFromMainForm(QString::fromLatin1(kIoGsd), 3, 1, 2, &host, true);
    dlg.show();
    const QString designation = dlg.txtDesignation->text();
    dlg.txtDesignation->setFocus();
    // Puts the cursor at the end with nothing selected, so that typing appends and does not
    // replace the designation.
    dlg.txtDesignation->end(false);
    // Sends key presses that carry their text directly. One press can so bring a character such as
    // the emoji, which takes two UTF-16 units and has to be refused as a whole.
    const auto type = [](QWidget* box, const QStringList& keys) {
      for (const QString& key : keys) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
        QApplication::sendEvent(box, &press);
      }
    };
    // Of these five the space and "é" fit Latin-1; the other three are refused, each with a note
    // of its own.
    type(dlg.txtDesignation, {" ", "日", "本", "😀", "é"});
    QCOMPARE(dlg.txtDesignation->text(), designation + QStringLiteral(" é"));
    dlg.txtComentVal->clear();
    dlg.txtComentVal->setFocus();
    type(dlg.txtComentVal, {"A", "€", "ß"});
    QCOMPARE(dlg.txtComentVal->toPlainText(), QStringLiteral("Aß"));
    // Three notes come from the designation and one from the comment, whose "€" is outside Latin-1
    // while "ß" is inside: four in all.
    QCOMPARE(fx->fx->boxes->shown.size(), 4);
    for (const MessageBoxRequest& shown : fx->fx->boxes->shown) QCOMPARE(shown.text, LngText("/Error/ErrorOnlyLatin1"));

    dlg.cmdOK->click();
    QCOMPARE(SlaveDialogFixture::SlaveValue(1, 3, SLAVE_NAME), designation + QStringLiteral(" é"));
    QCOMPARE(SlaveDialogFixture::SlaveValue(1, 3, SLAVE_COMMENT), QStringLiteral("Aß"));
  }

  // A designation and a comment at the bound of a text of the project: the
  // boxes show them whole and take no more, by the keyboard as by a paste;
  // the caption names the slave by the designation's readable beginning.
  void textsAtTheBound() {
    // Running numbers make the text differ along its length, so a lost or shifted part shows in
    // the comparison. It is built past the bound and then cut to exactly PBCORE_TEXT_BOUND
    // characters.
    QString name;
    for (int i = 0; name.size() < PBCORE_TEXT_BOUND; ++i) name += QStringLiteral("Conveyor %1 ").arg(i);
    name.truncate(PBCORE_TEXT_BOUND);
    // Lines of the comment as the project keeps them, CR LF between them.
    QString comment;
    for (int i = 0; comment.size() < PBCORE_TEXT_BOUND; ++i)
      comment += QStringLiteral("Line %1 of the comment\r\n").arg(i);
    // Cut one short and closed with a full stop, the comment has exactly the bound's length and
    // ends in an ordinary character. The Backspace further down then removes that one character
    // and not a line break.
    comment.truncate(PBCORE_TEXT_BOUND - 1);
    comment += QLatin1Char('.');
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 3) >= 0);
    // Written straight to the engine, so the dialog meets texts of full length that did not pass
    // through its own boxes.
    QVERIFY(WriteSlaveProperty(SLAVE_NAME, name) >= 0);
    QVERIFY(WriteSlaveProperty(SLAVE_COMMENT, comment) >= 0);

    RecordingHost host;
    PropertyDPSlave dlg;
    ShowActiveForIoStation(dlg, host);
    // The helper's QVERIFY cannot end this function, and without an active window the key strokes
    // below would prove nothing.
    if (QTest::currentTestFailed()) return;
    QCOMPARE(dlg.windowTitle(), LngText("/SlaveProperty/SlaveProperties") + QLatin1Char(' ') + ReadableBeginning(name));
    QCOMPARE(dlg.txtDesignation->text(), name);
    // The box has one line feed for each break, so the expected text is converted on a copy;
    // replace() works in place, and the CR LF form is needed again at the end.
    QCOMPARE(dlg.txtComentVal->toPlainText(), QString(comment).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));

    // Typed and pasted, each box takes nothing more, and says so naming its
    // room.
    dlg.txtDesignation->setFocus();
    dlg.txtDesignation->end(false);
    QTest::keyClicks(dlg.txtDesignation, QStringLiteral("x"));
    QApplication::clipboard()->setText(QStringLiteral("y"));
    QTest::keyClick(dlg.txtDesignation, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(dlg.txtDesignation->text(), name);
    // One note for the typed letter and one for the paste.
    QCOMPARE(fx->fx->boxes->shown.size(), 2);
    for (const MessageBoxRequest& shown : fx->fx->boxes->shown)
      QCOMPARE(shown.text, LngText("/Error/ErrorTextTooLong").arg(PBCORE_TEXT_BOUND));
    fx->fx->boxes->shown.clear();

    dlg.txtComentVal->setFocus();
    dlg.txtComentVal->moveCursor(QTextCursor::End);
    QTest::keyClicks(dlg.txtComentVal, QStringLiteral("x"));
    // A line break is refused like a letter. The note for this box is a different text from the
    // designation's, since a break takes two characters, CR and LF, in the project.
    QTest::keyClick(dlg.txtComentVal, Qt::Key_Return);
    QTest::keyClick(dlg.txtComentVal, Qt::Key_V, Qt::ControlModifier);
    // Three attempts, three notes: the letter, the line break and the paste, which still finds the
    // "y" in the clipboard.
    QCOMPARE(fx->fx->boxes->shown.size(), 3);
    for (const MessageBoxRequest& shown : fx->fx->boxes->shown)
      QCOMPARE(shown.text, LngText("/Error/ErrorTextTooLongCrLf").arg(PBCORE_TEXT_BOUND));
    // The last character makes room for one.
    QTest::keyClick(dlg.txtComentVal, Qt::Key_Backspace);
    // After the Backspace the comment is one short of the bound, so this character fits exactly
    // and the number of notes stays at three.
    QTest::keyClicks(dlg.txtComentVal, QStringLiteral("!"));
    QCOMPARE(fx->fx->boxes->shown.size(), 3);

    dlg.cmdOK->click();
    QCOMPARE(SlaveDialogFixture::SlaveValue(1, 3, SLAVE_NAME), name);
    // Just the last character differs from what was loaded; the CR LF breaks are back although the
    // box held single line feeds.
    QCOMPARE(SlaveDialogFixture::SlaveValue(1, 3, SLAVE_COMMENT), comment.chopped(1) + QLatin1Char('!'));
  }

  // A comment at the bound whose 101 line breaks are bare line feeds (as a
  // file or a set call gives them): the box shows it whole, and Ctrl+End,
  // BackSpace, a letter and OK write it back with nothing lost but the
  // character deleted, every line feed as it was.
  void aCommentWithBareLineFeedsIsKeptWhole() {
    QString comment;
    for (int i = 0; i < 101; ++i) comment += QStringLiteral("Line %1 of the comment\n").arg(i);
    while (comment.size() < PBCORE_TEXT_BOUND) comment += QStringLiteral("and more ");
    // The length is exactly the bound with each break counted as one character. Counted as CR LF,
    // the 101 breaks would put the text 101 characters over it, and the box would have to cut or
    // refuse.
    comment.truncate(PBCORE_TEXT_BOUND);
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 3) >= 0);
    QVERIFY(WriteSlaveProperty(SLAVE_COMMENT, comment) >= 0);
    // Makes sure the engine itself keeps bare line feeds, so that a difference found at the end
    // comes from the dialog.
    QCOMPARE(SlaveDialogFixture::SlaveValue(1, 3, SLAVE_COMMENT), comment);

    RecordingHost host;
    PropertyDPSlave dlg;
    ShowActiveForIoStation(dlg, host);
    if (QTest::currentTestFailed()) return;
    QCOMPARE(dlg.txtComentVal->toPlainText(), comment);

    dlg.txtComentVal->setFocus();
    QTest::keyClick(dlg.txtComentVal, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(dlg.txtComentVal, Qt::Key_Backspace);
    QTest::keyClicks(dlg.txtComentVal, QStringLiteral("Q"));
    // Deleting one character and typing one returns to the bound without passing it, so no note
    // may appear.
    QVERIFY(fx->fx->boxes->shown.isEmpty());
    QTest::mouseClick(dlg.cmdOK, Qt::LeftButton);
    QVERIFY(fx->fx->boxes->shown.isEmpty());
    // The line feeds must come back bare here, whereas the comment in textsAtTheBound keeps its CR
    // LF: the dialog writes the kind of break it was given.
    QCOMPARE(SlaveDialogFixture::SlaveValue(1, 3, SLAVE_COMMENT), comment.chopped(1) + QLatin1Char('Q'));
  }

  // A press of another mouse button than the left one on Help, OK or Cancel
  // leaves the byte being edited in its editor, the focus with it and the
  // engine's bytes as they were.
  void otherMouseButtonsOnTheButtonsKeepTheByteEditor() {
    RecordingHost host;
    const QString bytesBefore = SlaveDialogFixture::UserPrmBytes(1, 3);
    PropertyDPSlave dlg;
    ShowActiveForIoStation(dlg, host);
    if (QTest::currentTestFailed()) return;
    // Page 1 holds the user parameters with their byte editor.
    dlg.PropertyDPSlaveTab->setCurrentIndex(1);
    // Byte 002 is the input delay's (0 to 2): "02" is 10 ms, which the
    // engine takes.
    QVERIFY(dlg.UserPrm->OpenByteEditor(1));
    QLineEdit* byte = dlg.UserPrm->UserPrmLVText;
    // With the old value selected, the typed digits replace it.
    byte->selectAll();
    QTest::keyClicks(byte, QStringLiteral("02"));
    // The text is read back from the editor, so the loop compares with what the box really holds
    // after the typing.
    const QString typed = byte->text();
    for (QPushButton* button : {dlg.cmdHelp, dlg.cmdOK, dlg.cmdCancel}) {
      for (const Qt::MouseButton mouse : {Qt::RightButton, Qt::MiddleButton}) {
        // The click goes to the window at the button's position and not to the button itself, so
        // Qt finds the target and deals with the focus as it does for a real mouse.
        QTest::mouseClick(dlg.windowHandle(), mouse, {}, button->mapTo(&dlg, button->rect().center()));
        QApplication::processEvents();
        QVERIFY2(dlg.UserPrm->ByteEditorShown(), qPrintable(button->objectName()));
        QCOMPARE(QApplication::focusWidget(), byte);
        QCOMPARE(byte->text(), typed);
        // The engine's bytes are unchanged, which shows that the edit was not committed on the
        // way, as it would be if the editor had lost the focus and closed.
        QCOMPARE(SlaveDialogFixture::UserPrmBytes(1, 3), bytesBefore);
      }
    }
    QVERIFY(dlg.isVisible());
    // Enter takes the byte the editor kept.
    QTest::keyClick(byte, Qt::Key_Return);
    QVERIFY(fx->fx->boxes->shown.isEmpty());
    // The list numbers its fields from zero, so section 1 is the second byte. The engine gives it
    // as three digits, "002" for the typed "02".
    QCOMPARE(SlaveDialogFixture::UserPrmBytes(1, 3).section(QLatin1Char('@'), 1, 1), QStringLiteral("002"));
    dlg.cmdCancel->click();
  }

  void cancelRestoresSlave() {
    RecordingHost host;
    // Taken before anything is changed; Cancel has to bring back exactly these bytes.
    const QString bytesBefore = SlaveDialogFixture::UserPrmBytes(1, 3);
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 3) >= 0);
    PropertyDPSlave dlg;
    dlg.GetDataFromMainForm(QString::fromLatin1(kIoGsd), 3, 1, 2, &host, true);
    dlg.show();
    // The group dialog writes at once; the parameter bytes too.
    PropertyDPSlave::SetGroupDialogOpenerForTests([](int16_t, const QString&, int16_t, int16_t, bool changeable) {
      QVERIFY(changeable);
      // Stands in for the user ticking groups 1 and 4. It writes to the engine's current slave, so
      // it also needs the dialog's slave to be the current one when the opener is called.
      QCOMPARE(WriteSlaveProperty(SLAVE_GROUP_IDENT, QStringLiteral("1@0@0@1@0@0@0@0")), 1);
    });
    dlg.cmdGroupAssignment->click();
    QVERIFY(PbCore::Instance().PBCORE_SetModuleUserPrmData(0, QStringLiteral("001@002@001")) >= 0);
    // The designation and the address are changed in the dialog alone, while groups and parameter
    // bytes are already in the engine. Cancel has to drop the first kind and write the second kind
    // back.
    dlg.txtDesignation->setText(QStringLiteral("changed"));
    Select(dlg.lstSlaveAddr, 7);
    // Escape takes the same way as the Cancel button.
    QTest::keyClick(&dlg, Qt::Key_Escape);

    QVERIFY(!dlg.isVisible());
    QCOMPARE(SlaveDialogFixture::SlaveValue(1, 3, SLAVE_NAME), QStringLiteral("Conveyor IO"));
    QCOMPARE(SlaveDialogFixture::SlaveValue(1, 3, SLAVE_GROUP_IDENT), QStringLiteral("0@0@0@0@0@0@0@0"));
    QCOMPARE(SlaveDialogFixture::UserPrmBytes(1, 3), bytesBefore);
    // The host's view must not have been renamed. The list is filtered because other calls may
    // rightly be in it.
    QVERIFY(host.calls.filter(QStringLiteral("Rename")).isEmpty());
  }

  // Cancel after a change of the groups alone (the group dialog writes at
  // once) puts the slave's groups back.
  void cancelTakesBackGroupsAlone() {
    RecordingHost host;
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 3) >= 0);
    // Starts from group 2 and not from an empty set, so that Cancel has to restore the slave's own
    // groups; a mere reset to zeros would fail.
    QCOMPARE(WriteSlaveProperty(SLAVE_GROUP_IDENT, QStringLiteral("0@1@0@0@0@0@0@0")), 1);
    const QString bytesBefore = SlaveDialogFixture::UserPrmBytes(1, 3);
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 3) >= 0);
    PropertyDPSlave dlg;
    dlg.GetDataFromMainForm(QString::fromLatin1(kIoGsd), 3, 1, 2, &host, true);
    dlg.show();
    PropertyDPSlave::SetGroupDialogOpenerForTests([](int16_t, const QString&, int16_t, int16_t, bool) {
      QCOMPARE(WriteSlaveProperty(SLAVE_GROUP_IDENT, QStringLiteral("1@0@0@1@0@0@0@0")), 1);
    });
    dlg.cmdGroupAssignment->click();
    // Confirms that the opener really changed the engine; without this the check after Cancel
    // could pass with nothing to take back.
    QCOMPARE(SlaveDialogFixture::SlaveValue(1, 3, SLAVE_GROUP_IDENT), QStringLiteral("1@0@0@1@0@0@0@0"));
    dlg.cmdCancel->click();
    QVERIFY(!dlg.isVisible());
    QCOMPARE(SlaveDialogFixture::SlaveValue(1, 3, SLAVE_GROUP_IDENT), QStringLiteral("0@1@0@0@0@0@0@0"));
    QCOMPARE(SlaveDialogFixture::UserPrmBytes(1, 3), bytesBefore);
  }

  void readOnlyAndMonitorModeWriteNothing() {
    // The loop variable serves twice. In the first pass the dialog is opened as not changeable
    // with monitor mode off; in the second it is opened as changeable with monitor mode on. Each
    // pass therefore shows that one of the two reasons alone is enough to lock the dialog.
    for (const bool monitor : {false, true}) {
      fx->main->MonitorModify = monitor;
      RecordingHost host;
      EngineTrace trace;
      QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 3) >= 0);
      PropertyDPSlave dlg;
      dlg.GetDataFromMainForm(QString::fromLatin1(kIoGsd), 3, 1, 2, &host, monitor);
      QVERIFY(dlg.ReadOnlyMode());
      QVERIFY(!dlg.txtDesignation->isEnabled() && !dlg.chkWatchdog->isEnabled());
      QCOMPARE(dlg.txtDesignation->palette().color(QPalette::Base), DesignColor(0x8000000F));
      // The list keeps the own address whatever is clicked; the address box
      // shows it and takes no typing.
      dlg.show();
      QCOMPARE(dlg.txtBusAddr->text(), QStringLiteral("3"));
      QVERIFY(dlg.txtBusAddr->isReadOnly());
      QCOMPARE(dlg.txtBusAddr->palette().color(QPalette::Base), DesignColor(0x8000000F));
      dlg.txtBusAddr->setFocus();
      dlg.txtBusAddr->selectAll();
      // A digit, a Backspace and Enter on the selected text: typing, deleting and confirming must
      // each leave the "3" in place.
      QTest::keyClicks(dlg.txtBusAddr, QStringLiteral("7"));
      QTest::keyClick(dlg.txtBusAddr, Qt::Key_Backspace);
      QTest::keyClick(dlg.txtBusAddr, Qt::Key_Return);
      QCOMPARE(dlg.txtBusAddr->text(), QStringLiteral("3"));
      // Moves the current row from code, past any block on mouse input; the dialog has to put it
      // back to 3 itself.
      Select(dlg.lstSlaveAddr, 7);
      QCOMPARE(AddressOfItem(dlg.lstSlaveAddr->currentItem()->text()), 3);
      QCOMPARE(dlg.NewBusAddress(), int16_t(3));
      // The group dialog opens read-only.
      bool groupChangeable = true;
      PropertyDPSlave::SetGroupDialogOpenerForTests(
          [&](int16_t, const QString&, int16_t, int16_t, bool changeable) { groupChangeable = changeable; });
      dlg.cmdGroupAssignment->click();
      QVERIFY(!groupChangeable);
      // setText() works on a disabled box too. OK so finds a text that differs from the engine's
      // and would write it if it were not held back by the mode.
      dlg.txtDesignation->setText(QStringLiteral("changed"));
      dlg.cmdOK->click();
      QCOMPARE(trace.Writes(), QStringList());
      // Looks just for calls that would change the host's view: renaming, labels, moves and row
      // texts.
      QCOMPARE(host.calls.filter(QRegularExpression(QStringLiteral("^(Rename|Label|Move|Row)"))), QStringList());

      // A second dialog is left by Cancel, since restoring the slave would be a write as well.
      PropertyDPSlave again;
      again.GetDataFromMainForm(QString::fromLatin1(kIoGsd), 3, 1, 2, &host, monitor);
      again.cmdCancel->click();
      QCOMPARE(trace.Writes(), QStringList());
    }
    fx->main->MonitorModify = false;
    QCOMPARE(SlaveDialogFixture::SlaveValue(1, 3, SLAVE_NAME), QStringLiteral("Conveyor IO"));
  }

  // Monitor mode: the bus view's cycle reads every station's diagnosis while
  // the dialog is open, and each read makes that station the engine's current
  // slave. The DP-V1 page and the group dialog still show the dialog's own
  // slave, and the group dialog's Cancel writes its set back to that slave
  // alone.
  void monitorCycleLeavesThePagesOnTheirSlave() {
    // Three different sets, one for each slave, so that a set shown for or written to the wrong
    // slave can be told from the right one.
    const QMap<int32_t, QString> groups{{3, QStringLiteral("0@1@0@0@0@0@0@0")},
                                        {5, QStringLiteral("0@0@0@0@0@0@1@0")},
                                        {9, QStringLiteral("1@0@1@0@0@0@0@0")}};
    for (auto it = groups.begin(); it != groups.end(); ++it) {
      QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, it.key()) >= 0);
      QCOMPARE(WriteSlaveProperty(SLAVE_GROUP_IDENT, it.value()), 1);
    }
    // A precondition of the test: slaves 9 and 3 differ in this value, so the tick on the page
    // tells which of them was read.
    QCOMPARE(SlaveDialogFixture::SlaveValue(1, 9, SLAVE_DPV1_ACTIVATE), QStringLiteral("1"));
    QCOMPARE(SlaveDialogFixture::SlaveValue(1, 3, SLAVE_DPV1_ACTIVATE), QStringLiteral("0"));
    fx->main->MonitorModify = true;
    RecordingHost host;
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 9) >= 0);
    PropertyDPSlave dlg;
    dlg.GetDataFromMainForm(QString::fromLatin1(kDriveGsd), 9, 1, 2, &host, false);
    dlg.show();

    // Makes slave 3 current just before the DP-V1 page is opened. A page reading the current slave
    // would show the box unticked.
    SlaveDialogFixture::PollDiagnosis(3);
    dlg.PropertyDPSlaveTab->setCurrentIndex(2);
    QVERIFY(dlg.Dpv1->chkActivateDPV1->isChecked());
    dlg.PropertyDPSlaveTab->setCurrentIndex(0);

    QStringList shown;
    // The click on the group button does not return until the group dialog is closed, so this has
    // to be queued beforehand; it runs in that dialog's own event loop, looks at the ticks and
    // closes it.
    QTimer::singleShot(0, &dlg, [&shown] {
      const QList<SlaveGroupForm*> forms = WindowRegistry::Instance().OfType<SlaveGroupForm>();
      // If no form is open, the list of shown sets stays empty and the comparison after the click
      // fails, so a missing dialog is noticed.
      if (forms.isEmpty()) return;
      QList<bool> ticks;
      for (const QCheckBox* box : forms.front()->chkG) ticks << box->isChecked();
      shown << JoinFlags(ticks);
      // Slave 5 becomes current right before Cancel. A write-back to the current slave would put
      // the groups of 9 onto 5.
      SlaveDialogFixture::PollDiagnosis(5);
      forms.front()->cmdCancel->click();
    });
    SlaveDialogFixture::PollDiagnosis(3);
    dlg.cmdGroupAssignment->click();
    QCOMPARE(shown, QStringList{groups[9]});
    SlaveDialogFixture::PollDiagnosis(5);
    dlg.cmdCancel->click();
    fx->main->MonitorModify = false;
    // The slaves 3 and 5 are checked along with 9, because a misdirected write would show there
    // and not at 9.
    for (auto it = groups.begin(); it != groups.end(); ++it)
      QCOMPARE(SlaveDialogFixture::SlaveValue(1, it.key(), SLAVE_GROUP_IDENT), it.value());
  }

  // An address another master system of the bus holds is refused with one
  // note, whatever its box answers; the choice goes back.
  void addressClashWithAnotherMasterSystem_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("OK") << int(MsgAnsOk);
    QTest::newRow("Cancel") << int(MsgAnsCancel);
  }
  void addressClashWithAnotherMasterSystem() {
    QFETCH(int, answer);
    // A second master system on the same bus, the project on MultiMasterDP.
    SlaveDialogFixture::AddMaster(2, 20);
    // Address 11 is free in master system 1, so the list offers it; the clash is found on choosing
    // it.
    SlaveDialogFixture::AddSlave(2, 11, kIoGsd, QStringLiteral("Other IO"));
    QCOMPARE(
        PbCore::Instance().PBCORE_GetSetMasterProperty(1, PBMASTER_PROFILE, PBCORE_PROPERTY_SET, QStringLiteral("2")),
        1);
    RecordingHost host;
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 3) >= 0);
    PropertyDPSlave dlg;
    dlg.GetDataFromMainForm(QString::fromLatin1(kIoGsd), 3, 1, 2, &host, true);
    // An accepted choice first, so that the refusal has to go back to 6, the last choice, and not
    // to 3, the address the station was loaded with.
    Select(dlg.lstSlaveAddr, 6);
    ScriptedMessageBoxes* boxes = fx->fx->boxes;
    boxes->shown.clear();
    for (int attempt = 1; attempt <= 2; ++attempt) {
      // Scripts the answer for the next box; it is set anew on each attempt.
      boxes->answers = {answer};
      Select(dlg.lstSlaveAddr, 11);
      // Refused again on the second try, not let through as checked.
      QCOMPARE(boxes->shown.size(), attempt);
      QCOMPARE(boxes->shown.back().text, LngText("/Error/ErrMultipleNodeAddress2"));
      QCOMPARE(boxes->shown.back().title, LngText("/Error/Information"));
      QCOMPARE(boxes->shown.back().style, int(MsgInformation));
      QCOMPARE(AddressOfItem(dlg.lstSlaveAddr->currentItem()->text()), 6);
      QCOMPARE(dlg.NewBusAddress(), int16_t(6));
      QCOMPARE(dlg.txtBusAddr->text(), QStringLiteral("6"));
    }
    // Clicking on without a clash says nothing.
    Select(dlg.lstSlaveAddr, 12);
    // Still the two notes of the refused attempts.
    QCOMPARE(boxes->shown.size(), 2);
    QCOMPARE(dlg.NewBusAddress(), int16_t(12));
  }

  // A click the dialog refuses during the press: the list ends with the kept
  // address current and highlighted, not with the clicked one looking taken.
  void refusedAddressClickShowsTheKeptAddress_data() {
    // The first row is refused for the address itself, the other two for the mode of the dialog.
    // The outcome in the list must be the same in the three cases.
    QTest::addColumn<bool>("changeable");
    QTest::addColumn<bool>("monitor");
    QTest::newRow("an address another master system holds") << true << false;
    QTest::newRow("read-only") << false << false;
    QTest::newRow("monitor mode") << true << true;
  }
  void refusedAddressClickShowsTheKeptAddress() {
    QFETCH(bool, changeable);
    QFETCH(bool, monitor);
    SlaveDialogFixture::AddMaster(2, 20);
    SlaveDialogFixture::AddSlave(2, 11, kIoGsd, QStringLiteral("Other IO"));
    QCOMPARE(
        PbCore::Instance().PBCORE_GetSetMasterProperty(1, PBMASTER_PROFILE, PBCORE_PROPERTY_SET, QStringLiteral("2")),
        1);
    fx->main->MonitorModify = monitor;
    RecordingHost host;
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 3) >= 0);
    PropertyDPSlave dlg;
    dlg.GetDataFromMainForm(QString::fromLatin1(kIoGsd), 3, 1, 2, &host, changeable);
    dlg.show();
    // The click is aimed by the row's place on the screen, so the window has to be shown and laid
    // out first.
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    ScriptedMessageBoxes* boxes = fx->fx->boxes;
    boxes->shown.clear();
    boxes->answers = {MsgAnsCancel};
    // A real click is needed here: the dialog puts the choice back during the press, and the
    // list's own handling of the same press could still highlight the clicked row afterwards.
    ClickAddress(dlg.lstSlaveAddr, 11);
    // Switched off before the checks, since a failing QCOMPARE leaves the function at once.
    fx->main->MonitorModify = false;
    // Just the clash with the other master system is worth a note; the locked modes refuse without
    // one.
    QCOMPARE(boxes->shown.size(), changeable && !monitor ? 1 : 0);
    QCOMPARE(AddressOfItem(dlg.lstSlaveAddr->currentItem()->text()), 3);
    // Checked apart from the current row, as the two can part when the choice is set back in the
    // middle of a click.
    QCOMPARE(HighlightedAddresses(dlg.lstSlaveAddr), QList<int32_t>{3});
    QCOMPARE(dlg.NewBusAddress(), int16_t(3));
    QCOMPARE(dlg.txtBusAddr->text(), QStringLiteral("3"));
  }

  void typedAddressSelectsEntry() {
    RecordingHost host;
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 3) >= 0);
    PropertyDPSlave dlg;
    dlg.GetDataFromMainForm(QString::fromLatin1(kIoGsd), 3, 1, 2, &host, true);
    dlg.show();
    // The box shows the address the list has selected from the start.
    QCOMPARE(dlg.txtBusAddr->text(), QStringLiteral("3"));
    dlg.txtBusAddr->setFocus();
    // An address not offered (a taken one, not plain decimal, not a number)
    // keeps the choice, and the box shows it again.
    for (const char* typed : {"07", "5", "abc"}) {
      // Selecting the text first makes each entry replace the address shown. Enter then has the
      // dialog look for it in the list: "07" is refused although 7 is free, and 5 belongs to
      // another slave.
      dlg.txtBusAddr->selectAll();
      QTest::keyClicks(dlg.txtBusAddr, QString::fromLatin1(typed));
      QTest::keyClick(dlg.txtBusAddr, Qt::Key_Return);
      QCOMPARE(dlg.NewBusAddress(), int16_t(3));
      QCOMPARE(dlg.txtBusAddr->text(), QStringLiteral("3"));
    }
    dlg.txtBusAddr->selectAll();
    QTest::keyClicks(dlg.txtBusAddr, QStringLiteral("7"));
    QTest::keyClick(dlg.txtBusAddr, Qt::Key_Return);
    QCOMPARE(dlg.NewBusAddress(), int16_t(7));
    QCOMPARE(AddressOfItem(dlg.lstSlaveAddr->currentItem()->text()), 7);
    QCOMPARE(dlg.txtBusAddr->text(), QStringLiteral("7"));
    // A click in the list: the box follows.
    ClickAddress(dlg.lstSlaveAddr, 12);
    QCOMPARE(dlg.txtBusAddr->text(), QStringLiteral("12"));
  }

  void placementStaysOnScreen() {
    // The dialog is centred on the given rectangle: x = 1000 + (9000 - 9000) / 2 = 1000 and y =
    // 2000 + (8000 - 6000) / 2 = 3000.
    QCOMPARE(PropertyDPSlave::Placement(QRect(1000, 2000, 9000, 8000), QSize(9000, 6000), 30000), QPoint(1000, 3000));
    // Centring gives y = -5000 + (2000 - 6000) / 2 = -7000, above the screen, so it is held at 0.
    QCOMPARE(PropertyDPSlave::Placement(QRect(0, -5000, 2000, 2000), QSize(9000, 6000), 30000).y(), 0);
    // Centred at x = 25000 the dialog would end at 34000, beyond the width of 30000. It is moved
    // left to 30000 - 9000 - 100 = 20900, which leaves 100 free at the right.
    QCOMPARE(PropertyDPSlave::Placement(QRect(25000, 0, 9000, 8000), QSize(9000, 6000), 30000).x(), 20900);
  }

  void registersWhenShown() {
    RecordingHost host;
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 3) >= 0);
    // Created on the heap, so that it can be destroyed in the middle of the test and the registry
    // looked at afterwards.
    auto* dlg = new PropertyDPSlave;
    dlg->GetDataFromMainForm(QString::fromLatin1(kIoGsd), 3, 1, 2, &host, true);
    // Loading alone does not enter the dialog in the registry; showing it does, and destroying it
    // takes it out again.
    QVERIFY(!WindowRegistry::Instance().Contains(dlg));
    dlg->show();
    QCOMPARE(WindowRegistry::Instance().OfType<PropertyDPSlave>().size(), 1);
    QCOMPARE(QString::fromLatin1(dlg->metaObject()->className()), QStringLiteral("PropertyDPSlave"));
    delete dlg;
    QVERIFY(WindowRegistry::Instance().OfType<PropertyDPSlave>().isEmpty());
  }

  // ---- The slave group dialog ----

  void groupTicksRoundTrip() {
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 3) >= 0);
    QCOMPARE(WriteSlaveProperty(SLAVE_GROUP_IDENT, QStringLiteral("0@1@0@0@0@0@0@0")), 1);
    // Started after the groups were written, so it sees what Load does; filling the boxes must not
    // count as ticking them and write.
    EngineTrace trace;
    SlaveGroupForm form;
    form.Load(1, 3, QStringLiteral("A name of twenty-one"), 1, 1, true);
    QVERIFY(trace.Writes().isEmpty());
    QCOMPARE(form.lblSlave->text(), QStringLiteral("A name of twenty-one"));
    // The second flag of the set belongs to chkG[1]: group numbers start at 1, the array at 0.
    QVERIFY(form.chkG[1]->isChecked() && !form.chkG[0]->isChecked());
    QVERIFY(!form.chkS[0]->isEnabled() && !form.chkSync->isEnabled());
    form.show();
    // Clicks near the corner, where the box with the tick is. The middle of a wide check box can
    // lie beside its text, where a click does not count.
    QTest::mouseClick(form.chkG[4], Qt::LeftButton, {}, QPoint(5, 5));
    // The tick is in the engine at once, without an OK, which is why Cancel has something to take
    // back.
    QCOMPARE(SlaveDialogFixture::SlaveValue(1, 3, SLAVE_GROUP_IDENT), QStringLiteral("0@1@0@0@1@0@0@0"));
    QVERIFY(form.GroupWriteResult());
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 3) >= 0);
    form.cmdCancel->click();
    QCOMPARE(SlaveDialogFixture::SlaveValue(1, 3, SLAVE_GROUP_IDENT), QStringLiteral("0@1@0@0@0@0@0@0"));

    SlaveGroupForm longName;
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 3) >= 0);
    // The name has 21 characters, one more than the name above that is shown whole. The label
    // keeps the first 20 and adds "..", and the tool tip holds the full name.
    longName.Load(1, 3, QStringLiteral("A name of twenty-two!"), 1, 1, false);
    QCOMPARE(longName.lblSlave->text(), QStringLiteral("A name of twenty-two.."));
    QCOMPARE(longName.lblSlave->toolTip(), QStringLiteral("A name of twenty-two!"));
    QVERIFY(!longName.chkG[0]->isEnabled());
  }

  void refusedGroupUnticks() {
    // Group 1 is a SYNC group of the master; the encoder has no SYNC.
    QCOMPARE(PbCore::Instance().PBCORE_GetSetMasterProperty(1, PBMASTER_GROUP_SYNC, PBCORE_PROPERTY_SET,
                                                            QStringLiteral("1@0@0@0@0@0@0@0")),
             1);
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 8) >= 0);
    SlaveGroupForm form;
    // The 0 and the 1 tell the form that the station has no SYNC but has FREEZE.
    form.Load(1, 8, QStringLiteral("Lift encoder"), 0, 1, true);
    QVERIFY(form.chkS[0]->isChecked());
    form.show();
    ScriptedMessageBoxes* boxes = fx->fx->boxes;
    boxes->shown.clear();
    // The engine refuses this group, and the form has to take the tick back; a box left ticked
    // would show a group the slave does not have.
    QTest::mouseClick(form.chkG[0], Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!form.chkG[0]->isChecked());
    QVERIFY(!form.GroupWriteResult());
    QCOMPARE(boxes->shown.size(), 1);
    // The program's words, then the engine's reason.
    QCOMPARE(boxes->shown[0].text, LngText("/Error/ErrSlavePropGroup") +
                                       QStringLiteral("\r\rstation 8 \"Lift encoder\": group 1 is a sync group, and "
                                                      "the station's GSD file has no sync mode (ZEP0B13.GSD)"));
    QCOMPARE(boxes->shown[0].title, LngText("/Error/ErrGroupSyncFreeze"));
    QCOMPARE(SlaveDialogFixture::SlaveValue(1, 8, SLAVE_GROUP_IDENT), QStringLiteral("0@0@0@0@0@0@0@0"));
    // A group the master uses for neither is taken.
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 8) >= 0);
    // Group 3 is tried after the refusal to show that the form still works and that the refused
    // group is not written along with it.
    QTest::mouseClick(form.chkG[2], Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(form.chkG[2]->isChecked());
    QCOMPARE(SlaveDialogFixture::SlaveValue(1, 8, SLAVE_GROUP_IDENT), QStringLiteral("0@0@1@0@0@0@0@0"));
  }

 private:
  // Made in init() and destroyed in cleanup(). Its inner fx gives the tests the message boxes, the
  // stored values and the folder for files.
  std::unique_ptr<SlaveDialogFixture> fx;
};

// Supplies main() with the QApplication the widgets need. The generated moc code is included below
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestSlaveDialog)
#include "test_slavedialog.moc"
