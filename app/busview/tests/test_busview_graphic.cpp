// The bus graphic: a master and slaves added from the device catalog onto a
// bus view made by File > New, through a drop on the canvas and through the
// catalog's Insert key and popup; the refusals, the address choice, the
// baud-rate question and the station selection.
#include <QDragEnterEvent>
#include <QFile>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>

#include <tuple>

#include "BusViewTestHelpers.h"
#include "Patience.h"
#include "dialogs/master/PropertyDPMaster.h"
#include "services/TrellanXml.h"

namespace {

const QString kModelName = QStringLiteral("Ferrix-M DP Master");

QTreeWidgetItem* CatalogNode(QTreeWidget* tree, const QString& tagStart) {
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    if ((*it)->data(0, kRoleTag).toString().startsWith(tagStart)) return *it;
  }
  return nullptr;
}

// The right edges the selected slave's name and catalog path may reach: the
// name stops short of the path caption, the path of the panel's margin.
int NameLimit(const BusViewForm& view) {
  return view.PartsForTests().lblTVP->x() - TwipsToPixels(BusViewForm::kLabelGap);
}
int PathLimit(const BusViewForm& view) {
  return view.PartsForTests().lblTVPValue->parentWidget()->width() - TwipsToPixels(80);
}

// A value label shows its whole text, or it fills its room up to `limit` and
// what it shows is the start of its text and an ellipsis; never a cut letter.
// Returns whether the text was shortened.
bool Elided(const ElidedLabel* label, int limit) {
  const QString what = label->objectName() + QStringLiteral(": ") + label->text();
  [&] {
    QVERIFY2(label->x() + label->width() <= limit, qPrintable(what));
    if (label->WholeTextWidth() <= limit - label->x()) {
      QVERIFY2(label->width() >= label->WholeTextWidth(), qPrintable(what));
      QCOMPARE(label->ShownText(), label->text());
    } else {
      QVERIFY2(label->x() + label->width() == limit, qPrintable(what));
      QVERIFY2(label->ShownText().endsWith(QChar(0x2026)), qPrintable(label->ShownText()));
      QVERIFY2(label->text().startsWith(label->ShownText().chopped(1)), qPrintable(label->ShownText()));
    }
  }();
  return label->ShownText() != label->text();
}

}  // namespace

class BusViewGraphicTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BusViewFixture> fx_;

  ScriptedMessageBoxes& Boxes() { return *fx_->fx->boxes; }

  // File > New: an empty, captioned view of master system 1, the active child.
  BusViewForm* NewProjectView() {
    BusViewForm* view = FileNewView(*fx_);
    if (view != nullptr) fx_->main->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
    return view;
  }

  // A further, empty view of master system n beside the first.
  BusViewForm* AddView(int16_t n) {
    BusViewForm* view = fx_->NewView(n);
    AddBusViewToMainWindow(*fx_->main, view)->show();
    return view;
  }

  // A view of master system 1 holding its master at address 1.
  BusViewForm* ViewWithMaster(const QString& master = kMasterText) {
    BusViewForm* view = NewProjectView();
    if (view == nullptr) return nullptr;
    view->InnerProfibusFrame_OLEDragDrop(master, 300, 300);
    return view;
  }

 private slots:
  void init() {
    fx_ = std::make_unique<BusViewFixture>();
    QVERIFY(fx_->Ready());
    Globals().HotStandbyEnabled = false;
    Globals().CmdHotStandby = -1;
    fx_->main->Sel_ArrangeIcons = false;
    fx_->SetStatus(1);
  }
  void cleanup() {
    Globals().HotStandbyEnabled = false;
    Globals().CmdHotStandby = -1;
    fx_.reset();
  }

  void masterDroppedOnEmptyViewBecomesTheMasterSystem() {
    BusViewForm* view = NewProjectView();
    QVERIFY(view);
    QVERIFY(ProjectGlobals().EmptyBusViewOpen);
    // The placeholder shows itself once File > New has captioned it.
    QVERIFY(view->isVisible());
    QVERIFY(view->PartsForTests().InnerProfibusFrameWidget->isVisible());
    QCOMPARE(view->InnerProfibusFrame_OLEDragOver(kMasterText), 1);
    QCOMPARE(view->InnerProfibusFrame_OLEDragOver(kDeviceText), 0);
    QVERIFY(!fx_->main->ToolbarButton(3)->isEnabled());

    view->InnerProfibusFrame_OLEDragDrop(kMasterText, 600, 450);
    QVERIFY(Boxes().shown.isEmpty());

    // The engine holds the master, named by its model and titled as the view.
    PbCore& core = PbCore::Instance();
    int32_t station = -1;
    QCOMPARE(core.PBCORE_GetMaster(1, &station, QString()), 1);
    QCOMPARE(station, 1);
    QCOMPARE(core.TransferText(), kModelName + QStringLiteral("@ZEPF0A1C.GSD"));
    QCOMPARE(core.PBCORE_GetSetMasterProperty(1, PBTITEL, PBCORE_PROPERTY_GET, QString()), 1);
    QCOMPARE(core.TransferText(), view->windowTitle());

    QCOMPARE(view->PartsForTests().NumberOfMaster, uint8_t(1));
    QCOMPARE(view->PartsForTests().PicIndex, 1);
    QCOMPARE(view->PartsForTests().PicStrArray, QStringLiteral("1"));
    QCOMPARE(view->PartsForTests().MasterIndex, int16_t(1));
    QCOMPARE(view->PartsForTests().MasterBusAddr, 1);
    QVERIFY(!ProjectGlobals().EmptyBusViewOpen);
    QCOMPARE(view->PartsForTests().MaxSlaves, int16_t(125));

    // The records other windows read: the picture index with the blank its
    // writer reserves for a sign, the address and the line without.
    const StationPicture* master = view->Picture(1);
    QVERIFY(master && master->tag);
    QCOMPARE(master->tag->Join(), QStringLiteral("MasterSet@ZEPF0A1C.GSD@%1@ 1@1").arg(kModelName));
    QCOMPARE(view->CatalogStationRecord(1), master->tag->Join());
    QCOMPARE(view->ProfibusLine(1)->Tag.Join(), QStringLiteral("Master@1@1"));
    const QTreeWidgetItem* row = view->PartsForTests().MasterListView->topLevelItem(1);
    QCOMPARE(row->data(0, Qt::UserRole).toString(), QStringLiteral("1@ZEPF0A1C.GSD"));
    QCOMPARE(row->text(1), Text("/Master"));
    QCOMPARE(row->text(2), kModelName);
    QCOMPARE(row->text(3), QStringLiteral("ZEP Automation"));
    QCOMPARE(row->text(4), QString());

    // Picture at the drop point, the bus line running right from it.
    QCOMPARE(master->box.Left(), 600);
    QCOMPARE(master->box.Top(), 450);
    QVERIFY(view->NodeGlyphAt(1)->isVisibleTo(view));
    QCOMPARE(master->toolTip, QStringLiteral("(1) ") + kModelName);
    QCOMPARE(view->NodeGlyphAt(1)->BackColor(), quint32(0x80000018));
    QCOMPARE(master->picturePath, fx_->main->AppPath + Setting(QStringLiteral("MasterBitmap")).value());
    const BusLine* bus = view->ProfibusLine(1);
    QVERIFY(bus->Visible);
    QCOMPARE(bus->X1, master->box.Width() + 600.0 - 30);
    QCOMPARE(bus->Y1, master->box.Height() / 2.0 + 450);
    QCOMPARE(bus->X2, bus->X1 + 3000);
    QCOMPARE(view->PartsForTests().LineX1, bus->X1);
    QCOMPARE(view->PartsForTests().LineY1, bus->Y1);

    // Commands that need a master, the toolbar and the project marked edited.
    QVERIFY(view->PartsForTests().MenuProfibusGroupOverview->isEnabled());
    QVERIFY(view->PartsForTests().MenuProfibusDPRAddressOverview->isEnabled());
    QVERIFY(view->PartsForTests().MenuTargetSystemDriverSelection->isEnabled());
    QVERIFY(view->PartsForTests().MenuTargetSystemScanNetwork->isEnabled());
    QVERIFY(!view->PartsForTests().MenuTargetSystemDownloadConfiguration->isEnabled());
    QVERIFY(fx_->main->ToolbarButton(3)->isEnabled());
    QVERIFY(!fx_->main->ToolbarButton(8)->isEnabled());
    QCOMPARE(fx_->fx->Status(), uint32_t(9));

    // The view now takes slaves only; a second master is not added.
    QCOMPARE(view->InnerProfibusFrame_OLEDragOver(kMasterText), 0);
    QCOMPARE(view->InnerProfibusFrame_OLEDragOver(kDeviceText), 1);
    fx_->SetStatus(1);
    view->InnerProfibusFrame_OLEDragDrop(kMasterText, 0, 0);
    QCOMPARE(view->PartsForTests().PicIndex, 1);
    QCOMPARE(fx_->fx->Status(), uint32_t(1));
  }

  void masterCaptionKeepsElevenCharactersAndCanvasGrows() {
    // The caption cuts the model name to make room for the address digits.
    const QList<QPair<int16_t, int>> cases{{1, 7}, {12, 6}, {100, 5}};
    int16_t n = 1;
    for (const auto& [address, kept] : cases) {
      BusViewForm* view = AddView(n);
      view->GetDataFromTV(kMasterText + QStringLiteral("@Ferrix-M DP Master"), address);
      QCOMPARE(view->PartsForTests().MasterBusAddr, int32_t(address));
      QCOMPARE(AddressOf(*view, 1), int32_t(address));
      const QString caption = QStringLiteral("(%1) %2").arg(address).arg(kModelName.left(kept));
      QCOMPARE(caption.size(), 11);
      QCOMPARE(TitleOf(*view, 1), caption);
      // Handed-over stations start at the beginning of the (empty) bus line.
      QCOMPARE(view->Picture(1)->box.Left(), 200);
      ++n;
    }
    // A master that does not fit grows the canvas: 1530 beyond the line's end
    // and 500 below the picture.
    BusViewForm* view = AddView(n);
    view->InnerProfibusFrame_OLEDragDrop(kMasterText, 9000, 5000);
    const TwipsBox& box = view->Picture(1)->box;
    QCOMPARE(view->PartsForTests().InnerProfibusFrame.Width(), static_cast<int>(view->ProfibusLine(1)->X2) + 1530);
    // (the horizontal scroll bar that the wider canvas needs takes its room)
    QCOMPARE(view->PartsForTests().InnerProfibusFrame.Height(),
             box.Top() + box.Height() + 500 - view->PartsForTests().HScroll1Box.Height());
  }

  void hotStandbyChoosesPictureAndSlaveLimit_data() {
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("commandLine");
    QTest::addColumn<bool>("hot");
    QTest::newRow("switched off") << false << 1 << false;
    QTest::newRow("command line on") << true << 1 << true;
    QTest::newRow("command line off") << true << 0 << false;
    QTest::newRow("from the engine") << true << -1 << false;
  }
  void hotStandbyChoosesPictureAndSlaveLimit() {
    QFETCH(bool, enabled);
    QFETCH(int, commandLine);
    QFETCH(bool, hot);
    Globals().HotStandbyEnabled = enabled;
    Globals().CmdHotStandby = static_cast<int16_t>(commandLine);
    BusViewForm* view = ViewWithMaster();
    QVERIFY(view);
    QCOMPARE(view->PartsForTests().HotStandbyActive, int16_t(hot ? 1 : 0));
    QCOMPARE(view->PartsForTests().MaxSlaves, int16_t(hot ? 124 : 125));
    const QString key = hot ? QStringLiteral("HotMasterBitmap") : QStringLiteral("MasterBitmap");
    QCOMPARE(view->Picture(1)->picturePath, fx_->main->AppPath + Setting(key).value());
  }

  void masterRefusals() {
    BusViewForm* view = NewProjectView();
    QVERIFY(view);
    // A slave's GSD file and a file that is not installed are no master.
    for (const QString& text : {QStringLiteral("Master@ZEP0B10.GSD@ZEP"), QStringLiteral("Master@NONE.GSD@X")}) {
      Boxes().shown.clear();
      view->InnerProfibusFrame_OLEDragDrop(text, 100, 100);
      QCOMPARE(Boxes().shown.size(), 1);
      QCOMPARE(Boxes().shown[0].text, Text("/Error/ErrGetMasterGSD"));
      QCOMPARE(Boxes().shown[0].title, Text("/Error/ErrorGeneral"));
      QCOMPARE(Boxes().shown[0].style, int(MsgCritical));
      QCOMPARE(view->PartsForTests().NumberOfMaster, uint8_t(0));
      QCOMPARE(view->PartsForTests().PicIndex, 0);
      QCOMPARE(EngineAddresses(1), QString());
      QCOMPARE(fx_->fx->Status(), uint32_t(1));
    }

    // On a shared bus another master system holds address 1: a master given
    // that address (as a scan gives it) is refused with one note, whatever
    // its box answers; no bus view shows the other master system, so the
    // note cannot name its station. A drop on the graphic takes the next
    // address free on the bus.
    BusViewFixture::AddMasterSystem(2, 1, {});
    PbCore& core = PbCore::Instance();
    QCOMPARE(core.PBCORE_GetSetMasterProperty(2, PBMASTER_PROFILE, PBCORE_PROPERTY_SET, QStringLiteral("2")), 1);
    for (const int answer : {MsgAnsCancel, MsgAnsOk}) {
      Boxes().shown.clear();
      Boxes().answers = {answer};
      view->GetDataFromTV(kMasterText, 1);
      QCOMPARE(Boxes().shown.size(), 1);
      QCOMPARE(Boxes().shown[0].text, Text("/Error/ErrMultipleNodeAddress2"));
      QCOMPARE(Boxes().shown[0].title, Text("/Error/Information"));
      QCOMPARE(Boxes().shown[0].style, int(MsgInformation));
      QCOMPARE(view->PartsForTests().NumberOfMaster, uint8_t(0));
      QCOMPARE(view->PartsForTests().PicIndex, 0);
      QCOMPARE(EngineAddresses(1), QString());
      QCOMPARE(fx_->fx->Status(), uint32_t(1));
    }
    Boxes().shown.clear();
    view->InnerProfibusFrame_OLEDragDrop(kMasterText, 100, 100);
    QVERIFY(Boxes().shown.isEmpty());
    QCOMPARE(EngineAddresses(1), QStringLiteral("2"));
    QCOMPARE(view->PartsForTests().MasterBusAddr, 2);

    // An address the engine refuses for a master.
    BusViewForm* other = AddView(3);
    Boxes().shown.clear();
    other->GetDataFromTV(kMasterText, 127);
    QCOMPARE(Boxes().shown.size(), 1);
    // The program's words, then the engine's reason.
    QCOMPARE(Boxes().shown[0].text,
             Text("/Error/ErrAddMaster") + QStringLiteral("\r\rmaster station address 127 is outside 0..126"));
    QCOMPARE(Boxes().shown[0].style, int(MsgCritical));
    QCOMPARE(other->PartsForTests().NumberOfMaster, uint8_t(0));
    QCOMPARE(other->PartsForTests().PicIndex, 0);

    // A master's file without its area sizes makes no master: the refusal
    // names what it lacks and the way on.
    QFile original(fx_->main->GSDPath + QStringLiteral("/ZEPF0A1C.GSD"));
    QVERIFY(original.open(QIODevice::ReadOnly));
    QByteArray gsd = original.readAll();
    gsd.replace("Adressing_Size_Inp", "; no Adressing_Size_Inp")
        .replace("Adressing_Size_Outp", "; no Adressing_Size_Outp");
    const QString sizeless = fx_->main->GSDPath + QStringLiteral("/ZEPNOSIZ.GSD");
    QFile copy(sizeless);
    QVERIFY(copy.open(QIODevice::WriteOnly));
    copy.write(gsd);
    copy.close();
    QCOMPARE(core.PBCORE_Install(sizeless), int32_t(PBCORE_INSTALLED_WITH_WARNING));
    BusViewForm* fourth = AddView(4);
    Boxes().shown.clear();
    fourth->GetDataFromTV(QStringLiteral("Master@ZEPNOSIZ.GSD@ZEP Automation"), 5);
    QCOMPARE(Boxes().shown.size(), 1);
    const QString refusal = Boxes().shown[0].text;
    const QString wayOn =
        Text("/Error/ErrAddMasterAreaSizes")
            .arg(MenuCaption(QStringLiteral("/InstallNewGSD")), MenuCaption(QStringLiteral("/Tools")));
    QVERIFY2(refusal.startsWith(Text("/Error/ErrAddMaster") + QStringLiteral("\r\r")), qPrintable(refusal));
    QVERIFY2(refusal.contains(QLatin1String("Adressing_Size_Outp")), qPrintable(refusal));
    QVERIFY2(refusal.endsWith(QStringLiteral("\r\r") + wayOn), qPrintable(refusal));
    QVERIFY(!wayOn.contains(QLatin1Char('%')) && !wayOn.contains(QLatin1Char('@')));
    QCOMPARE(fourth->PartsForTests().NumberOfMaster, uint8_t(0));
  }

  void slavesGetFreeAddressesNearTheSelection() {
    BusViewForm* view = ViewWithMaster();
    QVERIFY(view);
    // The device picture of ZEP0B10 in the device picture folder.
    const QString devicePicture = fx_->main->TrellanBitmapPath + QStringLiteral("/ZEP0B10.png");
    QDir().mkpath(fx_->main->TrellanBitmapPath);
    QVERIFY(QFile::copy(fx_->fx->ProgramPath(QStringLiteral("Pictures/Slave.png")), devicePicture));
    // Nothing selected: the first slave goes to address 3.
    QCOMPARE(view->PartsForTests().ActiveIndex, int16_t(0));
    view->InnerProfibusFrame_OLEDragDrop(kDeviceText, 2000, 2000);
    QVERIFY(Boxes().shown.isEmpty());
    QCOMPARE(AddressOf(*view, 2), 3);
    // The master selected: the search starts at the first slave, 3 is taken.
    view->ActiveNodeGlyph(view->PartsForTests().MasterIndex);
    view->GetDataFromTV(QStringLiteral("Device@ZEP0B12.GSD@ZDRIVE 400 inverter"));
    QCOMPARE(AddressOf(*view, 3), 4);
    // A selected slave at 4: the next free one above.
    view->ActiveNodeGlyph(3);
    view->GetDataFromTV(kDeviceText);
    QCOMPARE(AddressOf(*view, 4), 5);
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@4@5"));
    QCOMPARE(view->NumberOfSlaves(), int16_t(3));
    QCOMPARE(view->PartsForTests().PicStrArray, QStringLiteral("1111"));

    // The newest slave: its records, row, drop line and colours.
    const StationPicture* slave = view->Picture(4);
    QCOMPARE(slave->tag->Join(), QStringLiteral("SlaveSet@ZEP0B10.GSD@ZIO 16DI/16DO compact@ 4@ 5"));
    QCOMPARE(view->ProfibusLine(4)->Tag.Join(), QStringLiteral("Slave@5@4"));
    QCOMPARE(TitleOf(*view, 4), QStringLiteral("(5) ZIO 16D"));
    const BusLine* drop = view->ProfibusLine(4);
    QCOMPARE(drop->X1, view->PartsForTests().LineX1 + 200);
    QCOMPARE(drop->Y1, view->PartsForTests().LineY1);
    QCOMPARE(drop->Y2, view->PartsForTests().LineY1 + 530);
    QCOMPARE(slave->box.Top(), static_cast<int>(view->PartsForTests().LineY1) + 500);
    QCOMPARE(view->NodeGlyphAt(4)->BackColor(), quint32(0x80000001));
    QCOMPARE(view->NodeGlyphAt(2)->BackColor(), quint32(0x80000018));
    QVERIFY(view->NodeGlyphAt(4)->isVisibleTo(view));
    QCOMPARE(view->PartsForTests().OldIndex, int16_t(0));
    // The new slave is the selected station.
    QCOMPARE(view->PartsForTests().ActiveIndex, int16_t(4));
    const QTreeWidgetItem* row = view->PartsForTests().MasterListView->topLevelItem(5);
    QCOMPARE(row->data(0, Qt::UserRole).toString(), QStringLiteral("4"));
    QCOMPARE(row->text(1), Text("/Slave"));
    QCOMPARE(row->text(2), QStringLiteral("ZIO 16DI/16DO compact"));
    QCOMPARE(row->text(3), QStringLiteral("ZEP Automation"));
    // The slave's picture: its device picture from the picture folder.
    QCOMPARE(slave->picturePath, devicePicture);
    QFile::remove(devicePicture);

    QVERIFY(view->PartsForTests().MenuTargetSystemDownloadConfiguration->isEnabled());
    QVERIFY(view->PartsForTests().MenuTargetSystemMonitor->isEnabled());
    QVERIFY(fx_->main->ToolbarButton(8)->isEnabled());

    // With everything from 6 upward taken, a slave selected at 5 gets the
    // highest free address below it.
    BusViewFixture::ClearEngine();
    BusViewFixture::AddMasterSystem(1, 1, {});
    PbCore& core = PbCore::Instance();
    for (int a = 3; a <= 125; ++a) {
      if (a == 4) continue;
      QCOMPARE(core.PBCORE_SetCurrentGSD_GetTreeViewPath(QStringLiteral("ZEP0B10.GSD")), 0);
      QVERIFY(core.PBCORE_AddSlave(1, a, QStringLiteral("S")) >= 0);
    }
    view->ActiveNodeGlyph(4);  // the slave at 5
    view->GetDataFromTV(kDeviceText);
    QCOMPARE(AddressOf(*view, 5), 4);
    // From the slave at 4 downward past the master.
    view->ActiveNodeGlyph(5);
    view->GetDataFromTV(kDeviceText);
    QCOMPARE(AddressOf(*view, 6), 2);
  }

  void scannedAddressWins() {
    BusViewForm* view = ViewWithMaster();
    QVERIFY(view);
    view->GetDataFromTV(kDeviceText, 7);
    QCOMPARE(AddressOf(*view, 2), 7);
    // A scan's address already taken: the engine refuses, the count is kept.
    Boxes().shown.clear();
    fx_->SetStatus(1);
    view->GetDataFromTV(kDeviceText, 7);
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text,
             Text("/Error/ErrAddSlave") +
                 QStringLiteral("\r\rstation address 7 is used by slave \"ZIO 16DI/16DO compact\""));
    QCOMPARE(Boxes().shown[0].style, int(MsgCritical));
    QCOMPARE(view->NumberOfSlaves(), int16_t(1));
    QCOMPARE(view->PartsForTests().PicIndex, 2);
    QCOMPARE(view->PartsForTests().PicStrArray, QStringLiteral("11"));
    // The closing steps ran all the same.
    QCOMPARE(fx_->fx->Status(), uint32_t(9));
    // Without an address the view chooses one, next to the selected slave
    // (the one added at 7).
    view->GetDataFromTV(kDeviceText);
    QCOMPARE(AddressOf(*view, 3), 8);
  }

  void scannedSlaveAtAddressOneKeepsIt() {
    BusViewForm* view = NewProjectView();
    QVERIFY(view);
    view->GetDataFromTV(kMasterText, 2);
    QCOMPARE(view->PartsForTests().MasterBusAddr, 2);
    view->GetDataFromTV(kDeviceText, 1);
    QCOMPARE(AddressOf(*view, 2), 1);
    QCOMPARE(EngineAddresses(1).split(QLatin1Char('@')).contains(QStringLiteral("1")), true);
  }

  void hotStandbyMasterKeepsTheAddressBelowFree() {
    Globals().HotStandbyEnabled = true;
    Globals().CmdHotStandby = 1;
    BusViewForm* view = AddView(1);
    view->GetDataFromTV(kMasterText, 4);
    QCOMPARE(view->PartsForTests().HotStandbyActive, int16_t(1));
    // Selected slave at 2: 3 is its partner's, 4 the master's.
    view->GetDataFromTV(kDeviceText, 2);
    view->ActiveNodeGlyph(2);
    view->GetDataFromTV(kDeviceText);
    QCOMPARE(AddressOf(*view, 3), 5);
  }

  void stationNearTheBusEndLengthensTheBusLine_data() {
    QTest::addColumn<double>("leftOfEnd");
    QTest::addColumn<bool>("extended");
    QTest::newRow("300 left of the end") << 300.0 << false;
    QTest::newRow("299 left of the end") << 299.0 << true;
    QTest::newRow("beyond the end") << -500.0 << true;
  }
  void stationNearTheBusEndLengthensTheBusLine() {
    QFETCH(double, leftOfEnd);
    QFETCH(bool, extended);
    BusViewForm* view = ViewWithMaster();
    QVERIFY(view);
    const double end = view->PartsForTests().LineX2;
    QCOMPARE(view->ProfibusLine(1)->X2, end);
    view->InnerProfibusFrame_OLEDragDrop(kDeviceText, static_cast<float>(end - leftOfEnd), 500);
    QCOMPARE(view->ProfibusLine(2)->X1, end - leftOfEnd);
    QCOMPARE(view->ProfibusLine(1)->X2, extended ? end + 1000 : end);
    QCOMPARE(view->PartsForTests().LineX2, view->ProfibusLine(1)->X2);
  }

  void genericDeviceIsAddedInactive() {
    // The same device description under the generic file name (any case),
    // and under a name that only begins like it.
    PbCore& core = PbCore::Instance();
    const QString source = fx_->fx->ProgramPath(QStringLiteral("GSD/ZEP0B13.GSD"));
    QStringList installed;
    for (const char* name : {"Generic.gsd", "generic1.gsd"}) {
      const QString target = fx_->main->GSDPath + QLatin1Char('/') + QLatin1String(name);
      QFile::remove(target);
      QVERIFY(QFile::copy(source, target));
      QVERIFY(core.PBCORE_Install(target) >= 0);
      installed << target;
    }
    BusViewForm* view = ViewWithMaster();
    QVERIFY(view);
    const auto active = [&core](int32_t address) {
      if (core.PBCORE_SetActiveSlave(1, address) < 0) return QStringLiteral("?");
      core.PBCORE_GetSetSlaveProperty(SLAVE_ACTIVATE, PBCORE_PROPERTY_GET, QString(8, QLatin1Char(' ')));
      return core.TransferText();
    };
    view->GetDataFromTV(QStringLiteral("Device@Generic.gsd@Unknown station"), 10);
    view->GetDataFromTV(QStringLiteral("Device@generic1.gsd@Known station"), 11);
    QCOMPARE(view->NumberOfSlaves(), int16_t(2));
    QCOMPARE(active(10), QStringLiteral("0"));
    QCOMPARE(active(11), QStringLiteral("1"));
    for (const QString& target : installed) QFile::remove(target);
  }

  void slaveLimitAndRefusalsKeepTheCount() {
    BusViewForm* view = ViewWithMaster();
    QVERIFY(view);
    view->GetDataFromTV(kDeviceText);
    view->PartsForTests().MaxSlaves = 1;
    fx_->SetStatus(1);
    view->GetDataFromTV(kDeviceText);
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text, Text("/Error/ErrMaxSlave"));
    QCOMPARE(Boxes().shown[0].style, int(MsgInformation));
    QCOMPARE(view->NumberOfSlaves(), int16_t(1));
    QCOMPARE(view->PartsForTests().PicIndex, 2);
    QCOMPARE(fx_->fx->Status(), uint32_t(1));
    view->PartsForTests().MaxSlaves = 125;

    // A device whose GSD file is not installed.
    Boxes().shown.clear();
    view->GetDataFromTV(QStringLiteral("Device@NONE.GSD@X"));
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text, Text("/Error/ErrGetSlaveGSD"));
    QCOMPARE(view->NumberOfSlaves(), int16_t(1));
    QCOMPARE(view->PartsForTests().PicIndex, 2);

    // A shared bus where the other master system uses address 7: the slave
    // is refused with one note, whatever its box answers.
    BusViewFixture::AddMasterSystem(2, 2, {7});
    PbCore& core = PbCore::Instance();
    QCOMPARE(core.PBCORE_GetSetMasterProperty(1, PBMASTER_PROFILE, PBCORE_PROPERTY_SET, QStringLiteral("2")), 1);
    for (const int answer : {MsgAnsCancel, MsgAnsOk}) {
      Boxes().shown.clear();
      Boxes().answers = {answer};
      view->GetDataFromTV(kDeviceText, 7);
      QCOMPARE(Boxes().shown.size(), 1);
      QCOMPARE(Boxes().shown[0].text, Text("/Error/ErrMultipleNodeAddress2"));
      QCOMPARE(Boxes().shown[0].title, Text("/Error/Information"));
      QCOMPARE(Boxes().shown[0].style, int(MsgInformation));
      QCOMPARE(view->NumberOfSlaves(), int16_t(1));
      QCOMPARE(view->PartsForTests().PicIndex, 2);
      QCOMPARE(EngineAddresses(1), QStringLiteral("1@3"));
    }

    // The engine cannot list the addresses of the view's master system.
    BusViewForm* broken = AddView(17);
    broken->PartsForTests().NumberOfMaster = 1;
    Boxes().shown.clear();
    broken->GetDataFromTV(kDeviceText);
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text, Text("/Error/ErrAddSlave"));
    QCOMPARE(broken->NumberOfSlaves(), int16_t(0));
    QCOMPARE(broken->PartsForTests().PicIndex, 0);
  }

  // A slave that lacks the line's rate: the question names the station, the
  // line's rate and the rate proposed, the highest one every station supports
  // that is not above the line's; No changes nothing, Yes sets it and adds
  // the slave.
  void aSlaveLackingTheLineRateIsOfferedARateEveryStationTakes_data() {
    QTest::addColumn<QString>("master");     // catalog text of the master
    QTest::addColumn<QString>("device");     // catalog text of the slave dropped
    QTest::addColumn<int>("line");           // the master's rate code before
    QTest::addColumn<bool>("compactFirst");  // a compact station is on the line already
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("rates");  // the line's rate and the one proposed, as the question names them
    QTest::addColumn<QString>("taken");  // the master's rate code after Yes
    // The meter runs at 1.5 Mbit/s at most.
    QTest::newRow("12 Mbit/s line, down to the meter's highest")
        << kMasterText << "Device@meter96.gsd@Meter 96" << 9 << false << "Meter 96 (3)"
        << "12000 kBit/sec|1500 kBit/sec"
        << "6";
    // The demo encoder's file has no 45.45 kbit/s line; 19.2 kbit/s suits it
    // and the compact station, and no line built for 45.45 kbit/s runs at
    // 12 Mbit/s.
    QTest::newRow("45.45 kbit/s line, down to 19.2")
        << kMasterText << "Device@ZEP0B13.GSD@ZENC 25 multi-turn" << 11 << true << "ZENC 25 multi-turn (4)"
        << "45,45 kBit/sec|19,2 kBit/sec"
        << "1";
    // Copies of the master's and the encoder's files that take 31.25 kbit/s,
    // the next rate below 45.45: the compact station on the line does not,
    // so 19.2 kbit/s is still the rate offered.
    QTest::newRow("45.45 kbit/s line, past a rate the line's station lacks")
        << "Master@ZEPF0A3E.GSD@ZEP Automation"
        << "Device@ZEP0B3B.GSD@ZENC 25 multi-turn" << 11 << true << "ZENC 25 multi-turn (4)"
        << "45,45 kBit/sec|19,2 kBit/sec"
        << "1";
  }
  void aSlaveLackingTheLineRateIsOfferedARateEveryStationTakes() {
    QFETCH(QString, master);
    QFETCH(QString, device);
    QFETCH(int, line);
    QFETCH(bool, compactFirst);
    QFETCH(QString, station);
    QFETCH(QString, rates);
    QFETCH(QString, taken);
    const QString source =
        qEnvironmentVariable("TRELLAN_SOURCE_DIR") + QStringLiteral("/engine/gsd/tests/fixtures/meter96.gsd");
    const QString target = fx_->main->GSDPath + QStringLiteral("/meter96.gsd");
    QVERIFY(QFile::exists(source));
    QFile::remove(target);
    QVERIFY(QFile::copy(source, target));
    const auto removeMeter = qScopeGuard([target] { QFile::remove(target); });
    PbCore& core = PbCore::Instance();
    QVERIFY(core.PBCORE_Install(target) >= 0);
    // The files of the third row: the shipped ones with a 31.25 kbit/s line
    // and an ident number of their own.
    for (const auto& [shipped, copy, ident, ownIdent, before] :
         {std::tuple{"ZEPF0A1C.GSD", "ZEPF0A3E.GSD", "0x0A1C", "0x0A3E", "45.45_supp"},
          std::tuple{"ZEP0B13.GSD", "ZEP0B3B.GSD", "0x0B13", "0x0B3B", "93.75_supp"}}) {
      QFile file(fx_->main->GSDPath + QLatin1Char('/') + QLatin1String(shipped));
      QVERIFY(file.open(QIODevice::ReadOnly));
      QByteArray text = file.readAll();
      QVERIFY(text.contains(before));
      text.replace(QByteArray(before), QByteArray("31.25_supp = 1\r\n") + before);
      text.replace(ident, ownIdent);
      const QString path = fx_->main->GSDPath + QLatin1Char('/') + QLatin1String(copy);
      QFile out(path);
      QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
      out.write(text);
      out.close();
      QVERIFY(core.PBCORE_Install(path) >= 0);
    }

    BusViewForm* view = ViewWithMaster(master);
    QVERIFY(view);
    if (compactFirst) view->GetDataFromTV(kDeviceText);
    QCOMPARE(SetMasterBaud(line), 1);
    const int16_t slaves = view->NumberOfSlaves();
    const int pictures = view->PartsForTests().PicIndex;

    Boxes().answers = {MsgAnsNo};
    view->GetDataFromTV(device);
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text,
             Text("/Question/ChangeBaudrateAddSlave")
                 .arg(station, rates.section(QLatin1Char('|'), 0, 0), rates.section(QLatin1Char('|'), 1, 1)));
    QCOMPARE(Boxes().shown[0].title, Text("/Error/ErrBaudrate"));
    QCOMPARE(Boxes().shown[0].style, int(MsgExclamation + MsgYesNo));
    QCOMPARE(view->NumberOfSlaves(), slaves);
    QCOMPARE(view->PartsForTests().PicIndex, pictures);
    QCOMPARE(MasterBaud(), QString::number(line));

    Boxes().shown.clear();
    Boxes().answers = {MsgAnsYes};
    view->GetDataFromTV(device);
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(view->NumberOfSlaves(), int16_t(slaves + 1));
    QCOMPARE(MasterBaud(), taken);
    QCOMPARE(AddressOf(*view, pictures + 1), station.section(QLatin1Char('('), 1).chopped(1).toInt());
    if (device.contains(QLatin1String("meter96"))) {
      // No device picture of that name: the picture of its family (General).
      QCOMPARE(view->Picture(pictures + 1)->picturePath,
               GetPicturePathOfSlave(QStringLiteral("0"), fx_->main->AppPath));
      QVERIFY(!view->Picture(pictures + 1)->picturePath.isEmpty());
    }
  }

  void catalogKeysAndPopupHandTheSelectedNodeToTheActiveView() {
    TreLLANCatalog* catalog = TreLLANCatalog::Instance();
    QVERIFY(catalog);
    BusViewForm* view = NewProjectView();
    QVERIFY(view);
    QCOMPARE(catalog->ActiveBusView(), static_cast<CatalogBusView*>(view));
    QTreeWidget* tree = fx_->main->GSDTreeView;
    QTreeWidgetItem* masterNode = CatalogNode(tree, QStringLiteral("Master@ZEPF0A1C"));
    QTreeWidgetItem* deviceNode = CatalogNode(tree, QStringLiteral("Device@ZEP0B10"));
    QVERIFY(masterNode && deviceNode);

    // A device first: the view has no master and takes none.
    tree->setCurrentItem(deviceNode);
    catalog->GSDTreeView_KeyDown(Qt::Key_Insert, Qt::NoModifier);
    QCOMPARE(view->NumberOfSlaves(), int16_t(0));
    tree->setCurrentItem(masterNode);
    catalog->GSDTreeView_KeyDown(Qt::Key_Insert, Qt::NoModifier);
    QCOMPARE(view->PartsForTests().NumberOfMaster, uint8_t(1));
    QCOMPARE(view->Picture(1)->tag->name, kModelName);
    QCOMPARE(view->CatalogState().NumberOfMaster, uint8_t(1));

    tree->setCurrentItem(deviceNode);
    catalog->GSDTreeView_KeyDown(Qt::Key_Insert, Qt::NoModifier);
    QCOMPARE(view->NumberOfSlaves(), int16_t(1));
    // The popup's add command with the node's text cut before its "(".
    catalog->StateForTests().GSDPopUpNode = deviceNode;
    catalog->GSDPopUPAddDeviceToBusView_Click(*fx_->main);
    QCOMPARE(view->NumberOfSlaves(), int16_t(2));
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@4"));
    QVERIFY(Boxes().shown.isEmpty());

    // A module handed over adds nothing and leaves the project as it was.
    fx_->SetStatus(1);
    view->CatalogAddStation(QStringLiteral("Module@ZEP0B10.GSD@1@8 DI@8 DI"));
    QCOMPARE(view->PartsForTests().PicIndex, 3);
    QCOMPARE(fx_->fx->Status(), uint32_t(1));
  }

  void monitorModeAndForeignDataAreNotDropped() {
    BusViewForm* view = NewProjectView();
    QVERIFY(view);
    fx_->main->MonitorModify = true;
    QCOMPARE(view->InnerProfibusFrame_OLEDragOver(kMasterText), 0);
    view->InnerProfibusFrame_OLEDragDrop(kMasterText, 0, 0);
    view->GetDataFromTV(kMasterText);
    QCOMPARE(view->PartsForTests().NumberOfMaster, uint8_t(0));
    fx_->main->MonitorModify = false;
    for (const char* text : {"", "MasterSet@ZEPF0A1C.GSD@M@1@1", "SlaveSet@ZEP0B10.GSD@S@2@3", "Module@X@1@A"})
      QCOMPARE(view->InnerProfibusFrame_OLEDragOver(QString::fromLatin1(text)), 0);
    view->InnerProfibusFrame_OLEDragDrop(QString(), 0, 0);
    QCOMPARE(view->PartsForTests().PicIndex, 0);
    QCOMPARE(fx_->fx->Status(), uint32_t(1));

    // A real drop event of catalog text lands at its point in twips.
    QMimeData data;
    data.setText(kMasterText);
    QWidget* canvas = view->PartsForTests().InnerProfibusFrameWidget;
    QDragEnterEvent enter(QPoint(20, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(20, 30), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &drop);
    QCOMPARE(view->PartsForTests().NumberOfMaster, uint8_t(1));
    QCOMPARE(view->Picture(1)->box.Left(), 300);
    QCOMPARE(view->Picture(1)->box.Top(), 450);
  }

  void addedStationsComeBackFromTheSavedProject() {
    BusViewForm* view = ViewWithMaster();
    QVERIFY(view);
    const QString title = view->windowTitle();
    view->GetDataFromTV(kDeviceText);
    view->GetDataFromTV(QStringLiteral("Device@ZEP0B12.GSD@ZDRIVE 400 inverter"));
    PbCore& core = PbCore::Instance();
    const QString path = fx_->fx->DataFolder() + QStringLiteral("/projects/added.xml");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QVERIFY(core.PBCORE_SaveXML(path + QLatin1Char('@') + fx_->main->GSDPath + QLatin1Char('@') +
                                ProgramVersionText()) >= 0);
    const QString written = core.TransferText();

    CloseProjectWindows(-1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(WindowRegistry::Instance().OfType<BusViewForm>().isEmpty());
    TheOpenProject().Opening(written);
    QCOMPARE(OpenLoadedXMLProject(0), int16_t(0));

    const QList<BusViewForm*> views = WindowRegistry::Instance().OfType<BusViewForm>();
    QCOMPARE(views.size(), 1);
    BusViewForm* loaded = views.first();
    QCOMPARE(loaded->windowTitle(), title);
    QCOMPARE(loaded->NumberOfSlaves(), int16_t(2));
    QCOMPARE(loaded->PartsForTests().MasterListView->topLevelItem(1)->text(2), kModelName);
    QCOMPARE(loaded->PartsForTests().MasterListView->topLevelItem(3)->text(2), QStringLiteral("ZIO 16DI/16DO compact"));
    QCOMPARE(loaded->PartsForTests().MasterListView->topLevelItem(4)->text(2), QStringLiteral("ZDRIVE 400 inverter"));
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@4"));
  }

  // A language switch, from the main window or from the view's own menu,
  // renews the texts the selection put on show: the catalog path of the
  // selected slave (made of the catalog's captions) and the kind cells of the
  // station rows. The slave's name is no language text and stays whole.
  void languageSwitchRenewsTheSelectedSlavesTexts() {
    // Kind texts that differ between the languages show whether the cells follow.
    QFile german(LanguageDocPath(QStringLiteral("German")));
    QVERIFY(german.open(QIODevice::ReadOnly));
    QString document = QString::fromUtf8(german.readAll());
    german.close();
    QVERIFY(document.contains(QStringLiteral("\n  <Master>Master</Master>")));
    QVERIFY(document.contains(QStringLiteral("\n  <Slave>Slave</Slave>")));
    document.replace(QStringLiteral("\n  <Master>Master</Master>"), QStringLiteral("\n  <Master>DP-Master</Master>"));
    document.replace(QStringLiteral("\n  <Slave>Slave</Slave>"), QStringLiteral("\n  <Slave>DP-Slave</Slave>"));
    QVERIFY(german.open(QIODevice::WriteOnly | QIODevice::Truncate));
    german.write(document.toUtf8());
    german.close();

    BusViewForm* view = ViewWithMaster();
    QVERIFY(view);
    view->GetDataFromTV(kDeviceText);
    const int32_t slave = AddressOf(*view, 2);
    QVERIFY(slave > 1);
    view->NodeGlyph_GotFocus(1);
    view->NodeGlyph_GotFocus(2);
    QVERIFY(!view->PartsForTests().lblTVPValue->isHidden());
    const QString name = view->PartsForTests().lblSlaveName->text();
    QCOMPARE(name, QStringLiteral("(%1) ZIO 16DI/16DO compact").arg(slave));

    const auto check = [&](const char* language, const QString& master, const QString& io) {
      const QString path = LngText("/MDIForm/TVRootElement") + QLatin1Char('\\') + io +
                           QStringLiteral("\\ZEP Automation\\ZIO 16DI/16DO compact");
      QCOMPARE(Globals().LanguageName, QLatin1String(language));
      QCOMPARE(LngText("/MDIForm/IO"), io);
      QCOMPARE(view->PartsForTests().lblTVPValue->text(), path);
      QCOMPARE(view->PartsForTests().lblTVPValue->toolTip(), path);
      Elided(view->PartsForTests().lblTVPValue, PathLimit(*view));
      QVERIFY2(view->PartsForTests().lblTVPValue->x() > view->PartsForTests().lblTVP->geometry().right(), language);
      QCOMPARE(view->PartsForTests().lblSlaveName->text(), name);
      Elided(view->PartsForTests().lblSlaveName, NameLimit(*view));
      QCOMPARE(view->PartsForTests().MasterListView->topLevelItem(1)->text(1), master);
      QCOMPARE(view->PartsForTests().MasterListView->topLevelItem(slave)->text(1), LngText("/Slave"));
      QCOMPARE(view->PartsForTests().MasterListView->topLevelItem(slave + 1)->text(1), QString());
      // The selection itself is untouched: the same slave, its module list.
      QCOMPARE(view->PartsForTests().ActiveIndex, int16_t(2));
      QVERIFY(!view->PartsForTests().SlaveModuleListView->isHidden());
      QVERIFY(view->PartsForTests().SlaveModuleListView->topLevelItemCount() > 0);
    };
    check("English", QStringLiteral("Master"), QStringLiteral("I/O"));

    const int germanEntry = LanguageEntry(*fx_->main, "Deutsch");
    const int englishEntry = LanguageEntry(*fx_->main, "English");
    QVERIFY(germanEntry > 0 && englishEntry > 0);
    fx_->main->MenuOptionLanguage_Click(germanEntry);
    check("German", QStringLiteral("DP-Master"), QStringLiteral("E/A"));
    QCOMPARE(view->PartsForTests().MasterListView->topLevelItem(slave)->text(1), QStringLiteral("DP-Slave"));

    view->LanguageMenuEntry(englishEntry)->trigger();
    check("English", QStringLiteral("Master"), QStringLiteral("I/O"));
    QVERIFY(Boxes().shown.isEmpty());
  }

  void aNewProjectOffersTheMasterCommandsOnlyOnceItsMasterIsPlaced() {
    // The first new project of the session, then one that replaces a
    // project with a master: neither may scan or pick an interface before
    // a master stands on its bus.
    BusViewForm* view = FileNewView(*fx_);
    QVERIFY(view);
    QCoreApplication::processEvents();
    QVERIFY(!view->PartsForTests().MenuTargetSystemScanNetwork->isEnabled());
    QVERIFY(!view->PartsForTests().MenuTargetSystemDriverSelection->isEnabled());
    view->InnerProfibusFrame_OLEDragDrop(kMasterText, 300, 300);
    QVERIFY(view->PartsForTests().MenuTargetSystemScanNetwork->isEnabled());
    QVERIFY(view->PartsForTests().MenuTargetSystemDriverSelection->isEnabled());

    fx_->fx->boxes->answers = {MsgAnsYes, MsgAnsNo};
    BusViewForm* next = FileNewView(*fx_);
    QVERIFY(next);
    QCoreApplication::processEvents();
    QCOMPARE(next->PartsForTests().NumberOfMaster, uint8_t(0));
    QVERIFY(!next->PartsForTests().MenuTargetSystemScanNetwork->isEnabled());
    QVERIFY(!next->PartsForTests().MenuTargetSystemDriverSelection->isEnabled());
  }

  // A name or catalog path wider than its room ends in an ellipsis, the
  // whole text in the label's text (the design's cut kept) and tool tip; a
  // short one shows whole. The labels fit again when the captions in front
  // change with the language and when the view's width changes.
  void slaveLabelsEllipsizeWhatDoesNotFit() {
    BusViewForm* view = ViewWithMaster();
    QVERIFY(view);
    auto* frame = qobject_cast<QMdiSubWindow*>(view->parentWidget());
    QVERIFY(frame);
    const auto resizeView = [&](int width) {
      frame->resize(width, 600);
      QTRY_COMPARE_WITH_TIMEOUT(view->width(), frame->contentsRect().width(), kPatience);
    };
    resizeView(1200);
    // Wide letters, but no more characters than the name label's design takes.
    const QString wide = QStringLiteral("WMWMWMWMWMWMWMWMWMWMWMW");
    view->GetDataFromTV(QStringLiteral("Device@ZEP0B10.GSD@") + wide);
    view->GetDataFromTV(QStringLiteral("Device@ZEP0B13.GSD@Pump"));
    const int32_t wideAddress = AddressOf(*view, 2);
    const int32_t pumpAddress = AddressOf(*view, 3);
    const QString wideName = QStringLiteral("(%1) ").arg(wideAddress) + wide;
    QVERIFY(wideName.size() <= 27);

    view->NodeGlyph_GotFocus(2);
    QCOMPARE(view->PartsForTests().lblSlaveName->text(), wideName);
    QCOMPARE(view->PartsForTests().lblSlaveName->toolTip(), wideName);
    QVERIFY(Elided(view->PartsForTests().lblSlaveName, NameLimit(*view)));
    const QString path = view->PartsForTests().lblTVPValue->toolTip();
    QVERIFY(path.endsWith(QStringLiteral("\\ZEP Automation\\ZIO 16DI/16DO compact")));
    QCOMPARE(view->PartsForTests().lblTVPValue->text(), path);
    QVERIFY(!Elided(view->PartsForTests().lblTVPValue, PathLimit(*view)));

    // A narrow view: the path gives way at the panel's margin.
    resizeView(560);
    QVERIFY(Elided(view->PartsForTests().lblTVPValue, PathLimit(*view)));
    QCOMPARE(view->PartsForTests().lblTVPValue->text(), path);
    QCOMPARE(view->PartsForTests().lblTVPValue->toolTip(), path);

    // A short name shows whole in the label's designed width.
    view->NodeGlyph_GotFocus(3);
    QCOMPARE(view->PartsForTests().lblSlaveName->text(), QStringLiteral("(%1) Pump").arg(pumpAddress));
    QVERIFY(!Elided(view->PartsForTests().lblSlaveName, NameLimit(*view)));
    QCOMPARE(view->PartsForTests().lblSlaveName->x() + view->PartsForTests().lblSlaveName->width(),
             TwipsToPixels(BusViewForm::kSlaveNameLeft + BusViewForm::kSlaveNameWidth));
    // Each label is a line of its font high: the underscores and descenders
    // of a name are not cut off below.
    for (QLabel* label :
         std::initializer_list<QLabel*>{view->PartsForTests().lblSlave, view->PartsForTests().lblSlaveName,
                                        view->PartsForTests().lblTVP, view->PartsForTests().lblTVPValue})
      QVERIFY2(label->height() >= label->fontMetrics().height(), qPrintable(label->objectName()));
    QVERIFY(Elided(view->PartsForTests().lblTVPValue, PathLimit(*view)));
    const QString encoderPath = view->PartsForTests().lblTVPValue->toolTip();
    QVERIFY(encoderPath.endsWith(QStringLiteral("\\ZEP Automation\\ZENC 25 multi-turn")));

    // German: longer captions in front move the labels; both fit again.
    view->NodeGlyph_GotFocus(2);
    const int germanEntry = LanguageEntry(*fx_->main, "Deutsch");
    QVERIFY(germanEntry > 0);
    fx_->main->MenuOptionLanguage_Click(germanEntry);
    QCOMPARE(view->PartsForTests().lblTVP->text(), Text("/TreeViewPath"));
    QVERIFY(view->PartsForTests().lblTVPValue->x() > view->PartsForTests().lblTVP->geometry().right());
    QVERIFY(view->PartsForTests().lblSlaveName->x() > view->PartsForTests().lblSlave->geometry().right());
    QCOMPARE(view->PartsForTests().lblSlaveName->toolTip(), wideName);
    QVERIFY(Elided(view->PartsForTests().lblSlaveName, NameLimit(*view)));
    const QString germanPath = view->PartsForTests().lblTVPValue->toolTip();
    QVERIFY(germanPath.startsWith(Text("/MDIForm/TVRootElement") + QLatin1Char('\\')));
    QCOMPARE(view->PartsForTests().lblTVPValue->text(), germanPath);
    QVERIFY(Elided(view->PartsForTests().lblTVPValue, PathLimit(*view)));

    // Wide again: the whole path shows; narrower than its designed width,
    // the label keeps within the panel.
    resizeView(1200);
    QVERIFY(!Elided(view->PartsForTests().lblTVPValue, PathLimit(*view)));
    QVERIFY(Elided(view->PartsForTests().lblSlaveName, NameLimit(*view)));
    resizeView(330);
    QVERIFY(Elided(view->PartsForTests().lblTVPValue, PathLimit(*view)));
    QCOMPARE(view->PartsForTests().lblTVPValue->toolTip(), germanPath);
    QVERIFY(Boxes().shown.isEmpty());
  }

  void selectingStationsSwitchesTheListsAndLabels() {
    BusViewForm* view = ViewWithMaster();
    QVERIFY(view);
    view->GetDataFromTV(kDeviceText);
    view->GetDataFromTV(QStringLiteral("Device@ZEP0B13.GSD@An encoder with a very long name"));

    // The slave added last carries the selected colour; selecting another
    // station takes it back.
    QCOMPARE(view->NodeGlyphAt(3)->BackColor(), quint32(0x80000001));
    view->NodeGlyph_GotFocus(2);
    QCOMPARE(view->NodeGlyphAt(2)->BackColor(), quint32(0x80000001));
    QCOMPARE(view->NodeGlyphAt(3)->BackColor(), quint32(0x80000018));

    view->NodeGlyph_GotFocus(3);
    QCOMPARE(view->PartsForTests().ActiveIndex, int16_t(3));
    QCOMPARE(view->PartsForTests().SelectedIndex, int16_t(3));
    QCOMPARE(view->PartsForTests().OldIndex, int16_t(3));
    QVERIFY(view->PartsForTests().MasterListView->isHidden());
    QVERIFY(!view->PartsForTests().SlaveModuleListView->isHidden());
    QCOMPARE(view->PartsForTests().SlaveModuleListView->property("Tag").toString(), QStringLiteral("ZEP0B13.GSD"));
    QVERIFY(!view->PartsForTests().lblSlaveName->isHidden());
    // "(4) An encoder with a very long name" has more than 27 characters.
    QCOMPARE(view->PartsForTests().lblSlaveName->text(), QStringLiteral("(4) An encoder with a very .."));
    QCOMPARE(view->PartsForTests().lblSlaveName->toolTip(), QStringLiteral("(4) An encoder with a very long name"));
    // The shown text is not cut by the label, which stops before the path caption.
    Elided(view->PartsForTests().lblSlaveName, NameLimit(*view));
    QCOMPARE(view->PartsForTests().lblTVPValue->toolTip(), fx_->main->StrRootElement + QLatin1Char('\\') +
                                                               fx_->main->StrEncoder +
                                                               QStringLiteral("\\ZEP Automation\\ZENC 25 multi-turn"));
    QVERIFY(view->PartsForTests().MenuToolsGSDViewer->isEnabled());
    QVERIFY(PbCore::Instance().PBCORE_GetSetSlaveProperty(SLAVE_NAME, PBCORE_PROPERTY_GET, QString()) == 1);
    QCOMPARE(PbCore::Instance().TransferText(), QStringLiteral("An encoder with a very long name"));

    // The master: the station list, no slave labels; the slave's colour back.
    view->NodeGlyph_GotFocus(1);
    QVERIFY(!view->PartsForTests().MasterListView->isHidden());
    QVERIFY(view->PartsForTests().SlaveModuleListView->isHidden());
    QVERIFY(view->PartsForTests().lblSlaveName->isHidden());
    QCOMPARE(view->NodeGlyphAt(3)->BackColor(), quint32(0x80000018));
    QCOMPARE(view->NodeGlyphAt(1)->BackColor(), quint32(0x80000001));

    // A click on the picture selected last selects nothing anew.
    view->PartsForTests().StationDiagState[4] = 1;
    view->NodeGlyph_Click(1);
    QCOMPARE(view->PartsForTests().StationDiagState[4], 3);
    QVERIFY(!view->PartsForTests().TimerMonitor->isActive());

    // A double click opens the properties of the station selected last (the
    // master here) from the timer, once.
    int opened = 0;
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&opened] {
      if (auto* dialog = qobject_cast<PropertyDPMaster*>(QApplication::activeModalWidget())) {
        ++opened;
        dialog->cmdCancel->click();
      }
    });
    closer.start(5);
    view->NodeGlyph_DblClick(0);
    QVERIFY(!view->PartsForTests().Timer_DblClick->isActive());
    view->NodeGlyph_DblClick(3);
    QVERIFY(view->PartsForTests().Timer_DblClick->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!view->PartsForTests().Timer_DblClick->isActive(), kPatience);
    QCOMPARE(opened, 1);
  }

 private:
  static int32_t SetMasterBaud(int code) {
    return PbCore::Instance().PBCORE_GetSetMasterProperty(1, PBMASTER_BAUD, PBCORE_PROPERTY_SET, QString::number(code));
  }
  static QString MasterBaud() {
    PbCore& core = PbCore::Instance();
    if (core.PBCORE_GetSetMasterProperty(1, PBMASTER_BAUD, PBCORE_PROPERTY_GET, QString(8, QLatin1Char(' '))) != 1)
      return QStringLiteral("?");
    return core.TransferText();
  }
};

QTEST_MAIN(BusViewGraphicTest)
#include "test_busview_graphic.moc"
