// Adopting scanned stations into a project, as a new user does it: a new
// project with only its master, the bus view's scan command against the
// simulated module with the demo bus, every station adopted; the project then
// holds the demo bus's stations with their modules, downloads and runs. Also
// the bus view's side alone: replacing a differing station, devices and
// modules the catalog does not hold, and what the view shows once the
// adoption is over. The adoption is one change: a step of it that is refused
// leaves the project, every window that shows it and the notes of changes as
// they were before the question, and one message says which station and why.
#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include "BusViewFixture.h"
#include "ChildControl.h"
#include "NodeGlyph.h"
#include "Patience.h"
#include "SimModule.h"
#include "busview/MonitorMode.h"
#include "busview/ScanConfiguration.h"
#include "busview/StationEngine.h"
#include "catalog/TreLLANCatalog.h"
#include "online/NetworkScan.h"
#include "project/ChangeNotes.h"
#include "project/OpenProject.h"
#include "project/ProjectLoading.h"
#include "project/ProjectWorkflow.h"
#include "services/ElidedLabel.h"
#include "services/FileDialogs.h"
#include "services/Registry.h"

namespace {

const QString kMasterText = QStringLiteral("Master@ZEPF0A1C.GSD@ZEP Automation");

QString Text(const char* key) {
  return Lng(QString::fromLatin1(key)).value_or(QStringLiteral("<missing %1>").arg(QLatin1String(key)));
}

QString Blank() {
  return QString(PbCore::kCapacity, QLatin1Char(' '));
}

// Baud-rate codes: 45.45 kbit/s, which the encoder's file lacks, and 1.5 Mbit/s.
constexpr int kBaud45k45 = 11;
constexpr int kBaud1M5 = 6;
// The slow station: a GSD file of our own that the demo catalog lacks.
constexpr const char* kSlowFile = "ZEP0B1F.GSD";
constexpr int32_t kSlowAddress = 9;

// Adoption records of the demo bus's devices, as the scan table gives them.
const QString kCompactAt3 = QStringLiteral("ZEP0B10.GSD@3@0x0B10@ZIO 16DI/16DO compact@0@16 DI / 16 DO");
const QString kModularAt4 =
    QStringLiteral("ZEP0B11.GSD@4@0x0B11@ZIO-M modular station@0@DI 16 x DC 24 V@DO 16 x DC 24 V / 0.5 A");
// The inverter replaces the station of the picture given.
const QString kInverterAt5 = QStringLiteral("ZEP0B12.GSD@5@0x0B12@ZDRIVE 400 inverter@%1@PPO 1: 4 PKW + 2 PZD");
const QString kEncoderAt6 = QStringLiteral("ZEP0B13.GSD@6@0x0B13@ZENC 25 multi-turn@0@Position 32 bit");
const QString kCompactAt8 = QStringLiteral("ZEP0B10.GSD@8@0x0B10@ZIO 16DI/16DO compact@0@16 DI / 16 DO");
const QString kUnknownAt8 = QStringLiteral("NOFILE.GSD@8@0x1234@Nothing here@0@");

QString MasterValue(int32_t n, int32_t id) {
  PbCore& core = PbCore::Instance();
  if (core.PBCORE_GetSetMasterProperty(n, id, PBCORE_PROPERTY_GET, Blank()) != 1) return QStringLiteral("?");
  return core.TransferText();
}

// What the engine holds of master system n: the station addresses, the
// rate, the bus parameters and each slave's name and modules.
QStringList EngineHolds(int32_t n) {
  PbCore& core = PbCore::Instance();
  if (core.PBCORE_GetPBAddresses(n, Blank()) < 0) return {QStringLiteral("no master system %1").arg(n)};
  QStringList held{QStringLiteral("master system %1: %2").arg(n).arg(core.TransferText()),
                   QStringLiteral("rate ") + MasterValue(n, PBMASTER_BAUD),
                   QStringLiteral("bus ") + MasterValue(n, PBMASTER_BUSPAR)};
  int32_t address = 0;
  for (int32_t rc = core.PBCORE_GetFirstSlave(n, &address, Blank()); rc > -1;
       rc = core.PBCORE_GetNextSlave(&address, Blank())) {
    QString slave = QString::number(address) + QStringLiteral(": ") + core.TransferText();
    const int32_t modules = core.PBCORE_GetSlaveModuleCnt();
    for (int32_t slot = 1; slot <= modules; ++slot)
      if (core.PBCORE_GetSlaveModuleName(slot, Blank()) >= 0) slave += QLatin1Char('|') + core.TransferText();
    held << slave;
  }
  return held;
}

// What the view shows: each picture with its record, place, colour, mark
// and bus line; each station-list row; the selection with its name and
// module list; the canvas.
QStringList ViewShows(BusViewForm& view) {
  const BusViewParts& parts = view.PartsForTests();
  QStringList shown;
  for (int i = 1; i <= parts.PicIndex; ++i) {
    if (!view.PictureInUse(i)) continue;
    const StationPicture* picture = view.Picture(i);
    const BusLine* line = view.ProfibusLine(i);
    if (picture == nullptr || line == nullptr || !picture->tag) {
      shown << QStringLiteral("picture %1 without its parts").arg(i);
      continue;
    }
    shown << QStringLiteral("picture %1: %2 at %3,%4 %5x%6 %7 colour %8 file %9")
                 .arg(i)
                 .arg(picture->tag->Join())
                 .arg(picture->box.Left())
                 .arg(picture->box.Top())
                 .arg(picture->box.Width())
                 .arg(picture->box.Height())
                 .arg(picture->box.Visible() && picture->glyph->isVisibleTo(parts.InnerProfibusFrameWidget))
                 .arg(picture->glyph->BackColor())
                 .arg(picture->picturePath)
          << QStringLiteral("  line %1,%2-%3,%4 %5 %6")
                 .arg(line->X1)
                 .arg(line->Y1)
                 .arg(line->X2)
                 .arg(line->Y2)
                 .arg(line->Visible)
                 .arg(line->Tag.Join())
          << QStringLiteral("  mark %1: %2").arg(picture->glyph->MendMarkShown()).arg(picture->mendText);
  }
  const QTreeWidget* rows = parts.MasterListView;
  for (int i = 0; i < rows->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = rows->topLevelItem(i);
    QStringList cells{row->data(0, Qt::UserRole).toString(), row->data(0, Qt::UserRole + 1).toString()};
    for (int c = 0; c < rows->columnCount(); ++c) cells << row->text(c);
    cells << row->toolTip(0);
    if (!row->text(1).isEmpty() || !row->data(0, Qt::UserRole).toString().isEmpty())
      shown << QStringLiteral("row ") + cells.join(QLatin1Char('|'));
  }
  shown << QStringLiteral("slaves %1, selected %2 %3, station list %4, module list %5")
               .arg(parts.numberOfSlaves)
               .arg(parts.ActiveIndex)
               .arg(parts.lblSlaveName->text())
               .arg(!parts.MasterListView->isHidden())
               .arg(!parts.SlaveModuleListView->isHidden());
  for (int i = 0; i < parts.SlaveModuleListView->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = parts.SlaveModuleListView->topLevelItem(i);
    shown << QStringLiteral("module row ") + row->text(0) + QLatin1Char('|') + row->text(1) + QLatin1Char('|') +
                 row->text(2);
  }
  shown << QStringLiteral("bus line to %1, canvas %2x%3")
               .arg(parts.LineX2)
               .arg(parts.InnerProfibusFrame.Width())
               .arg(parts.InnerProfibusFrame.Height());
  return shown;
}

}  // namespace

class ScanAdoptionTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BusViewFixture> fx_;
  std::unique_ptr<SimModule> sim_;
  std::vector<std::pair<NotesOccasion, QStringList>> notes_;

  ScriptedMessageBoxes& Boxes() { return *fx_->fx->boxes; }

  // File > New with the master dropped on the empty view.
  BusViewForm* NewProjectWithMaster() {
    fx_->main->MenuFileNew_Click();
    auto* view = qobject_cast<BusViewForm*>(fx_->main->bvf.data());
    if (view == nullptr) return nullptr;
    fx_->main->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
    view->InnerProfibusFrame_OLEDragDrop(kMasterText, 300, 300);
    return view->PartsForTests().NumberOfMaster == 1 ? view : nullptr;
  }

  // The slaves of the view by address: GSD file and, from the engine, the
  // names of their modules in slot order.
  static QMap<int32_t, QStringList> Stations(const BusViewForm& view) {
    QMap<int32_t, QStringList> stations;
    PbCore& core = PbCore::Instance();
    for (int j = 1; j <= view.PartsForTests().PicIndex; ++j) {
      const StationPicture* picture = view.PictureInUse(j) ? view.Picture(j) : nullptr;
      if (picture == nullptr || !picture->tag || picture->tag->IsMaster()) continue;
      QStringList entry{picture->tag->gsdFile};
      if (core.PBCORE_SetActiveSlave(view.PBNo(), picture->tag->address) < 0) {
        entry << QStringLiteral("<not in the engine>");
      } else {
        const int32_t count = core.PBCORE_GetSlaveModuleCnt();
        for (int32_t slot = 1; slot <= count; ++slot) {
          if (core.PBCORE_GetSlaveModuleName(slot, Blank()) >= 0 && !core.TransferText().isEmpty())
            entry << core.TransferText();
        }
      }
      stations.insert(picture->tag->address, entry);
    }
    return stations;
  }

  // What the module list shows for the station at the address once it is
  // selected: "slot: name" for each row that holds a module.
  static QStringList ListedModules(BusViewForm& view, int32_t address) {
    view.NodeGlyph_Click(static_cast<int16_t>(PictureAt(view, address)));
    QStringList listed;
    for (int i = 0; i < view.PartsForTests().SlaveModuleListView->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* row = view.PartsForTests().SlaveModuleListView->topLevelItem(i);
      if (!row->text(2).isEmpty()) listed << row->text(0) + QStringLiteral(": ") + row->text(2);
    }
    return listed;
  }

  static int PictureAt(const BusViewForm& view, int32_t address) {
    for (int j = 1; j <= view.PartsForTests().PicIndex; ++j) {
      const StationPicture* picture = view.PictureInUse(j) ? view.Picture(j) : nullptr;
      if (picture != nullptr && picture->tag && picture->tag->address == address) return j;
    }
    return 0;
  }

  // A project as File > Open brings it: the master at 1 at the rate given,
  // the compact I/O station at 5 (where the bus has the inverter), the
  // modular station at 7 with a module and the slow station at 9, whose file
  // the catalog lacks: each change that counts the bus times notes that it
  // counted without it. With `otherLine`, master system 2 shares the bus
  // (MultiMasterDP) and holds 8. The view of master system 1; the project is
  // as its file holds it.
  BusViewForm* OpenedProject(int rate, bool otherLine) {
    PbCore& core = PbCore::Instance();
    const QString slow = fx_->fx->DataFolder() + QStringLiteral("/slow/") + kSlowFile;
    QDir().mkpath(QFileInfo(slow).absolutePath());
    QFile::copy(QString::fromLocal8Bit(qgetenv("TRELLAN_SOURCE_DIR")) + QStringLiteral("/engine/include/tests/data/") +
                    kSlowFile,
                slow);
    if (core.PBCORE_Install(slow) != 1) return nullptr;
    const auto add = [&core](int32_t n, int32_t address, const char* file) {
      return core.PBCORE_SetCurrentGSD_GetTreeViewPath(QString::fromLatin1(file)) == 0 &&
             core.PBCORE_AddSlave(n, address, QString::fromLatin1(file)) >= 0;
    };
    if (core.PBCORE_SetCurrentGSD_GetTreeViewPath(QStringLiteral("ZEPF0A1C.GSD")) != 1 ||
        core.PBCORE_AddMaster(1, 1, QStringLiteral("Master")) != 1)
      return nullptr;
    if (!add(1, 5, "ZEP0B10.GSD") || !add(1, 7, "ZEP0B11.GSD") || !add(1, kSlowAddress, kSlowFile)) return nullptr;
    if (core.PBCORE_SetActiveSlave(1, 7) < 0 || core.PBCORE_AddSlaveModule(2, 5) != 2) return nullptr;
    if (otherLine) {
      if (core.PBCORE_GetSetMasterProperty(1, PBMASTER_PROFILE, PBCORE_PROPERTY_SET, QStringLiteral("2")) != 1 ||
          core.PBCORE_SetCurrentGSD_GetTreeViewPath(QStringLiteral("ZEPF0A1C.GSD")) != 1 ||
          core.PBCORE_AddMaster(2, 2, QStringLiteral("Line B")) != 1 || !add(2, 8, "ZEP0B10.GSD") ||
          MasterValue(2, PBMASTER_PROFILE) != QLatin1String("2"))
        return nullptr;
    }
    if (core.PBCORE_GetSetMasterProperty(1, PBMASTER_BAUD, PBCORE_PROPERTY_SET, QString::number(rate)) != 1)
      return nullptr;
    const QString path = fx_->fx->DataFolder() + QStringLiteral("/projects/adopting.xml");
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (core.PBCORE_SaveXML(path + QLatin1Char('@') + fx_->main->GSDPath + QLatin1Char('@') + ProgramVersionText()) < 0)
      return nullptr;
    const QString saved = core.TransferText();
    BusViewFixture::ClearEngine();
    if (core.PBCORE_DeInstall(QString::fromLatin1(kSlowFile)) != 1) return nullptr;
    TheOpenProject().Opening(saved);
    if (OpenLoadedXMLProject(0) != 0) return nullptr;
    QCoreApplication::processEvents();
    notes_.clear();
    for (BusViewForm* view : WindowRegistry::Instance().OfType<BusViewForm>())
      if (view->IsSetUp() && view->PBNo() == 1) return core.PBCORE_Project_Changed() == 0 ? view : nullptr;
    return nullptr;
  }

  // The notes windows of changes shown since the last look, once the event
  // being handled is over.
  QStringList ChangeNotesShown() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QStringList shown;
    for (const auto& [occasion, lines] : notes_)
      if (occasion == NotesOccasion::Change) shown << lines.join(QLatin1Char('\n'));
    notes_.clear();
    return shown;
  }

  // The view's scan command, answering its questions with Yes.
  NetworkScan* OpenScan(BusViewForm& view) {
    Boxes().answers = {MsgAnsYes};
    view.PartsForTests().MenuTargetSystemScanNetwork->trigger();
    const QList<NetworkScan*> scans = WindowRegistry::Instance().OfType<NetworkScan>();
    return scans.size() == 1 ? scans.front() : nullptr;
  }

 private slots:
  void init() {
    fx_ = std::make_unique<BusViewFixture>();
    QVERIFY(fx_->Ready());
    fx_->main->Sel_ArrangeIcons = false;
    sim_ = std::make_unique<SimModule>();
    QVERIFY(sim_->Loaded());
    PbCore::Instance().PBCORE_EndInit();
    sim_->Reset();
    WatchChangeNotes();
    SetLoadInfoWindow(
        [this](const QStringList& lines, NotesOccasion occasion) { notes_.emplace_back(occasion, lines); });
  }
  void cleanup() {
    SetLoadInfoWindow(nullptr);
    PbCore::Instance().SetResultOverride(nullptr);
    for (BusViewForm* view : WindowRegistry::Instance().OfType<BusViewForm>())
      if (view->IsOnline()) view->MenuTargetSystemMonitor_Click();
    PbCore::Instance().PBCORE_EndInit();
    sim_.reset();
    fx_.reset();
    SetFileDialogHandler(nullptr);
  }

  void demoBusAdoptedIntoANewProjectDownloadsAndRuns() {
    BusViewForm* view = NewProjectWithMaster();
    QVERIFY(view != nullptr);
    NetworkScan* scan = OpenScan(*view);
    QVERIFY(scan != nullptr);
    QCOMPARE(view->PartsForTests().TrellanInitiatedMaster, uint8_t(1));
    QCOMPARE(scan->AdoptedStationStrings().size(), 4);

    Boxes().shown.clear();
    Boxes().answers = {MsgAnsYes};
    Child<QPushButton>(scan, "cmdAdoptSelectedSlaves")->click();
    QCOMPARE(Boxes().shown.first().text, Text("/Question/AcceptConfiguration"));
    QVERIFY(WindowRegistry::Instance().OfType<NetworkScan>().isEmpty());
    QVERIFY(fx_->main->isEnabled());
    QCOMPARE(view->PartsForTests().TrellanInitiatedMaster, uint8_t(0));

    const QMap<int32_t, QStringList> expected{
        {3, {QStringLiteral("ZEP0B10.GSD"), QStringLiteral("16 DI / 16 DO")}},
        {4,
         {QStringLiteral("ZEP0B11.GSD"), QStringLiteral("DI 16 x DC 24 V"), QStringLiteral("DO 16 x DC 24 V / 0.5 A"),
          QStringLiteral("AI 2 x U/I 12 bit")}},
        {5, {QStringLiteral("ZEP0B12.GSD"), QStringLiteral("PPO 1: 4 PKW + 2 PZD")}},
        {6, {QStringLiteral("ZEP0B13.GSD"), QStringLiteral("Position 32 bit")}},
    };
    QCOMPARE(Stations(*view), expected);
    // The modular station's list starts at slot 1 (its file's module
    // offset): every adopted module stands in a row the user sees, as if
    // dropped there.
    QCOMPARE(ListedModules(*view, 4),
             (QStringList{QStringLiteral("1: DI 16 x DC 24 V"), QStringLiteral("2: DO 16 x DC 24 V / 0.5 A"),
                          QStringLiteral("3: AI 2 x U/I 12 bit")}));
    QCOMPARE(ListedModules(*view, 6), QStringList{QStringLiteral("0: Position 32 bit")});
    QCOMPARE(view->NumberOfSlaves(), int16_t(4));
    QVERIFY(view->PartsForTests().MenuTargetSystemDownloadConfiguration->isEnabled());
    QVERIFY(!view->PartsForTests().ModulesLvAsTv->isVisible());
    QCOMPARE(PbCore::Instance().PBCORE_Project_Changed(), 1);

    // The adopted project is what the bus runs: saved when the download asks,
    // downloaded, every station exchanges data (station 5 with the diagnosis
    // it always reports).
    const QString file = fx_->fx->DataFolder() + QStringLiteral("/projects/adopted.xml");
    QDir().mkpath(QFileInfo(file).absolutePath());
    ScriptFileDialogs().answers = {{file}};
    Boxes().answers = {MsgAnsYes};
    view->MenuTargetSystemDownloadConfiguration_Click();
    QVERIFY(Globals().DownloadOK);
    QVERIFY(QFileInfo::exists(TheOpenProject().Path()));
    view->MenuTargetSystemMonitor_Click();
    QVERIFY(view->IsOnline());
    QVERIFY(WaitForMonitorStates(*view, {{3, 1}, {4, 1}, {5, 2}, {6, 1}}));
  }

  // A compact station whose bytes two modules of its file match: the scan
  // table's blue module cell offers both, and the station is adopted with
  // the module chosen there (the engine first gives it the file's first
  // module). The choices are made as a user makes them: a click on the blue
  // cell, the arrow keys and Enter in the list it opens.
  void aCompactStationTakesTheModuleChosenInTheScan_data() {
    QTest::addColumn<QString>("module");
    QTest::newRow("the file's first module") << "16 DI / 16 DO";
    QTest::newRow("another module of the same bytes") << "16 DI / 16 DO with diagnosis";
  }
  void aCompactStationTakesTheModuleChosenInTheScan() {
    QFETCH(QString, module);
    BusViewForm* view = NewProjectWithMaster();
    QVERIFY(view != nullptr);
    // The catalog holds a second file of the compact station's ident, whose
    // two modules have the station's bytes.
    const QString file = QStringLiteral("ZEP0B1X.GSD");
    ScriptFileDialogs().answers = {
        {QString::fromLocal8Bit(qgetenv("TRELLAN_SOURCE_DIR")) + QStringLiteral("/app/online/tests/fixtures/") + file}};
    Boxes().answers = {MsgAnsNo, MsgAnsNo};
    fx_->main->ToolsInstallNewGSD_Click(1, QString());
    QVERIFY(ScanConfiguration::TreeViewFindNode(fx_->main->GSDTreeView, QStringLiteral("ZIO 16DI/16DO compact variant"),
                                                QStringLiteral("Device@") + file, nullptr) != nullptr);

    NetworkScan* scan = OpenScan(*view);
    QVERIFY(scan != nullptr);
    QTableWidget* table = Child<QTableWidget>(scan, "MSFlexGridNetworkScan");
    const auto click = [table](int row, int col) {
      const QRect cell = table->visualRect(table->model()->index(row - 1, col));
      QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    };
    const auto choose = [&click](int row, int col, QComboBox* list, const QString& entry) {
      click(row, col);
      QTRY_VERIFY_WITH_TIMEOUT(list->view()->isVisible(), kPatience);
      const int target = list->findText(entry);
      QVERIFY(target >= 0);
      for (int at = list->view()->currentIndex().row(); at < target; ++at) QTest::keyClick(list->view(), Qt::Key_Down);
      for (int at = list->view()->currentIndex().row(); at > target; --at) QTest::keyClick(list->view(), Qt::Key_Up);
      QTest::keyClick(list->view(), Qt::Key_Return);
      QTRY_VERIFY_WITH_TIMEOUT(!list->isVisible(), kPatience);
    };
    int row = 1;
    while (scan->CellText(row, NetworkScan::ColAddress) != QLatin1String("3")) ++row;
    scan->cmdDeselectAll_Click();
    click(row, NetworkScan::ColMark);
    choose(row, NetworkScan::ColGsd, Child<QComboBox>(scan, "ComboForGSD"), file);
    QCOMPARE(scan->CellColor(row, NetworkScan::ColModule), std::optional<uint32_t>(NetworkScan::kBlue));
    choose(row, NetworkScan::ColModule, Child<QComboBox>(scan, "ComboForModule"), module);
    QCOMPARE(scan->AdoptedStationStrings(),
             QStringList{QStringLiteral("ZEP0B1X.GSD@3@0x0B10@ZIO 16DI/16DO compact variant@0@") + module});

    Boxes().answers = {MsgAnsYes};
    Child<QPushButton>(scan, "cmdAdoptSelectedSlaves")->click();
    QVERIFY(WindowRegistry::Instance().OfType<NetworkScan>().isEmpty());
    QCOMPARE(Stations(*view), (QMap<int32_t, QStringList>{{3, {file, module}}}));
    QCOMPARE(ListedModules(*view, 3), QStringList{QStringLiteral("0: ") + module});
    // The station runs on the bus with it.
    const QString saved = fx_->fx->DataFolder() + QStringLiteral("/projects/compact.xml");
    QDir().mkpath(QFileInfo(saved).absolutePath());
    ScriptFileDialogs().answers = {{saved}};
    Boxes().answers = {MsgAnsYes};
    view->MenuTargetSystemDownloadConfiguration_Click();
    QVERIFY(Globals().DownloadOK);
    view->MenuTargetSystemMonitor_Click();
    QVERIFY(WaitForMonitorStates(*view, {{3, 1}}));
  }

  void differingStationIsReplacedByTheScannedOne() {
    BusViewForm* view = NewProjectWithMaster();
    QVERIFY(view != nullptr);
    // The project has the compact station at 5, where the bus has the
    // inverter.
    view->GetDataFromTV(QStringLiteral("Device@ZEP0B10.GSD@ZIO 16DI/16DO compact"), 5);
    const int old = PictureAt(*view, 5);
    QVERIFY(old > 0);
    NetworkScan* scan = OpenScan(*view);
    QVERIFY(scan != nullptr);
    QCOMPARE(scan->Findings().DifferingPictures, QString::number(old) + QLatin1Char('@'));
    scan->cmdDeselectAll_Click();
    int row = 1;
    while (scan->CellText(row, NetworkScan::ColAddress) != QLatin1String("5")) ++row;
    scan->MSFlexGridNetworkScan_MouseDown(row, NetworkScan::ColMark);
    QCOMPARE(scan->AdoptedStationStrings(),
             QStringList{QStringLiteral("ZEP0B12.GSD@5@0x0B12@ZDRIVE 400 inverter@%1@PPO 1: 4 PKW + 2 PZD").arg(old)});
    Boxes().answers = {MsgAnsYes};
    scan->cmdAdoptSelectedSlaves_Click();
    QVERIFY(!view->PictureInUse(old));
    QCOMPARE(
        Stations(*view),
        (QMap<int32_t, QStringList>{{5, {QStringLiteral("ZEP0B12.GSD"), QStringLiteral("PPO 1: 4 PKW + 2 PZD")}}}));
    QCOMPARE(view->NumberOfSlaves(), int16_t(1));
  }

  // The adoption shows its result once, at its end: without a click, the
  // last station adopted is the selected one, with its name, its modules in
  // the rows they were put in, its row in the station list and the module
  // list's lock of its kind; every picture is drawn in the normal colour,
  // each adopted device's catalog node is open with its modules, and the
  // status word tells of the edit.
  void theEndOfTheAdoptionShowsTheLastAdoptedStation_data() {
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("locked");
    const QString modular = QStringLiteral("ZEP0B11.GSD@%1@0x0B11@ZIO-M modular station@0@");
    const QString compact = QStringLiteral("ZEP0B10.GSD@%1@0x0B10@ZIO 16DI/16DO compact@0@16 DI / 16 DO");
    QTest::newRow("modular last")
        << QStringList{modular.arg(3) + QStringLiteral("DI 16 x DC 24 V@AI 2 x U/I 12 bit"), compact.arg(4),
                       modular.arg(5) + QStringLiteral("DO 16 x DC 24 V / 0.5 A@DI 8 x DC 24 V")}
        << 5 << QStringList{QStringLiteral("1: DO 16 x DC 24 V / 0.5 A"), QStringLiteral("2: DI 8 x DC 24 V")} << false;
    QTest::newRow("compact last") << QStringList{modular.arg(5) + QStringLiteral("AI 2 x U/I 12 bit"), compact.arg(4)}
                                  << 4 << QStringList{QStringLiteral("0: 16 DI / 16 DO")} << true;
  }
  void theEndOfTheAdoptionShowsTheLastAdoptedStation() {
    QFETCH(QStringList, records);
    QFETCH(int, selected);
    QFETCH(QStringList, rows);
    QFETCH(bool, locked);
    BusViewForm* view = NewProjectWithMaster();
    QVERIFY(view != nullptr);
    QVERIFY(WriteRegistryKey(QStringLiteral("Status"), 0x01u, RegNumber));
    Boxes().answers = {};
    QCOMPARE(view->CreateBusConfiguration(records, static_cast<int16_t>(records.size())), 1);
    QCoreApplication::processEvents();

    BusViewParts& parts = view->PartsForTests();
    QCOMPARE(parts.ActiveIndex, static_cast<int16_t>(PictureAt(*view, selected)));
    QVERIFY(!parts.SlaveModuleListView->isHidden());
    QVERIFY(parts.MasterListView->isHidden());
    QStringList listed;
    for (int i = 0; i < parts.SlaveModuleListView->topLevelItemCount(); ++i) {
      const QTreeWidgetItem* row = parts.SlaveModuleListView->topLevelItem(i);
      if (!row->text(2).isEmpty()) listed << row->text(0) + QStringLiteral(": ") + row->text(2);
    }
    QCOMPARE(listed, rows);
    QCOMPARE(parts.ModuleListLocked, locked);
    QVERIFY2(parts.lblSlaveName->text().startsWith(QStringLiteral("(%1) ").arg(selected)),
             qPrintable(parts.lblSlaveName->text()));
    QCOMPARE(parts.MasterListView->currentItem(), parts.MasterListView->topLevelItem(selected));
    for (int j = 1; j <= parts.PicIndex; ++j) {
      if (view->PictureInUse(j)) QCOMPARE(view->NodeGlyphAt(j)->BackColor(), quint32{kNormalPictureColor});
    }
    // The engine's current slave is the selected one: its module in the
    // first listed row's slot is that row's.
    PbCore& core = PbCore::Instance();
    const QStringList firstRow = rows.first().split(QStringLiteral(": "));
    QVERIFY(core.PBCORE_GetSlaveModuleName(firstRow[0].toInt() + 1, Blank()) > 0);
    QCOMPARE(core.TransferText(), firstRow[1]);
    for (const auto& [file, model] :
         {std::pair{QStringLiteral("ZEP0B11.GSD"), QStringLiteral("ZIO-M modular station")},
          std::pair{QStringLiteral("ZEP0B10.GSD"), QStringLiteral("ZIO 16DI/16DO compact")}}) {
      QTreeWidgetItem* device =
          ScanConfiguration::TreeViewFindNode(fx_->main->GSDTreeView, model, QStringLiteral("Device@") + file, nullptr);
      QVERIFY(device != nullptr);
      QVERIFY(device->isExpanded());
      QVERIFY(device->childCount() > 0);
      QVERIFY(device->child(0)->data(0, kRoleTag).toString().startsWith(QStringLiteral("Module@")));
    }
    QCOMPARE(ReadRegistryKey(QStringLiteral("Status"), RegNumber).toUInt(), NextStatus(0x01u, StatusEvent::Edited));
  }

  // Names are compared whole and without regard to case, and a module the
  // file does not hold is left out. A record the catalog cannot place is
  // refused whole: its modules land in no other station, and the stations
  // adopted before it go again.
  void recordsTheCatalogCannotPlaceAddNothingElsewhere_data() {
    QTest::addColumn<QString>("record");
    QTest::newRow("a device no catalog node describes")
        << QStringLiteral("NOFILE.GSD@7@0x1234@Nothing here@0@DI 16 x DC 24 V");
    QTest::newRow("the model of one file with the tag of another")
        << QStringLiteral("ZEP0B13.GSD@8@0x0B13@ZIO-M modular station@0@Position 32 bit");
    QTest::newRow("an address the view already uses")
        << QStringLiteral("ZEP0B11.GSD@3@0x0B11@ZIO-M modular station@0@DI 8 x DC 24 V");
  }
  void recordsTheCatalogCannotPlaceAddNothingElsewhere() {
    QFETCH(QString, record);
    BusViewForm* view = NewProjectWithMaster();
    QVERIFY(view != nullptr);
    view->GetDataFromTV(QStringLiteral("Device@ZEP0B11.GSD@ZIO-M modular station"), 3);
    QCOMPARE(Stations(*view), (QMap<int32_t, QStringList>{{3, {QStringLiteral("ZEP0B11.GSD")}}}));

    const QStringList adopted{
        QStringLiteral("zep0b11.gsd@9@0x0B11@zio-m MODULAR station@0@di 16 x dc 24 v@No such module@DI 8 x DC 24 V"),
        // Bracketed text is a name, not a pattern.
        QStringLiteral("ZEP0B11.GSD@10@0x0B11@ZIO-M modular station@0@[DI] 16 x DC 24 V@AI 2 x U/I 12 bit"),
    };
    Boxes().answers = {};
    const QMap<int32_t, QStringList> before = Stations(*view);
    const int32_t pictures = view->PartsForTests().PicIndex;
    QCOMPARE(view->CreateBusConfiguration(adopted + QStringList{record}, 3), 0);
    QCOMPARE(Stations(*view), before);
    QCOMPARE(view->NumberOfSlaves(), int16_t(1));

    QCOMPARE(view->CreateBusConfiguration(adopted, 2), 1);
    const QMap<int32_t, QStringList> expected{
        {3, {QStringLiteral("ZEP0B11.GSD")}},
        {9, {QStringLiteral("ZEP0B11.GSD"), QStringLiteral("DI 16 x DC 24 V"), QStringLiteral("DI 8 x DC 24 V")}},
        {10, {QStringLiteral("ZEP0B11.GSD"), QStringLiteral("AI 2 x U/I 12 bit")}},
    };
    QCOMPARE(Stations(*view), expected);
    QCOMPARE(view->PartsForTests().PicIndex, pictures + 4);

    // No records: nothing changes, the result is still 1.
    QCOMPARE(view->CreateBusConfiguration({}, 0), 1);
    QCOMPARE(Stations(*view), expected);
  }

  // A step of the adoption is refused after others have changed the
  // project (a station added, the station at 5 replaced): the project, every
  // window that shows it and the notes of changes are as before the
  // question, and one message names the station, the refusal and that
  // nothing was adopted. Message boxes run the events while they are up, as
  // a real one does. The same records without the refused one are adopted
  // after it: nothing of the failed adoption is left in the way.
  void aRefusedStepLeavesTheProjectAsBeforeTheQuestion_data() {
    QTest::addColumn<int>("rate");
    QTest::addColumn<bool>("otherLine");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QString>("inject");
    QTest::addColumn<QList<int>>("answers");
    // The language key of what the refusal said, and the values it names
    // first; empty: the user's own No says it.
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QStringList>("values");
    const QStringList demo{kCompactAt3, kInverterAt5, kEncoderAt6, kModularAt4};
    QTest::newRow("the rate question answered No") << kBaud45k45 << false << demo << kEncoderAt6 << QString()
                                                   << QList<int>{MsgAnsNo} << QString() << QStringList();
    QTest::newRow("Yes to the rate question, then an address another master system holds")
        << kBaud45k45 << true << demo + QStringList{kCompactAt8} << kCompactAt8 << QString() << QList<int>{MsgAnsYes}
        << "/Error/ErrAddressOfOtherMasterSystem" << QStringList{QStringLiteral("8")};
    QTest::newRow("a device the catalog lacks")
        << kBaud1M5 << false << demo + QStringList{kUnknownAt8} << kUnknownAt8 << QString() << QList<int>{}
        << "/Error/ErrAdoptNoDevice" << QStringList{QStringLiteral("Nothing here"), QStringLiteral("NOFILE.GSD")};
    QTest::newRow("the engine refuses a station") << kBaud1M5 << false << demo << kEncoderAt6 << "PBCORE_AddSlave 3"
                                                  << QList<int>{} << "/Error/ErrAddSlave" << QStringList();
    QTest::newRow("the engine refuses a module")
        << kBaud1M5 << false << demo << kEncoderAt6 << "PBCORE_AddSlaveModule 2" << QList<int>{}
        << "/Error/ErrAddSlaveModule" << QStringList();
    QTest::newRow("the replaced station cannot be deleted")
        << kBaud1M5 << false << demo << kInverterAt5 << "PBCORE_RemSlave 1" << QList<int>{} << "/Error/ErrDeleteSlave"
        << QStringList();
  }
  void aRefusedStepLeavesTheProjectAsBeforeTheQuestion() {
    QFETCH(int, rate);
    QFETCH(bool, otherLine);
    QFETCH(QStringList, records);
    QFETCH(QString, refused);
    QFETCH(QString, inject);
    QFETCH(QList<int>, answers);
    QFETCH(QString, reason);
    QFETCH(QStringList, values);
    BusViewForm* view = OpenedProject(rate, otherLine);
    QVERIFY(view != nullptr);
    const int replaced = PictureAt(*view, 5);
    QVERIFY(replaced > 0);
    const auto naming = [replaced](QString record) {
      return record.replace(QStringLiteral("%1"), QString::number(replaced));
    };
    for (QString& record : records) record = naming(record);
    // The user works on the modular station when the scan is adopted.
    view->NodeGlyph_Click(PictureAt(*view, 7));
    QCoreApplication::processEvents();
    const QStringList engineBefore = EngineHolds(1) + EngineHolds(2);
    const QStringList viewBefore = ViewShows(*view);

    PbCore& core = PbCore::Instance();
    const QStringList hook = inject.split(QLatin1Char(' '));
    int calls = 0;
    if (!inject.isEmpty())
      core.SetResultOverride([&](const char* call) -> std::optional<int32_t> {
        if (QLatin1String(call) != hook[0] || ++calls != hook[1].toInt()) return std::nullopt;
        return hook[0] == QLatin1String("PBCORE_AddSlave")         ? PBCORE_ERR_DPR_NO_SPACE
               : hook[0] == QLatin1String("PBCORE_AddSlaveModule") ? -16
                                                                   : -1;
      });
    Boxes().takesFocus = true;
    Boxes().shown.clear();
    Boxes().answers = answers;
    QCOMPARE(view->CreateBusConfiguration(records, static_cast<int16_t>(records.size())), 0);
    core.SetResultOverride(nullptr);
    QCoreApplication::processEvents();

    QCOMPARE(EngineHolds(1) + EngineHolds(2), engineBefore);
    QCOMPARE(core.PBCORE_Project_Changed(), 0);
    QCOMPARE(ViewShows(*view), viewBefore);
    const QStringList notes = ChangeNotesShown();
    QVERIFY2(notes.isEmpty(), qPrintable(notes.join(QLatin1Char('\n'))));
    // The questions asked, then the one message.
    QCOMPARE(Boxes().shown.size(), answers.size() + 1);
    const QString told = Boxes().shown.last().text;
    const QStringList fields = refused.split(QLatin1Char('@'));
    const QString station = Text("/Error/ErrAdoptStation").arg(fields[3], fields[1]);
    const QString paragraph(2, QChar(13));
    if (reason.isEmpty()) {
      QCOMPARE(told, station + paragraph + Text("/Error/ErrNothingAdopted"));
    } else {
      QString said = Text(qPrintable(reason));
      for (const QString& value : values) said = said.arg(value);
      QVERIFY2(told.startsWith(station + paragraph + said.section(QLatin1Char('%'), 0, 0)), qPrintable(told));
      QVERIFY2(told.endsWith(paragraph + Text("/Error/ErrNothingAdopted")), qPrintable(told));
    }

    // Adopted again, without the station refused for what it is, the others
    // come in, the inverter in place of the station at 5.
    if (inject.isEmpty()) records.removeAll(naming(refused));
    Boxes().answers = {MsgAnsYes};
    QCOMPARE(view->CreateBusConfiguration(records, static_cast<int16_t>(records.size())), 1);
    QVERIFY(!view->PictureInUse(replaced));
    QCOMPARE(Stations(*view).value(5).value(0), QStringLiteral("ZEP0B12.GSD"));
    QCOMPARE(Stations(*view).value(3).value(0), QStringLiteral("ZEP0B10.GSD"));
  }

  // An adoption that asks the rate question on its way and adopts every
  // station shows the notes of its changes once, after it; the rate stays
  // as the Yes set it.
  void aWholeAdoptionShowsItsNotesOnce() {
    BusViewForm* view = OpenedProject(kBaud45k45, false);
    QVERIFY(view != nullptr);
    const QStringList records{kCompactAt3,
                              QString(kInverterAt5).replace(QStringLiteral("%1"), QString::number(PictureAt(*view, 5))),
                              kEncoderAt6};
    Boxes().takesFocus = true;
    Boxes().shown.clear();
    Boxes().answers = {MsgAnsYes};
    QCOMPARE(view->CreateBusConfiguration(records, static_cast<int16_t>(records.size())), 1);
    QCOMPARE(Boxes().shown.size(), 1);
    QVERIFY(Boxes().shown.front().text.startsWith(Text("/Question/ChangeBaudrateAddSlave").section('%', 0, 0)));
    const QStringList notes = ChangeNotesShown();
    QCOMPARE(notes.size(), 1);
    QVERIFY2(notes.front().contains(QStringLiteral("station 9 (ZEP0B1F.GSD)")), qPrintable(notes.front()));
    QCOMPARE(Stations(*view).keys(), (QList<int32_t>{3, 5, 6, 7, kSlowAddress}));
    QVERIFY(MasterValue(1, PBMASTER_BAUD) != QString::number(kBaud45k45));
  }

  // Through the scan window, as the user does it: the master runs at 45.45
  // kbit/s, which the encoder at 6 lacks, and the project has the compact
  // station at 5, where the bus has the inverter. Every station ticked,
  // Adopt, Yes, and No to the rate question: the project is as it was and
  // the scan window stays, with its table and the module as the scan started
  // it, for another choice. Without the encoder, the adoption replaces the
  // station at 5.
  void aRefusedAdoptionKeepsTheScanWindowForAnotherChoice() {
    BusViewForm* view = NewProjectWithMaster();
    QVERIFY(view != nullptr);
    QCOMPARE(PbCore::Instance().PBCORE_GetSetMasterProperty(1, PBMASTER_BAUD, PBCORE_PROPERTY_SET,
                                                            QString::number(kBaud45k45)),
             1);
    view->GetDataFromTV(QStringLiteral("Device@ZEP0B10.GSD@ZIO 16DI/16DO compact"), 5);
    const int old = PictureAt(*view, 5);
    QVERIFY(old > 0);
    NetworkScan* scan = OpenScan(*view);
    QVERIFY(scan != nullptr);
    const auto rowOf = [scan](const char* address) {
      int row = 1;
      while (row < 20 && scan->CellText(row, NetworkScan::ColAddress) != QLatin1String(address)) ++row;
      return row;
    };
    scan->MSFlexGridNetworkScan_MouseDown(rowOf("5"), NetworkScan::ColMark);
    QCOMPARE(scan->AdoptedStationStrings().size(), 4);
    QCoreApplication::processEvents();
    const QStringList engineBefore = EngineHolds(1);
    const QStringList viewBefore = ViewShows(*view);

    Boxes().shown.clear();
    Boxes().answers = {MsgAnsYes, MsgAnsNo};
    Child<QPushButton>(scan, "cmdAdoptSelectedSlaves")->click();
    QCoreApplication::processEvents();
    QCOMPARE(Boxes().shown.size(), 3);
    QCOMPARE(Boxes().shown[2].text,
             Text("/Error/ErrAdoptStation").arg(QStringLiteral("ZENC 25 multi-turn"), QStringLiteral("6")) +
                 QString(2, QChar(13)) + Text("/Error/ErrNothingAdopted"));
    QCOMPARE(WindowRegistry::Instance().OfType<NetworkScan>().size(), 1);
    QCOMPARE(view->PartsForTests().TrellanInitiatedMaster, uint8_t(1));
    QCOMPARE(EngineHolds(1), engineBefore);
    QCOMPARE(ViewShows(*view), viewBefore);

    scan->MSFlexGridNetworkScan_MouseDown(rowOf("6"), NetworkScan::ColMark);
    Boxes().answers = {MsgAnsYes};
    Child<QPushButton>(scan, "cmdAdoptSelectedSlaves")->click();
    QVERIFY(WindowRegistry::Instance().OfType<NetworkScan>().isEmpty());
    QVERIFY(!view->PictureInUse(old));
    QCOMPARE(Stations(*view).keys(), (QList<int32_t>{3, 4, 5}));
    QCOMPARE(Stations(*view).value(5).value(0), QStringLiteral("ZEP0B12.GSD"));
    QCOMPARE(MasterValue(1, PBMASTER_BAUD), QString::number(kBaud45k45));
  }
};

QTEST_MAIN(ScanAdoptionTest)
#include "test_scanadoption.moc"
