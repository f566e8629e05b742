// The slave properties dialog opened from a bus view: a double click on a
// slave's picture opens it, and OK moves and renames the station on the view.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include "BusViewFixture.h"
#include "NodeGlyph.h"
#include "SlaveDialogAnswer.h"
#include "busview/LoadedProjectViews.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/TrellanXml.h"
#include "services/WindowRegistry.h"

class TestSlaveDialogBusView : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    fx = std::make_unique<BusViewFixture>();
    QVERIFY(fx->Ready());
  }
  void cleanup() { fx.reset(); }

  // A name wider than the label's room ends in an ellipsis, never in a cut
  // letter; the label's text and tool tip keep it whole.
  void doubleClickOpensDialogAndOkMovesStation_data() {
    QTest::addColumn<QString>("designation");
    QTest::addColumn<bool>("elided");
    QTest::newRow("short") << QStringLiteral("Conveyor") << false;
    QTest::newRow("wide") << QStringLiteral("WMWMWMWMWMWMWMWMWMWM") << true;
    QTest::newRow("looks like markup") << QStringLiteral("<b>Conveyor</b>") << false;
  }
  void doubleClickOpensDialogAndOkMovesStation() {
    QFETCH(QString, designation);
    QFETCH(bool, elided);
    BusViewFixture::AddMasterSystem(1, 2, {3, 5}, QStringLiteral("Line A"));
    BuildBusViewOfMasterSystem(*fx->main, 1, {QStringLiteral("Master"), QStringLiteral("Slave")});
    BusViewForm* view = WindowRegistry::Instance().First<BusViewForm>();
    QVERIFY(view != nullptr);
    int index = 0;
    for (int i = 1; i <= view->PartsForTests().PicIndex; ++i) {
      if (view->PictureInUse(i) && view->Picture(i)->tag && view->Picture(i)->tag->address == 3) index = i;
    }
    QVERIFY(index != 0);
    const QString rowRecord = view->PartsForTests().MasterListView->topLevelItem(3)->data(0, Qt::UserRole).toString();

    QVERIFY(AnswerSlaveDialog(
        [view, index] {
          view->NodeGlyph_Click(index);
          view->NodeGlyph_DblClick(index);
        },
        designation, 7));

    const StationPicture* picture = view->Picture(index);
    QCOMPARE(picture->tag->address, 7);
    QCOMPARE(picture->tag->name, designation);
    QCOMPARE(view->ProfibusLine(index)->Tag.address, 7);
    // The picture and each of its parts show the new whole title, as written.
    const QStringList tips = HoveredToolTips(picture->glyph);
    QVERIFY2(tips.size() >= 2, qPrintable(tips.join(QLatin1Char('|'))));
    QCOMPARE(tips, QStringList(tips.size(), QStringLiteral("(7) ") + designation));
    QVERIFY(!picture->glyph->ChangeTitel(SlavePictureTitle(7, designation)));
    QCOMPARE(view->PartsForTests().MasterListView->topLevelItem(7)->text(2), designation);
    QCOMPARE(view->PartsForTests().MasterListView->topLevelItem(7)->data(0, Qt::UserRole).toString(), rowRecord);
    QVERIFY(view->PartsForTests().MasterListView->topLevelItem(3)->text(2).isEmpty());
    const QString name = QStringLiteral("(7) ") + designation;
    ElidedLabel* label = view->PartsForTests().lblSlaveName;
    QCOMPARE(label->text(), name);
    QCOMPARE(label->toolTip(), PlainToolTip(name));
    const int limit = view->PartsForTests().lblTVP->x() - TwipsToPixels(BusViewForm::kLabelGap);
    QVERIFY(label->x() + label->width() <= limit);
    if (elided) {
      QCOMPARE(label->x() + label->width(), limit);
      QVERIFY(label->ShownText().endsWith(QChar(0x2026)));
      QVERIFY(name.startsWith(label->ShownText().chopped(1)));
    } else {
      QCOMPARE(label->ShownText(), name);
      QVERIFY(label->width() >= label->WholeTextWidth());
    }
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 7) >= 0);
    QVERIFY(PbCore::Instance().PBCORE_SetActiveSlave(1, 3) < 0);
  }

  // Under MultiMasterDP the master systems share the bus: an address a
  // station of another master system holds is refused naming that station
  // and its master system, as the bus view names them (the master by the
  // name its station list shows), and the choice goes back. The box shows
  // the whole refusal within its edges, a name of one long word wrapped.
  void anAddressAnotherMasterSystemHoldsIsRefusedByName_data() {
    QTest::addColumn<int>("address");
    QTest::addColumn<QString>("holder");
    QTest::newRow("a slave") << 20 << "IO station 20";
    QTest::newRow("the master") << 10 << "Ferrix master";
    QTest::newRow("a master of 199 characters")
        << 10 << QStringLiteral("Master_%1_end").arg(QString(187, QLatin1Char('W')));
  }
  void anAddressAnotherMasterSystemHoldsIsRefusedByName() {
    QFETCH(int, address);
    QFETCH(QString, holder);
    BusViewFixture::AddMasterSystem(1, 2, {3, 5}, QStringLiteral("Line A"));
    BusViewFixture::AddMasterSystem(2, 10, {20}, QStringLiteral("Line B"));
    if (address == 10)
      QCOMPARE(PbCore::Instance().PBCORE_GetSetMasterProperty(2, PBMASTER_NAME, PBCORE_PROPERTY_SET, holder), 1);
    QCOMPARE(
        PbCore::Instance().PBCORE_GetSetMasterProperty(1, PBMASTER_PROFILE, PBCORE_PROPERTY_SET, QStringLiteral("2")),
        1);
    const StationTypeTexts kinds{QStringLiteral("Master"), QStringLiteral("Slave")};
    BuildBusViewOfMasterSystem(*fx->main, 1, kinds);
    BuildBusViewOfMasterSystem(*fx->main, 2, kinds);
    BusViewForm* view = nullptr;
    for (BusViewForm* v : WindowRegistry::Instance().OfType<BusViewForm>())
      if (v->PBNo() == 1) view = v;
    QVERIFY(view != nullptr);
    int index = 0;
    for (int i = 1; i <= view->PartsForTests().PicIndex; ++i) {
      if (view->PictureInUse(i) && view->Picture(i)->tag && view->Picture(i)->tag->address == 3) index = i;
    }
    QVERIFY(index != 0);
    ScriptedMessageBoxes& boxes = *fx->fx->boxes;
    boxes.shown.clear();
    int kept = -1;
    QVERIFY(WithSlaveDialog(
        [&] {
          view->NodeGlyph_Click(index);
          view->NodeGlyph_DblClick(index);
        },
        [&](PropertyDPSlave* dialog) {
          SelectSlaveAddress(dialog, address);
          kept = AddressOfItem(dialog->lstSlaveAddr->currentItem()->text());
          dialog->cmdCancel->click();
        }));
    QCOMPARE(boxes.shown.size(), 1);
    QCOMPARE(boxes.shown[0].text, LngText("/Error/ErrAddressOfOtherMasterSystem")
                                      .arg(QString::number(address), holder, QStringLiteral("Line B")));
    QCOMPARE(boxes.shown[0].title, LngText("/Error/Information"));
    QCOMPARE(kept, 3);

    // The box as the user sees it: every line of its text within the label,
    // and the label within the box; the name reads whole.
    QMessageBox box;
    BuildMessageBox(box, boxes.shown[0]);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    QVERIFY(label != nullptr);
    const QRect needed =
        label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 1 << 20), Qt::TextWordWrap, label->text());
    QVERIFY2(needed.width() <= label->width() && needed.height() <= label->height(),
             qPrintable(QStringLiteral("needs %1 x %2, has %3 x %4")
                            .arg(needed.width())
                            .arg(needed.height())
                            .arg(label->width())
                            .arg(label->height())));
    QVERIFY(box.rect().contains(label->geometry()));
    QVERIFY(QString(label->text()).remove(QChar(0x200B)).contains(holder));
  }

 private:
  std::unique_ptr<BusViewFixture> fx;
};

QTEST_MAIN(TestSlaveDialogBusView)
#include "test_slavedialog_busview.moc"
