// The one selected station of a bus view: whichever way a station comes or
// goes (the catalog's keys and popup, a drop, a paste, a cut), the picture
// colours, the name label, the module list, the engine's current slave and
// the commands that act on the selected station all name the same station.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPointer>
#include <QTreeWidget>

#include "BusViewTestHelpers.h"
#include "ModuleListTestHelpers.h"
#include "SlaveDialogAnswer.h"
#include "services/ElidedLabel.h"

namespace {

const QString kCompactGsd = QStringLiteral("ZEP0B10.GSD");
const QString kCompactName = QStringLiteral("ZIO 16DI/16DO compact");

// The engine's current slave by its name.
QString EngineCurrentSlave() {
  PbCore& core = PbCore::Instance();
  if (core.PBCORE_GetSetSlaveProperty(SLAVE_NAME, PBCORE_PROPERTY_GET, QString(PbCore::kCapacity, QLatin1Char(' '))) !=
      1)
    return QStringLiteral("?");
  return core.TransferText();
}

QTreeWidgetItem* CatalogNode(QTreeWidget* tree, const QString& tag) {
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    if ((*it)->data(0, kRoleTag).toString() == tag) return *it;
  }
  return nullptr;
}

// What every place that shows the selection shows, in one line.
QString Shown(const BusViewForm& view) {
  const int16_t index = view.PartsForTests().ActiveIndex;
  QStringList picked;
  for (int i : SelectedPictures(view)) picked << QString::number(i);
  const QTreeWidgetItem* current = view.PartsForTests().MasterListView->currentItem();
  return QStringLiteral("active %1 coloured %2 label %3 list %4 locked %5 row %6 engine %7")
      .arg(index)
      .arg(picked.join(QLatin1Char('+')))
      .arg(view.PartsForTests().lblSlaveName->isHidden() ? QStringLiteral("-")
                                                         : view.PartsForTests().lblSlaveName->toolTip())
      .arg(view.PartsForTests().SlaveModuleListView->isHidden()
               ? QStringLiteral("-")
               : view.PartsForTests().SlaveModuleListView->property("Tag").toString())
      .arg(view.PartsForTests().ModuleListLocked)
      .arg(current != nullptr
               ? view.PartsForTests().MasterListView->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(current))
               : -1)
      .arg(EngineCurrentSlave());
}

}  // namespace

class BusViewSelectionTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BusViewFixture> fx_;

  ScriptedMessageBoxes& Boxes() { return *fx_->fx->boxes; }

  // File > New with the master (picture 1, address 1) and a modular slave at
  // address 3 (picture 2) holding a module in slot 1, selected.
  BusViewForm* ViewWithSelectedModularSlave() {
    BusViewForm* view = FileNewViewWithStations(*fx_, 1, kModularText);
    if (view == nullptr || AddressOf(*view, 2) != 3) return nullptr;
    PbCore& core = PbCore::Instance();
    if (core.PBCORE_SetActiveSlave(1, 3) < 0 || core.PBCORE_SetCurrentGSD_GetTreeViewPath(kModularGsd) < 0 ||
        core.PBCORE_AddSlaveModule(2, 1) < 0)
      return nullptr;
    view->PartsForTests().OldIndex = 0;
    view->NodeGlyph_GotFocus(2);
    fx_->main->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
    return view;
  }

  // The view of a second master system (Profibus > New master system) with
  // its master dropped on the canvas, nothing selected.
  BusViewForm* SecondViewWithMaster() {
    BusViewForm* view = fx_->NewView(2);
    AddBusViewToMainWindow(*fx_->main, view)->show();
    fx_->main->ZaehlerPBNo = 2;
    view->InnerProfibusFrame_OLEDragDrop(kMasterText, 300, 300);
    return view;
  }

 private slots:
  void init() {
    fx_ = std::make_unique<BusViewFixture>();
    QVERIFY(fx_->Ready());
    fx_->main->Sel_ArrangeIcons = true;
    fx_->SetStatus(1);
  }
  void cleanup() {
    fx_->main->MonitorModify = false;
    fx_.reset();
  }

  // A compact slave added while a modular one is selected becomes the
  // selected station everywhere, whichever way it was added; the module
  // commands on the rows shown then leave the modular slave alone.
  void anAddedSlaveIsTheSelectedStationEverywhere_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("catalog Insert key") << QStringLiteral("insert");
    QTest::newRow("catalog popup") << QStringLiteral("popup");
    QTest::newRow("drop on the canvas") << QStringLiteral("drop");
    QTest::newRow("drop on the station list") << QStringLiteral("list");
  }
  void anAddedSlaveIsTheSelectedStationEverywhere() {
    QFETCH(QString, way);
    BusViewForm* view = ViewWithSelectedModularSlave();
    QVERIFY(view);
    const QString modular = EngineModules(3);
    QVERIFY(modular.contains(QStringLiteral("DI 8")));
    QCOMPARE(view->PartsForTests().ActiveIndex, int16_t(2));
    QCOMPARE(view->PartsForTests().lblSlaveName->toolTip(), QStringLiteral("(3) ZIO-M modular station"));
    QCOMPARE(Rows(*view).section(QLatin1Char(','), 0, 1), QStringLiteral("1:DI 8 x DC 24 V,2"));

    TreLLANCatalog* catalog = TreLLANCatalog::Instance();
    QVERIFY(catalog);
    QTreeWidgetItem* device = CatalogNode(fx_->main->GSDTreeView, QStringLiteral("Device@") + kCompactGsd);
    QVERIFY(device);
    if (way == QLatin1String("insert")) {
      fx_->main->GSDTreeView->setCurrentItem(device);
      catalog->GSDTreeView_KeyDown(Qt::Key_Insert, Qt::NoModifier);
    } else if (way == QLatin1String("popup")) {
      catalog->StateForTests().GSDPopUpNode = device;
      catalog->GSDPopUPAddDeviceToBusView_Click(*fx_->main);
    } else if (way == QLatin1String("drop")) {
      view->InnerProfibusFrame_OLEDragDrop(QStringLiteral("Device@ZEP0B10.GSD@") + kCompactName, 3000, 600);
    } else {
      QMimeData data;
      data.setText(QStringLiteral("Device@ZEP0B10.GSD@") + kCompactName);
      QTreeWidget* list = view->PartsForTests().MasterListView;
      const QRect rect = list->visualItemRect(list->topLevelItem(4));
      const QPoint at = list->viewport()->mapTo(list, rect.center());
      view->MasterListView_OLEDragDrop(data, 0, float(PixelsToTwips(at.x())), float(PixelsToTwips(at.y())));
    }
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@4"));
    QCOMPARE(AddressOf(*view, 3), 4);
    QVERIFY(Boxes().shown.isEmpty());

    QCOMPARE(
        Shown(*view),
        QStringLiteral("active 3 coloured 3 label (4) %1 list ZEP0B10.GSD locked 1 row 4 engine %1").arg(kCompactName));
    QVERIFY(view->PartsForTests().MasterListView->isHidden());
    QCOMPARE(view->PartsForTests().SelectedIndex, int16_t(3));
    const QString compactRows = Rows(*view);
    QVERIFY2(compactRows.contains(QStringLiteral("16 DI")), qPrintable(compactRows));

    // Delete and Modules... on the first row shown: the modular slave keeps
    // its module whatever they do.
    const QString compact = EngineModules(4);
    view->NodeGlyph_GotFocus(3);
    view->SlaveModuleListView_MouseDown(1, 0, RowPoint(*view, 1).x(), RowPoint(*view, 1).y());
    view->SlaveModuleListView_ItemClick(1);
    view->ModuleLVPopUpMenuDelete_Click();
    QCOMPARE(EngineModules(3), modular);
    view->SlaveModuleListView_MouseDown(1, 0, RowPoint(*view, 1).x(), RowPoint(*view, 1).y());
    view->SlaveModuleListView_ItemClick(1);
    view->ModuleLVPopUpMenuModules_Click();
    if (view->PartsForTests().ModulesLvAsTv->topLevelItemCount() > 0) {
      view->ModulesLvAsTv_ItemClick(1);
      view->PartsForTests().SlaveModuleLVItemInd = 1;
      view->ModulesLvAsTv_DblClick();
    }
    QCOMPARE(EngineModules(3), modular);
    // What the list shows is the compact slave as the engine holds it.
    QCOMPARE(view->PartsForTests().SlaveModuleListView->property("Tag").toString(), kCompactGsd);
    view->PartsForTests().OldIndex = 0;
    view->NodeGlyph_GotFocus(3);
    const QString shownAgain = Rows(*view);
    QCOMPARE(EngineModules(4) == compact, shownAgain == compactRows);
  }

  // A slave cut in view A and pasted in view B leaves nothing of it in A:
  // not in the name label, the module list, the colours or the engine's
  // current slave of A.
  void aSlaveCutAndPastedElsewhereLeavesNothingBehind() {
    BusViewForm* a = FileNewViewWithStations(*fx_, 1);
    QVERIFY(a);
    BusViewForm* b = SecondViewWithMaster();

    a->PartsForTests().OldIndex = 0;
    a->NodeGlyph_GotFocus(2);
    QCOMPARE(a->PartsForTests().lblSlaveName->toolTip(), QStringLiteral("(3) ") + kCompactName);
    QCOMPARE(a->PartsForTests().SlaveModuleListView->property("Tag").toString(), kCompactGsd);
    a->ProfibusPicPopUpCut_Click();
    QCOMPARE(EngineAddresses(1), QStringLiteral("1"));
    b->NodeGlyph_GotFocus(1);
    b->PartsForTests().PastePosX = 2400;
    b->PartsForTests().PastePosY = 2600;
    b->ProfibusPicPopUpPaste_Click();
    QCOMPARE(EngineAddresses(2), QStringLiteral("1@3"));
    QVERIFY(a->Picture(2) == nullptr);

    QCOMPARE(a->PartsForTests().ActiveIndex, int16_t(0));
    QVERIFY(SelectedPictures(*a).isEmpty());
    QVERIFY(a->PartsForTests().lblSlaveName->isHidden());
    QVERIFY(!a->PartsForTests().lblSlaveName->text().contains(kCompactName));
    QVERIFY(a->PartsForTests().SlaveModuleListView->isHidden());
    QCOMPARE(a->PartsForTests().SlaveModuleListView->topLevelItemCount(), 0);
    QCOMPARE(a->PartsForTests().SlaveModuleListView->property("Tag").toString(), QString());
    QVERIFY(!a->PartsForTests().MasterListView->isHidden());
    QCOMPARE(a->PartsForTests().MasterListView->topLevelItem(3)->text(2), QString());
    // B shows the pasted slave as its selection.
    QCOMPARE(
        Shown(*b),
        QStringLiteral("active 2 coloured 2 label (3) %1 list ZEP0B10.GSD locked 1 row 3 engine %1").arg(kCompactName));
  }

  // The GSD viewer commands (Tools > GSD viewer and the popup's entry) are
  // enabled only while a station with a GSD file is selected: not once the
  // selected slave has been cut.
  void theGsdViewerCommandsFollowTheSelection() {
    BusViewForm* view = FileNewViewWithStations(*fx_, 2);
    QVERIFY(view);
    QAction* popupEntry = NamedMenuItem(view, QStringLiteral("ProfibusPicOpenGSDWithViewer"));
    QVERIFY(popupEntry);
    view->NodeGlyph_GotFocus(3);
    QVERIFY(view->PartsForTests().MenuToolsGSDViewer->isEnabled());
    QVERIFY(popupEntry->isEnabled());

    view->ProfibusPicPopUpCut_Click();
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3"));
    QVERIFY(!view->PartsForTests().MenuToolsGSDViewer->isEnabled());
    QVERIFY(!popupEntry->isEnabled());
    // The canvas popup that offers the paste shows the entry disabled.
    QStringList shown;
    RecordShownPopups(*view, shown);
    view->InnerProfibusFrame_MouseUp(2, 0, 2400, 2600);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].contains(QStringLiteral("ProfibusPicOpenGSDWithViewer(off)")), qPrintable(shown[0]));

    // Selecting a station enables them again; deleting the selected slave
    // selects its neighbour, which has a file too.
    view->NodeGlyph_GotFocus(2);
    QVERIFY(view->PartsForTests().MenuToolsGSDViewer->isEnabled());
    QVERIFY(popupEntry->isEnabled());
  }

  // A view whose stations are not selected yet offers no GSD viewer: the
  // canvas popup's entry is disabled as Tools > GSD viewer is, until a
  // station is selected.
  void aViewWithoutASelectionOffersNoGsdViewer() {
    // A slave copied in a first view makes the second view's canvas popup
    // offer Paste, and with it the GSD viewer entry.
    BusViewForm* view = FileNewViewWithStations(*fx_, 1);
    QVERIFY(view);
    BusViewForm* other = SecondViewWithMaster();
    QCOMPARE(other->PartsForTests().ActiveIndex, int16_t(0));
    QVERIFY(!other->PartsForTests().MenuToolsGSDViewer->isEnabled());
    QStringList shown;
    RecordShownPopups(*other, shown);
    view->ProfibusPicPopUpCopy_Click();
    other->InnerProfibusFrame_MouseUp(2, 0, 2400, 2600);
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown[0].contains(QStringLiteral("ProfibusPicOpenGSDWithViewer(off)")), qPrintable(shown[0]));

    other->NodeGlyph_GotFocus(1);
    QVERIFY(other->PartsForTests().MenuToolsGSDViewer->isEnabled());
    QVERIFY(NamedMenuItem(other, QStringLiteral("ProfibusPicOpenGSDWithViewer"))->isEnabled());
  }

  // Deleting the selected slave selects its neighbour; a focus event that
  // reaches the deleted picture afterwards (the closing popup gives the focus
  // back to it) changes nothing.
  void deletingTheSelectedSlaveSelectsItsNeighbour() {
    BusViewForm* view = FileNewViewWithStations(*fx_, 2);
    QVERIFY(view);
    view->PartsForTests().OldIndex = 0;
    view->NodeGlyph_GotFocus(3);
    QPointer<NodeGlyph> deleted = view->NodeGlyphAt(3);
    view->ProfibusPicPopUpDelete_Click();
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3"));
    const QString neighbour =
        QStringLiteral("active 2 coloured 2 label (3) %1 list ZEP0B10.GSD locked 1 row 3 engine %1").arg(kCompactName);
    QCOMPARE(Shown(*view), neighbour);
    QVERIFY(deleted);
    emit deleted->GotFocus(Qt::MouseFocusReason);
    QCOMPARE(Shown(*view), neighbour);
  }

  // The slave limit at its boundary: with room for one slave the first is
  // added and the second refused, whichever way it comes.
  void theSlaveLimitHoldsAtItsBoundary_data() {
    QTest::addColumn<QString>("way");
    QTest::newRow("catalog") << QStringLiteral("catalog");
    QTest::newRow("drop on the canvas") << QStringLiteral("drop");
    QTest::newRow("drop on the station list") << QStringLiteral("list");
    QTest::newRow("paste") << QStringLiteral("paste");
  }
  void theSlaveLimitHoldsAtItsBoundary() {
    QFETCH(QString, way);
    BusViewForm* view = FileNewViewWithStations(*fx_, 0);
    QVERIFY(view);
    QCOMPARE(view->PartsForTests().NumberOfMaster, uint8_t(1));
    view->PartsForTests().MaxSlaves = 1;
    view->GetDataFromTV(kDeviceText);
    QVERIFY(Boxes().shown.isEmpty());
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3"));
    QCOMPARE(view->NumberOfSlaves(), int16_t(1));

    if (way == QLatin1String("catalog")) {
      view->GetDataFromTV(kDeviceText);
    } else if (way == QLatin1String("drop")) {
      view->InnerProfibusFrame_OLEDragDrop(kDeviceText, 3000, 600);
    } else if (way == QLatin1String("list")) {
      QMimeData data;
      data.setText(kDeviceText);
      QTreeWidget* list = view->PartsForTests().MasterListView;
      const QRect rect = list->visualItemRect(list->topLevelItem(7));
      const QPoint at = list->viewport()->mapTo(list, rect.center());
      view->MasterListView_OLEDragDrop(data, 0, float(PixelsToTwips(at.x())), float(PixelsToTwips(at.y())));
    } else {
      view->NodeGlyph_GotFocus(2);
      view->ProfibusPicPopUpCopy_Click();
      view->ProfibusPicPopUpPaste_Click();
    }
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text, Text("/Error/ErrMaxSlave"));
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3"));
    QCOMPARE(view->NumberOfSlaves(), int16_t(1));
    QCOMPARE(view->PartsForTests().PicIndex, 2);
  }

  // The selected slave's name, up to the 27 characters the label takes,
  // shows whole at the view's default size.
  void aNameOfTwentySevenCharactersShowsWhole_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("the demo device") << kCompactName;
    QTest::newRow("27 characters") << QStringLiteral("ZIO 16DI/16DO compact A");
  }
  void aNameOfTwentySevenCharactersShowsWhole() {
    QFETCH(QString, name);
    BusViewForm* view = FileNewViewWithStations(*fx_, 0);
    QVERIFY(view);
    view->GetDataFromTV(QStringLiteral("Device@ZEP0B10.GSD@") + name);
    view->PartsForTests().OldIndex = 0;
    view->NodeGlyph_GotFocus(2);
    const QString text = QStringLiteral("(3) ") + name;
    QVERIFY(text.size() <= 27);
    QCOMPARE(view->PartsForTests().lblSlaveName->text(), text);
    QVERIFY(!view->PartsForTests().lblSlaveName->isHidden());
    QVERIFY2(view->PartsForTests().lblSlaveName->width() >= view->PartsForTests().lblSlaveName->WholeTextWidth(),
             qPrintable(QStringLiteral("%1 px for %2 px")
                            .arg(view->PartsForTests().lblSlaveName->width())
                            .arg(view->PartsForTests().lblSlaveName->WholeTextWidth())));
    QCOMPARE(view->PartsForTests().lblSlaveName->ShownText(), text);
    // The path caption and path follow after it.
    QVERIFY(view->PartsForTests().lblTVP->x() > view->PartsForTests().lblSlaveName->geometry().right());
    QVERIFY(view->PartsForTests().lblTVPValue->x() > view->PartsForTests().lblTVP->geometry().right());
  }

  // The station list's commands act on a row's station while the master
  // stays the selected station: its colour, the list in view, and what the
  // canvas's Delete key then acts on (the master, refused while slaves are
  // left) all still name the master.
  void stationListCommandsLeaveTheMasterSelected_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("addresses");
    QTest::newRow("copy") << QStringLiteral("copy") << QStringLiteral("1@3@4");
    QTest::newRow("cut") << QStringLiteral("cut") << QStringLiteral("1@4");
    QTest::newRow("delete") << QStringLiteral("delete") << QStringLiteral("1@4");
    QTest::newRow("drag start") << QStringLiteral("drag") << QStringLiteral("1@3@4");
  }
  void stationListCommandsLeaveTheMasterSelected() {
    QFETCH(QString, command);
    QFETCH(QString, addresses);
    BusViewForm* view = FileNewViewWithStations(*fx_, 2);
    QVERIFY(view);
    BusViewParts& parts = view->PartsForTests();
    parts.OldIndex = 0;
    view->NodeGlyph_GotFocus(1);
    QCOMPARE(parts.ActiveIndex, int16_t(1));
    QVERIFY(!parts.MasterListView->isHidden());

    view->MasterListView_ItemClick(parts.MasterListView->topLevelItem(3));
    if (command == QLatin1String("copy")) {
      view->MasterLVPopUpMenuCopy_Click();
    } else if (command == QLatin1String("cut")) {
      view->MasterLVPopUpMenuCut_Click();
    } else if (command == QLatin1String("delete")) {
      view->MasterLVPopUpMenuDelete_Click();
    } else {
      QMimeData data;
      int allowed = 3;
      view->MasterListView_OLEStartDrag(&data, &allowed);
      QVERIFY(data.text().startsWith(QStringLiteral("DeviceMove@")));
    }
    QCOMPARE(EngineAddresses(1), addresses);
    QCOMPARE(parts.ActiveIndex, int16_t(1));
    QCOMPARE(SelectedPictures(*view), QList<int>{1});
    QVERIFY(!parts.MasterListView->isHidden());
    QVERIFY(parts.SlaveModuleListView->isHidden());

    parts.InnerProfibusFrameWidget->setFocus(Qt::OtherFocusReason);
    view->InnerProfibusFrame_KeyUp(Stroke(Qt::Key_Delete));
    QCOMPARE(EngineAddresses(1), addresses);
    QCOMPARE(Boxes().shown.size(), 1);
    QCOMPARE(Boxes().shown[0].text, Text("/Error/ErrMasterNotDeleted"));
  }

  // The selected slave renamed and re-addressed in its properties dialog is
  // named at its new address everywhere: the whole name in the label (27
  // characters), the station list's row, the module list and the engine's
  // current slave.
  void aSlaveReaddressedInItsDialogIsShownAtItsNewAddress() {
    BusViewForm* view = FileNewViewWithStations(*fx_, 2);
    QVERIFY(view);
    BusViewParts& parts = view->PartsForTests();
    const QString name = QStringLiteral("ZIO 16DI/16DO compact A");
    QVERIFY(AnswerSlaveDialog(
        [view] {
          view->NodeGlyph_Click(2);
          view->NodeGlyph_DblClick(2);
        },
        name, 7));
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@4@7"));

    const QString whole = QStringLiteral("(7) ") + name;
    QCOMPARE(whole.size(), 27);
    QCOMPARE(Shown(*view),
             QStringLiteral("active 2 coloured 2 label %1 list ZEP0B10.GSD locked 1 row 7 engine %2").arg(whole, name));
    QCOMPARE(parts.lblSlaveName->text(), whole);
    QCOMPARE(parts.MasterListView->topLevelItem(7)->text(2), name);
    QVERIFY(Rows(*view).contains(QStringLiteral("16 DI")));
  }

  // Enter on a catalog device adds it to the active bus view, as Insert does.
  void enterInTheCatalogAddsTheDevice() {
    BusViewForm* view = FileNewViewWithStations(*fx_, 0);
    QVERIFY(view);
    fx_->main->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
    QTreeWidget* tree = fx_->main->GSDTreeView;
    QTreeWidgetItem* device = CatalogNode(tree, QStringLiteral("Device@") + kCompactGsd);
    QVERIFY(device);
    tree->setCurrentItem(device);
    QTest::keyClick(tree, Qt::Key_Return);
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3"));
    QTest::keyClick(tree, Qt::Key_Enter);
    QCOMPARE(EngineAddresses(1), QStringLiteral("1@3@4"));
    QCOMPARE(view->PartsForTests().ActiveIndex, int16_t(3));
  }
};

QTEST_MAIN(BusViewSelectionTest)
#include "test_busview_selection.moc"
