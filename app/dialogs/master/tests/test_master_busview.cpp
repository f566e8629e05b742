// The master properties dialog opened from a bus view of the running main
// window: the Object properties command, the double click on the master's
// picture and on its row, read-only while online, and OK bringing the view's
// caption, picture, records and station list up to date.
#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "BusViewFixture.h"
#include "Patience.h"
#include "busview/LoadedProjectViews.h"
#include "busview/StationRecords.h"
#include "dialogs/master/PropertyDPMaster.h"
#include "project/ProjectBusView.h"
#include "services/MessageBoxes.h"
#include "services/TrellanXml.h"
#include "services/ValidatingLineEdit.h"
#include "services/WindowRegistry.h"

namespace {

const QString kMasterText = QStringLiteral("Master@ZEPF0A1C.GSD@ZEP Automation");

// Runs `act` on the master dialog once it is shown modally.
class WhenOpen {
 public:
  explicit WhenOpen(std::function<void(PropertyDPMaster&)> act) {
    QObject::connect(&timer_, &QTimer::timeout, [this, act] {
      if (auto* dialog = qobject_cast<PropertyDPMaster*>(QApplication::activeModalWidget())) {
        ++opened;
        readOnly = dialog->ReadOnlyMode;
        act(*dialog);
      }
    });
    timer_.start(5);
  }
  int opened = 0;
  bool readOnly = false;

 private:
  QTimer timer_;
};

}  // namespace

class MasterBusViewTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<BusViewFixture> fx_;

  BusViewForm* ViewWithMaster() {
    fx_->main->MenuFileNew_Click();
    auto* view = qobject_cast<BusViewForm*>(fx_->main->bvf.data());
    if (view == nullptr) return nullptr;
    fx_->main->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(view->parentWidget()));
    view->InnerProfibusFrame_OLEDragDrop(kMasterText, 300, 300);
    return view;
  }
  static int MasterPicture(BusViewForm& view) {
    for (int index = 1; index <= view.PartsForTests().PicIndex; ++index) {
      const StationPicture* picture = view.PictureInUse(index) ? view.Picture(index) : nullptr;
      if (picture && picture->tag && picture->tag->IsMaster()) return index;
    }
    return 0;
  }

 private slots:
  void init() {
    fx_ = std::make_unique<BusViewFixture>();
    QVERIFY(fx_->Ready());
    Globals().HotStandbyEnabled = false;
    Globals().CmdHotStandby = -1;
  }
  void cleanup() { fx_.reset(); }

  void objectPropertiesOpensTheMaster() {
    BusViewForm* view = ViewWithMaster();
    QVERIFY(view);
    const int index = MasterPicture(*view);
    QVERIFY(index > 0);
    view->NodeGlyph_GotFocus(static_cast<int16_t>(index));
    const int32_t address = view->PartsForTests().MasterBusAddr;
    const int32_t moved = address == 7 ? 8 : 7;
    WhenOpen open([&](PropertyDPMaster& d) {
      d.txtName->setText(QStringLiteral("Line master"));
      d.txtTitelBusViewValue->setText(QStringLiteral("Line 1"));
      d.lstMasterAddr->setCurrentRow(
          d.lstMasterAddr->row(d.lstMasterAddr->findItems(QString::number(moved), Qt::MatchExactly).front()));
      d.cmdOK->click();
    });
    QAction* command = NamedMenuItem(view, QStringLiteral("MenuProfibusObjectProperty"));
    QVERIFY(command);
    command->trigger();
    QCOMPARE(open.opened, 1);
    QVERIFY(!open.readOnly);
    QCOMPARE(view->windowTitle(), QStringLiteral("Line 1"));
    QCOMPARE(view->PartsForTests().MasterBusAddr, moved);
    const StationPicture* picture = view->Picture(index);
    QCOMPARE(picture->tag->address, moved);
    QCOMPARE(picture->tag->name, QStringLiteral("Line master"));
    // The picture and each of its parts show the new whole title.
    const QString whole = QStringLiteral("(%1) Line master").arg(moved);
    QCOMPARE(picture->toolTip, whole);
    const QStringList tips = HoveredToolTips(picture->glyph);
    QVERIFY2(tips.size() >= 2, qPrintable(tips.join(QLatin1Char('|'))));
    QCOMPARE(tips, QStringList(tips.size(), whole));
    const QWidget* title = view->NodeGlyphAt(index)->findChild<QWidget*>(QStringLiteral("lblTitle"));
    QVERIFY(title);
    QCOMPARE(title->property("text").toString(), QStringLiteral("(%1) Line ma").arg(moved));
    QCOMPARE(view->ProfibusLine(index)->Tag.address, moved);
    QCOMPARE(view->PartsForTests().MasterListView->topLevelItem(moved)->text(2), QStringLiteral("Line master"));
    QVERIFY(view->PartsForTests().MasterListView->topLevelItem(address)->text(2).isEmpty());
  }

  // Every opening over the same bus view stands at one place, the run's
  // first included, when the dialog has never been shown and the window
  // system has not yet told its frame.
  void everyOpeningStandsAtOnePlace() {
    delete &PropertyDPMaster::Instance();
    BusViewForm* view = ViewWithMaster();
    QVERIFY(view);
    // The main window stands on the screen with its frame, as a user sees it.
    QTRY_VERIFY_WITH_TIMEOUT(fx_->main->frameGeometry() != fx_->main->geometry(), kPatience);
    view->NodeGlyph_GotFocus(static_cast<int16_t>(MasterPicture(*view)));
    QList<QRect> frames;
    WhenOpen open([&](PropertyDPMaster& d) {
      frames << d.frameGeometry();
      d.cmdCancel->click();
    });
    QAction* command = NamedMenuItem(view, QStringLiteral("MenuProfibusObjectProperty"));
    QVERIFY(command);
    for (int i = 0; i < 3; ++i) command->trigger();
    QCOMPARE(open.opened, 3);
    QCOMPARE(frames[1], frames[0]);
    QCOMPARE(frames[2], frames[0]);
  }

  // Under MultiMasterDP an address a station of another master system holds
  // is refused naming that station and its master system, as the bus view
  // names them (the master by the name its station list shows); the master
  // keeps its address.
  void anAddressAnotherMasterSystemHoldsIsRefusedByName_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("holder");
    QTest::newRow("a slave") << 20 << "IO station 20";
    QTest::newRow("the master") << 10 << "Ferrix master";
  }
  void anAddressAnotherMasterSystemHoldsIsRefusedByName() {
    QFETCH(int, address);
    QFETCH(QString, holder);
    BusViewFixture::AddMasterSystem(1, 2, {3}, QStringLiteral("Line A"));
    BusViewFixture::AddMasterSystem(2, 10, {20}, QStringLiteral("Line B"));
    QCOMPARE(
        PbCore::Instance().PBCORE_GetSetMasterProperty(1, PBMASTER_PROFILE, PBCORE_PROPERTY_SET, QStringLiteral("2")),
        1);
    const StationTypeTexts kinds{QStringLiteral("Master"), QStringLiteral("Slave")};
    BuildBusViewOfMasterSystem(*fx_->main, 2, kinds);
    BuildBusViewOfMasterSystem(*fx_->main, 1, kinds);
    BusViewForm* view = nullptr;
    for (BusViewForm* v : WindowRegistry::Instance().OfType<BusViewForm>())
      if (v->PBNo() == 1) view = v;
    QVERIFY(view != nullptr);
    ScriptedMessageBoxes& boxes = *fx_->fx->boxes;
    boxes.shown.clear();
    QString kept;
    WhenOpen open([&](PropertyDPMaster& d) {
      const QList<QListWidgetItem*> found = d.lstMasterAddr->findItems(QString::number(address), Qt::MatchExactly);
      if (!found.isEmpty()) d.lstMasterAddr->setCurrentItem(found.front());
      kept = d.txtBusAddr->text();
      d.cmdCancel->click();
    });
    const int index = MasterPicture(*view);
    view->NodeGlyph_Click(index);
    view->NodeGlyph_DblClick(index);
    QTRY_COMPARE_WITH_TIMEOUT(open.opened, 1, kPatience);
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].text, LngText("/Error/ErrAddressOfOtherMasterSystem")
                                      .arg(QString::number(address), holder, QStringLiteral("Line B")));
    QCOMPARE(boxes.shown[0].title, LngText("/Error/Information"));
    QCOMPARE(kept, QStringLiteral("2"));
    QCOMPARE(view->PartsForTests().MasterBusAddr, 2);
  }

  void doubleClicksOpenIt() {
    BusViewForm* view = ViewWithMaster();
    QVERIFY(view);
    const int index = MasterPicture(*view);
    WhenOpen open([](PropertyDPMaster& d) { d.cmdCancel->click(); });
    view->NodeGlyph_Click(index);
    view->NodeGlyph_DblClick(index);
    QTRY_COMPARE_WITH_TIMEOUT(open.opened, 1, kPatience);
    QTRY_VERIFY_WITH_TIMEOUT(!view->PartsForTests().Timer_DblClick->isActive(), kPatience);
    // The master's row of the station list; another row opens nothing.
    QTreeWidgetItem* row = view->PartsForTests().MasterListView->topLevelItem(view->PartsForTests().MasterBusAddr);
    emit view->PartsForTests().MasterListView->itemDoubleClicked(row, 0);
    QCOMPARE(open.opened, 2);
    emit view->PartsForTests().MasterListView->itemDoubleClicked(
        view->PartsForTests().MasterListView->topLevelItem(view->PartsForTests().MasterBusAddr + 1), 0);
    QCOMPARE(open.opened, 2);
    // Online the dialog only shows the master.
    view->PartsForTests().IsOnlineFlag = true;
    emit view->PartsForTests().MasterListView->itemDoubleClicked(row, 0);
    QCOMPARE(open.opened, 3);
    QVERIFY(open.readOnly);
    view->PartsForTests().IsOnlineFlag = false;
  }
};

QTEST_MAIN(MasterBusViewTest)
#include "test_master_busview.moc"
