// Every properties dialog, opened on a project with extreme values and closed
// with OK without an edit, leaves the saved project file byte for byte as it
// was. The project (fixtures/extreme_values.xml) holds comments of 9,000
// characters (loaded up to the bound of a project's texts) with carriage
// returns and line feeds alone and in pairs, names and titles longer than
// their boxes and full of markup, tag names beyond the tag name box, the
// seldom rate 45.45 kbit/s, sync and freeze groups and a DP-V1 slave. Each dialog is visited as a user who
// looks at every page and tabs through every control.
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "ModuleDialogFixture.h"
#include "dialogs/DialogEngine.h"
#include "dialogs/groups/GroupForm.h"
#include "dialogs/groups/SlaveGroupForm.h"
#include "dialogs/master/MasterDialogHost.h"
#include "dialogs/master/PropertyDPMaster.h"
#include "dialogs/module/ModuleTagPage.h"
#include "dialogs/module/PropertySlaveModule.h"
#include "dialogs/slave/PropertyDPSlave.h"
#include "dialogs/userprm/InPlaceListView.h"
#include "dialogs/userprm/UserPrmEditor.h"
#include "services/AppGlobals.h"
#include "services/MessageBoxes.h"

namespace {

constexpr int16_t kSystem = 1;
constexpr int32_t kMasterAddress = 1;
constexpr int32_t kIoSlave = 3;       // sync and freeze, user parameters, a 9,000-character name
constexpr int32_t kModularSlave = 4;  // three modules at positions 2..4 (its slots begin at 1), tags on the first two
constexpr int32_t kDriveSlave = 9;    // DP-V1, its comment a lone carriage return

// The bus view as the master dialog sees it: it takes what it is told.
class QuietBusView : public MasterDialogHost {
 public:
  QRect ViewTwips() const override { return {0, 0, 9000, 6000}; }
  void SetViewCaption(const QString&) override {}
  void SetMasterAddress(int32_t) override {}
  void ChangeMasterTitle(int16_t, const QString&) override {}
  void ChangeMasterPicture(int16_t, const QString&) override {}
  void SetMasterToolTip(int16_t, int32_t, const QString&) override {}
  bool HasMasterRecord(int16_t) const override { return true; }
  void UpdateMasterRecords(int16_t, int32_t, const QString&) override {}
  void MoveStationRow(int32_t, int32_t) override {}
  void SetStationRowName(int32_t, const QString&) override {}
  void SetStationRowComment(int32_t, const QString&) override {}
  int16_t HotStandbyActive() const override { return 0; }
  void SetHotStandbyActive(int16_t) override {}
};

QByteArray FileBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Where two project files part: the line, the column and the text around it.
QString FirstDifference(const QByteArray& before, const QByteArray& after) {
  const QList<QByteArray> a = before.split('\n');
  const QList<QByteArray> b = after.split('\n');
  for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
    const QByteArray x = i < a.size() ? a[i] : QByteArray();
    const QByteArray y = i < b.size() ? b[i] : QByteArray();
    if (x == y) continue;
    qsizetype at = 0;
    while (at < x.size() && at < y.size() && x[at] == y[at]) ++at;
    const qsizetype from = std::max<qsizetype>(0, at - 60);
    return QStringLiteral("line %1, column %2 (lengths %3 and %4)\nbefore: %5\nafter:  %6")
        .arg(i + 1)
        .arg(at + 1)
        .arg(x.size())
        .arg(y.size())
        .arg(QString::fromUtf8(x.mid(from, 140)), QString::fromUtf8(y.mid(from, 140)));
  }
  return QStringLiteral("same lines, different bytes");
}

// Looks at every page of a dialog and moves the focus through every control
// of it that takes the focus, as a user who tabs through without typing.
void VisitEveryControl(QDialog& dialog, QTabWidget* pages) {
  dialog.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&dialog));
  for (int page = 0; page < pages->count(); ++page) {
    if (!pages->isTabEnabled(page)) continue;
    pages->setCurrentIndex(page);
    QCoreApplication::processEvents();
    for (QWidget* control : pages->widget(page)->findChildren<QWidget*>()) {
      if (!control->isVisible() || !control->isEnabled() || !(control->focusPolicy() & Qt::TabFocus)) continue;
      control->setFocus(Qt::TabFocusReason);
      QCoreApplication::processEvents();
    }
  }
  pages->setCurrentIndex(0);
  QCoreApplication::processEvents();
}

// Presses OK on a dialog of type D once it shows modally.
template <class D>
class OkWhenShown {
 public:
  explicit OkWhenShown(std::function<QPushButton*(D&)> ok) {
    QObject::connect(&timer_, &QTimer::timeout, [this, ok] {
      if (auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget())) {
        ++shown;
        ok(*dialog)->click();
      }
    });
    timer_.start(10);
  }
  int shown = 0;

 private:
  QTimer timer_;
};

}  // namespace

class TestDialogRoundTrip : public QObject {
  Q_OBJECT

  std::unique_ptr<ModuleDialogFixture> fx;
  QTemporaryDir folder;

