// Every properties dialog, opened on a project with extreme values and closed
// with OK without an edit, leaves the saved project file byte for byte as it
// was. The project (fixtures/extreme_values.xml) holds comments of 9,000
// characters (loaded up to the bound of a project's texts) with carriage
// returns and line feeds alone and in pairs, names and titles longer than
// their boxes and full of markup, tag names beyond the tag name box, the
// seldom rate 45.45 kbit/s, sync and freeze groups and a DP-V1 slave. Each dialog is visited as a user who
// looks at every page and tabs through every control.
//
// A window writes only what the user changed: under every bus profile, with
// every GSD file and with the file of a station whose timing counts missing,
// a pass with Tab and clicks through every page, box and list of the master,
// slave and module dialogs, with a click on each entry already chosen, then
// OK, leaves the saved file and the change test as they were and shows
// nothing. The master holds values the user gave under each profile, none of
// them a default, so that a write of a default shows. One edit of each kind
// changes that value and what the rules derive from it, nothing else, and
// the change is shown; a value typed back as the dialog opened with it after
// another was taken is written again.
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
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
#include "dialogs/master/MasterDialogRules.h"
#include "dialogs/master/PropertyDPMaster.h"
#include "dialogs/module/ModuleTagPage.h"
#include "dialogs/module/PropertySlaveModule.h"
#include "dialogs/slave/PropertyDPSlave.h"
#include "dialogs/userprm/InPlaceListView.h"
#include "dialogs/userprm/UserPrmEditor.h"
#include "project/ChangeNotes.h"
#include "project/ProjectLoading.h"
#include "services/AppGlobals.h"
#include "services/MessageBoxes.h"
#include "services/TrellanXml.h"
#include "services/ValidatingLineEdit.h"

namespace {

constexpr int16_t kSystem = 1;
constexpr int32_t kMasterAddress = 1;
constexpr int32_t kIoSlave = 3;       // sync and freeze, user parameters, a 9,000-character name
constexpr int32_t kModularSlave = 4;  // three modules at positions 2..4 (its slots begin at 1), tags on the first two
constexpr int32_t kDriveSlave = 9;    // DP-V1, its comment a lone carriage return
// A station whose station delay and slave interval count in the bus times:
// while its GSD file is missing, a change that counts them counts without it
// and says so.
constexpr int32_t kSlowSlave = 20;
constexpr const char* kSlowGsd = "ZEP0B1F.GSD";

// The bus profiles of the master; hot standby runs the single-master one.
enum Profile { kSingleMaster, kDpFms, kMultiMasterDp, kUserDefined, kHotStandby };
// The user-defined watchdog is the user's, not the one the bus times give.
constexpr const char* kUsersWatchdog = "2000000";
// Further values of the user's, each away from what a profile or a new master
// has: the HSA (above the slow station's address), Delta Ttr, the gap
// factor, the host delay of a hot-standby master and the hot-standby watchdog
// factors of the ten rates.
constexpr const char* kUsersHsa = "30";
constexpr const char* kUsersDeltaTtr = "400";
constexpr const char* kUsersGap = "20";
constexpr const char* kUsersHostDelay = "400";
constexpr const char* kUsersFactors = "@5@5@5@5@5@5@5@5@5@5";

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

// Passes through a dialog as a user who changes nothing: each page chosen by
// a click on its tab, the focus taken through every control of it with Tab,
// a click on every box, on every list's chosen entry and on every chosen
// option, then the next page.
void PassThroughUnchanged(QDialog& dialog, QTabWidget* pages) {
  dialog.activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(&dialog));
  QTabBar* bar = pages->tabBar();
  for (int page = 0; page < pages->count(); ++page) {
    if (!pages->isTabEnabled(page) || !pages->isTabVisible(page)) continue;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
    QCOMPARE(pages->currentIndex(), page);
    QWidget* shown = pages->widget(page);
    const auto usable = [](QWidget* w) { return w->isVisible() && w->isEnabled(); };
    int stops = 4;  // on to the buttons and back to the tabs
    for (QWidget* control : shown->findChildren<QWidget*>())
      if (usable(control) && (control->focusPolicy() & Qt::TabFocus)) ++stops;
    for (int i = 0; i < stops; ++i) {
      QWidget* at = QApplication::focusWidget();
      if (at == nullptr) break;
      QTest::keyClick(at, Qt::Key_Tab);
      QCoreApplication::processEvents();
    }
    for (QLineEdit* box : shown->findChildren<QLineEdit*>())
      if (usable(box) && !box->isReadOnly() && (box->focusPolicy() & Qt::ClickFocus))
        QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    for (QListWidget* list : shown->findChildren<QListWidget*>()) {
      if (!usable(list) || list->currentItem() == nullptr) continue;
      list->scrollToItem(list->currentItem());
      QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->currentItem()).center());
    }
    for (QRadioButton* option : shown->findChildren<QRadioButton*>())
      if (usable(option) && option->isChecked()) QTest::mouseClick(option, Qt::LeftButton);
    QCoreApplication::processEvents();
  }
  QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(0).center());
  QCoreApplication::processEvents();
}

