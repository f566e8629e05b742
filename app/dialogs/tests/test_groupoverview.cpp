// The group overview against the engine: tabs and their rows, the page of a
// master system, what opening and clicking write, refusals, Cancel and OK.
#include <QCheckBox>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionTab>
#include <QTextDocument>
#include <QToolTip>
#include <QWheelEvent>
#include <QtTest>

#include "Patience.h"
#include "SlaveDialogFixture.h"
#include "dialogs/DialogEngine.h"
#include "dialogs/groups/GroupForm.h"
#include "dialogs/groups/GroupOverviewPage.h"
#include "dialogs/groups/GroupTabStrip.h"
#include "dialogs/groups/SlaveGroupForm.h"
#include "services/Conversions.h"
#include "services/MessageBoxes.h"
#include "services/Registry.h"
#include "services/TrellanXml.h"
#include "services/WindowRegistry.h"

namespace {

constexpr const char* kNoModesGsd = "ZEP0BF0.GSD";   // neither SYNC nor FREEZE
constexpr const char* kSyncOnlyGsd = "ZEP0BF2.GSD";  // SYNC without FREEZE

void SetTitle(int32_t n, const QString& title) {
  QVERIFY(PbCore::Instance().PBCORE_GetSetMasterProperty(n, PBTITEL, PBCORE_PROPERTY_SET, title) >= 0);
}

QString MasterSet(int32_t n, int32_t id) {
  const auto answer = ReadMasterProperty(n, id);
  return answer ? *answer : QStringLiteral("<refused>");
}

void SetSlaveGroups(int32_t n, int32_t address, const QString& set) {
  QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(n, address) >= 0);
  QVERIFY(WriteSlaveProperty(SLAVE_GROUP_IDENT, set) >= 0);
}

void Click(QCheckBox* box) {
  QVERIFY(box != nullptr && box->isVisible() && box->isEnabled());
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 5));
}

// The part of a control that its parents leave in view, in the window's
// coordinates.
QRect VisiblePart(const QWidget* w) {
  const auto inWindow = [](const QWidget* x) { return QRect(x->mapTo(x->window(), QPoint(0, 0)), x->size()); };
  QRect part = inWindow(w);
  for (const QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget()) part &= inWindow(p);
  return part;
}

bool WhollyInView(const QWidget* w) {
  return w != nullptr && w->isVisible() && VisiblePart(w) == QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// A tool tip's text as Qt shows it: as rich text where it looks like markup.
QString ShownToolTip(const QString& tip) {
  if (!Qt::mightBeRichText(tip)) return tip;
  QTextDocument document;
  document.setHtml(tip);
  return document.toPlainText();
}

QStringList Calls(const QStringList& calls, const QString& name) {
  QStringList found;
  for (const QString& c : calls) {
    if (c.startsWith(name)) found << c;
  }
  return found;
}

}  // namespace

