// What a change notes is shown with that change. A project of one master at
// 1.5 Mbit/s with the slow station (ZEP0B1F.GSD, a GSD file of our own whose
// station delay and slave interval count) is opened where the catalog lacks
// that file: every change that counts the bus times counts without the
// station, and the engine says so. The note shows with the change, in the
// window that made it: once a bus view's command has been handled, at the
// master dialog's OK; Cancel leaves none, and the next catalog change shows
// only what it did. Monitor mode opens on such a project where the module
// holds its configuration, and where the engine cannot tell, the message
// names the missing file, never a configuration that differs.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMimeData>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include "MendsTestBase.h"
#include "busview/ModuleList.h"
#include "dialogs/master/PropertyDPMaster.h"
#include "project/ChangeNotes.h"
#include "project/ProjectLoading.h"
#include "project/ProjectWorkflow.h"
#include "services/AppGlobals.h"
#include "services/FileDialogs.h"
#include "services/RowSelection.h"
#include "services/ValidatingLineEdit.h"

namespace {

constexpr int32_t kSlow = 4;  // the slow station, its file missing
constexpr int32_t kRack = 6;  // the modular station
constexpr const char* kSlowFile = "ZEP0B1F.GSD";

// The notes windows shown: their occasion, their notes, and whether the
// master dialog was open when they showed.
struct ShownNotes {
  NotesOccasion occasion;
  QStringList lines;
  bool overMasterDialog = false;
};

}  // namespace

class BusViewChangeNotesTest : public QObject, MendsTestBase {
  Q_OBJECT

  std::vector<ShownNotes> shown_;
  QString withSlow_;  // the demo catalog and the slow station's file
  QString project_;   // the project saved with every file

  TreLLAN* Main() { return fx_->main; }

  // The project made through the calls with every file installed: the demo
  // master at 1, the I/O station at 3, the slow station at 4, the rack at 6
  // with a module; saved, then put away as closing a project does.
  bool MakeProject() {
    PbCore& core = PbCore::Instance();
    withSlow_ = fx_->fx->DataFolder() + QStringLiteral("/with-slow");
    QDir().mkpath(withSlow_);
    for (const QFileInfo& gsd : QDir(Main()->GSDPath).entryInfoList(QDir::Files))
      QFile::copy(gsd.absoluteFilePath(), withSlow_ + QLatin1Char('/') + gsd.fileName());
    QFile::copy(QStringLiteral(TRELLAN_SOURCE_DIR "/engine/include/tests/data/") + kSlowFile,
                withSlow_ + QLatin1Char('/') + kSlowFile);
    if (core.PBCORE_Install(withSlow_ + QLatin1Char('/') + kSlowFile) != 1) return false;
    if (core.PBCORE_SetCurrentGSD_GetTreeViewPath(QStringLiteral("ZEPF0A1C.GSD")) != 1) return false;
    if (core.PBCORE_AddMaster(1, 1, QStringLiteral("Master")) != 1) return false;
    for (const auto& [address, file] : {std::pair{3, "ZEP0B10.GSD"}, {kSlow, kSlowFile}, {kRack, "ZEP0B11.GSD"}}) {
      if (core.PBCORE_SetCurrentGSD_GetTreeViewPath(QString::fromLatin1(file)) != 0) return false;
      if (core.PBCORE_AddSlave(1, address, QString::fromLatin1(file)) < 0) return false;
    }
    if (core.PBCORE_SetActiveSlave(1, kRack) < 0 || core.PBCORE_AddSlaveModule(2, 5) != 2) return false;
    project_ = fx_->fx->DataFolder() + QStringLiteral("/made.xml");
    if (core.PBCORE_SaveXML(project_ + QLatin1Char('@') + Main()->GSDPath + QStringLiteral("@3.1.0@0")) < 0)
      return false;
    project_ = core.TransferText();
    return core.PBCORE_RemMaster(1) == 1 && core.PBCORE_DeInstall(QString::fromLatin1(kSlowFile)) == 1;
  }

  // Opens the project as File > Open does, the catalog lacking the slow
  // station's file; the view of master system 1.
  BusViewForm* Open() {
    TheOpenProject().Opening(project_);
    if (OpenLoadedXMLProject(0) != 0) return nullptr;
    shown_.clear();
    for (BusViewForm* view : WindowRegistry::Instance().OfType<BusViewForm>())
      if (view->IsSetUp() && view->PBNo() == 1) return view;
    return nullptr;
  }

