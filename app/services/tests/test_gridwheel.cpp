// The mouse wheel on the grids of a hooked dialog, and the folder picker.
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

#include "services/FileDialogs.h"
#include "services/FolderPicker.h"
#include "services/GridWheel.h"

namespace {

// A dialog with a grid of 30 data rows and a button; like the dialogs of the
// program it scrolls its focused grid.
class GridDialog : public QWidget, public MouseWheelTarget {
 public:
  // The dialog owns the grid and the button as child widgets. The model is a member and exists
  // before this body runs, so its address can be handed to the grid. At a height of 150 the grid
  // cannot show its 30 rows at once, which leaves room to scroll.
  GridDialog() {
    grid = new QTableView(this);
    grid->setModel(&model);
    grid->setGeometry(0, 0, 200, 150);
    button = new QPushButton(this);
    button->setGeometry(0, 160, 50, 20);
    resize(220, 200);
  }
  void MouseWheel(int32_t MouseKeys, int32_t Rotation, int32_t Xpos, int32_t Ypos) override {
    calls.append({MouseKeys, Rotation, Xpos, Ypos});
    // The call is recorded before the focus is looked at, so a test can tell a turn that was heard
    // from one that moved the grid.
    if (focusWidget() == grid) ScrollFlexGridByWheel(grid, MouseKeys, Rotation, Xpos, Ypos);
  }

  QStandardItemModel model{30, 3};
  QTableView* grid = nullptr;
  QPushButton* button = nullptr;
  QList<WheelFields> calls;
};

// Sends a vertical turn straight to the receiver. sendEvent returns after the event is handled, so
// the result can be checked on the next line. 120 is one notch, and a positive delta means away
// from the user.
void Turn(QWidget* receiver, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWheelEvent wheel(QPointF(5, 5), receiver->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                    modifiers, Qt::NoScrollPhase, false);
  QApplication::sendEvent(receiver, &wheel);
}

}  // namespace

class GridWheelTest : public QObject {
  Q_OBJECT

 private slots:
  void topRowStaysWithinTheGrid_data() {
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<int>("newTop");
    // Rows are counted with the heading: 31 rows are 30 data rows, numbered 1 to 30. Away from the
    // user, 5 becomes 4.
    QTest::newRow("away from the user") << 5 << 31 << 120 << 4;
    QTest::newRow("away at row 1") << 1 << 31 << 120 << 1;
    QTest::newRow("towards the user") << 5 << 31 << -120 << 6;
    // 30 is rows - 1, the last data row, so the top row stays there.
    QTest::newRow("towards at the last row") << 30 << 31 << -120 << 30;
    // Just the sign of the rotation counts, not its size.
    QTest::newRow("two notches, one row") << 5 << 31 << 240 << 4;
    QTest::newRow("no distance counts as towards") << 5 << 31 << 0 << 6;
  }
  void topRowStaysWithinTheGrid() {
    QFETCH(int, top);
    QFETCH(int, rows);
    QFETCH(int, rotation);
    QFETCH(int, newTop);
    QCOMPARE(WheelTopRow(top, rows, rotation), newTop);
  }

