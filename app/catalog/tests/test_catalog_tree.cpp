// The catalog tree against the built engine: the demo GSD files and our
// fixtures by category, vendor and model, the master group, module nodes, the name
// rule and the folder cases; the drag texts, the popup, the keys, the
// panel's handle and the open nodes through a language switch.
#include <QLabel>
#include <QMimeData>

#include "CatalogFixture.h"
#include "GsdVariants.h"
#include "services/Conversions.h"

class CatalogTreeTest : public QObject {
  Q_OBJECT

  std::unique_ptr<CatalogFixture> fx_;

  bool Rebuild(const QString& folder) {
    PbCore::Instance().PBCORE_DeInstallAll();
    return fx_->window->InitializeTreeView(folder);
  }
  QTreeWidgetItem* Root() const { return fx_->catalog->StateForTests().TVRootNode; }
  QTreeWidgetItem* MasterGroup() const { return fx_->tree->topLevelItem(1); }
  QPoint PointOf(QTreeWidgetItem* node) {
    for (QTreeWidgetItem* p = node->parent(); p; p = p->parent()) p->setExpanded(true);
    fx_->tree->scrollToItem(node);
    return fx_->tree->visualItemRect(node).center();
  }

 private slots:
  void init() {
    fx_ = std::make_unique<CatalogFixture>();
    QVERIFY(fx_->StartCatalog() != nullptr);
    QVERIFY(fx_->catalog != nullptr);
  }
  void cleanup() { fx_.reset(); }

  void demoCatalogAtStartUp() {
    QVERIFY(fx_->window->TreeViewInitialized);
    QCOMPARE(fx_->boxes->shown.size(), 0);
    QCOMPARE(fx_->tree->topLevelItemCount(), 2);
    QCOMPARE(Root()->text(0), QStringLiteral("PROFIBUS DP"));
    QCOMPARE(Tag(Root()), QStringLiteral("Root"));
    QCOMPARE(Root()->data(0, kRoleImage).toInt(), 1);
    QCOMPARE(MasterGroup()->text(0), QStringLiteral("Master stations"));
    QCOMPARE(ChildTexts(MasterGroup()), QStringList{QStringLiteral("Ferrix-M DP Master")});
    QCOMPARE(Tag(MasterGroup()->child(0)), QStringLiteral("Master@ZEPF0A1C.GSD@ZEP Automation"));
    QCOMPARE(MasterGroup()->child(0)->data(0, kRoleImage).toInt(), 9);
    // Categories in alphabetical order, vendors below them.
    QCOMPARE(ChildTexts(Root()), (QStringList{"Drives", "Encoders", "I/O"}));
    QTreeWidgetItem* vendor = Child(Child(Root(), "I/O"), "ZEP Automation");
    QCOMPARE(ChildTexts(vendor), (QStringList{"ZIO 16DI/16DO compact", "ZIO-M modular station"}));
    QTreeWidgetItem* device = vendor->child(0);
    QCOMPARE(Tag(device), QStringLiteral("Device@ZEP0B10.GSD"));
    QCOMPARE(device->data(0, kRoleImage).toInt(), 17);
    QCOMPARE(device->data(0, kRoleSelected).toInt(), 18);
    QCOMPARE(ChildTexts(device), QStringList{QStringLiteral("Dummy")});
    QCOMPARE(Child(Root(), "Encoders")->child(0)->child(0)->data(0, kRoleImage).toInt(), 25);
    QCOMPARE(fx_->window->lblGSDPath->toolTip(), fx_->window->GSDPath);
  }

  void modulesOfAnExpandedDevice() {
    const QString folder = fx_->FolderWith(QStringLiteral("own"), CatalogFixture::FilesOf(FixtureGsdFolder()));
    QVERIFY(Rebuild(folder));
    QTreeWidgetItem* device = NodesTagged(fx_->tree, QStringLiteral("Device@rack8.gsd")).value(0);
    QVERIFY(device != nullptr);
    device->setExpanded(true);
    const int count = device->childCount();
    QCOMPARE(count, 8);
    QCOMPARE(Tag(device->child(0)), QStringLiteral("Module@rack8.gsd@1"));
    QCOMPARE(Tag(device->child(count - 1)), QStringLiteral("Module@rack8.gsd@%1").arg(count));
    QCOMPARE(device->child(0)->data(0, kRoleImage).toInt(), 5);
    // Collapsing adds the placeholder; expanding again shows exactly the modules.
    device->setExpanded(false);
    QCOMPARE(device->child(device->childCount() - 1)->text(0), QStringLiteral("Dummy"));
    device->setExpanded(true);
    QCOMPARE(device->childCount(), count);
    for (int i = 0; i < count; ++i) QCOMPARE(Tag(device->child(i)), QStringLiteral("Module@rack8.gsd@%1").arg(i + 1));
  }

