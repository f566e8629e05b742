// The one filter that keeps characters beyond Latin-1 out of every text box:
// typed, pasted by key (Ctrl+V, Shift+Insert), the context menu or the middle
// button, dropped or composed by an input method, they are refused with the message that names the characters a text
// may hold; Latin-1 characters pass as before.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QtTest>

#include <memory>

#include "TestFolder.h"
#include "services/Latin1TextGuard.h"
#include "services/MessageBoxes.h"
#include "services/TrellanXml.h"
#include "services/ValidatingLineEdit.h"

namespace {

const QString kRefused = QStringLiteral("Latin-1 only.");

enum class Box { Line, Validating, Plain };
enum class Route { Typed, PasteKey, ShiftInsert, ContextMenu, InputMethod, Drop };

std::unique_ptr<QWidget> MakeBox(Box kind) {
  switch (kind) {
    case Box::Line:
      return std::make_unique<QLineEdit>(QStringLiteral("Motor"));
    case Box::Validating: {
      auto box = std::make_unique<ValidatingLineEdit>();
      box->setText(QStringLiteral("Motor"));
      return box;
    }
    case Box::Plain:
      return std::make_unique<QPlainTextEdit>(QStringLiteral("Motor"));
  }
  return nullptr;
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
  if (auto* line = qobject_cast<QLineEdit*>(box)) {
    line->end(false);
  } else {
    auto* plain = qobject_cast<QPlainTextEdit*>(box);
    plain->moveCursor(QTextCursor::End);
  }
}

// Gives the box `text` by one route, as the user would.
void Enter(QWidget* box, Route route, const QString& text) {
  switch (route) {
    case Route::Typed: {
      // One key press per character as the keyboard delivers it (an emoji is
      // one key with two UTF-16 units).
      for (const QString& key : text.split(QLatin1Char('|'))) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
        QApplication::sendEvent(box, &press);
      }
      return;
    }
    case Route::PasteKey:
    case Route::ShiftInsert: {
      QApplication::clipboard()->setText(QString(text).remove(QLatin1Char('|')));
      if (route == Route::PasteKey)
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
      else
        QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
      return;
    }
    case Route::Drop: {
      // Dropped at the end of the text, where the other routes put it.
      QMimeData data;
      data.setText(QString(text).remove(QLatin1Char('|')));
      QWidget* target = MouseTarget(box);
      const QPointF at(target->width() - 3, target->height() - 3);
      // The drag enters the box first: Qt hands a drop only to the control
      // that took the drag's entering.
      QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &enter);
      QVERIFY(enter.isAccepted());
      QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
      QApplication::sendEvent(target, &drop);
      return;
    }
    case Route::ContextMenu: {
      QApplication::clipboard()->setText(QString(text).remove(QLatin1Char('|')));
      QWidget* target = MouseTarget(box);
      QContextMenuEvent open(QContextMenuEvent::Mouse, QPoint(2, 2), target->mapToGlobal(QPoint(2, 2)));
      QApplication::sendEvent(target, &open);
      QMenu* menu = nullptr;
      QTRY_VERIFY((menu = box->findChild<QMenu*>()) != nullptr);
      QTRY_VERIFY(menu->isVisible());
      // The entry as the user reads it.
      QAction* paste = nullptr;
      for (QAction* action : menu->actions()) {
        if (action->text().remove(QLatin1Char('&')).startsWith(QLatin1String("Paste"))) paste = action;
      }
      QVERIFY(paste != nullptr);
      paste->trigger();
      // Gone before the next menu of the box is looked for.
      delete menu;
      return;
    }
    case Route::InputMethod: {
      QInputMethodEvent input;
      input.setCommitString(QString(text).remove(QLatin1Char('|')));
      QApplication::sendEvent(box, &input);
      return;
    }
  }
}

// The middle button's presses and releases that reach a widget.
class MouseButtonsSeen : public QObject {
 public:
  explicit MouseButtonsSeen(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonRelease) return false;
    if (static_cast<QMouseEvent*>(event)->button() != Qt::MiddleButton) return false;
    events << QString::fromLatin1(event->type() == QEvent::MouseButtonPress ? "press" : "release");
    return false;
  }
  QStringList events;
};

}  // namespace

class Latin1GuardTest : public QObject {
  Q_OBJECT

  TestFolder folder_;
  ScriptedMessageBoxes* boxes_ = nullptr;

 private slots:
  void initTestCase() {
    folder_.WriteLanguage(QStringLiteral("English"),
                          "<Error><ErrorOnlyLatin1>Latin-1 only.</ErrorOnlyLatin1>"
                          "<ErrGeneral>Error</ErrGeneral></Error>");
    Globals().LanguageName = QStringLiteral("English");
    QVERIFY(SetTrellanXmlLng());
    InstallLatin1TextGuard();
    // A second installation would tell each refusal twice.
    InstallLatin1TextGuard();
  }
  void init() { boxes_ = &ScriptMessageBoxes(); }
  void cleanup() { SetMessageBoxHandler(nullptr); }

