// The module list of the selected slave against the engine: its rows, the
// popup commands with their clipboard, dropping modules on it, the module
// catalog beside it and the device catalog's Insert of a module.
#include <QMenu>
#include <QMimeData>
#include <QTreeWidget>

#include "BusViewTestHelpers.h"
#include "EditorCase.h"
#include "ModuleListTestHelpers.h"
#include "busview/ModuleList.h"
#include "busview/ModuleListDrag.h"
#include "services/Registry.h"

namespace {

const QString kDI8 = QStringLiteral("DI 8 x DC 24 V");
const QString kDI16 = QStringLiteral("DI 16 x DC 24 V");
const QString kDO8 = QStringLiteral("DO 8 x DC 24 V / 0.5 A");
constexpr int32_t kSlave = 3;  // the station address the view gives the first slave
constexpr int16_t kCtrl = 2;

void AddModule(const QString& gsd, int32_t position, int32_t gsdModule, int32_t address = kSlave) {
  PbCore& core = PbCore::Instance();
  QVERIFY(core.PBCORE_SetActiveSlave(1, address) >= 0);
  QVERIFY(core.PBCORE_SetCurrentGSD_GetTreeViewPath(gsd) >= 0);
  QVERIFY(core.PBCORE_AddSlaveModule(position, gsdModule) >= 0);
}

uint32_t Status() {
  return ReadRegistryKey(QStringLiteral("Status"), RegNumber).toUInt();
}

// What the module windows were asked to open.
struct OpenedWindows : StationWindowsRecord {
  void Install() {
    StationWindowOpeners& w = StationWindows();
    w.moduleProperties = [this](const QString& description, int16_t itemId, int32_t address, int32_t pbNo,
                                StationWindowView&, bool changeable) {
      calls << QStringLiteral("properties %1 row %2 at %3 in %4 %5")
                   .arg(description)
                   .arg(itemId)
                   .arg(address)
                   .arg(pbNo)
                   .arg(changeable);
    };
    w.moduleMonitor = [this](const QString& name, int32_t slot, int32_t address, StationWindowView&, int32_t pbNo) {
      calls << QStringLiteral("monitor %1 slot %2 at %3 in %4").arg(name).arg(slot).arg(address).arg(pbNo);
    };
  }
};

}  // namespace

class BusViewModulesTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BusViewFixture> fx_;
  QStringList shownPopups_;

  ScriptedMessageBoxes& Boxes() { return *fx_->fx->boxes; }

  // A view of master system 1 with the master and one slave of `device` at
  // kSlave (picture 2), selected, its module list filled.
  BusViewForm* ViewWithSlave(const QString& device = kModularText) {
    BusViewForm* view = FileNewViewWithStations(*fx_, 1, device);
    if (view == nullptr) return nullptr;
    RecordShownPopups(*view, shownPopups_, QStringLiteral("ModuleLVPopUpMenu").size());
    Select(*view);
    const StationPicture* slave = view->Picture(2);
    if (slave == nullptr || !slave->tag || slave->tag->address != kSlave || view->PBNo() != 1) return nullptr;
    return view;
  }

  // Selects the slave's picture again, which fills the list afresh.
  static void Select(BusViewForm& view) {
    view.PartsForTests().OldIndex = 0;
    view.NodeGlyph_GotFocus(2);
    view.PartsForTests().ActiveIndex = 2;
  }

  // The row of a slot as the user clicks it (the row worked on).
  static void Click(BusViewForm& view, int row) {
    view.SlaveModuleListView_MouseDown(1, 0, RowPoint(view, row).x(), RowPoint(view, row).y());
    view.SlaveModuleListView_ItemClick(row);
  }

 private slots:
  void init() {
    fx_ = std::make_unique<BusViewFixture>();
    QVERIFY(fx_->Ready());
    fx_->main->Sel_ArrangeIcons = true;
    shownPopups_.clear();
    fx_->SetStatus(1);
  }
  void cleanup() {
    PbCore::Instance().SetResultOverride(nullptr);
    fx_->main->MonitorModify = false;
    fx_.reset();
  }

  void fillTable_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<QList<QPoint>>("modules");  // engine position, GSD module number
    QTest::addColumn<QString>("rows");
    QTest::newRow("modular, first slot 1, modules at positions 2 and 4")
        << kModularText << QList<QPoint>{{2, 1}, {4, 3}} << QStringLiteral("1:%1,2,3:%2,4,5,6,7,8").arg(kDI8, kDO8);
    QTest::newRow("modular without modules: the slots only")
        << kModularText << QList<QPoint>{} << QStringLiteral("1,2,3,4,5,6,7,8");
    QTest::newRow("compact station whose GSD names a module offset: slots from 0")
        << QStringLiteral("Device@ZEP0C10.GSD@ZIO compact") << QList<QPoint>{} << QStringLiteral("0:16 DI / 16 DO");
    // A second module the engine refuses (Max_Module 1): the one slot holds the first.
    QTest::newRow("a station of one slot")
        << QStringLiteral("Device@ZEP0B12.GSD@ZDRIVE") << QList<QPoint>{{1, 3}} << QStringLiteral("0:PPO 3: 2 PZD");
  }
  void fillTable() {
    QFETCH(QString, device);
    QFETCH(QList<QPoint>, modules);
    QFETCH(QString, rows);
    // The engine keeps its library for the whole run: the fixture is installed once.
    if (PbCore::Instance().PBCORE_SetCurrentGSD_GetTreeViewPath(QStringLiteral("ZEP0C10.GSD")) < 0)
      QVERIFY(PbCore::Instance().PBCORE_Install(QFINDTESTDATA("fixtures/ZEP0C10.GSD")) >= 0);
    BusViewForm* view = ViewWithSlave(device);
    QVERIFY(view);
    const QString gsd = device.section(QLatin1Char('@'), 1, 1);
    for (const QPoint& m : modules) AddModule(gsd, m.x(), m.y());
    Select(*view);
    QCOMPARE(Rows(*view), rows);
    // Free slots have no tag; module rows carry their slot number.
    for (int i = 1; i <= view->Modules().RowCount(); ++i) {
      const QTreeWidgetItem* row = view->Modules().Row(i);
      QCOMPARE(ModuleList::RowTag(row), ModuleList::HoldsModule(row) ? row->text(0) : QString());
    }
    QVERIFY(view->PartsForTests().SlaveModuleListView->isVisibleTo(view));
  }

  // A GSD file whose number of modules cannot be read: 300 slots.
  void unreadableModuleCountGivesThreeHundredRows() {
    BusViewForm* view = ViewWithSlave();
    QVERIFY(view);
    int keywordReads = 0;
    PbCore::Instance().SetResultOverride([&](const char* name) -> std::optional<int32_t> {
      if (QLatin1String(name) == QLatin1String("PBCORE_GetGSDProperty") && keywordReads++ == 0) return -1;
      return std::nullopt;
    });
    view->GetData_SlaveModuleListView(kSlave, kModularGsd);
    PbCore::Instance().SetResultOverride(nullptr);
    QCOMPARE(view->Modules().RowCount(), 300);
    QCOMPARE(view->Modules().Row(1)->text(0), QStringLiteral("1"));
    QCOMPARE(view->Modules().Row(300)->text(0), QStringLiteral("300"));
  }

  void cellTexts_data() {
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("text");
    QTest::newRow("eight bytes") << 16 << 8 << "16...23";
    QTest::newRow("one byte") << 7 << 1 << "7";
    QTest::newRow("no bytes") << 100 << 0 << "";
    QTest::newRow("sixteen bytes") << 100 << 16 << "100...115";
  }
  void cellTexts() {
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, text);
    QCOMPARE(ModuleAddressText(start, length), text);
  }

  // The cells of a filled row: configuration bytes, designation and the
  // addresses the engine gave the module.
  void moduleRowCells() {
    QCOMPARE(ModuleCfgText(QStringLiteral("19@35")), QStringLiteral("0x13, 0x23"));
    QCOMPARE(ModuleCfgText(QString()), QString());
    BusViewForm* view = ViewWithSlave();
    QVERIFY(view);
    AddModule(kModularGsd, 2, 1);  // DI 8: one input byte
    AddModule(kModularGsd, 3, 6);  // AO 2: two output words
    Select(*view);
    PbCore& core = PbCore::Instance();
    int32_t in = -1;
    int32_t out = -1;
    core.PBCORE_SetActiveSlave(1, kSlave);
    core.PBCORE_GetSlaveModuleCnt();
    QVERIFY(core.PBCORE_GetSetModuleDPRBase(2, INPUT_DPR_GET, &in) >= 0);
    QVERIFY(core.PBCORE_GetSetModuleDPRBase(3, OUTPUT_DPR_GET, &out) >= 0);
    const QTreeWidgetItem* di = view->Modules().Row(1);
    QCOMPARE(QStringList({di->text(1), di->text(2), di->text(3), di->text(4)}),
             QStringList({QStringLiteral("0x10"), kDI8, QString::number(in), QString()}));
    const QTreeWidgetItem* ao = view->Modules().Row(2);
    QCOMPARE(QStringList({ao->text(1), ao->text(3), ao->text(4)}),
             QStringList({QStringLiteral("0x61"), QString(), QStringLiteral("%1...%2").arg(out).arg(out + 3)}));
  }

  // The list never shows another slave's modules: a slave the engine cannot
  // select or an unknown GSD file leaves it empty.
  void failedSelectionLeavesTheListEmpty() {
    BusViewForm* view = ViewWithSlave();
    QVERIFY(view);
    AddModule(kModularGsd, 2, 1);
    Select(*view);
    QCOMPARE(Rows(*view).section(QLatin1Char(','), 0, 0), QStringLiteral("1:") + kDI8);
    view->GetData_SlaveModuleListView(99, kModularGsd);
    QCOMPARE(view->Modules().RowCount(), 0);
    QVERIFY(Boxes().shown.isEmpty());

    Select(*view);
    QVERIFY(view->Modules().RowCount() > 0);
    view->GetData_SlaveModuleListView(kSlave, QStringLiteral("NOTHERE.GSD"));
    QCOMPARE(view->Modules().RowCount(), 0);
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text, Text("/Error/ErrSlaveModuleList"));
  }

  // Cut marks a slot, a rebuild of the list keeps the mark (a slot number,
  // not a row), and Paste moves the module there and refills the list.
  void cutRebuildPaste() {
    BusViewForm* view = ViewWithSlave();
    QVERIFY(view);
    AddModule(kModularGsd, 2, 1);
    AddModule(kModularGsd, 3, 2);
    Select(*view);
    Click(*view, 2);
    view->ModuleLVPopUpMenuCut_Click();
    QCOMPARE(view->Modules().Row(2)->foreground(2).color(), QColor(Qt::red));
    QCOMPARE(Status(), 9u);
    fx_->SetStatus(1);

    view->Modules().Rebuild();
    QCOMPARE(Rows(*view), QStringLiteral("1:%1,2:%2,3,4,5,6,7,8").arg(kDI8, kDI16));
    Click(*view, 4);
    view->ModuleLVPopUpMenuPaste_Click();
    QCOMPARE(EngineModules(kSlave), QStringLiteral("-,%1,-,-,%2").arg(kDI8, kDI16));
    QCOMPARE(Rows(*view), QStringLiteral("1:%1,2,3,4:%2,5,6,7,8").arg(kDI8, kDI16));
    QCOMPARE(view->Modules().Row(4)->foreground(2).color(), QColor(Qt::black));
    // The next paste would go to the row after the target.
    QCOMPARE(view->PartsForTests().SlaveModuleLVItem, std::optional<int>(5));
    QCOMPARE(Status(), 9u);
    QVERIFY(Boxes().shown.isEmpty());

    // The mark went with the paste: a second paste does nothing.
    fx_->SetStatus(1);
    view->ModuleLVPopUpMenuPaste_Click();
    QCOMPARE(EngineModules(kSlave), QStringLiteral("-,%1,-,-,%2").arg(kDI8, kDI16));
    QCOMPARE(Status(), 1u);
  }

  // Copy a module, right-click a free slot and pick Paste, as the user does:
  // the row after the target is then the one highlighted, and the one Delete
  // acts on.
  void pastedRowHighlightIsTheCommandTarget() {
    BusViewForm* view = ViewWithSlave();
    QVERIFY(view);
    AddModule(kModularGsd, 3, 1);  // slot 2
    AddModule(kModularGsd, 8, 2);  // slot 7
    Select(*view);
    QTreeWidget* list = view->PartsForTests().SlaveModuleListView;
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list));
    const auto rowCentre = [list](int row) { return list->visualItemRect(list->topLevelItem(row - 1)).center(); };
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rowCentre(2));
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    // The popup's Paste is chosen while the popup is up, inside the release
    // of the right button.
    view->PopupShower = [view](QMenu*) { view->ModuleLVPopUpMenuPaste_Click(); };
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, rowCentre(6));
    QCoreApplication::processEvents();
    QCOMPARE(Rows(*view), QStringLiteral("1,2:%1,3,4,5,6:%1,7:%2,8").arg(kDI8, kDI16));

    QCOMPARE(list->currentItem(), list->topLevelItem(6));
    QCOMPARE(list->selectedItems(), QList<QTreeWidgetItem*>{list->topLevelItem(6)});
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(Rows(*view), QStringLiteral("1,2:%1,3,4,5,6:%1,7,8").arg(kDI8));
  }

  // Copy and paste with the keys; a marked slot that lost its module meanwhile
  // pastes nothing.
  void keysCopyAndPaste() {
    BusViewForm* view = ViewWithSlave();
    QVERIFY(view);
    AddModule(kModularGsd, 2, 1);
    Select(*view);
    QTreeWidget* list = view->PartsForTests().SlaveModuleListView;
    list->setFocus();
    view->Modules().SelectRow(1);
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    Click(*view, 3);
    QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(EngineModules(kSlave), QStringLiteral("-,%1,-,%1").arg(kDI8));
    QCOMPARE(Rows(*view).section(QLatin1Char(','), 0, 3), QStringLiteral("1:%1,2,3:%1,4").arg(kDI8));

    // Ctrl let go before the letter still cuts: the letter keeps the state it
    // was pressed with.
    Click(*view, 3);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::ControlModifier);
    QKeyEvent ctrlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QKeyEvent letterUp(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier);
    for (QKeyEvent* event : {&press, &ctrlUp, &letterUp}) QApplication::sendEvent(list, event);
    QCOMPARE(view->Modules().Row(3)->foreground(2).color(), QColor(Qt::red));
    view->ModuleLVPopUpMenuCopy_Click();  // a copy leaves the cut row's colour
    QCOMPARE(view->Modules().Row(3)->foreground(2).color(), QColor(Qt::red));
    view->Modules().Rebuild();

    Click(*view, 1);
    view->ModuleLVPopUpMenuCopy_Click();
    QCOMPARE(PbCore::Instance().PBCORE_RemSlaveModule(2), 1);
    view->Modules().Rebuild();
    Click(*view, 5);
    fx_->SetStatus(1);
    view->ModuleLVPopUpMenuPaste_Click();
    QCOMPARE(EngineModules(kSlave), QStringLiteral("-,-,-,%1").arg(kDI8));
    QCOMPARE(Status(), 1u);
    QVERIFY(Boxes().shown.isEmpty());
  }

  // Ctrl+V on a slot that holds a module pastes nothing over it and moves no
  // module behind it, whether a copy or a cut is marked: the engine, the
  // rows and the status word stay as they were, and a cut mark is taken back.
  void keyPasteOnAnOccupiedSlotChangesNothing_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("copied") << int(Qt::Key_C);
    QTest::newRow("cut") << int(Qt::Key_X);
  }
  void keyPasteOnAnOccupiedSlotChangesNothing() {
    QFETCH(int, key);
    BusViewForm* view = ViewWithSlave();
    QVERIFY(view);
    // Slots 1, 2 and 4 hold modules; slot 3 is free.
    AddModule(kModularGsd, 2, 1);
    AddModule(kModularGsd, 3, 3);
    AddModule(kModularGsd, 5, 2);
    Select(*view);
    const QString engineBefore = EngineModules(kSlave);
    QCOMPARE(engineBefore, QStringLiteral("-,%1,%2,-,%3").arg(kDI8, kDO8, kDI16));
    const QString rowsBefore = Rows(*view);
    QTreeWidget* list = view->PartsForTests().SlaveModuleListView;
    list->setFocus();
    Click(*view, 1);
    QTest::keyClick(list, Qt::Key(key), Qt::ControlModifier);
    if (key == Qt::Key_X) QCOMPARE(view->Modules().Row(1)->foreground(2).color(), QColor(Qt::red));
    fx_->SetStatus(1);

    Click(*view, 2);
    QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(EngineModules(kSlave), engineBefore);
    QCOMPARE(Rows(*view), rowsBefore);
    QCOMPARE(Status(), 1u);
    QVERIFY(Boxes().shown.isEmpty());
    for (int row = 1; row <= list->topLevelItemCount(); ++row)
      QVERIFY(view->Modules().Row(row)->foreground(2).color() != QColor(Qt::red));

    // The same mark still pastes into the free slot: only the occupied target
    // was refused.
    if (key == Qt::Key_C) {
      Click(*view, 3);
      QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
      QCOMPARE(EngineModules(kSlave), QStringLiteral("-,%1,%2,%1,%3").arg(kDI8, kDO8, kDI16));
    }
  }

  // Delete empties the slot as the engine has it; an engine refusal of
  // Delete, Paste or a move leaves the list, the mark and the status word.
  void refusalsChangeNothing_data() {
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("message");
    QTest::newRow("delete") << "PBCORE_RemSlaveModule"
                            << "delete"
                            << "/Error/ErrDeleteModule";
    QTest::newRow("paste a copy") << "PBCORE_CopySlaveModule"
                                  << "copy"
                                  << "/Error/ErrCopySlaveModule";
    QTest::newRow("paste a cut") << "PBCORE_MoveSlaveModule"
                                 << "cut"
                                 << "/Error/ErrMoveSlaveModule";
    QTest::newRow("drop a row") << "PBCORE_MoveSlaveModule"
                                << "drop"
                                << "/Error/ErrMoveSlaveModule";
  }
  void refusalsChangeNothing() {
    QFETCH(QString, call);
    QFETCH(QString, command);
    QFETCH(QString, message);
    BusViewForm* view = ViewWithSlave();
    QVERIFY(view);
    AddModule(kModularGsd, 2, 1);
    Select(*view);
    const QString rowsBefore = Rows(*view);
    fx_->SetStatus(1);
    PbCore::Instance().SetResultOverride([call](const char* name) -> std::optional<int32_t> {
      if (call == QLatin1String(name)) return -1;
      return std::nullopt;
    });
    Click(*view, 1);
    if (command == QLatin1String("delete")) {
      view->ModuleLVPopUpMenuDelete_Click();
    } else if (command == QLatin1String("drop")) {
      const QString text = ModuleListDrag::ModuleMoveText(view->Modules().Row(1));
      const QPointF at = RowPoint(*view, 3);
      view->SlaveModuleListView_OLEDragDrop(text, 0, at.x(), at.y());
    } else {
      command == QLatin1String("cut") ? view->ModuleLVPopUpMenuCut_Click() : view->ModuleLVPopUpMenuCopy_Click();
      fx_->SetStatus(1);
      Click(*view, 3);
      view->ModuleLVPopUpMenuPaste_Click();
      // The mark stays for another try.
      QCOMPARE(view->PartsForTests().SlaveModuleLVItem, std::optional<int>(3));
    }
    PbCore::Instance().SetResultOverride(nullptr);
    QCOMPARE(Rows(*view), rowsBefore);
    QCOMPARE(EngineModules(kSlave), QStringLiteral("-,") + kDI8);
    QCOMPARE(Status(), 1u);
    QCOMPARE(Boxes().shown.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) QCOMPARE(Boxes().shown[0].text, Text(message.toLatin1().constData()));

    // Without the refusal the same delete empties the slot from the engine.
    if (command == QLatin1String("delete")) {
      view->ModuleLVPopUpMenuDelete_Click();
      QCOMPARE(EngineModules(kSlave), QString());
      QCOMPARE(Rows(*view), QStringLiteral("1,2,3,4,5,6,7,8"));
      QCOMPARE(Status(), 9u);
    }
  }

  // A paste in front of a module pushes the later ones one slot on: with all
  // eight slots of the station taken the engine refuses it (the last module
  // would stand in no slot, downloaded but never shown), and the list, the
  // engine's modules and the status word stay.
  void pasteBeyondTheLastSlotIsRefused() {
    BusViewForm* view = ViewWithSlave();
    QVERIFY(view);
    for (int32_t position = 2; position <= 9; ++position) AddModule(kModularGsd, position, 1);
    Select(*view);
    const QString rowsBefore = Rows(*view);
    const QString modulesBefore = EngineModules(kSlave);
    Click(*view, 1);
    view->ModuleLVPopUpMenuCopy_Click();
    fx_->SetStatus(1);
    Click(*view, 2);
    view->ModuleLVPopUpMenuPaste_Click();
    QCOMPARE(Rows(*view), rowsBefore);
    QCOMPARE(EngineModules(kSlave), modulesBefore);
    QCOMPARE(Status(), 1u);
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text.left(Text("/Error/ErrAddSlaveModule").size()), Text("/Error/ErrAddSlaveModule"));
  }

  void drops_data() {
    QTest::addColumn<QString>("text");  // "row1" stands for the drag text of row 1
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("message");
    QTest::addColumn<uint>("status");
    const QString one = QStringLiteral("-,") + kDI8;
    QTest::newRow("a row moves to a free row") << "row1" << 0 << 3 << QStringLiteral("-,-,-,%1").arg(kDI8) << "" << 9u;
    QTest::newRow("with Ctrl it is copied")
        << "row1" << int(kCtrl) << 3 << QStringLiteral("-,%1,-,%1").arg(kDI8) << "" << 9u;
    QTest::newRow("onto a module row nothing moves") << "row1" << 0 << 1 << one << "" << 9u;
    QTest::newRow("a catalog module is added at the row") << QStringLiteral("Module@ZEP0B11.GSD@2@") + kDI16 << 0 << 2
                                                          << QStringLiteral("-,%1,%2").arg(kDI8, kDI16) << "" << 9u;
    QTest::newRow("a module of another GSD file is refused") << QStringLiteral("Module@ZEP0B10.GSD@1@16 DI / 16 DO")
                                                             << 0 << 2 << one << "/Error/ErrWrongSlaveForModule" << 1u;
    QTest::newRow("a station is no module") << kMasterText << 0 << 2 << one << "" << 9u;
  }
  void drops() {
    QFETCH(QString, text);
    QFETCH(int, shift);
    QFETCH(int, row);
    QFETCH(QString, engine);
    QFETCH(QString, message);
    QFETCH(uint, status);
    BusViewForm* view = ViewWithSlave();
    QVERIFY(view);
    AddModule(kModularGsd, 2, 1);
    Select(*view);
    fx_->SetStatus(1);
    if (text == QLatin1String("row1")) {
      Click(*view, 1);
      QMimeData data;
      int allowed = 3;
      view->SlaveModuleListView_OLEStartDrag(&data, &allowed);
      QCOMPARE(allowed, 3);
      text = data.text();
      QCOMPARE(text, QStringLiteral("ModuleMove@1@0x10@%1@%2@@1").arg(kDI8, view->Modules().Row(1)->text(3)));
      QCOMPARE(view->SlaveModuleListView_OLEDragOver(text, 1, static_cast<int16_t>(shift), 10, 400, false),
               shift == kCtrl ? 1 : 2);
    }
    const QPointF at = RowPoint(*view, row);
    view->SlaveModuleListView_OLEDragDrop(text, static_cast<int16_t>(shift), at.x(), at.y());
    QCOMPARE(EngineModules(kSlave), engine);
    QCOMPARE(Boxes().shown.size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty()) QCOMPARE(Boxes().shown[0].text, Text(message.toLatin1().constData()));
    QCOMPARE(Status(), status);
    // The list shows what the engine holds.
    QStringList expected;
    const QStringList positions = engine.split(QLatin1Char(','));
    for (int slot = 1; slot <= 8; ++slot) {
      const QString name = positions.value(slot);
      expected << (name.isEmpty() || name == QLatin1String("-") ? QString::number(slot)
                                                                : QString::number(slot) + QLatin1Char(':') + name);
    }
    QCOMPARE(Rows(*view), expected.join(QLatin1Char(',')));
  }

  // A drop through the list's own widget events, below the last row and on it.
  void dropEventsReachTheList() {
    BusViewForm* view = ViewWithSlave();
    QVERIFY(view);
    view->resize(900, 700);
    view->show();
    QTreeWidget* list = view->PartsForTests().SlaveModuleListView;
    QVERIFY(QTest::qWaitForWindowExposed(view));
    QMimeData data;
    data.setText(QStringLiteral("Module@ZEP0B11.GSD@3@") + kDO8);
    const QPoint onRow2 = list->visualItemRect(list->topLevelItem(1)).center();
    QDragEnterEvent enter(onRow2, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(onRow2, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &drop);
    QCOMPARE(EngineModules(kSlave), QStringLiteral("-,-,") + kDO8);
    QCOMPARE(view->Modules().Row(2)->text(2), kDO8);
  }

  // The device catalog's Insert puts a module into the first free slot, each
  // press into the next one.
  void catalogInsertFillsTheFirstFreeRow() {
    BusViewForm* view = ViewWithSlave();
    QVERIFY(view);
    AddModule(kModularGsd, 2, 1);
    Select(*view);
    TreLLANCatalog* catalog = TreLLANCatalog::Instance();
    QVERIFY(catalog);
    QTreeWidgetItem* device = nullptr;
    for (QTreeWidgetItemIterator it(fx_->main->GSDTreeView); *it; ++it) {
      if ((*it)->data(0, kRoleTag).toString() == QLatin1String("Device@ZEP0B11.GSD")) device = *it;
    }
    QVERIFY(device);
    device->setExpanded(true);
    QTreeWidgetItem* module = device->child(1);
    QVERIFY(module);
    QCOMPARE(module->text(0), kDI16);
    fx_->main->GSDTreeView->setCurrentItem(module);
    catalog->GSDTreeView_KeyDown(Qt::Key_Insert, Qt::NoModifier);
    QCOMPARE(EngineModules(kSlave), QStringLiteral("-,%1,%2").arg(kDI8, kDI16));
    catalog->GSDTreeView_KeyDown(Qt::Key_Insert, Qt::NoModifier);
    QCOMPARE(EngineModules(kSlave), QStringLiteral("-,%1,%2,%2").arg(kDI8, kDI16));
    QCOMPARE(Rows(*view).section(QLatin1Char(','), 0, 3), QStringLiteral("1:%1,2:%2,3:%2,4").arg(kDI8, kDI16));
  }

  void popupItems_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("copied");
    QTest::addColumn<bool>("monitor");
    QTest::addColumn<bool>("openers");
    QTest::addColumn<QString>("items");
    QTest::newRow("module row") << kModularText << 1 << false << false << true << "Cut Copy Delete ObjectProperty";
    QTest::newRow("module row, no properties window")
        << kModularText << 1 << false << false << false << "Cut Copy Delete ObjectProperty(off)";
    QTest::newRow("module row in monitor mode")
        << kModularText << 1 << false << true << true << "ObjectProperty OnlineProperty";
    QTest::newRow("free slot") << kModularText << 2 << false << false << true << "Modules";
    QTest::newRow("free slot with a copied module") << kModularText << 2 << true << false << true << "Paste Modules";
    QTest::newRow("free slot, the copied module deleted since")
        << kModularText << 2 << true << false << true << "Modules";
    QTest::newRow("free slot in monitor mode: no popup") << kModularText << 2 << false << true << true << "none";
    QTest::newRow("compact station: locked")
        << QStringLiteral("Device@ZEP0B10.GSD@ZIO") << 1 << false << false << true << "ObjectProperty";
  }
  void popupItems() {
    QFETCH(QString, device);
    QFETCH(int, row);
    QFETCH(bool, copied);
    QFETCH(bool, monitor);
    QFETCH(bool, openers);
    QFETCH(QString, items);
    OpenedWindows opened;
    if (openers) opened.Install();
    BusViewForm* view = ViewWithSlave(device);
    QVERIFY(view);
    if (device == kModularText) AddModule(kModularGsd, 2, 1);
    Select(*view);
    if (copied) {
      Click(*view, 1);
      view->ModuleLVPopUpMenuCopy_Click();
      if (QByteArray(QTest::currentDataTag()).contains("deleted")) {
        QCOMPARE(PbCore::Instance().PBCORE_RemSlaveModule(2), 1);
        view->Modules().Rebuild();
      }
    }
    fx_->main->MonitorModify = monitor;
    view->PartsForTests().IsOnlineFlag = monitor;
    const QPointF at = RowPoint(*view, row);
    view->SlaveModuleListView_ItemClick(row);
    view->SlaveModuleListView_MouseUp(2, 0, at.x(), at.y());
    QCOMPARE(shownPopups_.value(0, QStringLiteral("none")), items);
  }

  // Modules on a free slot fills the catalog beside the list with the GSD
  // file's modules; a double click on one adds it at that slot.
  void modulesCommandAndDoubleClick() {
    BusViewForm* view = ViewWithSlave();
    QVERIFY(view);
    AddModule(kModularGsd, 2, 1);
    Select(*view);
    QTreeWidget* catalog = ModulesCommandOnRow(*view, 3);
    QVERIFY(catalog->isVisibleTo(view));
    QCOMPARE(catalog->topLevelItemCount(), 8);
    QCOMPARE(catalog->topLevelItem(2)->text(0), kDO8);
    QCOMPARE(catalog->topLevelItem(2)->data(0, Qt::UserRole).toString(), QStringLiteral("ZEP0B11.GSD@3"));

    // Nothing picked: nothing added.
    view->ModulesLvAsTv_GotFocus();
    view->ModulesLvAsTv_DblClick();
    QCOMPARE(EngineModules(kSlave), QStringLiteral("-,") + kDI8);

    view->ModulesLvAsTv_ItemClick(3);
    view->ModulesLvAsTv_DblClick();
    QCOMPARE(EngineModules(kSlave), QStringLiteral("-,%1,-,%2").arg(kDI8, kDO8));
    QCOMPARE(Rows(*view).section(QLatin1Char(','), 0, 3), QStringLiteral("1:%1,2,3:%2,4").arg(kDI8, kDO8));
    QCOMPARE(view->PartsForTests().SlaveModuleLVItemInd, int16_t(0));
    QCOMPARE(view->PartsForTests().SlaveModuleListView->currentItem(), view->Modules().Row(3));
    QVERIFY(!catalog->isVisibleTo(view));
    QVERIFY(Boxes().shown.isEmpty());
  }

  // The catalog list is sized to the GSD file's modules within the window:
  // every name whole, every row while the window has room for them; Escape
  // closes it without a choice.
  void catalogListFitsItsModulesAndEscapeClosesIt() {
    BusViewForm* view = ViewWithSlave();
    QVERIFY(view);
    Select(*view);
    QTreeWidget* catalog = ModulesCommandOnRow(*view, 3);
    QVERIFY(catalog->isVisibleTo(view));
    QCOMPARE(catalog->topLevelItemCount(), 8);
    QVERIFY(view->rect().contains(catalog->geometry()));
    const QRect shown = catalog->viewport()->rect();
    for (int row = 0; row < catalog->topLevelItemCount(); ++row) {
      const QRect item = catalog->visualItemRect(catalog->topLevelItem(row));
      QVERIFY2(shown.contains(item), qPrintable(QStringLiteral("row %1 not shown whole").arg(row + 1)));
      const int textWidth = catalog->fontMetrics().horizontalAdvance(catalog->topLevelItem(row)->text(0));
      QVERIFY2(textWidth <= shown.width(), qPrintable(catalog->topLevelItem(row)->text(0)));
    }

    catalog->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(catalog, Qt::Key_Escape);
    QVERIFY(!catalog->isVisibleTo(view));
    QCOMPARE(EngineModules(kSlave), QString());
  }

  // The catalog is the module list's chooser in place: a key it does not
  // know or a message box taking the focus leave it open with the focus; a
  // double click on a module adds it once and closes it; a click on another
  // control closes it without a choice.
  void catalogIsAChooserInPlace() {
    BusViewForm* view = ViewWithSlave();
    QVERIFY(view);
    QWidget* window = view->window();
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    Select(*view);
    int adds = 0;
    PbCore::Instance().SetResultOverride([&adds](const char* name) -> std::optional<int32_t> {
      if (QLatin1String(name) == QLatin1String("PBCORE_AddSlaveModule")) ++adds;
      return std::nullopt;
    });
    EditorCase c;
    c.open = [&] { return static_cast<QWidget*>(ModulesCommandOnRow(*view, 3)); };
    c.refusedKey = Qt::Key_Q;  // no module's name begins with it
    c.writes = [&adds] { return adds; };
    c.commit = [](QWidget* editor) {
      auto* catalog = static_cast<QTreeWidget*>(editor);
      const QPoint at = catalog->visualItemRect(catalog->topLevelItem(2)).center();
      QTest::mouseClick(catalog->viewport(), Qt::LeftButton, {}, at);
      QTest::mouseDClick(catalog->viewport(), Qt::LeftButton, {}, at);
    };
    RunEditorCase(c, Boxes());
    QTreeWidget* catalog = view->PartsForTests().ModulesLvAsTv;
    QVERIFY(!catalog->isVisibleTo(view));
    QCOMPARE(EngineModules(kSlave), QStringLiteral("-,-,-,") + kDO8);

    ModulesCommandOnRow(*view, 4);
    QVERIFY(HasEditorFocus(catalog));
    MsgBox(QStringLiteral("Another window in front."));
    QApplication::processEvents();
    QVERIFY(catalog->isVisibleTo(view));
    QVERIFY(HasEditorFocus(catalog));
    QTest::mouseClick(view->PartsForTests().SlaveModuleListView->viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    QApplication::processEvents();
    QVERIFY(!catalog->isVisibleTo(view));
    PbCore::Instance().SetResultOverride(nullptr);
    QCOMPARE(adds, 1);
  }

  // A refused module leaves the list and the catalog as they are.
  void refusedCatalogModule() {
    BusViewForm* view = ViewWithSlave();
    QVERIFY(view);
    Select(*view);
    view->SlaveModuleListView_MouseDown(1, 0, RowPoint(*view, 2).x(), RowPoint(*view, 2).y());
    view->ModuleLVPopUpMenuModules_Click();
    view->ModulesLvAsTv_ItemClick(1);
    PbCore::Instance().SetResultOverride([](const char* name) -> std::optional<int32_t> {
      if (QLatin1String(name) == QLatin1String("PBCORE_AddSlaveModule")) return -1;
      return std::nullopt;
    });
    view->ModulesLvAsTv_DblClick();
    PbCore::Instance().SetResultOverride(nullptr);
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text, Text("/Error/ErrAddSlaveModule"));
    QCOMPARE(Boxes().shown[0].style & 0xF0, int(MsgCritical));
    QCOMPARE(view->PartsForTests().SlaveModuleLVItemInd, int16_t(2));
    QCOMPARE(view->PartsForTests().ModulesLvAsTvItem, int16_t(1));
    QCOMPARE(Rows(*view), QStringLiteral("1,2,3,4,5,6,7,8"));
  }

  // A double click or Enter opens the module's properties offline and its
  // monitor in monitor mode, for the row's own slot.
  void openingTheModuleWindows() {
    OpenedWindows opened;
    opened.Install();
    BusViewForm* view = ViewWithSlave();
    QVERIFY(view);
    AddModule(kModularGsd, 3, 2);  // slot 2, row 2
    Select(*view);
    Click(*view, 2);
    view->SlaveModuleListView_DblClick();
    QVERIFY(!view->PartsForTests().SlaveModuleLVItem);
    // A free slot opens nothing.
    Click(*view, 1);
    view->SlaveModuleListView_DblClick();
    fx_->main->MonitorModify = true;
    view->PartsForTests().IsOnlineFlag = true;
    view->Modules().SelectRow(2);
    view->SlaveModuleListView_KeyDown(Stroke(Qt::Key_Return));
    view->Modules().SelectRow(2);
    view->SlaveModuleListView_KeyDown(Stroke(Qt::Key_Return, Qt::ControlModifier));
    // Monitor mode of another view: nothing.
    view->PartsForTests().IsOnlineFlag = false;
    Click(*view, 2);
    view->SlaveModuleListView_DblClick();
    QCOMPARE(opened.calls, QStringList({QStringLiteral("properties %1 row 2 at 3 in 1 1").arg(kDI16),
                                        QStringLiteral("monitor %1 slot 2 at 3 in 1").arg(kDI16),
                                        QStringLiteral("properties %1 row 2 at 3 in 1 0").arg(kDI16)}));
  }
};

QTEST_MAIN(BusViewModulesTest)
#include "test_busview_modules.moc"
