// The DP-V1 page of the slave properties dialog, its tab switching, its
// captions in both languages and its help topics, against the engine.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBrowser>
#include <QtTest>

#include "SlaveDialogFixture.h"
#include "dialogs/DialogEngine.h"
#include "dialogs/slave/PropertyDPSlave.h"
#include "dialogs/slave/SlaveDpv1Page.h"
#include "dialogs/userprm/InPlaceListView.h"
#include "dialogs/userprm/UserPrmEditor.h"
#include "mainwindow/TreLLAN.h"
#include "services/Help.h"
#include "services/Languages.h"
#include "services/WindowHelpers.h"

namespace {

constexpr const char* kShortGsd = "ZEP0BF1.GSD";  // DP-V1 with a single parameter byte, a required alarm

struct SlaveState {
  QString active, data, bytes, name;
  bool operator==(const SlaveState&) const = default;
};

SlaveState StateOf(int32_t address) {
  return {SlaveDialogFixture::SlaveValue(1, address, SLAVE_DPV1_ACTIVATE),
          SlaveDialogFixture::SlaveValue(1, address, SLAVE_DPV1_DATA), SlaveDialogFixture::UserPrmBytes(1, address),
          SlaveDialogFixture::SlaveValue(1, address, SLAVE_NAME)};
}

char* toString(const SlaveState& s) {
  return QTest::toString(QStringLiteral("%1 | %2 | %3 | %4").arg(s.active, s.data, s.bytes, s.name));
}

}  // namespace

