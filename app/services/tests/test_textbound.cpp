// The room of the text boxes that edit a text of the project: a line box
// keeps to it by its maximum length, a multi-line box by the one filter that
// refuses, by every route a text comes by, what would make its text longer
// (a line break counting as two where the project keeps CR LF) and says so.
// A stored text longer than a box's typing limit is shown whole up to the
// bound of every text of the project.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QtTest>

#include <memory>

#include "TestFolder.h"
#include "pbcore.h"
#include "services/MessageBoxes.h"
#include "services/TextBound.h"
#include "services/TrellanXml.h"

namespace {

enum class Box { Line, MultiLine };
enum class Route { Typed, PasteKey, ShiftInsert, ContextMenu, MiddleButton, Drop, InputMethod };

// Room of the boxes of the table: "Motor" and three more characters.
constexpr int kRoom = 8;

std::unique_ptr<QWidget> MakeBox(Box kind) {
  if (kind == Box::Line) {
    auto box = std::make_unique<QLineEdit>(QStringLiteral("Motor"));
    BoundTextBox(box.get(), kRoom);
    return box;
  }
  auto box = std::make_unique<QPlainTextEdit>(QStringLiteral("Motor"));
  BoundTextBox(box.get(), kRoom, LineEnds::CrLf);
  return box;
}

QString TextOf(const QWidget* box) {
  if (const auto* line = qobject_cast<const QLineEdit*>(box)) return line->text();
  return qobject_cast<const QPlainTextEdit*>(box)->toPlainText();
}

// The widget that takes the mouse and drops: a multi-line box's viewport.
QWidget* MouseTarget(QWidget* box) {
  if (auto* plain = qobject_cast<QPlainTextEdit*>(box)) return plain->viewport();
  return box;
}

void PutAtEnd(QWidget* box) {
  if (auto* line = qobject_cast<QLineEdit*>(box))
    line->end(false);
  else
    qobject_cast<QPlainTextEdit*>(box)->moveCursor(QTextCursor::End);
}

// Where the end of the box's text lies on the screen, for the mouse.
QPoint EndPoint(QWidget* box) {
  if (auto* line = qobject_cast<QLineEdit*>(box)) return QPoint(line->width() - 4, line->height() / 2);
  auto* plain = qobject_cast<QPlainTextEdit*>(box);
  QTextCursor end(plain->document());
  end.movePosition(QTextCursor::End);
  return plain->cursorRect(end).center();
}

void ContextMenuPaste(QWidget* box) {
  QWidget* target = MouseTarget(box);
  QContextMenuEvent open(QContextMenuEvent::Mouse, QPoint(2, 2), target->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(target, &open);
  QMenu* menu = nullptr;
  QTRY_VERIFY((menu = box->findChild<QMenu*>()) != nullptr);
  QTRY_VERIFY(menu->isVisible());
  QAction* paste = nullptr;
  for (QAction* action : menu->actions()) {
    if (action->text().remove(QLatin1Char('&')).startsWith(QLatin1String("Paste"))) paste = action;
  }
  QVERIFY(paste != nullptr);
  paste->trigger();
  delete menu;
}

// Gives the box `text` at its end by one route, as the user would.
void Enter(QWidget* box, Route route, const QString& text) {
  PutAtEnd(box);
  switch (route) {
    case Route::Typed:
      QTest::keyClicks(box, text);
      return;
    case Route::PasteKey:
      QApplication::clipboard()->setText(text);
      QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
      return;
    case Route::ShiftInsert:
      QApplication::clipboard()->setText(text);
      QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
      return;
    case Route::ContextMenu:
      QApplication::clipboard()->setText(text);
      ContextMenuPaste(box);
      return;
    case Route::MiddleButton:
      // The selection is pasted where the button is released.
      QApplication::clipboard()->setText(text, QClipboard::Selection);
      QTest::mouseClick(MouseTarget(box), Qt::MiddleButton, {}, EndPoint(box));
      return;
    case Route::Drop: {
      QMimeData data;
      data.setText(text);
      const QPointF at = EndPoint(box);
      QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
      QApplication::sendEvent(MouseTarget(box), &enter);
      QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
      QApplication::sendEvent(MouseTarget(box), &move);
      QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
      QApplication::sendEvent(MouseTarget(box), &drop);
      QCoreApplication::processEvents();
      return;
    }
    case Route::InputMethod: {
      QInputMethodEvent input;
      input.setCommitString(text);
      QApplication::sendEvent(box, &input);
      return;
    }
  }
}

}  // namespace

class TextBoundTest : public QObject {
  Q_OBJECT

