// The routes by which a text reaches a text box, driven as the user drives
// them, for the tests of the filters that keep texts out of the boxes.
#pragma once

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <initializer_list>
#include <utility>

#include "services/TextInputFilter.h"

namespace text_routes {

enum class Route { Typed, PasteKey, ShiftInsert, ContextMenu, MiddleButton, Drop, InputMethod };

struct NamedRoute {
  const char* name;
  Route route;
};

inline constexpr NamedRoute kRoutes[] = {{"typed", Route::Typed},
                                         {"Ctrl+V", Route::PasteKey},
                                         {"Shift+Insert", Route::ShiftInsert},
                                         {"context menu paste", Route::ContextMenu},
                                         {"middle button", Route::MiddleButton},
                                         {"drop", Route::Drop},
                                         {"input method", Route::InputMethod}};

// Every route has pasted (or told its refusal) when its helper below
// returns: a drop, which pastes once the drag has ended on a zero timer of
// the event loop, waits for that timer itself (Drop). So a cell compares at
// once, and a fault that breaks many cells ends as a list of the cells, not
// as a time-out in each.
#define ROUTE_COMPARE(route, actual, expected) \
  do {                                         \
    (void)(route);                             \
    QCOMPARE(actual, expected);                \
  } while (false)

// The rows of a table of boxes by routes: a row a box and route ("line,
// Ctrl+V") that `takes(box, route)` keeps, with the box and the route as ints.
template <typename Box, typename Takes>
void AddBoxRouteRows(std::initializer_list<std::pair<const char*, Box>> boxes, Takes takes) {
  QTest::addColumn<int>("box");
  QTest::addColumn<int>("route");
  for (const auto& [name, box] : boxes) {
    for (const auto& r : kRoutes) {
      if (!takes(box, r.route)) continue;
      QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(r.name))))
          << int(box) << int(r.route);
    }
  }
}

// Shows the box as the active window with the focus in it, as the user has
// it before typing; answers whether the window became active.
inline bool ShowFocused(QWidget* box) {
  box->show();
  box->activateWindow();
  box->setFocus();
  return QTest::qWaitForWindowActive(box);
}

inline QString TextOf(const QWidget* box) {
  if (const auto* line = qobject_cast<const QLineEdit*>(box)) return line->text();
  if (const auto* rich = qobject_cast<const QTextEdit*>(box)) return rich->toPlainText();
  return qobject_cast<const QPlainTextEdit*>(box)->toPlainText();
}

// The widget that takes the mouse and drops: a multi-line box's viewport.
inline QWidget* MouseTarget(QWidget* box) {
  if (auto* area = qobject_cast<QAbstractScrollArea*>(box)) return area->viewport();
  return box;
}

inline void PutAtEnd(QWidget* box) {
  if (auto* line = qobject_cast<QLineEdit*>(box))
    line->end(false);
  else if (auto* rich = qobject_cast<QTextEdit*>(box))
    rich->moveCursor(QTextCursor::End);
  else
    qobject_cast<QPlainTextEdit*>(box)->moveCursor(QTextCursor::End);
}

// Where the end of the box's text lies, for the mouse.
inline QPoint EndPoint(QWidget* box) {
  if (auto* line = qobject_cast<QLineEdit*>(box)) return QPoint(line->width() - 4, line->height() / 2);
  if (auto* rich = qobject_cast<QTextEdit*>(box)) {
    QTextCursor end(rich->document());
    end.movePosition(QTextCursor::End);
    return rich->cursorRect(end).center();
  }
  auto* plain = qobject_cast<QPlainTextEdit*>(box);
  QTextCursor end(plain->document());
  end.movePosition(QTextCursor::End);
  return plain->cursorRect(end).center();
}

