#include "services/InPlaceEditor.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "services/TextInputFilter.h"

namespace {

// A press on a grid's scroll bar gives the focus to the grid (the scroll bar
// takes none itself) before the scroll bar hears of the press, so an editor
// over the grid would take it for a click on another control. The press is
// seen first by its window: this watcher notes the scroll bar under it there,
// until the press has been delivered.
class ScrollBarPressWatch : public QObject {
 public:
  QPointer<QScrollBar> pressed;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) return false;
    if (!watched->isWindowType()) {
      // The press reaches its widget: the focus has moved already.
      pressed = nullptr;
      return false;
    }
    pressed = ScrollBarAt(static_cast<QWindow*>(watched), static_cast<QMouseEvent*>(event)->position().toPoint());
    // A press that never reaches a widget (a window that blocks input) must
    // not leave its mark on a later focus move.
    if (pressed != nullptr) QTimer::singleShot(0, this, [this] { pressed = nullptr; });
    return false;
  }

 private:
  static QScrollBar* ScrollBarAt(const QWindow* window, QPoint pos) {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->windowHandle() != window) continue;
      for (QWidget* w = top->childAt(pos); w != nullptr && w != top; w = w->parentWidget())
        if (auto* bar = qobject_cast<QScrollBar*>(w)) return bar;
      return nullptr;
    }
    return nullptr;
  }
};

// The in-place editors that exist: a press on a window asks whether one of
// that window is open.
QSet<const InPlaceEditor*>& Editors() {
  static QSet<const InPlaceEditor*> editors;
  return editors;
}

// A button of a window takes no action from a press of a mouse button other
// than the left one, and so it takes no focus from it either: while an
// in-place editor of its window is open, such a press neither leaves the
// editor nor moves the focus. The window would give the button the focus
// before the button hears of the press, so the press is kept from the
// window where it arrives.
class OtherButtonPressWatch : public QObject {
 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) return false;
    if (!watched->isWindowType()) return false;
    const auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() == Qt::LeftButton) return false;
    const auto* window = static_cast<QWindow*>(watched);
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (top->windowHandle() != window) continue;
      const QAbstractButton* button = ButtonAt(top, press->position().toPoint());
      return button != nullptr && EditorOpenIn(top, button);
    }
    return false;
  }

 private:
  static const QAbstractButton* ButtonAt(QWidget* top, QPoint pos) {
    for (QWidget* w = top->childAt(pos); w != nullptr && w != top; w = w->parentWidget())
      if (const auto* button = qobject_cast<const QAbstractButton*>(w)) return button;
    return nullptr;
  }
  static bool EditorOpenIn(const QWidget* top, const QAbstractButton* button) {
    for (const InPlaceEditor* editor : Editors()) {
      const QWidget* field = editor->Editor();
      if (editor->IsOpen() && field != nullptr && field->window() == top && !editor->Owns(button)) return true;
    }
    return false;
  }
};

void WatchOtherButtonPresses() {
  static QPointer<OtherButtonPressWatch> watch;
  if (watch.isNull() && qApp != nullptr) {
    watch = new OtherButtonPressWatch;
    watch->setParent(qApp);
    qApp->installEventFilter(watch);
  }
}

ScrollBarPressWatch* PressWatch() {
  static QPointer<ScrollBarPressWatch> watch;
  if (watch.isNull() && qApp != nullptr) {
    watch = new ScrollBarPressWatch;
    watch->setParent(qApp);
    qApp->installEventFilter(watch);
  }
  return watch.data();
}

}  // namespace

Qt::Key CommitKeyOf(const QKeyEvent& key) {
  const auto k = static_cast<Qt::Key>(key.key());
  if (k == Qt::Key_Enter) return Qt::Key_Return;
  if (k == Qt::Key_Tab && (key.modifiers() & Qt::ShiftModifier)) return Qt::Key_Backtab;
  return k;
}

// Keeps the click that left a refused editor from the control it was aimed
// at. The focus moves at the press, before the press reaches the clicked
// control: when the editor's check refuses the value, that press is still on
// its way, and its release follows. Both are kept back; a message box that
// the check showed may have taken the release, so the next press of the user
// ends the watch as well.
class InPlaceEditor::RefusedClick : public QObject {
 public:
  explicit RefusedClick(InPlaceEditor& editor) : QObject(&editor), editor_(editor) {}
  ~RefusedClick() override { Stop(); }
  RefusedClick(const RefusedClick&) = delete;
  RefusedClick& operator=(const RefusedClick&) = delete;