// The saved project's lines that differ, as "element@record" (the master,
// or the station counted from the first): a change of a line's count says
// where the files part.
QStringList ChangedValues(const QByteArray& before, const QByteArray& after) {
  // The checksum's source and the files' values it was counted with go with
  // the checksum (a save that cannot tell the checksum writes neither): they
  // are weighed through UINT32ChkSum alone.
  const auto lines = [](const QByteArray& bytes) {
    QList<QByteArray> all = bytes.split('\n');
    all.removeIf([](const QByteArray& line) {
      return line.contains("<UINT32ChkSumSource ") || line.contains("<UINT32ChkSumGSDShares ");
    });
    return all;
  };
  const QList<QByteArray> a = lines(before);
  const QList<QByteArray> b = lines(after);
  if (a.size() != b.size()) return {QStringLiteral("<lines differ>")};
  QStringList changed;
  int station = 0;
  for (qsizetype i = 0; i < a.size(); ++i) {
    station += static_cast<int>(a[i].count("<Slave>"));
    if (a[i] == b[i]) continue;
    const QByteArray line = a[i].trimmed();
    // The configuration checksum of the master system closes its last line.
    const QByteArray element =
        line.contains("<UINT32ChkSum") ? QByteArray("UINT32ChkSum") : line.mid(1, line.indexOf(' ') - 1);
    const bool master = station == 0 || element == "UINT32ChkSum";
    changed << QString::fromLatin1(element) +
                   (master ? QStringLiteral("@master") : QStringLiteral("@station%1").arg(station));
  }
  return changed;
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
    // A value or byte taken as it was is not written at all.
    EngineTrace trace;
    const auto written = [&trace] {
      return trace.Writes().filter(QStringLiteral("PBCORE_SetUserPrmDataStructureValue")) +
             trace.Writes().filter(QStringLiteral("PBCORE_SetModuleUserPrmData"));
    };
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
    QCOMPARE(written(), QStringList());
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

  // The slow station's GSD file, installed into the catalog.
  static bool InstallSlowFile() {
    const int32_t rc = PbCore::Instance().PBCORE_Install(
        QStringLiteral(TRELLAN_SOURCE_DIR "/engine/include/tests/data/") + QLatin1String(kSlowGsd));
    return rc >= 0;
  }

  // The extreme project with the slow station, under `profile`, saved and
  // opened again as a user's project: with every file, or where the slow
  // station's file is missing. Answers the file the save writes now.
  QByteArray OpenUnder(int profile, bool missing) {
    PbCore& core = PbCore::Instance();
    if (!InstallSlowFile()) return "<slow file not installed>";
    if (core.PBCORE_LoadXML(QFINDTESTDATA("fixtures/extreme_values.xml")) < 0) return "<not loaded>";
    if (core.PBCORE_SetCurrentGSD_GetTreeViewPath(QString::fromLatin1(kSlowGsd)) < 0 ||
        core.PBCORE_AddSlave(kSystem, kSlowSlave, QStringLiteral("Slow")) < 0)
      return "<slow station not added>";
    const auto set = [&core](int32_t id, const QString& value) {
      return core.PBCORE_GetSetMasterProperty(kSystem, id, PBCORE_PROPERTY_SET, value) >= 0;
    };
    Globals().HotStandbyEnabled = profile == kHotStandby;
    bool made = true;
    if (profile == kHotStandby) {
      made = set(PBMASTER_HOT_STANDBY, QStringLiteral("1"));
    } else if (profile != kSingleMaster) {
      made = set(PBMASTER_PROFILE, QString::number(profile));
    }
    // Values the user gave, none of them what the profile or a new master
    // has, so that a pass that writes a default shows: the hot-standby
    // master's host delay, or none at all, each with factors of the
    // master's own.
    made =
        made && set(PBMASTER_HSBY_SWITCHOVERTIME, QString::fromLatin1(profile == kHotStandby ? kUsersHostDelay : "-1") +
                                                      QString::fromLatin1(kUsersFactors));
    core.PBCORE_GetSetMasterProperty(kSystem, PBMASTER_BUSPAR, PBCORE_PROPERTY_GET, TransferRoom());
    QStringList fields = core.TransferText().split(QLatin1Char('@'));
    made = made && fields.size() == kBusParFields;
    if (made && (profile == kDpFms || profile == kMultiMasterDp)) {
      // The HSA and Delta Ttr are the user's under these profiles.
      fields[FieldHSA] = QString::fromLatin1(kUsersHsa);
      fields[FieldDeltaTtr] = QString::fromLatin1(kUsersDeltaTtr);
      made = set(PBMASTER_BUSPAR, fields.join(QLatin1Char('@')));
    } else if (made && profile == kUserDefined) {
      // And a slot time too close above the station delay, as an earlier
      // version let it be saved: the dialog's own rules do not hold, and a
      // pass must not mend it silently.
      fields[FieldTslot] = QString::number(fields[FieldTsdrMax].toInt() + 5);
      fields[FieldGap] = QString::fromLatin1(kUsersGap);
      fields[FieldRetryLimit] = QStringLiteral("3");
      fields[FieldHSA] = QString::fromLatin1(kUsersHsa);
      fields[FieldDeltaTtr] = QString::fromLatin1(kUsersDeltaTtr);
      fields[FieldWatchdog] = QString::fromLatin1(kUsersWatchdog);
      made = set(PBMASTER_BUSPAR, fields.join(QLatin1Char('@')));
    }
    if (!made) return "<profile not set>";
    const QByteArray first = Save();
    if (!first.startsWith("<?xml")) return first;
    // A file the open project uses stays in the catalog: it goes with the
    // project closed.
    if (missing && (core.PBCORE_RemMaster(kSystem) != 1 || core.PBCORE_DeInstall(QString::fromLatin1(kSlowGsd)) != 1))
      return "<slow file not removed>";
    const QString saved = folder.path() + QStringLiteral("/profile.xml");
    QFile::remove(saved);
    if (!QFile::copy(ProjectPath(), saved) || core.PBCORE_LoadXML(saved) < 0) return "<not opened again>";
    if (core.PBCORE_Project_Changed() != 0) return "<changed at opening>";
    if (!HoldsTheUsersValues(profile)) return "<the user's values not held>";
    // The load's own notes, as the program shows them after a load.
    ShowChangeNotes();
    notes_.clear();
    fx->slaveFx->fx->boxes->shown.clear();
    return Save();
  }

  // The pass through a dialog: without an edit, not one call of it may
  // write to the engine (nor move a module's range, which the trace cannot
  // tell from reading it).
  static void Pass(QDialog& dialog, QTabWidget* pages, bool edited) {
    if (edited) {
      PassThroughUnchanged(dialog, pages);
      return;
    }
    EngineTrace trace;
    PassThroughUnchanged(dialog, pages);
    QVERIFY2(trace.Writes().isEmpty(), qPrintable(trace.Writes().join(QLatin1Char('|'))));
    QVERIFY2(!trace.calls.contains(QStringLiteral("PBCORE_GetSetModuleDPRBase")),
             qPrintable(trace.calls.join(QLatin1Char('|'))));
  }

  // The user-defined master without hot standby at the rate of list row
  // `rate`, its watchdog at that rate's maximum, where no host delay would
  // fit, and the switch-over time the fixture holds for the day it gets hot
  // standby; with `refusing`, a station that refuses 45.45 kbit/s. Saved and
  // opened again as a user's project; answers the file the save writes now.
  QByteArray OpenWithoutHotStandby(int rate, bool refusing) {
    PbCore& core = PbCore::Instance();
    if (core.PBCORE_LoadXML(QFINDTESTDATA("fixtures/extreme_values.xml")) < 0) return "<not loaded>";
    const auto set = [&core](int32_t id, const QString& value) {
      return core.PBCORE_GetSetMasterProperty(kSystem, id, PBCORE_PROPERTY_SET, value) >= 0;
    };
    const auto get = [&core](int32_t id) {
      return core.PBCORE_GetSetMasterProperty(kSystem, id, PBCORE_PROPERTY_GET, TransferRoom()) == 1
                 ? core.TransferText()
                 : QStringLiteral("<failed>");
    };
    if (!set(PBMASTER_PROFILE, QString::number(kUserDefined)) ||
        !set(PBMASTER_BAUD, QString::number(BaudCodeOfListIndex(rate))))
      return "<rate not set>";
    // The station first: an added station cuts the time the engine holds to
    // what the watchdog leaves.
    if (refusing && (core.PBCORE_SetCurrentGSD_GetTreeViewPath(QString::fromLatin1(kEncoderGsd)) < 0 ||
                     core.PBCORE_AddSlave(kSystem, 22, QStringLiteral("Encoder")) < 0))
      return "<encoder not added>";
    QStringList fields = get(PBMASTER_BUSPAR).split(QLatin1Char('@'));
    if (fields.size() != kBusParFields) return "<no bus parameters>";
    fields[FieldWatchdog] = QString::number(WatchdogMaxBitTimes(rate));
    if (!set(PBMASTER_BUSPAR, fields.join(QLatin1Char('@')))) return "<watchdog not set>";
    const QByteArray first = Save();
    if (!first.startsWith("<?xml")) return first;
    const QString saved = folder.path() + QStringLiteral("/rate.xml");
    QFile::remove(saved);
    if (!QFile::copy(ProjectPath(), saved) || core.PBCORE_LoadXML(saved) < 0) return "<not opened again>";
    if (core.PBCORE_Project_Changed() != 0) return "<changed at opening>";
    if (get(PBMASTER_HOT_STANDBY) != QLatin1String("0") || get(PBMASTER_HSBY_SWITCHOVERTIME) != QLatin1String("300") ||
        get(PBMASTER_BUSPAR).section(QLatin1Char('@'), FieldWatchdog, FieldWatchdog) !=
            QString::number(WatchdogMaxBitTimes(rate)))
      return "<not as set>";
    ShowChangeNotes();
    notes_.clear();
    fx->slaveFx->fx->boxes->shown.clear();
    return Save();
  }

  // Whether the engine holds the values OpenUnder gave the master under
  // `profile`, as the file it opened gave them.
  static bool HoldsTheUsersValues(int profile) {
    PbCore& core = PbCore::Instance();
    const auto get = [&core](int32_t id) {
      return core.PBCORE_GetSetMasterProperty(kSystem, id, PBCORE_PROPERTY_GET, TransferRoom()) == 1
                 ? core.TransferText()
                 : QStringLiteral("<failed>");
    };
    if (get(PBMASTER_HSBY_SWITCHOVERTIME) != QLatin1String(profile == kHotStandby ? kUsersHostDelay : "-1"))
      return false;
    const QStringList fields = get(PBMASTER_BUSPAR).split(QLatin1Char('@'));
    if (fields.size() != kBusParFields) return false;
    if (profile == kDpFms || profile == kMultiMasterDp || profile == kUserDefined) {
      if (fields[FieldHSA] != QLatin1String(kUsersHsa) || fields[FieldDeltaTtr] != QLatin1String(kUsersDeltaTtr))
        return false;
    }
    return profile != kUserDefined ||
           (fields[FieldGap] == QLatin1String(kUsersGap) && fields[FieldWatchdog] == QLatin1String(kUsersWatchdog));
  }

  // A dialog of the table, passed through unchanged (`edit` empty) or with
  // the edit made, then OK.
  void InDialog(const QString& which, const std::function<void(QDialog&)>& edit) {
    if (which == QLatin1String("master")) {
      QuietBusView view;
      PropertyDPMaster dialog;
      dialog.GetDataFromMainForm(kSystem, 1, &view, kMasterAddress, QStringLiteral("ZEPF0A1C.GSD"), -1);
      dialog.show();
      Pass(dialog, dialog.PropertiesDPMasterTab, static_cast<bool>(edit));
      if (edit) edit(dialog);
      if (QTest::currentTestFailed()) return;
      QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
      QVERIFY(!dialog.isVisible());
    } else if (which == QLatin1String("module")) {
      QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(kSystem, kModularSlave) >= 0);
      fx->ShowModules();
      PropertySlaveModule dialog;
      dialog.GetDataFromMainForm(fx->Row(2, 2), 2, fx->rows.get(), true);
      dialog.show();
      Pass(dialog, dialog.PropertySlaveModuleTab, static_cast<bool>(edit));
      if (edit) edit(dialog);
      if (QTest::currentTestFailed()) return;
      QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
      QVERIFY(!dialog.isVisible());
    } else {
      const bool slow = which == QLatin1String("slow station");
      const int32_t address = slow ? kSlowSlave : kDriveSlave;
      RecordingHost host;
      QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(kSystem, address) >= 0);
      PropertyDPSlave dialog(&host.window);
      dialog.GetDataFromMainForm(QString::fromLatin1(slow ? kSlowGsd : kDriveGsd), static_cast<int16_t>(address),
                                 kSystem, 2, &host, true);
      dialog.show();
      Pass(dialog, dialog.PropertyDPSlaveTab, static_cast<bool>(edit));
      if (edit) edit(dialog);
      if (QTest::currentTestFailed()) return;
      QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
      QVERIFY(!dialog.isVisible());
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }

  // Types into a box of a dialog as a user does: a click on it, the text
  // selected and typed over, then Tab.
  static void TypeInto(QLineEdit* box, const QString& text) {
    QTest::mouseClick(box, Qt::LeftButton, {}, box->rect().center());
    QVERIFY(box->hasFocus());
    box->selectAll();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Tab);
    QCoreApplication::processEvents();
  }
  // Types another value into the box an edit names, leaves it, and types
  // back the value the dialog opened with: each is what the engine holds
  // once the box is left.
  static void TypeAndBack(PropertyDPMaster& master, const QString& edit, const std::function<QString(int)>& held) {
    const QString name = edit.section(QStringLiteral(" and back"), 0, 0);
    struct Box {
      const char* name;
      ValidatingLineEdit* box;
      int field;  // -1: the host delay
      const char* other;
    };
    const Box boxes[] = {{"watchdog", master.txtWatchdogValue, FieldWatchdog, "3000000"},
                         {"gap", master.txtGap, FieldGap, "30"},
                         {"Delta Ttr", master.txtDeltaTtr, FieldDeltaTtr, "900"},
                         {"HSA", master.txtHSA, FieldHSA, "60"},
                         {"host delay", master.HSBYTimeText, -1, "500"}};
    const Box* box = nullptr;
    for (const Box& b : boxes)
      if (name == QLatin1String(b.name)) box = &b;
    QVERIFY2(box != nullptr, qPrintable(edit));
    ClickTab(master.PropertiesDPMasterTab, box->field < 0 ? 2 : 3);
    const auto holds = [&held, box] {
      if (box->field >= 0) return held(box->field);
      PbCore& core = PbCore::Instance();
      core.PBCORE_GetSetMasterProperty(kSystem, PBMASTER_HSBY_SWITCHOVERTIME, PBCORE_PROPERTY_GET, TransferRoom());
      return core.TransferText();
    };
    const QString opened = box->box->text();
    QCOMPARE(holds(), opened);
    TypeInto(box->box, QString::fromLatin1(box->other));
    QCOMPARE(holds(), QString::fromLatin1(box->other));
    TypeInto(box->box, opened);
    QCOMPARE(box->box->text(), opened);
    QCOMPARE(holds(), opened);
  }
  static void ClickTab(QTabWidget* pages, int page) {
    QTabBar* bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(page).center());
    QCOMPARE(pages->currentIndex(), page);
  }

  QStringList ChangeNotes() const {
    QStringList lines;
    for (const auto& [occasion, text] : notes_)
      if (occasion == NotesOccasion::Change) lines << text;
    return lines;
  }

  std::vector<std::pair<NotesOccasion, QString>> notes_;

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
    WatchChangeNotes();
    notes_.clear();
    SetLoadInfoWindow([this](const QStringList& lines, NotesOccasion occasion) {
      notes_.emplace_back(occasion, lines.join(QLatin1Char('\n')));
    });
  }
  void cleanup() {
    SetLoadInfoWindow(nullptr);
    fx.reset();
    Globals().HotStandbyEnabled = false;
  }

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

  void aPassWithoutAnEditWritesNothing_data() {
    QTest::addColumn<int>("profile");
    QTest::addColumn<bool>("missing");
    QTest::addColumn<QString>("dialog");
    const std::pair<int, const char*> profiles[] = {{kSingleMaster, "single master"},
                                                    {kDpFms, "DP/FMS"},
                                                    {kMultiMasterDp, "MultiMasterDP"},
                                                    {kUserDefined, "user-defined"},
                                                    {kHotStandby, "hot standby"}};
    for (const auto& [profile, name] : profiles) {
      for (bool missing : {false, true}) {
        QStringList dialogs{QStringLiteral("master"), QStringLiteral("station"), QStringLiteral("module")};
        if (missing) dialogs << QStringLiteral("slow station");
        for (const QString& dialog : dialogs)
          QTest::addRow("%s, %s, %s", name, missing ? "a file missing" : "every file", qPrintable(dialog))
              << profile << missing << dialog;
      }
    }
  }
  void aPassWithoutAnEditWritesNothing() {
    QFETCH(int, profile);
    QFETCH(bool, missing);
    QFETCH(QString, dialog);
    const QByteArray before = OpenUnder(profile, missing);
    QVERIFY2(before.size() > 40000, before.left(100).constData());
    InDialog(dialog, {});
    if (QTest::currentTestFailed()) return;
    QVERIFY2(fx->slaveFx->fx->boxes->shown.isEmpty(), qPrintable(fx->slaveFx->fx->boxes->shown.value(0).text));
    QVERIFY2(ChangeNotes().isEmpty(), qPrintable(ChangeNotes().join(QLatin1Char('|'))));
    QCOMPARE(PbCore::Instance().PBCORE_Project_Changed(), 0);
    const QByteArray after = Save();
    if (after != before) QFAIL(qPrintable(FirstDifference(before, after)));
  }

  // A master without hot standby has no host delay to check: a rate clicked
  // and the master's own clicked again, or put back after a rate a station
  // refuses, neither warns of a host delay nor writes the time it holds,
  // with the hot-standby functions on (the box unticked) or off. The save's
  // bytes and the change test are as before.
  void aRateAndBackWithoutHotStandbyWritesNothing_data() {
    QTest::addColumn<int>("rate");  // the master's rate, a row of the list
    QTest::addColumn<bool>("functions");
    QTest::addColumn<bool>("refused");  // back by a refused rate
    for (int rate = 0; rate < kBaudRateEntries; ++rate) {
      for (bool on : {false, true})
        QTest::addRow("%s, hot-standby functions %s", BaudRateTable()[static_cast<size_t>(rate)].listText,
                      on ? "on" : "off")
            << rate << on << false;
    }
    for (bool on : {false, true})
      QTest::addRow("1500 kBit/sec, back by a refused rate, hot-standby functions %s", on ? "on" : "off")
          << 5 << on << true;
  }
  void aRateAndBackWithoutHotStandbyWritesNothing() {
    QFETCH(int, rate);
    QFETCH(bool, functions);
    QFETCH(bool, refused);
    const QByteArray before = OpenWithoutHotStandby(rate, refused);
    QVERIFY2(before.size() > 40000, before.left(100).constData());
    Globals().HotStandbyEnabled = functions;
    // 12 Mbit/s leaves room for the watchdog of every other rate.
    const int other = refused ? 6 : rate == 8 ? 7 : 8;
    InDialog(QStringLiteral("master"), [&](QDialog& dialog) {
      auto& master = static_cast<PropertyDPMaster&>(dialog);
      QVERIFY(!master.CheckHotStandby->isChecked());
      ClickTab(master.PropertiesDPMasterTab, 2);
      QListWidget* rates = master.lstBaudrate;
      QCOMPARE(rates->currentRow(), rate);
      const auto click = [rates](int row) {
        QTest::mouseClick(rates->viewport(), Qt::LeftButton, {}, rates->visualItemRect(rates->item(row)).center());
        QCoreApplication::processEvents();
      };
      click(other);
      QCOMPARE(rates->currentRow(), other);
      if (refused) {
        // The encoder takes every rate but 45.45 kbit/s: refused, said, and
        // the list goes back to the master's rate.
        click(9);
        QCOMPARE(fx->slaveFx->fx->boxes->shown.size(), 1);
        QVERIFY(fx->slaveFx->fx->boxes->shown.front().text.endsWith(LngText("/Error/ErrSlaveDontSuppBaudrate")));
        fx->slaveFx->fx->boxes->shown.clear();
      } else {
        click(rate);
      }
      QCOMPARE(rates->currentRow(), rate);
      QCOMPARE(master.HSBYTimeText->text(), QStringLiteral("300"));
    });
    if (QTest::currentTestFailed()) return;
    QStringList shown;
    for (const MessageBoxRequest& box : fx->slaveFx->fx->boxes->shown) shown << box.text;
    QVERIFY2(shown.isEmpty(), qPrintable(shown.join(QLatin1Char('|'))));
    QCOMPARE(PbCore::Instance().PBCORE_Project_Changed(), 0);
    const QByteArray after = Save();
    if (after != before) QFAIL(qPrintable(FirstDifference(before, after)));
  }

  void oneEditChangesItsValueAndWhatFollows_data() {
    QTest::addColumn<int>("profile");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<bool>("missing");
    QTest::addColumn<QStringList>("changes");  // every value the edit changes
    QTest::addColumn<QStringList>("follows");  // values the rules may derive from it
    QTest::addColumn<bool>("counted");         // the edit counts the bus times
    const QStringList busTimes{QStringLiteral("mRecord_TTR@master"),
                               QStringLiteral("mRecord_Watchdog@master"),
                               QStringLiteral("mRecord_TID1@master"),
                               QStringLiteral("mRecord_TID2@master"),
                               QStringLiteral("mRecord_Tsl@master"),
                               QStringLiteral("mRecord_MinTSDR@master"),
                               QStringLiteral("mRecord_MaxTSDR@master"),
                               QStringLiteral("mRecord_TQui@master"),
                               QStringLiteral("mRecord_TSet@master"),
                               QStringLiteral("mRecord_G@master"),
                               QStringLiteral("mRecord_Max_retry_limit@master"),
                               QStringLiteral("mRecord_HSA@master")};
    const QStringList ttr{QStringLiteral("mRecord_TTR@master")};
    const QStringList ttrAndWatchdog{QStringLiteral("mRecord_TTR@master"), QStringLiteral("mRecord_Watchdog@master")};
    for (bool missing : {false, true}) {
      const char* files = missing ? "a file missing" : "every file";
      QTest::addRow("master name, %s", files) << int(kSingleMaster) << "master name" << missing
                                              << QStringList{QStringLiteral("Name@master")} << QStringList{} << false;
      QTest::addRow("rate, single master, %s", files)
          << int(kSingleMaster) << "rate" << missing << QStringList{QStringLiteral("mRecord_Data_rate@master")}
          << busTimes << true;
      // The user's watchdog stays as the user typed it.
      QTest::addRow("rate, user-defined, %s", files)
          << int(kUserDefined) << "rate" << missing << QStringList{QStringLiteral("mRecord_Data_rate@master")} << ttr
          << true;
      // Neither the user's watchdog nor the HSA enters the token time: the
      // held bus times stand, and there is nothing to note.
      QTest::addRow("watchdog, user-defined, %s", files)
          << int(kUserDefined) << "watchdog" << missing << QStringList{QStringLiteral("mRecord_Watchdog@master")} << ttr
          << false;
      // The station delay and the slot time follow the setup time, and the
      // idle times with them.
      QTest::addRow("setup time, user-defined, %s", files)
          << int(kUserDefined) << "setup time" << missing
          << QStringList{QStringLiteral("mRecord_TSet@master"), QStringLiteral("mRecord_MaxTSDR@master"),
                         QStringLiteral("mRecord_TID1@master"), QStringLiteral("mRecord_TID2@master")}
          << QStringList{QStringLiteral("mRecord_TTR@master"), QStringLiteral("mRecord_Tsl@master")} << true;
      QTest::addRow("HSA, DP/FMS, %s", files)
          << int(kDpFms) << "HSA" << missing << QStringList{QStringLiteral("mRecord_HSA@master")} << ttrAndWatchdog
          << false;
      QTest::addRow("host delay, hot standby, %s", files)
          << int(kHotStandby) << "host delay" << missing
          << QStringList{QStringLiteral("HotStandbySwitchoverTime@master")} << ttrAndWatchdog << true;
      // A value changed, left, and typed back as the dialog opened with it:
      // the engine holds the other, so the value is written again, and the
      // file is as it was. Whether a box was changed is told by what the
      // engine holds, never by what the dialog opened with.
      const std::pair<int, const char*> typedBack[] = {
          {kUserDefined, "watchdog and back"},    {kUserDefined, "gap and back"},
          {kUserDefined, "Delta Ttr and back"},   {kDpFms, "HSA and back"},
          {kMultiMasterDp, "Delta Ttr and back"}, {kHotStandby, "host delay and back"}};
      for (const auto& [profile, edit] : typedBack)
        QTest::addRow("%s, %s, %s", edit, profile == kUserDefined ? "user-defined" : "its profile", files)
            << profile << edit << missing << QStringList{} << QStringList{}
            << (profile == kHotStandby || profile == kMultiMasterDp);
      QTest::addRow("station name, %s", files)
          << int(kSingleMaster) << "station name" << missing << QStringList{QStringLiteral("Name@station3")}
          << QStringList{} << false;
      QTest::addRow("module start, %s", files)
          << int(kSingleMaster) << "module start" << missing << QStringList{QStringLiteral("InputDPRAddress@station2")}
          << QStringList{} << false;
    }
  }
  void oneEditChangesItsValueAndWhatFollows() {
    QFETCH(int, profile);
    QFETCH(QString, edit);
    QFETCH(bool, missing);
    QFETCH(QStringList, changes);
    QFETCH(QStringList, follows);
    QFETCH(bool, counted);
    const QByteArray before = OpenUnder(profile, missing);
    QVERIFY2(before.size() > 40000, before.left(100).constData());
    ScriptedMessageBoxes& boxes = *fx->slaveFx->fx->boxes;
    PbCore& core = PbCore::Instance();
    const auto held = [&core](int field) {
      core.PBCORE_GetSetMasterProperty(kSystem, PBMASTER_BUSPAR, PBCORE_PROPERTY_GET, TransferRoom());
      return core.TransferText().section(QLatin1Char('@'), field, field);
    };
    QStringList told;  // the boxes the edit must show, by their first words
    if (edit == QLatin1String("station name")) {
      InDialog(QStringLiteral("station"), [](QDialog& dialog) {
        auto& slave = static_cast<PropertyDPSlave&>(dialog);
        ClickTab(slave.PropertyDPSlaveTab, 0);
        TypeInto(slave.txtDesignation, QStringLiteral("Renamed drive"));
      });
    } else if (edit == QLatin1String("module start")) {
      InDialog(QStringLiteral("module"), [](QDialog& dialog) {
        auto& module = static_cast<PropertySlaveModule&>(dialog);
        ClickTab(module.PropertySlaveModuleTab, 0);
        TypeInto(module.txtStart, QStringLiteral("100"));
        QCOMPARE(ModuleDialogFixture::EngineStart(2, INPUT_DPR_GET), 100);
      });
    } else {
      InDialog(QStringLiteral("master"), [&](QDialog& dialog) {
        auto& master = static_cast<PropertyDPMaster&>(dialog);
        if (edit == QLatin1String("master name")) {
          ClickTab(master.PropertiesDPMasterTab, 0);
          TypeInto(master.txtName, QStringLiteral("Renamed master"));
        } else if (edit == QLatin1String("rate")) {
          const QString watchdog = master.txtWatchdogValue->text();
          ClickTab(master.PropertiesDPMasterTab, 2);
          QListWidget* rates = master.lstBaudrate;
          QTest::mouseClick(rates->viewport(), Qt::LeftButton, {}, rates->visualItemRect(rates->item(4)).center());
          QCOMPARE(rates->currentRow(), 4);
          // The page shows at once what the change gave.
          ClickTab(master.PropertiesDPMasterTab, 3);
          QCOMPARE(master.txtTslot->text(), held(FieldTslot));
          QCOMPARE(master.lblTtrValue->text(), held(FieldTtr));
          QCOMPARE(master.txtWatchdogValue->text(), held(FieldWatchdog));
          if (profile == kUserDefined) QCOMPARE(master.txtWatchdogValue->text(), watchdog);
        } else if (edit == QLatin1String("watchdog")) {
          ClickTab(master.PropertiesDPMasterTab, 3);
          TypeInto(master.txtWatchdogValue, QStringLiteral("3000000"));
          QCOMPARE(held(FieldWatchdog), QStringLiteral("3000000"));
        } else if (edit == QLatin1String("setup time")) {
          ClickTab(master.PropertiesDPMasterTab, 3);
          // The largest station delay at least the idle time of the setup
          // and quiet times, the slot time above it.
          const int tsdrMax =
              std::max(master.txtTsdrMax->text().toInt(), 2 * 255 + 35 + master.txtTqui->text().toInt());
          const int tslot = std::max(master.txtTslot->text().toInt(), tsdrMax + 15);
          TypeInto(master.txtTset, QStringLiteral("255"));
          QCOMPARE(master.txtTsdrMax->text(), QString::number(tsdrMax));
          QCOMPARE(master.txtTslot->text(), QString::number(tslot));
          told << LngText("/Error/ErrBusParamFollow").arg(LngText("/MasterProperty/LblTset"), QStringLiteral("255"));
        } else if (edit == QLatin1String("HSA")) {
          ClickTab(master.PropertiesDPMasterTab, 3);
          TypeInto(master.txtHSA, QStringLiteral("60"));
          QCOMPARE(held(FieldHSA), QStringLiteral("60"));
        } else if (edit.endsWith(QLatin1String(" and back"))) {
          TypeAndBack(master, edit, held);
        } else if (edit == QLatin1String("host delay")) {
          ClickTab(master.PropertiesDPMasterTab, 2);
          TypeInto(master.HSBYTimeText, QStringLiteral("500"));
          QCOMPARE(master.HSBYTimeText->text(), QStringLiteral("500"));
          ClickTab(master.PropertiesDPMasterTab, 3);
          QCOMPARE(master.txtWatchdogValue->text(), held(FieldWatchdog));
        }
      });
    }
    if (QTest::currentTestFailed()) return;
    QStringList shown;
    for (const MessageBoxRequest& box : boxes.shown) shown << box.text;
    QCOMPARE(shown.size(), told.size());
    for (qsizetype i = 0; i < told.size(); ++i) QVERIFY2(shown[i].startsWith(told[i]), qPrintable(shown[i]));
    // A count without the missing file says so, once, at the change.
    const QStringList noted = ChangeNotes();
    if (missing && counted) {
      QVERIFY2(noted.size() == 1 && noted.front().contains(QLatin1String(kSlowGsd)),
               qPrintable(noted.join(QStringLiteral("\n--\n"))));
    } else {
      QVERIFY2(noted.isEmpty(), qPrintable(noted.join(QStringLiteral("\n--\n"))));
    }
    const QStringList changed = ChangedValues(before, Save());
    for (const QString& value : changes) QVERIFY2(changed.contains(value), qPrintable(changed.join(QLatin1Char(' '))));
    // The configuration checksum follows whatever the download sends.
    follows << QStringLiteral("UINT32ChkSum@master");
    for (const QString& value : changed)
      QVERIFY2(changes.contains(value) || follows.contains(value), qPrintable(changed.join(QLatin1Char(' '))));
  }
};

QTEST_MAIN(TestDialogRoundTrip)
#include "test_dialog_roundtrip.moc"