// The Paste entry of the box's own context menu, as the user reads it;
// `beforeTrigger` runs once the menu shows, just before the entry is chosen.
inline void ContextMenuPaste(QWidget* box, const std::function<void(QAction&)>& beforeTrigger = {}) {
  QWidget* target = MouseTarget(box);
  QContextMenuEvent open(QContextMenuEvent::Mouse, QPoint(2, 2), target->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(target, &open);
  // The menu shows on the event loop's next pass; the limit is only met
  // where the box shows none.
  QMenu* menu = nullptr;
  (void)QTest::qWaitFor([&] { return (menu = box->findChild<QMenu*>()) != nullptr && menu->isVisible(); }, 10000);
  QVERIFY(menu != nullptr && menu->isVisible());
  QAction* paste = nullptr;
  for (QAction* action : menu->actions()) {
    if (action->text().remove(QLatin1Char('&')).startsWith(QLatin1String("Paste"))) paste = action;
  }
  QVERIFY(paste != nullptr);
  if (beforeTrigger) beforeTrigger(*paste);
  paste->trigger();
  // Gone before the next menu of the box is looked for.
  delete menu;
}

// A drop of `data` at the end of the box; `atDrop` runs just before the drop
// itself, once the drag has entered and moved.
inline void Drop(QWidget* box, QMimeData& data, const std::function<void()>& atDrop = {}) {
  const QPoint at = EndPoint(box);
  QWidget* target = MouseTarget(box);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(target, &enter);
  QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(target, &move);
  if (atDrop) atDrop();
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(target, &drop);
  // The drop pastes, or tells its refusal, on a zero timer once the drag has
  // ended: a zero timer started after it runs after it. The limit is only
  // met where the event loop stops turning.
  QObject settledContext;
  bool settled = false;
  QTimer::singleShot(0, &settledContext, [&settled] { settled = true; });
  QVERIFY(QTest::qWaitFor([&settled] { return settled; }, 60000));
}

inline void Drop(QWidget* box, const QString& text) {
  QMimeData data;
  data.setText(text);
  Drop(box, data);
}

// Whether a release of the middle button reached the widget (the filters of
// the application had not taken it).
class MiddleReleaseSeen : public QObject {
 public:
  explicit MiddleReleaseSeen(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton)
      seen = true;
    return false;
  }
  bool seen = false;
};

// The middle button pastes the window system's selection where it is
// released. Where the window system keeps none (the offscreen one), the test
// stands in for it: the filters read a stand-in selection, and a release that
// reaches the box pastes it as the box pastes the window system's selection
// (a line box at its cursor, a multi-line box where the button went up), with
// the box's own selection given up.
inline void MiddleButtonPaste(QWidget* box, const QString& text) {
  QWidget* target = MouseTarget(box);
  const QPoint at = EndPoint(box);
  if (QApplication::clipboard()->supportsSelection()) {
    QApplication::clipboard()->setText(text, QClipboard::Selection);
    QTest::mouseClick(target, Qt::MiddleButton, {}, at);
    return;
  }
  TextInputFilter::SetSelectionSource([text] { return text; });
  MiddleReleaseSeen release(target);
  QTest::mouseClick(target, Qt::MiddleButton, {}, at);
  TextInputFilter::SetSelectionSource(nullptr);
  if (!release.seen) return;
  if (auto* line = qobject_cast<QLineEdit*>(box)) {
    line->deselect();
    line->insert(text);
    return;
  }
  auto* plain = qobject_cast<QPlainTextEdit*>(box);
  plain->setTextCursor(plain->cursorForPosition(at));
  plain->insertPlainText(text);
}

// Gives the box `text` where its cursor stands (a click or a drop at its
// end) by one route, as the user would. Typed, "|" parts the keys: one key
// press per part, as the keyboard delivers it (an emoji is one key with two
// UTF-16 units); the other routes take the text without the "|".
inline void Enter(QWidget* box, Route route, const QString& text) {
  const QString whole = QString(text).remove(QLatin1Char('|'));
  switch (route) {
    case Route::Typed:
      for (const QString& key : text.split(QLatin1Char('|'))) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, key);
        QApplication::sendEvent(box, &press);
      }
      return;
    case Route::PasteKey:
      QApplication::clipboard()->setText(whole);
      QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
      return;
    case Route::ShiftInsert:
      QApplication::clipboard()->setText(whole);
      QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
      return;
    case Route::ContextMenu:
      QApplication::clipboard()->setText(whole);
      ContextMenuPaste(box);
      return;
    case Route::MiddleButton:
      MiddleButtonPaste(box, whole);
      return;
    case Route::Drop:
      Drop(box, whole);
      return;
    case Route::InputMethod: {
      QInputMethodEvent input;
      input.setCommitString(whole);
      QApplication::sendEvent(box, &input);
      return;
    }
  }
}

}  // namespace text_routes
