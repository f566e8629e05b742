// Lists and labels that show what is stored: the highlighted row is the
// current one, a refused choice ends highlighted on the stored entry, and a
// text cut to its room shows whole on hover.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTextDocument>
#include <QToolTip>
#include <QTreeWidget>
#include <QtTest>

#include "HoverText.h"
#include "services/CutText.h"
#include "services/ElidedLabel.h"
#include "services/OutsideText.h"
#include "services/RowSelection.h"

namespace {

// The rows a list highlights, as "1,3".
QString Highlighted(const QAbstractItemView* view) {
  QStringList rows;
  for (const QModelIndex& index : view->selectionModel()->selectedRows()) rows << QString::number(index.row());
  rows.sort();
  return rows.join(QLatin1Char(','));
}

// A list of four entries whose handler refuses every entry but `stored`,
// as a dialog does with an entry the engine does not take.
struct RefusingList {
  QListWidget list;
  int stored = 1;
  int refusals = 0;
  RefusingList() {
    list.addItems({QStringLiteral("9.6 kBit/sec"), QStringLiteral("1500 kBit/sec"), QStringLiteral("3000 kBit/sec"),
                   QStringLiteral("12000 kBit/sec")});
    SelectRow(&list, stored);
    QObject::connect(&list, &QListWidget::currentRowChanged, &list, [this](int row) {
      if (row == stored) return;
      ++refusals;
      PutBackChoice(&list, stored);
    });
    list.resize(200, 120);
    list.show();
  }
  QPoint RowCentre(int row) { return list.visualItemRect(list.item(row)).center(); }
};

}  // namespace

class ListsTest : public QObject {
  Q_OBJECT

 private slots:
  void selectingARowHighlightsTheCurrentRow() {
    QTreeWidget tree;
    for (int i = 0; i < 4; ++i) new QTreeWidgetItem(&tree, {QString::number(i)});
    tree.setSelectionBehavior(QAbstractItemView::SelectRows);
    // The view's own way of making a row current without selecting it: the
    // focus frame and the highlight part.
    tree.selectionModel()->setCurrentIndex(tree.model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    tree.selectionModel()->setCurrentIndex(tree.model()->index(2, 0), QItemSelectionModel::NoUpdate);
    SelectRow(&tree, tree.topLevelItem(3));
    QCOMPARE(tree.currentItem(), tree.topLevelItem(3));
    QCOMPARE(Highlighted(&tree), QStringLiteral("3"));
    SelectRow(&tree, nullptr);
    QVERIFY(tree.currentItem() == nullptr);
    QCOMPARE(Highlighted(&tree), QString());

    QListWidget list;
    list.addItems({QStringLiteral("a"), QStringLiteral("b")});
    SelectRow(&list, 1);
    QCOMPARE(list.currentRow(), 1);
    QCOMPARE(Highlighted(&list), QStringLiteral("1"));
    SelectRow(&list, 5);  // no such row: none
    QCOMPARE(list.currentRow(), -1);
    QCOMPARE(Highlighted(&list), QString());
  }

  // A list left without a choice keeps none when the user tabs into it: Qt
  // would make its first row current, and a handler of the current row
  // would take that row as chosen.
  void aListWithoutAChoiceKeepsNoneOnFocus() {
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* list = new QListWidget(&window);
    list->setGeometry(0, 30, 100, 100);
    list->addItems({QStringLiteral("a"), QStringLiteral("b")});
    int changes = 0;
    QObject::connect(list, &QListWidget::currentRowChanged, [&] { ++changes; });
    SelectRow(list, -1);
    changes = 0;
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    before->setFocus();
    list->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QVERIFY(list->hasFocus());
    QCOMPARE(list->currentRow(), -1);
    QCOMPARE(changes, 0);
    // The keys still choose.
    QTest::keyClick(list, Qt::Key_Down);
    QVERIFY(list->currentRow() >= 0);
  }

  // The handler refuses during the press; once the click is handled the list
  // highlights the stored entry and has it current.
  void refusedClickEndsOnTheStoredEntry() {
    RefusingList refusing;
    QVERIFY(QTest::qWaitForWindowExposed(&refusing.list));
    QTest::mouseClick(refusing.list.viewport(), Qt::LeftButton, {}, refusing.RowCentre(3));
    QCoreApplication::processEvents();
    QCOMPARE(refusing.refusals, 1);
    QCOMPARE(refusing.list.currentRow(), 1);
    QCOMPARE(Highlighted(&refusing.list), QStringLiteral("1"));

    // The keys refuse the same way.
    refusing.list.setFocus();
    QTest::keyClick(&refusing.list, Qt::Key_Down);
    QCoreApplication::processEvents();
    QCOMPARE(refusing.refusals, 2);
    QCOMPARE(refusing.list.currentRow(), 1);
    QCOMPARE(Highlighted(&refusing.list), QStringLiteral("1"));

    // An entry taken is highlighted as clicked.
    refusing.stored = 2;
    QTest::mouseClick(refusing.list.viewport(), Qt::LeftButton, {}, refusing.RowCentre(2));
    QCoreApplication::processEvents();
    QCOMPARE(refusing.list.currentRow(), 2);
    QCOMPARE(Highlighted(&refusing.list), QStringLiteral("2"));
  }

  // A cell shows its whole text on hover only when the cell cuts it; the
  // text shows as written. A cell with a tool tip of its own shows that tip,
  // cut or not.
  void cutCellShowsItsWholeTextOnHover_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("cut");
    QTest::addColumn<QString>("ownTip");
    QTest::newRow("cut name") << QStringLiteral("ZIO 16DI/16DO compact station of line 4") << true << QString();
    QTest::newRow("cut name that looks like markup")
        << QStringLiteral("<b>ZIO</b> 16DI/16DO compact & more") << true << QString();
    QTest::newRow("name that fits") << QStringLiteral("ZIO") << false << QString();
    QTest::newRow("cut name with a tip of its own")
        << QStringLiteral("ZIO 16DI/16DO compact station of line 4") << true << QStringLiteral("Cut from line 4");
    QTest::newRow("name that fits, with a tip of its own")
        << QStringLiteral("ZIO") << false << QStringLiteral("Cut from line 4");
  }
  void cutCellShowsItsWholeTextOnHover() {
    QFETCH(QString, text);
    QFETCH(bool, cut);
    QFETCH(QString, ownTip);
    QTreeWidget tree;
    tree.setColumnCount(2);
    tree.setColumnWidth(0, 90);
    auto* row = new QTreeWidgetItem(&tree, {text, QStringLiteral("1")});
    if (!ownTip.isEmpty()) row->setToolTip(0, ownTip);
    ShowCutCellsWhole(&tree);
    tree.resize(300, 120);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    const QModelIndex cell = tree.indexFromItem(row, 0);
    QCOMPARE(CutCellText(&tree, cell), cut ? text : QString());
    const QString hovered = HoverText(tree.viewport(), tree.visualRect(cell).center());
    QCOMPARE(hovered, !ownTip.isEmpty() ? ownTip : cut ? text : QString());
    QCOMPARE(CutCellText(&tree, tree.indexFromItem(row, 1)), QString());
  }