  void hookedDialogScrollsItsFocusedGridOneRowPerTurn() {
    GridDialog dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    HookMouseWheel(&dialog);
    dialog.grid->setFocus();
    QCOMPARE(FlexGridTopRow(dialog.grid), 1);
    Turn(dialog.grid->viewport(), -240, Qt::ShiftModifier);
    QCOMPARE(FlexGridTopRow(dialog.grid), 2);
    QCOMPARE(dialog.calls.size(), 1);
    QCOMPARE(dialog.calls[0].Rotation, -240);
    // 4 stands for the Shift key held during the turn.
    QCOMPARE(dialog.calls[0].MouseKeys, 4);
    QCOMPARE(dialog.calls[0].Xpos, dialog.grid->viewport()->mapToGlobal(QPoint(5, 5)).x());
    Turn(dialog.grid->viewport(), 120);
    // The first turn goes from row 2 to 1; this one finds the grid at its first row and moves
    // nothing, but is still recorded.
    Turn(dialog.grid->viewport(), 120);
    QCOMPARE(FlexGridTopRow(dialog.grid), 1);

    // With the button focused no row moves, yet the window still hears of it.
    dialog.button->setFocus();
    Turn(dialog.grid->viewport(), -120);
    QCOMPARE(FlexGridTopRow(dialog.grid), 1);
    QCOMPARE(dialog.calls.size(), 4);

    UnhookMouseWheel(&dialog);
    QVERIFY(!IsMouseWheelHooked(&dialog));
    dialog.grid->setFocus();
    Turn(dialog.grid->viewport(), -120);
    // Unhooked, the grid handles the wheel by itself, so the calls are compared and not the top
    // row.
    QCOMPARE(dialog.calls.size(), 4);
  }

  void lastRowIsTheLimit() {
    GridDialog dialog;
    dialog.show();
    const int rows = dialog.model.rowCount() + 1;
    dialog.grid->scrollToBottom();
    // At the bottom several rows are in view, so the top row is smaller than the last one and the
    // scroll range is what stops the next turn.
    const int bottom = FlexGridTopRow(dialog.grid);
    ScrollFlexGridByWheel(dialog.grid, 0, -120, 0, 0);
    QCOMPARE(FlexGridTopRow(dialog.grid), bottom);
    QVERIFY(bottom <= rows - 1);
  }

  void twoWindowsAreHookedEachOnItsOwn() {
    GridDialog first;
    GridDialog second;
    HookMouseWheel(&first);
    HookMouseWheel(&second);
    UnhookMouseWheel(&first);
    QVERIFY(!IsMouseWheelHooked(&first));
    QVERIFY(IsMouseWheelHooked(&second));
    // The turn goes to a child, not to the dialog, and still reaches the hooked window.
    Turn(second.button, 120);
    QCOMPARE(second.calls.size(), 1);
    QCOMPARE(first.calls.size(), 0);
    UnhookMouseWheel(&second);
    // Never hooked: nothing changes.
    QWidget other;
    UnhookMouseWheel(&other);
    QVERIFY(!IsMouseWheelHooked(&other));
  }

  void folderPickerTakesTheOpenProjectFlag() {
    ScriptedFileDialogs& dialogs = ScriptFileDialogs();
    QWidget owner;
    bool openProject = true;
    // One answer for two dialogs: the second finds none and counts as cancelled.
    dialogs.answers << QStringList{QStringLiteral("/data/GSD")};
    QCOMPARE(
        BrowseDirectoryOnly_BrowseForFolder(&owner, QStringLiteral("Select"), QStringLiteral("/data"), openProject),
        QStringLiteral("/data/GSD"));
    // The flag is passed by reference and used up by the call, which is why the second dialog is
    // asked with false.
    QVERIFY(!openProject);
    // Cancelled: "" and the flag is reset all the same; the next dialog offers
    // the new-folder button again.
    QCOMPARE(
        BrowseDirectoryOnly_BrowseForFolder(&owner, QStringLiteral("Select"), QStringLiteral("/data"), openProject),
        QString());
    QCOMPARE(dialogs.shown.size(), 2);
    QCOMPARE(dialogs.shown[0].kind, FileDialogRequest::Folder);
    QCOMPARE(dialogs.shown[0].title, QStringLiteral("Select"));
    QCOMPARE(dialogs.shown[0].folder, QStringLiteral("/data"));
    QCOMPARE(dialogs.shown[0].owner, &owner);
    QVERIFY(!dialogs.shown[0].allowNewFolder);
    QVERIFY(dialogs.shown[1].allowNewFolder);
  }
};

QTEST_MAIN(GridWheelTest)
#include "test_gridwheel.moc"