class TestGroupOverview : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    fx = std::make_unique<SlaveDialogFixture>();
    QVERIFY(fx->main != nullptr);
    QVERIFY(PbCore::Instance().PBCORE_Install(QFINDTESTDATA("fixtures/ZEP0BF0.GSD")) >= 0);
    QVERIFY(PbCore::Instance().PBCORE_Install(QFINDTESTDATA("fixtures/ZEP0BF2.GSD")) >= 0);
    // Master system 1: the master at 5 between its slaves 3, 8 and 9.
    SlaveDialogFixture::AddMaster(1, 5);
    SlaveDialogFixture::AddSlave(1, 3, kIoGsd, QStringLiteral("Conveyor IO"));
    SlaveDialogFixture::AddSlave(1, 8, kEncoderGsd, QStringLiteral("Lift encoder, 22 chars"));
    SlaveDialogFixture::AddSlave(1, 9, kNoModesGsd, QStringLiteral("Plain station"));
    SetTitle(1, QStringLiteral("Line A"));
    // Master systems 3 and 4, no 2: the tabs close the gap.
    SlaveDialogFixture::AddMaster(3, 1);
    SetTitle(3, QStringLiteral("Line C"));
    SlaveDialogFixture::AddMaster(4, 2);
    SlaveDialogFixture::AddSlave(4, 7, kIoGsd, QStringLiteral("Dock IO"));
    SetTitle(4, QStringLiteral("Line D"));
    boxes = fx->fx->boxes;
    boxes->shown.clear();
  }
  void cleanup() { fx.reset(); }

  void tabRows_data() {
    QTest::addColumn<QList<int>>("titles");
    QTest::addColumn<int>("tabsPerRow");
    QTest::addColumn<int>("tabRows");
    QTest::newRow("one short title") << QList<int>{6} << 8 << 1;
    QTest::newRow("eight of 10 fit one row") << QList<int>(8, 10) << 8 << 1;
    QTest::newRow("sixteen of 10: the ninth opens row two") << QList<int>(16, 10) << 8 << 2;
    QTest::newRow("five of 20: the fifth overflows at 100") << QList<int>(5, 20) << 4 << 2;
    QTest::newRow("seven of 30: two a row, four rows of four") << QList<int>(7, 30) << 4 << 4;
    QTest::newRow("exactly 80 characters stay one row") << QList<int>{40, 40} << 8 << 1;
    // Titles too long for four rows of whole tabs still give four rows at most.
    QTest::newRow("sixteen of 50") << QList<int>(16, 50) << 4 << 4;
    QTest::newRow("a first title of 90") << QList<int>{90, 5, 5} << 1 << 3;
  }
  void tabRows() {
    QFETCH(QList<int>, titles);
    QFETCH(int, tabsPerRow);
    QFETCH(int, tabRows);
    const GroupForm::TabLayout layout = GroupForm::WorkOutTabRows(titles);
    QCOMPARE(layout.tabsPerRow, tabsPerRow);
    QCOMPARE(layout.tabRows, tabRows);
  }

  void scrollRangeAndPlacement() {
    const GroupForm::ScrollRange none = GroupForm::ScrollRangeFor(2515, 4320);
    QCOMPARE(none.maximum, 0);
    QCOMPARE(none.smallStep, 1);
    QCOMPARE(none.largeStep, 1);
    const GroupForm::ScrollRange long_ = GroupForm::ScrollRangeFor(30115, 4220);
    QCOMPARE(long_.maximum, 25895);
    QCOMPARE(long_.smallStep, 2589);
    QCOMPARE(long_.largeStep, 5179);
    const GroupForm::ScrollRange small = GroupForm::ScrollRangeFor(4220 + 150, 4220);
    QCOMPARE(small.smallStep, 1);
    QCOMPARE(small.largeStep, 30);

    const QSize window(10440, 7400);
    // Beside the catalog, below the main window's top.
    QCOMPARE(GroupForm::Placement(QRect(300, 600, 20000, 14000), 3000, window, QSize(28800, 16200)),
             QPoint(3500, 1080));
    // Near the right and bottom edges the window stays whole on the screen.
    QCOMPARE(GroupForm::Placement(QRect(12000, 9000, 9000, 9000), 3000, window, QSize(21600, 14000)),
             QPoint(21600 - 10440 - 100, 14000 - 7400 - 100));
  }

  void rowText() {
    QCOMPARE(GroupOverviewPage::RowText(QStringLiteral("5 - ") + QString(21, QLatin1Char('n'))),
             QStringLiteral("5 - ") + QString(21, QLatin1Char('n')));
    QCOMPARE(GroupOverviewPage::RowText(QStringLiteral("5 - ") + QString(22, QLatin1Char('n'))),
             QStringLiteral("5 - ") + QString(21, QLatin1Char('n')) + QStringLiteral(".."));
  }

  void openingBuildsTabsAndPageWritingNothing() {
    SetSlaveGroups(1, 3, QStringLiteral("0@1@0@0@0@0@0@1"));
    QVERIFY(PbCore::Instance().PBCORE_GetSetMasterProperty(1, PBMASTER_GROUP_FREEZE, PBCORE_PROPERTY_SET,
                                                           QStringLiteral("0@1@0@0@0@0@0@0")) >= 0);
    EngineTrace trace;
    GroupForm form;
    QVERIFY(trace.Writes().isEmpty());
    QCOMPARE(form.ForTests().NumberOfTabs, int16_t(3));
    QCOMPARE(form.ForTests().TabPBNo[0], 1);
    QCOMPARE(form.ForTests().TabPBNo[1], 3);
    QCOMPARE(form.ForTests().TabPBNo[2], 4);
    QCOMPARE(form.ForTests().GroupviewTab->TabCaption(1), QStringLiteral("Line C"));
    QVERIFY(form.ForTests().GroupviewTab->TabVisible(2) && !form.ForTests().GroupviewTab->TabVisible(3));
    QCOMPARE(form.ForTests().TabRows, int16_t(1));
    QCOMPARE(form.ForTests().PicAllTwips.topLeft(), QPoint(360, 550));
    QVERIFY(form.ForTests().FormLoaded);
    // No bus view is active: the first tab.
    QCOMPARE(form.ForTests().GroupviewTab->Tab(), 0);
    QCOMPARE(form.ForTests().page.PicAllTag, QStringLiteral("1"));

    // The master row, then the slaves around the master's address.
    QVERIFY(form.ForTests().page.chkF[1]->isChecked() && !form.ForTests().page.chkF[0]->isChecked() &&
            !form.ForTests().page.chkS[1]->isChecked());
    QCOMPARE(form.ForTests().page.SlaveRowCount, int16_t(3));
    const GroupSlaveRow* io = form.ForTests().page.SlaveRow(1);
    QVERIFY(io != nullptr);
    QCOMPARE(io->tag, QStringLiteral("3"));
    QCOMPARE(io->lblSlaveName->text(), QStringLiteral("3 - Conveyor IO"));
    QVERIFY(io->chkSync->isChecked() && io->chkFreeze->isChecked() && !io->chkSync->isEnabled());
    QVERIFY(io->chkGroup[1]->isChecked() && io->chkGroup[7]->isChecked() && !io->chkGroup[0]->isChecked());
    QVERIFY(io->chkGroup[0]->isEnabled());

    const GroupSlaveRow* encoder = form.ForTests().page.SlaveRow(2);
    QCOMPARE(encoder->tag, QStringLiteral("8"));
    QCOMPARE(encoder->lblSlaveName->text(), QStringLiteral("8 - Lift encoder, 22 char.."));
    QCOMPARE(encoder->lblSlaveName->toolTip(), QStringLiteral("8 - Lift encoder, 22 chars"));
    QVERIFY(!encoder->chkSync->isChecked() && encoder->chkFreeze->isChecked());
    QVERIFY(encoder->chkGroup[0]->isEnabled());

    // Neither mode: its groups are not even read, and cannot be ticked.
    const GroupSlaveRow* plain = form.ForTests().page.SlaveRow(3);
    QVERIFY(!plain->chkSync->isChecked() && !plain->chkFreeze->isChecked());
    for (QCheckBox* box : plain->chkGroup) QVERIFY(!box->isEnabled() && !box->isChecked());

    // Three rows: 835 twips of rows, lines as long, no scroll bar.
    QCOMPARE(form.ForTests().LineBottom, 2 * 240 + 355);
    QCOMPARE(form.ForTests().InnerPicSlaveHeight, form.ForTests().PicSlaveHeight);
    QVERIFY(form.ForTests().VScroll1->isHidden());
    QVERIFY(boxes->shown.isEmpty());

    QVERIFY(!WindowRegistry::Instance().Contains(&form));
    form.show();
    QVERIFY(WindowRegistry::Instance().OfType<GroupForm>().contains(&form));
    QCOMPARE(QString::fromLatin1(form.metaObject()->className()), QStringLiteral("GroupForm"));
    QVERIFY(trace.Writes().isEmpty());
  }

  void oneClickWritesTheRow() {
    GroupForm form;
    form.show();
    EngineTrace trace;
    Click(form.ForTests().page.SlaveRow(1)->chkGroup[4]);
    QCOMPARE(trace.Writes(), QStringList{QStringLiteral("PBCORE_GetSetSlaveProperty=0@0@0@0@1@0@0@0")});
    QVERIFY(form.ForTests().GroupWriteResult);
    QCOMPARE(SlaveDialogFixture::SlaveValue(1, 3, SLAVE_GROUP_IDENT), QStringLiteral("0@0@0@0@1@0@0@0"));

    // The master rows write their own set, and unticking sends a "0".
    trace.calls.clear();
    Click(form.ForTests().page.chkS[6]);
    Click(form.ForTests().page.chkS[6]);
    QCOMPARE(trace.Writes(), (QStringList{QStringLiteral("PBCORE_GetSetMasterProperty=0@0@0@0@0@0@1@0"),
                                          QStringLiteral("PBCORE_GetSetMasterProperty=0@0@0@0@0@0@0@0")}));
    QCOMPARE(MasterSet(1, PBMASTER_GROUP_SYNC), QStringLiteral("0@0@0@0@0@0@0@0"));
    trace.calls.clear();
    Click(form.ForTests().page.chkF[2]);
    QCOMPARE(trace.Writes(), QStringList{QStringLiteral("PBCORE_GetSetMasterProperty=0@0@1@0@0@0@0@0")});
    QCOMPARE(MasterSet(1, PBMASTER_GROUP_FREEZE), QStringLiteral("0@0@1@0@0@0@0@0"));
    QVERIFY(boxes->shown.isEmpty());
  }

  void refusalsUntick() {
    // Group 1 is a SYNC group of the master; group 3 holds the encoder,
    // which has no SYNC.
    QVERIFY(PbCore::Instance().PBCORE_GetSetMasterProperty(1, PBMASTER_GROUP_SYNC, PBCORE_PROPERTY_SET,
                                                           QStringLiteral("1@0@0@0@0@0@0@0")) >= 0);
    SetSlaveGroups(1, 8, QStringLiteral("0@0@1@0@0@0@0@0"));
    GroupForm form;
    form.show();

    Click(form.ForTests().page.SlaveRow(2)->chkGroup[0]);
    QVERIFY(!form.ForTests().GroupWriteResult);
    QVERIFY(!form.ForTests().page.SlaveRow(2)->chkGroup[0]->isChecked());
    QCOMPARE(boxes->shown.size(), 1);
    // The program's words, then the engine's reason.
    QCOMPARE(boxes->shown[0].text,
             LngText("/Error/ErrSlavePropGroup") +
                 QStringLiteral("\r\rstation 8 \"Lift encoder, 22 chars\": group 1 is a sync "
                                "group, and the station's GSD file has no sync mode (ZEP0B13.GSD)"));
    QCOMPARE(boxes->shown[0].title, LngText("/Error/ErrGroupSyncFreeze"));
    QCOMPARE(SlaveDialogFixture::SlaveValue(1, 8, SLAVE_GROUP_IDENT), QStringLiteral("0@0@1@0@0@0@0@0"));

    boxes->shown.clear();
    Click(form.ForTests().page.chkS[2]);
    QVERIFY(!form.ForTests().page.chkS[2]->isChecked());
    QCOMPARE(boxes->shown.size(), 1);
    QCOMPARE(boxes->shown[0].text, LngText("/Error/ErrSyncGroup"));
    QCOMPARE(boxes->shown[0].style, MsgCritical + MsgOkOnly);
    QCOMPARE(MasterSet(1, PBMASTER_GROUP_SYNC), QStringLiteral("1@0@0@0@0@0@0@0"));
    // A SYNC group no slave belongs to is taken.
    boxes->shown.clear();
    Click(form.ForTests().page.chkS[5]);
    QVERIFY(form.ForTests().page.chkS[5]->isChecked());
    QVERIFY(boxes->shown.isEmpty());

    // A slave that left its master system since the page was built: no
    // message, nothing written, the tick goes back.
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 3) >= 0);
    QCOMPARE(PbCore::Instance().PBCORE_RemSlave(), 1);
    EngineTrace trace;
    Click(form.ForTests().page.SlaveRow(1)->chkGroup[3]);
    QVERIFY(!form.ForTests().page.SlaveRow(1)->chkGroup[3]->isChecked());
    QVERIFY(trace.Writes().isEmpty());
    QVERIFY(boxes->shown.isEmpty());
  }

  // Without a master system that has its master (the master of the last one
  // was deleted) the overview has no tab and no groups to set: the master's
  // boxes stay disabled. A master system that loses its master while the page
  // shows it refuses a tick with the engine's reason, not with a member's.
  void withoutAMasterNoGroupIsSet() {
    for (int32_t n : {1, 3, 4}) QCOMPARE(PbCore::Instance().PBCORE_RemMaster(n), 1);
    {
      GroupForm form;
      form.show();
      QCOMPARE(form.ForTests().NumberOfTabs, int16_t(0));
      for (int k = 0; k < 8; ++k) {
        QVERIFY(!form.ForTests().page.chkS[k]->isEnabled());
        QVERIFY(!form.ForTests().page.chkF[k]->isEnabled());
      }
      EngineTrace trace;
      QTest::mouseClick(form.ForTests().page.chkS[0], Qt::LeftButton, {}, QPoint(5, 5));
      QVERIFY(!form.ForTests().page.chkS[0]->isChecked());
      QVERIFY(trace.Writes().isEmpty());
      QVERIFY(boxes->shown.isEmpty());
      form.ForTests().cmdOK->click();
    }
    SlaveDialogFixture::AddMaster(2, 5);
    SlaveDialogFixture::AddSlave(2, 3, kIoGsd, QStringLiteral("Conveyor IO"));
    GroupForm form;
    form.show();
    QCOMPARE(form.ForTests().NumberOfTabs, int16_t(1));
    QVERIFY(form.ForTests().page.chkS[0]->isEnabled());
    QCOMPARE(PbCore::Instance().PBCORE_RemMaster(2), 1);
    Click(form.ForTests().page.chkS[0]);
    QVERIFY(!form.ForTests().page.chkS[0]->isChecked());
    QCOMPARE(boxes->shown.size(), 1);
    QVERIFY2(boxes->shown[0].text.startsWith(LngText("/Error/ErrMasterGroupNotChanged") + QStringLiteral("\r\r")),
             qPrintable(boxes->shown[0].text));
    QVERIFY2(boxes->shown[0].text.contains(QStringLiteral("holds no master")), qPrintable(boxes->shown[0].text));
    QCOMPARE(boxes->shown[0].title, LngText("/Error/ErrGroupSyncFreeze"));
  }

  void cancelAndCloseRestoreTheSnapshot() {
    SetSlaveGroups(1, 3, QStringLiteral("1@0@0@0@0@0@0@0"));
    QVERIFY(PbCore::Instance().PBCORE_OpenGroupOverview() >= 0);
    auto form = std::make_unique<GroupForm>();
    form->show();
    Click(form->ForTests().page.SlaveRow(1)->chkGroup[1]);
    Click(form->ForTests().page.chkF[3]);
    // Changes on another tab are restored as well.
    form->ForTests().GroupviewTab->SetTab(2);
    Click(form->ForTests().page.SlaveRow(1)->chkGroup[6]);
    QCOMPARE(SlaveDialogFixture::SlaveValue(4, 7, SLAVE_GROUP_IDENT), QStringLiteral("0@0@0@0@0@0@1@0"));
    form->ForTests().cmdCancel->click();
    QVERIFY(form->isHidden());
    QCOMPARE(SlaveDialogFixture::SlaveValue(1, 3, SLAVE_GROUP_IDENT), QStringLiteral("1@0@0@0@0@0@0@0"));
    QCOMPARE(SlaveDialogFixture::SlaveValue(4, 7, SLAVE_GROUP_IDENT), QStringLiteral("0@0@0@0@0@0@0@0"));
    QCOMPARE(MasterSet(1, PBMASTER_GROUP_FREEZE), QStringLiteral("0@0@0@0@0@0@0@0"));

    // The close box is Cancel: the snapshot is put back once.
    QVERIFY(PbCore::Instance().PBCORE_OpenGroupOverview() >= 0);
    form = std::make_unique<GroupForm>();
    form->show();
    Click(form->ForTests().page.SlaveRow(1)->chkGroup[2]);
    EngineTrace trace;
    QVERIFY(form->close());
    QCOMPARE(Calls(trace.calls, QStringLiteral("PBCORE_CancelGroupOverview")).size(), 1);
    QCOMPARE(SlaveDialogFixture::SlaveValue(1, 3, SLAVE_GROUP_IDENT), QStringLiteral("1@0@0@0@0@0@0@0"));
    QCOMPARE(form->ForTests().page.SlaveRowCount, int16_t(0));
  }

  void okKeepsChangesAndMarksTheStatus() {
    QVERIFY(PbCore::Instance().PBCORE_OpenGroupOverview() >= 0);
    fx->fx->SetValue("Status", 16, RegNumber);
    GroupForm form;
    form.show();
    Click(form.ForTests().page.SlaveRow(1)->chkGroup[5]);
    form.ForTests().cmdOK->click();
    QVERIFY(form.isHidden());
    QCOMPARE(SlaveDialogFixture::SlaveValue(1, 3, SLAVE_GROUP_IDENT), QStringLiteral("0@0@0@0@0@1@0@0"));
    QCOMPARE(fx->fx->Status(), 25u);
    fx->fx->SetValue("Status", 0x104, RegNumber);
    GroupForm again;
    again.ForTests().cmdOK->click();
    QCOMPARE(fx->fx->Status(), 9u);
  }

  void namesShowAsWritten() {
    // A bus named with an '&' and a slave named like markup.
    SetTitle(3, QStringLiteral("R&D"));
    const QString name = QStringLiteral("<b>Bold</b> IO");
    SlaveDialogFixture::AddSlave(1, 12, kIoGsd, name);
    GroupForm form;
    // The tab shows the '&' rather than underlining the letter after it.
    QCOMPARE(form.ForTests().GroupviewTab->TabCaption(1), QStringLiteral("R&&D"));
    QVERIFY(QKeySequence::mnemonic(form.ForTests().GroupviewTab->TabCaption(1)).isEmpty());
    const GroupSlaveRow* row = form.ForTests().page.SlaveRow(form.ForTests().page.SlaveRowCount);
    QVERIFY(row != nullptr && row->tag == QStringLiteral("12"));
    QCOMPARE(row->lblSlaveName->text(), QStringLiteral("12 - ") + name);
    QCOMPARE(row->lblSlaveName->textFormat(), Qt::PlainText);
  }

  void tabsSwitchPagesAndPreselect() {
    // A bus view-like child window titled as master system 4.
    auto* child = new QWidget;
    child->setWindowTitle(QStringLiteral("  Line D "));
    QMdiSubWindow* frame = fx->main->MdiArea->addSubWindow(child);
    frame->show();
    fx->main->MdiArea->setActiveSubWindow(frame);
    QCOMPARE(fx->main->MdiArea->activeSubWindow(), frame);

    GroupForm form;
    form.show();
    QCOMPARE(form.ForTests().GroupviewTab->Tab(), 2);
    QCOMPARE(form.ForTests().page.PicAllTag, QStringLiteral("4"));
    // Every caption has room on its tab.
    for (int tab = 0; tab < 3; ++tab)
      QVERIFY(
          form.ForTests().GroupviewTab->TabRect(tab).width() >=
          form.ForTests().GroupviewTab->fontMetrics().horizontalAdvance(form.ForTests().GroupviewTab->TabCaption(tab)));
    QCOMPARE(form.ForTests().page.SlaveRowCount, int16_t(1));
    QCOMPARE(form.ForTests().page.SlaveRow(1)->tag, QStringLiteral("7"));
    QPointer<QCheckBox> old = form.ForTests().page.SlaveRow(1)->chkGroup[0];

    // A master system without slaves: the master row, no rows, no lines,
    // and the message.
    EngineTrace trace;
    form.ForTests().GroupviewTab->SetTab(1);
    QVERIFY(old.isNull());
    QCOMPARE(form.ForTests().page.PicAllTag, QStringLiteral("3"));
    QCOMPARE(form.ForTests().page.SlaveRowCount, int16_t(0));
    QVERIFY(form.ForTests().page.SlaveRow(1) == nullptr);
    QCOMPARE(form.ForTests().LineBottom, 0);
    QVERIFY(form.ForTests().VScroll1->isHidden());
    QCOMPARE(boxes->shown.size(), 1);
    QCOMPARE(boxes->shown[0].text, LngText("/Error/ErrGetSlaveAddr"));

    // The arrow keys walk the shown tabs; the page follows, writing nothing.
    form.ForTests().GroupviewTab->setFocus();
    QTest::keyClick(form.ForTests().GroupviewTab, Qt::Key_Left);
    QCOMPARE(form.ForTests().GroupviewTab->Tab(), 0);
    QCOMPARE(form.ForTests().page.SlaveRowCount, int16_t(3));
    QTest::keyClick(form.ForTests().GroupviewTab, Qt::Key_Left);
    QCOMPARE(form.ForTests().GroupviewTab->Tab(), 0);
    QVERIFY(trace.Writes().isEmpty());
    // A click on a tab chooses it.
    QTest::mouseClick(form.ForTests().GroupviewTab, Qt::LeftButton, {},
                      form.ForTests().GroupviewTab->TabRect(2).center());
    QCOMPARE(form.ForTests().page.PicAllTag, QStringLiteral("4"));
  }

  // After the message that a master system has no slaves the arrow keys go
  // on turning the tabs: a page chosen on the strip leaves the focus there,
  // whatever building the page and its message did with it. A tab clicked
  // leaves it there too.
  void tabStripKeepsTheFocus() {
    boxes->takesFocus = true;
    GroupForm form;
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    GroupTabStrip* strip = form.ForTests().GroupviewTab;
    QTest::mouseClick(strip, Qt::LeftButton, {}, strip->TabRect(2).center());
    QCOMPARE(strip->Tab(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(strip), kPatience);
    // Master system 3 has no slaves.
    QTest::keyClick(strip, Qt::Key_Left);
    QCOMPARE(strip->Tab(), 1);
    QCOMPARE(boxes->shown.size(), 1);
    QCOMPARE(boxes->shown[0].text, LngText("/Error/ErrGetSlaveAddr"));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(strip), kPatience);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QCOMPARE(strip->Tab(), 0);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(strip));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(strip->Tab(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), static_cast<QWidget*>(strip), kPatience);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(strip->Tab(), 2);
  }

  // Every label of the two group windows is at least a line of its font
  // high, so that underscores and descenders show: a slave's name with
  // underscores, the headings ("Group").
  void labelsShowTheirWholeLine() {
    SlaveDialogFixture::AddSlave(1, 12, kIoGsd, QStringLiteral("Encoder_with_a_long_name"));
    GroupForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const GroupSlaveRow* row = form.ForTests().page.SlaveRow(form.ForTests().page.SlaveRowCount);
    QVERIFY(row != nullptr && row->tag == QStringLiteral("12"));
    QVERIFY(row->lblSlaveName->text().contains(QLatin1Char('_')));
    QList<QLabel*> labels = form.findChildren<QLabel*>();
    {
      SlaveGroupForm slaveForm;
      labels += slaveForm.findChildren<QLabel*>();
      for (QLabel* label : labels) {
        if (label->text().isEmpty() || !label->pixmap().isNull()) continue;
        const QFontMetrics metrics = label->fontMetrics();
        QVERIFY2(label->contentsRect().height() >= metrics.height(),
                 qPrintable(label->objectName() +
                            QStringLiteral(" %1 < %2").arg(label->contentsRect().height()).arg(metrics.height())));
      }
    }
    // The name's line stands level with its row's boxes.
    const int boxCentre = row->chkGroup[0]->geometry().center().y();
    QVERIFY(qAbs(row->lblSlaveName->geometry().center().y() - boxCentre) <= 2);
  }

  // The column lines run between the slave rows in grey on the white rows.
  void columnLinesShowBetweenTheRows() {
    GroupForm form;
    form.show();
    QWidget* rows = form.ForTests().page.InnerPicSlave;
    const QImage picture = rows->grab().toImage();
    const int y = TwipsToPixels(240) + 2;  // inside the second row
    const QColor background = picture.pixelColor(TwipsToPixels(3000), y);
    // LineV0 at 3720 twips, LineV1 to LineV9 at 5280 + 480 × (k − 1).
    for (int x : {3720, 5280, 5760, 9120}) {
      const QColor line = picture.pixelColor(TwipsToPixels(x), y);
      QVERIFY2(line != background && line.lightness() < 200,
               qPrintable(QStringLiteral("x %1: %2 on %3").arg(x).arg(line.name(), background.name())));
    }
  }

  // The headings stand on the page's own background as the window shows it,
  // also under a selected tab wide enough to reach the support columns: the
  // tab's drawing stays in its tab.
  void supportHeadingHasNoBoxBehindIt() {
    SetTitle(1, QStringLiteral("Packaging line in hall 3, west wall, cabinet 12, lower rack"));
    GroupForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    auto* heading = form.findChild<QLabel*>(QStringLiteral("lblSlave_SF"));
    auto* sync = form.findChild<QLabel*>(QStringLiteral("lblSyncSlave"));
    auto* freeze = form.findChild<QLabel*>(QStringLiteral("lblFreezeSlave"));
    QVERIFY(heading != nullptr && sync != nullptr && freeze != nullptr);
    QWidget* page = heading->parentWidget();
    const QRect tab = form.ForTests().GroupviewTab->TabRect(0);
    QVERIFY2(tab.right() > sync->mapTo(form.ForTests().GroupviewTab, sync->rect().bottomRight()).x(),
             "the selected tab reaches over the support columns");
    const QImage picture = form.grab().toImage();
    const auto at = [&](const QPoint& onPage) { return picture.pixelColor(page->mapTo(&form, onPage)); };
    // The page right of the tabs, above the headings.
    const QColor pageColour = at(QPoint(page->width() - 4, 3));
    QCOMPARE(at(QPoint(2, 2)), pageColour);
    // The empty corners of the heading labels, where no text is drawn.
    for (QLabel* label : {heading, sync, freeze}) {
      const QRect r = label->geometry();
      for (const QPoint& corner : {r.topLeft(), r.bottomRight() - QPoint(1, 1)}) {
        const QColor colour = at(corner);
        QVERIFY2(colour == pageColour, qPrintable(label->objectName() + QLatin1Char(' ') + colour.name() +
                                                  QLatin1Char(' ') + pageColour.name()));
      }
    }
  }

  // A FREEZE group that a slave of the group cannot follow is refused: one
  // message, the tick goes back, the master's set stays.
  void refusedFreezeTickGoesBack() {
    SlaveDialogFixture::AddSlave(1, 12, kSyncOnlyGsd, QStringLiteral("Sync only"));
    SetSlaveGroups(1, 12, QStringLiteral("0@0@0@1@0@0@0@0"));
    QVERIFY(PbCore::Instance().PBCORE_GetSetMasterProperty(1, PBMASTER_GROUP_FREEZE, PBCORE_PROPERTY_SET,
                                                           QStringLiteral("0@1@0@0@0@0@0@0")) >= 0);
    GroupForm form;
    form.show();
    boxes->shown.clear();
    Click(form.ForTests().page.chkF[3]);
    QVERIFY(!form.ForTests().page.chkF[3]->isChecked());
    QVERIFY(!form.ForTests().GroupWriteResult);
    QCOMPARE(boxes->shown.size(), 1);
    QCOMPARE(boxes->shown[0].text, LngText("/Error/ErrFreezeGroup"));
    QCOMPARE(boxes->shown[0].title, LngText("/Error/ErrGroupSyncFreeze"));
    QCOMPARE(MasterSet(1, PBMASTER_GROUP_FREEZE), QStringLiteral("0@1@0@0@0@0@0@0"));
    // A FREEZE group without that slave is taken.
    Click(form.ForTests().page.chkF[4]);
    QVERIFY(form.ForTests().page.chkF[4]->isChecked());
    QCOMPARE(MasterSet(1, PBMASTER_GROUP_FREEZE), QStringLiteral("0@1@0@0@1@0@0@0"));
    QCOMPARE(boxes->shown.size(), 1);
  }

  void manySlavesScroll() {
    for (int a = 10; a < 30; ++a) SlaveDialogFixture::AddSlave(1, a, kIoGsd, QStringLiteral("Station %1").arg(a));
    GroupForm form;
    form.show();
    // 23 rows: 22 × 240 + 355 twips, more than the slave window's 4320.
    QCOMPARE(form.ForTests().page.SlaveRowCount, int16_t(23));
    QCOMPARE(form.ForTests().page.SlaveRow(23)->tag, QStringLiteral("29"));
    QCOMPARE(form.ForTests().InnerPicSlaveHeight, 22 * 240 + 355);
    QVERIFY(form.ForTests().VScroll1->isVisible());
    const int maximum = 22 * 240 + 355 - 4320;
    QCOMPARE(form.ForTests().VScroll1->maximum(), maximum);
    QCOMPARE(form.ForTests().VScroll1->singleStep(), maximum / 10);
    QCOMPARE(form.ForTests().VScroll1->pageStep(), maximum / 5);
    form.ForTests().VScroll1->setValue(maximum);
    QCOMPARE(form.ForTests().InnerPicSlaveTop, -maximum);
    QCOMPARE(form.ForTests().page.InnerPicSlave->y(), TwipsToPixels(-maximum));
    QCOMPARE(form.focusWidget(), form.ForTests().cmdOK);
    // A page with fewer rows brings the rows back to the top.
    form.ForTests().GroupviewTab->SetTab(2);
    QCOMPARE(form.ForTests().InnerPicSlaveTop, 0);
    QVERIFY(form.ForTests().VScroll1->isHidden());
  }

  // The mouse wheel scrolls the slave rows wherever it turns over them (a
  // name, a box, the empty part, the scroll bar): a row a notch, down when
  // the wheel turns towards the user, no further than the rows go; a fine
  // wheel's parts of a notch add up. A page without a scroll bar stays.
  void wheelScrollsTheSlaveRows() {
    for (int a = 10; a < 30; ++a) SlaveDialogFixture::AddSlave(1, a, kIoGsd, QStringLiteral("Station %1").arg(a));
    GroupForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QScrollBar* bar = form.ForTests().VScroll1;
    QVERIFY(bar->isVisible());
    // A row that stays in sight however far the rows scroll.
    const GroupSlaveRow* row = form.ForTests().page.SlaveRow(8);
    const auto turn = [](QWidget* over, int delta) {
      const QPoint at(over->width() / 2, over->height() / 2);
      QWheelEvent wheel(at, over->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(over, &wheel);
    };
    turn(row->chkGroup[3], -120);
    QCOMPARE(bar->value(), 240);
    QCOMPARE(form.ForTests().InnerPicSlaveTop, -240);
    turn(row->lblSlaveName, -240);
    QCOMPARE(bar->value(), 3 * 240);
    turn(form.ForTests().page.InnerPicSlave, 120);
    QCOMPARE(bar->value(), 2 * 240);
    turn(bar, -120);
    QCOMPARE(bar->value(), 3 * 240);
    turn(row->chkGroup[0], -60);
    QCOMPARE(bar->value(), 3 * 240);
    turn(row->chkGroup[0], -60);
    QCOMPARE(bar->value(), 4 * 240);
    turn(row->chkGroup[0], -120 * 40);
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(form.ForTests().page.InnerPicSlave->y(), TwipsToPixels(-bar->maximum()));
    turn(row->chkGroup[0], 120 * 40);
    QCOMPARE(bar->value(), 0);

    form.ForTests().GroupviewTab->SetTab(2);
    QVERIFY(bar->isHidden());
    turn(form.ForTests().page.InnerPicSlave, -120);
    QCOMPARE(form.ForTests().InnerPicSlaveTop, 0);
  }

  // However many rows of tabs the titles take, the slave rows' window stays
  // inside the page: scrolled to its end, the last slave row and the whole
  // scroll bar are in view; scrolled back, the first row.
  void everySlaveRowReachable_data() {
    QTest::addColumn<int>("masters");
    QTest::addColumn<int>("titleLength");
    QTest::addColumn<int>("tabRows");
    QTest::newRow("one row") << 1 << 10 << 1;
    QTest::newRow("two rows") << 5 << 20 << 2;
    QTest::newRow("three rows") << 5 << 30 << 3;
    QTest::newRow("four rows of three") << 10 << 39 << 4;
  }
  void everySlaveRowReachable() {
    QFETCH(int, masters);
    QFETCH(int, titleLength);
    QFETCH(int, tabRows);
    SlaveDialogFixture::ClearEngine();
    for (int m = 1; m <= masters; ++m) {
      SlaveDialogFixture::AddMaster(m, 1);
      // "Production line 01 & <b>hall</b> north" and the like, cut to length.
      const QString title = QStringLiteral("Production line %1 & <b>hall</b> north and south wing")
                                .arg(m, 2, 10, QLatin1Char('0'))
                                .left(titleLength);
      SetTitle(m, title);
    }
    for (int a = 2; a <= 27; ++a) SlaveDialogFixture::AddSlave(1, a, kIoGsd, QStringLiteral("Station %1").arg(a));
    GroupForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.ForTests().TabRows, int16_t(tabRows));
    QCOMPARE(form.ForTests().GroupviewTab->Tab(), 0);
    QCOMPARE(form.ForTests().page.SlaveRowCount, int16_t(26));
    QScrollBar* bar = form.ForTests().VScroll1;
    QVERIFY(WhollyInView(bar));
    QVERIFY(WhollyInView(form.ForTests().page.SlaveRow(1)->lblSlaveName));
    bar->setValue(bar->maximum());
    const GroupSlaveRow* last = form.ForTests().page.SlaveRow(26);
    QCOMPARE(last->tag, QStringLiteral("27"));
    QVERIFY(WhollyInView(last->lblSlaveName));
    QVERIFY(WhollyInView(last->chkSync));
    for (QCheckBox* box : last->chkGroup) QVERIFY(WhollyInView(box));
    // The rows' window ends where the rows do.
    const QWidget* rows = form.ForTests().page.InnerPicSlave;
    QCOMPARE(VisiblePart(rows).bottom(), VisiblePart(rows->parentWidget()).bottom());
    Click(last->chkGroup[2]);
    QCOMPARE(SlaveDialogFixture::SlaveValue(1, 27, SLAVE_GROUP_IDENT), QStringLiteral("0@0@1@0@0@0@0@0"));
    bar->setValue(0);
    QVERIFY(WhollyInView(form.ForTests().page.SlaveRow(1)->lblSlaveName));
  }

  // A tab as wide as its caption needs shows the caption whole, whatever
  // fraction of a pixel its text is wide: only a row too narrow for its
  // captions shortens them.
  void captionsWithRoomShowWhole() {
    GroupTabStrip strip;
    strip.resize(TwipsToPixels(QSize(10200, 6240)));
    strip.SetTabsPerRow(8);
    const QStringList titles = {QStringLiteral("Empty line"),   QStringLiteral("Empty line 2"),
                                QStringLiteral("Line A"),       QStringLiteral("Master system 3"),
                                QStringLiteral("Hall 3 south"), QStringLiteral("Production line 01")};
    for (int tab = 0; tab < GroupTabStrip::kTabs; ++tab) {
      strip.SetTabVisible(tab, tab < titles.size());
      if (tab < titles.size()) strip.SetTabTitle(tab, titles[tab]);
    }
    for (int tab = 0; tab < titles.size(); ++tab) {
      QCOMPARE(strip.ShownCaption(tab), titles[tab]);
      QVERIFY(strip.TabToolTip(tab).isEmpty());
    }
    QVERIFY(strip.TabRect(int(titles.size()) - 1).right() < strip.width());
  }

  // Captions shortened to their tabs keep their first letter in the room the
  // style gives a caption, and show the whole title, as written, on hover.
  void shortenedTabsShowTheirTitle() {
    SlaveDialogFixture::ClearEngine();
    QStringList titles;
    for (int m = 1; m <= 10; ++m) {
      SlaveDialogFixture::AddMaster(m, 1);
      titles << QStringLiteral("Production line %1 & <b>hall</b> north").arg(m, 2, 10, QLatin1Char('0'));
      SetTitle(m, titles.back());
    }
    SetTitle(10, QStringLiteral("Short"));
    titles.back() = QStringLiteral("Short");
    GroupForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    GroupTabStrip* strip = form.ForTests().GroupviewTab;
    QCOMPARE(strip->RowsShown(), 4);
    for (int tab = 0; tab < 9; ++tab) {
      const QString shown = strip->ShownCaption(tab);
      QVERIFY2(shown != strip->TabCaption(tab), qPrintable(shown));
      QVERIFY(shown.startsWith(QStringLiteral("Production")));
      QStyleOptionTab option;
      option.initFrom(strip);
      option.rect = strip->TabRect(tab);
      option.shape = QTabBar::RoundedNorth;
      option.text = shown;
      const QRect room = strip->style()->subElementRect(QStyle::SE_TabBarTabText, &option, strip);
      // The caption draws each doubled '&' as one.
      QVERIFY(strip->fontMetrics().horizontalAdvance(
                  QString(shown).replace(QStringLiteral("&&"), QStringLiteral("&"))) <= room.width());
      QCOMPARE(ShownToolTip(strip->TabToolTip(tab)), titles[tab]);
    }
    // A title that fits has no tool tip.
    QCOMPARE(strip->ShownCaption(9), QStringLiteral("Short"));
    QVERIFY(strip->TabToolTip(9).isEmpty());

    // Hovering a tab shows its tool tip.
    const QPoint at = strip->TabRect(4).center();
    QHelpEvent hover(QEvent::ToolTip, at, strip->mapToGlobal(at));
    QApplication::sendEvent(strip, &hover);
    QTRY_VERIFY_WITH_TIMEOUT(QToolTip::isVisible(), kPatience);
    QCOMPARE(ShownToolTip(QToolTip::text()), titles[4]);
    QToolTip::hideText();
  }

  void profibusMenuNeedsTheSnapshot() {
    // The menu's command takes the snapshot before the window opens and
    // shows it modally; Cancel then restores what was changed.
    SetSlaveGroups(1, 3, QStringLiteral("0@0@0@0@0@0@0@0"));
    bool seen = false;
    QTimer::singleShot(0, this, [&] {
      auto* form = qobject_cast<GroupForm*>(QApplication::activeModalWidget());
      QVERIFY(form != nullptr);
      seen = true;
      Click(form->ForTests().page.SlaveRow(1)->chkGroup[0]);
      QCOMPARE(SlaveDialogFixture::SlaveValue(1, 3, SLAVE_GROUP_IDENT), QStringLiteral("1@0@0@0@0@0@0@0"));
      form->ForTests().cmdCancel->click();
    });
    GroupForm::ShowModal(fx->main);
    QVERIFY(seen);
    QCOMPARE(SlaveDialogFixture::SlaveValue(1, 3, SLAVE_GROUP_IDENT), QStringLiteral("0@0@0@0@0@0@0@0"));
    QVERIFY(WindowRegistry::Instance().OfType<GroupForm>().isEmpty());
  }

 private:
  std::unique_ptr<SlaveDialogFixture> fx;
  ScriptedMessageBoxes* boxes = nullptr;
};

QTEST_MAIN(TestGroupOverview)
#include "test_groupoverview.moc"
