// The Profibus menu of a bus view against the engine: the windows its
// entries open.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "BusViewFixture.h"
#include "busview/BusViewForm.h"
#include "busview/LoadedProjectViews.h"
#include "dialogs/DialogEngine.h"
#include "dialogs/groups/GroupForm.h"
#include "dialogs/groups/GroupTabStrip.h"
#include "services/WindowRegistry.h"

class TestBusViewProfibus : public QObject {
  Q_OBJECT

  // The view of master system n as a loaded project builds it.
  BusViewForm* Built(int16_t n) {
    ProjectGlobals().ProjectPath = fx_->fx->DataFolder() + QStringLiteral("/projects/Plant.xml");
    const LoadedBusView built = BuildBusViewOfMasterSystem(*fx_->main, n, {QStringLiteral("M"), QStringLiteral("S")});
    return qobject_cast<BusViewForm*>(built.view);
  }

  static void Choose(QMenu* menu, QAction* item) {
    emit menu->aboutToShow();
    QVERIFY2(item->isEnabled(), qPrintable(item->objectName()));
    item->trigger();
  }

 private slots:
  void init() {
    fx_ = std::make_unique<BusViewFixture>();
    QVERIFY(fx_->Ready());
  }
  void cleanup() { fx_.reset(); }

  void groupOverviewOpensOnTheViewsMasterSystem() {
    BusViewFixture::AddMasterSystem(1, 1, {3}, QStringLiteral("Line A"));
    BusViewFixture::AddMasterSystem(2, 1, {4, 6}, QStringLiteral("Line B"));
    Built(1);
    BusViewForm* second = Built(2);
    QVERIFY(second != nullptr);
    fx_->main->MdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(second->parentWidget()));
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(2, 6) >= 0);
    QVERIFY(WriteSlaveProperty(SLAVE_GROUP_IDENT, QStringLiteral("0@0@0@0@0@0@0@0")) >= 0);

    bool seen = false;
    QTimer::singleShot(0, this, [&] {
      auto* form = qobject_cast<GroupForm*>(QApplication::activeModalWidget());
      QVERIFY(form != nullptr);
      seen = true;
      QVERIFY(WindowRegistry::Instance().Contains(form));
      QCOMPARE(form->NumberOfTabs, int16_t(2));
      QCOMPARE(form->GroupviewTab->Tab(), 1);
      QCOMPARE(form->PicAllTag, QStringLiteral("2"));
      QCOMPARE(form->SlaveRow(2)->tag, QStringLiteral("6"));
      QTest::mouseClick(form->SlaveRow(2)->chkGroup[3], Qt::LeftButton, {}, QPoint(5, 5));
      QCOMPARE(ReadSlaveProperty(SLAVE_GROUP_IDENT).value_or(QString()), QStringLiteral("0@0@0@1@0@0@0@0"));
      form->cmdCancel->click();
    });
    Choose(second->MenuProfibus, second->MenuProfibusGroupOverview);
    QVERIFY(seen);
    // Cancel put back the groups the menu's snapshot saved.
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(2, 6) >= 0);
    QCOMPARE(ReadSlaveProperty(SLAVE_GROUP_IDENT).value_or(QString()), QStringLiteral("0@0@0@0@0@0@0@0"));
    QVERIFY(WindowRegistry::Instance().OfType<GroupForm>().isEmpty());
  }

 private:
  std::unique_ptr<BusViewFixture> fx_;
};

QTEST_MAIN(TestBusViewProfibus)
#include "test_busview_profibus.moc"