class TestSlaveDpv1 : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    fx = std::make_unique<SlaveDialogFixture>();
    QVERIFY(fx->main != nullptr);
    const int32_t installed = PbCore::Instance().PBCORE_Install(QFINDTESTDATA("fixtures/ZEP0BF1.GSD"));
    QVERIFY2(installed >= 0, qPrintable(QString::number(installed)));
    SlaveDialogFixture::AddMaster(1, 2);
    SlaveDialogFixture::AddSlave(1, 9, kDriveGsd, QStringLiteral("Main drive"));
    SlaveDialogFixture::AddSlave(1, 10, kShortGsd, QStringLiteral("Short"));
    SlaveDialogFixture::AddSlave(1, 3, kIoGsd, QStringLiteral("IO"));
  }
  void cleanup() { fx.reset(); }

  void pageShowsCapabilities() {
    RecordingHost host;
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 10) >= 0);
    PropertyDPSlave dlg;
    dlg.GetDataFromMainForm(QString::fromLatin1(kShortGsd), 10, 1, 3, &host, true);
    SlaveDpv1Page* page = dlg.Dpv1;
    QVERIFY(dlg.IsDpv1Slave());
    QCOMPARE(page->txtMaxChannelDataLength->text(), QStringLiteral("64"));
    QCOMPARE(page->txtDiagnosticUpdateDelay->text(), QStringLiteral("5"));
    // Eight active alarms at most, without the one-of-each mode: " 2 ", " 4 ", " 8 ".
    QCOMPARE(page->cmbMaximumActiveAlarm->count(), 3);
    QVERIFY(page->cmbMaximumActiveAlarm->itemText(0).startsWith(QStringLiteral(" 2 ")));
    QVERIFY(page->cmbMaximumActiveAlarm->itemText(2).startsWith(QStringLiteral(" 8 ")));
    // The required diagnostic alarm is grey and stays so.
    dlg.show();
    dlg.PropertyDPSlaveTab->setCurrentIndex(2);
    page->chkActivateDPV1->setChecked(true);
    QCOMPARE(page->Alarm[0]->checkState(), Qt::PartiallyChecked);
    QVERIFY(page->Alarm[0]->isEnabled());
    page->Alarm[0]->click();
    QCOMPARE(page->Alarm[0]->checkState(), Qt::PartiallyChecked);
    QVERIFY(page->Alarm[1]->isEnabled());
    QVERIFY(!page->Alarm[3]->isEnabled());
    QVERIFY(page->optMasterAlarmSAP51->isEnabled());
    // The GSD file's values can be read and selected, but take no typing:
    // nothing typed there would ever be sent.
    for (QLineEdit* box : {page->txtMaxChannelDataLength, page->txtDiagnosticUpdateDelay}) {
      QVERIFY(box->isEnabled());
      const QString shown = box->text();
      box->setFocus();
      QTest::keyClick(box, Qt::Key_End);
      QTest::keyClicks(box, QStringLiteral("9"));
      QCOMPARE(box->text(), shown);
      QTest::keyClick(box, Qt::Key_Backspace);
      QCOMPARE(box->text(), shown);
    }
    // Switched off, only the activation stays usable.
    page->chkActivateDPV1->setChecked(false);
    QVERIFY(!page->cmbMaximumActiveAlarm->isEnabled() && !page->Alarm[1]->isEnabled());
    QVERIFY(page->chkActivateDPV1->isEnabled());

    // A slave without DP-V1 has no page to go to.
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 3) >= 0);
    PropertyDPSlave io;
    io.GetDataFromMainForm(QString::fromLatin1(kIoGsd), 3, 1, 4, &host, true);
    QVERIFY(!io.IsDpv1Slave());
    QVERIFY(!io.PropertyDPSlaveTab->isTabEnabled(2));
  }

  void okWritesSettingsOnlyIntoExistingBytes() {
    RecordingHost host;
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 10) >= 0);
    PropertyDPSlave dlg;
    dlg.GetDataFromMainForm(QString::fromLatin1(kShortGsd), 10, 1, 3, &host, true);
    dlg.show();
    dlg.PropertyDPSlaveTab->setCurrentIndex(2);
    SlaveDpv1Page* page = dlg.Dpv1;
    page->chkActivateDPV1->setChecked(true);
    page->Alarm[1]->setChecked(true);
    page->cmbMaximumActiveAlarm->setCurrentIndex(2);
    page->optMasterAlarmSAP51->setChecked(true);
    page->optConfigurationDataDPV1->setChecked(true);
    QCOMPARE(page->Dpv1DataString(), QStringLiteral("3@1@1@0@0@0@0@1@1"));
    dlg.cmdOK->click();
    const SlaveState after = StateOf(10);
    QCOMPARE(after.active, QStringLiteral("1"));
    QCOMPARE(after.data.section(QLatin1Char('@'), 1, 2), QStringLiteral("1@1"));
    QCOMPARE(after.data.section(QLatin1Char('@'), 7, 8), QStringLiteral("1@1"));
    // The slave's single parameter byte carries the activation; no byte was added.
    QCOMPARE(after.bytes, QStringLiteral("128"));
  }

  void settingsTheFileDoesNotAllowAreShownOffAndNotSent() {
    // Whatever the slave holds, the page shows and sends only what the slave's
    // GSD file allows, which is what the engine takes: every alarm on, the
    // largest alarm mode, the extra SAP and the DP-V1 check mode, shown on a
    // slave that allows one alarm of each type and the diagnostic alarm alone
    // (9), and on one that allows eight alarms in sequence, requires the
    // diagnostic alarm and supports the process alarm, the SAP and the check (10;
    // its list of alarm modes has no entry for the mode it holds, 0, and keeps it).
    struct Case {
      int32_t address;
      const char* gsd;
      int32_t position;
      QString sent;
    };
    const Case cases[] = {{9, kDriveGsd, 2, QStringLiteral("0@1@0@0@0@0@0@0@0")},
                          {10, kShortGsd, 3, QStringLiteral("0@1@1@0@0@0@0@1@1")}};
    for (const Case& c : cases) {
      RecordingHost host;
      QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, c.address) >= 0);
      PropertyDPSlave dlg;
      dlg.GetDataFromMainForm(QString::fromLatin1(c.gsd), c.address, 1, c.position, &host, true);
      dlg.show();
      dlg.PropertyDPSlaveTab->setCurrentIndex(2);
      SlaveDpv1Page* page = dlg.Dpv1;
      page->chkActivateDPV1->setChecked(true);
      page->ShowDpv1Data(QStringLiteral("7@1@1@1@1@1@1@1@1"));
      QCOMPARE(page->Dpv1DataString(), c.sent);
      dlg.cmdOK->click();
      QCOMPARE(StateOf(c.address).data, c.sent);
    }
  }

  void cancelAfterDpv1ChangesLeavesSlaveAsItWas() {
    RecordingHost host;
    const SlaveState before = StateOf(9);
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 9) >= 0);
    PropertyDPSlave dlg;
    dlg.GetDataFromMainForm(QString::fromLatin1(kDriveGsd), 9, 1, 2, &host, true);
    dlg.show();
    dlg.PropertyDPSlaveTab->setCurrentIndex(2);
    dlg.Dpv1->chkActivateDPV1->setChecked(!dlg.Dpv1->chkActivateDPV1->isChecked());
    dlg.Dpv1->Alarm[0]->setChecked(!dlg.Dpv1->Alarm[0]->isChecked());
    // Leaving the page writes the settings and brings the bytes in line.
    dlg.PropertyDPSlaveTab->setCurrentIndex(1);
    QVERIFY(StateOf(9).data != before.data);
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 9) >= 0);
    dlg.cmdCancel->click();
    QCOMPARE(StateOf(9), before);
  }

  void pagesWriteNothingReadOnlyOrBetweenOtherPages() {
    RecordingHost host;
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 9) >= 0);
    PropertyDPSlave dlg;
    dlg.GetDataFromMainForm(QString::fromLatin1(kDriveGsd), 9, 1, 2, &host, true);
    dlg.show();
    {
      EngineTrace trace;
      dlg.PropertyDPSlaveTab->setCurrentIndex(1);
      dlg.PropertyDPSlaveTab->setCurrentIndex(0);
      QCOMPARE(trace.calls, QStringList());
    }
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 9) >= 0);
    PropertyDPSlave readOnly;
    readOnly.GetDataFromMainForm(QString::fromLatin1(kDriveGsd), 9, 1, 2, &host, false);
    readOnly.show();
    EngineTrace trace;
    readOnly.PropertyDPSlaveTab->setCurrentIndex(2);
    QVERIFY(!readOnly.Dpv1->chkActivateDPV1->isEnabled());
    QVERIFY(!readOnly.Dpv1->cmbMaximumActiveAlarm->isEnabled());
    readOnly.PropertyDPSlaveTab->setCurrentIndex(0);
    readOnly.cmdOK->click();
    QCOMPARE(trace.Writes(), QStringList());
  }

  void captionsFollowTheLanguage() {
    RecordingHost host;
    const QStringList english{LngText("/SlaveProperty/Tab0"), LngText("/SlaveProperty/Tab1"),
                              LngText("/SlaveProperty/Tab2")};
    fx->main->LanguageMenuEntry(2)->trigger();
    QCOMPARE(Globals().LanguageName, QStringLiteral("German"));
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 9) >= 0);
    PropertyDPSlave german;
    german.GetDataFromMainForm(QString::fromLatin1(kDriveGsd), 9, 1, 2, &host, true);
    QCOMPARE(german.PropertyDPSlaveTab->tabText(0), QStringLiteral("Allgemein"));
    QCOMPARE(german.PropertyDPSlaveTab->tabText(1), QStringLiteral("Parametrierung"));
    QCOMPARE(german.cmdCancel->text(), GetMenuWithAlt(LngText("/CmdCancel")));
    QCOMPARE(german.Dpv1->chkActivateDPV1->text(), LngText("/SlaveProperty/ChkDPV1Activated"));
    QCOMPARE(german.Dpv1->Alarm[0]->text(), LngText("/SlaveProperty/ChkDiagnosticAlarm"));
    QVERIFY(german.Dpv1->cmbMaximumActiveAlarm->itemText(0).contains(LngText("/SlaveProperty/OneOfEachAlarm")));
    QCOMPARE(german.UserPrm->SlavePropertyLV->headerItem()->text(1), QStringLiteral("Wert"));
    QVERIFY(german.windowTitle().startsWith(LngText("/SlaveProperty/SlaveProperties")));
    CheckLabelsFit(german);
    fx->main->LanguageMenuEntry(1)->trigger();
    PropertyDPSlave english2;
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 9) >= 0);
    english2.GetDataFromMainForm(QString::fromLatin1(kDriveGsd), 9, 1, 2, &host, true);
    QCOMPARE((QStringList{english2.PropertyDPSlaveTab->tabText(0), english2.PropertyDPSlaveTab->tabText(1),
                          english2.PropertyDPSlaveTab->tabText(2)}),
             english);
    CheckLabelsFit(english2);
  }

  // Every label of the DP-V1 page and the byte list's label shows its whole
  // text, and no value box lies over a label.
  static void CheckLabelsFit(const PropertyDPSlave& dialog) {
    const SlaveDpv1Page& page = *dialog.Dpv1;
    const QList<std::pair<const QLabel*, const QWidget*>> rows{
        {page.lblMaxChannelDataLength, page.txtMaxChannelDataLength},
        {page.lblDiagnosticUpdateDelay, page.txtDiagnosticUpdateDelay},
        {page.lblMaximumActiveAlarm, page.cmbMaximumActiveAlarm}};
    for (const auto& [label, box] : rows) {
      QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(), qPrintable(label->text()));
      QVERIFY2(box->x() >= label->geometry().right(), qPrintable(label->text()));
    }
    for (const QRadioButton* option : {page.optMasterAlarmSAP50, page.optMasterAlarmSAP51})
      QVERIFY2(option->sizeHint().width() <= option->width(), qPrintable(option->text()));
    const QLabel* bytes = dialog.UserPrm->lblUserPrmData;
    QVERIFY2(bytes->fontMetrics().horizontalAdvance(bytes->text()) <= bytes->width(), qPrintable(bytes->text()));
  }

  void helpTopicsByPageAndControl() {
    CopyTree(BuiltProgramFolder() + QStringLiteral("/Help"), fx->fx->ProgramPath(QStringLiteral("Help")));
    RecordingHost host;
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 9) >= 0);
    PropertyDPSlave dlg;
    dlg.GetDataFromMainForm(QString::fromLatin1(kDriveGsd), 9, 1, 2, &host, true);
    dlg.show();
    // F1 takes the topic of the focused control, else of its page's frame.
    QCOMPARE(HelpService::HelpContextIdOf(dlg.txtBusAddr), 218);
    QCOMPARE(HelpService::HelpContextIdOf(dlg.Dpv1->chkActivateDPV1), 218);
    QCOMPARE(HelpService::HelpContextIdOf(dlg.txtDesignation), 219);
    QCOMPARE(HelpService::HelpContextIdOf(dlg.UserPrm->UserPrmLVText), 221);
    QCOMPARE(HelpService::HelpContextIdOf(dlg.Dpv1->cmbMaximumActiveAlarm), 222);
    const QList<int> topics{219, 221, 222};
    for (int page = 0; page < 3; ++page) {
      dlg.PropertyDPSlaveTab->setCurrentIndex(page);
      dlg.cmdHelp->click();
      QTextBrowser* browser = HelpService::Browser();
      QVERIFY(browser != nullptr);
      QVERIFY(browser->source().toLocalFile().endsWith(QStringLiteral("/%1.html").arg(topics[page])));
    }
    dlg.PropertyDPSlaveTab->setCurrentIndex(2);
    dlg.Dpv1->cmbMaximumActiveAlarm->setFocus();
    QTest::keyClick(dlg.Dpv1->cmbMaximumActiveAlarm, Qt::Key_F1);
    QVERIFY(HelpService::Browser()->source().toLocalFile().endsWith(QStringLiteral("/222.html")));
    HelpService::CloseWindows();
  }

 private:
  std::unique_ptr<SlaveDialogFixture> fx;
};

QTEST_MAIN(TestSlaveDpv1)
#include "test_slavedpv1.moc"
