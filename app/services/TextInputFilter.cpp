#include "services/TextInputFilter.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>
#include <utility>

namespace {

bool Editable(const QWidget* box) {
  if (const auto* line = qobject_cast<const QLineEdit*>(box)) return !line->isReadOnly();
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(box)) return !plain->isReadOnly();
  if (const auto* rich = qobject_cast<const QTextEdit*>(box)) return !rich->isReadOnly();
  return false;
}

bool MultiLine(const QWidget& box) {
  return qobject_cast<const QLineEdit*>(&box) == nullptr;
}

bool TabChangesFocus(const QWidget& box) {
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(&box)) return plain->tabChangesFocus();
  if (const auto* rich = qobject_cast<const QTextEdit*>(&box)) return rich->tabChangesFocus();
  return true;
}

QString ClipboardText(QClipboard::Mode mode) {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard != nullptr ? clipboard->text(mode) : QString();
}

std::function<QString()>& SelectionSource() {
  static std::function<QString()> source;
  return source;
}

// The text a key puts into the box, as Qt's text boxes decide it: printable
// text, a format or private character, a character pair, a tab where the box
// keeps tabs, a line break in a multi-line box; no text for Ctrl with a
// letter or any other key.
QString KeyText(const QWidget& box, const QKeyEvent& key) {
  if (key.matches(QKeySequence::Paste)) return ClipboardText(QClipboard::Clipboard);
  if (MultiLine(box) &&
      (key.matches(QKeySequence::InsertParagraphSeparator) || key.matches(QKeySequence::InsertLineSeparator)))
    return QStringLiteral("\n");
  const QString text = key.text();
  if (text.isEmpty()) return QString();
  const QChar c = text.at(0);
  if (c.category() == QChar::Other_Format) return text;
  if (key.modifiers() == Qt::ControlModifier || key.modifiers() == (Qt::ShiftModifier | Qt::ControlModifier))
    return QString();
  if (c.isPrint() || c.category() == QChar::Other_PrivateUse) return text;
  if (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate()) return text;
  if (c == QLatin1Char('\t') && MultiLine(box) && !TabChangesFocus(box)) return text;
  return QString();
}

// The position in the box's text under a point of the widget that took the
// mouse (a multi-line box's viewport, a line box itself).
int PositionAt(QWidget& box, const QPoint& point) {
  if (auto* line = qobject_cast<QLineEdit*>(&box)) return line->cursorPositionAt(point);
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(&box)) return plain->cursorForPosition(point).position();
  if (const auto* rich = qobject_cast<const QTextEdit*>(&box)) return rich->cursorForPosition(point).position();
  return -1;
}

// Qt names the entry in some versions only; its text is Qt's own.
bool IsPasteEntry(const QAction& action) {
  if (action.objectName() == QLatin1String("edit-paste")) return true;
  const QString text = action.text();
  for (const char* context : {"QLineEdit", "QWidgetTextControl"}) {
    const QString paste = QCoreApplication::translate(context, "&Paste");
    if (text == paste || text.startsWith(paste + QLatin1Char('\t'))) return true;
  }
  return false;
}

}  // namespace

bool IsAccessKey(const QKeyEvent& key) {
  // AltGr, which some platforms report as Ctrl+Alt, types its character.
  const Qt::KeyboardModifiers modifiers = key.modifiers();
  if (!(modifiers & Qt::AltModifier) || (modifiers & Qt::ControlModifier)) return false;
  const QString text = key.text();
  return !text.isEmpty() && text.at(0).isPrint();
}

QWidget* GuardedTextBox(QObject* target) {
  auto* widget = qobject_cast<QWidget*>(target);
  if (widget == nullptr) return nullptr;
  QWidget* box = widget;
  if (!Editable(box)) {
    box = widget->parentWidget();
    const auto* area = qobject_cast<const QAbstractScrollArea*>(box);
    if (area == nullptr || area->viewport() != widget || !Editable(box)) return nullptr;
  }
  if (qobject_cast<const QFileDialog*>(box->window()) != nullptr) return nullptr;
  return box;
}

void TextInputFilter::SetSelectionSource(std::function<QString()> source) {
  SelectionSource() = std::move(source);
}

