// Adopting scanned stations into a project, as a new user does it: a new
// project with only its master, the bus view's scan command against the
// simulated module with the demo bus, every station adopted; the project then
// holds the demo bus's stations with their modules, downloads and runs. Also
// the bus view's side alone: replacing a differing station, devices and
// modules the catalog does not hold, an add the view refuses, and what the
// view shows once the adoption is over.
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

}  // namespace

class ScanAdoptionTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BusViewFixture> fx_;
  std::unique_ptr<SimModule> sim_;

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
  }
  void cleanup() {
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
  // status word tells of the edit. A refused last record changes none of it.
  void theEndOfTheAdoptionShowsTheLastAdoptedStation_data() {
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("locked");
    const QString modular = QStringLiteral("ZEP0B11.GSD@%1@0x0B11@ZIO-M modular station@0@");
    const QString compact = QStringLiteral("ZEP0B10.GSD@%1@0x0B10@ZIO 16DI/16DO compact@0@16 DI / 16 DO");
    QTest::newRow("modular last, then a refused record")
        << QStringList{modular.arg(3) + QStringLiteral("DI 16 x DC 24 V@AI 2 x U/I 12 bit"), compact.arg(4),
                       modular.arg(5) + QStringLiteral("DO 16 x DC 24 V / 0.5 A@DI 8 x DC 24 V"),
                       modular.arg(3) + QStringLiteral("DO 8 x DC 24 V / 0.5 A")}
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

  void recordsTheCatalogCannotPlaceAddNothingElsewhere() {
    BusViewForm* view = NewProjectWithMaster();
    QVERIFY(view != nullptr);
    view->GetDataFromTV(QStringLiteral("Device@ZEP0B11.GSD@ZIO-M modular station"), 3);
    QCOMPARE(Stations(*view), (QMap<int32_t, QStringList>{{3, {QStringLiteral("ZEP0B11.GSD")}}}));
    const int32_t pictures = view->PartsForTests().PicIndex;

    const QStringList records{
        // A device no catalog node describes.
        QStringLiteral("NOFILE.GSD@7@0x1234@Nothing here@0@DI 16 x DC 24 V"),
        // The model of one file with the tag of another.
        QStringLiteral("ZEP0B13.GSD@8@0x0B13@ZIO-M modular station@0@Position 32 bit"),
        // An address the view already uses: the add is refused, and the
        // modules must not land in the station that holds it.
        QStringLiteral("ZEP0B11.GSD@3@0x0B11@ZIO-M modular station@0@DI 8 x DC 24 V"),
        // Names are compared whole and without regard to case; a module
        // the file does not hold is left out.
        QStringLiteral("zep0b11.gsd@9@0x0B11@zio-m MODULAR station@0@di 16 x dc 24 v@No such module@DI 8 x DC 24 V"),
        // Bracketed text is a name, not a pattern.
        QStringLiteral("ZEP0B11.GSD@10@0x0B11@ZIO-M modular station@0@[DI] 16 x DC 24 V@AI 2 x U/I 12 bit"),
    };
    Boxes().answers = {};
    QCOMPARE(view->CreateBusConfiguration(records, static_cast<int16_t>(records.size())), 1);
    const QMap<int32_t, QStringList> expected{
        {3, {QStringLiteral("ZEP0B11.GSD")}},
        {9, {QStringLiteral("ZEP0B11.GSD"), QStringLiteral("DI 16 x DC 24 V"), QStringLiteral("DI 8 x DC 24 V")}},
        {10, {QStringLiteral("ZEP0B11.GSD"), QStringLiteral("AI 2 x U/I 12 bit")}},
    };
    QCOMPARE(Stations(*view), expected);
    QCOMPARE(view->PartsForTests().PicIndex, pictures + 2);

    // No records: nothing changes, the result is still 1.
    QCOMPARE(view->CreateBusConfiguration({}, 0), 1);
    QCOMPARE(Stations(*view), expected);
  }
};

QTEST_MAIN(ScanAdoptionTest)
#include "test_scanadoption.moc"
