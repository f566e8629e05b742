// The master properties dialog's pages: tab pages, keyboard order and help;
// the baud rate with its defaults; the bus parameter boxes with their
// filters and range checks; rotation times and the watchdog.
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QTextBrowser>

#include <map>

#include "EditorCase.h"
#include "MasterDialogFixture.h"
#include "services/Help.h"

namespace {

// The program runs under the user's locale; a German desktop writes a
// decimal comma.
class LocaleScope {
 public:
  explicit LocaleScope(const QLocale& locale) : previous_(QLocale()) { QLocale::setDefault(locale); }
  ~LocaleScope() { QLocale::setDefault(previous_); }

 private:
  QLocale previous_;
};

}  // namespace

class MasterFieldsTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<MasterDialogFixture> fx;

  // A dialog on a UserDefined master (every parameter box enabled) showing
  // the bus parameter page.
  PropertyDPMaster& OpenUserDefined(const QList<int32_t>& slaves = {}) { return fx->OpenUserDefined(slaves); }
  ValidatingLineEdit* BoxNamed(PropertyDPMaster& d, const QString& name) {
    return d.findChild<ValidatingLineEdit*>(name);
  }

 private slots:
  void initTestCase() { QApplication::setApplicationName(QStringLiteral("Trellan")); }
  void init() {
    fx = std::make_unique<MasterDialogFixture>();
    QVERIFY(fx->ready);
  }
  void cleanup() { fx.reset(); }

  // ---- Baud rates ----

  // Leaving the baud-rate list checks a hot-standby master's host delay
  // against the rate and writes it: a key the list does not know or a
  // message box taking the focus is no leaving; a click on another field is,
  // once.
  void leavingTheBaudRateListChecksTheHostDelay() {
    Globals().HotStandbyEnabled = true;
    MasterDialogFixture::AddMasterSystem(1, 3, {});
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_HOT_STANDBY, QStringLiteral("1")), 1);
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_HSBY_SWITCHOVERTIME, QStringLiteral("300")), 1);
    PropertyDPMaster& d = fx->Open(1, 3);
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.PropertiesDPMasterTab->setCurrentIndex(2);
    d.HSBYTimeText->setText(QStringLiteral("305"));
    fx->calls.clear();
    const auto hostDelayWrites = [this] {
      int n = 0;
      for (const MasterEngineCall& call : fx->Writes(PBMASTER_HSBY_SWITCHOVERTIME))
        n += call.text != QLatin1String("0");
      return n;
    };
    EditorCase c;
    c.open = [&d] {
      d.lstBaudrate->setFocus(Qt::MouseFocusReason);
      return static_cast<QWidget*>(d.lstBaudrate);
    };
    c.refusedKey = Qt::Key_Q;
    c.writes = hostDelayWrites;
    c.commit = [&d](QWidget* list) {
      MsgBox(QStringLiteral("Another window in front."));
      QApplication::processEvents();
      QVERIFY(HasEditorFocus(list));
      QCOMPARE(d.HSBYTimeText->text(), QStringLiteral("305"));
      QTest::mouseClick(d.txtBusAddr, Qt::LeftButton);
    };
    RunEditorCase(c, *fx->boxes);
    QCOMPARE(d.HSBYTimeText->text(), QStringLiteral("310"));
    d.cmdCancel->click();
  }

  void baudRateTable() {
    // List position, engine code, kbit/s and the position of the rate's
    // hot-standby factor (45.45 kbit/s is third there, last in the list).
    const int codes[] = {0, 1, 2, 3, 4, 6, 7, 8, 9, 11};
    const double rates[] = {9.6, 19.2, 93.75, 187.5, 500, 1500, 3000, 6000, 12000, 45.45};
    const int factors[] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 2};
    for (int i = 0; i < kBaudRateEntries; ++i) {
      QCOMPARE(BaudCodeOfListIndex(i), codes[i]);
      QCOMPARE(ListIndexOfBaudCode(codes[i]), std::optional<int>(i));
      QCOMPARE(KBitOfListIndex(i), rates[i]);
      QCOMPARE(BaudRateTable()[static_cast<size_t>(i)].factorIndex, factors[i]);
    }
    QCOMPARE(ListIndexOfBaudCode(5), std::nullopt);
    QCOMPARE(ListIndexOfBaudCode(10), std::nullopt);
    QCOMPARE(ListIndexOfBaudCode(12), std::nullopt);
    QCOMPARE(BaudCodeOfListIndex(-1), -1);
    QCOMPARE(KBitOfListIndex(-1), 0.0);
  }

  // SingleMaster takes the engine's defaults of the new rate; UserDefined
  // keeps its bus parameters and only the times change.
  void baudRateChangeAndDefaults_data() {
    QTest::addColumn<int>("profile");
    QTest::newRow("single master") << 0;
    QTest::newRow("user defined") << 3;
  }
  void baudRateChangeAndDefaults() {
    QFETCH(int, profile);
    MasterDialogFixture::AddMasterSystem(1, 3, {4});
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_PROFILE, QString::number(profile)), 1);
    PropertyDPMaster& d = fx->Open(1, 3);
    const QString slot = d.txtTslot->text();
    const QString ttr = d.lblTtrValue->text();
    d.PropertiesDPMasterTab->setCurrentIndex(2);
    d.lstBaudrate->setCurrentRow(0);
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BAUD), QStringLiteral("0"));
    QCOMPARE(d.BaudrateCode, int16_t(0));
    const QStringList engine = MasterDialogFixture::Get(1, PBMASTER_BUSPAR).split(QLatin1Char('@'));
    QCOMPARE(d.txtTslot->text(), engine[FieldTslot]);
    QCOMPARE(d.lblTtrValue->text(), engine[FieldTtr]);
    QVERIFY(d.lblTtrValue->text() != ttr);
    if (profile == SingleMaster)
      QVERIFY(d.txtTslot->text() != slot);
    else
      QCOMPARE(d.txtTslot->text(), slot);
    // The ms label follows the new rate.
    QCOMPARE(d.lblTotalTtrValueMs->text(), QLocale().toString(d.lblTotalTtrValue->text().toDouble() / 9.6, 'f', 2));
  }

  // A slave that cannot take the rate: its name and address, then the
  // message; the list and the engine return to the rate of the opening.
  void baudRateRefusedBySlave() {
    // A slave whose device description stops at 3 Mbit/s.
    QFile shipped(BuiltProgramFolder() + QStringLiteral("/GSD/") + QLatin1String(kEncoderGsd));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QByteArray gsd = shipped.readAll();
    gsd.replace("6M_supp             = 1", "6M_supp             = 0");
    gsd.replace("12M_supp            = 1", "12M_supp            = 0");
    gsd.replace("0x0B13", "0x0B3F");
    fx->folder.Write(QStringLiteral("GSD/ZEP0B3F.GSD"), gsd);
    QVERIFY(PbCore::Instance().PBCORE_Install(fx->folder.Path() + QStringLiteral("/GSD/ZEP0B3F.GSD")) >= 0);
    MasterDialogFixture::AddMasterSystem(1, 3, {9}, {}, "ZEP0B3F.GSD");
    PropertyDPMaster& d = fx->Open(1, 3);
    d.lstBaudrate->setCurrentRow(6);
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BAUD), QStringLiteral("7"));
    QVERIFY(fx->boxes->shown.isEmpty());
    d.lstBaudrate->setCurrentRow(8);
    QVERIFY(!fx->boxes->shown.isEmpty());
    const MessageBoxRequest& box = fx->boxes->shown.front();
    QVERIFY2(box.text.startsWith(QStringLiteral("Station 9 (9)\r")), qPrintable(box.text));
    QVERIFY(box.text.endsWith(LngText("/Error/ErrSlaveDontSuppBaudrate")));
    QCOMPARE(box.title, LngText("/Error/ErrBaudrate"));
    QCOMPARE(d.lstBaudrate->currentRow(), 5);
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BAUD), QStringLiteral("6"));
  }

  // The rate the master holds, which the revised file of a station (or of
  // the master) no longer names: the dialog opens without a box before it
  // and says so by the rate list, naming who refuses it and the way on. A
  // rate every station takes puts the note away.
  void theHeldRateARevisedFileRefusesIsSaidInTheDialog_data() {
    QTest::addColumn<bool>("master");
    QTest::newRow("a station's file") << false;
    QTest::newRow("the master's file") << true;
  }
  void theHeldRateARevisedFileRefusesIsSaidInTheDialog() {
    QFETCH(bool, master);
    // A copy of a shipped file that names 12 Mbit/s, placed at that rate;
    // then its revision, installed under the same name, stops at 3 Mbit/s.
    const QString shippedName = QLatin1String(master ? kMasterGsd : kEncoderGsd);
    const QString name = master ? QStringLiteral("ZEPF0A3F.GSD") : QStringLiteral("ZEP0B3F.GSD");
    QFile shipped(BuiltProgramFolder() + QStringLiteral("/GSD/") + shippedName);
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    QByteArray gsd = shipped.readAll();
    gsd.replace(master ? "0x0A1C" : "0x0B13", master ? "0x0A3F" : "0x0B3F");
    const QString path = fx->folder.Path() + QStringLiteral("/GSD/") + name;
    fx->folder.Write(QStringLiteral("GSD/") + name, gsd);
    PbCore& core = PbCore::Instance();
    QVERIFY(core.PBCORE_Install(path) >= 0);
    if (master) {
      QCOMPARE(core.PBCORE_SetCurrentGSD_GetTreeViewPath(name), 1);
      QCOMPARE(core.PBCORE_AddMaster(1, 3, QStringLiteral("Ferrix master")), 1);
    } else {
      MasterDialogFixture::AddMasterSystem(1, 3, {9}, {}, "ZEP0B3F.GSD");
    }
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_BAUD, QStringLiteral("9")), 1);  // 12 Mbit/s
    // An opening that chose another rate and was cancelled: the program keeps
    // one dialog, opened again below.
    PropertyDPMaster& d = fx->Open(1, 3);
    QVERIFY(d.BaudrateNote->isHidden());
    d.lstBaudrate->setCurrentRow(6);
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BAUD), QStringLiteral("7"));
    d.cmdCancel->click();
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BAUD), QStringLiteral("9"));
    QVERIFY(gsd.contains("6M_supp             = 1") && gsd.contains("12M_supp            = 1"));
    gsd.replace("6M_supp             = 1", "6M_supp             = 0");
    gsd.replace("12M_supp            = 1", "12M_supp            = 0");
    fx->folder.Write(QStringLiteral("GSD/") + name, gsd);
    QVERIFY(core.PBCORE_Install(path) >= 0);
    fx->boxes->shown.clear();

    d.GetDataFromMainForm(1, 1, &fx->view, 3, QString::fromLatin1(kMasterGsd), -1);
    d.show();
    QVERIFY2(fx->boxes->shown.isEmpty(), qPrintable(fx->boxes->shown.value(0).text));
    QCOMPARE(d.lstBaudrate->currentRow(), 8);
    QVERIFY(!d.BaudrateNote->isHidden());
    const QString rate = d.lstBaudrate->item(8)->text().trimmed();
    QCOMPARE(d.lblBaudrateNote->text(),
             master ? LngText("/MasterProperty/RateNotSupportedByMaster").arg(rate)
                    : LngText("/MasterProperty/RateNotSupportedBySlave").arg(QStringLiteral("Station 9 (9)"), rate));
    // On the Profibus page, below the lists.
    QCOMPARE(d.BaudrateNote->parentWidget(), static_cast<QWidget*>(d.frmInterface));
    auto* grid = qobject_cast<QGridLayout*>(d.frmInterface->layout());
    QVERIFY(grid != nullptr);
    int noteRow = 0, listRow = 0, listRows = 0, column = 0, span = 0;
    grid->getItemPosition(grid->indexOf(d.BaudrateNote), &noteRow, &column, &span, &span);
    grid->getItemPosition(grid->indexOf(d.lstBaudrate), &listRow, &column, &listRows, &span);
    QVERIFY(noteRow >= listRow + listRows);
    // A rate both files take.
    d.lstBaudrate->setCurrentRow(6);
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BAUD), QStringLiteral("7"));
    QVERIFY(d.BaudrateNote->isHidden());
    QVERIFY(fx->boxes->shown.isEmpty());
    // The refused rate chosen again: said once, and the list goes back to the
    // rate the engine holds, not to the opening's, which it refuses as well.
    const QString busParameters = MasterDialogFixture::Get(1, PBMASTER_BUSPAR);
    d.lstBaudrate->setCurrentRow(8);
    QCoreApplication::processEvents();
    QVERIFY2(fx->boxes->shown.size() == 1, qPrintable(fx->boxes->shown.value(1).text));
    QCOMPARE(d.lstBaudrate->currentRow(), 6);
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BAUD), QStringLiteral("7"));
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BUSPAR), busParameters);
    d.cmdCancel->click();
  }

  // The demo encoder's file names every rate up to 12 Mbit/s but 45.45 kbit/s:
  // that rate is refused as a rate above its highest is.
  void baudRateTheSlaveDoesNotNameIsRefused() {
    MasterDialogFixture::AddMasterSystem(1, 3, {9}, {}, kEncoderGsd);
    PropertyDPMaster& d = fx->Open(1, 3);
    d.lstBaudrate->setCurrentRow(8);
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BAUD), QStringLiteral("9"));
    QVERIFY(fx->boxes->shown.isEmpty());
    d.lstBaudrate->setCurrentRow(9);  // 45.45 kbit/s
    QCOMPARE(fx->boxes->shown.size(), 1);
    const MessageBoxRequest& box = fx->boxes->shown.front();
    QVERIFY2(box.text.startsWith(QStringLiteral("Station 9 (9)\r")), qPrintable(box.text));
    QVERIFY(box.text.endsWith(LngText("/Error/ErrSlaveDontSuppBaudrate")));
    QCOMPARE(box.title, LngText("/Error/ErrBaudrate"));
    QCOMPARE(d.lstBaudrate->currentRow(), 5);
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BAUD), QStringLiteral("6"));
  }

  // A rate the master's own file leaves out: the master's message.
  void baudRateTheMasterDoesNotNameIsRefused() {
    fx->AddMasterOfAlteredFile(1, 3, "45.45_supp          = 0", "0A3D");
    PropertyDPMaster& d = fx->Open(1, 3);
    d.lstBaudrate->setCurrentRow(9);
    QCOMPARE(fx->boxes->shown.size(), 1);
    QCOMPARE(fx->boxes->shown.front().text, LngText("/Error/ErrMasterDontSuppBaudrate"));
    QCOMPARE(fx->boxes->shown.front().title, LngText("/Error/ErrBaudrate"));
    QCOMPARE(d.lstBaudrate->currentRow(), 5);
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BAUD), QStringLiteral("6"));
  }

  // ---- Parameter boxes ----

  void rangeChecks_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QStringList>("context");  // name=value of other boxes
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("range");  // "" for no message
    QTest::addColumn<QString>("name");
    const QStringList bus{QStringLiteral("txtTsdrMax=60"), QStringLiteral("txtTset=1"), QStringLiteral("txtTqui=0"),
                          QStringLiteral("txtTsdrMin=11")};
    QTest::newRow("gap empty") << "txtGap" << bus << ""
                               << "1"
                               << ""
                               << "";
    QTest::newRow("gap 0") << "txtGap" << bus << "0"
                           << "1"
                           << " (1-100)"
                           << " GAP";
    QTest::newRow("gap 100") << "txtGap" << bus << "100"
                             << "100"
                             << ""
                             << "";
    QTest::newRow("gap 101") << "txtGap" << bus << "101"
                             << "100"
                             << " (1-100)"
                             << " GAP";
    QTest::newRow("tslot empty") << "txtTslot" << bus << ""
                                 << "75"
                                 << ""
                                 << "";
    QTest::newRow("tslot 70") << "txtTslot" << bus << "70"
                              << "75"
                              << " (75-16383)"
                              << " Tslot";
    QTest::newRow("tslot 16383") << "txtTslot" << bus << "16383"
                                 << "16383"
                                 << ""
                                 << "";
    QTest::newRow("tslot 16384") << "txtTslot" << bus << "16384"
                                 << "16383"
                                 << " (75-16383)"
                                 << " Tslot";
    QTest::newRow("tsdrmin 36") << "txtTsdrMin" << bus << "36"
                                << "36"
                                << ""
                                << "";
    QTest::newRow("tsdrmin 37") << "txtTsdrMin" << bus << "37"
                                << "36"
                                << " (11-36 ; Tsdr_max > Tsdr_min)"
                                << " TsdrMin";
    QTest::newRow("tsdrmin 10") << "txtTsdrMin" << bus << "10"
                                << "11"
                                << " (11-36 ; Tsdr_max > Tsdr_min)"
                                << " TsdrMin";
    QTest::newRow("tsdrmin empty") << "txtTsdrMin" << bus << ""
                                   << "11"
                                   << ""
                                   << "";
    QTest::newRow("tsdrmax 30") << "txtTsdrMax" << bus << "30"
                                << "37"
                                << " (37 - 1023); Tsdr_max > Tsdr_min"
                                << " TsdrMax";
    QTest::newRow("tsdrmax 30 above tsdrmin 40")
        << "txtTsdrMax"
        << QStringList{QStringLiteral("txtTset=1"), QStringLiteral("txtTqui=0"), QStringLiteral("txtTsdrMin=40")}
        << "30"
        << "41"
        << " (37 - 1023); Tsdr_max > Tsdr_min"
        << " TsdrMax";
    QTest::newRow("tsdrmax equal to tsdrmin")
        << "txtTsdrMax"
        << QStringList{QStringLiteral("txtTset=1"), QStringLiteral("txtTqui=0"), QStringLiteral("txtTsdrMin=40")}
        << "40"
        << "41"
        << " (37 - 1023); Tsdr_max > Tsdr_min"
        << " TsdrMax";
    QTest::newRow("tsdrmax 1024") << "txtTsdrMax" << bus << "1024"
                                  << "1023"
                                  << " (37 - 1023); Tsdr_max > Tsdr_min"
                                  << " TsdrMax";
    QTest::newRow("tsdrmax empty") << "txtTsdrMax" << bus << ""
                                   << "37"
                                   << ""
                                   << "";
    QTest::newRow("tqui 10") << "txtTqui" << bus << "10"
                             << "10"
                             << ""
                             << "";
    QTest::newRow("tqui 11") << "txtTqui" << bus << "11"
                             << "10"
                             << " (0-10)"
                             << " Tqui";
    QTest::newRow("tqui -1") << "txtTqui" << bus << "-1"
                             << "0"
                             << " (0-10)"
                             << " Tqui";
    QTest::newRow("tqui 32 at tsdrmin 60") << "txtTqui" << QStringList{QStringLiteral("txtTsdrMin=60")} << "32"
                                           << "31"
                                           << " (0-31)"
                                           << " Tqui";
    QTest::newRow("tset 0") << "txtTset" << bus << "0"
                            << "1"
                            << " (1-255)"
                            << " Tset";
    QTest::newRow("tset 255") << "txtTset" << bus << "255"
                              << "255"
                              << ""
                              << "";
    QTest::newRow("tset 256") << "txtTset" << bus << "256"
                              << "255"
                              << " (1-255)"
                              << " Tset";
    QTest::newRow("retry 15") << "txtRetryLimit" << bus << "15"
                              << "15"
                              << ""
                              << "";
    QTest::newRow("retry 16") << "txtRetryLimit" << bus << "16"
                              << "15"
                              << " (1-15)"
                              << " MaxRetryLimit";
    QTest::newRow("retry 0") << "txtRetryLimit" << bus << "0"
                             << "1"
                             << " (1-15)"
                             << " MaxRetryLimit";
    // An empty box takes its fill value without a message.
    QTest::newRow("retry empty") << "txtRetryLimit" << bus << ""
                                 << "1"
                                 << ""
                                 << "";
    QTest::newRow("tset empty") << "txtTset" << bus << ""
                                << "1"
                                << ""
                                << "";
    QTest::newRow("tqui empty") << "txtTqui" << bus << ""
                                << "0"
                                << ""
                                << "";
    const QStringList ttr{QStringLiteral("lblTtrValue=%1").arg(kTotalTtrLimit - 40)};
    QTest::newRow("delta at the limit") << "txtDeltaTtr" << ttr << "40"
                                        << "40"
                                        << ""
                                        << "";
    QTest::newRow("delta above the limit") << "txtDeltaTtr" << ttr << "1000"
                                           << "40"
                                           << " (0 - 16776960)"
                                           << " Total Ttr";
    QTest::newRow("delta negative") << "txtDeltaTtr" << ttr << "-5"
                                    << "0"
                                    << " (0 - 16776960)"
                                    << " Total Ttr";
    QTest::newRow("delta empty") << "txtDeltaTtr" << ttr << ""
                                 << "0"
                                 << ""
                                 << "";
    QTest::newRow("hsa empty") << "txtHSA" << bus << ""
                               << "2"
                               << ""
                               << "";
  }
  void rangeChecks() {
    QFETCH(QString, box);
    QFETCH(QStringList, context);
    QFETCH(QString, input);
    QFETCH(QString, result);
    QFETCH(QString, range);
    QFETCH(QString, name);
    PropertyDPMaster& d = OpenUserDefined();
    for (const QString& entry : context) {
      const QString control = entry.section(QLatin1Char('='), 0, 0);
      const QString value = entry.section(QLatin1Char('='), 1);
      if (auto* label = d.findChild<QLabel*>(control))
        label->setText(value);
      else
        BoxNamed(d, control)->setText(value);
    }
    ValidatingLineEdit* edit = BoxNamed(d, box);
    edit->setText(input);
    fx->boxes->shown.clear();
    bool cancel = false;
    d.BusParameters().CheckValue(edit, cancel);
    QCOMPARE(edit->text(), result);
    QCOMPARE(cancel, !range.isEmpty());
    if (range.isEmpty()) {
      QVERIFY(fx->boxes->shown.isEmpty());
    } else {
      QCOMPARE(fx->boxes->shown.size(), 1);
      QCOMPARE(fx->boxes->shown.front().text, LngText("/Error/ErrorOutOfRange") + range);
      QCOMPARE(fx->boxes->shown.front().title, LngText("/Error/ErrorValueParameter") + name);
      QCOMPARE(fx->boxes->shown.front().style, int(MsgCritical));
    }
    if (box == QLatin1String("txtDeltaTtr"))
      QCOMPARE(d.lblTotalTtrValue->text().toLongLong(), d.lblTtrValue->text().toLongLong() + result.toLongLong());
    // The ready time is shown equal to the checked minimum station delay.
    if (box == QLatin1String("txtTsdrMin")) QCOMPARE(d.lblTrdyValue->text(), result);
  }

  // As a user meets it: Tab out of a bad value shows the message, corrects
  // the box and keeps the focus; a good value moves along the chain; Enter
  // checks without leaving for a bad value.
  void badValueKeepsTheFocus() {
    PropertyDPMaster& d = OpenUserDefined();
    QVERIFY(fx->boxes->shown.isEmpty());
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.txtGap->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return d.txtGap->hasFocus(); }));
    d.txtGap->selectAll();
    fx->boxes->shown.clear();
    QTest::keyClicks(d.txtGap, QStringLiteral("250"));
    QTest::keyClick(d.txtGap, Qt::Key_Tab);
    QCOMPARE(fx->boxes->shown.size(), 1);
    QCOMPARE(d.txtGap->text(), QStringLiteral("100"));
    QVERIFY(d.txtGap->hasFocus());
    // A press on another box is a leaving too.
    d.txtGap->setText(QStringLiteral("0"));
    QTest::mouseClick(d.windowHandle(), Qt::LeftButton, {}, d.txtTslot->mapTo(&d, d.txtTslot->rect().center()));
    QCOMPARE(fx->boxes->shown.size(), 2);
    QVERIFY(d.txtGap->hasFocus());
    QCOMPARE(d.txtGap->text(), QStringLiteral("1"));
    // Enter checks without leaving.
    d.txtGap->setText(QStringLiteral("0"));
    QTest::keyClick(d.txtGap, Qt::Key_Return);
    QCOMPARE(d.txtGap->text(), QStringLiteral("1"));
    QVERIFY(d.txtGap->hasFocus());
    // Now good: Enter moves on to the next box of the chain.
    QTest::keyClick(d.txtGap, Qt::Key_Return);
    QVERIFY(d.txtRetryLimit->hasFocus());
    // A letter is dropped with its message and the text selected.
    d.txtTsdrMin->setFocus();
    d.txtTsdrMin->setText(QStringLiteral("22"));
    d.lblTrdyValue->clear();
    fx->boxes->shown.clear();
    QTest::keyClick(d.txtTsdrMin, Qt::Key_A);
    QCOMPARE(d.txtTsdrMin->text(), QStringLiteral("22"));
    QCOMPARE(d.txtTsdrMin->selectedText(), QStringLiteral("22"));
    QCOMPARE(d.lblTrdyValue->text(), QStringLiteral("22"));
    QCOMPARE(fx->boxes->shown.size(), 1);
    QCOMPARE(fx->boxes->shown.front().text, LngText("/Error/ErrorOnlyNumerical"));
    // Alt with a letter is an access key, and the page has none: the box
    // keeps its text and nothing is said.
    fx->boxes->shown.clear();
    d.txtTsdrMin->end(false);
    for (const Qt::Key letter : {Qt::Key_A, Qt::Key_D, Qt::Key_X})
      QTest::keyClick(d.txtTsdrMin, letter, Qt::AltModifier);
    QCOMPARE(d.txtTsdrMin->text(), QStringLiteral("22"));
    QVERIFY2(fx->boxes->shown.isEmpty(), qPrintable(fx->boxes->shown.value(0).text));
    // Leaving DeltaTtr writes the bus parameters.
    d.txtDeltaTtr->setFocus();
    d.txtDeltaTtr->setText(QStringLiteral("123"));
    fx->calls.clear();
    d.txtGap->setFocus();
    QVERIFY(QTest::qWaitFor([&] { return d.txtGap->hasFocus(); }));
    QCOMPARE(fx->Writes(PBMASTER_BUSPAR).size(), 1);
    QCOMPARE(fx->Writes(PBMASTER_BUSPAR).front().text.section(QLatin1Char('@'), FieldDeltaTtr, FieldDeltaTtr),
             QStringLiteral("123"));
    d.cmdCancel->click();
  }

  // A paste goes in as the same text typed: the clipboard is never changed.
  // A text with a character no typed key brings goes in not at all, with the
  // message a typed key gets (the box shows "1" of "1a2" nowhere); any other
  // goes in whole, a fraction or a number beyond 16 bits too, to be judged
  // when the box is left as typed text is.
  void pasteIsFiltered_data() {
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<bool>("told");
    QTest::newRow("letters") << "abc"
                             << "" << true;
    QTest::newRow("fraction rounding to 0") << "0.4"
                                            << "0.4" << false;
    QTest::newRow("beyond 16 bits") << "40000"
                                    << "40000" << false;
    QTest::newRow("zero") << "0"
                          << "0" << false;
    QTest::newRow("seven") << "7"
                           << "7" << false;
    QTest::newRow("minus seven") << "-7"
                                 << "-7" << false;
    QTest::newRow("digits and letters") << "12ab"
                                        << "" << true;
    QTest::newRow("a letter between digits") << "1a2"
                                             << "" << true;
  }
  void pasteIsFiltered() {
    QFETCH(QString, clipboard);
    QFETCH(QString, inserted);
    QFETCH(bool, told);
    PropertyDPMaster& d = OpenUserDefined();
    fx->boxes->shown.clear();
    QApplication::clipboard()->setText(clipboard);
    // Boxes with room for each text: what goes in is not cut.
    d.txtDeltaTtr->setFocus();
    d.txtDeltaTtr->clear();
    QTest::keyClick(d.txtDeltaTtr, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(d.txtDeltaTtr->text(), inserted);
    QCOMPARE(QApplication::clipboard()->text(), clipboard);
    QCOMPARE(fx->boxes->shown.size(), told ? 1 : 0);
    if (told) QCOMPARE(fx->boxes->shown[0].text, LngText("/Error/ErrorOnlyNumerical"));
    // Shift+Insert after what the box holds: the same.
    fx->boxes->shown.clear();
    d.txtWatchdogValue->setFocus();
    d.txtWatchdogValue->setText(QStringLiteral("150"));
    d.txtWatchdogValue->end(false);
    QTest::keyClick(d.txtWatchdogValue, Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(d.txtWatchdogValue->text(), QStringLiteral("150") + inserted);
    QCOMPARE(fx->boxes->shown.size(), told ? 1 : 0);
    d.cmdCancel->click();
  }

  // A parameter box left, or taken with Enter, shows what the master holds:
  // a whole number as the engine stores it; a text the engine would read as
  // another number (two numbers, a fraction, a blank among the digits) is
  // refused by name, and the box shows again the value the master holds and
  // keeps the focus. A pasted text is judged as the same text typed.
  void aBoxShowsWhatIsStored_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("enter");
    QTest::addColumn<QString>("stored");  // empty: refused, the master keeps its value
    QTest::addColumn<bool>("pasted");
    QTest::newRow("gap, two numbers") << "gap"
                                      << "1 2" << false << "" << false;
    QTest::newRow("gap, a fraction") << "gap"
                                     << "5.5" << false << "" << false;
    QTest::newRow("gap, a fraction, Enter") << "gap"
                                            << "5.5" << true << "" << false;
    QTest::newRow("gap, a leading zero") << "gap"
                                         << "07" << false << "7" << false;
    QTest::newRow("retry limit, a blank before") << "retry limit"
                                                 << " 3" << true << "3" << false;
    QTest::newRow("watchdog, a blank among the digits") << "watchdog"
                                                        << "2 000000" << false << "" << false;
    QTest::newRow("watchdog, a blank among the digits, Enter") << "watchdog"
                                                               << "2 000000" << true << "" << false;
    QTest::newRow("watchdog, a whole number") << "watchdog"
                                              << "2000000" << false << "2000000" << false;
    QTest::newRow("HSA, two numbers") << "HSA"
                                      << "1 5" << false << "" << false;
    QTest::newRow("Delta Ttr, a fraction") << "Delta Ttr"
                                           << "10.5" << false << "" << false;
    // Pasted: the same answers as typed, a whole number beyond 16 bits too.
    QTest::newRow("gap, a fraction pasted") << "gap"
                                            << "5.5" << false << "" << true;
    QTest::newRow("gap, another fraction pasted, Enter") << "gap"
                                                         << "7.5" << true << "" << true;
    QTest::newRow("gap, two numbers pasted") << "gap"
                                             << "1 2" << false << "" << true;
    QTest::newRow("watchdog, a blank among the digits pasted") << "watchdog"
                                                               << "2 000000" << false << "" << true;
    QTest::newRow("gap, a whole number pasted") << "gap"
                                                << "7" << false << "7" << true;
    QTest::newRow("watchdog, a whole number beyond 16 bits pasted") << "watchdog"
                                                                    << "2000000" << false << "2000000" << true;
  }
  void aBoxShowsWhatIsStored() {
    QFETCH(QString, box);
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(QString, stored);
    QFETCH(bool, pasted);
    PropertyDPMaster& d = OpenUserDefined({5});
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    const std::map<QString, std::pair<ValidatingLineEdit*, BusParField>> boxes = {
        {QStringLiteral("gap"), {d.txtGap, FieldGap}},
        {QStringLiteral("retry limit"), {d.txtRetryLimit, FieldRetryLimit}},
        {QStringLiteral("watchdog"), {d.txtWatchdogValue, FieldWatchdog}},
        {QStringLiteral("HSA"), {d.txtHSA, FieldHSA}},
        {QStringLiteral("Delta Ttr"), {d.txtDeltaTtr, FieldDeltaTtr}}};
    const auto [edit, field] = boxes.at(box);
    const auto held = [field = field] {
      return MasterDialogFixture::Get(1, PBMASTER_BUSPAR).section(QLatin1Char('@'), field, field);
    };
    const QString before = held();
    MasterDialogFixture::ClickBox(edit);
    if (pasted) {
      QApplication::clipboard()->setText(typed);
      QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else {
      QTest::keyClicks(edit, typed);
    }
    QCOMPARE(edit->text(), typed);
    QTest::keyClick(edit, enter ? Qt::Key_Return : Qt::Key_Tab);
    QCoreApplication::processEvents();
    if (stored.isEmpty()) {
      QCOMPARE(fx->BoxTexts(), QStringList{LngText("/Error/ErrBusParamNotWhole")
                                               .arg(LngText(box == QLatin1String("gap")         ? "/MasterProperty/LblGap"
                                                            : box == QLatin1String("watchdog")  ? "/MasterProperty/LblWatchdog"
                                                            : box == QLatin1String("HSA")       ? "/MasterProperty/LblHSA"
                                                                                                : "/MasterProperty/LblDeltaTtr"),
                                                    typed.trimmed(), before)});
      QCOMPARE(edit->text(), before);
      QCOMPARE(held(), before);
      QVERIFY(edit->hasFocus());
    } else {
      QVERIFY2(fx->boxes->shown.isEmpty(), qPrintable(fx->BoxTexts().join(QLatin1Char('|'))));
      QCOMPARE(edit->text(), stored);
      QCOMPARE(held(), stored);
    }
    d.cmdCancel->click();
  }

  void hsaOnLeaving() {
    PropertyDPMaster& d = OpenUserDefined({5});
    const QString hsa = MasterDialogFixture::Get(1, PBMASTER_BUSPAR).section(QLatin1Char('@'), FieldHSA, FieldHSA);
    fx->calls.clear();
    d.txtHSA->setText(QStringLiteral("127"));
    d.BusParameters().txtHSA_LostFocus();
    QCOMPARE(d.txtHSA->text(), QStringLiteral("126"));
    QCOMPARE(fx->boxes->shown.front().text, LngText("/Error/ErrorOutOfRange") + QStringLiteral(" (2 - 126)"));
    QCOMPARE(fx->boxes->shown.front().title, LngText("/Error/ErrorValueParameter") + QStringLiteral(" HSA"));
    QCOMPARE(fx->Writes().size(), 0);
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BUSPAR).section(QLatin1Char('@'), FieldHSA, FieldHSA), hsa);
    // Under UserDefined 1 becomes 2 with the message, and is written.
    d.txtHSA->setText(QStringLiteral("1"));
    d.BusParameters().txtHSA_LostFocus();
    QCOMPARE(d.txtHSA->text(), QStringLiteral("2"));
    QCOMPARE(fx->Writes(PBMASTER_BUSPAR).size(), 1);
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_BUSPAR).section(QLatin1Char('@'), FieldHSA, FieldHSA),
             QStringLiteral("2"));
    d.cmdCancel->click();
  }

  // ---- Rotation times and watchdog ----

  // The engine brings Ttr, the idle times and the watchdog in line with
  // every bus-parameter write. A value a box takes is written as it is left,
  // so what the page shows as taken is what the engine holds, as a user
  // meets it at 1500 kbit/s: a retry limit that takes the total past its
  // limit is refused at once with the engine's reason, names itself and goes
  // back, the focus kept in its box; a value taken before it (Delta Ttr, the
  // gap factor) stays, also when a later value (the slot time) is refused.
  void theChecksFollowTheBusTimesTheEngineHolds() {
    MasterDialogFixture::AddMasterSystem(1, 3, {4, 5});
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_PROFILE, QString::number(UserDefined)), 1);
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_BAUD, QStringLiteral("6")), 1);
    MasterDialogFixture::Recalculate(1);
    PropertyDPMaster& d = fx->Open(1, 3);
    d.PropertiesDPMasterTab->setCurrentIndex(3);
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    QCOMPARE(d.txtRetryLimit->text(), QStringLiteral("1"));
    const auto held = [](int field) {
      return MasterDialogFixture::Get(1, PBMASTER_BUSPAR).section(QLatin1Char('@'), field, field).toLongLong();
    };
    const auto press = [&](QWidget* box) {
      QTest::mouseClick(d.windowHandle(), Qt::LeftButton, {}, box->mapTo(&d, box->rect().center()));
    };
    const auto type = [&](ValidatingLineEdit* box, const QString& text, Qt::Key leave) {
      box->setFocus();
      QVERIFY(QTest::qWaitFor([&] { return box->hasFocus(); }));
      box->selectAll();
      QTest::keyClicks(box, text);
      QTest::keyClick(box, leave);
    };
    const qint64 ttr = held(FieldTtr);
    QCOMPARE(d.lblTtrValue->text().toLongLong(), ttr);
    const QString delta = QString::number(kTotalTtrLimit - ttr);
    const QChar cr(13);
    const auto refusalText = [&](qint64 total, const QString& back) {
      return LngText("/Error/ErrChangeBusParam") + cr + cr +
             QStringLiteral("Total Ttr: %1 t_bit is more than 16776960.").arg(total) + cr + cr +
             LngText("/Error/ErrBusParamWentBack") + cr + back;
    };

    // A Delta Ttr that fills the total at the Ttr shown is taken as it is
    // left; then a retry limit within its range that the engine cannot take
    // with it.
    MasterDialogFixture::ClickBox(d.txtDeltaTtr);
    QTest::keyClicks(d.txtDeltaTtr, delta);
    QTest::keyClick(d.txtDeltaTtr, Qt::Key_Return);
    QCOMPARE(d.lblTotalTtrValue->text().toLongLong(), kTotalTtrLimit);
    press(d.txtRetryLimit);
    QVERIFY(d.txtRetryLimit->hasFocus());
    QCOMPARE(held(FieldDeltaTtr), kTotalTtrLimit - ttr);
    QVERIFY(fx->boxes->shown.isEmpty());
    d.txtRetryLimit->selectAll();
    QTest::keyClicks(d.txtRetryLimit, QStringLiteral("12"));
    QTest::keyClick(d.txtRetryLimit, Qt::Key_Return);
    QVERIFY2(fx->boxes->shown.size() == 1, qPrintable(fx->BoxTexts().join(QLatin1Char('|'))));
    // The limit the values together pass is said with the page's words, as
    // a warning, like the page's own check of the total; the value refused
    // names itself and what it went back to.
    const MessageBoxRequest refusal = fx->boxes->shown.front();
    QCOMPARE(refusal.style, int(MsgExclamation));
    QCOMPARE(refusal.title, LngText("/Error/WarningTitel"));
    QVERIFY2(refusal.text.startsWith(LngText("/Error/ErrChangeBusParam") + cr + cr + QStringLiteral("Total Ttr: ")),
             qPrintable(refusal.text));
    QVERIFY2(refusal.text.endsWith(cr + LngText("/Error/ErrBusParamWentBack") + cr +
                                   QStringLiteral("Max retry limit: 1 in place of 12")),
             qPrintable(refusal.text));
    QCOMPARE(d.txtRetryLimit->text(), QStringLiteral("1"));
    QVERIFY(d.txtRetryLimit->hasFocus());
    QCOMPARE(held(FieldRetryLimit), 1);
    QCOMPARE(d.txtDeltaTtr->text(), delta);
    QCOMPARE(held(FieldDeltaTtr), kTotalTtrLimit - ttr);
    QCOMPARE(d.lblTtrValue->text().toLongLong(), ttr);

    // A value taken before a refusal stays: the gap factor is the engine's
    // as it is left, and a slot time refused after it takes nothing back but
    // itself.
    fx->boxes->shown.clear();
    type(d.txtGap, QStringLiteral("20"), Qt::Key_Tab);
    QVERIFY(fx->boxes->shown.isEmpty());
    QCOMPARE(held(FieldGap), 20);
    QVERIFY(d.txtRetryLimit->hasFocus());
    type(d.txtTslot, QStringLiteral("400"), Qt::Key_Tab);
    QCOMPARE(fx->boxes->shown.size(), 1);
    QVERIFY2(fx->boxes->shown.front().text.endsWith(cr + LngText("/Error/ErrBusParamWentBack") + cr +
                                                    QStringLiteral("Slot time Tslot: 300 in place of 400")),
             qPrintable(fx->boxes->shown.front().text));
    QCOMPARE(d.txtTslot->text(), QStringLiteral("300"));
    QVERIFY(d.txtTslot->hasFocus());
    QCOMPARE(d.txtGap->text(), QStringLiteral("20"));
    QCOMPARE(held(FieldGap), 20);
    QCOMPARE(held(FieldDeltaTtr), kTotalTtrLimit - ttr);
    QCOMPARE(d.txtDeltaTtr->text(), delta);

    // With Delta Ttr at 0 the engine takes the retry limit: the page shows
    // the Ttr the engine made of it, and Delta Ttr is checked against that.
    type(d.txtDeltaTtr, QStringLiteral("0"), Qt::Key_Tab);
    QCOMPARE(held(FieldDeltaTtr), 0);
    fx->boxes->shown.clear();
    type(d.txtRetryLimit, QStringLiteral("12"), Qt::Key_Return);
    QVERIFY2(fx->boxes->shown.isEmpty(), qPrintable(fx->BoxTexts().join(QLatin1Char('|'))));
    QVERIFY(d.txtHSA->hasFocus());
    QCOMPARE(held(FieldRetryLimit), 12);
    const qint64 raised = held(FieldTtr);
    QVERIFY(raised > ttr);
    // The total the first refusal named is that of the raised Ttr.
    QCOMPARE(refusal.text,
             refusalText(raised + delta.toLongLong(), QStringLiteral("Max retry limit: 1 in place of 12")));
    QCOMPARE(d.lblTtrValue->text().toLongLong(), raised);
    QCOMPARE(d.lblTotalTtrValue->text().toLongLong(), raised);
    type(d.txtDeltaTtr, delta, Qt::Key_Tab);
    QCOMPARE(fx->boxes->shown.size(), 1);
    QCOMPARE(fx->boxes->shown.front().text,
             LngText("/Error/ErrorOutOfRange") + QStringLiteral(" (0 - %1)").arg(kTotalTtrLimit));
    QCOMPARE(d.txtDeltaTtr->text().toLongLong(), kTotalTtrLimit - raised);
    QVERIFY(d.txtDeltaTtr->hasFocus());
    d.cmdCancel->click();
  }

  // The idle times are made by the engine of the setup and quiet times and
  // the largest station delay with every write: the page shows them as the
  // write leaves them, not as they stood before it.
  void aWriteShowsTheIdleTimesTheEngineMakes() {
    PropertyDPMaster& d = OpenUserDefined({4});
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    const auto type = [&](ValidatingLineEdit* box, const QString& text) {
      box->setFocus();
      QVERIFY(QTest::qWaitFor([&] { return box->hasFocus(); }));
      box->selectAll();
      QTest::keyClicks(box, text);
      QTest::keyClick(box, Qt::Key_Tab);
      QVERIFY2(fx->boxes->shown.isEmpty(), qPrintable(fx->BoxTexts().join(QLatin1Char('|'))));
    };
    // A slot time above the station delay to come: nothing follows.
    type(d.txtTslot, QStringLiteral("700"));
    type(d.txtTsdrMax, QStringLiteral("600"));
    QCOMPARE(d.lblTid2Value->text(), QStringLiteral("600"));
    type(d.txtTset, QStringLiteral("255"));
    type(d.txtTqui, QStringLiteral("3"));
    const QStringList held = MasterDialogFixture::Get(1, PBMASTER_BUSPAR).split(QLatin1Char('@'));
    QCOMPARE(held[FieldTset], QStringLiteral("255"));
    QCOMPARE(held[FieldTqui], QStringLiteral("3"));
    QCOMPARE(d.lblTid1Value->text(), QStringLiteral("548"));
    QCOMPARE(d.lblTid2Value->text(), held[FieldTsdrMax]);
    // The recalculation shows the same.
    d.cmdRecalculate->click();
    QCOMPARE(d.lblTid1Value->text(), QStringLiteral("548"));
    QCOMPARE(d.lblTid2Value->text(), QStringLiteral("600"));
    d.cmdCancel->click();
  }

  // Under a profile whose watchdog the engine derives, a Delta Ttr written
  // shows the engine's watchdog for the new total at once.
  void aWrittenDeltaTtrShowsTheEnginesWatchdog() {
    MasterDialogFixture::AddMasterSystem(1, 3, {4});
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_PROFILE, QString::number(DPFMSMaster)), 1);
    MasterDialogFixture::Recalculate(1);
    PropertyDPMaster& d = fx->Open(1, 3);
    d.PropertiesDPMasterTab->setCurrentIndex(3);
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    const QString before = d.txtWatchdogValue->text();
    MasterDialogFixture::ClickBox(d.txtDeltaTtr);
    QTest::keyClicks(d.txtDeltaTtr, QStringLiteral("2000000"));
    QTest::keyClick(d.txtDeltaTtr, Qt::Key_Tab);
    QVERIFY(!d.txtDeltaTtr->hasFocus());
    const QStringList f = MasterDialogFixture::Get(1, PBMASTER_BUSPAR).split(QLatin1Char('@'));
    QCOMPARE(f.value(FieldDeltaTtr), QStringLiteral("2000000"));
    QVERIFY(f.value(FieldWatchdog) != before);
    QCOMPARE(d.txtWatchdogValue->text(), f.value(FieldWatchdog));
    QCOMPARE(d.lblTotalTtrValue->text().toLongLong(), f.value(FieldTtr).toLongLong() + 2000000);
    d.cmdCancel->click();
  }

  void watchdogBoundsAtEveryRate() {
    const int64_t low[] = {96, 192, 938, 1875, 5000, 15000, 30000, 60000, 120000, 455};
    for (int i = 0; i < kBaudRateEntries; ++i) {
      QCOMPARE(WatchdogMinBitTimes(i), low[i]);
      // The lowest value is 10 ms or just above, never below.
      QVERIFY(static_cast<double>(WatchdogMinBitTimes(i)) / KBitOfListIndex(i) >= 10.0);
      const int64_t high =
          (i == 7 || i == 8) ? 2147483647 : static_cast<int64_t>(std::llround(650000 * KBitOfListIndex(i)));
      QCOMPARE(WatchdogMaxBitTimes(i), high);
    }
    QCOMPARE(WatchdogMaxBitTimes(-1), int64_t(0));
  }

  // The watchdog box under UserDefined, at its bounds, in an English and a
  // German locale: the correction is a whole number of bit times.
  void watchdogCheck_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("german");
    for (bool german : {false, true}) {
      const char* l = german ? " de" : " en";
      QTest::addRow("9.6 empty%s", l) << 0 << ""
                                      << "96" << true << german;
      QTest::addRow("93.75 937%s", l) << 2 << "937"
                                      << "938" << true << german;
      QTest::addRow("93.75 938%s", l) << 2 << "938"
                                      << "938" << false << german;
      QTest::addRow("45.45 454%s", l) << 9 << "454"
                                      << "455" << true << german;
      QTest::addRow("45.45 455%s", l) << 9 << "455"
                                      << "455" << false << german;
      QTest::addRow("500 top%s", l) << 4 << "325000000"
                                    << "325000000" << false << german;
      QTest::addRow("500 above%s", l) << 4 << "325000001"
                                      << "325000000" << true << german;
      QTest::addRow("12000 top%s", l) << 8 << "2147483647"
                                      << "2147483647" << false << german;
    }
  }
  void watchdogCheck() {
    QFETCH(int, rate);
    QFETCH(QString, input);
    QFETCH(QString, result);
    QFETCH(bool, refused);
    QFETCH(bool, german);
    LocaleScope locale(german ? QLocale(QLocale::German, QLocale::Germany)
                              : QLocale(QLocale::English, QLocale::UnitedStates));
    PropertyDPMaster& d = OpenUserDefined();
    d.PropertiesDPMasterTab->setCurrentIndex(2);
    d.lstBaudrate->setCurrentRow(rate);
    d.PropertiesDPMasterTab->setCurrentIndex(3);
    fx->boxes->shown.clear();
    d.txtWatchdogValue->setText(input);
    bool cancel = false;
    d.BusParameters().txtWatchdogValue_Validate(cancel);
    QCOMPARE(d.txtWatchdogValue->text(), result);
    QCOMPARE(cancel, refused);
    QCOMPARE(fx->boxes->shown.size(), refused ? 1 : 0);
    if (refused)
      QCOMPARE(fx->boxes->shown.front().text,
               LngText("/Error/ErrorOutOfRange") +
                   QStringLiteral(" (%1 - %2)").arg(WatchdogMinBitTimes(rate)).arg(WatchdogMaxBitTimes(rate)));
    // The shown time is the engine's, as ms and split up, in the locale's form.
    const double ms = d.BusParameters().WatchdogMs();
    QVERIFY(ms >= 10);
    QCOMPARE(d.lblWatchdogValueMS->text(), QLocale().toString(ms, 'f', 2));
    QCOMPARE(d.lblWatchdogValueMsec->text().toLongLong(), std::llround(ms) % 1000);
    QCOMPARE(d.lblWatchdogValueSec->text().toLongLong(), (std::llround(ms) / 1000) % 60);
    QCOMPARE(d.lblWatchdogValueMin->text().toLongLong(), std::llround(ms) / 60000);
    d.cmdCancel->click();
  }

  void recalculateShowsTheEngineTimes() {
    PropertyDPMaster& d = OpenUserDefined({4, 5});
    d.lblTtrValue->clear();
    d.lblTid1Value->clear();
    d.cmdRecalculate->setEnabled(true);
    d.cmdRecalculate->click();
    QVERIFY(d.Calc.ttr > 0);
    QCOMPARE(d.lblTtrValue->text(), QString::number(d.Calc.ttr));
    QCOMPARE(d.lblTotalTtrValue->text(), QString::number(d.Calc.totalTtr));
    QCOMPARE(d.lblTid1Value->text(), QString::number(2 * d.txtTset->text().toInt() + 35 + d.txtTqui->text().toInt()));
    QCOMPARE(d.lblTid2Value->text(), d.txtTsdrMax->text());
    QCOMPARE(d.txtWatchdogValue->text(), QString::number(d.Calc.watchdog));
    // A failing recalculation puts nothing on the page; the write before it
    // shows the Ttr and the idle times the engine holds.
    MasterEngine::SetInjector([](const MasterEngineCall& call) -> std::optional<int32_t> {
      if (call.function == QLatin1String("PBCORE_ReCalculateTTr")) return -1;
      return std::nullopt;
    });
    d.lblTtrValue->setText(QStringLiteral("x"));
    d.lblTid1Value->setText(QStringLiteral("x"));
    d.txtGap->setText(QString::number(d.txtGap->text().toInt() + 1));
    d.cmdRecalculate->click();
    QCOMPARE(d.lblTid1Value->text(), QString::number(2 * d.txtTset->text().toInt() + 35 + d.txtTqui->text().toInt()));
    QCOMPARE(d.lblTtrValue->text(),
             MasterDialogFixture::Get(1, PBMASTER_BUSPAR).section(QLatin1Char('@'), FieldTtr, FieldTtr));
    d.cmdCancel->click();
  }

  // A hot-standby master that never had a switch-over time gets the default
  // time and the ten watchdog factors of the settings, in the engine's rate
  // order.
  void newMasterGetsTheSettingsFactors() {
    Globals().HotStandbyEnabled = true;
    MasterDialogFixture::AddMasterSystem(1, 3, {});
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_HOT_STANDBY, QStringLiteral("1")), 1);
    if (MasterDialogFixture::Get(1, PBMASTER_HSBY_SWITCHOVERTIME).toInt() >= 0)
      QSKIP("the engine gives a new master a switch-over time");
    PropertyDPMaster& d = fx->Open(1, 3);
    QStringList expected{QStringLiteral("300")};
    for (const char* key : {"9K6", "19K2", "45K45", "93K75", "187K5", "500K", "1M5", "3M", "6M", "12M"})
      expected.append(RootSetting(QStringLiteral("HsbyWdFactor_BD_") + QLatin1String(key)).value_or(QString()));
    bool written = false;
    for (const MasterEngineCall& call : fx->Writes(PBMASTER_HSBY_SWITCHOVERTIME))
      written = written || call.text == expected.join(QLatin1Char('@'));
    QVERIFY2(written, qPrintable(expected.join(QLatin1Char('@'))));
    QCOMPARE(MasterDialogFixture::Get(1, PBMASTER_HSBY_SWITCHOVERTIME), QStringLiteral("300"));
    QCOMPARE(d.HSBYTimeText->text(), QStringLiteral("300"));
    // A master that has a time keeps it, raised to a multiple of 10.
    d.cmdOK->click();
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_HSBY_SWITCHOVERTIME, QStringLiteral("305")), 1);
    fx->calls.clear();
    PropertyDPMaster& again = fx->Open(1, 3);
    QCOMPARE(again.HSBYTimeText->text(), QStringLiteral("310"));
    for (const MasterEngineCall& call : fx->Writes(PBMASTER_HSBY_SWITCHOVERTIME))
      QVERIFY(!call.text.contains(QLatin1Char('@')));
  }

  // ---- Tab pages, keyboard order and help ----

  void busParameterPageByProfile_data() {
    QTest::addColumn<int>("profile");
    QTest::addColumn<bool>("timing");
    QTest::addColumn<bool>("hsa");
    QTest::addColumn<bool>("delta");
    QTest::addColumn<bool>("watchdog");
    QTest::addColumn<bool>("recalculateShown");
    QTest::newRow("single master") << 0 << false << false << false << false << false;
    QTest::newRow("DP/FMS") << 1 << false << true << true << false << true;
    QTest::newRow("multi-master") << 2 << false << true << true << false << true;
    QTest::newRow("user defined") << 3 << true << true << true << true << true;
  }
  void busParameterPageByProfile() {
    QFETCH(int, profile);
    QFETCH(bool, timing);
    QFETCH(bool, hsa);
    QFETCH(bool, delta);
    QFETCH(bool, watchdog);
    QFETCH(bool, recalculateShown);
    MasterDialogFixture::AddMasterSystem(1, 3, {});
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_PROFILE, QString::number(profile)), 1);
    PropertyDPMaster& d = fx->Open(1, 3);
    fx->calls.clear();
    d.PropertiesDPMasterTab->setCurrentIndex(3);
    for (QWidget* w : std::initializer_list<QWidget*>{d.txtTslot, d.txtTsdrMin, d.txtTsdrMax, d.txtTset, d.txtTqui,
                                                      d.txtGap, d.txtRetryLimit})
      QCOMPARE(w->isEnabled(), timing);
    QCOMPARE(d.txtHSA->isEnabled(), hsa);
    QCOMPARE(d.txtDeltaTtr->isEnabled(), delta);
    QCOMPARE(d.txtWatchdogValue->isEnabled(), watchdog);
    QCOMPARE(d.cmdRecalculate->isVisible(), recalculateShown);
    QCOMPARE(d.cmdRecalculate->focusPolicy() == Qt::StrongFocus, recalculateShown);
    if (profile == SingleMaster) QCOMPARE(d.txtDeltaTtr->text(), QStringLiteral("0"));
    // Leaving for another page writes nothing the user did not change.
    d.PropertiesDPMasterTab->setCurrentIndex(1);
    QCOMPARE(fx->Writes().size(), 0);
    // Only the shown page's controls are tab stops.
    QCOMPARE(d.chkFreeze[3]->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(d.txtTslot->focusPolicy(), Qt::ClickFocus);
    d.cmdCancel->click();
  }

  // Squeezed to its smallest size (what a scaled or small screen leaves it),
  // the dialog shows every digit of the largest value each box takes: the
  // first digit of the watchdog's 30000 is not cut off.
  void boxesShowTheirLargestValueWhole() {
    // A hot-standby master shows its host delay.
    Globals().HotStandbyEnabled = true;
    MasterDialogFixture::AddMasterSystem(1, 3, {});
    MasterDialogFixture::Set(1, PBMASTER_PROFILE, QStringLiteral("3"));
    QCOMPARE(MasterDialogFixture::Set(1, PBMASTER_HOT_STANDBY, QStringLiteral("1")), 1);
    PropertyDPMaster& d = fx->Open(1, 3);
    QVERIFY(!d.HSBYTimeText->isHidden());
    d.resize(1, 1);
    QCOMPARE(d.width(), d.minimumSizeHint().width());
    QVERIFY(d.width() < d.sizeHint().width());
    const std::pair<QLineEdit*, const char*> largest[] = {{d.txtBusAddr, "126"},
                                                          {d.HSBYTimeText, "650000"},
                                                          {d.txtTslot, "16383"},
                                                          {d.txtTsdrMin, "255"},
                                                          {d.txtTsdrMax, "1023"},
                                                          {d.txtTset, "255"},
                                                          {d.txtTqui, "31"},
                                                          {d.txtDeltaTtr, "16776960"},
                                                          {d.txtGap, "100"},
                                                          {d.txtRetryLimit, "15"},
                                                          {d.txtHSA, "126"},
                                                          {d.txtWatchdogValue, "30000"},
                                                          {d.txtWatchdogValue, "2147483647"}};
    for (const auto& [box, text] : largest) {
      QWidget* page = box->parentWidget();
      while (d.PropertiesDPMasterTab->indexOf(page) < 0) page = page->parentWidget();
      d.PropertiesDPMasterTab->setCurrentWidget(page);
      QApplication::processEvents();
      const QSignalBlocker quiet(box);
      box->setText(QString::fromLatin1(text));
      box->end(false);
      // With the cursor after the last digit, the box's left edge shows the
      // first one: nothing scrolled out.
      QVERIFY2(box->cursorPositionAt(QPoint(2, box->height() / 2)) == 0,
               qPrintable(box->objectName() + QStringLiteral(" %1 px for ").arg(box->width()) + text));
    }
    d.cmdCancel->click();
  }

  // The bus parameter page does not follow the width of the values it shows:
  // every box and caption stands where it stood when a time, its
  // milliseconds or the watchdog's parts reach their longest.
  void theBusPageDoesNotFollowItsValues() {
    MasterDialogFixture::AddMasterSystem(1, 3, {4});
    PropertyDPMaster& d = fx->Open(1, 3);
    d.PropertiesDPMasterTab->setCurrentIndex(3);
    QApplication::processEvents();
    QList<QLabel*> values{d.lblTid1Value,        d.lblTid2Value,        d.lblTrdyValue,       d.lblTtrValue,
                          d.lblTotalTtrValue,    d.lblTotalTtrValueMs,  d.lblWatchdogValueMS, d.lblWatchdogValueMin,
                          d.lblWatchdogValueSec, d.lblWatchdogValueMsec};
    const auto layout = [&] {
      d.frmBusParameter->layout()->activate();
      QStringList places;
      for (const QWidget* w : d.frmBusParameter->findChildren<QWidget*>())
        places << w->objectName() +
                      QStringLiteral(" %1,%2 %3x%4").arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height());
      return places;
    };
    // Short values, as a fast bus shows them; then the longest each shows
    // within its limits (9.6 kbit/s, a total Ttr of 16776960, the longest
    // watchdog of 650 seconds).
    for (QLabel* value : values) value->setText(QStringLiteral("1"));
    const QStringList opened = layout();
    const std::pair<QLabel*, QString> longest[] = {
        {d.lblTid1Value, QStringLiteral("576")},
        {d.lblTid2Value, QStringLiteral("1023")},
        {d.lblTrdyValue, QStringLiteral("255")},
        {d.lblTtrValue, QString::number(kTotalTtrLimit)},
        {d.lblTotalTtrValue, QString::number(kTotalTtrLimit)},
        {d.lblTotalTtrValueMs, PropertyDPMaster::RegionalTwoDecimals(kTotalTtrLimit / 9.6)},
        {d.lblWatchdogValueMS, PropertyDPMaster::RegionalTwoDecimals(650000)},
        {d.lblWatchdogValueMin, QStringLiteral("10")},
        {d.lblWatchdogValueSec, QStringLiteral("59")},
        {d.lblWatchdogValueMsec, QStringLiteral("999")}};
    for (const auto& [value, text] : longest) {
      value->setText(text);
      QCOMPARE(layout(), opened);
      // And the value shows whole.
      QVERIFY2(value->width() >= value->fontMetrics().horizontalAdvance(text), qPrintable(value->objectName()));
    }
    d.cmdCancel->click();
  }

  // Ctrl+Tab and Ctrl+Shift+Tab turn the pages, from the buttons below them
  // as from a field on a page.
  void ctrlTabTurnsThePages() {
    MasterDialogFixture::AddMasterSystem(1, 3, {});
    PropertyDPMaster& d = fx->Open(1, 3);
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.cmdHelp->setFocus();
    QTest::keyClick(d.cmdHelp, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(d.PropertiesDPMasterTab->currentIndex(), 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(d.PropertiesDPMasterTab->currentIndex(), 3);
    d.txtTslot->setFocus();
    QTest::keyClick(d.txtTslot, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(d.PropertiesDPMasterTab->currentIndex(), 0);
    d.cmdCancel->click();
  }

  void tabOrderAndHelp() {
    fx->CopyHelp();
    MasterDialogFixture::AddMasterSystem(1, 3, {});
    PropertyDPMaster& d = fx->Open(1, 3);
    d.PropertiesDPMasterTab->setCurrentIndex(1);
    // Group by group, sync before freeze.
    QCOMPARE(d.chkSync[0]->nextInFocusChain(), d.chkFreeze[0]);
    QCOMPARE(d.chkFreeze[0]->nextInFocusChain(), d.chkSync[1]);
    const int topics[] = {213, 214, 215, 217};
    for (int page = 0; page < 4; ++page) {
      d.PropertiesDPMasterTab->setCurrentIndex(page);
      d.cmdHelp->click();
      QVERIFY(HelpService::Browser() != nullptr);
      QVERIFY2(HelpService::Browser()->source().toString().endsWith(QStringLiteral("/%1.html").arg(topics[page])),
               qPrintable(HelpService::Browser()->source().toString()));
    }
    QCOMPARE(HelpService::HelpContextIdOf(d.cmdOK), 212);
    QCOMPARE(HelpService::HelpContextIdOf(d.lstProfile), 215);
    HelpService::CloseWindows();
    d.cmdCancel->click();
  }
};

QTEST_MAIN(MasterFieldsTest)
#include "test_master_fields.moc"
