#include "services/Latin1TextGuard.h"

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

#include "services/MessageBoxes.h"
#include "services/TrellanXml.h"

namespace {

bool Editable(const QWidget* box) {
  if (const auto* line = qobject_cast<const QLineEdit*>(box)) return !line->isReadOnly();
  if (const auto* plain = qobject_cast<const QPlainTextEdit*>(box)) return !plain->isReadOnly();
  if (const auto* rich = qobject_cast<const QTextEdit*>(box)) return !rich->isReadOnly();
  return false;
}

// The guarded text box that an event for `target` goes to: the box itself,
// or the box whose viewport it is (multi-line boxes take the mouse there);
// nullptr for anything else.
QWidget* GuardedBox(QObject* target) {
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

// Told as a refused key is told; without its texts the key is refused all
// the same.
void TellRefused() {
  const auto message = Lng(QStringLiteral("/Error/ErrorOnlyLatin1"));
  const auto title = Lng(QStringLiteral("/Error/ErrGeneral"));
  if (message && title) MsgBox(*message, MsgInformation | MsgOkOnly, *title);
}

QString ClipboardText(QClipboard::Mode mode) {
  const QClipboard* clipboard = QGuiApplication::clipboard();
  return clipboard != nullptr ? clipboard->text(mode) : QString();
}

std::function<QString()>& MiddleButtonPasteSource() {
  static std::function<QString()> source;
  return source;
}

QString MiddleButtonPasteText() {
  return MiddleButtonPasteSource() ? MiddleButtonPasteSource()() : ClipboardText(QClipboard::Selection);
}

class Latin1TextGuard : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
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

 private:
  static bool KeyPressed(QObject* watched, const QKeyEvent& key) {
    if (GuardedBox(watched) == nullptr) return false;
    const QString typed = key.matches(QKeySequence::Paste) ? ClipboardText(QClipboard::Clipboard) : key.text();
    if (!HoldsCharacterBeyondLatin1(typed)) return false;
    TellRefused();
    return true;
  }

  // An input method's character is refused as a key is; what it still
  // composes stays with it.
  static bool InputMethod(QObject* watched, const QInputMethodEvent& input) {
    if (!HoldsCharacterBeyondLatin1(input.commitString())) return false;
    if (GuardedBox(watched) == nullptr) return false;
    QInputMethodEvent withoutCommit(input.preeditString(), input.attributes());
    QCoreApplication::sendEvent(watched, &withoutCommit);
    TellRefused();
    return true;
  }

  // The middle button pastes the selection when it is released.
  static bool MouseReleased(QObject* watched, const QMouseEvent& mouse) {
    if (mouse.button() != Qt::MiddleButton || GuardedBox(watched) == nullptr) return false;
    if (!HoldsCharacterBeyondLatin1(MiddleButtonPasteText())) return false;
    TellRefused();
    return true;
  }

  static bool Dropped(QObject* watched, QDropEvent& drop) {
    if (drop.mimeData() == nullptr || !HoldsCharacterBeyondLatin1(drop.mimeData()->text())) return false;
    if (GuardedBox(watched) == nullptr) return false;
    drop.ignore();
    // The drag ends with this event; the message comes after it.
    QTimer::singleShot(0, qApp, [] { TellRefused(); });
    return true;
  }

  // The Paste entry of a text box's own context menu (a menu the box is the
  // parent of) inserts the clipboard directly: while the clipboard holds such
  // a character, the entry tells the refusal instead.
  static void GuardContextMenu(QObject* watched) {
    auto* menu = qobject_cast<QMenu*>(watched);
    if (menu == nullptr || GuardedBox(menu->parentWidget()) == nullptr) return;
    if (!HoldsCharacterBeyondLatin1(ClipboardText(QClipboard::Clipboard))) return;
    for (QAction* action : menu->actions()) {
      if (!IsPasteEntry(*action)) continue;
      action->disconnect();
      QObject::connect(action, &QAction::triggered, menu, [] { TellRefused(); });
    }
  }

  // Qt names the entry in some versions only; its text is Qt's own.
  static bool IsPasteEntry(const QAction& action) {
    if (action.objectName() == QLatin1String("edit-paste")) return true;
    const QString text = action.text();
    for (const char* context : {"QLineEdit", "QWidgetTextControl"}) {
      const QString paste = QCoreApplication::translate(context, "&Paste");
      if (text == paste || text.startsWith(paste + QLatin1Char('\t'))) return true;
    }
    return false;
  }
};

}  // namespace

bool HoldsCharacterBeyondLatin1(const QString& text) {
  for (const QChar c : text) {
    if (c.unicode() > 0xFF) return true;
  }
  return false;
}

void SetMiddleButtonPasteSource(std::function<QString()> source) {
  MiddleButtonPasteSource() = std::move(source);
}

void InstallLatin1TextGuard() {
  static QPointer<QObject> installed;
  if (installed != nullptr || qApp == nullptr) return;
  installed = new Latin1TextGuard(qApp);
  qApp->installEventFilter(installed);
}