  // A label keeps the window's cut of a text, takes the width the cut text
  // needs and shows the whole text on hover; it never gets narrower.
  void cutLabelShowsItsCutWholeAndTheTextOnHover() {
    QWidget window;
    auto* label = new QLabel(&window);
    label->setGeometry(10, 10, 40, 17);
    const QString whole = QStringLiteral("<b>ZEP</b> Automation & Control Systems");
    const QString shown = whole.left(19) + QStringLiteral("...");
    ShowCutText(label, shown, whole);
    QCOMPARE(label->text(), shown);
    QCOMPARE(label->textFormat(), Qt::PlainText);
    QVERIFY(label->width() >= label->fontMetrics().horizontalAdvance(shown));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(HoverText(label, label->rect().center()), whole);

    label->resize(400, 17);
    ShowCutText(label, QStringLiteral("ZEP"), QStringLiteral("ZEP"));
    QCOMPARE(label->width(), 400);
  }

  // A cell of a project's text of megabytes: the view measures, paints and
  // shows on hover only its readable beginning, and the model keeps it whole.
  void cellOfMegabytesShowsItsReadableBeginning() {
    QTreeWidget tree;
    tree.setColumnCount(2);
    ShowReadableCells(&tree);
    ShowCutCellsWhole(&tree);
    const QString whole = QStringLiteral("<b>Cabinet</b> 2 ") + QString(3 * 1024 * 1024, QLatin1Char('x'));
    auto* row = new QTreeWidgetItem(&tree, {QStringLiteral("3"), whole});
    tree.resize(300, 200);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    const QModelIndex cell = tree.indexFromItem(row, 1);
    QCOMPARE(row->text(1), whole);

    const QString shown = ReadableBeginning(whole);
    QVERIFY(shown.size() <= kShownTextLength + 1);
    QStyleOptionViewItem option;
    option.initFrom(&tree);
    const int measured = tree.itemDelegate()->sizeHint(option, cell).width();
    QVERIFY2(measured <= tree.fontMetrics().horizontalAdvance(shown) + 50, qPrintable(QString::number(measured)));
    QCOMPARE(CutCellText(&tree, cell), shown);
    QCOMPARE(HoverText(tree.viewport(), tree.visualRect(cell).center()), shown);
    QVERIFY(!tree.grab().isNull());
  }

  // An eliding label that cuts its text shows the whole of it on hover.
  void elidedLabelShowsItsWholeTextOnHover() {
    ElidedLabel label;
    SetPlainText(&label, QStringLiteral("(3) ZIO-M modular station <2>"));
    label.resize(60, 17);
    label.show();
    QVERIFY(QTest::qWaitForWindowExposed(&label));
    QVERIFY(label.ShownText() != label.text());
    QCOMPARE(HoverText(&label, label.rect().center()), label.text());
    label.resize(label.WholeTextWidth() + 10, 17);
    QCOMPARE(HoverText(&label, label.rect().center()), QString());
  }
};

QTEST_MAIN(ListsTest)
#include "test_lists.moc"