  TestFolder folder_;
  ScriptedMessageBoxes* boxes_ = nullptr;

  // The room as the refusal names it.
  static QString RefusalFor(int room) { return QStringLiteral("At most %1.").arg(room); }

 private slots:
  void initTestCase() {
    folder_.WriteLanguage(QStringLiteral("English"),
                          "<Error><ErrorTextTooLong>At most %1.</ErrorTextTooLong>"
                          "<ErrGeneral>Error</ErrGeneral></Error>");
    Globals().LanguageName = QStringLiteral("English");
    QVERIFY(SetTrellanXmlLng());
  }
  void init() { boxes_ = &ScriptMessageBoxes(); }
  void cleanup() { SetMessageBoxHandler(nullptr); }

  // Box × route: a text that fits the room arrives; one that does not never
  // makes the box's text longer than its room. A multi-line box refuses it
  // whole and says so once; a line box takes what its maximum length allows.
  void keepsToItsRoomByEveryRoute_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("route");
    const struct {
      const char* name;
      Box box;
    } boxes[] = {{"line", Box::Line}, {"multi-line", Box::MultiLine}};
    const struct {
      const char* name;
      Route route;
    } routes[] = {{"typed", Route::Typed},
                  {"Ctrl+V", Route::PasteKey},
                  {"Shift+Insert", Route::ShiftInsert},
                  {"context menu paste", Route::ContextMenu},
                  {"middle button", Route::MiddleButton},
                  {"drop", Route::Drop},
                  {"input method", Route::InputMethod}};
    for (const auto& b : boxes) {
      for (const auto& r : routes) {
        QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(b.name), QLatin1String(r.name))))
            << int(b.box) << int(r.route);
      }
    }
  }
  void keepsToItsRoomByEveryRoute() {
    QFETCH(int, box);
    QFETCH(int, route);
    if (Route(route) == Route::MiddleButton && !QApplication::clipboard()->supportsSelection())
      QSKIP("the window system has no selection to paste");
    const std::unique_ptr<QWidget> widget = MakeBox(Box(box));
    widget->show();
    widget->activateWindow();
    widget->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(widget.get()));

    // Three characters fill the room.
    Enter(widget.get(), Route(route), QStringLiteral(" M1"));
    QTRY_COMPARE(TextOf(widget.get()), QStringLiteral("Motor M1"));
    QVERIFY(boxes_->shown.isEmpty());

    // One more is too many.
    Enter(widget.get(), Route(route), QStringLiteral("2"));
    QCoreApplication::processEvents();
    QCOMPARE(TextOf(widget.get()), QStringLiteral("Motor M1"));
    if (Box(box) == Box::Line) {
      QVERIFY(boxes_->shown.isEmpty());
      return;
    }
    QTRY_COMPARE(boxes_->shown.size(), 1);
    QCOMPARE(boxes_->shown.front().text, RefusalFor(kRoom));
    QCOMPARE(boxes_->shown.front().style, int(MsgInformation | MsgOkOnly));
    QCOMPARE(boxes_->shown.front().title, QStringLiteral("Error"));

    // A text that would overrun the room is refused whole, not cut.
    boxes_->shown.clear();
    auto* plain = qobject_cast<QPlainTextEdit*>(widget.get());
    plain->setPlainText(QStringLiteral("Motor"));
    Enter(widget.get(), Route(route), QStringLiteral(" M12"));
    QTRY_COMPARE(boxes_->shown.size(), 1);
    // Typed, the keys that fit arrive before the one that does not.
    QCOMPARE(TextOf(widget.get()), Route(route) == Route::Typed ? QStringLiteral("Motor M1") : QStringLiteral("Motor"));
  }

  // The project keeps a line break of a comment as CR LF: in such a box it
  // takes two characters of the room, by a key as by a paste; a selection
  // that a text replaces gives its room back, a drop (which lands beside the
  // selection) does not.
  void lineBreaksAndSelections() {
    QPlainTextEdit box(QStringLiteral("Motor"));
    BoundTextBox(&box, kRoom, LineEnds::CrLf);
    box.show();
    box.activateWindow();
    box.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&box));
    box.moveCursor(QTextCursor::End);
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(box.toPlainText(), QStringLiteral("Motor\n"));
    QVERIFY(boxes_->shown.isEmpty());
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClick(&box, Qt::Key_Enter);
    QCOMPARE(box.toPlainText(), QStringLiteral("Motor\n"));
    QCOMPARE(boxes_->shown.size(), 2);
    // A pasted CR LF is one line break of the box, two characters.
    QApplication::clipboard()->setText(QStringLiteral("\r\n"));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box.toPlainText(), QStringLiteral("Motor\n"));
    QTest::keyClicks(&box, QStringLiteral("A"));
    QCOMPARE(box.toPlainText(), QStringLiteral("Motor\nA"));

    // Selected, "Motor" makes room for a paste of eight.
    boxes_->shown.clear();
    box.selectAll();
    QApplication::clipboard()->setText(QStringLiteral("Pump\r\nP1"));
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(box.toPlainText(), QStringLiteral("Pump\nP1"));
    QVERIFY(boxes_->shown.isEmpty());
    box.selectAll();
    QTest::keyClicks(&box, QStringLiteral("x"));
    QCOMPARE(box.toPlainText(), QStringLiteral("x"));

    // A box kept with its own line breaks counts each as one.
    QPlainTextEdit single;
    BoundTextBox(&single, 3, LineEnds::Single);
    single.show();
    single.setFocus();
    QApplication::clipboard()->setText(QStringLiteral("a\nb"));
    QTest::keyClick(&single, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(single.toPlainText(), QStringLiteral("a\nb"));
  }

  // Deleting, moving and Tab out of a full box work as ever.
  void aFullBoxStillEdits() {
    QWidget window;
    auto* box = new QPlainTextEdit(QStringLiteral("Motor M1"), &window);
    box->setTabChangesFocus(true);
    BoundTextBox(box, kRoom, LineEnds::CrLf);
    auto* next = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    box->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->moveCursor(QTextCursor::End);
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Left);
    QTest::keyClick(box, Qt::Key_Delete);
    QCOMPARE(box->toPlainText(), QStringLiteral("Motor "));
    QTest::keyClicks(box, QStringLiteral("P1"));
    QCOMPARE(box->toPlainText(), QStringLiteral("Motor P1"));
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(box->textCursor().selectedText(), QStringLiteral("Motor P1"));
    QTest::keyClick(box, Qt::Key_Tab);
    QVERIFY(next->hasFocus());
    QVERIFY(boxes_->shown.isEmpty());
  }

  // A text of the project is shown whole, beyond the typing limit, up to
  // the bound; a shorter one leaves the typing limit as the room.
  void showWholeUpToTheBound() {
    QLineEdit line;
    ShowWhole(&line, QStringLiteral("A name longer than forty characters, as a file held it"), 40);
    QCOMPARE(line.text(), QStringLiteral("A name longer than forty characters, as a file held it"));
    ShowWhole(&line, QStringLiteral("Pump"), 40);
    QCOMPARE(line.maxLength(), 40);
    const QString beyond(PBCORE_TEXT_BOUND + 5, QLatin1Char('n'));
    ShowWhole(&line, beyond, 40);
    QCOMPARE(line.text(), beyond.left(PBCORE_TEXT_BOUND));
    QCOMPARE(line.maxLength(), PBCORE_TEXT_BOUND);
    BoundTextBox(&line, 1 << 20);
    QCOMPARE(line.maxLength(), PBCORE_TEXT_BOUND);

    QPlainTextEdit plain;
    ShowWhole(&plain, QStringLiteral("a\nb"), 920, LineEnds::CrLf);
    QCOMPARE(plain.toPlainText(), QStringLiteral("a\nb"));
    // Cut where the project's characters reach the bound: a line break
    // that would take the last character alone is left out.
    const QString comment = QString(PBCORE_TEXT_BOUND - 1, QLatin1Char('c')) + QStringLiteral("\nd");
    ShowWhole(&plain, comment, 920, LineEnds::CrLf);
    QCOMPARE(plain.toPlainText(), QString(PBCORE_TEXT_BOUND - 1, QLatin1Char('c')));
  }
};

QTEST_MAIN(TextBoundTest)
#include "test_textbound.moc"