  // The refusal: whatever press is under way is kept back.
  void Start() {
    pressUnderWay_ = true;
    releaseDue_ = false;
    if (!watching_) qApp->installEventFilter(this);
    watching_ = true;
  }
  // The event loop came round: a press that was under way has arrived.
  void PressHandled() {
    pressUnderWay_ = false;
    if (!releaseDue_) Stop();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    const bool menu = type == QEvent::ContextMenu;
    if (!press && !menu && type != QEvent::MouseButtonRelease) return false;
    const auto* target = qobject_cast<QWidget*>(watched);
    const QWidget* editor = editor_.Editor();
    if (target == nullptr || editor == nullptr || target->window() != editor->window() || editor_.Owns(target))
      return false;
    // The popup menu a right press asks for comes with that press.
    if (menu) return pressUnderWay_;
    if (press) {
      if (!pressUnderWay_) {
        // A new click of the user's.
        Stop();
        return false;
      }
      releaseDue_ = true;
      return true;
    }
    const bool kept = pressUnderWay_ || releaseDue_;
    releaseDue_ = false;
    if (!pressUnderWay_) Stop();
    return kept;
  }

 private:
  void Stop() {
    pressUnderWay_ = false;
    releaseDue_ = false;
    if (watching_ && qApp != nullptr) qApp->removeEventFilter(this);
    watching_ = false;
  }

  InPlaceEditor& editor_;
  bool watching_ = false;
  bool pressUnderWay_ = false;
  bool releaseDue_ = false;
};

InPlaceEditor::InPlaceEditor(QWidget* editor, QObject* parent)
    : QObject(parent), editor_(editor), refusedClick_(new RefusedClick(*this)) {
  commitKeys_ = {Qt::Key_Return};
  editor->installEventFilter(this);
  WatchChildren();
  connect(qApp, &QApplication::focusChanged, this, &InPlaceEditor::FocusChanged);
  PressWatch();
  WatchOtherButtonPresses();
  Editors().insert(this);
}

InPlaceEditor::~InPlaceEditor() {
  Editors().remove(this);
}

void InPlaceEditor::WatchChildren() {
  // An editable drop-down list types into a text box of its own.
  if (auto* combo = qobject_cast<QComboBox*>(editor_.data()); combo != nullptr && combo->lineEdit() != nullptr)
    combo->lineEdit()->installEventFilter(this);
  // Whatever route a paste comes by, the paste road asks the window's checks.
  const QPointer<InPlaceEditor> self(this);
  SetPasteRule(Field(), [self](const QString& text) -> std::optional<QString> {
    return self != nullptr ? self->PastedText(text) : text;
  });
}

void InPlaceEditor::SetCommitKeys(std::initializer_list<Qt::Key> keys) {
  commitKeys_.clear();
  for (Qt::Key k : keys) commitKeys_.insert(k == Qt::Key_Enter ? Qt::Key_Return : k);
}

bool InPlaceEditor::IsCommitKey(Qt::Key key) const {
  return commitKeys_.contains(key == Qt::Key_Enter ? Qt::Key_Return : key);
}

void InPlaceEditor::SetOpensOnFocus(bool opens) {
  opensOnFocus_ = opens;
  ReopenField();
}

void InPlaceEditor::ReopenField() {
  if (opensOnFocus_ && !open_ && editor_ != nullptr && editor_->isVisible() && Owns(QApplication::focusWidget()))
    open_ = true;
}

bool InPlaceEditor::Owns(const QWidget* w) const {
  if (w == nullptr || editor_ == nullptr) return false;
  if (w == editor_ || editor_->isAncestorOf(w)) return true;
  // The popup of a drop-down list is a window of its own, parented to the list.
  for (const QWidget* p = w; p != nullptr; p = p->parentWidget())
    if (p == editor_) return true;
  return false;
}