  void theTextTest() {
    QVERIFY(!HoldsCharacterBeyondLatin1(QString()));
    QVERIFY(!HoldsCharacterBeyondLatin1(QStringLiteral("Prüfstand ÿ ß é \t")));
    QVERIFY(HoldsCharacterBeyondLatin1(QStringLiteral("Motor 日")));
    QVERIFY(HoldsCharacterBeyondLatin1(QStringLiteral("a\u0100")));
    QVERIFY(HoldsCharacterBeyondLatin1(QStringLiteral("😀")));
    QVERIFY(HoldsCharacterBeyondLatin1(QStringLiteral("€")));
  }

  // Box × route: the characters beyond Latin-1 never reach the text, each
  // refusal is told once; the same route with Latin-1 text changes the box.
  void refusedByEveryRoute_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("route");
    const struct {
      const char* name;
      Box box;
    } boxes[] = {{"line", Box::Line}, {"validating line", Box::Validating}, {"multi-line", Box::Plain}};
    const struct {
      const char* name;
      Route route;
    } routes[] = {{"typed", Route::Typed},
                  {"Ctrl+V", Route::PasteKey},
                  {"Shift+Insert", Route::ShiftInsert},
                  {"context menu paste", Route::ContextMenu},
                  {"input method", Route::InputMethod},
                  {"drop", Route::Drop}};
    for (const auto& b : boxes) {
      for (const auto& r : routes) {
        // The validating box takes no drop at all.
        if (b.box == Box::Validating && r.route == Route::Drop) continue;
        QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(b.name), QLatin1String(r.name))))
            << int(b.box) << int(r.route);
      }
    }
  }
  void refusedByEveryRoute() {
    QFETCH(int, box);
    QFETCH(int, route);
    const std::unique_ptr<QWidget> widget = MakeBox(Box(box));
    widget->show();
    widget->activateWindow();
    widget->setFocus();
    PutAtEnd(widget.get());

    Enter(widget.get(), Route(route), QStringLiteral("日|本|😀"));
    QTRY_VERIFY(!boxes_->shown.isEmpty());
    QCOMPARE(TextOf(widget.get()), QStringLiteral("Motor"));
    // A typed key is told per key; a paste, drop or composition once.
    QCOMPARE(boxes_->shown.size(), Route(route) == Route::Typed ? 3 : 1);
    for (const MessageBoxRequest& shown : boxes_->shown) {
      QCOMPARE(shown.text, kRefused);
      QCOMPARE(shown.style, int(MsgInformation | MsgOkOnly));
      QCOMPARE(shown.title, QStringLiteral("Error"));
    }

    // Latin-1 passes the same way, the accented letters included.
    boxes_->shown.clear();
    PutAtEnd(widget.get());
    Enter(widget.get(), Route(route), QStringLiteral(" |ä|ß"));
    QTRY_COMPARE(TextOf(widget.get()), QStringLiteral("Motor äß"));
    QVERIFY(boxes_->shown.isEmpty());
  }

  // The middle button pastes the selection when it goes up: the guard lets
  // the press through and refuses the release, which never reaches the box;
  // a Latin-1 selection's release reaches it.
  void middleButtonIsRefusedOnItsRelease_data() {
    QTest::addColumn<int>("box");
    QTest::newRow("line") << int(Box::Line);
    QTest::newRow("validating line") << int(Box::Validating);
    QTest::newRow("multi-line") << int(Box::Plain);
  }
  void middleButtonIsRefusedOnItsRelease() {
    QFETCH(int, box);
    const std::unique_ptr<QWidget> widget = MakeBox(Box(box));
    widget->show();
    widget->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(widget.get()));
    QWidget* target = MouseTarget(widget.get());
    MouseButtonsSeen seen(target);
    QString selection = QStringLiteral("日本");
    SetMiddleButtonPasteSource([&selection] { return selection; });
    const auto restore = qScopeGuard([] { SetMiddleButtonPasteSource(nullptr); });

    QTest::mousePress(target, Qt::MiddleButton, Qt::NoModifier, QPoint(4, 4));
    QVERIFY(boxes_->shown.isEmpty());
    QCOMPARE(seen.events, QStringList{QStringLiteral("press")});
    QTest::mouseRelease(target, Qt::MiddleButton, Qt::NoModifier, QPoint(4, 4));
    QCOMPARE(boxes_->shown.size(), 1);
    QCOMPARE(boxes_->shown.first().text, kRefused);
    QCOMPARE(seen.events, QStringList{QStringLiteral("press")});
    QCOMPARE(TextOf(widget.get()), QStringLiteral("Motor"));

    selection = QStringLiteral("äß");
    boxes_->shown.clear();
    QTest::mouseClick(target, Qt::MiddleButton, Qt::NoModifier, QPoint(4, 4));
    QVERIFY(boxes_->shown.isEmpty());
    QCOMPARE(seen.events, (QStringList{QStringLiteral("press"), QStringLiteral("press"), QStringLiteral("release")}));
  }

  // Read-only boxes and the file dialogs' own boxes are left alone.
  void outsideTheGuard() {
    QLineEdit readOnly(QStringLiteral("Motor"));
    readOnly.setReadOnly(true);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("日"));
    QApplication::sendEvent(&readOnly, &press);
    QVERIFY(boxes_->shown.isEmpty());

    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(name != nullptr);
    name->clear();
    QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("日"));
    QApplication::sendEvent(name, &typed);
    QCOMPARE(name->text(), QStringLiteral("日"));
    QVERIFY(boxes_->shown.isEmpty());
  }
};

QTEST_MAIN(Latin1GuardTest)
#include "test_latin1guard.moc"
