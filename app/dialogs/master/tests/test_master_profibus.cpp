// The master properties dialog's Profibus and group pages: the station
// address list and the move, the bus profile and what it enables, hot
// standby with its host delay, sync and freeze groups, and the hot-standby
// state at opening.
#include <QApplication>
#include <QClipboard>
#include <QFile>

#include "MasterDialogFixture.h"
#include "dialogs/master/MasterHotStandby.h"

class MasterProfibusTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<MasterDialogFixture> fx;

  static int RowOf(PropertyDPMaster& d, int address) {
    for (int row = 0; row < d.lstMasterAddr->count(); ++row) {
      if (d.ProfibusPage().AddressAt(row) == address) return row;
    }
    return -1;
  }
  static QList<int> Offered(PropertyDPMaster& d) {
    QList<int> offered;
    for (int row = 0; row < d.lstMasterAddr->count(); ++row) offered.append(d.ProfibusPage().AddressAt(row));
    return offered;
  }
  static QList<int> Range(int from, int to) {
    QList<int> list;
    for (int a = from; a <= to; ++a) list.append(a);
    return list;
  }

 private slots:
  void initTestCase() { QApplication::setApplicationName(QStringLiteral("Trellan")); }
  void init() {
    fx = std::make_unique<MasterDialogFixture>();
    QVERIFY(fx->ready);
  }
  void cleanup() { fx.reset(); }

  // ---- Station address ----

  void offeredAddresses() {
    // A master at 5 with slaves at 3, 4 and 10.
    const QList<int> normal = Range(0, 2) + QList<int>{5} + Range(6, 9) + Range(11, 125);
    QCOMPARE(OfferedMasterAddresses({5, 3, 4, 10}, 5, false), normal);
    // As hot-standby master: never 0, never directly above another station;
    // its own address blocks nothing.
    const QList<int> hot = QList<int>{1, 2, 5} + Range(6, 9) + Range(12, 125);
    QCOMPARE(OfferedMasterAddresses({5, 3, 4, 10}, 5, true), hot);
    // A station at 126 blocks nothing beyond the table.
    QVERIFY(!OfferedMasterAddresses({5, 126}, 5, true).contains(126));
    QCOMPARE(AddressEntryText(5), QStringLiteral("\t       5"));
    QCOMPARE(AddressEntryText(100), QStringLiteral("\t     100"));
  }

  // Choosing an address moves the master in the engine at once; OK brings
  // the bus view along.
  void addressMoveRedrawsTheBusView() {
    MasterDialogFixture::AddMasterSystem(1, 3, {4, 10});
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_COMMENT, QStringLiteral("c")), 1);
    fx->view.rows[3] = {QStringLiteral("Ferrix master"), QStringLiteral("c")};
    PropertyDPMaster& d = fx->Open(1, 3);
    QCOMPARE(Offered(d), Range(0, 3) + Range(5, 9) + Range(11, 125));
    d.PropertiesDPMasterTab->setCurrentIndex(2);
    fx->calls.clear();
    d.lstMasterAddr->setCurrentRow(RowOf(d, 7));
    QCOMPARE(fx->CountOf("PBCORE_MoveMaster"), 1);
    QCOMPARE(d.MasterAddress, 7);
    QCOMPARE(d.MasterAddrListIndex, int16_t(RowOf(d, 7)));
    QCOMPARE(PbCore::Instance().PBCORE_GetPBAddresses(1, QString(PbCore::kCapacity, QLatin1Char(' '))), 1);
    QVERIFY(PbCore::Instance().TransferText().startsWith(QStringLiteral("7@")));
    QVERIFY(fx->view.log.isEmpty());
    // The same address again makes no engine call.
    d.lstMasterAddr->setCurrentRow(RowOf(d, 9));
    d.lstMasterAddr->setCurrentRow(RowOf(d, 7));
    fx->calls.clear();
    d.ProfibusPage().lstMasterAddr_Click();
    QCOMPARE(fx->calls.size(), 0);
    d.cmdOK->click();
    QCOMPARE(fx->view.masterAddress, 7);
    QVERIFY(fx->view.log.contains(QStringLiteral("row 3>7")));
    QCOMPARE(fx->view.rows[7].comment, QStringLiteral("c"));
    QVERIFY(fx->view.title.startsWith(QStringLiteral("(7) ")));
    QCOMPARE(fx->view.recordAddress, 7);
  }

  void typedAddress_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("address");
    QTest::newRow("offered") << "7" << 7;
    QTest::newRow("not offered") << "127" << 3;
    QTest::newRow("letters") << "abc" << 3;
    QTest::newRow("leading zero") << "07" << 3;
  }
  void typedAddress() {
    QFETCH(QString, typed);
    QFETCH(int, address);
    MasterDialogFixture::AddMasterSystem(1, 3, {});
    PropertyDPMaster& d = fx->Open(1, 3);
    d.PropertiesDPMasterTab->setCurrentIndex(2);
    // The box shows the address the list has selected from the start.
    QCOMPARE(d.txtBusAddr->text(), QStringLiteral("3"));
    d.txtBusAddr->setFocus();
    d.txtBusAddr->selectAll();
    QTest::keyClicks(d.txtBusAddr, typed);
    QTest::keyClick(d.txtBusAddr, Qt::Key_Return);
    // The box names the address chosen, as the slave dialog's does.
    QCOMPARE(d.txtBusAddr->text(), QString::number(address));
    QCOMPARE(d.ProfibusPage().AddressAt(d.lstMasterAddr->currentRow()), address);
    QVERIFY(fx->boxes->shown.isEmpty());
    // A click in the list: the box follows.
    d.lstMasterAddr->setCurrentRow(RowOf(d, 12));
    QCOMPARE(d.txtBusAddr->text(), QStringLiteral("12"));
    d.cmdCancel->click();
  }

  // On a shared bus another system's station at the address is refused with
  // one note, whatever its box answers; the master keeps its address.
  void sharedBusAddressRefused_data() {
    QTest::addColumn<int>("answer");
    QTest::newRow("OK") << int(MsgAnsOk);
    QTest::newRow("Cancel") << int(MsgAnsCancel);
  }
  void sharedBusAddressRefused() {
    QFETCH(int, answer);
    MasterDialogFixture::AddMasterSystem(1, 3, {});
    MasterDialogFixture::AddMasterSystem(2, 20, {21});
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_PROFILE, QStringLiteral("2")), 1);
    PropertyDPMaster& d = fx->Open(1, 3);
    d.PropertiesDPMasterTab->setCurrentIndex(2);
    fx->boxes->answers = {answer};
    fx->calls.clear();
    d.lstMasterAddr->setCurrentRow(RowOf(d, 21));
    QCOMPARE(fx->boxes->shown.size(), 1);
    QCOMPARE(fx->boxes->shown.front().text, LngText("/Error/ErrMultipleNodeAddress2"));
    QCOMPARE(fx->boxes->shown.front().title, LngText("/Error/Information"));
    QCOMPARE(fx->boxes->shown.front().style, int(MsgInformation));
    QCOMPARE(fx->CountOf("PBCORE_MoveMaster"), 0);
    QCOMPARE(d.ProfibusPage().AddressAt(d.lstMasterAddr->currentRow()), 3);
    QCOMPARE(d.MasterAddress, 3);
    d.cmdCancel->click();
  }

  // A click the dialog refuses during the press: the list ends with the kept
  // entry current and highlighted, not with the clicked one looking taken.
  void refusedClickShowsTheKeptEntry_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("baud rate a slave cannot take") << "baud" << false;
    QTest::newRow("read-only baud rate") << "baud" << true;
    QTest::newRow("read-only profile") << "profile" << true;
    QTest::newRow("Cancel on the shared address question") << "address" << false;
    QTest::newRow("read-only address") << "address" << true;
  }
  void refusedClickShowsTheKeptEntry() {
    QFETCH(QString, list);
    QFETCH(bool, readOnly);
    // A slave whose device description stops at 3 Mbit/s, on a bus shared
    // with a second master system.
    QFile shipped(BuiltProgramFolder() + QStringLiteral("/GSD/") + QLatin1String(kEncoderGsd));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QByteArray gsd = shipped.readAll();
    gsd.replace("6M_supp             = 1", "6M_supp             = 0");
    gsd.replace("12M_supp            = 1", "12M_supp            = 0");
    gsd.replace("0x0B13", "0x0B3F");
    fx->folder.Write(QStringLiteral("GSD/ZEP0B3F.GSD"), gsd);
    QVERIFY(PbCore::Instance().PBCORE_Install(fx->folder.Path() + QStringLiteral("/GSD/ZEP0B3F.GSD")) >= 0);
    MasterDialogFixture::AddMasterSystem(1, 3, {9}, {}, "ZEP0B3F.GSD");
    MasterDialogFixture::AddMasterSystem(2, 20, {21});
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_PROFILE, QStringLiteral("2")), 1);
    PropertyDPMaster& d = fx->Open(1, 3, readOnly ? 1 : -1);
    d.PropertiesDPMasterTab->setCurrentIndex(2);
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    fx->boxes->answers = {MsgAnsCancel, MsgAnsCancel};

    QListWidget* target = list == QLatin1String("baud")      ? d.lstBaudrate
                          : list == QLatin1String("profile") ? d.lstProfile
                                                             : d.lstMasterAddr;
    const int kept = target->currentRow();
    int clicked = -1;
    if (list == QLatin1String("baud")) {
      for (int row = 0; row < target->count(); ++row) {
        if (target->item(row)->text().trimmed() == QStringLiteral("12000 kBit/sec")) clicked = row;
      }
    } else if (list == QLatin1String("profile")) {
      clicked = kept == 0 ? 1 : 0;
    } else {
      clicked = RowOf(d, 21);
    }
    QVERIFY(kept >= 0 && clicked >= 0 && clicked != kept);
    target->scrollToItem(target->item(clicked));
    QTest::mouseClick(target->viewport(), Qt::LeftButton, {}, target->visualItemRect(target->item(clicked)).center());
    QCoreApplication::processEvents();
    QCOMPARE(fx->boxes->shown.isEmpty(), readOnly);
    QCOMPARE(target->currentRow(), kept);
    QCOMPARE(target->selectedItems(), QList<QListWidgetItem*>{target->item(kept)});
    d.cmdCancel->click();
  }

  // A click that Qt reads as "select nothing" (on the list's empty part, or
  // with Ctrl on the chosen entry) leaves the chosen entry highlighted: it is
  // still the one the dialog acts on and OK stores.
  void theChosenEntryStaysHighlighted_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("ctrl");
    QTest::newRow("baud rate, empty part") << "baud" << false;
    QTest::newRow("baud rate, Ctrl on the entry") << "baud" << true;
    QTest::newRow("profile, empty part") << "profile" << false;
    QTest::newRow("address, Ctrl on the entry") << "address" << true;
  }
  void theChosenEntryStaysHighlighted() {
    QFETCH(QString, list);
    QFETCH(bool, ctrl);
    MasterDialogFixture::AddMasterSystem(1, 3, {5});
    PropertyDPMaster& d = fx->Open(1, 3);
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    MasterDialogFixture::ClickTab(d, 2);
    QListWidget* target = list == QLatin1String("baud")      ? d.lstBaudrate
                          : list == QLatin1String("profile") ? d.lstProfile
                                                             : d.lstMasterAddr;
    const int chosen = list == QLatin1String("baud")      ? 4  // 500 kBit/sec
                       : list == QLatin1String("profile") ? DPFMSMaster
                                                          : RowOf(d, 8);
    MasterDialogFixture::ClickRow(target, chosen);
    QCOMPARE(target->currentRow(), chosen);
    QVERIFY2(fx->boxes->shown.isEmpty(), qPrintable(fx->BoxTexts().join(QLatin1Char('|'))));
    fx->calls.clear();
    if (ctrl) {
      QTest::mouseClick(target->viewport(), Qt::LeftButton, Qt::ControlModifier,
                        target->visualItemRect(target->item(chosen)).center());
    } else {
      target->scrollToBottom();
      const QRect last = target->visualItemRect(target->item(target->count() - 1));
      QVERIFY2(last.bottom() + 6 < target->viewport()->height(), "the list shows no empty part");
      QTest::mouseClick(target->viewport(), Qt::LeftButton, {}, QPoint(last.center().x(), last.bottom() + 4));
    }
    QCoreApplication::processEvents();
    QCOMPARE(target->currentRow(), chosen);
    QCOMPARE(target->selectedItems(), QList<QListWidgetItem*>{target->item(chosen)});
    QVERIFY(fx->Writes().isEmpty());
    QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    QVERIFY(!d.isVisible());
    if (list == QLatin1String("baud")) QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BAUD), QStringLiteral("4"));
    if (list == QLatin1String("profile")) QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_PROFILE), QStringLiteral("1"));
    if (list == QLatin1String("address")) QCOMPARE(fx->view.masterAddress, 8);
  }

  // ---- Bus profile ----

  // What each profile enables: the hot-standby box on the Profibus page and
  // the parameter boxes on the bus parameter page.
  void profileSwitchEnabling_data() {
    QTest::addColumn<int>("profile");
    QTest::addColumn<bool>("hotStandbyBox");
    QTest::addColumn<bool>("timing");
    QTest::addColumn<bool>("hsa");
    QTest::newRow("single master") << 0 << true << false << false;
    QTest::newRow("DP/FMS") << 1 << false << false << true;
    QTest::newRow("multi-master") << 2 << false << false << true;
    QTest::newRow("user defined") << 3 << true << true << true;
  }
  void profileSwitchEnabling() {
    QFETCH(int, profile);
    QFETCH(bool, hotStandbyBox);
    QFETCH(bool, timing);
    QFETCH(bool, hsa);
    Globals().HotStandbyEnabled = true;
    MasterDialogFixture::AddMasterSystem(1, 3, {});
    PropertyDPMaster& d = fx->Open(1, 3);
    d.PropertiesDPMasterTab->setCurrentIndex(2);
    d.lstProfile->setCurrentRow(profile);
    QCOMPARE(d.CurrentProfile, int16_t(profile));
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_PROFILE), QString::number(profile));
    QCOMPARE(d.CheckHotStandby->isEnabled(), hotStandbyBox);
    d.PropertiesDPMasterTab->setCurrentIndex(3);
    QCOMPARE(d.txtTslot->isEnabled(), timing);
    QCOMPARE(d.txtHSA->isEnabled(), hsa);
    if (profile == DPFMSMaster) QCOMPARE(d.txtHSA->text(), QStringLiteral("126"));
    d.cmdCancel->click();
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_PROFILE), QStringLiteral("0"));
  }

  // The multi-master question comes before anything is written: Cancel
  // leaves the master as it was.
  void multiMasterQuestionCancelled() {
    MasterDialogFixture::AddMasterSystem(1, 3, {});
    MasterDialogFixture::AddMasterSystem(2, 20, {});
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_PROFILE, QStringLiteral("1")), 1);
    const QString buspar = MasterDialogFixture::Get(1, PBMASTER_BUSPAR);
    PropertyDPMaster& d = fx->Open(1, 3);
    QCOMPARE(d.txtHSA->text(), QStringLiteral("126"));
    d.PropertiesDPMasterTab->setCurrentIndex(2);
    fx->calls.clear();
    fx->boxes->answers = {MsgAnsCancel};
    d.lstProfile->setCurrentRow(MultiMasterDP);
    QCOMPARE(fx->boxes->shown.size(), 1);
    QCOMPARE(fx->boxes->shown.front().text, LngText("/Error/MultiMasterDPSelectWarn"));
    QCOMPARE(d.GetSelectedProfile(), int16_t(DPFMSMaster));
    // The restore writes the kept profile again; nothing else was written.
    for (const MasterEngineCall& call : fx->Writes(PBMASTER_PROFILE)) QCOMPARE(call.text, QStringLiteral("1"));
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_PROFILE), QStringLiteral("1"));
    QCOMPARE(MasterDialogFixture::Get(2, PBMASTER_PROFILE), QStringLiteral("0"));
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BUSPAR).section(QLatin1Char('@'), 0, FieldHSA),
             buspar.section(QLatin1Char('@'), 0, FieldHSA));
    // Answered OK, both systems take the shared profile.
    fx->boxes->answers = {MsgAnsOk};
    d.lstProfile->setCurrentRow(MultiMasterDP);
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_PROFILE), QStringLiteral("2"));
    QCOMPARE(MasterDialogFixture::Get(2, PBMASTER_PROFILE), QStringLiteral("2"));
    d.cmdCancel->click();
  }

  // Taking the multi-master profile while the HSA box holds 126 makes the
  // master a single master first. When the engine then refuses the shared
  // profile, the master keeps the profile and the bus parameters it had
  // before the question, and the note says why.
  void aRefusedMultiMasterProfileLeavesTheMasterAsItWas_data() {
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("note");
    QTest::newRow("a hot-standby master beside it") << "hot standby"
                                                    << "/Error/ErrChangeProfile";
    QTest::newRow("the other master system's encoder lacks the rate") << "rate"
                                                                      << "/Error/ErrProfileRefused";
  }
  void aRefusedMultiMasterProfileLeavesTheMasterAsItWas() {
    QFETCH(QString, refusal);
    QFETCH(QString, note);
    MasterDialogFixture::AddMasterSystem(1, 3, {});
    // Master system 2 holds an encoder, whose file lacks 45.45 kbit/s.
    MasterDialogFixture::AddMasterSystem(2, 20, {9}, {}, kEncoderGsd);
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_PROFILE, QStringLiteral("1")), 1);
    if (refusal == QLatin1String("rate"))
      QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_BAUD, QStringLiteral("11")), 1);
    else
      QCOMPARE(MasterDialogFixture::Set(2, PBMASTER_HOT_STANDBY, QStringLiteral("1")), 1);
    const QString buspar = MasterDialogFixture::Get(1, PBMASTER_BUSPAR);
    PropertyDPMaster& d = fx->Open(1, 3);
    QCOMPARE(d.txtHSA->text(), QStringLiteral("126"));
    d.PropertiesDPMasterTab->setCurrentIndex(2);
    fx->boxes->answers = {MsgAnsOk, MsgAnsOk};

    d.lstProfile->setCurrentRow(MultiMasterDP);

    QCOMPARE(fx->boxes->shown.size(), 2);
    QCOMPARE(fx->boxes->shown[0].text, LngText("/Error/MultiMasterDPSelectWarn"));
    const QString told = fx->boxes->shown[1].text;
    QVERIFY2(told.startsWith(LngText(note.toLatin1().constData())), qPrintable(told));
    if (refusal == QLatin1String("rate")) QVERIFY2(told.contains(QLatin1String(kEncoderGsd)), qPrintable(told));
    QCOMPARE(d.GetSelectedProfile(), int16_t(DPFMSMaster));
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_PROFILE), QStringLiteral("1"));
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BUSPAR), buspar);
    QCOMPARE(MasterDialogFixture::Get(2, PBMASTER_PROFILE), QStringLiteral("0"));
    d.cmdCancel->click();
  }

  // Taking DP/FMS master: the seven timing boxes show the times the engine
  // holds for it (not the old profile's), and Recalculate keeps them so.
  void dpFmsProfileShowsTheEngineTimes() {
    MasterDialogFixture::AddMasterSystem(1, 3, {5});
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_PROFILE, QStringLiteral("3")), 1);
    // User-defined times far from any profile's.
    QStringList user = MasterDialogFixture::Get(1, PBMASTER_BUSPAR).split(QLatin1Char('@'));
    QVERIFY(user.size() >= kBusParFields);
    user[FieldTslot] = QStringLiteral("5000");
    user[FieldTsdrMin] = QStringLiteral("20");
    user[FieldTsdrMax] = QStringLiteral("100");
    user[FieldGap] = QStringLiteral("10");
    user[FieldRetryLimit] = QStringLiteral("3");
    QVERIFY(MasterDialogFixture::Set(1, PBMASTER_BUSPAR, user.join(QLatin1Char('@'))) >= 0);
    // What the engine holds for DP/FMS on a master system set up the same way.
    MasterDialogFixture::AddMasterSystem(2, 3, {5});
    QCOMPARE(MasterDialogFixture::Set(2, PBMASTER_PROFILE, QStringLiteral("1")), 1);
    const QStringList dpFms = MasterDialogFixture::Get(2, PBMASTER_BUSPAR).split(QLatin1Char('@'));
    QVERIFY(dpFms.size() >= kBusParFields);
    QVERIFY(dpFms[FieldTslot] != user[FieldTslot] && dpFms[FieldTsdrMin] != user[FieldTsdrMin]);

    PropertyDPMaster& d = fx->Open(1, 3);
    d.PropertiesDPMasterTab->setCurrentIndex(2);
    fx->boxes->answers = {MsgAnsOk};
    d.lstProfile->setCurrentRow(DPFMSMaster);
    QCOMPARE(d.GetSelectedProfile(), int16_t(DPFMSMaster));
    const auto boxesShow = [&d] {
      return QStringList{d.txtTslot->text(), d.txtTsdrMin->text(), d.txtTsdrMax->text(),   d.txtTqui->text(),
                         d.txtTset->text(),  d.txtGap->text(),     d.txtRetryLimit->text()};
    };
    const auto fields = [](const QStringList& f) {
      return QStringList{f[FieldTslot], f[FieldTsdrMin], f[FieldTsdrMax],   f[FieldTqui],
                         f[FieldTset],  f[FieldGap],     f[FieldRetryLimit]};
    };
    const QStringList held = MasterDialogFixture::Get(1, PBMASTER_BUSPAR).split(QLatin1Char('@'));
    QCOMPARE(fields(held), fields(dpFms));
    QCOMPARE(boxesShow(), fields(held));
    QCOMPARE(d.lblTid2Value->text(), d.txtTsdrMax->text());
    QCOMPARE(d.txtHSA->text(), QStringLiteral("126"));
    d.PropertiesDPMasterTab->setCurrentIndex(3);
    d.cmdRecalculate->click();
    QCOMPARE(boxesShow(), fields(dpFms));
    d.cmdCancel->click();
  }

  // Under DP/FMS the HSA is the user's: the opening shows the one the master
  // holds and writes none, and an OK after an edit elsewhere keeps it. Only
  // taking DP/FMS in place of another profile starts from 126.
  void theOpeningKeepsTheDpFmsHsa_data() {
    QTest::addColumn<QString>("hsa");
    QTest::newRow("10") << "10";
    QTest::newRow("5") << "5";
  }
  void theOpeningKeepsTheDpFmsHsa() {
    QFETCH(QString, hsa);
    MasterDialogFixture::AddMasterSystem(1, 3, {5});
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_PROFILE, QStringLiteral("1")), 1);
    QStringList fields = MasterDialogFixture::Get(1, PBMASTER_BUSPAR).split(QLatin1Char('@'));
    QVERIFY(fields.size() >= kBusParFields);
    fields[FieldHSA] = hsa;
    QVERIFY(MasterDialogFixture::Set(1, PBMASTER_BUSPAR, fields.join(QLatin1Char('@'))) >= 0);
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BUSPAR).section(QLatin1Char('@'), FieldHSA, FieldHSA), hsa);

    for (int opening = 0; opening < 2; ++opening) {
      fx->calls.clear();
      PropertyDPMaster& d = opening == 0 ? fx->Open(1, 3) : fx->Reopen(1, 3);
      d.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&d));
      QCOMPARE(d.GetSelectedProfile(), int16_t(DPFMSMaster));
      MasterDialogFixture::ClickTab(d, 3);
      QCOMPARE(d.txtHSA->text(), hsa);
      QCOMPARE(fx->Writes(PBMASTER_BUSPAR).size(), 0);
      MasterDialogFixture::ClickTab(d, 0);
      MasterDialogFixture::ClickBox(d.txtName);
      QTest::keyClicks(d.txtName, QStringLiteral(" renamed"));
      QTest::mouseClick(d.cmdOK, Qt::LeftButton);
      QVERIFY(!d.isVisible());
      QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BUSPAR).section(QLatin1Char('@'), FieldHSA, FieldHSA), hsa);
    }
    QVERIFY(fx->boxes->shown.isEmpty());
  }

  // The multi-master profile refused for clashing addresses: one note, and
  // the list shows the kept profile, highlight included, as the engine holds it.
  void multiMasterAddressClashRefusedByClick() {
    MasterDialogFixture::AddMasterSystem(1, 3, {5});
    MasterDialogFixture::AddMasterSystem(2, 20, {5});
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_PROFILE, QStringLiteral("3")), 1);
    PropertyDPMaster& d = fx->Open(1, 3);
    d.PropertiesDPMasterTab->setCurrentIndex(2);
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    fx->boxes->answers = {MsgAnsOk, MsgAnsOk};
    QListWidget* list = d.lstProfile;
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(MultiMasterDP)).center());
    QTest::qWait(50);
    QCOMPARE(fx->BoxTexts(),
             (QStringList{LngText("/Error/UserDefBusParamLost"), LngText("/Error/ErrMultipleNodeAddress1")}));
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_PROFILE), QStringLiteral("3"));
    QCOMPARE(d.GetSelectedProfile(), int16_t(UserDefined));
    QCOMPARE(list->selectedItems(), QList<QListWidgetItem*>{list->item(UserDefined)});
    d.cmdCancel->click();
  }

  void leavingUserDefinedAsks() {
    MasterDialogFixture::AddMasterSystem(1, 3, {});
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_PROFILE, QStringLiteral("3")), 1);
    PropertyDPMaster& d = fx->Open(1, 3);
    d.PropertiesDPMasterTab->setCurrentIndex(2);
    fx->boxes->answers = {MsgAnsCancel};
    d.lstProfile->setCurrentRow(SingleMaster);
    QCOMPARE(fx->boxes->shown.front().text, LngText("/Error/UserDefBusParamLost"));
    QCOMPARE(d.GetSelectedProfile(), int16_t(UserDefined));
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_PROFILE), QStringLiteral("3"));
    d.cmdCancel->click();
  }

  // The user's own bus parameters survive a Cancel on the question whether
  // to give them up, with the hot-standby functions on in the settings too:
  // the list is put back and nothing is computed or written anew, and OK
  // stores the watchdog the user typed.
  void cancelKeepsTheUserDefinedBusParameters_data() {
    QTest::addColumn<bool>("hotStandbyFunctions");
    QTest::newRow("hot standby on in the settings") << true;
    QTest::newRow("hot standby off in the settings") << false;
  }
  void cancelKeepsTheUserDefinedBusParameters() {
    QFETCH(bool, hotStandbyFunctions);
    Globals().HotStandbyEnabled = hotStandbyFunctions;
    MasterDialogFixture::AddMasterSystem(1, 3, {5});
    PropertyDPMaster& d = fx->Open(1, 3);
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QCOMPARE(d.GetSelectedProfile(), int16_t(SingleMaster));
    QCOMPARE(d.GetBaudrateKBit(), 1500.0);
    MasterDialogFixture::ClickTab(d, 2);
    MasterDialogFixture::ClickRow(d.lstProfile, UserDefined);
    QCOMPARE(d.GetSelectedProfile(), int16_t(UserDefined));
    MasterDialogFixture::ClickTab(d, 3);
    MasterDialogFixture::ClickBox(d.txtWatchdogValue);
    QTest::keyClicks(d.txtWatchdogValue, QStringLiteral("800000000"));
    QTest::keyClick(d.txtWatchdogValue, Qt::Key_Return);
    QVERIFY2(fx->boxes->shown.isEmpty(), qPrintable(fx->BoxTexts().join(QLatin1Char('|'))));
    QCOMPARE(d.txtWatchdogValue->text(), QStringLiteral("800000000"));
    QCOMPARE(d.lblWatchdogValueMS->text(), PropertyDPMaster::RegionalTwoDecimals(533340));
    const QString stored = MasterDialogFixture::Get(1, PBMASTER_BUSPAR);
    QCOMPARE(stored.section(QLatin1Char('@'), FieldWatchdog, FieldWatchdog), QStringLiteral("800000000"));
    const auto page = [&d] {
      QStringList texts;
      for (QWidget* w : d.frmBusParameter->findChildren<QWidget*>()) {
        if (auto* box = qobject_cast<QLineEdit*>(w)) texts.append(box->objectName() + QLatin1Char('=') + box->text());
        if (auto* label = qobject_cast<QLabel*>(w))
          texts.append(label->objectName() + QLatin1Char('=') + label->text());
      }
      return texts;
    };
    const QStringList shown = page();

    MasterDialogFixture::ClickTab(d, 2);
    fx->calls.clear();
    fx->boxes->answers = {MsgAnsCancel};
    MasterDialogFixture::ClickRow(d.lstProfile, SingleMaster);
    QCoreApplication::processEvents();
    QCOMPARE(fx->BoxTexts(), QStringList{LngText("/Error/UserDefBusParamLost")});
    QCOMPARE(d.GetSelectedProfile(), int16_t(UserDefined));
    QCOMPARE(d.lstProfile->selectedItems(), QList<QListWidgetItem*>{d.lstProfile->item(UserDefined)});
    MasterDialogFixture::ClickTab(d, 3);
    QCOMPARE(d.txtWatchdogValue->text(), QStringLiteral("800000000"));
    QCOMPARE(page(), shown);
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BUSPAR), stored);
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_PROFILE), QStringLiteral("3"));
    QVERIFY(fx->Writes().isEmpty());

    QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    QVERIFY(!d.isVisible());
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BUSPAR).section(QLatin1Char('@'), FieldWatchdog, FieldWatchdog),
             QStringLiteral("800000000"));
  }

  // Under the shared profile the HSA repair takes the highest address over
  // all systems and stores it on this dialog's master.
  void sharedBusHsaRepairStaysOnThisMaster() {
    MasterDialogFixture::AddMasterSystem(1, 3, {4});
    MasterDialogFixture::AddMasterSystem(2, 50, {60});
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_PROFILE, QStringLiteral("2")), 1);
    PropertyDPMaster& d = fx->Open(1, 3);
    QCOMPARE(d.GetSelectedProfile(), int16_t(MultiMasterDP));
    d.txtHSA->setText(QStringLiteral("10"));
    d.BusParameters().txtHSA_LostFocus();
    QCOMPARE(d.txtHSA->text(), QStringLiteral("60"));
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BUSPAR).section(QLatin1Char('@'), FieldHSA, FieldHSA),
             QStringLiteral("60"));
    QVERIFY(MasterDialogFixture::Get(2, PBMASTER_BUSPAR).section(QLatin1Char('@'), FieldHSA, FieldHSA).toInt() >= 60);
    d.cmdCancel->click();
  }

  // ---- Hot standby ----

  void hotStandbyBox_data() {
    QTest::addColumn<int>("master");
    QTest::addColumn<int>("slave");
    QTest::addColumn<QString>("refusal");  // message key, "" when accepted
    QTest::newRow("address 0") << 0 << 9 << "/Error/ErrHotStandbyAddressZeroIllegal";
    QTest::newRow("slave below") << 5 << 4 << "/Error/ErrHotStandbySlaveAddressIllegal";
    QTest::newRow("slave above") << 5 << 6 << "";
  }
  void hotStandbyBox() {
    QFETCH(int, master);
    QFETCH(int, slave);
    QFETCH(QString, refusal);
    Globals().HotStandbyEnabled = true;
    MasterDialogFixture::AddMasterSystem(1, master, {slave});
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_PROFILE, QStringLiteral("3")), 1);
    PropertyDPMaster& d = fx->Open(1, master);
    d.PropertiesDPMasterTab->setCurrentIndex(2);
    QVERIFY(d.CheckHotStandby->isEnabled());
    fx->boxes->shown.clear();
    d.CheckHotStandby->setChecked(true);
    const bool accepted = refusal.isEmpty();
    QCOMPARE(d.CheckHotStandby->isChecked(), accepted);
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_HOT_STANDBY), accepted ? QStringLiteral("1") : QStringLiteral("0"));
    QCOMPARE(d.HSBYTimeText->isVisible(), accepted);
    QCOMPARE(Globals().MaxSlaves, int16_t(accepted ? 124 : 125));
    QCOMPARE(fx->view.hot, int16_t(accepted ? 1 : 0));
    QVERIFY(
        fx->view.picture.endsWith(Setting(accepted ? QStringLiteral("HotMasterBitmap") : QStringLiteral("MasterBitmap"))
                                      .value_or(QStringLiteral("?"))));
    if (!accepted) {
      QCOMPARE(fx->BoxTexts().front(), LngText(refusal.toLatin1().constData()));
      d.cmdCancel->click();
      return;
    }
    // Two profiles remain; UserDefined stays selected.
    QCOMPARE(d.lstProfile->count(), 2);
    QCOMPARE(d.GetSelectedProfile(), int16_t(UserDefined));
    QCOMPARE(d.lstProfile->currentRow(), 1);
    QVERIFY(!Offered(d).contains(slave + 1));
    // Unticking brings the four profiles back with UserDefined at 3.
    d.CheckHotStandby->setChecked(false);
    QCOMPARE(d.lstProfile->count(), 4);
    QCOMPARE(d.lstProfile->currentRow(), 3);
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_HOT_STANDBY), QStringLiteral("0"));
    // Cancel puts the engine, the picture and the slave limit back.
    d.CheckHotStandby->setChecked(true);
    d.cmdCancel->click();
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_HOT_STANDBY), QStringLiteral("0"));
    QCOMPARE(fx->view.hot, int16_t(0));
    QCOMPARE(Globals().MaxSlaves, int16_t(125));
  }

  // A pasted host delay goes in as the same text typed and is taken as that
  // is when the box is left: a number beyond 16 bits too.
  void aPastedHostDelayIsTakenAsTyped() {
    Globals().HotStandbyEnabled = true;
    MasterDialogFixture::AddMasterSystem(1, 5, {});
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_HOT_STANDBY, QStringLiteral("1")), 1);
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_HSBY_SWITCHOVERTIME, QStringLiteral("200")), 1);
    PropertyDPMaster& d = fx->Open(1, 5);
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    MasterDialogFixture::ClickTab(d, 2);
    MasterDialogFixture::ClickRow(d.lstBaudrate, 8);  // 12 Mbit/s leaves the room
    fx->boxes->shown.clear();
    MasterDialogFixture::ClickBox(d.HSBYTimeText);
    QApplication::clipboard()->setText(QStringLiteral("40000"));
    QTest::keyClick(d.HSBYTimeText, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(d.HSBYTimeText->text(), QStringLiteral("40000"));
    QTest::keyClick(d.HSBYTimeText, Qt::Key_Return);
    QVERIFY2(fx->boxes->shown.isEmpty(), qPrintable(fx->BoxTexts().join(QLatin1Char('|'))));
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_HSBY_SWITCHOVERTIME), QStringLiteral("40000"));
    d.cmdCancel->click();
  }

  // The host delay goes up to a multiple of 10 and stays within what the
  // rate and the watchdog leave; the engine gets the whole number only.
  void hostDelay_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("refused");
    QTest::newRow("305 at 500") << 4 << "305"
                                << "310" << false;
    QTest::newRow("300 at 500") << 4 << "300"
                                << "300" << false;
    QTest::newRow("305 with a tail") << 4 << "305ms"
                                     << "310" << false;
    QTest::newRow("700000 at 12000") << 8 << "700000"
                                     << "" << true;
    QTest::newRow("minus") << 4 << "-5"
                           << "0" << true;
  }
  void hostDelay() {
    QFETCH(int, rate);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, refused);
    Globals().HotStandbyEnabled = true;
    MasterDialogFixture::AddMasterSystem(1, 5, {});
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_HOT_STANDBY, QStringLiteral("1")), 1);
    // Another time than every one typed below: each is a change.
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_HSBY_SWITCHOVERTIME, QStringLiteral("200")), 1);
    PropertyDPMaster& d = fx->Open(1, 5);
    QVERIFY(d.CheckHotStandby->isChecked());
    d.PropertiesDPMasterTab->setCurrentIndex(2);
    d.lstBaudrate->setCurrentRow(rate);
    fx->boxes->shown.clear();
    fx->calls.clear();
    d.HSBYTimeText->setText(typed);
    d.HotStandby().HSBYTimeText_LostFocus();
    const QList<MasterEngineCall> writes = fx->Writes(PBMASTER_HSBY_SWITCHOVERTIME);
    if (typed.startsWith(QLatin1Char('-'))) {
      QCOMPARE(d.HSBYTimeText->text(), shown);
      QCOMPARE(fx->BoxTexts().front(), LngText("/Error/ErrorOutOfRange"));
      QCOMPARE(fx->boxes->shown.front().title, LngText("/Error/ErrorValueParameter") + QStringLiteral(" Host Delay"));
      QCOMPARE(fx->boxes->shown.size(), 1);
      // The engine holds the 0 the box shows.
      QVERIFY(!writes.isEmpty());
      QCOMPARE(writes.back().text, QStringLiteral("0"));
      QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_HSBY_SWITCHOVERTIME), QStringLiteral("0"));
      d.cmdCancel->click();
      return;
    }
    if (refused) {
      // The limit leaves room for the watchdog below 2147483647 bit times.
      const int64_t limit = d.HSBYTimeText->text().toLongLong();
      QVERIFY(limit > 170000 && limit < 2147483647 / 12000);
      QCOMPARE(limit % 10, int64_t(0));
      QCOMPARE(fx->boxes->shown.size(), 1);
      QCOMPARE(fx->boxes->shown.front().text,
               LngText("/Error/ErrorOutOfRange") + QStringLiteral(" (0 - %1)").arg(limit));
      // The title names the value it is about.
      QCOMPARE(fx->boxes->shown.front().title, LngText("/Error/ErrorValueParameter") + QStringLiteral(" Host Delay"));
    } else {
      QCOMPARE(d.HSBYTimeText->text(), shown);
      QVERIFY(fx->boxes->shown.isEmpty());
    }
    // Written as 0 first (for the limit), then the checked time alone.
    QVERIFY(writes.size() >= 2);
    QCOMPARE(writes.front().text, QStringLiteral("0"));
    QCOMPARE(writes.back().text, d.HSBYTimeText->text());
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_HSBY_SWITCHOVERTIME), d.HSBYTimeText->text());
    d.cmdCancel->click();
  }

  // A hot-standby line whose watchdog time alone passes the maximum of the
  // new rate (its user-defined Delta Ttr is large): no host delay fits. The
  // user is told so once, with no negative limit; the box and the engine
  // hold 0 and the watchdog stays at the maximum; OK stores what is shown.
  void hostDelayWithoutRoom() {
    Globals().HotStandbyEnabled = true;
    MasterDialogFixture::AddMasterSystem(1, 5, {7});
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_PROFILE, QStringLiteral("3")), 1);
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_HOT_STANDBY, QStringLiteral("1")), 1);
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_HSBY_SWITCHOVERTIME, QStringLiteral("305")), 1);
    QStringList bus = MasterDialogFixture::Get(1, PBMASTER_BUSPAR).split(QLatin1Char('@'));
    QCOMPARE(bus.size(), int(kBusParFields));
    bus[FieldDeltaTtr] = QStringLiteral("16000000");
    bus[FieldWatchdog] = QStringLiteral("67575000");
    QVERIFY(MasterDialogFixture::Set(1, PBMASTER_BUSPAR, bus.join(QLatin1Char('@'))) >= 0);
    PropertyDPMaster& d = fx->Open(1, 5);
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QVERIFY2(fx->boxes->shown.isEmpty(), qPrintable(fx->BoxTexts().join(QLatin1Char('|'))));
    QCOMPARE(d.HSBYTimeText->text(), QStringLiteral("310"));

    const QString maximum = QString::number(WatchdogMaxBitTimes(9));
    const QString told = LngText("/Error/ErrHostDelayNoRoom").arg(QLocale().toString(650000));
    const auto holdsWhatIsShown = [&] {
      QCOMPARE(d.HSBYTimeText->text(), QStringLiteral("0"));
      QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_HSBY_SWITCHOVERTIME), QStringLiteral("0"));
      QCOMPARE(d.txtWatchdogValue->text(), maximum);
      QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BUSPAR).section(QLatin1Char('@'), FieldWatchdog, FieldWatchdog),
               maximum);
    };
    MasterDialogFixture::ClickTab(d, 2);
    MasterDialogFixture::ClickRow(d.lstBaudrate, 9);  // 45,45 kBit/sec
    QCoreApplication::processEvents();
    QCOMPARE(fx->BoxTexts(), QStringList{told});
    QCOMPARE(fx->boxes->shown.front().title, LngText("/Error/ErrorValueParameter") + QStringLiteral(" Host Delay"));
    holdsWhatIsShown();
    if (QTest::currentTestFailed()) return;

    // Leaving the list checks again and says nothing more.
    fx->boxes->shown.clear();
    QTest::mouseClick(d.HSBYTimeText, Qt::LeftButton);
    QCoreApplication::processEvents();
    QVERIFY2(fx->boxes->shown.isEmpty(), qPrintable(fx->BoxTexts().join(QLatin1Char('|'))));
    holdsWhatIsShown();
    if (QTest::currentTestFailed()) return;

    // A host delay typed now is cut with the same words.
    MasterDialogFixture::ClickBox(d.HSBYTimeText);
    QTest::keyClicks(d.HSBYTimeText, QStringLiteral("100"));
    QTest::keyClick(d.HSBYTimeText, Qt::Key_Return);
    QCOMPARE(fx->BoxTexts(), QStringList{told});
    holdsWhatIsShown();
    if (QTest::currentTestFailed()) return;

    fx->boxes->shown.clear();
    QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    QVERIFY(!d.isVisible());
    QVERIFY2(fx->boxes->shown.isEmpty(), qPrintable(fx->BoxTexts().join(QLatin1Char('|'))));
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_HSBY_SWITCHOVERTIME), QStringLiteral("0"));
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BUSPAR).section(QLatin1Char('@'), FieldWatchdog, FieldWatchdog),
             maximum);
  }

  // Recalculate at 9.6 kbit/s with hot standby and the largest Delta Ttr
  // would ask for a watchdog of about 10,500 s: it stays at its bound of
  // 650 s (6,240,000 bit times), which the box and the time show and OK
  // stores, and the user is told why.
  void recalculatedWatchdogStaysWithinItsBound() {
    Globals().HotStandbyEnabled = true;
    MasterDialogFixture::AddMasterSystem(1, 5, {7});
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_PROFILE, QStringLiteral("3")), 1);
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_BAUD, QStringLiteral("0")), 1);
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_HOT_STANDBY, QStringLiteral("1")), 1);
    PropertyDPMaster& d = fx->Open(1, 5);
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    QCOMPARE(d.GetBaudrateKBit(), 9.6);
    MasterDialogFixture::ClickTab(d, 3);
    MasterDialogFixture::ClickBox(d.txtDeltaTtr);
    QTest::keyClicks(d.txtDeltaTtr, QStringLiteral("16740184"));
    fx->boxes->shown.clear();
    QTest::mouseClick(d.cmdRecalculate, Qt::LeftButton);
    QCOMPARE(d.txtDeltaTtr->text(), QStringLiteral("16740184"));
    QCOMPARE(d.txtWatchdogValue->text(), QStringLiteral("6240000"));
    QCOMPARE(d.lblWatchdogValueMS->text(), PropertyDPMaster::RegionalTwoDecimals(650000));
    QCOMPARE(d.lblWatchdogValueMin->text(), QStringLiteral("10"));
    QCOMPARE(d.lblWatchdogValueSec->text(), QStringLiteral("50"));
    QCOMPARE(fx->BoxTexts(), QStringList{LngText("/Error/ErrWatchdogAtMaximum").arg(QLocale().toString(650000))});
    QCOMPARE(fx->boxes->shown.front().title, LngText("/Error/ErrorValueParameter") + QStringLiteral(" WDog"));
    // OK stores the watchdog shown, which the download sends.
    fx->boxes->shown.clear();
    QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    QVERIFY2(fx->boxes->shown.isEmpty(), qPrintable(fx->BoxTexts().join(QLatin1Char('|'))));
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BUSPAR).section(QLatin1Char('@'), FieldWatchdog, FieldWatchdog),
             QStringLiteral("6240000"));
  }

  // A master at a rate the list cannot show (31.25 kbit/s) that never had a
  // switch-over time is offered the default one, with no message: without a
  // selected rate there is no limit to check. Ticked as hot-standby master
  // it takes the time with the settings' factors; a host delay typed later
  // is not cut to a limit either.
  void switchOverTimeAtARateTheListCannotShow_data() {
    QTest::addColumn<bool>("enabled");
    QTest::newRow("hot standby off in the settings") << false;
    QTest::newRow("hot standby on in the settings") << true;
  }
  void switchOverTimeAtARateTheListCannotShow() {
    QFETCH(bool, enabled);
    Globals().HotStandbyEnabled = enabled;
    fx->AddMasterOfTheSlowRate(1, 5);
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_BAUD, QStringLiteral("10")), 1);
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_HSBY_SWITCHOVERTIME), QStringLiteral("-1"));
    PropertyDPMaster& d = fx->Open(1, 5);
    QCOMPARE(d.lstBaudrate->currentRow(), -1);
    QVERIFY2(fx->boxes->shown.isEmpty(), qPrintable(fx->BoxTexts().join(QLatin1Char('|'))));
    QCOMPARE(d.HSBYTimeText->text(), QStringLiteral("300"));
    QCOMPARE(fx->Writes(PBMASTER_HSBY_SWITCHOVERTIME).size(), 0);
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_HSBY_SWITCHOVERTIME), QStringLiteral("-1"));
    if (enabled) {
      d.CheckHotStandby->setChecked(true);
      const QList<MasterEngineCall> writes = fx->Writes(PBMASTER_HSBY_SWITCHOVERTIME);
      QVERIFY(!writes.isEmpty());
      QCOMPARE(writes.front().text, QStringLiteral("300@3@3@3@3@3@4@6@8@10@12"));
      QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_HSBY_SWITCHOVERTIME), QStringLiteral("300"));
      d.HSBYTimeText->setText(QStringLiteral("700005"));
      d.HotStandby().HSBYTimeText_LostFocus();
      QVERIFY2(fx->boxes->shown.isEmpty(), qPrintable(fx->BoxTexts().join(QLatin1Char('|'))));
      QCOMPARE(d.HSBYTimeText->text(), QStringLiteral("700010"));
      QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_HSBY_SWITCHOVERTIME), QStringLiteral("700010"));
    }
    d.cmdOK->click();
    QVERIFY(!d.isVisible());
    QVERIFY2(fx->boxes->shown.isEmpty(), qPrintable(fx->BoxTexts().join(QLatin1Char('|'))));
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_HSBY_SWITCHOVERTIME),
             enabled ? QStringLiteral("700010") : QStringLiteral("-1"));
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BAUD), QStringLiteral("10"));
  }

  // A master without hot standby that has no switch-over time keeps none,
  // and its own factors, whatever the user does but tick hot standby: the
  // opening, a change of the rate or the profile and OK write neither.
  void aMasterWithoutHotStandbyKeepsHavingNoSwitchoverTime_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("edit");
    for (bool enabled : {false, true}) {
      for (const char* edit : {"none", "rate", "profile"})
        QTest::addRow("hot standby %s in the settings, %s", enabled ? "on" : "off", edit) << enabled << edit;
    }
  }
  void aMasterWithoutHotStandbyKeepsHavingNoSwitchoverTime() {
    QFETCH(bool, enabled);
    QFETCH(QString, edit);
    Globals().HotStandbyEnabled = enabled;
    MasterDialogFixture::AddMasterSystem(1, 5, {7});
    // Factors of the master's own, none of them the settings'.
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_HSBY_SWITCHOVERTIME, QStringLiteral("-1@5@5@5@5@5@5@5@5@5@5")), 1);
    PropertyDPMaster& d = fx->Open(1, 5);
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QVERIFY(!d.CheckHotStandby->isChecked());
    MasterDialogFixture::ClickTab(d, 2);
    if (edit == QLatin1String("rate")) {
      MasterDialogFixture::ClickRow(d.lstBaudrate, d.lstBaudrate->currentRow() == 4 ? 5 : 4);
    } else if (edit == QLatin1String("profile")) {
      MasterDialogFixture::ClickRow(d.lstProfile, UserDefined);
      QCOMPARE(d.GetSelectedProfile(), int16_t(UserDefined));
    }
    QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    QVERIFY(!d.isVisible());
    QVERIFY2(fx->boxes->shown.isEmpty(), qPrintable(fx->BoxTexts().join(QLatin1Char('|'))));
    QCOMPARE(fx->Writes(PBMASTER_HSBY_SWITCHOVERTIME).size(), 0);
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_HSBY_SWITCHOVERTIME), QStringLiteral("-1"));
  }

  // At opening the command line's request wins over the engine's flag.
  void hotStandbyAtOpening_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("engineFlag");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("boxEnabled");
    QTest::newRow("off in the settings") << false << -1 << "1" << false << true;
    QTest::newRow("engine flag") << true << -1 << "1" << true << true;
    QTest::newRow("command line on") << true << 1 << "0" << true << false;
    QTest::newRow("command line off") << true << 0 << "1" << false << false;
  }
  void hotStandbyAtOpening() {
    QFETCH(bool, enabled);
    QFETCH(int, command);
    QFETCH(QString, engineFlag);
    QFETCH(bool, ticked);
    QFETCH(bool, boxEnabled);
    Globals().HotStandbyEnabled = enabled;
    Globals().CmdHotStandby = static_cast<int16_t>(command);
    MasterDialogFixture::AddMasterSystem(1, 5, {});
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_HOT_STANDBY, engineFlag), 1);
    PropertyDPMaster& d = fx->Open(1, 5);
    QCOMPARE(d.CheckHotStandby->isChecked(), ticked);
    QCOMPARE(d.CheckHotStandby->isHidden(), !enabled);
    if (enabled) QCOMPARE(d.CheckHotStandby->isEnabled(), boxEnabled);
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_HOT_STANDBY), ticked ? QStringLiteral("1") : QStringLiteral("0"));
    QCOMPARE(fx->view.hot, int16_t(ticked ? 1 : 0));
    QCOMPARE(d.lstProfile->count(), ticked ? 2 : 4);
    if (command >= 0) QCOMPARE(Globals().MaxSlaves, int16_t(ticked ? 124 : 125));
    d.cmdCancel->click();
    Globals().CmdHotStandby = -1;
  }

  // A project file holds hot standby for master B, on a bus the project runs
  // with the multi-master profile (it opens marked). The dialog opens on it
  // as the project holds it, asking nothing: the box ticked, the profile
  // shown, and a note naming the ways on. OK without a change writes
  // nothing, and a save is the file as before. Each way on changes what it
  // says and no more: unticking hot standby keeps the profile; choosing
  // single master asks the multi-master question and keeps hot standby,
  // which then gets its switch-over time; that question answered Cancel
  // leaves the dialog and the project as they were.
  void aHotStandbyMasterOnAMultiMasterBusOpensAsTheProjectHoldsIt_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("OK untouched") << "none";
    QTest::newRow("hot standby unticked") << "untick";
    QTest::newRow("single master chosen") << "single";
    QTest::newRow("single master chosen, question cancelled") << "single cancelled";
  }
  void aHotStandbyMasterOnAMultiMasterBusOpensAsTheProjectHoldsIt() {
    QFETCH(QString, way);
    Globals().HotStandbyEnabled = true;
    PbCore& core = PbCore::Instance();
    const QString fixture = qEnvironmentVariable("TRELLAN_SOURCE_DIR") +
                            QStringLiteral("/engine/model/projectfile/tests/legacy/hot_standby_multimaster.xml");
    QVERIFY(core.PBCORE_LoadXML(fixture) >= 0);
    while (core.PBCORE_LoadXML_GetLoadInfo(QString(PbCore::kCapacity, QLatin1Char(' '))) == 0) {
    }
    const auto save = [&](const QString& name) {
      const QString path = fx->folder.Path() + QLatin1Char('/') + name;
      if (core.PBCORE_SaveXML(path + QLatin1Char('@') + fx->folder.Path() + QStringLiteral("/GSD")) < 0)
        return QByteArray();
      QFile file(core.TransferText());
      return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const auto switchover = [] {
      return MasterDialogFixture::Get(2, PBMASTER_HSBY_SWITCHOVERTIME).section(QLatin1Char('@'), 0, 0).toInt();
    };
    const QByteArray before = save(QStringLiteral("before.xml"));
    QVERIFY(!before.isEmpty());
    QCOMPARE(core.PBCORE_Project_Changed(), 0);
    QCOMPARE(MasterDialogFixture::Get(2, PBMASTER_NAME), QStringLiteral("Master B"));
    QCOMPARE(MasterDialogFixture::Get(2, PBMASTER_HOT_STANDBY), QStringLiteral("1"));
    QCOMPARE(switchover(), -1);

    // Were the opening to ask its question after all, it is cancelled.
    fx->boxes->answers = {MsgAnsCancel};
    fx->SetStatus(0);
    PropertyDPMaster& d = fx->Open(2, 2);
    QVERIFY2(fx->boxes->shown.isEmpty(), qPrintable(fx->BoxTexts().join(QLatin1Char('|'))));
    d.PropertiesDPMasterTab->setCurrentIndex(2);
    QVERIFY(d.CheckHotStandby->isChecked());
    QVERIFY(d.CheckHotStandby->isEnabled());
    QCOMPARE(d.GetSelectedProfile(), int16_t(MultiMasterDP));
    QCOMPARE(d.lstProfile->currentItem()->text(), LngText("/MasterProperty/MultiMasterDP"));
    QVERIFY(d.lstProfile->currentItem()->isSelected());
    QVERIFY(d.ProfileNote->isVisible());
    for (const char* key : {"/MasterProperty/MultiMasterDP", "/MasterProperty/LblHotStandby",
                            "/MasterProperty/SingleMaster", "/MasterProperty/UserDefined"})
      QVERIFY2(d.lblProfileNote->text().contains(LngText(key)), qPrintable(d.lblProfileNote->text()));
    QVERIFY(!d.HSBYTimeText->isHidden());
    for (const MasterEngineCall& call : fx->Writes(PBMASTER_PROFILE)) QCOMPARE(call.text, QStringLiteral("2"));
    QCOMPARE(fx->Writes(PBMASTER_HSBY_SWITCHOVERTIME).size(), 0);

    if (way == QLatin1String("untick")) {
      d.CheckHotStandby->click();
      QVERIFY(!d.CheckHotStandby->isChecked());
      QCOMPARE(d.lstProfile->count(), 4);
      QCOMPARE(d.GetSelectedProfile(), int16_t(MultiMasterDP));
      QVERIFY(!d.ProfileNote->isVisible());
      QVERIFY(d.HSBYTimeText->isHidden());
      QVERIFY(fx->boxes->shown.isEmpty());
    } else if (way == QLatin1String("single")) {
      fx->boxes->answers = {MsgAnsOk};
      MasterDialogFixture::ClickRow(d.lstProfile, SingleMaster);
      QCOMPARE(fx->BoxTexts(), QStringList{LngText("/Error/MultiMasterDPDESelectWarn")});
      QVERIFY(d.CheckHotStandby->isChecked());
      QCOMPARE(d.lstProfile->count(), 2);
      QCOMPARE(d.GetSelectedProfile(), int16_t(SingleMaster));
      QCOMPARE(d.lstProfile->selectedItems().size(), 1);
      QCOMPARE(d.lstProfile->selectedItems().front()->text(), LngText("/MasterProperty/SingleMaster"));
      QVERIFY(!d.ProfileNote->isVisible());
    } else if (way == QLatin1String("single cancelled")) {
      fx->boxes->answers = {MsgAnsCancel};
      MasterDialogFixture::ClickRow(d.lstProfile, SingleMaster);
      QCoreApplication::processEvents();
      QCOMPARE(fx->BoxTexts(), QStringList{LngText("/Error/MultiMasterDPDESelectWarn")});
      QVERIFY(d.CheckHotStandby->isChecked());
      QCOMPARE(d.lstProfile->count(), 4);
      QCOMPARE(d.GetSelectedProfile(), int16_t(MultiMasterDP));
      QCOMPARE(d.lstProfile->selectedItems(), QList<QListWidgetItem*>{d.lstProfile->item(MultiMasterDP)});
      QVERIFY(d.ProfileNote->isVisible());
    }
    d.cmdOK->click();
    QVERIFY(!d.isVisible());

    const bool changed = way == QLatin1String("untick") || way == QLatin1String("single");
    QCOMPARE(core.PBCORE_Project_Changed(), changed ? 1 : 0);
    QCOMPARE(fx->Status() != 0, changed);
    const int profile = way == QLatin1String("single") ? SingleMaster : MultiMasterDP;
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_PROFILE), QString::number(profile));
    QCOMPARE(MasterDialogFixture::Get(2, PBMASTER_PROFILE), QString::number(profile));
    QCOMPARE(MasterDialogFixture::Get(2, PBMASTER_HOT_STANDBY),
             way == QLatin1String("untick") ? QStringLiteral("0") : QStringLiteral("1"));
    if (way == QLatin1String("single"))
      QCOMPARE(switchover(), d.HsbySwitchoverDefault);
    else
      QCOMPARE(switchover(), -1);
    const QByteArray after = save(QStringLiteral("after.xml"));
    if (!changed)
      QCOMPARE(after, before);
    else
      QVERIFY(after != before);
  }

  // ---- Sync and freeze groups ----

  void groupFlagsRoundTrip() {
    MasterDialogFixture::AddMasterSystem(1, 3, {4});
    PropertyDPMaster& d = fx->Open(1, 3);
    d.chkSync[0]->setChecked(true);
    d.chkSync[2]->setChecked(true);
    d.chkFreeze[7]->setChecked(true);
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_GROUP_SYNC), QStringLiteral("1@0@1@0@0@0@0@0"));
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_GROUP_FREEZE), QStringLiteral("0@0@0@0@0@0@0@1"));
    d.cmdOK->click();
    PropertyDPMaster& again = fx->Open(1, 3);
    QVERIFY(again.chkSync[0]->isChecked() && again.chkSync[2]->isChecked() && !again.chkSync[1]->isChecked());
    QVERIFY(again.chkFreeze[7]->isChecked() && !again.chkFreeze[0]->isChecked());
    again.chkSync[0]->setChecked(false);
    again.chkSync[2]->setChecked(false);
    QCOMPARE(fx->Writes(PBMASTER_GROUP_SYNC).back().text, QStringLiteral("0@0@0@0@0@0@0@0"));
    again.cmdCancel->click();
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_GROUP_SYNC), QStringLiteral("1@0@1@0@0@0@0@0"));
  }

  // A group holding a slave without sync mode cannot be a sync group: the
  // box is unticked again and the flags are written without it.
  void syncGroupRefused() {
    MasterDialogFixture::AddMasterSystem(1, 3, {9}, {}, kEncoderGsd);
    PbCore& core = PbCore::Instance();
    QVERIFY(core.PBCORE_SetActiveSlave(1, 9) >= 0);
    QCOMPARE(core.PBCORE_GetSetSlaveProperty(SLAVE_GROUP_IDENT, PBCORE_PROPERTY_SET, QStringLiteral("0@0@1@0@0@0@0@0")),
             1);
    PropertyDPMaster& d = fx->Open(1, 3);
    fx->calls.clear();
    d.chkSync[2]->setChecked(true);
    QVERIFY(!d.chkSync[2]->isChecked());
    QCOMPARE(fx->boxes->shown.size(), 1);
    QCOMPARE(fx->boxes->shown.front().text, LngText("/Error/ErrSyncGroup"));
    QCOMPARE(fx->boxes->shown.front().title, LngText("/Error/ErrGroupSyncFreeze"));
    QCOMPARE(fx->boxes->shown.front().style, int(MsgExclamation));
    QCOMPARE(fx->Writes(PBMASTER_GROUP_SYNC).size(), 2);
    QCOMPARE(fx->Writes(PBMASTER_GROUP_SYNC).back().text, QStringLiteral("0@0@0@0@0@0@0@0"));
    // Freeze mode the encoder has.
    d.chkFreeze[2]->setChecked(true);
    QVERIFY(d.chkFreeze[2]->isChecked());
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_GROUP_FREEZE), QStringLiteral("0@0@1@0@0@0@0@0"));
    d.cmdCancel->click();
  }
};

QTEST_MAIN(MasterProfibusTest)
#include "test_master_profibus.moc"
