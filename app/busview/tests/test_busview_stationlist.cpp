// The station list of a bus view: its popup and keys, the popup's commands,
// and re-addressing, copying and adding stations by dragging onto its rows;
// a view made by File > New with a master and slaves from the demo catalog,
// against the engine.
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QStatusBar>
#include <QTreeWidget>

#include "BusViewTestHelpers.h"
#include "busview/StationEngine.h"
#include "busview/StationRows.h"
#include "dialogs/master/PropertyDPMaster.h"
#include "services/RowSelection.h"

namespace {

constexpr int16_t kShiftKey = 1;
constexpr int16_t kCtrl = 2;
constexpr int16_t kCtrlShift = 3;
constexpr int16_t kAlt = 4;

// What the property and monitor windows were asked to open.
struct OpenedWindows : StationWindowsRecord {
  void Install() {
    RecordSlaveProperties();
    StationWindowOpeners& w = StationWindows();
    w.slaveMonitor = [this](const QString& name, const QString& address, StationWindowView&, int32_t) {
      calls << QStringLiteral("monitor %1 %2").arg(address, name);
    };
    w.masterMonitor = [this](int32_t pbNo, int32_t address, int16_t index, StationWindowView&) {
      calls << QStringLiteral("memory %1 %2 %3").arg(pbNo).arg(address).arg(index);
    };
  }
};

// Makes the engine answer one call with a result of the test's choosing.
struct InjectedResult {
  InjectedResult(const char* call, int32_t result) {
    const QByteArray name(call);
    PbCore::Instance().SetResultOverride([name, result](const char* called) -> std::optional<int32_t> {
      if (name == called) return result;
      return std::nullopt;
    });
  }
  ~InjectedResult() { PbCore::Instance().SetResultOverride(nullptr); }
};

// The cells of a row, the record and the kind: "text|kind|name|vendor|comment|record|kind role".
QString RowText(const QTreeWidget* list, int address) {
  const QTreeWidgetItem* row = list->topLevelItem(address);
  QStringList cells;
  for (int c = 0; c <= 4; ++c) cells << row->text(c);
  cells << RowRecord(row) << QString::number(static_cast<int>(KindOfRow(row)));
  return cells.join(QLatin1Char('|'));
}

}  // namespace

class BusViewStationListTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BusViewFixture> fx_;
  QStringList shownPopups_;

  ScriptedMessageBoxes& Boxes() { return *fx_->fx->boxes; }

  // A view of master system 1: the master at address 1 (picture 1) and
  // slaves at 3, 4, 5 (pictures 2, 3, 4); the master is the active station,
  // so that the station list is shown.
  BusViewForm* ViewWithSlaves(int slaves = 3) {
    BusViewForm* view = FileNewViewWithStations(*fx_, slaves);
    if (view == nullptr) return nullptr;
    RecordShownPopups(*view, shownPopups_, qstrlen("MasterLVPopUpMenu"), true);
    view->NodeGlyph_GotFocus(1);
    return view;
  }

  // The middle of a row of the list in twips of the list, scrolled into view
  // first (below the top row, away from the scroll band).
  static QPointF RowPoint(BusViewForm& view, int address) {
    QTreeWidget* list = view.PartsForTests().MasterListView;
    view.LvwScrollToRow(list, std::max(1, address));
    const QRect r = list->visualItemRect(list->topLevelItem(address));
    const QPoint inList = list->viewport()->mapTo(list, r.center());
    return QPointF(inList) * kTwipsPerPixel;
  }

  // Drags the row of `from` and drops it on the row of `to` with the
  // modifiers given; the effect the list offered over the target.
  static int DragRow(BusViewForm& view, int from, int to, int16_t shift) {
    view.MasterListView_ItemClick(view.PartsForTests().MasterListView->topLevelItem(from));
    QMimeData data;
    int allowed = 3;
    view.MasterListView_OLEStartDrag(&data, &allowed);
    if (allowed == 0) return -1;
    const QPointF at = RowPoint(view, to);
    int effect = -1;
    view.MasterListView_OLEDragOver(data, &effect, shift, float(at.x()), float(at.y()));
    if (effect != 0) view.MasterListView_OLEDragDrop(data, shift, float(at.x()), float(at.y()));
    return effect;
  }

  // A right click on the row of an address; the popup shown, "" for none.
  QString RightClick(BusViewForm& view, int address) {
    shownPopups_.clear();
    const QPointF at = RowPoint(view, address);
    view.MasterListView_MouseDown(2, 0, float(at.x()), float(at.y()));
    view.MasterListView_MouseUp(2, 0, float(at.x()), float(at.y()));
    return shownPopups_.isEmpty() ? QString() : shownPopups_.last();
  }

 private slots:
  void init() {
    fx_ = std::make_unique<BusViewFixture>();
    QVERIFY(fx_->Ready());
    fx_->main->Sel_ArrangeIcons = true;
    shownPopups_.clear();
  }
  void cleanup() {
    fx_->main->MonitorModify = false;
    PbCore::Instance().SetResultOverride(nullptr);
    fx_.reset();
  }

  void stationTitleKeepsTheNameShareOfItsAddress_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("title");
    QTest::newRow("5") << 5 << "(5) Tempera";
    QTest::newRow("42") << 42 << "(42) Temper";
    QTest::newRow("100") << 100 << "(100) Temper";
    QTest::newRow("101") << 101 << "(101) Tempe";
  }
  void stationTitleKeepsTheNameShareOfItsAddress() {
    QFETCH(int, address);
    QFETCH(QString, title);
    QCOMPARE(StationTitle(address, QStringLiteral("Temperature")), title);
    QCOMPARE(StationTitle(address, QStringLiteral("T")), QStringLiteral("(%1) T").arg(address));
  }

  void dragTextsAreCheckedFieldByField_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("slave") << "DeviceMove@ZEP0B10.GSD@IO station 3@1" << true;
    QTest::newRow("master") << "MasterMove@ZEPF0A1C.GSD@Ferrix@16" << true;
    QTest::newRow("name with @") << "DeviceMove@ZEP0B10.GSD@a@b@1" << true;
    QTest::newRow("three fields") << "DeviceMove@ZEP0B10.GSD@1" << false;
    QTest::newRow("other kind") << "Device@ZEP0B10.GSD@x@1" << false;
    QTest::newRow("path as file") << "DeviceMove@../x.gsd@x@1" << false;
    QTest::newRow("empty file") << "DeviceMove@@x@1" << false;
    QTest::newRow("view 0") << "DeviceMove@ZEP0B10.GSD@x@0" << false;
    QTest::newRow("view 17") << "DeviceMove@ZEP0B10.GSD@x@17" << false;
    QTest::newRow("leading zero") << "DeviceMove@ZEP0B10.GSD@x@01" << false;
    QTest::newRow("trailing text") << "DeviceMove@ZEP0B10.GSD@x@1x" << false;
  }
  void dragTextsAreCheckedFieldByField() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const std::optional<StationDragText> drag = StationDragText::Parse(text);
    QCOMPARE(drag.has_value(), valid);
    if (valid) QCOMPARE(drag->Join(), text);
  }

  void dragEffectAndDropAction_data() {
    QTest::addColumn<bool>("master");
    QTest::addColumn<int>("shift");
    QTest::addColumn<int>("effect");      // shown over a free row
    QTest::addColumn<QString>("engine");  // addresses after the drop
    // The master always moves; a slave is copied with Ctrl alone and moved
    // otherwise, and the cursor shows what the drop does.
    QTest::newRow("master, no key") << true << 0 << 2 << "12@3@4@5";
    QTest::newRow("master, Shift") << true << int(kShiftKey) << 2 << "12@3@4@5";
    QTest::newRow("master, Ctrl") << true << int(kCtrl) << 2 << "12@3@4@5";
    QTest::newRow("master, Ctrl+Shift") << true << int(kCtrlShift) << 2 << "12@3@4@5";
    QTest::newRow("master, Alt") << true << int(kAlt) << 2 << "12@3@4@5";
    QTest::newRow("slave, no key") << false << 0 << 2 << "1@3@4@12";
    QTest::newRow("slave, Shift") << false << int(kShiftKey) << 2 << "1@3@4@12";
    QTest::newRow("slave, Ctrl+Shift") << false << int(kCtrlShift) << 2 << "1@3@4@12";
    QTest::newRow("slave, Alt") << false << int(kAlt) << 2 << "1@3@4@12";
    QTest::newRow("slave, Ctrl") << false << int(kCtrl) << 1 << "1@3@4@5@12";
  }
  void dragEffectAndDropAction() {
    QFETCH(bool, master);
    QFETCH(int, shift);
    QFETCH(int, effect);
    QFETCH(QString, engine);
    BusViewForm* view = ViewWithSlaves();
    QVERIFY(view);
    QCOMPARE(DragRow(*view, master ? 1 : 5, 12, static_cast<int16_t>(shift)), effect);
    QCOMPARE(EngineAddresses(1), engine);
    QCOMPARE(Boxes().shown.size(), 0);
  }

  void startingADragNamesTheStationAndItsView() {
    BusViewForm* view = ViewWithSlaves(1);
    QVERIFY(view);
    const auto start = [view](int address) {
      view->MasterListView_ItemClick(view->PartsForTests().MasterListView->topLevelItem(address));
      auto data = std::make_shared<QMimeData>();
      int allowed = 3;
      view->MasterListView_OLEStartDrag(data.get(), &allowed);
      return std::make_pair(data, allowed);
    };
    auto [slave, slaveAllowed] = start(3);
    QCOMPARE(slaveAllowed, 3);
    QCOMPARE(slave->text(), QStringLiteral("DeviceMove@ZEP0B10.GSD@ZIO 16DI/16DO compact@1"));
    QCOMPARE(QString::fromUtf8(slave->data(QString::fromLatin1(StationDragText::kMimeType))), slave->text());
    // The text names the dragged station; the selection stays on the master,
    // whose station list the drag started from.
    QCOMPARE(view->PartsForTests().ActiveIndex, view->PartsForTests().MasterIndex);
    auto [master, masterAllowed] = start(1);
    QVERIFY(master->text().startsWith(QStringLiteral("MasterMove@ZEPF0A1C.GSD@")));
    QVERIFY(master->text().endsWith(QStringLiteral("@1")));
    // A free row, and any row in monitor mode, gives no drag.
    QCOMPARE(start(7).second, 0);
    fx_->main->MonitorModify = true;
    QCOMPARE(start(3).second, 0);
  }

  void movingASlaveReaddressesItInEngineAndGraphic() {
    BusViewForm* view = ViewWithSlaves();
    QVERIFY(view);
    fx_->SetStatus(0x1FF);
    const QString movedRow = RowText(view->PartsForTests().MasterListView, 5);
    QCOMPARE(movedRow.section(QLatin1Char('|'), 5), QStringLiteral("4|2"));

    QCOMPARE(DragRow(*view, 5, 12, 0), 2);
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@4@12"));
    QCOMPARE(RowText(view->PartsForTests().MasterListView, 12), QStringLiteral("12") + movedRow.mid(1));
    QCOMPARE(RowText(view->PartsForTests().MasterListView, 5), QStringLiteral("5||||||0"));
    QVERIFY(view->PartsForTests().MasterListView->topLevelItem(12)->isSelected());
    // The vacated row stays the current one.
    QCOMPARE(view->PartsForTests().MasterLVItem, view->PartsForTests().MasterListView->topLevelItem(5));
    const StationPicture* picture = view->Picture(4);
    QCOMPARE(picture->tag->address, 12);
    QCOMPARE(view->ProfibusLine(4)->Tag.address, 12);
    QCOMPARE(TitleOf(*view, 4), QStringLiteral("(12) ZIO 16"));
    QCOMPARE(picture->toolTip, QStringLiteral("(12) ZIO 16DI/16DO compact"));
    QCOMPARE(fx_->fx->Status(), uint32_t((0x1FF & 0x1B) | 0x9));
    // The engine's current slave is the moved one.
    PbCore& core = PbCore::Instance();
    QCOMPARE(core.PBCORE_GetSetSlaveProperty(SLAVE_NAME, PBCORE_PROPERTY_GET, QString(100, QLatin1Char(' '))), 1);
    QCOMPARE(core.TransferText(), QStringLiteral("ZIO 16DI/16DO compact"));

    // Dropped on an occupied row (its own included) nothing moves, but the
    // drop still counts as an edit.
    fx_->SetStatus(0);
    QCOMPARE(DragRow(*view, 12, 3, 0), 2);
    QCOMPARE(DragRow(*view, 12, 12, 0), 2);
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@4@12"));
    QCOMPARE(fx_->fx->Status(), uint32_t(9));
  }

  // A second master system on the same bus holds address 20: moving the
  // master or a slave there is refused with one note, whatever its box
  // answers, and nothing moves.
  void movingOntoAnAddressOfAnotherSystemIsRefused_data() {
    QTest::addColumn<int>("row");  // the station dragged
    QTest::addColumn<int>("answer");
    QTest::newRow("master, OK") << 1 << int(MsgAnsOk);
    QTest::newRow("master, Cancel") << 1 << int(MsgAnsCancel);
    QTest::newRow("slave, OK") << 3 << int(MsgAnsOk);
    QTest::newRow("slave, Cancel") << 3 << int(MsgAnsCancel);
  }
  void movingOntoAnAddressOfAnotherSystemIsRefused() {
    QFETCH(int, row);
    QFETCH(int, answer);
    BusViewForm* view = ViewWithSlaves(1);
    QVERIFY(view);
    BusViewFixture::AddMasterSystem(2, 2, {20});
    QCOMPARE(
        PbCore::Instance().PBCORE_GetSetMasterProperty(2, PBMASTER_PROFILE, PBCORE_PROPERTY_SET, QStringLiteral("2")),
        1);
    fx_->SetStatus(0);
    const QString draggedRow = RowText(view->PartsForTests().MasterListView, row);
    const int pictureIndex = row == 1 ? view->PartsForTests().MasterIndex : 2;
    Boxes().answers = {answer};

    QCOMPARE(DragRow(*view, row, 20, 0), 2);
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text, Text("/Error/ErrMultipleNodeAddress2"));
    QCOMPARE(Boxes().shown[0].title, Text("/Error/Information"));
    QCOMPARE(Boxes().shown[0].style, int(MsgInformation));
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3"));
    QCOMPARE(view->PartsForTests().MasterBusAddr, 1);
    QCOMPARE(RowText(view->PartsForTests().MasterListView, row), draggedRow);
    QVERIFY(RowIsFree(view->PartsForTests().MasterListView->topLevelItem(20)));
    QCOMPARE(view->Picture(pictureIndex)->tag->address, row);
    QCOMPARE(fx_->fx->Status(), uint32_t(0));
  }

  void foreignAndMalformedDropsChangeNothing_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("effect");
    QTest::newRow("another view's slave") << "DeviceMove@ZEP0B10.GSD@x@2" << 0;
    QTest::newRow("view number with a sign") << "DeviceMove@ZEP0B10.GSD@x@+1" << 0;
    QTest::newRow("file with a path") << "DeviceMove@/tmp/ZEP0B10.GSD@x@1" << 0;
    QTest::newRow("a master while the view has one") << kMasterText << 0;
    QTest::newRow("catalog device without a name") << "Device@ZEP0B10.GSD" << 0;
    QTest::newRow("module") << "Module@ZEP0B10.GSD@1" << 0;
    QTest::newRow("module move") << "ModuleMove@1" << 0;
  }
  void foreignAndMalformedDropsChangeNothing() {
    QFETCH(QString, text);
    QFETCH(int, effect);
    BusViewForm* view = ViewWithSlaves();
    QVERIFY(view);
    view->MasterListView_ItemClick(view->PartsForTests().MasterListView->topLevelItem(5));
    QMimeData data;
    data.setText(text);
    const QPointF at = RowPoint(*view, 12);
    int shown = -1;
    view->MasterListView_OLEDragOver(data, &shown, 0, float(at.x()), float(at.y()));
    QCOMPARE(shown, effect);
    // A drop that arrives all the same changes nothing in the project.
    view->MasterListView_OLEDragDrop(data, 0, float(at.x()), float(at.y()));
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@4@5"));
    QVERIFY(RowIsFree(view->PartsForTests().MasterListView->topLevelItem(12)));
    QCOMPARE(view->NumberOfSlaves(), int16_t(3));
  }

  void ownFormatIsTakenBeforeTheText() {
    BusViewForm* view = ViewWithSlaves();
    QVERIFY(view);
    view->MasterListView_ItemClick(view->PartsForTests().MasterListView->topLevelItem(4));
    QMimeData data;
    // Another program's text beside ours; and ours alone.
    data.setText(QStringLiteral("hello"));
    data.setData(QString::fromLatin1(StationDragText::kMimeType), QByteArray("DeviceMove@ZEP0B10.GSD@x@1"));
    const QPointF at = RowPoint(*view, 30);
    int effect = -1;
    view->MasterListView_OLEDragOver(data, &effect, 0, float(at.x()), float(at.y()));
    QCOMPARE(effect, 2);
    view->MasterListView_OLEDragDrop(data, 0, float(at.x()), float(at.y()));
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@5@30"));
    // A text the list does not know keeps the effect offered before.
    QMimeData foreign;
    foreign.setText(QStringLiteral("hello"));
    effect = 7;
    view->MasterListView_OLEDragOver(foreign, &effect, 0, float(at.x()), float(at.y()));
    QCOMPARE(effect, 7);
  }

  void failedSlaveSelectionStopsTheCommand() {
    OpenedWindows opened;
    opened.Install();
    BusViewForm* view = ViewWithSlaves();
    QVERIFY(view);
    fx_->SetStatus(0);
    view->MasterListView_ItemClick(view->PartsForTests().MasterListView->topLevelItem(4));
    QMimeData data;
    int allowed = 3;
    view->MasterListView_OLEStartDrag(&data, &allowed);
    const QPointF at = RowPoint(*view, 12);
    {
      InjectedResult failed("PBCORE_SetActiveSlave", -5);
      view->MasterListView_OLEDragDrop(data, 0, float(at.x()), float(at.y()));
      view->MasterListView_ItemClick(view->PartsForTests().MasterListView->topLevelItem(4));
      view->MasterListView_DblClick();
      view->MasterLVPopUpMenuDelete_Click();
    }
    QCOMPARE(Boxes().shown.size(), 3);
    for (const MessageBoxRequest& box : Boxes().shown) {
      QCOMPARE(box.text, Text("/Error/ErrSetActiveSlave"));
      QCOMPARE(box.style, MsgExclamation + MsgOkOnly);
    }
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@4@5"));
    QVERIFY(!RowIsFree(view->PartsForTests().MasterListView->topLevelItem(4)));
    QVERIFY(RowIsFree(view->PartsForTests().MasterListView->topLevelItem(12)));
    QVERIFY(opened.calls.isEmpty());
    QCOMPARE(fx_->fx->Status(), uint32_t(0));
  }

  void deleteEmptiesTheRowOnlyOnceTheStationIsGone() {
    BusViewForm* view = ViewWithSlaves();
    QVERIFY(view);
    QTreeWidget* list = view->PartsForTests().MasterListView;
    view->PartsForTests().MasterLVCutCopyItem = list->topLevelItem(40);
    view->MasterListView_ItemClick(list->topLevelItem(4));
    const QString before = RowText(list, 4);
    {
      InjectedResult refused("PBCORE_RemSlave", -3);
      view->MasterLVPopUpMenuDelete_Click();
    }
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@4@5"));
    QCOMPARE(RowText(list, 4), before);
    QCOMPARE(view->PartsForTests().MasterLVCutCopyItem, list->topLevelItem(40));

    fx_->SetStatus(0);
    view->MasterLVPopUpMenuDelete_Click();
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@5"));
    QCOMPARE(RowText(list, 4), QStringLiteral("4||||||0"));
    // The list's Paste stays for the station marked on another row.
    QCOMPARE(view->PartsForTests().MasterLVCutCopyItem, list->topLevelItem(40));
    QCOMPARE(view->NumberOfSlaves(), int16_t(2));
    QCOMPARE(fx_->fx->Status(), uint32_t(9));

    // The master goes only when no slave is left.
    view->MasterListView_ItemClick(list->topLevelItem(1));
    view->MasterLVPopUpMenuDelete_Click();
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@5"));
    for (int address : {3, 5}) {
      view->MasterListView_ItemClick(list->topLevelItem(address));
      view->MasterLVPopUpMenuDelete_Click();
    }
    view->MasterListView_ItemClick(list->topLevelItem(1));
    view->MasterLVPopUpMenuDelete_Click();
    QCOMPARE(view->PartsForTests().NumberOfMaster, uint8_t(0));
    QVERIFY(RowIsFree(list->topLevelItem(1)));
    // Only the refused delete was reported.
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text, Text("/Error/ErrDeleteSlave"));
  }

  void popupItemsFollowTheRowAndTheMode() {
    BusViewForm* view = ViewWithSlaves(2);
    QVERIFY(view);
    QCOMPARE(RightClick(*view, 1), QStringLiteral("ObjectProperty"));
    QCOMPARE(RightClick(*view, 3), QStringLiteral("Cut Copy - Delete - ObjectProperty"));
    QCOMPARE(view->PartsForTests().MasterLVItem, view->PartsForTests().MasterListView->topLevelItem(3));
    // An empty row offers Paste alone, and only while a row is marked.
    QCOMPARE(RightClick(*view, 9), QString());
    view->PartsForTests().MasterLVCutCopyItem = view->PartsForTests().MasterListView->topLevelItem(3);
    QCOMPARE(RightClick(*view, 9), QStringLiteral("Paste"));
    QCOMPARE(view->PartsForTests().PastePosY, float(RowPoint(*view, 9).y()));

    // Monitor mode: properties and online properties of stations only.
    // A slave's properties open read-only in the view that is online; in
    // another view the entry has nothing to do.
    fx_->main->MonitorModify = true;
    view->PartsForTests().IsOnlineFlag = true;
    QCOMPARE(RightClick(*view, 3), QStringLiteral("ObjectProperty OnlineProperty"));
    QCOMPARE(RightClick(*view, 9), QString());
    view->PartsForTests().IsOnlineFlag = false;
    QCOMPARE(RightClick(*view, 3), QStringLiteral("ObjectProperty(off) OnlineProperty"));
    QCOMPARE(RightClick(*view, 1), QStringLiteral("ObjectProperty OnlineProperty"));
    fx_->main->MonitorModify = false;

    // Without slaves the master can be deleted.
    for (int address : {3, 4}) {
      view->MasterListView_ItemClick(view->PartsForTests().MasterListView->topLevelItem(address));
      view->MasterLVPopUpMenuDelete_Click();
    }
    QCOMPARE(RightClick(*view, 1), QStringLiteral("Delete - ObjectProperty"));
  }

  void masterRowIsKnownWhateverLanguageItsKindIsIn() {
    OpenedWindows opened;
    opened.Install();
    BusViewForm* view = ViewWithSlaves(1);
    QVERIFY(view);
    // The kind cells as another language wrote them: the master's row reads
    // like a slave's, a slave's like the master's.
    view->PartsForTests().MasterListView->topLevelItem(1)->setText(1, Text("/Slave"));
    view->PartsForTests().MasterListView->topLevelItem(3)->setText(1, Text("/Master"));
    QCOMPARE(RightClick(*view, 1), QStringLiteral("ObjectProperty"));
    view->MasterListView_ItemClick(view->PartsForTests().MasterListView->topLevelItem(3));
    view->MasterListView_DblClick();
    QCOMPARE(opened.calls, QStringList{QStringLiteral("slave 2 3 ZEP0B10.GSD 1")});
    view->MasterLVPopUpMenuDelete_Click();
    QCOMPARE(EngineAddresses(1), QStringLiteral("1"));
  }

  void propertiesOpenForTheRowsStation_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<bool>("monitor");
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("expected");
    QTest::newRow("slave offline") << 4 << false << false << "slave 3 4 ZEP0B10.GSD 1";
    QTest::newRow("slave, this view online") << 4 << true << true << "slave 3 4 ZEP0B10.GSD 0";
    QTest::newRow("slave, another view online") << 4 << true << false << "";
    QTest::newRow("free row") << 9 << false << false << "";
  }
  void propertiesOpenForTheRowsStation() {
    QFETCH(int, address);
    QFETCH(bool, monitor);
    QFETCH(bool, online);
    QFETCH(QString, expected);
    OpenedWindows opened;
    opened.Install();
    BusViewForm* view = ViewWithSlaves();
    QVERIFY(view);
    fx_->main->MonitorModify = monitor;
    view->PartsForTests().IsOnlineFlag = online;
    view->MasterListView_ItemClick(view->PartsForTests().MasterListView->topLevelItem(address));
    view->MasterLVPopUpMenuObjectProperty_Click();
    QCOMPARE(opened.calls.join(QLatin1Char(';')), expected);
  }

  void onlinePropertiesOpenTheMonitors() {
    OpenedWindows opened;
    opened.Install();
    BusViewForm* view = ViewWithSlaves(1);
    QVERIFY(view);
    view->MasterListView_ItemClick(view->PartsForTests().MasterListView->topLevelItem(3));
    view->MasterLVPopUpMenuOnlineProperty_Click();  // offline: nothing
    fx_->main->MonitorModify = true;
    view->MasterLVPopUpMenuOnlineProperty_Click();
    view->MasterListView_ItemClick(view->PartsForTests().MasterListView->topLevelItem(1));
    view->MasterLVPopUpMenuOnlineProperty_Click();
    QCOMPARE(opened.calls,
             (QStringList{QStringLiteral("monitor 3 ZIO 16DI/16DO compact"), QStringLiteral("memory 1 1 1")}));
    QCOMPARE(fx_->main->StatusBar->currentMessage(), QStringLiteral("Generating Live List..."));
  }

  void keysActOnTheSelectedRow() {
    OpenedWindows opened;
    opened.Install();
    BusViewForm* view = ViewWithSlaves();
    QVERIFY(view);
    QTreeWidget* list = view->PartsForTests().MasterListView;
    // Enter without a selection does nothing; on a slave's row it opens its
    // properties.
    list->clearSelection();
    view->MasterListView_KeyDown(Stroke(Qt::Key_Return));
    QVERIFY(opened.calls.isEmpty());
    list->topLevelItem(4)->setSelected(true);
    view->MasterListView_KeyDown(Stroke(Qt::Key_Return));
    QCOMPARE(opened.calls, QStringList{QStringLiteral("slave 3 4 ZEP0B10.GSD 1")});

    // Delete removes the selected row's station; the master stays active with
    // the list in view, and the pictures' mark is gone.
    view->PartsForTests().CutCopySlaveIndex = 2;
    view->MasterListView_KeyDown(Stroke(Qt::Key_Delete));
    view->MasterListView_KeyUp(Stroke(Qt::Key_Delete));
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@5"));
    QCOMPARE(view->PartsForTests().CutCopySlaveIndex, int16_t(0));
    QCOMPARE(view->PartsForTests().ActiveIndex, view->PartsForTests().MasterIndex);
    QVERIFY(view->PartsForTests().SetMaster);
    QVERIFY(!list->isHidden());

    // Ctrl+D steps to the next station on the canvas.
    view->PartsForTests().OldIndex = 0;
    view->NodeGlyph_GotFocus(1);
    view->MasterListView_KeyDown(Stroke(Qt::Key_D, Qt::ControlModifier));
    QCOMPARE(view->PartsForTests().ActiveIndex, int16_t(2));
    QVERIFY(!view->PartsForTests().SetMaster);
  }

  // Selecting the master (Ctrl+D wrapping round, a click on its picture)
  // puts the list on the master's row, the one Enter then opens; while the
  // master stays selected, the list keeps the row the user moved to.
  void listShowsTheRowOfTheStationJustSelected() {
    BusViewForm* view = ViewWithSlaves();
    QVERIFY(view);
    QTreeWidget* list = view->PartsForTests().MasterListView;
    const auto shown = [list] {
      QStringList selected;
      for (const QTreeWidgetItem* row : list->selectedItems()) selected << row->text(0);
      return selected.join(QLatin1Char(',')) + QLatin1Char('/') +
             (list->currentItem() ? list->currentItem()->text(0) : QString());
    };
    view->NodeGlyph_GotFocus(4);
    QCOMPARE(shown(), QStringLiteral("5/5"));
    view->InnerProfibusFrame_KeyUp(Stroke(Qt::Key_D, Qt::ControlModifier));
    QCOMPARE(view->PartsForTests().ActiveIndex, view->PartsForTests().MasterIndex);
    QVERIFY(!list->isHidden());
    QCOMPARE(shown(), QStringLiteral("1/1"));

    list->setCurrentItem(list->topLevelItem(4));
    view->MasterListView_ItemClick(list->topLevelItem(4));
    view->MasterListView_KeyUp(Stroke(Qt::Key_Down));
    QCOMPARE(view->PartsForTests().ActiveIndex, view->PartsForTests().MasterIndex);
    QCOMPARE(shown(), QStringLiteral("4/4"));

    view->NodeGlyph_Click(3);
    QCOMPARE(shown(), QStringLiteral("4/4"));
    view->NodeGlyph_Click(2);
    QCOMPARE(shown(), QStringLiteral("3/3"));
    view->NodeGlyph_Click(1);
    QCOMPARE(shown(), QStringLiteral("1/1"));
  }

  // After a command that moves or empties a station's row, the list
  // highlights the selected station's row (the master's, none once the
  // master is gone); after a paste, the row below the pasted station, where
  // the next paste goes. The popup's commands run as the user picks them,
  // inside the right click's release.
  void theHighlightedRowFollowsTheCommand_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("highlighted");  // selected rows / current row
    QTest::newRow("master moved in its dialog, then its picture clicked") << "move master"
                                                                          << "2/2";
    QTest::newRow("popup paste on an empty row") << "paste"
                                                 << "21/21";
    QTest::newRow("popup cut") << "cut"
                               << "1/1";
    QTest::newRow("master deleted") << "delete master"
                                    << "/";
  }
  void theHighlightedRowFollowsTheCommand() {
    QFETCH(QString, command);
    QFETCH(QString, highlighted);
    BusViewForm* view = ViewWithSlaves(command == QLatin1String("delete master") ? 0 : 3);
    QVERIFY(view);
    BusViewParts& parts = view->PartsForTests();
    QTreeWidget* list = parts.MasterListView;
    const auto shown = [list] {
      QStringList selected;
      for (const QTreeWidgetItem* row : list->selectedItems()) selected << row->text(0);
      return selected.join(QLatin1Char(',')) + QLatin1Char('/') +
             (list->currentItem() ? list->currentItem()->text(0) : QString());
    };
    // A right click on a row whose popup the user answers with `pick`.
    const auto pickOnRow = [view, list](int address, void (BusViewForm::*pick)()) {
      view->PopupShower = [view, pick](QMenu*) { (view->*pick)(); };
      list->scrollToItem(list->topLevelItem(address));
      const QPoint at = list->visualItemRect(list->topLevelItem(address)).center();
      QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, at);
    };

    if (command == QLatin1String("move master")) {
      int opened = 0;
      QTimer answer;
      connect(&answer, &QTimer::timeout, [&opened] {
        auto* dialog = qobject_cast<PropertyDPMaster*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) return;
        ++opened;
        for (int row = 0; row < dialog->lstMasterAddr->count(); ++row) {
          if (dialog->lstMasterAddr->item(row)->data(Qt::UserRole).toInt() == 2) SelectRow(dialog->lstMasterAddr, row);
        }
        dialog->cmdOK->click();
      });
      answer.start(5);
      view->ProfibusPicPopUpObjectProperty_Click();
      answer.stop();
      QCOMPARE(opened, 1);
      QCOMPARE(EngineAddresses(1), QStringLiteral("2@3@4@5"));
      QCOMPARE(shown(), QStringLiteral("2/2"));
      // The user moves about the list; a click on the master's picture
      // brings the list back to the master's row.
      view->MasterListView_ItemClick(list->topLevelItem(5));
      SelectRow(list, list->topLevelItem(5));
      view->NodeGlyph_Click(parts.MasterIndex);
    } else if (command == QLatin1String("paste")) {
      pickOnRow(4, &BusViewForm::MasterLVPopUpMenuCopy_Click);
      pickOnRow(20, &BusViewForm::MasterLVPopUpMenuPaste_Click);
      QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@4@5@20"));
      QCOMPARE(parts.MasterLVItem, list->topLevelItem(21));
      // An empty row is highlighted: the master is the selected station, as
      // on any row the user moves to.
      QCOMPARE(AddressOf(*view, parts.ActiveIndex), 1);
    } else if (command == QLatin1String("cut")) {
      pickOnRow(4, &BusViewForm::MasterLVPopUpMenuCut_Click);
      QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@5"));
    } else {
      pickOnRow(1, &BusViewForm::MasterLVPopUpMenuDelete_Click);
      QCOMPARE(parts.MasterIndex, int16_t(0));
      QVERIFY(RowIsFree(list->topLevelItem(1)));
    }
    QCOMPARE(shown(), highlighted);
    QCOMPARE(list->selectedItems().size(), highlighted == QLatin1String("/") ? 0 : 1);
  }

  void copyingASlaveByDraggingPastesItAtTheRow() {
    BusViewForm* view = ViewWithSlaves();
    QVERIFY(view);
    fx_->SetStatus(0);
    const QString copied = RowText(view->PartsForTests().MasterListView, 4);
    QCOMPARE(DragRow(*view, 4, 30, kCtrl), 1);
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@4@5@30"));
    QCOMPARE(view->NumberOfSlaves(), int16_t(4));
    const QString pasted = RowText(view->PartsForTests().MasterListView, 30);
    // Kind, name and vendor of the copy; its own picture.
    QCOMPARE(pasted.section(QLatin1Char('|'), 1, 3), copied.section(QLatin1Char('|'), 1, 3));
    QCOMPARE(RowPictureIndex(view->PartsForTests().MasterListView->topLevelItem(30)), view->PartsForTests().PicIndex);
    QCOMPARE(view->Picture(view->PartsForTests().PicIndex)->tag->address, 30);
    QCOMPARE(RowText(view->PartsForTests().MasterListView, 4), copied);
    QVERIFY(!view->PartsForTests().MasterListView->isHidden());
    QCOMPARE(fx_->fx->Status(), uint32_t(9));
    // At the slave limit the copy is refused and the count stays.
    view->PartsForTests().MaxSlaves = 4;
    QCOMPARE(DragRow(*view, 4, 31, kCtrl), 1);
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text, Text("/Error/ErrMaxSlave"));
    QCOMPARE(view->NumberOfSlaves(), int16_t(4));
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@4@5@30"));
  }

  void copyAndPasteFillConsecutiveRows() {
    BusViewForm* view = ViewWithSlaves();
    QVERIFY(view);
    QTreeWidget* list = view->PartsForTests().MasterListView;
    view->MasterListView_ItemClick(list->topLevelItem(4));
    view->MasterLVPopUpMenuCopy_Click();
    QCOMPARE(view->PartsForTests().MasterLVCutCopyItem, list->topLevelItem(4));
    QCOMPARE(RightClick(*view, 20), QStringLiteral("Paste"));
    view->MasterLVPopUpMenuPaste_Click();
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@4@5@20"));
    QCOMPARE(RowText(list, 20).section(QLatin1Char('|'), 1, 3), RowText(list, 4).section(QLatin1Char('|'), 1, 3));
    // The row below is the current one: the next paste fills the following
    // address without another click.
    QCOMPARE(view->PartsForTests().MasterLVItem, list->topLevelItem(21));
    QCOMPARE(list->currentItem(), list->topLevelItem(21));
    QCOMPARE(view->PartsForTests().MasterLVCutCopyItem, list->topLevelItem(20));
    view->MasterLVPopUpMenuPaste_Click();
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@4@5@20@21"));
    QCOMPARE(view->NumberOfSlaves(), int16_t(5));
    QCOMPARE(list->currentItem(), list->topLevelItem(22));
    // On an occupied row the paste takes the next free address below it, as
    // on the graphic; at the limit the message.
    view->MasterListView_ItemClick(list->topLevelItem(3));
    view->MasterLVPopUpMenuPaste_Click();
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@4@5@20@21@6"));
    QCOMPARE(list->currentItem(), list->topLevelItem(7));
    view->PartsForTests().MaxSlaves = 6;
    view->MasterListView_ItemClick(list->topLevelItem(60));
    view->MasterLVPopUpMenuPaste_Click();
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text, Text("/Error/ErrMaxSlave"));
    QCOMPARE(Boxes().shown[0].style, MsgCritical + MsgOkOnly);
    QCOMPARE(view->NumberOfSlaves(), int16_t(6));
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@4@5@20@21@6"));
    // A paste into the last row (address 125) stays on that row: it remains
    // the list's current row and the row the popup menu acts on.
    view->PartsForTests().MaxSlaves = 125;
    view->MasterListView_ItemClick(list->topLevelItem(125));
    view->MasterLVPopUpMenuPaste_Click();
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@4@5@20@21@6@125"));
    QCOMPARE(view->PartsForTests().MasterLVItem, list->topLevelItem(125));
    QCOMPARE(list->currentItem(), list->topLevelItem(125));
    // The master is not copied.
    view->PartsForTests().MasterLVCutCopyItem = nullptr;
    view->MasterListView_ItemClick(list->topLevelItem(1));
    view->MasterLVPopUpMenuCopy_Click();
    QVERIFY(view->PartsForTests().MasterLVCutCopyItem == nullptr);
  }

  void cutWithTheKeysAndPasteMovesTheStation() {
    BusViewForm* view = ViewWithSlaves();
    QVERIFY(view);
    QTreeWidget* list = view->PartsForTests().MasterListView;
    const QString cut = RowText(list, 4);
    list->clearSelection();
    list->topLevelItem(4)->setSelected(true);
    view->MasterListView_KeyDown(Stroke(Qt::Key_X, Qt::ControlModifier));
    view->MasterListView_KeyUp(Stroke(Qt::Key_X, Qt::ControlModifier));
    view->MasterListView_KeyUp(Stroke(Qt::Key_Control));  // Ctrl itself comes up after X
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@5"));
    QVERIFY(RowIsFree(list->topLevelItem(4)));
    QVERIFY(view->Picture(3)->box.Widget()->isHidden());
    QCOMPARE(view->PartsForTests().MasterLVCutCopyItem, list->topLevelItem(4));
    QCOMPARE(view->PartsForTests().CutCopySlaveIndex, int16_t(3));  // the cut mark stays

    list->clearSelection();
    list->topLevelItem(40)->setSelected(true);
    view->MasterListView_KeyDown(Stroke(Qt::Key_V, Qt::ControlModifier));
    view->MasterListView_KeyUp(Stroke(Qt::Key_V, Qt::ControlModifier));
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@5@40"));
    QCOMPARE(RowText(list, 40).section(QLatin1Char('|'), 1, 4), cut.section(QLatin1Char('|'), 1, 4));
    // The cut station's hidden picture is gone with the paste.
    QVERIFY(view->Picture(3) == nullptr);
    QCOMPARE(view->PartsForTests().CutCopySlaveIndex, int16_t(0));
    QCOMPARE(view->NumberOfSlaves(), int16_t(3));
    // The list stays in view on the row below, where the next paste goes,
    // with the master selected as on any empty row the user moves to.
    QCOMPARE(AddressOf(*view, view->PartsForTests().ActiveIndex), 1);
    QVERIFY(!list->isHidden());
    QCOMPARE(list->currentItem(), list->topLevelItem(41));
    QCOMPARE(list->selectedItems(), QList<QTreeWidgetItem*>{list->topLevelItem(41)});
    // A delete drops the list's mark: no paste is offered any more.
    view->MasterListView_ItemClick(list->topLevelItem(40));
    view->MasterLVPopUpMenuDelete_Click();
    QCOMPARE(RightClick(*view, 41), QString());
  }

  void keysFromTheKeyboardReachTheCommands() {
    BusViewForm* view = ViewWithSlaves();
    QVERIFY(view);
    QTreeWidget* list = view->PartsForTests().MasterListView;
    // The list's own key events, as the keyboard sends them: Ctrl+C on a
    // slave's row, Ctrl+V on a free row, Delete on the pasted one.
    list->setCurrentItem(list->topLevelItem(4));
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(view->PartsForTests().MasterLVCutCopyItem, list->topLevelItem(4));
    list->setCurrentItem(list->topLevelItem(20));
    QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@4@5@20"));
    QCOMPARE(list->currentItem(), list->topLevelItem(21));
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(list->currentItem(), list->topLevelItem(20));
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@4@5"));
    QVERIFY(RowIsFree(list->topLevelItem(20)));
  }

  // Ctrl+V again pastes again, at the next address, and the highlighted row
  // and the selected station never part; a cut station keeps its Paste
  // through the delete of another row.
  void repeatedPastesWithTheKeysFillConsecutiveAddresses() {
    BusViewForm* view = ViewWithSlaves(1);
    QVERIFY(view);
    QTreeWidget* list = view->PartsForTests().MasterListView;
    const auto highlighted = [list] {
      QStringList rows;
      for (const QTreeWidgetItem* row : list->selectedItems()) rows << row->text(0);
      return rows.join(QLatin1Char(',')) + QLatin1Char('/') + list->currentItem()->text(0);
    };
    view->NodeGlyph_Click(view->PartsForTests().MasterIndex);
    list->setFocus();
    list->setCurrentItem(list->topLevelItem(3));
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    list->setCurrentItem(list->topLevelItem(5));
    QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@5"));
    QCOMPARE(highlighted(), QStringLiteral("6/6"));
    QCOMPARE(AddressOf(*view, view->PartsForTests().ActiveIndex), 1);
    QTest::keyClick(list, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@5@6"));
    QCOMPARE(highlighted(), QStringLiteral("7/7"));
    QCOMPARE(AddressOf(*view, view->PartsForTests().ActiveIndex), 1);
    QVERIFY(Boxes().shown.isEmpty());

    // Cut 3, delete 5: the cut station is still offered for pasting.
    list->setCurrentItem(list->topLevelItem(3));
    QTest::keyClick(list, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@5@6"));
    list->setCurrentItem(list->topLevelItem(5));
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@6"));
    QCOMPARE(RightClick(*view, 40), QStringLiteral("Paste"));
    view->MasterLVPopUpMenuPaste_Click();
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@6@40"));
    QCOMPARE(view->NumberOfSlaves(), int16_t(2));
    QCOMPARE(view->PartsForTests().CutCopySlaveIndex, int16_t(0));
    // The cut station moved from 3 to 40: the one box says so.
    QCOMPARE(Boxes().shown.size(), 1);
    QVERIFY(Boxes().shown[0].text.contains(
        Text("/Error/PastedStationAddress").arg(QStringLiteral("40"), QStringLiteral("3"))));
  }

  void catalogDevicesDroppedOnARowTakeItsAddress() {
    BusViewForm* view = ViewWithSlaves(1);
    QVERIFY(view);
    QMimeData device;
    device.setText(kDeviceText);
    QPointF at = RowPoint(*view, 40);
    int effect = -1;
    view->MasterListView_OLEDragOver(device, &effect, 0, float(at.x()), float(at.y()));
    QCOMPARE(effect, 1);
    view->MasterListView_OLEDragDrop(device, 0, float(at.x()), float(at.y()));
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@40"));
    QCOMPARE(view->NumberOfSlaves(), int16_t(2));
    QCOMPARE(view->PartsForTests().SelectedIndex, int16_t(view->PartsForTests().PicIndex));
    // On an occupied row nothing is added.
    at = RowPoint(*view, 3);
    view->MasterListView_OLEDragDrop(device, 0, float(at.x()), float(at.y()));
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@40"));
    // Beyond the limit: the message, and the count as it was.
    view->PartsForTests().MaxSlaves = 2;
    at = RowPoint(*view, 41);
    view->MasterListView_OLEDragDrop(device, 0, float(at.x()), float(at.y()));
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text, Text("/Error/ErrMaxSlave"));
    QCOMPARE(view->NumberOfSlaves(), int16_t(2));
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@40"));
  }

  void catalogMasterDroppedOnAnEmptyView() {
    BusViewForm* view = FileNewView(*fx_);
    QVERIFY(view);
    QMimeData master;
    master.setText(kMasterText);
    const QPointF at = RowPoint(*view, 2);
    int effect = -1;
    view->MasterListView_OLEDragOver(master, &effect, 0, float(at.x()), float(at.y()));
    QCOMPARE(effect, 1);
    view->MasterListView_OLEDragDrop(master, 0, float(at.x()), float(at.y()));
    QCOMPARE(view->PartsForTests().NumberOfMaster, uint8_t(1));
    QCOMPARE(view->PartsForTests().MasterBusAddr, 2);
    QCOMPARE(KindOfRow(view->PartsForTests().MasterListView->topLevelItem(2)), RowKind::Master);
    // The master placed is the selected station: its picture in the selected
    // colour, its row highlighted, the keys on the graphic.
    const int16_t masterIndex = view->PartsForTests().MasterIndex;
    QVERIFY(masterIndex > 0);
    QCOMPARE(view->PartsForTests().ActiveIndex, masterIndex);
    QCOMPARE(view->NodeGlyphAt(masterIndex)->BackColor(), quint32(kSelectedPictureColor));
    QCOMPARE(view->PartsForTests().MasterListView->currentItem(),
             view->PartsForTests().MasterListView->topLevelItem(2));
  }

  void lvwScrollToRowPutsTheRowOnTop() {
    BusViewForm* view = ViewWithSlaves(1);
    QVERIFY(view);
    QTreeWidget* list = view->PartsForTests().MasterListView;
    const auto top = [list] { return list->indexAt(QPoint(1, 1)).row() + 1; };
    view->LvwScrollToRow(list, 50);
    QCOMPARE(top(), 50);
    const int value = list->verticalScrollBar()->value();
    view->LvwScrollToRow(list, 50);
    QCOMPARE(list->verticalScrollBar()->value(), value);
    view->LvwScrollToRow(list);
    QCOMPARE(top(), 1);
    // An empty list is left alone.
    QTreeWidget empty;
    view->LvwScrollToRow(&empty, 5);
    QCOMPARE(empty.verticalScrollBar()->value(), 0);
  }

  // The keys that move the highlight keep the highlighted row in sight: End
  // then Up, Home, Page Down.
  void keyboardMovesKeepTheHighlightedRowInView() {
    BusViewForm* view = ViewWithSlaves(1);
    QVERIFY(view);
    QTreeWidget* list = view->PartsForTests().MasterListView;
    const int last = list->topLevelItemCount() - 1;
    QCOMPARE(last, 125);
    // Whole between the list's top and bottom edge (the columns may run past
    // its right edge).
    const auto inSight = [list](int row) {
      const QRect r = list->visualItemRect(list->topLevelItem(row));
      return r.top() >= 0 && r.bottom() < list->viewport()->height();
    };
    const auto current = [list] { return list->indexOfTopLevelItem(list->currentItem()); };
    list->setFocus();
    QVERIFY(!inSight(last));
    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(current(), last);
    QVERIFY(inSight(last));
    QTest::keyClick(list, Qt::Key_Up);
    QCOMPARE(current(), last - 1);
    QVERIFY(inSight(last - 1));
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(current(), 0);
    QVERIFY(inSight(0));
    QTest::keyClick(list, Qt::Key_PageDown);
    QTest::keyClick(list, Qt::Key_PageDown);
    QVERIFY(current() > 1);
    QVERIFY(inSight(current()));
    QCOMPARE(list->selectedItems(), QList<QTreeWidgetItem*>{list->currentItem()});
  }

  void dragNearAnEdgeScrollsTheList() {
    BusViewForm* view = ViewWithSlaves(1);
    QVERIFY(view);
    QTreeWidget* list = view->PartsForTests().MasterListView;
    view->LvwScrollToRow(list, 50);
    const int value = list->verticalScrollBar()->value();
    QMimeData data;
    data.setText(kDeviceText);
    const float top = float(list->viewport()->geometry().top() * kTwipsPerPixel);
    const float bottom = float((list->viewport()->geometry().bottom() + 1) * kTwipsPerPixel);
    int effect = -1;
    view->MasterListView_OLEDragOver(data, &effect, 0, 500, top + 50);
    QCOMPARE(list->verticalScrollBar()->value(), value - 1);
    view->MasterListView_OLEDragOver(data, &effect, 0, 500, bottom - 50);
    QCOMPARE(list->verticalScrollBar()->value(), value);
    view->MasterListView_OLEDragOver(data, &effect, 0, 500, (top + bottom) / 2);
    QCOMPARE(list->verticalScrollBar()->value(), value);
  }
};

QTEST_MAIN(BusViewStationListTest)
#include "test_busview_stationlist.moc"