  QString ProjectPath() const { return folder.path() + QStringLiteral("/roundtrip/roundtrip.xml"); }

  // Saves what the engine holds as File > Save does and answers the file.
  QByteArray Save() {
    QDir().mkpath(QFileInfo(ProjectPath()).absolutePath());
    PbCore& core = PbCore::Instance();
    const int32_t rc =
        core.PBCORE_SaveXML(ProjectPath() + QLatin1Char('@') + fx->slaveFx->main->GSDPath + QStringLiteral("@2.1.0"));
    if (rc < 0) return QByteArray("<not saved: ") + QByteArray::number(rc) + '>';
    return FileBytes(core.TransferText());
  }

  // A dialog on the station at `address`, which the caller has made current.
  void SlaveDialog(int32_t address, const char* gsd, const std::function<void(PropertyDPSlave&)>& before) {
    RecordingHost host;
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(kSystem, address) >= 0);
    PropertyDPSlave dialog(&host.window);
    dialog.GetDataFromMainForm(QString::fromLatin1(gsd), static_cast<int16_t>(address), kSystem, 2, &host, true);
    dialog.show();
    VisitEveryControl(dialog, dialog.PropertyDPSlaveTab);
    if (before) before(dialog);
    dialog.cmdOK->click();
    QVERIFY(!dialog.isVisible());
  }

  void ModuleDialog(int16_t itemId, const std::function<void(PropertySlaveModule&)>& before) {
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(kSystem, kModularSlave) >= 0);
    fx->ShowModules();
    PropertySlaveModule dialog;
    dialog.GetDataFromMainForm(fx->Row(itemId, 2), itemId, fx->rows.get(), true);
    dialog.show();
    VisitEveryControl(dialog, dialog.PropertySlaveModuleTab);
    if (before) before(dialog);
    dialog.cmdOK->click();
    QVERIFY(!dialog.isVisible());
  }

  // Shows every tag of the module's tag page and opens it for editing, then
  // leaves it as it was: a name longer than the name box shows whole and,
  // unedited, offers nothing to save.
  static void LookAtEveryTag(PropertySlaveModule& dialog) {
    dialog.PropertySlaveModuleTab->setCurrentIndex(2);
    ModuleTagPage* tags = dialog.Tags;
    QVERIFY(tags->TagListView->count() > 0);
    for (int row = 0; row < tags->TagListView->count(); ++row) {
      tags->TagListView->setCurrentRow(row);
      tags->TagListView_Click();
      if (!tags->cmdEdit->isEnabled()) continue;
      const QString listed = tags->TagListView->item(row)->text();
      tags->cmdEdit->click();
      QCOMPARE(tags->txtTagName->text(), listed);
      QVERIFY2(!tags->cmdSave->isEnabled(), qPrintable(listed));
      tags->cmdCancelTag->click();
    }
  }

  // Opens every parameter value and every parameter byte in its editor and
  // takes it unchanged with Enter, as a user who checks each value.
  static void TakeEveryParameterUnchanged(UserPrmEditor* editor) {
    for (int row = 0; row < editor->SlavePropertyLV->topLevelItemCount(); ++row) {
      editor->OpenValueEditor(row);
      if (QWidget* open = QApplication::focusWidget()) QTest::keyClick(open, Qt::Key_Return);
      QCoreApplication::processEvents();
    }
    for (int column = 0; column < editor->UserPrmLV->columnCount(); ++column) {
      if (!editor->OpenByteEditor(column)) continue;
      QTest::keyClick(editor->UserPrmLVText, Qt::Key_Return);
      QCoreApplication::processEvents();
    }
  }

  void MasterDialog() {
    QuietBusView view;
    PropertyDPMaster dialog;
    dialog.GetDataFromMainForm(kSystem, 1, &view, kMasterAddress, QStringLiteral("ZEPF0A1C.GSD"), -1);
    dialog.show();
    VisitEveryControl(dialog, dialog.PropertiesDPMasterTab);
    dialog.cmdOK->click();
    QVERIFY(!dialog.isVisible());
  }

  void GroupOverview() {
    QVERIFY(PbCore::Instance().PBCORE_OpenGroupOverview() >= 0);
    GroupForm form;
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.ForTests().cmdOK->click();
    QVERIFY(form.isHidden());
  }

 private slots:
  void init() {
    QVERIFY(folder.isValid());
    fx = std::make_unique<ModuleDialogFixture>();
    QVERIFY(fx->slaveFx->main != nullptr);
    Globals().HotStandbyEnabled = false;
    Globals().CmdHotStandby = -1;
  }
  void cleanup() { fx.reset(); }

  // The fixture holds what the table below relies on.
  void theProjectHoldsTheExtremeValues() {
    PbCore& core = PbCore::Instance();
    QVERIFY(core.PBCORE_LoadXML(QFINDTESTDATA("fixtures/extreme_values.xml")) >= 0);
    QVERIFY(core.PBCORE_GetSetMasterProperty(kSystem, PBMASTER_COMMENT, PBCORE_PROPERTY_GET, TransferRoom()) == 1);
    const QString comment = core.TransferText();
    QCOMPARE(comment.size(), PBCORE_TEXT_BOUND);
    QVERIFY(comment.contains(QStringLiteral("\r\r\n")) && comment.contains(QStringLiteral("\n\n")));
    QVERIFY(core.PBCORE_GetSetMasterProperty(kSystem, PBMASTER_BAUD, PBCORE_PROPERTY_GET, TransferRoom()) == 1);
    QCOMPARE(core.TransferText(), QStringLiteral("11"));
    QVERIFY(core.PBCORE_GetSetMasterProperty(kSystem, PBMASTER_NAME, PBCORE_PROPERTY_GET, TransferRoom()) == 1);
    QVERIFY(core.TransferText().size() > 40 && core.TransferText().contains(QStringLiteral("</b>")));
    QVERIFY(core.PBCORE_SetActiveSlave(kSystem, kIoSlave) >= 0);
    QCOMPARE(SlaveDialogFixture::SlaveValue(kSystem, kIoSlave, SLAVE_NAME).size(), PBCORE_TEXT_BOUND);
    QVERIFY(SlaveDialogFixture::SlaveValue(kSystem, kIoSlave, SLAVE_COMMENT)
                .startsWith(QStringLiteral("Only a carriage return\r")));
    QCOMPARE(SlaveDialogFixture::SlaveValue(kSystem, kDriveSlave, SLAVE_COMMENT), QStringLiteral("\r"));
  }

  void okWithoutAnEditChangesNothing_data() {
    QTest::addColumn<int>("dialog");
    QTest::newRow("master, every page") << 0;
    QTest::newRow("master, hot-standby functions on") << 10;
    QTest::newRow("IO slave, every page") << 1;
    QTest::newRow("IO slave, its groups") << 2;
    QTest::newRow("modular slave, every page") << 3;
    QTest::newRow("DP-V1 slave, every page") << 4;
    QTest::newRow("module with input tags, every page") << 5;
    QTest::newRow("module with an output tag, every page") << 6;
    QTest::newRow("module without tags, every page") << 7;
    QTest::newRow("module tags, each one looked at") << 8;
    QTest::newRow("group overview") << 9;
    QTest::newRow("IO slave, each parameter taken unchanged") << 11;
    QTest::newRow("analog module, each parameter taken unchanged") << 12;
  }
  void okWithoutAnEditChangesNothing() {
    QFETCH(int, dialog);
    PbCore& core = PbCore::Instance();
    QVERIFY(core.PBCORE_LoadXML(QFINDTESTDATA("fixtures/extreme_values.xml")) >= 0);
    const QByteArray before = Save();
    QVERIFY2(before.size() > 40000, before.left(100).constData());
    ScriptedMessageBoxes* boxes = fx->slaveFx->fx->boxes;
    boxes->shown.clear();

    switch (dialog) {
      case 0:
        MasterDialog();
        break;
      case 1:
        SlaveDialog(kIoSlave, kIoGsd, {});
        break;
      case 2: {
        OkWhenShown<SlaveGroupForm> groups([](SlaveGroupForm& form) { return form.cmdOK; });
        SlaveDialog(kIoSlave, kIoGsd, [](PropertyDPSlave& slave) { slave.cmdGroupAssignment->click(); });
        QCOMPARE(groups.shown, 1);
        break;
      }
      case 3:
        SlaveDialog(kModularSlave, "ZEP0B11.GSD", {});  // the project's modular station
        break;
      case 4:
        SlaveDialog(kDriveSlave, kDriveGsd, {});
        break;
      case 5:
      case 6:
      case 7:
        ModuleDialog(static_cast<int16_t>(dialog - 3), {});
        break;
      case 8:
        ModuleDialog(2, LookAtEveryTag);
        ModuleDialog(3, LookAtEveryTag);
        break;
      case 9:
        GroupOverview();
        break;
      case 10:
        Globals().HotStandbyEnabled = true;
        MasterDialog();
        break;
      case 11:
        SlaveDialog(kIoSlave, kIoGsd, [](PropertyDPSlave& slave) {
          slave.PropertyDPSlaveTab->setCurrentIndex(1);
          QVERIFY(slave.UserPrm->SlavePropertyLV->topLevelItemCount() > 0);
          TakeEveryParameterUnchanged(slave.UserPrm);
        });
        break;
      case 12:
        ModuleDialog(4, [](PropertySlaveModule& module) {
          module.PropertySlaveModuleTab->setCurrentIndex(1);
          QVERIFY(module.UserPrm->SlavePropertyLV->topLevelItemCount() > 0);
          TakeEveryParameterUnchanged(module.UserPrm);
        });
        break;
    }
    if (QTest::currentTestFailed()) return;

    QStringList texts;
    for (const MessageBoxRequest& box : boxes->shown) texts << box.text;
    QVERIFY2(texts.isEmpty(), qPrintable(texts.join(QLatin1Char('|'))));
    const QByteArray after = Save();
    if (after != before) QFAIL(qPrintable(FirstDifference(before, after)));
  }
};

QTEST_MAIN(TestDialogRoundTrip)
#include "test_dialog_roundtrip.moc"