  void vendorsDifferingByTrailingBlanksAreOneFolder() {
    const QString folder = fx_->folder.Path() + QStringLiteral("/blanks");
    QDir().mkpath(folder);
    const QString longModel = QStringLiteral("Remote I/O head with a name far too long for the narrow panel");
    WriteGsdVariant(folder + "/T1.GSD", {"3", "Acme Automation", "One", ""});
    WriteGsdVariant(folder + "/T2.GSD", {"3", "Acme Automation   ", longModel, ""});
    WriteGsdVariant(folder + "/T3.GSD", {"3", "Acme Automation ", "Three", ""});
    QVERIFY(Rebuild(folder));
    QCOMPARE(fx_->boxes->shown.size(), 0);
    QTreeWidgetItem* io = Child(Root(), "I/O");
    // Trailing blanks make no vendor of their own.
    QCOMPARE(ChildTexts(io), QStringList{QStringLiteral("Acme Automation")});
    QTreeWidgetItem* vendor = Child(io, "Acme Automation");
    QCOMPARE(ChildTexts(vendor), (QStringList{"One", longModel, "Three"}));
    // Every entry can be read whole in its tool tip, however narrow the
    // panel; a device's names its file as well.
    for (QTreeWidgetItem* node : {io, vendor}) QCOMPARE(node->toolTip(0), node->text(0));
    QCOMPARE(vendor->child(0)->toolTip(0), QStringLiteral("One\nGSD file: T1.GSD"));
    QCOMPARE(vendor->child(1)->toolTip(0), longModel + QStringLiteral("\nGSD file: T2.GSD"));
  }

