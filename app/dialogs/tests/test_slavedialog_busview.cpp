// The slave properties dialog opened from a bus view: a double click on a
// slave's picture opens it, and OK moves and renames the station on the view.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include "BusViewFixture.h"
#include "NodeGlyph.h"
#include "dialogs/slave/PropertyDPSlave.h"
#include "dialogs/slave/SlaveAddressList.h"

class TestSlaveDialogBusView : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    fx = std::make_unique<BusViewFixture>();
    QVERIFY(fx->Ready());
  }
  void cleanup() { fx.reset(); }

  void doubleClickOpensDialogAndOkMovesStation() {
    BusViewFixture::AddMasterSystem(1, 2, {3, 5}, QStringLiteral("Line A"));
    BuildBusViewOfMasterSystem(*fx->main, 1, {QStringLiteral("Master"), QStringLiteral("Slave")});
    BusViewForm* view = WindowRegistry::Instance().First<BusViewForm>();
    QVERIFY(view != nullptr);
    int index = 0;
    for (int i = 1; i <= view->PicIndex; ++i) {
      if (view->PictureInUse(i) && view->Picture(i)->tag && view->Picture(i)->tag->address == 3) index = i;
    }
    QVERIFY(index != 0);
    const QString rowRecord = view->MasterListView->topLevelItem(3)->data(0, Qt::UserRole).toString();

    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
      auto* dlg = qobject_cast<PropertyDPSlave*>(QApplication::activeModalWidget());
      if (dlg == nullptr) return;
      poll.stop();
      seen = true;
      dlg->txtDesignation->setText(QStringLiteral("Conveyor"));
      for (int i = 0; i < dlg->lstSlaveAddr->count(); ++i) {
        if (AddressOfItem(dlg->lstSlaveAddr->item(i)->text()) == 7) dlg->lstSlaveAddr->setCurrentRow(i);
      }
      dlg->cmdOK->click();
    });
    poll.start();
    view->NodeGlyph_Click(index);
    view->NodeGlyph_DblClick(index);
    QTRY_VERIFY(seen);
    QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);

    const StationPicture* picture = view->Picture(index);
    QCOMPARE(picture->tag->address, 7);
    QCOMPARE(picture->tag->name, QStringLiteral("Conveyor"));
    QCOMPARE(view->ProfibusLine(index)->Tag.address, 7);
    QCOMPARE(picture->glyph->toolTip(), QStringLiteral("Conveyor"));
    QVERIFY(!picture->glyph->ChangeTitel(SlavePictureTitle(7, QStringLiteral("Conveyor"))));
    QCOMPARE(view->MasterListView->topLevelItem(7)->text(2), QStringLiteral("Conveyor"));
    QCOMPARE(view->MasterListView->topLevelItem(7)->data(0, Qt::UserRole).toString(), rowRecord);
    QVERIFY(view->MasterListView->topLevelItem(3)->text(2).isEmpty());
    QCOMPARE(view->lblSlaveName->text(), QStringLiteral("(7) Conveyor"));
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 7) >= 0);
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 3) < 0);
  }

 private:
  std::unique_ptr<BusViewFixture> fx;
};

QTEST_MAIN(TestSlaveDialogBusView)
#include "test_slavedialog_busview.moc"
