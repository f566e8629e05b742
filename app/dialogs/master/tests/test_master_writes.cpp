// A window writes only what the user changed: in the master properties
// dialog a focus pass, a page change or a click on the entry already chosen
// writes nothing, the user-defined watchdog stays the user's, a real change
// shows what it changed; a bus parameter that moves another box's range
// brings that box into it and says so.
#include <QApplication>

#include "MasterDialogFixture.h"

class MasterWritesTest : public QObject {
  Q_OBJECT

  std::unique_ptr<MasterDialogFixture> fx;

  PropertyDPMaster& OpenUserDefined(const QList<int32_t>& slaves = {}) { return fx->OpenUserDefined(slaves); }

 private slots:
  void initTestCase() { QApplication::setApplicationName(QStringLiteral("Trellan")); }
  void init() {
    fx = std::make_unique<MasterDialogFixture>();
    QVERIFY(fx->ready);
  }
  void cleanup() { fx.reset(); }

  // Under the user-defined profile the watchdog is the user's. A pass of the
  // focus through the Profibus page (Tab through its box and lists), a click
  // on the rate already chosen and the pages turned leave the watchdog typed
  // as it is, write nothing (no switch-over time either: the master runs no
  // hot standby) and say nothing. Only Recalculate counts it anew.
  void aFocusPassKeepsTheUsersWatchdog() {
    PropertyDPMaster& d = OpenUserDefined({4});
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    const auto held = [] {
      return MasterDialogFixture::Get(1, PBMASTER_BUSPAR).section(QLatin1Char('@'), FieldWatchdog, FieldWatchdog);
    };
    const QString opened = held();
    MasterDialogFixture::ClickTab(d, 3);
    MasterDialogFixture::ClickBox(d.txtWatchdogValue);
    QTest::keyClicks(d.txtWatchdogValue, QStringLiteral("2000000"));
    QTest::keyClick(d.txtWatchdogValue, Qt::Key_Tab);
    QCOMPARE(held(), QStringLiteral("2000000"));
    fx->calls.clear();
    fx->boxes->shown.clear();

    MasterDialogFixture::ClickTab(d, 2);
    MasterDialogFixture::ClickBox(d.txtBusAddr);
    for (int i = 0; i < 5; ++i) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCoreApplication::processEvents();
    }
    MasterDialogFixture::ClickRow(d.lstBaudrate, d.lstBaudrate->currentRow());
    MasterDialogFixture::ClickTab(d, 0);
    MasterDialogFixture::ClickRow(d.lstBaudrate, d.lstBaudrate->currentRow());
    MasterDialogFixture::ClickTab(d, 3);
    QCOMPARE(d.txtWatchdogValue->text(), QStringLiteral("2000000"));
    QCOMPARE(held(), QStringLiteral("2000000"));
    QStringList writes;
    for (const MasterEngineCall& call : fx->Writes()) writes << call.function + QLatin1Char(' ') + call.text;
    QVERIFY2(writes.isEmpty(), qPrintable(writes.join(QLatin1Char('|'))));
    QVERIFY2(fx->boxes->shown.isEmpty(), qPrintable(fx->BoxTexts().join(QLatin1Char('|'))));