  // Names a ";" inside their quotes cuts to nothing: the device shows under
  // its file name, never in a nameless folder, and a module without a name is
  // not offered.
  void namesThatReadAsEmptyShowAsTheFileName() {
    const QString folder = fx_->folder.Path() + QStringLiteral("/cut");
    QDir().mkpath(folder);
    WriteGsdVariant(folder + "/NOVENDOR.GSD", {"3", "V &amp; Corp", "Has a model", ""});
    WriteGsdVariant(folder + "/NOMODEL.GSD", {"3", "Acme", "Model; 2", ""}, "ZEP0B11.GSD");
    QFile file(folder + "/NOMODEL.GSD");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString text = QString::fromLatin1(file.readAll());
    file.close();
    QVERIFY(text.contains(QStringLiteral("Module = \"DI 8 x DC 24 V\" 0x10")));
    text.replace(QStringLiteral("Module = \"DI 8 x DC 24 V\" 0x10"), QStringLiteral("Module = \"DI 8; DC 24 V\" 0x10"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toLatin1());
    file.close();
    QVERIFY(Rebuild(folder));

    QTreeWidgetItem* io = Child(Root(), "I/O");
    QCOMPARE(ChildTexts(io), (QStringList{"Acme", "NOVENDOR.GSD"}));
    QCOMPARE(ChildTexts(Child(io, "NOVENDOR.GSD")), QStringList{QStringLiteral("Has a model")});
    QTreeWidgetItem* device = NodesTagged(fx_->tree, QStringLiteral("Device@NOMODEL.GSD")).value(0);
    QVERIFY(device != nullptr);
    QCOMPARE(device->text(0), QStringLiteral("NOMODEL.GSD"));
    QCOMPARE(device->parent(), Child(io, "Acme"));

    // The first module's name is cut: the others keep their numbers.
    device->setExpanded(true);
    QCOMPARE(device->childCount(), 7);
    QCOMPARE(Tag(device->child(0)), QStringLiteral("Module@NOMODEL.GSD@2"));
    for (int i = 0; i < device->childCount(); ++i) QVERIFY(!device->child(i)->text(0).trimmed().isEmpty());
  }

  void duplicatesFamiliesAndShortPaths() {
    const QString folder = fx_->folder.Path() + QStringLiteral("/variants");
    QDir().mkpath(folder);
    WriteGsdVariant(folder + "/A1.GSD", {"3@X", "V", "Same", ""});
    WriteGsdVariant(folder + "/A2.GSD", {"3", "V", "Same", ""});
    WriteGsdVariant(folder + "/B13.GSD", {"13", "V13", "Thirteen", ""});
    WriteGsdVariant(folder + "/B200.GSD", {"200", "V200", "TwoHundred", ""});
    WriteGsdVariant(folder + "/M1.GSD", {}, "ZEPF0A1C.GSD");
    WriteGsdVariant(folder + "/M2.GSD", {}, "ZEPF0A1C.GSD");
    // Skipped: a folder with a GSD name, and names the rule refuses.
    QDir().mkpath(folder + "/x.gsd");
    QFile::copy(folder + "/A1.GSD", folder + "/c.gsd.bak");
    QFile::copy(folder + "/A1.GSD", folder + "/my.gsx.gsd");
    QVERIFY(Rebuild(folder));
    QCOMPARE(fx_->boxes->shown.size(), 0);
    // Two files of one vendor and model: two nodes of the same text.
    QTreeWidgetItem* vendor = Child(Child(Root(), "I/O"), "V");
    QCOMPARE(ChildTexts(vendor), (QStringList{"Same", "Same"}));
    QStringList tags{Tag(vendor->child(0)), Tag(vendor->child(1))};
    tags.sort();
    QCOMPARE(tags, (QStringList{"Device@A1.GSD", "Device@A2.GSD"}));
    // Families 13 and 200 share the others' category; pictures differ.
    QTreeWidgetItem* others = Child(Root(), "Other");
    QCOMPARE(ChildTexts(others), (QStringList{"V13", "V200"}));
    QCOMPARE(others->child(0)->child(0)->data(0, kRoleImage).toInt(), 7);
    QCOMPARE(others->child(1)->child(0)->data(0, kRoleImage).toInt(), 3);
    QCOMPARE(others->child(1)->child(0)->data(0, kRoleSelected).toInt(), 4);
    // Two masters of one model: one node, tagged with the first file.
    QCOMPARE(MasterGroup()->childCount(), 1);
    QCOMPARE(Tag(MasterGroup()->child(0)), QStringLiteral("Master@M1.GSD@ZEP Automation"));
    QVERIFY(NodesTagged(fx_->tree, QStringLiteral("Device@c.gsd.bak")).isEmpty());
    QVERIFY(NodesTagged(fx_->tree, QStringLiteral("Device@my.gsx.gsd")).isEmpty());
  }

  void foldersWithoutGsdFiles() {
    const QString empty = fx_->FolderWith(QStringLiteral("empty"), {});
    fx_->window->TreeViewInitialized = false;
    QVERIFY(!Rebuild(empty));
    QVERIFY(fx_->window->TreeViewInitialized);
    QCOMPARE(fx_->tree->topLevelItemCount(), 2);
    QCOMPARE(Root()->childCount(), 0);
    fx_->window->TreeViewInitialized = false;
    QVERIFY(!Rebuild(fx_->folder.Path() + QStringLiteral("/missing")));
    QVERIFY(!fx_->window->TreeViewInitialized);
    QCOMPARE(fx_->tree->topLevelItemCount(), 2);
  }

  void refusedFilesAndNamesWithAt() {
    const QString folder = fx_->FolderWith(QStringLiteral("bad"), {});
    fx_->folder.Write(QStringLiteral("bad/broken.gsd"), "#Profibus_DP\nVendor_Name = \"X\"\n");
    QFile::copy(DemoGsdFolder() + "/ZEP0B10.GSD", folder + "/a@b.gsd");
    // Handed to the filling in: the rebuild answers true all the same.
    QVERIFY(Rebuild(folder));
    QCOMPARE(fx_->boxes->shown.size(), 2);
    for (const MessageBoxRequest& box : fx_->boxes->shown) {
      QCOMPARE(box.title, QStringLiteral("PBCORE_Install failed"));
      QCOMPARE(box.style, int(MsgCritical));
    }
    QVERIFY(fx_->boxes->shown[0].text.contains(QStringLiteral("@ ")) ||
            fx_->boxes->shown[0].text.contains(QStringLiteral("character @")));
    QCOMPARE(Root()->childCount(), 0);
    // The "@" file never reached the engine.
    QVERIFY(PbCore::Instance().PBCORE_SetCurrentGSD_GetTreeViewPath(QStringLiteral("a@b.gsd")) < 0);
  }

  void secondRebuildDuringARebuildIsRefused() {
    const QString folder = fx_->FolderWith(QStringLiteral("demo"), CatalogFixture::FilesOf(DemoGsdFolder()));
    bool inner = true;
    bool tried = false;
    // The rebuild runs pending events between files: a rebuild asked for
    // from there is refused and leaves the running one intact.
    QTimer::singleShot(0, fx_->window, [&] {
      tried = true;
      inner = fx_->window->InitializeTreeView(folder);
    });
    QVERIFY(Rebuild(folder));
    QVERIFY(tried);
    QVERIFY(!inner);
    QCOMPARE(ChildTexts(Root()), (QStringList{"Drives", "Encoders", "I/O"}));
  }

  void dragTextsOfNodes() {
    QTreeWidgetItem* device = NodesTagged(fx_->tree, QStringLiteral("Device@ZEP0B11.GSD")).value(0);
    QVERIFY(device);
    device->setExpanded(true);
    QTreeWidgetItem* module = device->child(2);
    const auto dragOf = [this](QTreeWidgetItem* node, int* effect) {
      fx_->tree->setCurrentItem(node);
      std::unique_ptr<QMimeData> data(fx_->catalog->GSDTreeView_OLEStartDrag(effect));
      return data && data->hasText() ? data->text() : QStringLiteral("<none>");
    };
    int effect = -2;
    QCOMPARE(dragOf(module, &effect), QStringLiteral("Module@ZEP0B11.GSD@3@") + module->text(0));
    QCOMPARE(effect, 1);
    QCOMPARE(dragOf(device, &effect), QStringLiteral("Device@ZEP0B11.GSD@ZIO-M modular station"));
    QCOMPARE(dragOf(MasterGroup()->child(0), &effect), QStringLiteral("Master@ZEPF0A1C.GSD@ZEP Automation"));
    QCOMPARE(effect, 1);
    QCOMPARE(dragOf(Root(), &effect), QString());
    QCOMPARE(effect, 0);
    QCOMPARE(dragOf(Child(Root(), "I/O"), &effect), QStringLiteral("<none>"));
    QCOMPARE(effect, -1);
    // A press selects the node under the pointer before a drag starts.
    fx_->catalog->GSDTreeView_MouseDown(PointOf(MasterGroup()->child(0)));
    QCOMPARE(fx_->tree->currentItem(), MasterGroup()->child(0));
  }

  void popupItemsByNode() {
    TreLLAN* w = fx_->window;
    QTreeWidgetItem* device = NodesTagged(fx_->tree, QStringLiteral("Device@ZEP0B10.GSD")).value(0);
    QTreeWidgetItem* master = MasterGroup()->child(0);
    const auto popup = [&](QTreeWidgetItem* node) {
      fx_->catalog->GSDTreeView_MouseUp(node ? PointOf(node) : QPoint(5, fx_->tree->viewport()->height() - 2), false);
      return QList<bool>{w->GSDPopUPNewGSDFile->isEnabled(), w->GSDPopUpOpenGSDWithViewer->isVisible(),
                         w->GSDPopUpDeinstallGSDFile->isVisible(), w->GSDPopUPAddDeviceToBusView->isVisible(),
                         w->GSDPopUPAddDeviceToBusView->isEnabled()};
    };
    QCOMPARE(popup(nullptr), (QList<bool>{true, false, false, false, false}));
    QCOMPARE(fx_->catalog->StateForTests().GSDPopUpNode, nullptr);
    QCOMPARE(popup(Root()), (QList<bool>{true, false, false, false, false}));
    QCOMPARE(popup(device), (QList<bool>{true, true, true, true, false}));
    QCOMPARE(fx_->catalog->StateForTests().GSDPopUpNode, device);
    // No bus view: nothing to add to.
    QCOMPARE(popup(master), (QList<bool>{true, true, true, true, false}));
    device->setExpanded(true);
    QCOMPARE(popup(device->child(0)), (QList<bool>{false, false, false, false, false}));

    FakeBusView* view = fx_->OpenBusView();
    QCOMPARE(popup(master).value(4), true);
    QCOMPARE(popup(device).value(4), false);
    view->state.NumberOfMaster = 1;
    QCOMPARE(popup(master).value(4), false);
    QCOMPARE(popup(device).value(4), true);
    // The add command hands over the cut name.
    device->setText(0, QStringLiteral("IO block (8 DI)"));
    fx_->catalog->GSDTreeView_MouseUp(PointOf(device), false);
    w->GSDPopUPAddDeviceToBusView->trigger();
    QCOMPARE(view->added, QStringList{QStringLiteral("Device@ZEP0B10.GSD@IO block")});
  }

  void viewerCommand() {
    QStringList opened;
    GsdViewerLaunch launch;
    launch.startProgram = [&](const QString& program, const QStringList& arguments) {
      opened << program << arguments;
      return true;
    };
    launch.openWithDesktop = [&](const QString& file) {
      opened << file;
      return true;
    };
    SetGsdViewerLaunchForTests(launch);
    QTreeWidgetItem* device = NodesTagged(fx_->tree, QStringLiteral("Device@ZEP0B10.GSD")).value(0);
    fx_->catalog->GSDTreeView_MouseUp(PointOf(device), false);
    fx_->window->GSDPopUpOpenGSDWithViewer->trigger();
    // No viewer in the settings: the desktop's viewer opens the catalog file.
    QCOMPARE(opened, QStringList{fx_->window->GSDPath + QStringLiteral("/ZEP0B10.GSD")});
  }

  void insertKeyHandsOverStations() {
    QTreeWidgetItem* device = NodesTagged(fx_->tree, QStringLiteral("Device@ZEP0B10.GSD")).value(0);
    QTreeWidgetItem* master = MasterGroup()->child(0);
    device->setText(0, QStringLiteral("IO block (8 DI)"));
    // Without a bus view Insert only gives the tree the focus.
    fx_->tree->setCurrentItem(device);
    fx_->catalog->GSDTreeView_KeyDown(Qt::Key_Insert, Qt::NoModifier);
    FakeBusView* view = fx_->OpenBusView();
    // A slave needs the view's master; a master needs a view without one.
    fx_->catalog->GSDTreeView_KeyDown(Qt::Key_Insert, Qt::NoModifier);
    QVERIFY(view->added.isEmpty());
    fx_->tree->setCurrentItem(master);
    fx_->catalog->GSDTreeView_KeyDown(Qt::Key_Insert, Qt::ShiftModifier);
    view->state.NumberOfMaster = 1;
    fx_->catalog->GSDTreeView_KeyDown(Qt::Key_Insert, Qt::ControlModifier);
    fx_->tree->setCurrentItem(device);
    fx_->catalog->GSDTreeView_KeyDown(Qt::Key_Insert, Qt::NoModifier);
    QCOMPARE(view->added, (QStringList{"Master@ZEPF0A1C.GSD@ZEP Automation@Ferrix-M DP Master",
                                       "Device@ZEP0B10.GSD@IO block (8 DI)"}));
    // Monitor mode: nothing.
    fx_->window->MonitorModify = true;
    fx_->catalog->GSDTreeView_KeyDown(Qt::Key_Insert, Qt::NoModifier);
    QCOMPARE(view->added.size(), 2);
    fx_->window->MonitorModify = false;
    // Root and categories hand over nothing.
    fx_->tree->setCurrentItem(Root());
    fx_->catalog->GSDTreeView_KeyDown(Qt::Key_Insert, Qt::NoModifier);
    fx_->tree->setCurrentItem(Child(Root(), "I/O"));
    fx_->catalog->GSDTreeView_KeyDown(Qt::Key_Insert, Qt::NoModifier);
    QCOMPARE(view->added.size(), 2);
  }

  void enterKeyHandsOverStationsAsInsertDoes() {
    QTreeWidgetItem* device = NodesTagged(fx_->tree, QStringLiteral("Device@ZEP0B10.GSD")).value(0);
    QTreeWidgetItem* master = MasterGroup()->child(0);
    FakeBusView* view = fx_->OpenBusView();
    // Both Enter keys and Insert, pressed on the tree itself.
    fx_->tree->setCurrentItem(master);
    QTest::keyClick(fx_->tree, Qt::Key_Return);
    QCOMPARE(view->added, QStringList{"Master@ZEPF0A1C.GSD@ZEP Automation@Ferrix-M DP Master"});
    view->state.NumberOfMaster = 1;
    fx_->tree->setCurrentItem(device);
    QTest::keyClick(fx_->tree, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(fx_->tree, Qt::Key_Insert);
    const QString slave = QStringLiteral("Device@ZEP0B10.GSD@") + device->text(0);
    QCOMPARE(view->added.mid(1), (QStringList{slave, slave}));
    // Under the same rules: no master for a view that has one, nothing in monitor mode.
    fx_->tree->setCurrentItem(master);
    QTest::keyClick(fx_->tree, Qt::Key_Return);
    fx_->window->MonitorModify = true;
    fx_->tree->setCurrentItem(device);
    QTest::keyClick(fx_->tree, Qt::Key_Return);
    fx_->window->MonitorModify = false;
    QCOMPARE(view->added.size(), 3);
    // Enter on a module or a category hands nothing over.
    QList<int> addCalls;
    PbCore::Instance().SetResultOverride([&](const char* name) -> std::optional<int32_t> {
      if (QLatin1String(name) == QLatin1String("PBCORE_AddSlaveModule")) addCalls << 1;
      return std::nullopt;
    });
    QTreeWidgetItem* modular = NodesTagged(fx_->tree, QStringLiteral("Device@ZEP0B11.GSD")).value(0);
    modular->setExpanded(true);
    view->state = {1, 1, 1, 2, 1, QStringLiteral("11")};
    view->records[2] = QStringLiteral("SlaveSet@ZEP0B11.GSD@Station@2@5");
    view->rows = {{"0", true}, {"1", false}};
    fx_->tree->setCurrentItem(modular->child(1));
    QTest::keyClick(fx_->tree, Qt::Key_Return);
    fx_->tree->setCurrentItem(Child(Root(), "I/O"));
    QTest::keyClick(fx_->tree, Qt::Key_Return);
    QVERIFY(addCalls.isEmpty());
    QCOMPARE(view->added.size(), 3);
  }

  void insertKeyOnModules() {
    QTreeWidgetItem* device = NodesTagged(fx_->tree, QStringLiteral("Device@ZEP0B11.GSD")).value(0);
    device->setExpanded(true);
    QTreeWidgetItem* module = device->child(1);
    FakeBusView* view = fx_->OpenBusView();
    view->state = {1, 1, 1, 2, 1, QStringLiteral("11")};
    view->records[2] = QStringLiteral("SlaveSet@ZEP0B11.GSD@Station@2@5");
    const QList<CatalogBusView::ModuleRow> full{{"0", true}, {"1", true}};
    QList<int> addCalls;
    PbCore::Instance().SetResultOverride([&](const char* name) -> std::optional<int32_t> {
      if (QLatin1String(name) == QLatin1String("PBCORE_AddSlaveModule")) {
        addCalls << 1;
        return 0;
      }
      if (QLatin1String(name) == QLatin1String("PBCORE_SetActiveSlave")) return 0;
      return std::nullopt;
    });
    fx_->tree->setCurrentItem(module);
    // Every slot taken: nothing.
    view->rows = full;
    fx_->catalog->GSDTreeView_KeyDown(Qt::Key_Insert, Qt::NoModifier);
    QVERIFY(addCalls.isEmpty());
    // The master selected: nothing.
    view->rows = {{"0", true}, {"1", false}};
    view->state.ActiveIndex = 1;
    fx_->catalog->GSDTreeView_KeyDown(Qt::Key_Insert, Qt::NoModifier);
    QVERIFY(addCalls.isEmpty());
    // A free slot 1 of ten rows: inserted, list refilled, row 1 shown.
    view->state.ActiveIndex = 2;
    view->refillRows.clear();
    for (int i = 0; i < 10; ++i) view->refillRows.append({QString::number(i), i < 2});
    fx_->catalog->GSDTreeView_KeyDown(Qt::Key_Insert, Qt::NoModifier);
    QCOMPARE(addCalls.size(), 1);
    QCOMPARE(view->refills, (QList<QPair<int, QString>>{{5, QStringLiteral("ZEP0B11.GSD")}}));
    QCOMPARE(view->scrolled, QList<int>{1});
    // Pressing again looks for the first free row of the refilled list: 2.
    fx_->catalog->GSDTreeView_KeyDown(Qt::Key_Insert, Qt::NoModifier);
    QCOMPARE(addCalls.size(), 2);
    QCOMPARE(view->scrolled, (QList<int>{1, 2}));
    // A module of another GSD file: the message, no engine call.
    view->records[2] = QStringLiteral("SlaveSet@ZEP0B10.GSD@Station@2@5");
    fx_->catalog->GSDTreeView_KeyDown(Qt::Key_Insert, Qt::NoModifier);
    QCOMPARE(addCalls.size(), 2);
    QCOMPARE(fx_->boxes->shown.size(), 1);
    QCOMPARE(fx_->boxes->shown[0].text, QStringLiteral("The module does not belong to this slave."));
    QCOMPARE(fx_->boxes->shown[0].style, int(MsgExclamation));
  }

  void ctrlKeysMoveTheFocus() {
    FakeBusView* view = fx_->OpenBusView();
    fx_->window->activateWindow();
    fx_->tree->setCurrentItem(Root());
    fx_->catalog->GSDTreeView_KeyDown(Qt::Key_B, Qt::ControlModifier);
    QCOMPARE(fx_->window->focusWidget(), view->canvas);
    view->moduleList->hide();
    fx_->catalog->GSDTreeView_KeyDown(Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(fx_->window->focusWidget(), view->stationList);
    view->moduleList->show();
    fx_->catalog->GSDTreeView_KeyDown(Qt::Key_L, Qt::ControlModifier);
    QCOMPARE(fx_->window->focusWidget(), view->moduleList);
    // Ctrl+Shift+D is not Ctrl+D.
    fx_->catalog->GSDTreeView_KeyDown(Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(fx_->window->focusWidget(), view->moduleList);
    fx_->catalog->GSDTreeView_KeyDown(Qt::Key_D, Qt::ControlModifier);
    QCOMPARE(fx_->window->focusWidget(), view->canvas);
  }

  // A language switch puts a category whose new caption sorts elsewhere in
  // its new place with every node below it open as before, the chosen node
  // still chosen, and the same modules under the open device; nodes that a key marked open although
  // nothing hangs below them (+ on a module, * on the category) included.
  void languageSwitchKeepsTheOpenNodesOfAMovedCategory_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("onModule");
    QTest::newRow("+ on a module") << int(Qt::Key_Plus) << true;
    QTest::newRow("* on the category") << int(Qt::Key_Asterisk) << false;
  }
  void languageSwitchKeepsTheOpenNodesOfAMovedCategory() {
    QFETCH(int, key);
    QFETCH(bool, onModule);
    QTreeWidgetItem* io = Child(Root(), "I/O");
    QTreeWidgetItem* vendor = Child(io, "ZEP Automation");
    QTreeWidgetItem* device = Child(vendor, "ZIO-M modular station");
    QVERIFY(device != nullptr);
    for (QTreeWidgetItem* node : {Root(), io, vendor, device}) node->setExpanded(true);
    fx_->tree->setCurrentItem(onModule ? device->child(0) : io);
    QTest::keyClick(fx_->tree, static_cast<Qt::Key>(key));
    const QStringList modules = ChildTexts(device);
    QVERIFY(modules.size() > 1);
    QVERIFY(device->child(0)->isExpanded());
    QTreeWidgetItem* chosen = fx_->tree->currentItem();
    QVERIFY(chosen != nullptr);

    const auto entry = [this](const char* language) {
      for (int n = 1; n <= 10; ++n) {
        if (QAction* item = fx_->window->LanguageMenuEntry(n); item && item->text().contains(QLatin1String(language)))
          return n;
      }
      return 0;
    };
    for (const char* language : {"Deutsch", "English"}) {
      const int before = Root()->indexOfChild(io);
      fx_->window->MenuOptionLanguage_Click(entry(language));
      QCOMPARE(io->text(0), LngText("/MDIForm/IO"));
      // The new caption sorts the category elsewhere among its siblings.
      QVERIFY2(Root()->indexOfChild(io) != before, language);
      for (QTreeWidgetItem* node : {io, vendor, device}) QVERIFY2(node->isExpanded(), qPrintable(node->text(0)));
      QCOMPARE(ChildTexts(device), modules);
      // The node the user chose stays the highlighted one.
      QCOMPARE(fx_->tree->currentItem(), chosen);
      QVERIFY(chosen->isSelected());
    }
  }

  void focusHidesModuleCatalogsOfSetUpViews() {
    FakeBusView* view = fx_->OpenBusView();
    FakeBusView* blank = fx_->OpenBusView();
    blank->setUp = false;
    fx_->catalog->GSDTreeView_GotFocus();
    QVERIFY(view->moduleCatalogHidden);
    QVERIFY(!blank->moduleCatalogHidden);
  }

  void panelHandleAndSplitter() {
    TreLLANCatalog* c = fx_->catalog;
    QVERIFY(c->StateForTests().GSDLabel != nullptr);
    QCOMPARE(c->StateForTests().GSDLabel->text(), QStringLiteral("<<"));
    c->GSDLabel_Click();
    QCOMPARE(c->StateForTests().GSDLabel->text(), QStringLiteral(">>"));
    QVERIFY(std::abs(c->PanelWidthTwips() - 500) < 15);
    // A drag in between does not change where the next click goes.
    c->GSDSplit_MouseDown();
    c->GSDSplit_MouseMove(1500);
    c->GSDSplit_MouseUp();
    QVERIFY(std::abs(c->PanelWidthTwips() - 2000) < 15);
    c->GSDSplit_MouseMove(1500);  // no button down: nothing
    QVERIFY(std::abs(c->PanelWidthTwips() - 2000) < 15);
    c->GSDLabel_Click();
    QCOMPARE(c->StateForTests().GSDLabel->text(), QStringLiteral("<<"));
    QVERIFY(std::abs(c->PanelWidthTwips() - 3840) < 15);
    // Dragging below the collapsed width: 500 and the collapsed mark.
    c->GSDSplit_MouseDown();
    c->GSDSplit_MouseMove(-5000);
    QVERIFY(std::abs(c->PanelWidthTwips() - 500) < 15);
    QCOMPARE(c->StateForTests().GSDLabel->text(), QStringLiteral(">>"));
  }

  // Where the handle, the tree and the folder label sit after each way of
  // changing the panel's width, and how far a drag may go.
  void panelGeometryFollowsTheDesign() {
    TreLLAN* w = fx_->window;
    TreLLANCatalog* c = fx_->catalog;
    w->resize(1000, 700);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QWidget* panel = w->GSDPicture;
    auto inner = [panel] { return panel->contentsRect().width(); };
    auto near = [](int pixels, int twips) { return std::abs(pixels - TwipsToPixels(twips)) <= 1; };
    auto treeFits = [&] {
      QApplication::processEvents();
      const QRect tree = w->GSDTreeView->geometry();
      return near(tree.x(), 100) && std::abs(tree.width() - (inner() - TwipsToPixels(160))) <= 1;
    };

    QVERIFY2(near(c->StateForTests().GSDLabel->x(), 3480),
             qPrintable(QString::number(c->StateForTests().GSDLabel->x())));
    QVERIFY(treeFits());
    c->GSDLabel_Click();  // collapse
    QVERIFY(near(c->StateForTests().GSDLabel->x(), 100));
    QVERIFY(treeFits());
    c->GSDLabel_Click();  // expand
    QVERIFY(near(c->StateForTests().GSDLabel->x(), 3480));

    c->GSDSplit_MouseDown();
    c->GSDSplit_MouseMove(600);
    QApplication::processEvents();
    QVERIFY(std::abs(c->StateForTests().GSDLabel->x() - (inner() - TwipsToPixels(255))) <= 1);
    QVERIFY(treeFits());
    // The folder label's text ends before the handle, however long the folder.
    const QLabel* path = w->lblGSDPath;
    QVERIFY(path->geometry().x() + path->contentsRect().right() < c->StateForTests().GSDLabel->x());
    QVERIFY(path->minimumSizeHint().width() < TwipsToPixels(500));

    // A drag far to the right stops 1000 twips short of the window's right edge.
    c->GSDSplit_MouseMove(100000);
    c->GSDSplit_MouseUp();
    QApplication::processEvents();
    const int limit = PixelsToTwips(w->frameGeometry().width()) - 1000;
    QVERIFY2(std::abs(c->PanelWidthTwips() - limit) <= 15,
             qPrintable(QStringLiteral("%1 vs %2").arg(c->PanelWidthTwips()).arg(limit)));
  }
};

QTEST_MAIN(CatalogTreeTest)
#include "test_catalog_tree.moc"
