// Where a new station stands and what a Yes to the rate question leaves
// behind, against the engine: on a MultiMasterDP bus the stations of every
// master system share the addresses, so an address the view chooses is one
// no station of the bus holds, and an address the user chose that another
// master system holds is refused naming its station. A station that lacks the
// bus's rate is placed where the question said, or not at all, with the
// project as it was before the question.
#include <QMimeData>
#include <QTreeWidget>

#include "BusViewTestHelpers.h"
#include "busview/StationRows.h"
#include "project/ProjectWorkflow.h"
#include "services/MessageBoxes.h"

namespace {

const QString kFastText = QStringLiteral("Device@ZEP0B03.GSD@Fast three");
const QString kSlowText = QStringLiteral("Device@ZEP0B07.GSD@Slow seven");
// Baud-rate codes: 500 kbit/s and 1.5 Mbit/s.
constexpr int k500k = 4;
constexpr int k1M5 = 6;
constexpr int16_t kCtrl = 2;

int32_t SetMasterBaud(int32_t n, int code) {
  return PbCore::Instance().PBCORE_GetSetMasterProperty(n, PBMASTER_BAUD, PBCORE_PROPERTY_SET, QString::number(code));
}

QString MasterValue(int32_t n, int32_t id) {
  PbCore& core = PbCore::Instance();
  if (core.PBCORE_GetSetMasterProperty(n, id, PBCORE_PROPERTY_GET, QString(PbCore::kCapacity, QLatin1Char(' '))) != 1)
    return QStringLiteral("?");
  return core.TransferText();
}

// The middle of the row of `address` in the view's station list, in twips of
// the list, scrolled into view first.
QPointF RowPoint(BusViewForm& view, int address) {
  QTreeWidget* list = view.PartsForTests().MasterListView;
  view.LvwScrollToRow(list, std::max(1, address));
  const QRect r = list->visualItemRect(list->topLevelItem(address));
  return QPointF(list->viewport()->mapTo(list, r.center())) * kTwipsPerPixel;
}

// A catalog text dropped on the row of `address`.
void DropOnRow(BusViewForm& view, const QString& text, int address) {
  QMimeData data;
  data.setText(text);
  const QPointF at = RowPoint(view, address);
  view.MasterListView_OLEDragDrop(data, 0, float(at.x()), float(at.y()));
}

// The row of `from` dragged onto the row of `to` (a move, or with Ctrl a copy).
void DragRow(BusViewForm& view, int from, int to, int16_t shift) {
  view.MasterListView_ItemClick(view.PartsForTests().MasterListView->topLevelItem(from));
  QMimeData data;
  int allowed = 3;
  view.MasterListView_OLEStartDrag(&data, &allowed);
  const QPointF at = RowPoint(view, to);
  view.MasterListView_OLEDragDrop(data, shift, float(at.x()), float(at.y()));
}

// The picture of the station at `address` in the view, 0 for none.
int PictureAt(const BusViewForm& view, int32_t address) {
  for (int i = 1; i <= view.PartsForTests().PicIndex; ++i)
    if (view.PictureInUse(i) && AddressOf(view, i) == address && view.Picture(i)->box.Visible()) return i;
  return 0;
}

}  // namespace

class BusViewPlacingTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BusViewFixture> fx_;

  ScriptedMessageBoxes& Boxes() { return *fx_->fx->boxes; }

  // A view of master system n beside the main window's first one.
  BusViewForm* AddView(int16_t n) {
    BusViewForm* view = fx_->NewView(n);
    AddBusViewToMainWindow(*fx_->main, view)->show();
    fx_->main->ZaehlerPBNo = n;
    return view;
  }

  // Two master systems on one MultiMasterDP bus: line A (master system 1)
  // with its master at 1 and stations at 3 and 4, line B (master system 2)
  // with its master at 2 and a station at 5. The addresses are given, so
  // that the fixture stands whatever a view would choose.
  std::pair<BusViewForm*, BusViewForm*> SharedBus() {
    BusViewForm* a = FileNewViewWithStations(*fx_, 2);
    if (a == nullptr || EngineAddresses(1) != QLatin1String("1@3@4")) return {};
    if (PbCore::Instance().PBCORE_GetSetMasterProperty(1, PBMASTER_PROFILE, PBCORE_PROPERTY_SET, QStringLiteral("2")) !=
        1)
      return {};
    BusViewForm* b = AddView(2);
    b->GetDataFromTV(kMasterText, 2);
    b->GetDataFromTV(kDeviceText, 5);
    if (EngineAddresses(2) != QLatin1String("2@5") || MasterValue(2, PBMASTER_PROFILE) != QLatin1String("2")) return {};
    Boxes().shown.clear();
    return {a, b};
  }

  // Deletes the station at `address` of the view as the popup's Delete does.
  static void Delete(BusViewForm& view, int32_t address) {
    view.NodeGlyph_GotFocus(static_cast<int16_t>(PictureAt(view, address)));
    view.ProfibusPicPopUpDelete_Click();
  }

  // Installs a fixture GSD file of the tests into the engine.
  static bool Install(const char* file) {
    return PbCore::Instance().PBCORE_Install(QFINDTESTDATA(QStringLiteral("fixtures/") + QLatin1String(file))) >= 0;
  }

  // Saves the project, so that the change test answers for what happens
  // after: 0 while the project holds what it held here.
  bool Saved() {
    const QString path = fx_->fx->DataFolder() + QStringLiteral("/placing.xml");
    return PbCore::Instance().PBCORE_SaveXML(path + QLatin1Char('@') + fx_->main->GSDPath + QLatin1Char('@') +
                                             ProgramVersionText()) >= 0 &&
           PbCore::Instance().PBCORE_Project_Changed() == 0;
  }

 private slots:
  void init() {
    fx_ = std::make_unique<BusViewFixture>();
    QVERIFY(fx_->Ready());
    fx_->main->Sel_ArrangeIcons = true;
  }
  void cleanup() {
    PbCore::Instance().SetResultOverride(nullptr);
    fx_.reset();
  }

  // Line B's own station at 5 is gone; 3 and 4 are line A's. Whatever the
  // road, a station whose address the view chooses takes the first one no
  // station of the bus holds, without a word; a row of the station list
  // keeps its own.
  void anAddressTheViewChoosesIsFreeOnTheWholeBus_data() {
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("expected");  // line B's addresses, master first
    QTest::newRow("Enter on the catalog's device") << "enter"
                                                   << "2@5";
    QTest::newRow("the catalog's device dropped on the graphic") << "drop"
                                                                 << "2@5";
    QTest::newRow("a station of line A pasted on the graphic, the master selected") << "paste"
                                                                                    << "2@5";
    QTest::newRow("the catalog's master dropped on the graphic, line B without one") << "master"
                                                                                     << "2";
    QTest::newRow("the catalog's device dropped on the free row 9") << "row"
                                                                    << "2@9";
    QTest::newRow("the catalog's master dropped on the free row 6") << "master row"
                                                                    << "6";
  }
  void anAddressTheViewChoosesIsFreeOnTheWholeBus() {
    QFETCH(QString, road);
    QFETCH(QString, expected);
    const auto [a, b] = SharedBus();
    QVERIFY(a && b);
    Delete(*b, 5);
    QCOMPARE(EngineAddresses(2), QStringLiteral("2"));
    if (road.startsWith(QLatin1String("master"))) {
      Delete(*b, 2);
      QCOMPARE(EngineAddresses(2), QString());
    } else {
      b->NodeGlyph_GotFocus(b->PartsForTests().MasterIndex);
    }
    if (road == QLatin1String("paste")) {
      a->NodeGlyph_GotFocus(static_cast<int16_t>(PictureAt(*a, 3)));
      a->ProfibusPicPopUpCopy_Click();
      b->PartsForTests().PastePosX = 2000;
      b->PartsForTests().PastePosY = 1500;
    }
    Boxes().shown.clear();

    if (road == QLatin1String("enter")) b->CatalogAddStation(kDeviceText);
    if (road == QLatin1String("drop")) b->InnerProfibusFrame_OLEDragDrop(kDeviceText, 3000, 2000);
    if (road == QLatin1String("paste")) b->ProfibusPicPopUpPaste_Click();
    if (road == QLatin1String("master")) b->InnerProfibusFrame_OLEDragDrop(kMasterText, 300, 300);
    if (road == QLatin1String("row")) DropOnRow(*b, kDeviceText, 9);
    if (road == QLatin1String("master row")) DropOnRow(*b, kMasterText, 6);

    QVERIFY2(Boxes().shown.isEmpty(), qPrintable(Boxes().shown.value(0).text));
    QCOMPARE(EngineAddresses(2), expected);
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@4"));
    QCOMPARE(PbCore::Instance().PBCORE_ChkMMDPAddr(), 0);
    // The new station is drawn at its address, with its row.
    const int32_t placed = expected.section(QLatin1Char('@'), -1).toInt();
    QVERIFY(PictureAt(*b, placed) != 0);
    QVERIFY(!RowIsFree(b->PartsForTests().MasterListView->topLevelItem(placed)));
  }

  // An address the user chose that a station of line A holds: every road
  // refuses it with one note that names the station and its master system,
  // and changes nothing.
  void aChosenAddressAnotherMasterSystemHoldsIsRefusedNamingIt_data() {
    QTest::addColumn<QString>("road");
    QTest::addColumn<int>("address");
    QTest::newRow("the catalog's device dropped on row 4") << "device" << 4;
    QTest::newRow("the catalog's master dropped on row 1") << "master" << 1;
    QTest::newRow("a network scan's station at 3") << "scan" << 3;
    QTest::newRow("line B's station moved to row 4") << "move" << 4;
    QTest::newRow("line B's station copied to row 3") << "copy" << 3;
    QTest::newRow("the station list's Paste on row 4") << "paste" << 4;
  }
  void aChosenAddressAnotherMasterSystemHoldsIsRefusedNamingIt() {
    QFETCH(QString, road);
    QFETCH(int, address);
    const auto [a, b] = SharedBus();
    QVERIFY(a && b);
    if (road == QLatin1String("master")) {
      Delete(*b, 5);
      Delete(*b, 2);
    }
    if (road == QLatin1String("paste")) {
      b->MasterListView_ItemClick(b->PartsForTests().MasterListView->topLevelItem(5));
      b->MasterLVPopUpMenuCopy_Click();
      b->MasterListView_ItemClick(b->PartsForTests().MasterListView->topLevelItem(address));
    }
    const QString holder = a->Picture(PictureAt(*a, address))->tag->name;
    QVERIFY(!holder.isEmpty());
    const QString lineB = EngineAddresses(2);
    const int pictures = b->PartsForTests().PicIndex;
    const int16_t slaves = b->NumberOfSlaves();
    Boxes().shown.clear();

    if (road == QLatin1String("device")) DropOnRow(*b, kDeviceText, address);
    if (road == QLatin1String("master")) DropOnRow(*b, kMasterText, address);
    if (road == QLatin1String("scan")) b->GetDataFromTV(kDeviceText, static_cast<int16_t>(address));
    if (road == QLatin1String("move")) DragRow(*b, 5, address, 0);
    if (road == QLatin1String("copy")) DragRow(*b, 5, address, kCtrl);
    if (road == QLatin1String("paste")) b->MasterLVPopUpMenuPaste_Click();

    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text,
             Text("/Error/ErrAddressOfOtherMasterSystem").arg(QString::number(address), holder, a->windowTitle()));
    QCOMPARE(Boxes().shown[0].style, int(MsgInformation));
    QCOMPARE(Boxes().shown[0].title, Text("/Error/Information"));
    QCOMPARE(EngineAddresses(2), lineB);
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@4"));
    QCOMPARE(b->PartsForTests().PicIndex, pictures);
    QCOMPARE(b->NumberOfSlaves(), slaves);
    QVERIFY(RowIsFree(b->PartsForTests().MasterListView->topLevelItem(address)));
  }

  // Line A at 1.5 Mbit/s with "Fast three" (1.5 Mbit/s and above) at 3 and
  // "IO four" at 4; line B at 500 kbit/s with "Slow seven" (up to 500 kbit/s)
  // at 7. Slow seven copied, Fast three deleted, IO four selected: the paste
  // settles its address, 5, before it asks, and the question names it.
  void aPasteAsksForTheRateNamingTheAddressItTakes() {
    QVERIFY(Install("ZEP0B03.GSD") && Install("ZEP0B07.GSD"));
    BusViewForm* a = FileNewViewWithStations(*fx_, 0);
    QVERIFY(a);
    QCOMPARE(SetMasterBaud(1, k1M5), 1);
    a->GetDataFromTV(kFastText);
    a->GetDataFromTV(kDeviceText);
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@4"));
    BusViewForm* b = AddView(2);
    b->GetDataFromTV(kMasterText, 1);
    QCOMPARE(SetMasterBaud(2, k500k), 1);
    b->GetDataFromTV(kSlowText, 7);
    QCOMPARE(EngineAddresses(2), QStringLiteral("1@7"));
    b->NodeGlyph_GotFocus(static_cast<int16_t>(PictureAt(*b, 7)));
    b->PartsForTests().InnerProfibusFrameWidget->setFocus();
    b->InnerProfibusFrame_KeyUp(Stroke(Qt::Key_C, Qt::ControlModifier));
    Delete(*a, 3);
    a->NodeGlyph_GotFocus(static_cast<int16_t>(PictureAt(*a, 4)));
    a->PartsForTests().PastePosX = 2000;
    a->PartsForTests().PastePosY = 1500;
    Boxes().shown.clear();
    Boxes().answers = {MsgAnsYes};

    a->PartsForTests().InnerProfibusFrameWidget->setFocus();
    a->InnerProfibusFrame_KeyUp(Stroke(Qt::Key_V, Qt::ControlModifier));

    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text, Text("/Question/ChangeBaudrateAddSlave")
                                        .arg(QStringLiteral("Slow seven (5)"), QStringLiteral("1500 kBit/sec"),
                                             QStringLiteral("500 kBit/sec")));
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@4@5"));
    QCOMPARE(MasterValue(1, PBMASTER_BAUD), QString::number(k500k));
    QVERIFY(PictureAt(*a, 5) != 0);
    // The line runs at the station's rate now: the next paste asks nothing.
    Boxes().shown.clear();
    a->InnerProfibusFrame_KeyUp(Stroke(Qt::Key_V, Qt::ControlModifier));
    QVERIFY2(Boxes().shown.isEmpty(), qPrintable(Boxes().shown.value(0).text));
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@4@5@6"));
  }

  // A Yes to the rate question that cannot place the station: the engine
  // refuses the new rate for a station already on the line, or the station
  // itself at the new rate. The project is as it was before the question
  // (the rate of every master system of the bus, the bus times, the
  // stations), and the message says why and that nothing changed.
  void aYesThatCannotPlaceTheStationLeavesTheProjectAsItWas_data() {
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("paste: Fast three refuses the rate") << "paste"
                                                        << "rate";
    QTest::newRow("paste: the station breaks a sync group at the new rate") << "paste"
                                                                            << "station";
    QTest::newRow("catalog add: Fast three refuses the rate") << "add"
                                                              << "rate";
    QTest::newRow("catalog add: the station refused at the new rate") << "add"
                                                                      << "station";
    QTest::newRow("catalog add on a shared bus: both lines' rate goes back") << "add shared"
                                                                             << "station";
  }
  void aYesThatCannotPlaceTheStationLeavesTheProjectAsItWas() {
    QFETCH(QString, road);
    QFETCH(QString, refusal);
    QVERIFY(Install("ZEP0B03.GSD") && Install("ZEP0B07.GSD"));
    PbCore& core = PbCore::Instance();
    // Line A at 1.5 Mbit/s: Fast three at 3 where the rate is refused, else
    // an I/O station there; IO four at 4.
    BusViewForm* a = FileNewViewWithStations(*fx_, 0);
    QVERIFY(a);
    QCOMPARE(SetMasterBaud(1, k1M5), 1);
    a->GetDataFromTV(refusal == QLatin1String("rate") ? kFastText : kDeviceText);
    a->GetDataFromTV(kDeviceText);
    BusViewForm* b = AddView(2);
    b->GetDataFromTV(kMasterText, 2);
    if (road == QLatin1String("add shared")) {
      QCOMPARE(core.PBCORE_GetSetMasterProperty(1, PBMASTER_PROFILE, PBCORE_PROPERTY_SET, QStringLiteral("2")), 1);
      QCOMPARE(MasterValue(2, PBMASTER_BAUD), QString::number(k1M5));
    } else {
      QCOMPARE(SetMasterBaud(2, k500k), 1);
      b->GetDataFromTV(kSlowText, 7);
      QCOMPARE(EngineAddresses(2), QStringLiteral("2@7"));
    }
    const bool paste = road == QLatin1String("paste");
    int adds = 0;
    if (paste) {
      // Slow seven is a member of group 1, which line A makes a sync group:
      // its file has no sync mode.
      QVERIFY(core.PBCORE_SetActiveSlave(2, 7) >= 0);
      QCOMPARE(core.PBCORE_GetSetSlaveProperty(SLAVE_GROUP_IDENT, PBCORE_PROPERTY_SET, QStringLiteral("1")), 1);
      if (refusal == QLatin1String("station"))
        QCOMPARE(core.PBCORE_GetSetMasterProperty(1, PBMASTER_GROUP_SYNC, PBCORE_PROPERTY_SET, QStringLiteral("1")), 1);
      b->NodeGlyph_GotFocus(static_cast<int16_t>(PictureAt(*b, 7)));
      b->ProfibusPicPopUpCopy_Click();
      a->NodeGlyph_GotFocus(static_cast<int16_t>(PictureAt(*a, 4)));
      a->PartsForTests().PastePosX = 2000;
      a->PartsForTests().PastePosY = 1500;
    } else if (refusal == QLatin1String("station")) {
      // The engine refuses the station for want of memory on the second
      // try, the one at the new rate.
      core.SetResultOverride([&adds](const char* call) -> std::optional<int32_t> {
        if (QByteArray(call) != "PBCORE_AddSlave" || ++adds < 2) return std::nullopt;
        return PBCORE_ERR_DPR_NO_SPACE;
      });
    }
    QVERIFY(Saved());
    const QString lineA = EngineAddresses(1);
    const QString lineB = EngineAddresses(2);
    const QString busA = MasterValue(1, PBMASTER_BUSPAR);
    const QString busB = MasterValue(2, PBMASTER_BUSPAR);
    const int pictures = a->PartsForTests().PicIndex;
    const int16_t slaves = a->NumberOfSlaves();
    Boxes().shown.clear();
    Boxes().answers = {MsgAnsYes, MsgAnsOk};

    if (paste)
      a->ProfibusPicPopUpPaste_Click();
    else
      a->GetDataFromTV(kSlowText);
    core.SetResultOverride(nullptr);

    QCOMPARE(Boxes().shown.size(), 2);
    QCOMPARE(Boxes().shown[0].text, Text("/Question/ChangeBaudrateAddSlave")
                                        .arg(QStringLiteral("Slow seven (5)"), QStringLiteral("1500 kBit/sec"),
                                             QStringLiteral("500 kBit/sec")));
    const QString told = Boxes().shown[1].text;
    if (refusal == QLatin1String("rate")) {
      QVERIFY2(told.startsWith(QStringLiteral("Fast three (3)\r")), qPrintable(told));
      QVERIFY(told.contains(Text("/Error/ErrSlaveDontSuppBaudrate")));
    }
    QVERIFY2(told.endsWith(Text("/Error/ErrBaudrateKept").arg(QStringLiteral("1500 kBit/sec"))), qPrintable(told));
    if (refusal != QLatin1String("rate")) {
      const QString head =
          paste
              ? Text("/Error/ErrPasteStation").arg(QStringLiteral("Slow seven"), QStringLiteral("5"), a->windowTitle())
              : Text("/Error/ErrAddSlave");
      QVERIFY2(told.startsWith(head), qPrintable(told));
      if (paste) QVERIFY2(told.contains(QLatin1String("sync")), qPrintable(told));
    }
    QCOMPARE(core.PBCORE_Project_Changed(), 0);
    QCOMPARE(MasterValue(1, PBMASTER_BAUD), QString::number(k1M5));
    QCOMPARE(MasterValue(2, PBMASTER_BAUD), QString::number(road == QLatin1String("add shared") ? k1M5 : k500k));
    QCOMPARE(MasterValue(1, PBMASTER_BUSPAR), busA);
    QCOMPARE(MasterValue(2, PBMASTER_BUSPAR), busB);
    QCOMPARE(EngineAddresses(1), lineA);
    QCOMPARE(EngineAddresses(2), lineB);
    QCOMPARE(a->PartsForTests().PicIndex, pictures);
    QCOMPARE(a->NumberOfSlaves(), slaves);
  }
};

QTEST_MAIN(BusViewPlacingTest)
#include "test_busview_placing.moc"