void InPlaceEditor::Open() {
  if (editor_ == nullptr) return;
  WatchChildren();
  editor_->show();
  editor_->raise();
  open_ = true;
  editor_->setFocus(Qt::OtherFocusReason);
}

void InPlaceEditor::Close() {
  open_ = false;
  if (editor_ != nullptr) editor_->hide();
}

bool InPlaceEditor::CommitNow(const Exit& how) {
  if (!open_ || deciding_) return false;
  // Counted as closed while the window decides: a box its check raises takes
  // the focus, and that must not commit the same edit again.
  open_ = false;
  deciding_ = true;
  const bool taken = Commit ? Commit(how) : true;
  deciding_ = false;
  if (!taken && editor_ != nullptr) {
    open_ = true;
    editor_->show();
    // While the focus is moving away, it is given back once the move ends.
    if (!leaving_) editor_->setFocus(Qt::OtherFocusReason);
  }
  if (taken) ReopenField();
  return taken;
}

bool InPlaceEditor::DropNow() {
  if (!open_ || deciding_) return false;
  open_ = false;
  deciding_ = true;
  if (Drop)
    Drop();
  else if (editor_ != nullptr && !opensOnFocus_)
    editor_->hide();
  deciding_ = false;
  ReopenField();
  return true;
}

void InPlaceEditor::FocusChanged(QWidget* old, QWidget* now) {
  Q_UNUSED(old);
  if (deciding_ || editor_ == nullptr || now == nullptr) return;
  if (!open_) {
    // A field opens itself when the user comes into it.
    if (opensOnFocus_ && Owns(now) && editor_->isVisible()) open_ = true;
    return;
  }
  FocusLeaving(now);
}

void InPlaceEditor::FocusLeaving(QWidget* now) {
  // The move that a refusal answered is still under way.
  if (!open_ || deciding_ || refocusing_ || editor_ == nullptr || now == nullptr) return;
  if (Owns(now)) return;
  // The window hid its editor itself: closed, nothing to commit.
  if (!editor_->isVisible()) {
    open_ = false;
    return;
  }
  // A message box, a popup, a menu or another window: the edit goes on, and
  // the focus comes back to the editor when that window closes.
  if (now->window() != editor_->window()) return;
  // The user scrolls the grid under the editor: he has not left it. The
  // window hears of the scroll next and decides what becomes of the edit.
  if (ScrollingOwnGrid()) {
    RefocusLater();
    return;
  }
  // Another control of the same window: the user left the editor.
  Exit how;
  how.by = Exit::By::Click;
  leaving_ = true;
  const bool taken = CommitNow(how);
  leaving_ = false;
  if (!taken) {
    // Refused: the check keeps the user in the editor, and a click that left
    // it does not act on the control clicked.
    refusedClick_->Start();
    RefocusLater();
  }
}

void InPlaceEditor::RefocusLater() {
  // The focus is given back once the move that is under way has ended; by
  // then a press that was under way has arrived.
  refocusing_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        refocusing_ = false;
        refusedClick_->PressHandled();
        if (open_ && editor_ != nullptr) editor_->setFocus(Qt::OtherFocusReason);
      },
      Qt::QueuedConnection);
}

bool InPlaceEditor::ScrollingOwnGrid() const {
  const ScrollBarPressWatch* watch = PressWatch();
  const QScrollBar* bar = watch != nullptr ? watch->pressed.data() : nullptr;
  if (bar == nullptr || editor_ == nullptr || bar->window() != editor_->window()) return false;
  // The grid the bar scrolls is the first scroll area above it. A grid holds
  // its editor, or the editor lies over it; another grid's scroll bar is
  // another control.
  for (QWidget* w = bar->parentWidget(); w != nullptr; w = w->parentWidget()) {
    const auto* grid = qobject_cast<const QAbstractScrollArea*>(w);
    if (grid == nullptr) continue;
    if (grid->verticalScrollBar() != bar && grid->horizontalScrollBar() != bar) return false;
    if (grid->isAncestorOf(editor_)) return true;
    const QRect area(grid->mapToGlobal(QPoint(0, 0)), grid->size());
    return area.contains(editor_->mapToGlobal(editor_->rect().center()));
  }
  return false;
}

