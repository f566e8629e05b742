// The in-place editor decides alone when the user has left it: commit keys and
// a click on another control commit once, Escape drops, and a box, popup or
// other window taking the focus, or scrolling the grid under it, leaves the
// edit open with what was typed.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "UserClick.h"
#include "services/InPlaceEditor.h"
#include "services/MessageBoxes.h"

namespace {

// Notes each commit (how the editor was left, then its text) and each drop;
// either closes the editor.
void RecordExits(InPlaceEditor& ipe, QLineEdit* editor, QStringList& commits, int& drops) {
  ipe.Commit = [editor, &commits](const InPlaceEditor::Exit& how) {
    commits
        << QStringLiteral("%1:%2").arg(how.by == InPlaceEditor::Exit::By::Click ? 0 : int(how.key)).arg(editor->text());
    editor->hide();
    return true;
  };
  ipe.Drop = [editor, &drops] {
    ++drops;
    editor->hide();
  };
}

struct Window {
  QWidget top;
  QLineEdit* editor = nullptr;
  QPushButton* other = nullptr;
  InPlaceEditor* ipe = nullptr;
  QStringList commits;  // the text at each commit, with how it was left
  int drops = 0;

  Window() {
    auto* layout = new QVBoxLayout(&top);
    editor = new QLineEdit(&top);
    other = new QPushButton(QStringLiteral("Other"), &top);
    layout->addWidget(editor);
    layout->addWidget(other);
    ipe = new InPlaceEditor(editor, &top);
    ipe->SetCommitKeys({Qt::Key_Return, Qt::Key_Tab, Qt::Key_Down});
    // Digits only; a refused character shows the box.
    ipe->RefuseChar = [](QChar ch) {
      if (ch.isDigit()) return false;
      MsgBox(QStringLiteral("Only digits are allowed here."), MsgExclamation);
      return true;
    };
    RecordExits(*ipe, editor, commits, drops);
    top.show();
    top.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&top));
  }

  void OpenWith(const QString& text) {
    editor->setText(text);
    ipe->Open();
    QApplication::processEvents();
  }
};

// Two grids side by side and a text editor over a cell of the first one,
// inside the grid or laid over it from the window.
struct GridWindow {
  QWidget top;
  QTableWidget* grid = nullptr;
  QTableWidget* other = nullptr;
  QLineEdit* editor = nullptr;
  InPlaceEditor* ipe = nullptr;
  QStringList commits;
  int drops = 0;

  explicit GridWindow(bool insideGrid) {
    top.resize(440, 200);
    grid = new QTableWidget(50, 3, &top);
    grid->setGeometry(0, 0, 200, 150);
    // Wider than the grid: it scrolls sideways too.
    grid->setColumnWidth(2, 300);
    other = new QTableWidget(50, 3, &top);
    other->setGeometry(220, 0, 200, 150);
    editor = new QLineEdit(insideGrid ? grid->viewport() : &top);
    const QRect cell = grid->visualRect(grid->model()->index(1, 0));
    editor->setGeometry(insideGrid ? cell : cell.translated(grid->viewport()->mapTo(&top, QPoint(0, 0))));
    editor->hide();
    ipe = new InPlaceEditor(editor, &top);
    RecordExits(*ipe, editor, commits, drops);
    top.show();
    top.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&top));
    editor->setText(QStringLiteral("12"));
    ipe->Open();
    QApplication::processEvents();
  }
};

}  // namespace

class InPlaceEditorTests : public QObject {
  Q_OBJECT

 private slots:
  void init() { ScriptMessageBoxes().takesFocus = true; }
  void cleanup() { SetMessageBoxHandler(nullptr); }

  // A refused key shows its box, which takes the focus: nothing is committed,
  // the editor stays open with the focus back and the text as it was.
  void aRefusedKeyNeitherCommitsNorCloses() {
    Window w;
    auto& boxes = ScriptMessageBoxes();
    boxes.takesFocus = true;
    bool editorLostFocusToBox = false;
    boxes.whileShown = [&](const MessageBoxRequest&) {
      editorLostFocusToBox = QApplication::focusWidget() != w.editor;
    };
    w.OpenWith(QString());
    QTest::keyClicks(w.editor, QStringLiteral("50"));
    QTest::keyClick(w.editor, Qt::Key_A);
    QApplication::processEvents();
    QVERIFY(editorLostFocusToBox);
    QCOMPARE(boxes.shown.size(), 1);
    QVERIFY(w.commits.isEmpty());
    QVERIFY(w.ipe->IsOpen());
    QVERIFY(w.editor->isVisible());
    QCOMPARE(w.editor->text(), QStringLiteral("50"));
    QCOMPARE(QApplication::focusWidget(), w.editor);
    QTest::keyClick(w.editor, Qt::Key_Return);
    QCOMPARE(w.commits, QStringList{QStringLiteral("%1:50").arg(int(Qt::Key_Return))});
    QVERIFY(!w.ipe->IsOpen());
  }

