// A project that breaks a rule opens and shows where: the station's picture
// carries the mend mark with the reasons in its tool tip, its row in the
// station list the same sign and tool tip, the module list the module
// concerned; the download is refused naming the stations and what to mend,
// and a change the user makes through the windows takes the mark away.
#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "BusViewFixture.h"
#include "BusViewTestHelpers.h"
#include "ModuleListTestHelpers.h"
#include "Patience.h"
#include "busview/ModuleList.h"
#include "busview/StationEngine.h"
#include "busview/StationMarks.h"
#include "busview/StationSelection.h"
#include "catalog/TreLLANCatalog.h"
#include "dialogs/groups/SlaveGroupForm.h"
#include "dialogs/master/PropertyDPMaster.h"
#include "dialogs/slave/PropertyDPSlave.h"
#include "dialogs/userprm/InPlaceListView.h"
#include "dialogs/userprm/UserPrmEditor.h"
#include "project/ProjectLoading.h"
#include "services/FileDialogs.h"
#include "services/PbCoreMarks.h"
#include "services/RowSelection.h"

namespace {

constexpr int32_t kModular = 5;  // ZEP0B11, modules in slots 1, 2 and 4
constexpr int32_t kSync = 6;     // ZEP0B10 in group 1, a sync group
constexpr int32_t kPlain = 7;    // ZEP0B10 in no group
constexpr int32_t kDrive = 5;    // ZEP0B12, the drive of the catalog-change tests
// Rate codes of the engine.
constexpr int kRate1500k = 6;
constexpr int kRate500k = 4;

// The tool tip a list row's cell shows, as it reads.
QString CellTip(const QTreeWidgetItem* row, int cell) {
  return row != nullptr ? ShownToolTip(row->data(cell, Qt::ToolTipRole).toString()) : QStringLiteral("<no row>");
}

bool RowMarked(const QTreeWidgetItem* row) {
  return row != nullptr && !row->icon(0).isNull() && !CellTip(row, 0).isEmpty();
}

}  // namespace

class BusViewMarksTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BusViewFixture> fx_;
  QStringList notes_;
  // Each opening of the notes window, with what it said the notes came of:
  // a call without a note would leave no line in notes_.
  QList<NotesOccasion> openings_;

  ScriptedMessageBoxes& Boxes() { return *fx_->fx->boxes; }

  // The project a user builds: the master at 1 at 1.5 Mbit/s with group 1 a
  // sync group; the modular station at 5 with "DI 16" in slot 1, "AI 2" in
  // slot 2 and "DO 8" in slot 4 (6 input bytes, 4 parameter bytes); the
  // compact station at 6 in group 1 and another at 7 in none.
  static void BuildProject() {
    PbCore& core = PbCore::Instance();
    BusViewFixture::AddMasterSystem(1, 1, {}, QStringLiteral("Line M"));
    QCOMPARE(core.PBCORE_GetSetMasterProperty(1, PBMASTER_BAUD, PBCORE_PROPERTY_SET, QString::number(kRate1500k)), 1);
    QCOMPARE(core.PBCORE_GetSetMasterProperty(1, PBMASTER_GROUP_SYNC, PBCORE_PROPERTY_SET,
                                              QStringLiteral("1@0@0@0@0@0@0@0")),
             1);
    QCOMPARE(core.PBCORE_SetCurrentGSD_GetTreeViewPath(QStringLiteral("ZEP0B11.GSD")), 0);
    QVERIFY(core.PBCORE_AddSlave(1, kModular, QStringLiteral("Valve block")) >= 0);
    QVERIFY(core.PBCORE_SetActiveSlave(1, kModular) >= 0);
    // Positions count from the module offset: slot s is position s + 1.
    for (const auto& [position, module] : {std::pair{2, 2}, std::pair{3, 5}, std::pair{5, 3}})
      QVERIFY2(core.PBCORE_AddSlaveModule(position, module) >= 1, qPrintable(QString::number(position)));
    for (int32_t address : {kSync, kPlain}) {
      QCOMPARE(core.PBCORE_SetCurrentGSD_GetTreeViewPath(QStringLiteral("ZEP0B10.GSD")), 0);
      QVERIFY(core.PBCORE_AddSlave(1, address, QStringLiteral("IO %1").arg(address)) >= 0);
      QVERIFY(core.PBCORE_SetActiveSlave(1, address) >= 0);
      if (core.PBCORE_GetSlaveModuleCnt() == 0) QVERIFY(core.PBCORE_AddSlaveModule(1, 1) >= 1);
    }
    QVERIFY(core.PBCORE_SetActiveSlave(1, kSync) >= 0);
    QCOMPARE(core.PBCORE_GetSetSlaveProperty(SLAVE_GROUP_IDENT, PBCORE_PROPERTY_SET, QStringLiteral("1@0@0@0@0@0@0@0")),
             1);
    QCOMPARE(MasterSystemMarks(core, 1).size(), size_t(0));
  }

  // A copy of the program's catalog folder with one file revised (`from`
  // replaced by `to`); the folder's path.
  QString RevisedCatalog(const QString& file, const QString& from, const QString& to) {
    return RevisedCatalogCopy(fx_->fx->DataFolder(), fx_->main->GSDPath, file,
                              [&from, &to](QByteArray& text) { text.replace(from.toLatin1(), to.toLatin1()); });
  }

  // Saves the engine's project naming `catalog` as its catalog folder,
  // empties the engine and opens the file as File > Open does; the view of
  // master system 1.
  BusViewForm* SaveAndOpen(const QString& catalog) {
    PbCore& core = PbCore::Instance();
    const QString path = fx_->fx->DataFolder() + QStringLiteral("/projects/marks.xml");
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (core.PBCORE_SaveXML(path + QLatin1Char('@') + catalog + QLatin1Char('@') + ProgramVersionText()) < 0)
      return nullptr;
    const QString written = core.TransferText();
    BusViewFixture::ClearEngine();
    return Open(written);
  }

  // Opens the project file as File > Open does; the view of master system 1.
  static BusViewForm* Open(const QString& path) {
    TheOpenProject().Opening(path);
    if (OpenLoadedXMLProject(0) != 0) return nullptr;
    for (BusViewForm* view : WindowRegistry::Instance().OfType<BusViewForm>())
      if (view->IsSetUp() && view->PBNo() == 1) return view;
    return nullptr;
  }

  static int PictureOf(const BusViewForm& view, int32_t address) {
    for (int i = 1; i <= view.PartsForTests().PicIndex; ++i)
      if (view.PictureInUse(i) && AddressOf(view, i) == address) return i;
    return 0;
  }
  static bool PictureMarked(const BusViewForm& view, int32_t address) {
    const NodeGlyph* glyph = view.NodeGlyphAt(PictureOf(view, address));
    return glyph != nullptr && glyph->MendMarkShown();
  }
  static QTreeWidgetItem* StationRow(const BusViewForm& view, int32_t address) {
    return view.PartsForTests().MasterListView->topLevelItem(address);
  }
  // Selects the station's picture as a click does and answers its module
  // list's row of `slot`.
  static QTreeWidgetItem* ModuleRow(BusViewForm& view, int32_t address, int slot) {
    view.NodeGlyph_Click(PictureOf(view, address));
    return view.Modules().RowOfSlot(slot);
  }

  // The download as the Online menu starts it: true when it was refused
  // for the marks before anything else was asked, with the reasons named.
  bool DownloadRefused(BusViewForm& view, const QStringList& reasons) {
    Boxes().shown.clear();
    view.MenuTargetSystemDownloadConfiguration_Click();
    if (Boxes().shown.size() != 1) return false;
    const MessageBoxRequest& box = Boxes().shown.front();
    const QString head = Text("/Error/ErrDownloadMarked").arg(QStringLiteral("Line M"));
    bool named = box.text.startsWith(head) && box.title == Text("/Error/ErrDownLoad");
    for (const QString& reason : reasons) named = named && box.text.contains(reason);
    return named && !Globals().DownloadOK;
  }

 private slots:
  void init() {
    fx_ = std::make_unique<BusViewFixture>();
    QVERIFY(fx_->Ready());
    notes_.clear();
    openings_.clear();
    SetLoadInfoWindow([this](const QStringList& lines, NotesOccasion occasion) {
      notes_ << lines;
      openings_ << occasion;
    });
  }
  void cleanup() {
    SetLoadInfoWindow(nullptr);
    PropertyDPSlave::SetGroupDialogOpenerForTests(nullptr);
    fx_.reset();
  }

  // Each revision of a GSD file that the project no longer keeps: the
  // project opens, the load notes and the marks name the rule, the download
  // is refused with the reason, and the mend the user makes in the windows
  // takes the mark away and lets the download past the marks.
  void gsdRevisionOpensMarkedAndIsMended_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("station");
    QTest::addColumn<QList<int>>("markedSlots");  // module-list slots of the marks
    QTest::addColumn<QString>("mend");
    QTest::newRow("master rate") << "ZEPF0A1C.GSD"
                                 << "1.5M_supp           = 1"
                                 << "1.5M_supp           = 0" << int(EngineMark::kMasterMark) << QList<int>{}
                                 << "master rate";
    QTest::newRow("rate") << "ZEP0B11.GSD"
                          << "1.5M_supp           = 1"
                          << "1.5M_supp           = 0" << kModular << QList<int>{} << "master rate";
    QTest::newRow("slots") << "ZEP0B11.GSD"
                           << "Max_Module          = 8"
                           << "Max_Module          = 3" << kModular << QList<int>{4} << "delete 4";
    QTest::newRow("input length") << "ZEP0B11.GSD"
                                  << "Max_Input_Len       = 64"
                                  << "Max_Input_Len       = 4" << kModular << QList<int>{1, 2} << "delete 1";
    QTest::newRow("parameter length") << "ZEP0B11.GSD"
                                      << "Max_User_Prm_Data_Len = 12"
                                      << "Max_User_Prm_Data_Len = 2" << kModular << QList<int>{2, 4} << "delete 2 4";
    QTest::newRow("sync mode") << "ZEP0B10.GSD"
                               << "Sync_Mode_supp      = 1"
                               << "Sync_Mode_supp      = 0" << kSync << QList<int>{} << "groups";
    // The module in slot 4 is defined with other configuration bytes now:
    // inserted anew from the catalog, it takes them.
    QTest::newRow("configuration bytes") << "ZEP0B11.GSD"
                                         << "Module = \"DO 8 x DC 24 V / 0.5 A\" 0x20"
                                         << "Module = \"DO 8 x DC 24 V / 0.5 A\" 0x21" << kModular << QList<int>{4}
                                         << "replace 4";
    // The station's two switches hold 1, which no text stands for now: the
    // parameter list offers the texts the file allows (a bit holds no 2, so
    // "enabled" is none), and the user's choice mends them.
    QTest::newRow("parameter values") << "ZEP0B11.GSD"
                                      << "Text(1) = \"enabled\""
                                      << "Text(2) = \"enabled\"" << kModular << QList<int>{} << "parameters";
  }
  void gsdRevisionOpensMarkedAndIsMended() {
    QFETCH(QString, file);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, station);
    QFETCH(QList<int>, markedSlots);
    QFETCH(QString, mend);
    BuildProject();
    const QString catalog = RevisedCatalog(file, from, to);
    QVERIFY(!catalog.isEmpty());
    BusViewForm* view = SaveAndOpen(catalog);
    QVERIFY(view != nullptr);
    QCOMPARE(fx_->main->GSDPath, catalog);
    // A mark of the master stands on the master's picture and row.
    const int32_t address = station == EngineMark::kMasterMark ? 1 : station;

    // The engine's marks, each a load note too, in the program's words (a
    // mend the engine names by its call is named as the windows offer it).
    const std::vector<EngineMark> marks = view->Marks().Marks();
    QVERIFY(!marks.empty());
    QStringList reasons;
    for (const EngineMark& mark : marks) {
      QCOMPARE(mark.station, station);
      // The modules that carry the bytes of a length rule are marked besides
      // the station; the station's mark is the rule's note.
      if (mark.moduleNo != 0 && mark.reason.contains(QLatin1String(": carries "))) continue;
      const QString shown = MarkReasonText(mark.reason);
      reasons << shown;
      QVERIFY2(std::any_of(notes_.begin(), notes_.end(), [&](const QString& n) { return n.contains(shown); }),
               qPrintable(shown));
    }

    // The picture and the row of the station carry the mark with the
    // reasons; the other stations and the master none.
    QVERIFY(PictureMarked(*view, address));
    const QStringList tips = HoveredToolTips(view->NodeGlyphAt(PictureOf(*view, address)));
    QVERIFY(!tips.isEmpty());
    for (const QString& tip : tips) {
      QVERIFY2(tip.startsWith(view->Picture(PictureOf(*view, address))->toolTip + QLatin1Char('\n')), qPrintable(tip));
      QVERIFY(tip.contains(Text("/Marks/NeedsMending")));
      for (const QString& reason : reasons) QVERIFY2(tip.contains(reason), qPrintable(tip));
    }
    QVERIFY(RowMarked(StationRow(*view, address)));
    for (const QString& reason : reasons)
      QVERIFY2(CellTip(StationRow(*view, address), 0).contains(reason),
               qPrintable(CellTip(StationRow(*view, address), 0)));
    for (int32_t other : {1, kModular, kSync, kPlain}) {
      if (other == address) continue;
      QVERIFY2(!PictureMarked(*view, other), qPrintable(QString::number(other)));
      QVERIFY(!RowMarked(StationRow(*view, other)));
    }

    // The module list marks the module concerned, and only that one; a
    // module past the last slot has its row.
    if (station == kModular) {
      for (int slot : {1, 2, 3, 4}) {
        QTreeWidgetItem* row = ModuleRow(*view, kModular, slot);
        QVERIFY2(row != nullptr, qPrintable(QString::number(slot)));
        QCOMPARE(RowMarked(row), markedSlots.contains(slot));
      }
    }

    QVERIFY(DownloadRefused(*view, reasons));

    // The user mends it through the windows; the mark goes with the change.
    if (mend == QLatin1String("master rate")) {
      view->NodeGlyph_Click(view->PartsForTests().MasterIndex);
      QVERIFY(AnswerModal<PropertyDPMaster>(
          [view] { view->MenuProfibusObjectProperty_Click(); },
          [](PropertyDPMaster& d) {
            for (int row = 0; row < d.lstBaudrate->count(); ++row)
              if (d.lstBaudrate->item(row)->text().trimmed().startsWith(QLatin1String("500 ")))
                SelectRow(d.lstBaudrate, row);
            d.cmdOK->click();
          }));
      QCOMPARE(MasterProperty(1, PBMASTER_BAUD).value_or(QString()).trimmed(), QString::number(kRate500k));
    } else if (mend.startsWith(QLatin1String("delete"))) {
      for (const QString& slot : mend.split(QLatin1Char(' ')).mid(1)) {
        QTreeWidgetItem* row = ModuleRow(*view, kModular, slot.toInt());
        QVERIFY(row != nullptr);
        view->SlaveModuleListView_ItemClick(view->Modules().RowIndex(row));
        view->ModuleLVPopUpMenuDelete_Click();
        QVERIFY(!ModuleList::HoldsModule(view->Modules().RowOfSlot(slot.toInt())));
      }
    } else if (mend == QLatin1String("replace 4")) {
      QTreeWidgetItem* row = ModuleRow(*view, kModular, 4);
      QVERIFY(row != nullptr);
      view->SlaveModuleListView_ItemClick(view->Modules().RowIndex(row));
      view->ModuleLVPopUpMenuDelete_Click();
      const QPointF at = RowPoint(*view, view->Modules().RowIndex(view->Modules().RowOfSlot(4)));
      view->SlaveModuleListView_OLEDragDrop(QStringLiteral("Module@ZEP0B11.GSD@3@DO 8 x DC 24 V / 0.5 A"), 0, at.x(),
                                            at.y());
      QCOMPARE(view->Modules().RowOfSlot(4)->text(1), QStringLiteral("0x21"));
    } else if (mend == QLatin1String("parameters")) {
      view->NodeGlyph_Click(PictureOf(*view, kModular));
      QStringList shown;
      QVERIFY(AnswerModal<PropertyDPSlave>([view] { view->MenuProfibusObjectProperty_Click(); },
                                           [&shown](PropertyDPSlave& d) {
                                             d.PropertyDPSlaveTab->setCurrentIndex(1);
                                             UserPrmEditor& editor = *d.UserPrm;
                                             for (int row = 0; row < 2; ++row) {
                                               // The value as it stands, and the texts to choose from with
                                               // none of them chosen: "disabled" alone.
                                               shown << editor.SlavePropertyLV->topLevelItem(row)->text(1);
                                               editor.OpenValueEditor(row);
                                               shown << QString::number(editor.LVCombo->count())
                                                     << QString::number(editor.LVCombo->currentIndex());
                                               editor.LVCombo->setCurrentIndex(0);
                                               QTest::keyClick(editor.LVCombo, Qt::Key_Return);
                                             }
                                             d.cmdOK->click();
                                           }));
      QCOMPARE(shown, QStringList({"1", "1", "-1", "1", "1", "-1"}));
    } else {
      PropertyDPSlave::SetGroupDialogOpenerForTests(nullptr);
      view->NodeGlyph_Click(PictureOf(*view, kSync));
      QVERIFY(AnswerModal<PropertyDPSlave>([view] { view->MenuProfibusObjectProperty_Click(); },
                                           [](PropertyDPSlave& d) {
                                             QTimer::singleShot(0, &d, [&d] {
                                               AnswerModal<SlaveGroupForm>([&d] { d.cmdGroupAssignment->click(); },
                                                                           [](SlaveGroupForm& g) {
                                                                             g.chkG[0]->click();
                                                                             g.cmdOK->click();
                                                                           });
                                               d.cmdOK->click();
                                             });
                                           }));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!PictureMarked(*view, address), kPatience);
    QVERIFY(view->Marks().Marks().empty());
    QVERIFY(!RowMarked(StationRow(*view, address)));
    if (station == kModular)
      for (int slot : {1, 2, 3, 4}) QVERIFY(!RowMarked(ModuleRow(*view, kModular, slot)));
    // Past the marks, the download goes on to its own questions.
    Boxes().shown.clear();
    view->MenuTargetSystemDownloadConfiguration_Click();
    for (const MessageBoxRequest& box : Boxes().shown) QVERIFY(!box.text.contains(Text("/Marks/NeedsMending")));
    QVERIFY(MarkedRefusalText(PbCore::Instance(), 1, QStringLiteral("/Error/ErrDownloadMarked")).isEmpty());
  }

  // A slave of a freeze group pasted into a master system whose group 1 is
  // a sync group, its GSD file without the sync mode: refused with the
  // engine's reason, and nothing changes.
  // The same revisions installed in the running program through the
  // catalog's install (Yes to the replacement) while the project is closed:
  // the project opened again is held to the revised file at once, with the
  // marks and the station picture it shows after a restart (the catalog
  // read anew from a folder holding the revised file).
  void gsdRevisionInstalledWhileClosedMarksTheProjectReopened_data() { gsdRevisionOpensMarkedAndIsMended_data(); }
  void gsdRevisionInstalledWhileClosedMarksTheProjectReopened() {
    QFETCH(QString, file);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, station);
    const int32_t address = station == EngineMark::kMasterMark ? 1 : station;
    BuildProject();
    const QString catalog = fx_->main->GSDPath;
    BusViewForm* view = SaveAndOpen(catalog);
    QVERIFY(view != nullptr);
    QVERIFY(view->Marks().Marks().empty());
    const QString project = TheOpenProject().Path();
    QVERIFY(!project.isEmpty());
    CloseProjectWindows(-1);

    // The revised file, chosen in the install dialog from a folder of its own.
    const QString revised = RevisedCatalog(file, from, to);
    QVERIFY(!revised.isEmpty());
    ScriptedFileDialogs& files = ScriptFileDialogs();
    files.answers = {{revised + QLatin1Char('/') + file}};
    Boxes().answers = {MsgAnsYes};
    fx_->main->ToolsInstallNewGSD_Click(1, QString());
    QCOMPARE(fx_->main->GSDPath, catalog);

    view = Open(project);
    QVERIFY(view != nullptr);
    const std::vector<EngineMark> marks = view->Marks().Marks();
    QVERIFY(!marks.empty());
    QVERIFY(PictureMarked(*view, address));
    CloseProjectWindows(-1);

    // After a restart: the catalog read anew from its folder, the same marks.
    QVERIFY(PbCore::Instance().PBCORE_DeInstallAll() >= 0);
    QVERIFY(fx_->main->InitializeTreeView(catalog));
    BusViewForm* restarted = Open(project);
    QVERIFY(restarted != nullptr);
    QCOMPARE(restarted->Marks().Marks(), marks);
  }

  // A project whose drive at 5 (ZEP0B12) holds the diagnostic alarm switched
  // on while its parameter bytes keep it off, saved naming a catalog folder
  // that lacks the drive's file and ZEP0B13; the engine is emptied. The
  // catalog folder comes back in `catalog`.
  QString DriveProjectWithoutItsFile(QString& catalog) {
    PbCore& core = PbCore::Instance();
    const QString source = fx_->main->GSDPath;
    BusViewFixture::AddMasterSystem(1, 1, {}, QStringLiteral("Line M"));
    if (core.PBCORE_SetCurrentGSD_GetTreeViewPath(QStringLiteral("ZEP0B12.GSD")) != 0) return {};
    if (core.PBCORE_AddSlave(1, kDrive, QStringLiteral("Drive")) < 0) return {};
    if (core.PBCORE_SetActiveSlave(1, kDrive) < 0) return {};
    if (core.PBCORE_GetSlaveModuleCnt() == 0 && core.PBCORE_AddSlaveModule(1, 1) < 1) return {};
    catalog = fx_->fx->DataFolder() + QStringLiteral("/catalog-without-drive");
    QDir().mkpath(catalog);
    for (const QFileInfo& gsd : QDir(source).entryInfoList(QDir::Files))
      if (gsd.fileName() != QLatin1String("ZEP0B12.GSD") && gsd.fileName() != QLatin1String("ZEP0B13.GSD"))
        QFile::copy(gsd.absoluteFilePath(), catalog + QLatin1Char('/') + gsd.fileName());
    const QString path = fx_->fx->DataFolder() + QStringLiteral("/projects/drive.xml");
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (core.PBCORE_SaveXML(path + QLatin1Char('@') + catalog + QLatin1Char('@') + ProgramVersionText()) < 0) return {};
    const QString written = core.TransferText();
    QFile file(written);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QByteArray bytes = file.readAll();
    file.close();
    const QByteArray off("<Diagnostic_Alarm_supp Value=\"0\"/>");
    if (!bytes.contains(off)) return {};
    bytes.replace(off, "<Diagnostic_Alarm_supp Value=\"1\"/>");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    file.write(bytes);
    file.close();
    BusViewFixture::ClearEngine();
    return written;
  }
  // What the engine tells when the drive's file comes: the switch follows
  // the bytes.
  static QString DriveNote() {
    return QStringLiteral(
        "master system 1 (BusNo 0), station 5: the DP-V1 settings are brought in line with the station's "
        "parameter bytes and its GSD file: Diagnostic_Alarm_supp 1 -> 0");
  }
  // Removes the file as the catalog's popup does, answering its question Yes.
  void RemoveFromCatalog(const QString& name) {
    QTreeWidget* tree = fx_->main->GSDTreeView;
    QTreeWidgetItem* node = nullptr;
    for (QTreeWidgetItemIterator it(tree); *it != nullptr && node == nullptr; ++it)
      if ((*it)->data(0, kRoleTag).toString() == QStringLiteral("Device@") + name) node = *it;
    QVERIFY2(node != nullptr, qPrintable(name));
    for (QTreeWidgetItem* p = node->parent(); p != nullptr; p = p->parent()) p->setExpanded(true);
    tree->scrollToItem(node);
    TreLLANCatalog::Instance()->GSDTreeView_MouseUp(tree->visualItemRect(node).center(), false);
    QCOMPARE(TreLLANCatalog::Instance()->StateForTests().GSDPopUpNode, node);
    Boxes().answers = {MsgAnsYes};
    fx_->main->GSDPopUpDeinstallGSDFile->trigger();
  }

  // A catalog change made with a project open brings the project in line
  // with the files installed, as a load does: the notes of what the engine
  // changed show in the notes window, once, saying they came of the catalog
  // change, and the station's mark for its missing file goes. A change that
  // changes nothing in the project (an install or a removal of a file the
  // project does not use, a removal the engine refuses) opens no window.
  void installWithAProjectOpenShowsTheEnginesNotes() {
    PbCore& core = PbCore::Instance();
    const QString source = fx_->main->GSDPath;
    QString catalog;
    const QString written = DriveProjectWithoutItsFile(catalog);
    QVERIFY(!written.isEmpty());

    BusViewForm* view = Open(written);
    QVERIFY(view != nullptr);
    QCOMPARE(fx_->main->GSDPath, catalog);
    QVERIFY(PictureMarked(*view, kDrive));
    QVERIFY(core.PBCORE_Project_Changed() == 0);
    QVERIFY(!openings_.contains(NotesOccasion::CatalogChange));
    openings_.clear();
    notes_.clear();

    // A file the project does not use: installed, and nothing to tell; then
    // removed again, and nothing to tell.
    ScriptedFileDialogs& files = ScriptFileDialogs();
    files.answers = {{source + QStringLiteral("/ZEP0B13.GSD")}};
    fx_->main->ToolsInstallNewGSD_Click(1, QString());
    QVERIFY(QFileInfo::exists(catalog + QStringLiteral("/ZEP0B13.GSD")));
    QVERIFY2(openings_.isEmpty(), qPrintable(notes_.join(QLatin1Char('\n'))));
    QVERIFY(PictureMarked(*view, kDrive));
    RemoveFromCatalog(QStringLiteral("ZEP0B13.GSD"));
    QVERIFY(!QFileInfo::exists(catalog + QStringLiteral("/ZEP0B13.GSD")));
    QVERIFY2(openings_.isEmpty(), qPrintable(notes_.join(QLatin1Char('\n'))));

    // The drive's file: the switch follows the bytes, the user is told so
    // once, as a catalog change, and the mark of the missing file goes.
    files.answers = {{source + QStringLiteral("/ZEP0B12.GSD")}};
    fx_->main->ToolsInstallNewGSD_Click(1, QString());
    QVERIFY(QFileInfo::exists(catalog + QStringLiteral("/ZEP0B12.GSD")));
    QCOMPARE(openings_, QList<NotesOccasion>{NotesOccasion::CatalogChange});
    QVERIFY2(notes_.contains(DriveNote()), qPrintable(notes_.join(QLatin1Char('\n'))));
    QVERIFY(core.PBCORE_Project_Changed() != 0);
    QTRY_VERIFY_WITH_TIMEOUT(!PictureMarked(*view, kDrive), kPatience);
    QVERIFY(view->Marks().Marks().empty());

    // The drive's file is in use: the removal is refused, and the project
    // has nothing new to tell.
    Boxes().shown.clear();
    RemoveFromCatalog(QStringLiteral("ZEP0B12.GSD"));
    QVERIFY(QFileInfo::exists(catalog + QStringLiteral("/ZEP0B12.GSD")));
    QCOMPARE(openings_.size(), 1);
  }

  // The catalog emptied and filled again from another folder, while the
  // project's master system has no bus view to move along (the switch then
  // takes the folder directly): the engine brings the project in line with
  // the new catalog and its notes show as a catalog change's.
  void aCatalogFolderSwitchShowsTheEnginesNotes() {
    PbCore& core = PbCore::Instance();
    const QString source = fx_->main->GSDPath;
    QString catalog;
    const QString written = DriveProjectWithoutItsFile(catalog);
    QVERIFY(!written.isEmpty());
    ScriptedFileDialogs& files = ScriptFileDialogs();
    files.answers = {{catalog}};
    fx_->main->MenuFileOpenNewGSDPath_Click();
    QCOMPARE(fx_->main->GSDPath, catalog);
    QVERIFY(openings_.isEmpty());
    // The project is in the engine, its drive's file missing.
    QVERIFY(core.PBCORE_LoadXML(written) >= 0);
    while (core.PBCORE_LoadXML_GetLoadInfo(QString(PbCore::kCapacity, QLatin1Char(' '))) == 0) {
    }
    notes_.clear();

    files.answers = {{source}};
    fx_->main->MenuFileOpenNewGSDPath_Click();
    QCOMPARE(fx_->main->GSDPath, source);
    QCOMPARE(openings_, QList<NotesOccasion>{NotesOccasion::CatalogChange});
    QVERIFY2(notes_.contains(DriveNote()), qPrintable(notes_.join(QLatin1Char('\n'))));
    // Back to the folder without the file: the drive keeps what it holds,
    // marked, and the catalog change says the file is missing.
    notes_.clear();
    files.answers = {{catalog}};
    fx_->main->MenuFileOpenNewGSDPath_Click();
    QCOMPARE(fx_->main->GSDPath, catalog);
    QCOMPARE(openings_, QList<NotesOccasion>({NotesOccasion::CatalogChange, NotesOccasion::CatalogChange}));
    QVERIFY2(notes_.size() == 1 && notes_.front().contains(QLatin1String("ZEP0B12.GSD")),
             qPrintable(notes_.join(QLatin1Char('\n'))));
  }

  void pasteIntoASyncGroupIsRefusedWithTheReason() {
    BuildProject();
    PbCore& core = PbCore::Instance();
    BusViewFixture::AddMasterSystem(2, 2, {}, QStringLiteral("Line F"));
    QCOMPARE(core.PBCORE_GetSetMasterProperty(2, PBMASTER_GROUP_FREEZE, PBCORE_PROPERTY_SET,
                                              QStringLiteral("1@0@0@0@0@0@0@0")),
             1);
    QCOMPARE(core.PBCORE_SetCurrentGSD_GetTreeViewPath(QStringLiteral("ZEP0B13.GSD")), 0);
    QVERIFY(core.PBCORE_AddSlave(2, 10, QStringLiteral("Encoder")) >= 0);
    QVERIFY(core.PBCORE_SetActiveSlave(2, 10) >= 0);
    QCOMPARE(core.PBCORE_GetSetSlaveProperty(SLAVE_GROUP_IDENT, PBCORE_PROPERTY_SET, QStringLiteral("1@0@0@0@0@0@0@0")),
             1);
    BusViewForm* one = SaveAndOpen(fx_->main->GSDPath);
    QVERIFY(one != nullptr);
    BusViewForm* two = nullptr;
    for (BusViewForm* view : WindowRegistry::Instance().OfType<BusViewForm>())
      if (view->PBNo() == 2) two = view;
    QVERIFY(two != nullptr);

    two->NodeGlyph_Click(PictureOf(*two, 10));
    two->ProfibusPicPopUpCopy_Click();
    const QString before = EngineAddresses(1);
    const int16_t slaves = one->NumberOfSlaves();
    const int32_t pictures = one->PartsForTests().PicIndex;
    one->NodeGlyph_Click(one->PartsForTests().MasterIndex);
    // Where the right click on the empty graphic put the paste.
    one->PartsForTests().PastePosX = 3000;
    one->PartsForTests().PastePosY = 2000;
    Boxes().shown.clear();
    one->ProfibusPicPopUpPaste_Click();
    QCOMPARE(Boxes().shown.size(), 1);
    const QString text = Boxes().shown.front().text;
    QVERIFY2(text.contains(QLatin1String("Encoder")) && text.contains(QLatin1String("group 1 is a sync group")),
             qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("sync")), qPrintable(text));
    QCOMPARE(EngineAddresses(1), before);
    QCOMPARE(one->NumberOfSlaves(), slaves);
    QCOMPARE(one->PartsForTests().PicIndex, pictures);
    QCOMPARE(core.PBCORE_Project_Changed(), 0);
    QVERIFY(MasterSystemMarks(core, 1).empty());
    // The master the user had selected stays selected.
    QCOMPARE(one->Selection().Selected(), one->PartsForTests().MasterIndex);
  }

  // A project with a mark on each of twenty stations: every one is a load
  // note and marks its station; the refusal lists the first reasons and says
  // how many more stand, so that the box stays on the screen.
  void manyMarksAreListedReadably() {
    PbCore& core = PbCore::Instance();
    BusViewFixture::AddMasterSystem(1, 1, {}, QStringLiteral("Line M"));
    QCOMPARE(core.PBCORE_GetSetMasterProperty(1, PBMASTER_GROUP_SYNC, PBCORE_PROPERTY_SET, QStringLiteral("1")), 1);
    for (int32_t address = 10; address < 30; ++address) {
      QCOMPARE(core.PBCORE_SetCurrentGSD_GetTreeViewPath(QStringLiteral("ZEP0B10.GSD")), 0);
      QVERIFY(core.PBCORE_AddSlave(1, address, QStringLiteral("IO %1").arg(address)) >= 0);
      QVERIFY(core.PBCORE_SetActiveSlave(1, address) >= 0);
      QCOMPARE(core.PBCORE_GetSetSlaveProperty(SLAVE_GROUP_IDENT, PBCORE_PROPERTY_SET, QStringLiteral("1")), 1);
    }
    BusViewForm* view =
        SaveAndOpen(RevisedCatalog(QStringLiteral("ZEP0B10.GSD"), QStringLiteral("Sync_Mode_supp      = 1"),
                                   QStringLiteral("Sync_Mode_supp      = 0")));
    QVERIFY(view != nullptr);
    const std::vector<EngineMark> marks = view->Marks().Marks();
    QCOMPARE(marks.size(), size_t(20));
    for (const EngineMark& mark : marks) {
      QVERIFY(PictureMarked(*view, mark.station));
      QVERIFY(CellTip(StationRow(*view, mark.station), 0).contains(mark.reason));
      QVERIFY(std::any_of(notes_.begin(), notes_.end(), [&](const QString& n) { return n.contains(mark.reason); }));
    }

    Boxes().shown.clear();
    view->MenuTargetSystemDownloadConfiguration_Click();
    QCOMPARE(Boxes().shown.size(), 1);
    const QStringList lines = Boxes().shown.front().text.split(QChar(13));
    // The head, a blank line, 14 reasons and the count of the others.
    QCOMPARE(lines.size(), 17);
    for (int i = 0; i < 14; ++i) QCOMPARE(lines[2 + i], marks[size_t(i)].reason);
    QCOMPARE(lines.last(), Text("/Marks/MoreMarks").arg(6));
  }
};

QTEST_MAIN(BusViewMarksTest)
#include "test_busview_marks.moc"