    // Recalculate counts it from the bus times, and shows what it stores.
    QTest::mouseClick(d.cmdRecalculate, Qt::LeftButton);
    QVERIFY(d.txtWatchdogValue->text() != QLatin1String("2000000"));
    QCOMPARE(d.txtWatchdogValue->text(), QString::number(d.Calc.watchdog));
    QCOMPARE(held(), d.txtWatchdogValue->text());
    d.cmdCancel->click();
    QCOMPARE(held(), opened);
  }

  // A real change of the rate shows at once what it changed on the bus
  // parameter page: the times the profile counts, and under the user-defined
  // profile the user's watchdog as it was, or (outside the new rate's range)
  // brought into it with a message.
  void aRateChangeShowsWhatItChanged_data() {
    QTest::addColumn<int>("profile");
    QTest::addColumn<QString>("watchdog");  // typed under the user-defined profile
    QTest::addColumn<QString>("shown");     // the watchdog after the change ("" the engine's count)
    QTest::addColumn<bool>("told");
    QTest::newRow("single master") << int(SingleMaster) << ""
                                   << "" << false;
    QTest::newRow("DP/FMS") << int(DPFMSMaster) << ""
                            << "" << false;
    QTest::newRow("user defined") << int(UserDefined) << "2000000"
                                  << "2000000" << false;
    QTest::newRow("user defined, below the new rate's range") << int(UserDefined) << "100000"
                                                              << "120000" << true;
  }
  void aRateChangeShowsWhatItChanged() {
    QFETCH(int, profile);
    QFETCH(QString, watchdog);
    QFETCH(QString, shown);
    QFETCH(bool, told);
    MasterDialogFixture::AddMasterSystem(1, 3, {4, 5});
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_PROFILE, QString::number(profile)), 1);
    if (!watchdog.isEmpty()) {
      QStringList bus = MasterDialogFixture::Get(1, PBMASTER_BUSPAR).split(QLatin1Char('@'));
      bus[FieldWatchdog] = watchdog;
      QVERIFY(MasterDialogFixture::Set(1, PBMASTER_BUSPAR, bus.join(QLatin1Char('@'))) >= 0);
    }
    PropertyDPMaster& d = fx->Open(1, 3);
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    const QString before = d.txtWatchdogValue->text();
    MasterDialogFixture::ClickTab(d, 2);
    MasterDialogFixture::ClickRow(d.lstBaudrate, 8);  // 12000 kBit/sec
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BAUD), QStringLiteral("9"));
    const QStringList engine = MasterDialogFixture::Get(1, PBMASTER_BUSPAR).split(QLatin1Char('@'));
    QCOMPARE(d.txtTslot->text(), engine[FieldTslot]);
    QCOMPARE(d.lblTtrValue->text(), engine[FieldTtr]);
    QCOMPARE(d.txtWatchdogValue->text(), engine[FieldWatchdog]);
    if (shown.isEmpty())
      QVERIFY(d.txtWatchdogValue->text() != before);
    else
      QCOMPARE(d.txtWatchdogValue->text(), shown);
    QCOMPARE(fx->boxes->shown.size(), told ? 1 : 0);
    if (told)
      QCOMPARE(fx->BoxTexts().front(), LngText("/Error/ErrorOutOfRange") + QStringLiteral(" (120000 - 2147483647)"));
    d.cmdOK->click();
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BUSPAR).section(QLatin1Char('@'), FieldWatchdog, FieldWatchdog),
             engine[FieldWatchdog]);
  }

  // A timing box whose value moves another box's range brings that box into
  // it, and again for what that moves; the box taken keeps its value.
  void timingFollowsTheTakenValue_data() {
    QTest::addColumn<int>("taken");
    QTest::addColumn<QList<double>>("values");  // Tslot, min Tsdr, max Tsdr, Tqui, Tset
    QTest::addColumn<QList<double>>("after");
    QTest::addColumn<QString>("follows");  // "field:from>to" in the page's order
    const QList<double> bus{300, 11, 150, 0, 1};
    QTest::newRow("all within") << int(FieldTset) << bus << bus << "";
    QTest::newRow("setup time raises max Tsdr and the slot time")
        << int(FieldTset) << QList<double>{300, 11, 60, 0, 255} << QList<double>{560, 11, 545, 0, 255}
        << "0:300>560 2:60>545";
    QTest::newRow("quiet time raises max Tsdr")
        << int(FieldTqui) << QList<double>{300, 40, 60, 30, 1} << QList<double>{300, 40, 67, 30, 1} << "2:60>67";
    QTest::newRow("max Tsdr raises the slot time")
        << int(FieldTsdrMax) << QList<double>{300, 11, 400, 0, 1} << QList<double>{415, 11, 400, 0, 1} << "0:300>415";
    QTest::newRow("setup time lowers min Tsdr") << int(FieldTset) << QList<double>{1100, 200, 1023, 31, 1}
                                                << QList<double>{1100, 67, 1023, 31, 1} << "1:200>67";
    QTest::newRow("min Tsdr lowers the quiet time")
        << int(FieldTsdrMin) << QList<double>{300, 20, 150, 31, 10} << QList<double>{300, 20, 150, 19, 10} << "3:31>19";
    // A box outside its range that the value taken does not reach stays as
    // it is: the slot time moves no other range.
    QTest::newRow("what the value does not reach stays")
        << int(FieldTslot) << QList<double>{300, 11, 60, 0, 30} << QList<double>{300, 11, 60, 0, 30} << "";
    // A value that moves another box, whose new value moves a third.
    QTest::newRow("quiet time raises max Tsdr, which raises the slot time")
        << int(FieldTqui) << QList<double>{80, 40, 60, 30, 1} << QList<double>{82, 40, 67, 30, 1} << "0:80>82 2:60>67";
  }
  void timingFollowsTheTakenValue() {
    QFETCH(int, taken);
    QFETCH(QList<double>, values);
    QFETCH(QList<double>, after);
    QFETCH(QString, follows);
    TimingValues v{values[0], values[1], values[2], values[3], values[4]};
    QStringList made;
    for (const TimingFollow& f : FollowTakenTiming(v, static_cast<BusParField>(taken)))
      made << QStringLiteral("%1:%2>%3").arg(f.field).arg(f.from).arg(f.to);
    QCOMPARE(made.join(QLatin1Char(' ')), follows);
    QCOMPARE((QList<double>{v.tslot, v.tsdrMin, v.tsdrMax, v.tqui, v.tset}), after);
    // Every box the change reached now lies within its range.
    if (follows.isEmpty()) return;
    for (BusParField field : {FieldTslot, FieldTsdrMin, FieldTsdrMax, FieldTqui, FieldTset}) {
      const ValueRange range = TimingRange(field, v);
      QVERIFY2(TimingValue(v, field) >= range.low && TimingValue(v, field) <= range.high,
               qPrintable(QString::number(field)));
    }
  }

  // As a user meets it: a slot time of 300, then a setup time of 256
  // (corrected to 255): the largest station delay and the slot time follow,
  // and the user is told both with their values; a largest station delay
  // typed below its floor is corrected. OK stores a slot time above the
  // station delay.
  void aSlotTimeFollowsTheStationDelay() {
    PropertyDPMaster& d = OpenUserDefined();
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QCOMPARE(d.txtTqui->text(), QStringLiteral("0"));
    const QString tsdrMax = d.txtTsdrMax->text();
    const auto typeAndTab = [](QLineEdit* box, const QString& text) {
      MasterDialogFixture::ClickBox(box);
      QTest::keyClicks(box, text);
      QTest::keyClick(box, Qt::Key_Tab);
      QCoreApplication::processEvents();
    };
    typeAndTab(d.txtTslot, QStringLiteral("300"));
    QVERIFY2(fx->boxes->shown.isEmpty(), qPrintable(fx->BoxTexts().join(QLatin1Char('|'))));
    typeAndTab(d.txtTset, QStringLiteral("256"));
    QCOMPARE(d.txtTset->text(), QStringLiteral("255"));
    QCOMPARE(fx->boxes->shown.size(), 1);
    QVERIFY(d.txtTset->hasFocus());
    QTest::keyClick(d.txtTset, Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCOMPARE(d.txtTsdrMax->text(), QStringLiteral("545"));
    QCOMPARE(d.txtTslot->text(), QStringLiteral("560"));
    QCOMPARE(fx->boxes->shown.size(), 2);
    const QChar cr(13);
    QCOMPARE(fx->BoxTexts().last(),
             LngText("/Error/ErrBusParamFollow").arg(LngText("/MasterProperty/LblTset"), QStringLiteral("255")) + cr +
                 LngText("/Error/ErrBusParamValueFollows")
                     .arg(LngText("/MasterProperty/LblTslot"), QStringLiteral("560"), QStringLiteral("300"),
                          QStringLiteral("560"), QStringLiteral("16383")) +
                 cr +
                 LngText("/Error/ErrBusParamValueFollows")
                     .arg(LngText("/MasterProperty/LblTsdrMax"), QStringLiteral("545"), tsdrMax, QStringLiteral("545"),
                          QStringLiteral("1023")));
    QCOMPARE(fx->boxes->shown.last().style, int(MsgExclamation));
    typeAndTab(d.txtTsdrMax, QStringLiteral("100"));
    QCOMPARE(d.txtTsdrMax->text(), QStringLiteral("545"));
    QCOMPARE(fx->boxes->shown.size(), 3);
    QCOMPARE(fx->BoxTexts().last(),
             LngText("/Error/ErrorOutOfRange") + QStringLiteral(" (545 - 1023); Tsdr_max > Tsdr_min"));
    d.cmdOK->click();
    QVERIFY(!d.isVisible());
    const QStringList held = MasterDialogFixture::Get(1, PBMASTER_BUSPAR).split(QLatin1Char('@'));
    QCOMPARE(held[FieldTslot], QStringLiteral("560"));
    QCOMPARE(held[FieldTsdrMax], QStringLiteral("545"));
    QCOMPARE(held[FieldTset], QStringLiteral("255"));
  }
};

QTEST_MAIN(MasterWritesTest)
#include "test_master_writes.moc"