bool InPlaceEditor::TypedCharRefused(const QKeyEvent& key) {
  if (!RefuseChar) return false;
  const QString text = key.text();
  if (text.isEmpty()) return false;
  // Ctrl and Meta combinations are the text box's commands (select all, copy).
  if (key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
  for (QChar ch : text) {
    if (ch.unicode() < 0x20 || ch.unicode() == 0x7f) return false;
    if (RefuseChar(ch)) return true;
  }
  return false;
}

bool InPlaceEditor::TextRefused(const QString& text) {
  // The window tells the first character it refuses, as it tells a typed one.
  for (QChar ch : text) {
    if (ch.unicode() < 0x20 || ch.unicode() == 0x7f) continue;
    if (RefuseChar(ch)) return true;
  }
  return false;
}

QLineEdit* InPlaceEditor::Field() const {
  auto* field = qobject_cast<QLineEdit*>(editor_.data());
  if (field == nullptr)
    if (auto* combo = qobject_cast<QComboBox*>(editor_.data())) field = combo->lineEdit();
  return field;
}

std::optional<QString> InPlaceEditor::PastedText(const QString& text) {
  if (!open_ || deciding_) return text;
  // As if typed, whole or not at all: a text the window refuses a character
  // of leaves nothing of it behind, and the window says so; of the rest, the
  // window may take none without a word.
  if (RefuseChar && TextRefused(text)) return std::nullopt;
  if (PasteAllowed && !PasteAllowed(text)) return QString();
  if (!RefuseChar) return text;
  // A tab or another control character of a copied cell types nothing; a
  // NUL and a line break stay for the paste road, which refuses them with
  // its word (the line end of a copied line has already gone).
  QString typed;
  for (QChar ch : text) {
    if ((ch.unicode() >= 0x20 && ch.unicode() != 0x7f) || ch.unicode() == 0 || ch == u'\n' || ch == u'\r') typed += ch;
  }
  return typed;
}

bool InPlaceEditor::Pasted() {
  QLineEdit* field = Field();
  if (field == nullptr) return false;
  TextInputFilter::PasteClipboard(field);
  return true;
}

bool InPlaceEditor::KeyPressed(QKeyEvent& key) {
  const Qt::Key k = CommitKeyOf(key);
  if (k == Qt::Key_Escape && escapeDrops_) return DropNow();
  if (IsCommitKey(k)) {
    Exit how;
    how.key = k;
    CommitNow(how);
    return true;
  }
  if (key.matches(QKeySequence::Paste)) return Pasted();
  if (KeyDown && KeyDown(key)) return true;
  return TypedCharRefused(key);
}

bool InPlaceEditor::eventFilter(QObject* watched, QEvent* event) {
  // A field that gets keys has the focus, even when its window took it
  // without telling the application (a window not yet active).
  if (!open_ && !deciding_ && opensOnFocus_ && editor_ != nullptr && editor_->isVisible() &&
      (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride))
    open_ = true;
  if (!open_ || deciding_) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::ShortcutOverride: {
      // The window's shortcuts must not take the commit keys and Escape from
      // the editor.
      auto* key = static_cast<QKeyEvent*>(event);
      const Qt::Key k = CommitKeyOf(*key);
      if ((k == Qt::Key_Escape && escapeDrops_) || IsCommitKey(k)) event->accept();
      break;
    }
    case QEvent::KeyPress:
      if (KeyPressed(*static_cast<QKeyEvent*>(event))) return true;
      break;
    case QEvent::FocusOut:
      // Decided before the control that takes the focus hears of it, so that
      // it finds the edit committed and the editor closed.
      FocusLeaving(QApplication::focusWidget());
      break;
    case QEvent::ContextMenu:
      // Its paste would pass the character check.
      if (RefuseChar) return true;
      break;
    case QEvent::MouseButtonRelease:
      // The middle button pastes the selection: checked as a paste is.
      if (RefuseChar && static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
          TextRefused(QApplication::clipboard()->text(QClipboard::Selection)))
        return true;
      break;
    case QEvent::Drop: {
      const QMimeData* data = static_cast<QDropEvent*>(event)->mimeData();
      if (RefuseChar && data != nullptr && TextRefused(data->text())) {
        event->ignore();
        return true;
      }
      break;
    }
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}