  // Each way of leaving, and what it does.
  void leaving_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("commits");
    QTest::addColumn<int>("drops");
    QTest::newRow("Enter") << "enter" << 1 << 0;
    QTest::newRow("keypad Enter") << "keypad" << 1 << 0;
    QTest::newRow("Tab") << "tab" << 1 << 0;
    QTest::newRow("Down") << "down" << 1 << 0;
    QTest::newRow("Up is no commit key here") << "up" << 0 << 0;
    QTest::newRow("Escape") << "escape" << 0 << 1;
    QTest::newRow("click on another control") << "click" << 1 << 0;
    QTest::newRow("left press on a button, at the window") << "left" << 1 << 0;
    // A button takes no action and no focus from another mouse button.
    QTest::newRow("right press on a button") << "right" << 0 << 0;
    QTest::newRow("middle press on a button") << "middle" << 0 << 0;
    QTest::newRow("a popup menu") << "menu" << 0 << 0;
    QTest::newRow("another window") << "window" << 0 << 0;
  }
  void leaving() {
    QFETCH(QString, how);
    QFETCH(int, commits);
    QFETCH(int, drops);
    Window w;
    w.OpenWith(QStringLiteral("12"));
    if (how == "enter") QTest::keyClick(w.editor, Qt::Key_Return);
    if (how == "keypad") QTest::keyClick(w.editor, Qt::Key_Enter, Qt::KeypadModifier);
    if (how == "tab") QTest::keyClick(w.editor, Qt::Key_Tab);
    if (how == "down") QTest::keyClick(w.editor, Qt::Key_Down);
    if (how == "up") QTest::keyClick(w.editor, Qt::Key_Up);
    if (how == "escape") QTest::keyClick(w.editor, Qt::Key_Escape);
    if (how == "click") QTest::mouseClick(w.other, Qt::LeftButton);
    // Pressed where the window system delivers it: at the window.
    const QPoint onButton = w.other->mapTo(&w.top, w.other->rect().center());
    if (how == "left") QTest::mouseClick(w.top.windowHandle(), Qt::LeftButton, {}, onButton);
    if (how == "right") QTest::mouseClick(w.top.windowHandle(), Qt::RightButton, {}, onButton);
    if (how == "middle") QTest::mouseClick(w.top.windowHandle(), Qt::MiddleButton, {}, onButton);
    if (how == "menu") {
      QMenu menu(&w.top);
      menu.addAction(QStringLiteral("Copy"));
      QTimer::singleShot(50, &menu, &QMenu::close);
      menu.exec(w.top.mapToGlobal(QPoint(5, 5)));
      QApplication::processEvents();
    }
    if (how == "window") {
      QWidget other;
      auto* field = new QLineEdit(&other);
      other.show();
      other.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&other));
      field->setFocus();
      QApplication::processEvents();
      other.close();
      w.top.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&w.top));
    }
    QApplication::processEvents();
    QCOMPARE(w.commits.size(), commits);
    QCOMPARE(w.drops, drops);
    QCOMPARE(w.ipe->IsOpen(), commits == 0 && drops == 0);
    if (w.ipe->IsOpen()) QCOMPARE(QApplication::focusWidget(), w.editor);
    if (commits == 1) QVERIFY(w.commits.first().endsWith(QStringLiteral(":12")));
  }

  // A check that refuses the value on commit keeps the editor open, and a box
  // that check raises does not commit a second time. A click that left the
  // editor does not act on the control clicked while the value is refused.
  void aRefusedCommitKeepsTheEditorOpen() {
    Window w;
    auto& boxes = ScriptMessageBoxes();
    boxes.takesFocus = true;
    int checks = 0;
    w.ipe->Commit = [&](const InPlaceEditor::Exit&) {
      ++checks;
      if (w.editor->text().toInt() <= 128) return true;
      MsgBox(QStringLiteral("The length must be at most 128 bytes."), MsgExclamation);
      return false;
    };
    int clicks = 0;
    QObject::connect(w.other, &QPushButton::clicked, &w.top, [&clicks] { ++clicks; });
    w.OpenWith(QStringLiteral("129"));
    QTest::keyClick(w.editor, Qt::Key_Return);
    QApplication::processEvents();
    QCOMPARE(checks, 1);
    QCOMPARE(boxes.shown.size(), 1);
    QVERIFY(w.ipe->IsOpen());
    QCOMPARE(QApplication::focusWidget(), w.editor);
    // A click elsewhere asks the check again; refused, the focus comes back
    // and the button was not pressed.
    QTest::mouseClick(w.other, Qt::LeftButton);
    QApplication::processEvents();
    QCOMPARE(checks, 2);
    QCOMPARE(boxes.shown.size(), 2);
    QVERIFY(w.ipe->IsOpen());
    QCOMPARE(QApplication::focusWidget(), w.editor);
    QCOMPARE(clicks, 0);
    QVERIFY(!w.other->isDown());
    // Once the value is taken, the click that leaves the editor acts.
    w.editor->setText(QStringLiteral("128"));
    QTest::mouseClick(w.other, Qt::LeftButton);
    QApplication::processEvents();
    QCOMPARE(checks, 3);
    QVERIFY(!w.ipe->IsOpen());
    QCOMPARE(clicks, 1);
    QTest::mouseClick(w.other, Qt::LeftButton);
    QCOMPARE(clicks, 2);
  }

  // Ctrl+A selects all; a paste goes in whole only when each of its
  // characters would be taken typed.
  void editingKeysAndPaste() {
    Window w;
    auto& boxes = ScriptMessageBoxes();
    w.OpenWith(QStringLiteral("12"));
    QTest::keyClick(w.editor, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(w.editor->selectedText(), QStringLiteral("12"));
    QVERIFY(boxes.shown.isEmpty());
    QApplication::clipboard()->setText(QStringLiteral("34x5"));
    QTest::keyClick(w.editor, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(boxes.shown.size(), 1);
    QVERIFY(w.ipe->IsOpen());
    QVERIFY(w.commits.isEmpty());
    // The "x" would be refused typed: nothing of the paste went in.
    QCOMPARE(w.editor->text(), QStringLiteral("12"));
  }

  // Close() hides without committing or dropping; a later focus change does
  // nothing.
  void closeIsQuiet() {
    Window w;
    w.OpenWith(QStringLiteral("7"));
    w.ipe->Close();
    w.other->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    QVERIFY(w.commits.isEmpty());
    QCOMPARE(w.drops, 0);
    QVERIFY(!w.editor->isVisible());
  }

  // A field that stays on its window opens when the user comes into it,
  // leaves Escape to the window, is open again after a commit that leaves it
  // the focus, and commits when the user leaves it for another control.
  void aFieldOpensWhenTheUserComesIn() {
    Window w;
    auto* field = new QLineEdit(&w.top);
    w.top.layout()->addWidget(field);
    field->show();
    InPlaceEditor ipe(field);
    ipe.SetOpensOnFocus(true);
    ipe.SetEscapeDrops(false);
    ipe.RefuseChar = [](QChar ch) { return !ch.isDigit(); };
    QStringList commits;
    ipe.Commit = [&](const InPlaceEditor::Exit&) {
      commits << field->text();
      return true;
    };
    QVERIFY(!ipe.IsOpen());
    field->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    QVERIFY(ipe.IsOpen());
    QTest::keyClicks(field, QStringLiteral("4x2"));
    QCOMPARE(field->text(), QStringLiteral("42"));
    QTest::keyClick(field, Qt::Key_Escape);
    QVERIFY(ipe.IsOpen());
    QVERIFY(commits.isEmpty());
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(commits, QStringList{QStringLiteral("42")});
    QVERIFY(ipe.IsOpen());
    MsgBox(QStringLiteral("Saved."));
    QApplication::processEvents();
    QCOMPARE(commits.size(), 1);
    QCOMPARE(QApplication::focusWidget(), field);
    QTest::mouseClick(w.other, Qt::LeftButton);
    QApplication::processEvents();
    QCOMPARE(commits.size(), 2);
    QVERIFY(!ipe.IsOpen());
    QVERIFY(field->isVisible());
  }

  // A window that hides its editor itself has closed it: the focus moving on
  // commits nothing.
  void anEditorTheWindowHidesCommitsNothing() {
    Window w;
    w.OpenWith(QStringLiteral("5"));
    w.editor->hide();
    QApplication::processEvents();
    QVERIFY(w.commits.isEmpty());
    QVERIFY(!w.ipe->IsOpen());
  }

  // A press on the scroll bar of the grid under the editor gives Qt's focus to
  // the grid for a moment: that is scrolling, not leaving. Nothing is
  // committed, the focus comes back to the editor, and the window decides
  // what a scroll does to the edit (here: nothing, or it closes the editor).
  // Another grid's scroll bar and a cell of the grid are other controls.
  void scrollingTheGridUnderTheEditor_data() {
    QTest::addColumn<bool>("insideGrid");
    QTest::addColumn<bool>("closesOnScroll");
    QTest::addColumn<QString>("click");
    QTest::addColumn<int>("commits");
    QTest::newRow("its scroll bar") << true << false << "bar" << 0;
    QTest::newRow("its scroll bar, the window closes the edit") << true << true << "bar" << 0;
    QTest::newRow("its scroll bar, the editor laid over it") << false << false << "bar" << 0;
    QTest::newRow("its sideways scroll bar") << true << false << "sideways" << 0;
    QTest::newRow("another grid's scroll bar") << true << false << "other" << 1;
    QTest::newRow("a cell of the grid") << true << false << "cell" << 1;
  }
  void scrollingTheGridUnderTheEditor() {
    QFETCH(bool, insideGrid);
    QFETCH(bool, closesOnScroll);
    QFETCH(QString, click);
    QFETCH(int, commits);
    GridWindow w(insideGrid);
    if (closesOnScroll)
      QObject::connect(w.grid->verticalScrollBar(), &QScrollBar::valueChanged, w.ipe, &InPlaceEditor::Close);
    QCOMPARE(QApplication::focusWidget(), w.editor);
    QScrollBar* bar = w.grid->verticalScrollBar();
    if (click == "bar") ClickScrollBarArrow(bar);
    if (click == "sideways") ClickScrollBarArrow(w.grid->horizontalScrollBar());
    if (click == "other") ClickScrollBarArrow(w.other->verticalScrollBar());
    if (click == "cell") ClickAsUser(w.grid->viewport(), w.grid->visualRect(w.grid->model()->index(3, 1)).center());
    QApplication::processEvents();
    QCOMPARE(w.commits.size(), commits);
    QCOMPARE(w.drops, 0);
    if (click == "bar") QCOMPARE(bar->value(), 1);
    if (click == "sideways") QVERIFY(w.grid->horizontalScrollBar()->value() > 0);
    if (commits > 0) {
      QCOMPARE(w.commits.first(), QStringLiteral("0:12"));
      return;
    }
    if (closesOnScroll) {
      QVERIFY(!w.ipe->IsOpen());
      QVERIFY(!w.editor->isVisible());
      return;
    }
    QVERIFY(w.ipe->IsOpen());
    QCOMPARE(QApplication::focusWidget(), w.editor);
    QTest::keyClicks(w.editor, QStringLiteral("3"));
    QTest::keyClick(w.editor, Qt::Key_Return);
    QCOMPARE(w.commits, QStringList{QStringLiteral("%1:123").arg(int(Qt::Key_Return))});
  }

  // A drop-down list: its popup taking the focus is no leaving.
  void aDropDownListsPopupIsNoLeaving() {
    Window w;
    auto* list = new QComboBox(&w.top);
    list->addItems({QStringLiteral("Input"), QStringLiteral("Output")});
    w.top.layout()->addWidget(list);
    InPlaceEditor ipe(list);
    int commits = 0;
    ipe.Commit = [&](const InPlaceEditor::Exit&) {
      ++commits;
      return true;
    };
    ipe.Open();
    QApplication::processEvents();
    list->showPopup();
    QApplication::processEvents();
    list->hidePopup();
    QApplication::processEvents();
    QCOMPARE(commits, 0);
    QVERIFY(ipe.IsOpen());
    QTest::mouseClick(w.other, Qt::LeftButton);
    QApplication::processEvents();
    QCOMPARE(commits, 1);
  }
};

QTEST_MAIN(InPlaceEditorTests)

#include "test_inplaceeditor.moc"
