// The master properties dialog: opening, captions, OK and Cancel, the bus
// parameter exchange and the selection helpers, against the built engine.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "CaptionTable.h"
#include "MasterDialogFixture.h"

class MasterOpeningTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<MasterDialogFixture> fx;

 private slots:
  void initTestCase() { QApplication::setApplicationName(QStringLiteral("Trellan")); }
  void init() {
    fx = std::make_unique<MasterDialogFixture>();
    QVERIFY(fx->ready);
  }
  void cleanup() { fx.reset(); }

  // Each caption shows the text of its own key.
  void captionsAreTheirOwnKeys() {
    MasterDialogFixture::AddMasterSystem(1, 3, {});
    PropertyDPMaster& d = fx->Open(1, 3);
    const QStringList wrong = CaptionMismatches(&d, {{"cmdOK", "/CmdOk"},
                                                     {"cmdCancel", "/CmdCancel"},
                                                     {"cmdHelp", "/CmdHelp"},
                                                     {"lblBusViewCaption", "/MasterProperty/LblBusViewCaption"},
                                                     {"lblName", "/MasterProperty/LblName"},
                                                     {"lblComment", "/MasterProperty/LblComment"},
                                                     {"frmDPR", "/MasterProperty/FrmDPR"},
                                                     {"lblLengthInput", "/MasterProperty/LblLength"},
                                                     {"lblLengthOutput", "/MasterProperty/LblLength"},
                                                     {"lblDPR_AdressingMode", "/MasterProperty/LblDPR_AdressingMode"},
                                                     {"lblStorageFormat", "/MasterProperty/LblStorageFormat"},
                                                     {"lblDPROffsetInput", "/MasterProperty/LblDPROffsetInput"},
                                                     {"lblDPROffsetOutput", "/MasterProperty/LblDPROffsetOutput"},
                                                     {"frmInterface", "/MasterProperty/FraInterface"},
                                                     {"lblAddress", "/MasterProperty/LblAddress"},
                                                     {"lblBaudrate", "/MasterProperty/LblBaudrate"},
                                                     {"lblProfile", "/MasterProperty/LblProfile"},
                                                     {"HSBYLabel", "/MasterProperty/LblHostDelayTime"},
                                                     {"frmBusParameter", "/MasterProperty/FraBusParameter"},
                                                     {"lblBitTime1", "/MasterProperty/LblBitTime"},
                                                     {"lblMs1", "/MasterProperty/LblMs"},
                                                     {"lblMs3", "/MasterProperty/LblMs"},
                                                     {"lblTslot", "/MasterProperty/LblTslot"},
                                                     {"lblTsdrMin", "/MasterProperty/LblTsdrMin"},
                                                     {"lblTsdrMax", "/MasterProperty/LblTsdrMax"},
                                                     {"lblTset", "/MasterProperty/LblTset"},
                                                     {"lblTqui", "/MasterProperty/LblTqui"},
                                                     {"lblGap", "/MasterProperty/LblGap"},
                                                     {"lblDeltaTtr", "/MasterProperty/LblDeltaTtr"},
                                                     {"lblRetrylimit", "/MasterProperty/LblRetrylimit"},
                                                     {"lblHSA", "/MasterProperty/LblHSA"},
                                                     {"chkRepeater", "/MasterProperty/LblRepeater"},
                                                     {"CheckHotStandby", "/MasterProperty/LblHotStandby"},
                                                     {"lblTid1", "/MasterProperty/LblTid1"},
                                                     {"lblTid2", "/MasterProperty/LblTid2"},
                                                     {"lblTrdy", "/MasterProperty/LblTrdy"},
                                                     {"lblTtr", "/MasterProperty/LblTtr"},
                                                     {"lblResult1", "/MasterProperty/LblResult"},
                                                     {"lblWatchdog", "/MasterProperty/LblWatchdog"},
                                                     {"cmdRecalculate", "/MasterProperty/CmdRecalculate"}});
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1Char('\n'))));
    d.cmdCancel->click();
  }

  void openingShowsTheMaster() {
    MasterDialogFixture::AddMasterSystem(1, 3, {4, 10}, QStringLiteral("Line A"));
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_NAME, QStringLiteral("M1")), 1);
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_COMMENT, QStringLiteral("a\nb\r\nc")), 1);
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_GROUP_SYNC, QStringLiteral("0@1@0@0@0@0@0@1")), 1);
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_BAUD, QStringLiteral("11")), 1);
    PropertyDPMaster& d = fx->Open(1, 3);

    QCOMPARE(d.windowTitle(), QStringLiteral("Properties of master M1"));
    QCOMPARE(d.PropertiesDPMasterTab->tabText(3), QStringLiteral("Bus parameters"));
    QCOMPARE(d.PropertiesDPMasterTab->currentIndex(), 0);
    QCOMPARE(d.txtName->text(), QStringLiteral("M1"));
    QCOMPARE(d.txtTitelBusViewValue->text(), QStringLiteral("Line A"));
    QCOMPARE(d.BusViewTitle, QStringLiteral("Line A"));
    // The comment keeps its line breaks; the engine's text is kept as read.
    QCOMPARE(d.txtComment->toPlainText(), QStringLiteral("a\nb\nc"));
    QCOMPARE(d.MasterComment, QStringLiteral("a\nb\r\nc"));
    QCOMPARE(d.lblGroup[7]->text(), QStringLiteral("Group 8:"));
    QVERIFY(!d.chkSync[0]->isChecked());
    QVERIFY(d.chkSync[1]->isChecked());
    QVERIFY(d.chkSync[7]->isChecked());
    QCOMPARE(d.lstBaudrate->currentRow(), 9);
    QCOMPARE(d.lstBaudrate->item(5)->text(), QStringLiteral("  1500 kBit/sec"));
    QCOMPARE(d.lstProfile->count(), 4);
    QCOMPARE(d.GetSelectedProfile(), int16_t(SingleMaster));
    QCOMPARE(d.lstMasterAddr->currentItem()->text(), QStringLiteral("3"));
    // The engine's bus parameters fill the page; Tid1 follows Tset and Tqui.
    const QStringList buspar = MasterDialogFixture::Get(1, PBMASTER_BUSPAR).split(QLatin1Char('@'));
    QCOMPARE(d.txtTslot->text(), buspar[FieldTslot]);
    QCOMPARE(d.txtTsdrMax->text(), buspar[FieldTsdrMax]);
    QCOMPARE(d.txtHSA->text(), buspar[FieldHSA]);
    QCOMPARE(d.lblTrdyValue->text(), d.txtTsdrMin->text());
    QCOMPARE(d.lblTid1Value->text().toInt(), 2 * d.txtTset->text().toInt() + 35 + d.txtTqui->text().toInt());
    QVERIFY(!d.lblTotalTtrValueMs->text().isEmpty());
    QVERIFY(!d.cmdRecalculate->isEnabled());
    QVERIFY(d.DataLoaded);
    QVERIFY(WindowRegistry::Instance().OfType<PropertyDPMaster>().contains(&d));
    // Addresses in use by the slaves are not offered; 126 never is.
    QList<int> offered;
    for (int row = 0; row < d.lstMasterAddr->count(); ++row) offered.append(d.ProfibusPage().AddressAt(row));
    QVERIFY(!offered.contains(4) && !offered.contains(10) && !offered.contains(126));
    QVERIFY(offered.contains(3) && offered.contains(5) && offered.contains(125));
  }

  void memoryLayoutAndMissingTexts() {
    MasterDialogFixture::AddMasterSystem(1, 1, {});
    // Without the group label's text the design captions stay.
    fx->folder.WriteLanguage(QStringLiteral("English"),
                             "<MasterProperty><Tab0>First</Tab0>"
                             "<ChkDPR_Byte>B</ChkDPR_Byte><ChkDPR_Word>W</ChkDPR_Word>"
                             "<ChkDPR_Intel>I</ChkDPR_Intel>"
                             "<ChkDPR_Motorola>M</ChkDPR_Motorola></MasterProperty>");
    QVERIFY(SetTrellanXmlLng());
    PropertyDPMaster& d = fx->Open(1, 1);
    QCOMPARE(d.PropertiesDPMasterTab->tabText(0), QStringLiteral("First"));
    QCOMPARE(d.PropertiesDPMasterTab->tabText(1), QStringLiteral("Group properties"));
    QCOMPARE(d.lblGroup[0]->text(), QStringLiteral("Group 1:"));
    // Without the caption's key the window keeps its design caption.
    QCOMPARE(d.windowTitle(), QStringLiteral("Properties DP-Master"));
    const QString mode = MasterDialogFixture::Get(1, PBMASTER_DPR_ADDRESSING_MODE);
    QCOMPARE(d.lblDPR_AdressingModeValue->text(),
             mode == QLatin1String("0") ? QStringLiteral("B") : QStringLiteral("W"));
    const QString format = MasterDialogFixture::Get(1, PBMASTER_DPR_STORAGE_FORMAT);
    QCOMPARE(d.lblStorageFormatValue->text(), format == QLatin1String("1") ? QStringLiteral("I") : QStringLiteral("M"));
    QCOMPARE(d.lblDPROffsetInputValue->text(), MasterDialogFixture::Get(1, PBMASTER_DPR_OFFSET_INPUT));
    QCOMPARE(d.lblLengthOutputValue->text(), MasterDialogFixture::Get(1, PBMASTER_DPR_LENGTH_OUTPUT));
  }

  // Edit, read-only and hot-standby openings: an editable dialog makes no
  // write before its undo point; a read-only one makes none at all, through
  // opening, list clicks, OK and Cancel.
  void openingCallTrace_data() {
    QTest::addColumn<int>("changeable");
    QTest::addColumn<bool>("hotStandby");
    QTest::newRow("edit") << -1 << false;
    QTest::newRow("read-only 0") << 0 << false;
    QTest::newRow("read-only 1") << 1 << false;
    QTest::newRow("hot standby edit") << -1 << true;
    QTest::newRow("hot standby read-only") << 0 << true;
  }
  void openingCallTrace() {
    QFETCH(int, changeable);
    QFETCH(bool, hotStandby);
    Globals().HotStandbyEnabled = hotStandby;
    MasterDialogFixture::AddMasterSystem(1, 5, {7});
    if (hotStandby) QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_HOT_STANDBY, QStringLiteral("1")), 1);
    const QString before = MasterDialogFixture::Get(1, PBMASTER_BUSPAR);
    PropertyDPMaster& d = fx->Open(1, 5, static_cast<int16_t>(changeable));
    QCOMPARE(d.ReadOnlyMode, changeable != -1);
    QCOMPARE(d.CheckHotStandby->isChecked(), hotStandby);
    QVERIFY(fx->calls.size() > 10);

    int undoPoint = -1;
    for (int i = 0; i < fx->calls.size(); ++i) {
      if (fx->calls[i].function == QLatin1String("PBCORE_SaveMasterProp")) undoPoint = i;
    }
    if (changeable == -1) {
      QCOMPARE(fx->CountOf("PBCORE_SaveMasterProp"), 1);
      for (int i = 0; i < undoPoint; ++i)
        QVERIFY2(!MasterDialogFixture::IsWrite(fx->calls[i]), qPrintable(fx->calls[i].function));
      if (hotStandby) QVERIFY(!fx->Writes(PBMASTER_HOT_STANDBY).isEmpty());
      d.cmdCancel->click();
      QCOMPARE(fx->CountOf("PBCORE_UndoMaPropModifications"), 1);
    } else {
      QCOMPARE(undoPoint, -1);
      QCOMPARE(fx->Writes().size(), 0);
      // The lists stay selectable and return to the opened entries.
      d.PropertiesDPMasterTab->setCurrentIndex(2);
      d.lstBaudrate->setCurrentRow(8);
      QCOMPARE(d.lstBaudrate->currentRow(), d.OpenedBaudrateIndex.value_or(-1));
      d.lstProfile->setCurrentRow(hotStandby ? 1 : 3);
      QCOMPARE(d.GetSelectedProfile(), d.OpenedProfile);
      d.lstMasterAddr->setCurrentRow(0);
      QCOMPARE(d.lstMasterAddr->currentItem()->text(), QStringLiteral("5"));
      d.PropertiesDPMasterTab->setCurrentIndex(3);
      d.PropertiesDPMasterTab->setCurrentIndex(0);
      d.cmdOK->click();
      QVERIFY(!d.isVisible());
      QCOMPARE(fx->Writes().size(), 0);
      QCOMPARE(fx->view.log.filter(QStringLiteral("caption")).size(), 0);
      fx->Open(1, 5, static_cast<int16_t>(changeable)).cmdCancel->click();
      QCOMPARE(fx->Writes().size(), 0);
      QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BUSPAR), before);
    }
  }

  // A hot-standby master with the profile UserDefined whose doubled target
  // rotation time takes the total above its limit: one message when the
  // dialog opens, not one for every reading of the bus parameters. A
  // read-only dialog writes no correction, so the engine keeps the total at
  // every reading and the next opening of the one dialog says it again; an
  // editable one writes the corrected Delta Ttr, and the next opening says
  // nothing.
  void totalTtrAboveTheLimitToldOnce_data() {
    QTest::addColumn<int>("changeable");
    QTest::newRow("edit") << -1;
    QTest::newRow("read-only") << 0;
  }
  void totalTtrAboveTheLimitToldOnce() {
    QFETCH(int, changeable);
    Globals().HotStandbyEnabled = true;
    MasterDialogFixture::AddMasterSystem(1, 5, {7});
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_PROFILE, QStringLiteral("3")), 1);
    MasterDialogFixture::Recalculate(1);
    QStringList bus = MasterDialogFixture::Get(1, PBMASTER_BUSPAR).split(QLatin1Char('@'));
    QCOMPARE(bus.size(), 11);
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_HOT_STANDBY, QStringLiteral("1")), 1);
    bus = MasterDialogFixture::Get(1, PBMASTER_BUSPAR).split(QLatin1Char('@'));
    // The calls refuse a total past its field; a file holds one all the same
    // and opens marked.
    PbCore& core = PbCore::Instance();
    const QString path = fx->folder.Path() + QStringLiteral("/ttr.xml");
    QVERIFY(core.PBCORE_SaveXML(path + QLatin1Char('@') + fx->folder.Path() + QStringLiteral("/GSD")) >= 0);
    const QString written = core.TransferText();
    QFile file(written);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray xml = file.readAll();
    file.close();
    const QByteArray held = "<mRecord_Delta_TTR Value=\"" + bus[8].toLatin1() + "\"/>";
    QVERIFY2(xml.contains(held), held.constData());
    xml.replace(
        held, "<mRecord_Delta_TTR Value=\"" + QByteArray::number(kTotalTtrLimit - bus[9].toLongLong() + 1000) + "\"/>");
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(xml);
    file.close();
    QVERIFY(core.PBCORE_LoadXML(written) >= 0);
    bus = MasterDialogFixture::Get(1, PBMASTER_BUSPAR).split(QLatin1Char('@'));
    QVERIFY2(bus[8].toLongLong() + bus[9].toLongLong() > kTotalTtrLimit, qPrintable(bus.join(QLatin1Char('@'))));

    const auto totalTtrBoxes = [this] {
      int n = 0;
      for (const MessageBoxRequest& box : fx->boxes->shown) n += box.title.endsWith(QLatin1String(" Total Ttr"));
      return n;
    };
    PropertyDPMaster& d = fx->Open(1, 5, static_cast<int16_t>(changeable));
    QCOMPARE(totalTtrBoxes(), 1);
    QCOMPARE(fx->BoxTexts().filter(QStringLiteral("(0 - 16776960)")).size(), 1);
    QVERIFY(d.CheckHotStandby->isChecked());
    QCOMPARE(d.GetSelectedProfile(), int16_t(UserDefined));
    // Corrected where the dialog may change the master.
    if (changeable == -1) QCOMPARE(d.lblTotalTtrValue->text().toLongLong(), kTotalTtrLimit);
    // Reading the bus parameters again in the same dialog tells no more.
    d.BusParameters().GetMasterBuspar(true);
    QCOMPARE(totalTtrBoxes(), 1);
    d.cmdOK->click();
    QVERIFY(!d.isVisible());

    fx->boxes->shown.clear();
    fx->Reopen(1, 5, static_cast<int16_t>(changeable)).cmdCancel->click();
    QCOMPARE(totalTtrBoxes(), changeable == -1 ? 0 : 1);
    fx->boxes->shown.clear();
    fx->Reopen(1, 5, static_cast<int16_t>(changeable)).cmdCancel->click();
    QCOMPARE(totalTtrBoxes(), changeable == -1 ? 0 : 1);
  }

  // A read-only dialog checks nothing: a stored watchdog outside the range
  // of the baud rate is shown as it is, also when the baud list loses the
  // focus and when the close box ends the dialog.
  void readOnlyDialogRunsNoRangeCheck() {
    MasterDialogFixture::AddMasterSystem(1, 5, {7});
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_PROFILE, QStringLiteral("3")), 1);
    QStringList bus = MasterDialogFixture::Get(1, PBMASTER_BUSPAR).split(QLatin1Char('@'));
    QVERIFY(bus.size() >= kBusParFields);
    bus[FieldWatchdog] = QStringLiteral("20");
    QVERIFY(MasterDialogFixture::Set(1, PBMASTER_BUSPAR, bus.join(QLatin1Char('@'))) >= 0);
    const QString before = MasterDialogFixture::Get(1, PBMASTER_BUSPAR);
    PropertyDPMaster& d = fx->Open(1, 5, 0);
    d.PropertiesDPMasterTab->setCurrentIndex(2);
    d.ProfibusPage().lstBaudrate_LostFocus();
    d.close();
    QVERIFY(!d.isVisible());
    QVERIFY2(fx->boxes->shown.isEmpty(), qPrintable(fx->BoxTexts().join(QLatin1Char('|'))));
    QCOMPARE(fx->Writes().size(), 0);
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BUSPAR), before);
  }

  void okWritesTheMasterAndUpdatesTheBusView() {
    MasterDialogFixture::AddMasterSystem(1, 3, {4});
    MasterDialogFixture::AddMasterSystem(2, 20, {}, QStringLiteral("Other"));
    fx->view.rows[3] = {QStringLiteral("Ferrix master"), QString()};
    fx->SetStatus(0x104);
    PropertyDPMaster& d = fx->Open(1, 3);
    d.txtName->setText(QStringLiteral("Main master"));
    d.txtTitelBusViewValue->setText(QStringLiteral("Line B"));
    d.txtComment->setPlainText(QStringLiteral("a\nb"));
    d.chkRepeater->setChecked(true);
    d.PropertiesDPMasterTab->setCurrentIndex(2);
    d.lstMasterAddr->setCurrentRow(
        d.lstMasterAddr->row(d.lstMasterAddr->findItems(QStringLiteral("7"), Qt::MatchExactly).front()));
    d.cmdOK->click();

    QVERIFY(!d.isVisible());
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_NAME), QStringLiteral("Main master"));
    QCOMPARE(MasterDialogFixture::Get(1, PBTITEL), QStringLiteral("Line B"));
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_COMMENT), QStringLiteral("a\r\nb"));
    QCOMPARE(MasterDialogFixture::Get(1, REPEATER), QStringLiteral("1"));
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BAUD), QStringLiteral("6"));
    QCOMPARE(fx->view.caption, QStringLiteral("Line B"));
    QCOMPARE(fx->view.masterAddress, 7);
    // The station list's row moved with the master, and takes name and comment.
    QVERIFY(!fx->view.rows.contains(3));
    QCOMPARE(fx->view.rows[7].name, QStringLiteral("Main master"));
    QCOMPARE(fx->view.rows[7].comment, QStringLiteral("a\r\nb"));
    // A master at a one-digit address shows 7 characters of its name.
    QCOMPARE(fx->view.title, QStringLiteral("(7) Main ma"));
    QCOMPARE(fx->view.toolTip, QStringLiteral("Main master"));
    QCOMPARE(fx->view.recordAddress, 7);
    QCOMPARE(fx->view.recordName, QStringLiteral("Main master"));
    QCOMPARE(fx->Status(), 9u);
  }

  void pictureTitleByAddressLength_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("title");
    QTest::newRow("one digit") << 5 << QStringLiteral("(5) Abcdefg");
    QTest::newRow("two digits") << 42 << QStringLiteral("(42) Abcdef");
    QTest::newRow("three digits") << 100 << QStringLiteral("(100) Abcde");
  }
  void pictureTitleByAddressLength() {
    QFETCH(int, address);
    QFETCH(QString, title);
    MasterDialogFixture::AddMasterSystem(1, address, {});
    PropertyDPMaster& d = fx->Open(1, address);
    d.txtName->setText(QStringLiteral("Abcdefghij"));
    d.cmdOK->click();
    QCOMPARE(fx->view.title, title);
    QCOMPARE(fx->view.toolTip, QStringLiteral("Abcdefghij"));
  }

  void titleOfAnotherSystemIsRefused() {
    MasterDialogFixture::AddMasterSystem(1, 1, {}, QStringLiteral("Mine"));
    MasterDialogFixture::AddMasterSystem(2, 2, {}, QStringLiteral("Taken"));
    PropertyDPMaster& d = fx->Open(1, 1);
    d.txtTitelBusViewValue->setText(QStringLiteral("Taken"));
    d.cmdOK->click();
    QVERIFY(fx->BoxTexts().contains(LngText("/Error/ErrBVTitelDouble")));
    QCOMPARE(MasterDialogFixture::Get(1, PBTITEL), QStringLiteral("Mine"));
    QCOMPARE(fx->view.caption, QStringLiteral("Mine"));
    // An emptied title field writes the title of the opening.
    PropertyDPMaster& again = fx->Open(1, 1);
    again.txtTitelBusViewValue->clear();
    again.cmdOK->click();
    QCOMPARE(MasterDialogFixture::Get(1, PBTITEL), QStringLiteral("Mine"));
  }

  // Cancel, Escape and the close box restore what the handlers wrote live.
  void everyCloseButOkRestores_data() {
    QTest::addColumn<int>("way");
    QTest::newRow("cancel") << 0;
    QTest::newRow("close box") << 1;
    QTest::newRow("escape") << 2;
  }
  void everyCloseButOkRestores() {
    QFETCH(int, way);
    MasterDialogFixture::AddMasterSystem(1, 3, {4});
    const QString buspar = MasterDialogFixture::Get(1, PBMASTER_BUSPAR);
    PropertyDPMaster& d = fx->Open(1, 3);
    d.chkSync[2]->setChecked(true);
    d.PropertiesDPMasterTab->setCurrentIndex(2);
    d.lstBaudrate->setCurrentRow(0);
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BAUD), QStringLiteral("0"));
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_GROUP_SYNC), QStringLiteral("0@0@1@0@0@0@0@0"));
    QVERIFY(MasterDialogFixture::Get(1, PBMASTER_BUSPAR) != buspar);
    if (way == 0) d.cmdCancel->click();
    if (way == 1) d.close();
    if (way == 2) QTest::keyClick(&d, Qt::Key_Escape);
    QVERIFY(!d.isVisible());
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BAUD), QStringLiteral("6"));
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_GROUP_SYNC), QStringLiteral("0@0@0@0@0@0@0@0"));
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BUSPAR), buspar);
    QCOMPARE(fx->view.log.filter(QStringLiteral("caption")).size(), 0);
    QVERIFY(!WindowRegistry::Instance().OfType<PropertyDPMaster>().contains(&d));
  }

  // The limit is checked before anything is written: a stopped OK leaves the
  // engine and the bus view as they were.
  void totalTtrAboveTheLimitStopsOk() {
    MasterDialogFixture::AddMasterSystem(1, 3, {});
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_PROFILE, QStringLiteral("3")), 1);
    PropertyDPMaster& d = fx->Open(1, 3);
    QCOMPARE(d.GetSelectedProfile(), int16_t(UserDefined));
    const int ttr = d.lblTtrValue->text().toInt();
    QVERIFY(ttr > 0);
    d.txtName->setText(QStringLiteral("Renamed"));
    d.lblTotalTtrValue->setText(QString::number(kTotalTtrLimit + 1));
    fx->calls.clear();
    d.cmdOK->click();
    QVERIFY(d.isVisible());
    QCOMPARE(d.txtDeltaTtr->text(), QString::number(kTotalTtrLimit - ttr));
    QCOMPARE(fx->Writes().size(), 0);
    QVERIFY(fx->view.log.isEmpty());
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_NAME), QStringLiteral("Ferrix master"));
    // Exactly at the limit OK goes through.
    d.lblTotalTtrValue->setText(QString::number(kTotalTtrLimit));
    d.cmdOK->click();
    QVERIFY(!d.isVisible());
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_NAME), QStringLiteral("Renamed"));
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BUSPAR).section(QLatin1Char('@'), FieldDeltaTtr, FieldDeltaTtr),
             QString::number(kTotalTtrLimit - ttr));
  }

  // The eleven fields go to the engine in their order, each as digits: a box
  // can never shift the fields after it.
  void busParameterRoundTrip() {
    MasterDialogFixture::AddMasterSystem(1, 3, {});
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_PROFILE, QStringLiteral("3")), 1);
    PropertyDPMaster& d = fx->Open(1, 3);
    const QStringList opened = MasterDialogFixture::Get(1, PBMASTER_BUSPAR).split(QLatin1Char('@'));
    QCOMPARE(opened.size(), int(kBusParFields));
    QCOMPARE(d.BusParameters().BusParameterText(), opened.join(QLatin1Char('@')));

    d.txtTslot->setText(QStringLiteral("301"));
    d.txtTsdrMin->setText(QStringLiteral("12 34"));  // would be two fields
    d.txtTsdrMax->setText(QStringLiteral("61"));
    d.txtTqui->setText(QString());  // would be no field
    d.txtTset->setText(QStringLiteral("2,5"));
    d.txtGap->setText(QStringLiteral("-3"));
    d.txtRetryLimit->setText(QStringLiteral("2"));
    d.txtHSA->setText(QStringLiteral("99"));
    d.txtDeltaTtr->setText(QStringLiteral("17@1"));
    d.txtWatchdogValue->setText(QStringLiteral("5000"));
    const QString sent = d.BusParameters().BusParameterText();
    QCOMPARE(sent, QStringLiteral("301@12@61@%1@2@0@2@99@17@%2@5000").arg(opened[FieldTqui], d.lblTtrValue->text()));
    d.BusParameters().SetMasterBuspar(true);
    QVERIFY(d.BusParameters().RetVal >= 0);
    const QStringList stored = MasterDialogFixture::Get(1, PBMASTER_BUSPAR).split(QLatin1Char('@'));
    const QStringList expected = sent.split(QLatin1Char('@'));
    for (int field : {int(FieldTslot), int(FieldTsdrMin), int(FieldTsdrMax), int(FieldTqui), int(FieldTset),
                      int(FieldRetryLimit), int(FieldHSA), int(FieldDeltaTtr), int(FieldWatchdog)})
      QCOMPARE(stored[field], expected[field]);
    // And back: a fresh read fills the boxes with what the engine holds.
    d.txtTslot->setText(QStringLiteral("1"));
    d.BusParameters().GetMasterBuspar(true);
    QCOMPARE(d.txtTslot->text(), QStringLiteral("301"));
    QCOMPARE(d.txtTsdrMin->text(), QStringLiteral("12"));
  }

  // The page is written only where it differs from what the engine holds
  // in a field the profile keeps: an unchanged page never, a changed field
  // once. After a refusal the page shows what the engine holds and writes
  // nothing until the user changes a field again.
  void onlyAChangedPageIsWritten() {
    MasterDialogFixture::AddMasterSystem(1, 3, {});
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_PROFILE, QStringLiteral("3")), 1);
    PropertyDPMaster& d = fx->Open(1, 3);
    MasterBusParameters& bp = d.BusParameters();
    fx->calls.clear();
    bp.SetMasterBuspar(true);
    bp.SetMasterBuspar(true);
    QCOMPARE(fx->Writes(PBMASTER_BUSPAR).size(), 0);
    QCOMPARE(bp.RetVal, 0);
    d.txtGap->setText(QStringLiteral("7"));
    bp.SetMasterBuspar(true);
    bp.SetMasterBuspar(true);
    QCOMPARE(fx->Writes(PBMASTER_BUSPAR).size(), 1);
    // The Ttr is the engine's count, no value of the user's.
    d.lblTtrValue->setText(QStringLiteral("1"));
    bp.SetMasterBuspar(true);
    QCOMPARE(fx->Writes(PBMASTER_BUSPAR).size(), 1);
    MasterEngine::SetInjector([](const MasterEngineCall& call) -> std::optional<int32_t> {
      if (call.id == PBMASTER_BUSPAR && call.access == PBCORE_PROPERTY_SET) return -1;
      return std::nullopt;
    });
    d.txtGap->setText(QStringLiteral("8"));
    bp.SetMasterBuspar(true);
    // The refusal reloaded the page from the engine, and says which value
    // went back (a refusal the engine gave no reason for names none).
    const QChar cr(13);
    QCOMPARE(fx->BoxTexts().last(), LngText("/Error/ErrChangeBusParam") + cr + cr +
                                        LngText("/Error/ErrBusParamWentBack") + cr +
                                        QStringLiteral("Gap update factor: 7 in place of 8"));
    QCOMPARE(d.txtGap->text(), QStringLiteral("7"));
    QVERIFY(bp.RetVal >= 0);
    MasterEngine::SetInjector(nullptr);
    bp.SetMasterBuspar(true);
    QCOMPARE(fx->Writes(PBMASTER_BUSPAR).size(), 2);
    d.txtGap->setText(QStringLiteral("8"));
    bp.SetMasterBuspar(true);
    QCOMPARE(fx->Writes(PBMASTER_BUSPAR).size(), 3);
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BUSPAR).section(QLatin1Char('@'), FieldGap, FieldGap),
             QStringLiteral("8"));
    d.cmdCancel->click();
  }

  // Whether a write would change what the engine keeps, by profile: the
  // fields a profile counts itself are not the user's.
  void busParametersChangeInTheFieldsTheProfileKeeps_data() {
    QTest::addColumn<int>("profile");
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("change");
    const std::pair<int, const char*> profiles[] = {{SingleMaster, "single master"},
                                                    {DPFMSMaster, "DP/FMS"},
                                                    {MultiMasterDP, "multi-master"},
                                                    {UserDefined, "user defined"},
                                                    {-1, "no rate"}};
    const std::pair<int, const char*> fields[] = {{FieldTslot, "Tslot"},
                                                  {FieldHSA, "HSA"},
                                                  {FieldDeltaTtr, "Delta Ttr"},
                                                  {FieldTtr, "Ttr"},
                                                  {FieldWatchdog, "watchdog"}};
    for (const auto& [profile, profileName] : profiles) {
      for (const auto& [field, fieldName] : fields) {
        bool kept = true;
        if (profile == SingleMaster) kept = false;
        if (profile == DPFMSMaster || profile == MultiMasterDP) kept = field == FieldHSA || field == FieldDeltaTtr;
        if (profile == UserDefined) kept = field != FieldTtr;
        QTest::addRow("%s, %s", profileName, fieldName) << profile << field << kept;
      }
    }
  }
  void busParametersChangeInTheFieldsTheProfileKeeps() {
    QFETCH(int, profile);
    QFETCH(int, field);
    QFETCH(bool, change);
    const QString held = QStringLiteral("300@11@150@0@1@10@1@126@0@3000@7500");
    QVERIFY(!BusParametersChange(held, held, profile));
    // The same numbers written otherwise are no change.
    QVERIFY(!BusParametersChange(QStringLiteral("300@ 11@150@00@1@10@1@126@0@3000@7500"), held, profile));
    QStringList page = held.split(QLatin1Char('@'));
    page[field] = QString::number(page[field].toInt() + 1);
    QCOMPARE(BusParametersChange(page.join(QLatin1Char('@')), held, profile), change);
    // A text of too few fields is compared whole.
    QVERIFY(BusParametersChange(QStringLiteral("300@11"), held, profile));
  }

  // A refused write names every box whose value went back, in the page's
  // order, each with its label: the last box (the watchdog) as well as the
  // first. A box the user did not change is not named.
  void aRefusedWriteNamesEveryValueThatWentBack() {
    MasterDialogFixture::AddMasterSystem(1, 3, {});
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_PROFILE, QString::number(UserDefined)), 1);
    PropertyDPMaster& d = fx->Open(1, 3);
    const std::pair<QLineEdit*, const char*> changed[] = {{d.txtTslot, "/MasterProperty/LblTslot"},
                                                          {d.txtTsdrMin, "/MasterProperty/LblTsdrMin"},
                                                          {d.txtTsdrMax, "/MasterProperty/LblTsdrMax"},
                                                          {d.txtTqui, "/MasterProperty/LblTqui"},
                                                          {d.txtTset, "/MasterProperty/LblTset"},
                                                          {d.txtDeltaTtr, "/MasterProperty/LblDeltaTtr"},
                                                          {d.txtGap, "/MasterProperty/LblGap"},
                                                          {d.txtRetryLimit, "/MasterProperty/LblRetrylimit"},
                                                          {d.txtWatchdogValue, "/MasterProperty/LblWatchdog"}};
    const QString hsa = d.txtHSA->text();
    QStringList named;
    QStringList held;
    for (const auto& [box, label] : changed) {
      held << box->text().trimmed();
      const QString typed = QString::number(held.last().toLongLong() + 1);
      QVERIFY2(!held.last().isEmpty(), label);
      box->setText(typed);
      named << LngText("/Error/ErrBusParamValueBack").arg(LngText(label), held.last(), typed);
    }
    MasterEngine::SetInjector([](const MasterEngineCall& call) -> std::optional<int32_t> {
      if (call.id == PBMASTER_BUSPAR && call.access == PBCORE_PROPERTY_SET) return -1;
      return std::nullopt;
    });
    d.BusParameters().SetMasterBuspar(false);
    MasterEngine::SetInjector(nullptr);
    const QChar cr(13);
    QCOMPARE(fx->BoxTexts().last(), LngText("/Error/ErrChangeBusParam") + cr + cr +
                                        LngText("/Error/ErrBusParamWentBack") + cr + named.join(cr));
    for (size_t i = 0; i < std::size(changed); ++i) QCOMPARE(changed[i].first->text().trimmed(), held[int(i)]);
    QCOMPARE(d.txtHSA->text(), hsa);
  }

  // An HSA below the highest station address in use is repaired on this
  // dialog's master.
  void refusedHsaIsRepaired() {
    MasterDialogFixture::AddMasterSystem(1, 3, {40});
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_PROFILE, QStringLiteral("1")), 1);
    PropertyDPMaster& d = fx->Open(1, 3);
    QCOMPARE(d.GetSelectedProfile(), int16_t(DPFMSMaster));
    d.txtHSA->setText(QStringLiteral("20"));
    d.BusParameters().txtHSA_LostFocus();
    QVERIFY(fx->BoxTexts().contains(LngText("/Error/ErrChangeMMDPHSA")));
    QCOMPARE(d.txtHSA->text(), QStringLiteral("40"));
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BUSPAR).section(QLatin1Char('@'), FieldHSA, FieldHSA),
             QStringLiteral("40"));
  }

  // Codes 5 and 10 have no list entry: nothing is selected, and neither the
  // handlers nor OK write a rate back.
  void baudCodeTheListCannotShow() {
    fx->AddMasterOfTheSlowRate(1, 3);
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_BAUD, QStringLiteral("10")), 1);
    PropertyDPMaster& d = fx->Open(1, 3);
    QCOMPARE(d.lstBaudrate->currentRow(), -1);
    QCOMPARE(d.GetBaudrateKBit(), 0.0);
    d.txtName->setText(QStringLiteral("N"));
    d.cmdOK->click();
    QVERIFY(!d.isVisible());
    QCOMPARE(fx->Writes(PBMASTER_BAUD).size(), 0);
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BAUD), QStringLiteral("10"));
  }

  void selectedProfileWithAndWithoutHotStandby() {
    MasterDialogFixture::AddMasterSystem(1, 3, {});
    PropertyDPMaster& d = fx->Open(1, 3);
    const QSignalBlocker quiet(d.lstProfile);
    const QSignalBlocker quietBox(d.CheckHotStandby);
    d.lstProfile->setCurrentRow(-1);
    QCOMPARE(d.GetSelectedProfile(), int16_t(-1));
    d.lstProfile->setCurrentRow(2);
    QCOMPARE(d.GetSelectedProfile(), int16_t(MultiMasterDP));
    QVERIFY(!d.HotStandbyProfileClash());
    // Ticked while the list shows every profile (a project file holding hot
    // standby under another profile): the rows are still the profiles.
    d.CheckHotStandby->setChecked(true);
    QCOMPARE(d.GetSelectedProfile(), int16_t(MultiMasterDP));
    QVERIFY(d.HotStandbyProfileClash());
    // The list of a hot-standby master holds its two profiles.
    d.ProfibusPage().ShowHotStandbyProfiles();
    QCOMPARE(d.lstProfile->count(), 2);
    QCOMPARE(d.GetSelectedProfile(), int16_t(SingleMaster));
    QVERIFY(!d.HotStandbyProfileClash());
    d.lstProfile->setCurrentRow(1);
    QCOMPARE(d.GetSelectedProfile(), int16_t(UserDefined));
    d.lstProfile->setCurrentRow(0);
    QCOMPARE(d.GetSelectedProfile(), int16_t(SingleMaster));
    d.lstProfile->setCurrentRow(-1);
    QCOMPARE(d.GetSelectedProfile(), int16_t(SingleMaster));
  }

  // Every text box of the master answers a paste or key that does not fit
  // the same way: refused whole, the box as it was, and the message naming
  // the box's room (the comment's saying that a new line break takes two).
  void textsThatDoNotFitAreRefusedWithTheirRoom() {
    MasterDialogFixture::AddMasterSystem(1, 3, {4}, QStringLiteral("Line A"));
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_NAME, QStringLiteral("M1")), 1);
    PropertyDPMaster& d = fx->Open(1, 3);
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    const QString tooLong(PBCORE_TEXT_BOUND + 1, QLatin1Char('n'));
    const QString lineRefusal = LngText("/Error/ErrorTextTooLong").arg(40);
    for (QLineEdit* box : {d.txtName, d.txtTitelBusViewValue}) {
      fx->boxes->shown.clear();
      const QString before = box->text();
      box->setFocus();
      box->end(false);
      QApplication::clipboard()->setText(tooLong);
      QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
      QCOMPARE(box->text(), before);
      QCOMPARE(fx->BoxTexts(), QStringList{lineRefusal});
      // Filled to its room by keys, the next key is refused the same way.
      QTest::keyClicks(box, QString(40 - before.size(), QLatin1Char('x')));
      QCOMPARE(box->text().size(), 40);
      QTest::keyClicks(box, QStringLiteral("y"));
      QCOMPARE(box->text().size(), 40);
      QCOMPARE(fx->BoxTexts(), (QStringList{lineRefusal, lineRefusal}));
    }
    fx->boxes->shown.clear();
    d.txtComment->setFocus();
    QApplication::clipboard()->setText(QString(921, QLatin1Char('c')));
    QTest::keyClick(d.txtComment, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(d.txtComment->toPlainText(), QString());
    QCOMPARE(fx->BoxTexts(), QStringList{LngText("/Error/ErrorTextTooLongCrLf").arg(920)});
    d.cmdCancel->click();
  }

  // A master's comment at the bound whose line breaks are bare line feeds
  // shows whole; Ctrl+End, BackSpace, a letter and OK keep every line feed.
  void aCommentWithBareLineFeedsIsKeptWhole() {
    MasterDialogFixture::AddMasterSystem(1, 3, {4}, QStringLiteral("Line A"));
    QString comment;
    for (int i = 0; comment.size() < PBCORE_TEXT_BOUND; ++i) comment += QStringLiteral("Line %1\n").arg(i);
    comment.truncate(PBCORE_TEXT_BOUND - 1);
    comment += QLatin1Char('.');
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_COMMENT, comment), 1);
    PropertyDPMaster& d = fx->Open(1, 3);
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QCOMPARE(d.txtComment->toPlainText(), comment);
    d.txtComment->setFocus();
    QTest::keyClick(d.txtComment, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(d.txtComment, Qt::Key_Backspace);
    QTest::keyClicks(d.txtComment, QStringLiteral("Q"));
    QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    QCOMPARE(fx->BoxTexts(), QStringList());
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_COMMENT), comment.chopped(1) + QLatin1Char('Q'));
  }

  void dialogPosition() {
    // Centred over the bus view right of the catalog panel, 480 twips lower.
    QCOMPARE(MasterDialogPosition({0, 0}, 0, 3000, QRect(0, 0, 9000, 6000), QSize(7000, 5000), 30000),
             QPoint(3000 + 4500 - 3500, 480 + 3000 - 2500));
    // Kept off the top; 100 twips inside the right edge; a negative left stays.
    QCOMPARE(MasterDialogPosition({0, 0}, 0, 0, QRect(0, -9000, 9000, 6000), QSize(7000, 5000), 30000).y(), 0);
    QCOMPARE(MasterDialogPosition({0, 0}, 0, 0, QRect(28000, 0, 9000, 6000), QSize(7000, 5000), 30000).x(),
             30000 - 7000 - 100);
    QCOMPARE(MasterDialogPosition({-9000, 0}, 0, 0, QRect(0, 0, 2000, 2000), QSize(7000, 5000), 30000).x(),
             -9000 + 1000 - 3500);
  }
};

QTEST_MAIN(MasterOpeningTest)
#include "test_master_opening.moc"