  // The master dialog as Profibus > Object properties opens it on the
  // master, `edit` done in it, then OK or Cancel.
  static bool InMasterDialog(BusViewForm& view, const std::function<void(PropertyDPMaster&)>& edit, bool ok) {
    view.NodeGlyph_Click(view.PartsForTests().MasterIndex);
    return AnswerModal<PropertyDPMaster>([&view] { view.MenuProfibusObjectProperty_Click(); },
                                         [&](PropertyDPMaster& d) {
                                           edit(d);
                                           (ok ? d.cmdOK : d.cmdCancel)->click();
                                         });
  }

  static void ChooseRate(PropertyDPMaster& d, const char* rate) {
    for (int row = 0; row < d.lstBaudrate->count(); ++row)
      if (d.lstBaudrate->item(row)->text().trimmed().startsWith(QLatin1String(rate))) SelectRow(d.lstBaudrate, row);
  }

  // The notes windows of changes, after the event that made them.
  std::vector<ShownNotes> ChangeWindows() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    std::vector<ShownNotes> changes;
    for (const ShownNotes& s : shown_)
      if (s.occasion == NotesOccasion::Change) changes.push_back(s);
    return changes;
  }

  static QString Joined(const std::vector<ShownNotes>& windows) {
    QStringList all;
    for (const ShownNotes& s : windows) all << s.lines.join(QLatin1Char('\n'));
    return all.join(QStringLiteral("\n--\n"));
  }

 private slots:
  void init() {
    StartWindows();
    WatchChangeNotes();
    SetLoadInfoWindow([this](const QStringList& lines, NotesOccasion occasion) {
      shown_.push_back(
          {occasion, lines, qobject_cast<PropertyDPMaster*>(QApplication::activeModalWidget()) != nullptr});
    });
    QVERIFY(MakeProject());
  }
  void cleanup() {
    SetLoadInfoWindow(nullptr);
    EndWindows();
  }

  // Each change that counts the bus times shows its note with it, once;
  // a change cancelled shows none, and the catalog change that brings the
  // file says only what it does.
  void aChangeShowsItsNoteWithItAndCancelLeavesNone_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("noted");
    QTest::newRow("rate, OK") << "rate ok" << true;
    QTest::newRow("rate, Cancel") << "rate cancel" << false;
    QTest::newRow("profile, OK") << "profile ok" << true;
    QTest::newRow("profile, Cancel") << "profile cancel" << false;
    QTest::newRow("bus parameter, OK") << "buspar ok" << true;
    QTest::newRow("bus parameter, Cancel") << "buspar cancel" << false;
    QTest::newRow("hot standby, OK") << "hot ok" << true;
    QTest::newRow("station added") << "add station" << true;
    QTest::newRow("station deleted") << "delete station" << true;
    QTest::newRow("module added") << "add module" << true;
    QTest::newRow("module deleted") << "delete module" << true;
    QTest::newRow("station pasted") << "paste" << true;
  }
  void aChangeShowsItsNoteWithItAndCancelLeavesNone() {
    QFETCH(QString, change);
    QFETCH(bool, noted);
    BusViewForm* view = Open();
    QVERIFY(view != nullptr);
    if (change.startsWith(QLatin1String("rate"))) {
      QVERIFY(InMasterDialog(
          *view, [](PropertyDPMaster& d) { ChooseRate(d, "500 "); }, change.endsWith("ok")));
    } else if (change.startsWith(QLatin1String("profile"))) {
      QVERIFY(InMasterDialog(
          *view, [](PropertyDPMaster& d) { SelectRow(d.lstProfile, 1); }, change.endsWith("ok")));
    } else if (change.startsWith(QLatin1String("buspar"))) {
      // The user-defined profile's slot time, written as its box is left.
      QVERIFY(InMasterDialog(
          *view,
          [](PropertyDPMaster& d) {
            SelectRow(d.lstProfile, 3);
            d.PropertiesDPMasterTab->setCurrentIndex(3);
            d.txtTslot->setFocus();
            QVERIFY(QTest::qWaitFor([&] { return d.txtTslot->hasFocus(); }));
            d.txtTslot->selectAll();
            QTest::keyClicks(d.txtTslot, QStringLiteral("900"));
            QTest::keyClick(d.txtTslot, Qt::Key_Tab);
          },
          change.endsWith("ok")));
    } else if (change.startsWith(QLatin1String("hot"))) {
      Globals().HotStandbyEnabled = true;
      QVERIFY(InMasterDialog(
          *view, [](PropertyDPMaster& d) { d.CheckHotStandby->setChecked(true); }, change.endsWith("ok")));
      Globals().HotStandbyEnabled = false;
    } else if (change == QLatin1String("add station")) {
      QVERIFY(DropOnCanvas(*view, QStringLiteral("Device@ZEP0B10.GSD@ZIO 16DI/16DO compact")));
    } else if (change == QLatin1String("delete station")) {
      Select(*view, 3);
      Boxes().answers = {MsgAnsYes};
      view->ProfibusPicPopUpDelete_Click();
    } else if (change == QLatin1String("add module")) {
      Select(*view, kRack);
      DropOnSlot(*view, 3, QStringLiteral("Module@ZEP0B11.GSD@5@AI 2 x U/I 12 bit"));
    } else if (change == QLatin1String("delete module")) {
      Select(*view, kRack);
      Boxes().answers = {MsgAnsYes};
      DeleteKeyOnSlot(*view, 1);
      QVERIFY2(!ModuleList::HoldsModule(view->Modules().RowOfSlot(1)), qPrintable(ModuleRows(*view)));
    } else if (change == QLatin1String("paste")) {
      Select(*view, 3);
      view->ProfibusPicPopUpCopy_Click();
      PasteOnCanvas(*view);
    }
    const std::vector<ShownNotes> windows = ChangeWindows();
    if (noted) {
      QVERIFY2(windows.size() == 1, qPrintable(Joined(shown_)));
      QVERIFY2(windows.front().lines.join(QLatin1Char('\n')).contains(QStringLiteral("station 4 (ZEP0B1F.GSD)")),
               qPrintable(Joined(windows)));
      // The bus times a save writes are named as the master dialog names
      // them, not by the project file's elements.
      const QString note = windows.front().lines.join(QLatin1Char('\n'));
      QString ttr = LngText("/MasterProperty/LblTtr");
      ttr.chop(1);
      QVERIFY2(note.contains(ttr + QStringLiteral(" ")) && !note.contains(QLatin1String("mRecord_")), qPrintable(note));
      // The master dialog shows its changes' notes over itself, at its OK.
      QCOMPARE(windows.front().overMasterDialog, change.endsWith(QLatin1String(" ok")));
    } else {
      QVERIFY2(windows.empty(), qPrintable(Joined(windows)));
    }

    // The catalog change that brings the file says what it does, and no
    // note of a change made before it.
    shown_.clear();
    ScriptedFileDialogs& files = ScriptFileDialogs();
    files.answers = {{withSlow_ + QLatin1Char('/') + kSlowFile}};
    Boxes().answers = {MsgAnsOk, MsgAnsNo};
    Main()->ToolsInstallNewGSD_Click(0, QString());
    SetFileDialogHandler(nullptr);
    QCoreApplication::processEvents();
    for (const ShownNotes& s : shown_)
      QVERIFY2(s.occasion == NotesOccasion::CatalogChange && !s.lines.join(QLatin1Char('\n')).contains("counted"),
               qPrintable(Joined(shown_)));
    if (!noted) {
      // Cancelled: the bus times the project file holds stand, as opened.
      QCOMPARE(PbCore::Instance().PBCORE_Project_Changed(), 0);
    }
  }

  // The master dialog holds its changes' notes while it is open, however
  // long the user takes between the change and OK or Cancel: the event loop
  // runs meanwhile, and no note shows over the open dialog. OK shows them,
  // Cancel takes them back.
  void theMasterDialogHoldsItsNotesUntilOkOrCancel_data() {
    QTest::addColumn<bool>("ok");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
  }
  void theMasterDialogHoldsItsNotesUntilOkOrCancel() {
    QFETCH(bool, ok);
    BusViewForm* view = Open();
    QVERIFY(view != nullptr);
    size_t whileOpen = 0;
    QVERIFY(InMasterDialog(
        *view,
        [&](PropertyDPMaster& d) {
          ChooseRate(d, "500 ");
          QTest::qWait(100);
          whileOpen = ChangeWindows().size();
          QVERIFY(d.isVisible());
        },
        ok));
    QCOMPARE(whileOpen, size_t{0});
    const std::vector<ShownNotes> windows = ChangeWindows();
    if (ok) {
      QVERIFY2(windows.size() == 1, qPrintable(Joined(shown_)));
      QVERIFY(windows.front().overMasterDialog);
      QVERIFY2(windows.front().lines.join(QLatin1Char('\n')).contains(QStringLiteral("station 4 (ZEP0B1F.GSD)")),
               qPrintable(Joined(windows)));
    } else {
      QVERIFY2(windows.empty(), qPrintable(Joined(windows)));
      QCOMPARE(PbCore::Instance().PBCORE_Project_Changed(), 0);
    }
  }

  // A cut station pasted at another address: the box naming the addresses
  // that moved comes first, and the paste's note follows once it is closed,
  // never over it (the event loop runs while the box is up).
  void aPastesNoteFollowsTheBoxOfItsMovedAddresses() {
    BusViewForm* view = Open();
    QVERIFY(view != nullptr);
    Select(*view, kRack);
    view->ProfibusPicPopUpCut_Click();
    QCOMPARE(ChangeWindows().size(), size_t(1));  // the cut's own note
    shown_.clear();
    std::optional<size_t> notesWhileUp;
    Boxes().whileShown = [this, &notesWhileUp](const MessageBoxRequest&) {
      QCoreApplication::processEvents();
      QCoreApplication::processEvents();
      notesWhileUp = shown_.size();
    };
    PasteOnCanvas(*view);
    Boxes().whileShown = nullptr;
    QVERIFY2(Boxes().shown.size() == 1, qPrintable(ShownTexts(Boxes())));
    QCOMPARE(Boxes().shown[0].title, LngText("/Error/Information"));
    QVERIFY(Boxes().shown[0].text.contains(QStringLiteral("(was %1)").arg(kRack)));
    QCOMPARE(notesWhileUp, std::optional<size_t>(0));
    const std::vector<ShownNotes> windows = ChangeWindows();
    QVERIFY2(windows.size() == 1, qPrintable(Joined(shown_)));
    QVERIFY(windows.front().lines.join(QLatin1Char('\n')).contains(QStringLiteral("station 4 (ZEP0B1F.GSD)")));
  }

  // Three master systems on one MultiMasterDP bus, each with the slow
  // station, opened where its file is missing. Closing the project removes
  // them one by one, and each removal recounts the bus times of those left:
  // nobody changed anything, so no change window shows, now or after.
  void closingASharedBusProjectShowsNoChange() {
    PbCore& core = PbCore::Instance();
    QVERIFY(core.PBCORE_Install(withSlow_ + QLatin1Char('/') + kSlowFile) == 1);
    struct System {
      int32_t n;
      int32_t master;
      int32_t slow;
      int32_t io;
    };
    const System systems[] = {{1, 1, 4, 3}, {2, 2, 11, 12}, {3, 20, 21, 22}};
    for (const System& system : systems) {
      QVERIFY(core.PBCORE_SetCurrentGSD_GetTreeViewPath(QStringLiteral("ZEPF0A1C.GSD")) == 1);
      QVERIFY(core.PBCORE_AddMaster(system.n, system.master, QStringLiteral("Master %1").arg(system.n)) == 1);
      for (const auto& [address, file] : {std::pair{system.slow, kSlowFile}, {system.io, "ZEP0B10.GSD"}}) {
        QVERIFY(core.PBCORE_SetCurrentGSD_GetTreeViewPath(QString::fromLatin1(file)) == 0);
        QVERIFY(core.PBCORE_AddSlave(system.n, address, QString::fromLatin1(file)) >= 0);
      }
    }
    QCOMPARE(core.PBCORE_GetSetMasterProperty(1, PBMASTER_PROFILE, PBCORE_PROPERTY_SET, QStringLiteral("2")), 1);
    for (const System& system : systems) {
      QVERIFY(core.PBCORE_GetSetMasterProperty(system.n, PBMASTER_PROFILE, PBCORE_PROPERTY_GET,
                                               QString(PbCore::kCapacity, QLatin1Char(' '))) >= 0);
      QCOMPARE(core.TransferText().trimmed(), QStringLiteral("2"));
    }
    project_ = fx_->fx->DataFolder() + QStringLiteral("/shared.xml");
    QVERIFY(core.PBCORE_SaveXML(project_ + QLatin1Char('@') + Main()->GSDPath + QStringLiteral("@3.1.0@0")) >= 0);
    project_ = core.TransferText();
    for (const System& system : systems) QCOMPARE(core.PBCORE_RemMaster(system.n), 1);
    QCOMPARE(core.PBCORE_DeInstall(QString::fromLatin1(kSlowFile)), 1);

    BusViewForm* view = Open();
    QVERIFY(view != nullptr);
    QCOMPARE(core.PBCORE_Project_Changed(), 0);
    Boxes().shown.clear();
    QVERIFY(view->MenuFileClose_Click());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!AnyMasterInEngine());
    QVERIFY2(Boxes().shown.isEmpty(), qPrintable(ShownTexts(Boxes())));
    QTest::qWait(50);
    QVERIFY2(ChangeWindows().empty(), qPrintable(Joined(shown_)));
  }

  // Downloaded with every file, opened where the slow station's file is
  // missing: monitor mode opens, the module holding the project's
  // configuration. After a change of what the module would be sent, the
  // message names the missing file and the way on.
  void monitorModeOpensWhereTheModuleHoldsTheProject() {
    // The module takes the project, downloaded with every file installed.
    QVERIFY(PbCore::Instance().PBCORE_Install(withSlow_ + QLatin1Char('/') + kSlowFile) == 1);
    BusViewForm* view = Open();
    QVERIFY(view != nullptr);
    Boxes().answers = {MsgAnsNo, MsgAnsYes};
    view->MenuTargetSystemDownloadConfiguration_Click();
    QVERIFY(Globals().DownloadOK);
    QCOMPARE(sim_->Database().complete, 1);
    // Closed without saving, the slow station's file taken away.
    Boxes().shown.clear();
    Boxes().answers = {MsgAnsNo};
    view->findChild<QAction*>(QStringLiteral("MenuFileClose"))->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(PbCore::Instance().PBCORE_DeInstall(QString::fromLatin1(kSlowFile)) == 1, qPrintable(ShownTexts(Boxes())));

    view = Open();
    QVERIFY(view != nullptr);
    Boxes().shown.clear();
    Boxes().answers = {MsgAnsNo};
    view->MenuTargetSystemMonitor_Click();
    QVERIFY2(Main()->MonitorModify, qPrintable(Boxes().shown.empty() ? QString() : Boxes().shown.front().text));
    view->MenuTargetSystemMonitor_Click();
    QVERIFY(!Main()->MonitorModify);

    Select(*view, 3);
    Boxes().answers = {MsgAnsYes};
    view->ProfibusPicPopUpDelete_Click();
    ChangeWindows();
    Boxes().shown.clear();
    Boxes().answers = {MsgAnsNo, MsgAnsNo};
    view->MenuTargetSystemMonitor_Click();
    QVERIFY(!Main()->MonitorModify);
    QVERIFY(!Boxes().shown.empty());
    const QString text = Boxes().shown.back().text;
    QVERIFY2(text.contains(QLatin1String(kSlowFile)) && text.contains(QLatin1String("install it")), qPrintable(text));
    QVERIFY2(!text.contains(QLatin1String("differs")), qPrintable(text));

    // Saved so and opened again, the file still missing: the save wrote no
    // checksum it could not vouch for, and monitor mode says the same again.
    Boxes().shown.clear();
    Boxes().answers = {MsgAnsOk, MsgAnsOk};
    auto* save = view->findChild<QAction*>(QStringLiteral("MenuFileSave"));
    QVERIFY(save != nullptr && save->isEnabled());
    save->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(PbCore::Instance().PBCORE_Project_Changed(), 0);
    Boxes().answers = {MsgAnsNo};
    view->findChild<QAction*>(QStringLiteral("MenuFileClose"))->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view = Open();
    QVERIFY(view != nullptr);
    Boxes().shown.clear();
    Boxes().answers = {MsgAnsNo, MsgAnsNo};
    view->MenuTargetSystemMonitor_Click();
    QVERIFY(!Main()->MonitorModify);
    QVERIFY(!Boxes().shown.empty());
    const QString reopened = Boxes().shown.back().text;
    QVERIFY2(reopened.contains(QLatin1String(kSlowFile)) && reopened.contains(QLatin1String("install it")),
             qPrintable(reopened));
  }
};

QTEST_MAIN(BusViewChangeNotesTest)
#include "test_busview_change_notes.moc"