bool TextInputFilter::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
      return KeyPressed(watched, *static_cast<QKeyEvent*>(event));
    case QEvent::InputMethod:
      return InputMethod(watched, *static_cast<QInputMethodEvent*>(event));
    case QEvent::MouseButtonRelease:
      return MouseReleased(watched, *static_cast<QMouseEvent*>(event));
    case QEvent::Drop:
      return Dropped(watched, *static_cast<QDropEvent*>(event));
    case QEvent::Show:
      GuardContextMenu(watched);
      return false;
    default:
      return false;
  }
}

bool TextInputFilter::KeyPressed(QObject* watched, const QKeyEvent& key) const {
  const QWidget* box = GuardedTextBox(watched);
  if (box == nullptr) return false;
  // Alt with a character is an access key of the window; one that no control
  // answers reaches the box, which it must leave as it is, without a word.
  if (IsAccessKey(key)) return true;
  const QString text = KeyText(*box, key);
  if (text.isEmpty()) return false;
  Input input{text};
  input.typed = !key.matches(QKeySequence::Paste);
  input.paste = !input.typed;
  if (!Refuses(*box, input)) return false;
  TellRefused(*box);
  return true;
}

// An input method's text is refused as a key is; what it still composes
// stays with it.
bool TextInputFilter::InputMethod(QObject* watched, const QInputMethodEvent& input) const {
  if (input.commitString().isEmpty()) return false;
  const QWidget* box = GuardedTextBox(watched);
  if (box == nullptr || !Refuses(*box, {input.commitString()})) return false;
  QInputMethodEvent withoutCommit(input.preeditString(), input.attributes());
  QCoreApplication::sendEvent(watched, &withoutCommit);
  TellRefused(*box);
  return true;
}

// The middle button pastes the selection when it is released, where it is
// released; the box's own selection is given up first.
bool TextInputFilter::MouseReleased(QObject* watched, const QMouseEvent& mouse) const {
  if (mouse.button() != Qt::MiddleButton) return false;
  QWidget* box = GuardedTextBox(watched);
  if (box == nullptr) return false;
  const QString text = SelectionSource() ? SelectionSource()() : ClipboardText(QClipboard::Selection);
  if (text.isEmpty() || !Refuses(*box, {text, false, PositionAt(*box, mouse.position().toPoint())})) return false;
  TellRefused(*box);
  return true;
}

bool TextInputFilter::Dropped(QObject* watched, QDropEvent& drop) const {
  if (drop.mimeData() == nullptr || drop.mimeData()->text().isEmpty()) return false;
  QWidget* box = GuardedTextBox(watched);
  if (box == nullptr) return false;
  const bool movedInside = drop.dropAction() == Qt::MoveAction && drop.source() != nullptr &&
                           (drop.source() == box || GuardedTextBox(drop.source()) == box);
  if (!Refuses(*box, {drop.mimeData()->text(), movedInside, PositionAt(*box, drop.position().toPoint())})) return false;
  drop.ignore();
  // The drag ends with this event; the message comes after it.
  const QPointer<QWidget> told(box);
  QTimer::singleShot(0, this, [this, told] {
    if (told != nullptr) TellRefused(*told);
  });
  return true;
}

// The Paste entry of a text box's own context menu (a menu the box is the
// parent of) inserts the clipboard directly: while the clipboard holds a
// refused text, the entry tells the refusal instead.
void TextInputFilter::GuardContextMenu(QObject* watched) const {
  auto* menu = qobject_cast<QMenu*>(watched);
  if (menu == nullptr) return;
  QWidget* box = GuardedTextBox(menu->parentWidget());
  if (box == nullptr) return;
  const QString text = ClipboardText(QClipboard::Clipboard);
  Input input{text};
  input.paste = true;
  if (text.isEmpty() || !Refuses(*box, input)) return;
  const QPointer<QWidget> told(box);
  for (QAction* action : menu->actions()) {
    if (!IsPasteEntry(*action)) continue;
    action->disconnect();
    QObject::connect(action, &QAction::triggered, menu, [this, told] {
      if (told != nullptr) TellRefused(*told);
    });
  }
}
