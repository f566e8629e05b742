#include "services/ValidatingLineEdit.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTabBar>
#include <QWindow>

#include "services/KeyFilters.h"
#include "services/TextInputFilter.h"

namespace {

constexpr char kCausesValidation[] = "CausesValidation";

// The control that a mouse press on `pressed` gives the focus to, as the
// window system does: the first control up from it that takes the focus by
// click. A tab bar counts, since its page change takes the focus away.
QWidget* FocusTargetOf(QWidget* pressed) {
  for (QWidget* w = pressed; w != nullptr; w = w->parentWidget()) {
    if (qobject_cast<QTabBar*>(w) != nullptr) return w;
    if ((w->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus && w->isEnabled()) return w;
    if (w->isWindow()) break;
  }
  return nullptr;
}

}  // namespace

ValidatingLineEdit::ValidatingLineEdit(QWidget* parent) : QLineEdit(parent) {
  setDragEnabled(false);
  setAcceptDrops(false);
  RefuseSelectionPaste(this);
  SetPasteRule(
      this, [this](const QString& text) -> std::optional<QString> { return PasteFilter ? PasteFilter(text) : text; });
}

ValidatingLineEdit::~ValidatingLineEdit() {
  if (watching_) qApp->removeEventFilter(this);
}

void ValidatingLineEdit::SetCausesValidation(QWidget* control, bool causes) {
  if (control) control->setProperty(kCausesValidation, causes);
}

bool ValidatingLineEdit::CausesValidation(const QWidget* control) {
  if (control == nullptr) return false;
  const QVariant value = control->property(kCausesValidation);
  return !value.isValid() || value.toBool();
}

bool ValidatingLineEdit::RunValidation() {
  if (!Validate || validating_) return true;
  validating_ = true;
  bool cancel = false;
  Validate(cancel);
  validating_ = false;
  return !cancel;
}

bool ValidatingLineEdit::event(QEvent* e) {
  if (e->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(e);
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
        (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0) {
      const bool mayLeave = RunValidation();
      // A check that moved the focus itself has placed it; the Tab is spent.
      if (!mayLeave || !hasFocus()) {
        e->accept();
        return true;
      }
    }
  }
  return QLineEdit::event(e);
}

void ValidatingLineEdit::keyPressEvent(QKeyEvent* e) {
  emit KeyDown(e->key(), e->modifiers());
  if (e->matches(QKeySequence::Paste)) {
    FilteredPaste();
    e->accept();
    return;
  }
  // An access key no control answered types nothing.
  if (IsAccessKey(*e)) {
    e->ignore();
    return;
  }
  const int code = KeyAsciiOf(*e);
  if (code >= 0 && KeyPress) {
    int16_t keyAscii = static_cast<int16_t>(code);
    KeyPress(keyAscii);
    if (keyAscii == 0) {
      e->accept();
      return;
    }
  }
  // Enter belongs to the box (its filter checks the value); it does not
  // press the dialog's default button.
  if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    e->accept();
    return;
  }
  QLineEdit::keyPressEvent(e);
}

// The paste road inserts what PasteFilter makes of the clipboard's text.
void ValidatingLineEdit::FilteredPaste() {
  if (isReadOnly()) return;
  TextInputFilter::PasteClipboard(this);
}

void ValidatingLineEdit::focusInEvent(QFocusEvent* e) {
  if (!watching_) {
    qApp->installEventFilter(this);
    watching_ = true;
  }
  QLineEdit::focusInEvent(e);
}

void ValidatingLineEdit::focusOutEvent(QFocusEvent* e) {
  if (watching_) {
    qApp->removeEventFilter(this);
    watching_ = false;
  }
  QLineEdit::focusOutEvent(e);
  // A message box or another program taking the window's focus is no leaving.
  if (e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason) emit LostFocus();
}

bool ValidatingLineEdit::eventFilter(QObject* watched, QEvent* e) {
  // The window moves the focus before the pressed control sees the press,
  // so the press is caught where it arrives: at the window.
  if (e->type() == QEvent::MouseButtonPress && hasFocus() && watched == window()->windowHandle()) {
    const auto* press = static_cast<QMouseEvent*>(e);
    QWidget* pressed = window()->childAt(press->position().toPoint());
    QWidget* target = pressed ? FocusTargetOf(pressed) : nullptr;
    if (target != nullptr && target != this && CausesValidation(target) && !RunValidation()) return true;
  }
  return QLineEdit::eventFilter(watched, e);
}

void ValidatingLineEdit::contextMenuEvent(QContextMenuEvent* e) {
  QMenu* menu = createStandardContextMenu();
  for (QAction* action : menu->actions()) {
    if (action->objectName() == QLatin1String("edit-paste")) {
      action->disconnect();
      connect(action, &QAction::triggered, this, &ValidatingLineEdit::FilteredPaste);
    }
  }
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(e->globalPos());
}

void ValidatingLineEdit::mouseReleaseEvent(QMouseEvent* e) {
  // The box takes no paste of the selection.
  if (e->button() == Qt::MiddleButton) {
    e->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(e);
}
