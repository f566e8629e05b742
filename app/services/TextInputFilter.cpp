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
#include <algorithm>
#include <utility>
#include <vector>

#include "services/MessageBoxes.h"
#include "services/TrellanXml.h"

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

// Set on a box that takes no paste of the selection by the middle button.
constexpr const char* kNoSelectionPaste = "trellanNoSelectionPaste";
// Set on a box that takes a number: a paste leaves out the blanks around it.
constexpr const char* kTrimsPastedBlanks = "trellanTrimsPastedBlanks";

bool IsLineBreak(QChar c) {
  return c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// A line copied from a text ends with its line end (CR LF, LF or CR): in a
// one-line box that end goes; any other line break stays for the road to
// refuse.
QString WithoutLineEnd(QString text) {
  if (text.endsWith(QLatin1String("\r\n")))
    text.chop(2);
  else if (!text.isEmpty() && IsLineBreak(text.back()))
    text.chop(1);
  return text;
}

// The message key of the road's own refusal of `text` in `box`, or nullptr.
// A NUL ends a text of the project where it stands, so what follows it would
// be lost at OK; a one-line box would show a line break as a blank and keep
// it in the project.
const char* RoadRefusal(const QWidget& box, const QString& text) {
  if (text.contains(QChar(u'\0'))) return "/Error/ErrorNulCharacter";
  if (!MultiLine(box) && std::any_of(text.cbegin(), text.cend(), IsLineBreak)) return "/Error/ErrorLineBreakInLine";
  return nullptr;
}

// Told as a rule's refusal is told; without its texts the text is refused
// all the same.
void TellRoadRefusal(const char* messageKey) {
  const auto message = Lng(QLatin1String(messageKey));
  const auto title = Lng(QStringLiteral("/Error/ErrGeneral"));
  if (message && title) MsgBox(*message, MsgInformation | MsgOkOnly, *title);
}

std::function<QString()>& SelectionSource() {
  static std::function<QString()> source;
  return source;
}

// Every rule of the application, first made first: the paste road asks each.
std::vector<TextInputFilter*>& Filters() {
  static std::vector<TextInputFilter*> filters;
  return filters;
}

// An editable line or text box, or the box whose viewport `target` is
// (multi-line boxes take the mouse there); the file dialogs' boxes too.
QWidget* EditableBox(QObject* target) {
  auto* widget = qobject_cast<QWidget*>(target);
  if (widget == nullptr) return nullptr;
  if (Editable(widget)) return widget;
  QWidget* box = widget->parentWidget();
  const auto* area = qobject_cast<const QAbstractScrollArea*>(box);
  if (area == nullptr || area->viewport() != widget || !Editable(box)) return nullptr;
  return box;
}

// A box's paste rule, kept as a child of the box so that it goes with it.
class PasteRuleHolder : public QObject {
 public:
  PasteRuleHolder(QWidget* box, PasteRule rule) : QObject(box), rule(std::move(rule)) {}
  PasteRule rule;
};

PasteRuleHolder* PasteRuleOf(const QWidget& box) {
  for (QObject* child : box.children()) {
    if (auto* holder = dynamic_cast<PasteRuleHolder*>(child)) return holder;
  }
  return nullptr;
}

// A line box keeps at most its maximum length. The toolkit's own paste would
// cut a longer text there; the road takes it whole or not at all, and says
// why as a bound box does.
bool FitsLineBox(const QWidget& box, const QString& text, const TextInputFilter::Input& input) {
  const auto* line = qobject_cast<const QLineEdit*>(&box);
  if (line == nullptr) return true;
  qsizetype length = line->text().size() + text.size();
  if (input.at < 0 && line->hasSelectedText()) length -= line->selectedText().size();
  if (length <= line->maxLength()) return true;
  const auto message = Lng(QStringLiteral("/Error/ErrorTextTooLong"));
  const auto title = Lng(QStringLiteral("/Error/ErrGeneral"));
  if (message && title) MsgBox(message->arg(line->maxLength()), MsgInformation | MsgOkOnly, *title);
  return false;
}

// Puts `text` into the box as its own paste would: over the selection at the
// cursor, or at a position with the selection left where it was, and shows
// where it went.
void InsertIntoBox(QWidget& box, const QString& text, const TextInputFilter::Input& input) {
  if (auto* line = qobject_cast<QLineEdit*>(&box)) {
    if (input.at >= 0) line->setCursorPosition(input.at);
    line->insert(text);
    return;
  }
  auto insert = [&](auto* edit) {
    QTextCursor cursor = edit->textCursor();
    if (input.at >= 0) cursor.setPosition(std::clamp(input.at, 0, edit->document()->characterCount() - 1));
    cursor.insertText(text);
    edit->setTextCursor(cursor);
    edit->ensureCursorVisible();
  };
  if (auto* plain = qobject_cast<QPlainTextEdit*>(&box))
    insert(plain);
  else if (auto* rich = qobject_cast<QTextEdit*>(&box))
    insert(rich);
}

// The text a key puts into the box, as Qt's text boxes decide it: printable
// text, a format or private character, a character pair, a tab where the box
// keeps tabs, a line break in a multi-line box; no text for Ctrl with a
// letter or any other key.
QString KeyText(const QWidget& box, const QKeyEvent& key) {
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
  QWidget* box = EditableBox(target);
  if (box == nullptr || qobject_cast<const QFileDialog*>(box->window()) != nullptr) return nullptr;
  return box;
}

void TrimsPastedBlanks(QWidget* box) {
  if (box != nullptr) box->setProperty(kTrimsPastedBlanks, true);
}

void RefuseSelectionPaste(QWidget* box) {
  if (box != nullptr) box->setProperty(kNoSelectionPaste, true);
}

void SetPasteRule(QWidget* box, PasteRule rule) {
  if (box == nullptr) return;
  if (PasteRuleHolder* holder = PasteRuleOf(*box))
    holder->rule = std::move(rule);
  else
    new PasteRuleHolder(box, std::move(rule));
}

TextInputFilter::TextInputFilter(QObject* parent) : QObject(parent) {
  Filters().push_back(this);
}

TextInputFilter::~TextInputFilter() {
  std::erase(Filters(), this);
}

void TextInputFilter::SetSelectionSource(std::function<QString()> source) {
  SelectionSource() = std::move(source);
}

bool TextInputFilter::EveryRuleTakes(QWidget& box, const Input& input) {
  if (const char* refusal = RoadRefusal(box, input.text)) {
    TellRoadRefusal(refusal);
    return false;
  }
  if (GuardedTextBox(&box) == nullptr) return true;
  // A rule's message box runs an event loop in which another rule may go.
  const std::vector<QPointer<TextInputFilter>> filters(Filters().begin(), Filters().end());
  for (const QPointer<TextInputFilter>& filter : filters) {
    if (filter == nullptr || !filter->Refuses(box, input)) continue;
    filter->TellRefused(box);
    return false;
  }
  return true;
}

void TextInputFilter::PasteJudged(QWidget& box, const Input& input) {
  if (input.text.isEmpty()) return;
  const QPointer<QWidget> alive(&box);
  // The box's paste rule makes its text first: what is judged is what would
  // go in.
  Input made = input;
  if (box.property(kTrimsPastedBlanks).toBool()) made.text = made.text.trimmed();
  if (!MultiLine(box)) made.text = WithoutLineEnd(made.text);
  if (const PasteRuleHolder* holder = PasteRuleOf(box); holder != nullptr && holder->rule) {
    const std::optional<QString> own = holder->rule(made.text);
    if (!own || alive == nullptr) return;
    made.text = *own;
  }
  if (made.text.isEmpty()) return;
  if (!EveryRuleTakes(box, made) || alive == nullptr) return;
  if (FitsLineBox(box, made.text, made)) InsertIntoBox(box, made.text, made);
}

void TextInputFilter::PasteClipboard(QWidget* box, QClipboard::Mode mode) {
  if (box == nullptr || !Editable(box)) return;
  Input input{mode == QClipboard::Selection && SelectionSource() ? SelectionSource()() : ClipboardText(mode)};
  input.paste = true;
  PasteJudged(*box, input);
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
  if (key.matches(QKeySequence::Paste)) {
    QWidget* pasteBox = EditableBox(watched);
    if (pasteBox == nullptr) return false;
    PasteClipboard(pasteBox);
    return true;
  }
  const QWidget* box = GuardedTextBox(watched);
  if (box == nullptr) return false;
  // Alt with a character is an access key of the window; one that no control
  // answers reaches the box, which it must leave as it is, without a word.
  if (IsAccessKey(key)) return true;
  const QString text = KeyText(*box, key);
  if (text.isEmpty()) return false;
  Input input{text};
  input.typed = true;
  if (!Refuses(*box, input)) return false;
  TellRefused(*box);
  return true;
}

// An input method's text is refused as a key is; what it still composes
// stays with it.
bool TextInputFilter::InputMethod(QObject* watched, const QInputMethodEvent& input) const {
  if (input.commitString().isEmpty()) return false;
  const QWidget* box = GuardedTextBox(watched);
  if (box == nullptr) return false;
  const char* roadRefusal = RoadRefusal(*box, input.commitString());
  if (roadRefusal == nullptr && !Refuses(*box, {input.commitString()})) return false;
  QInputMethodEvent withoutCommit(input.preeditString(), input.attributes());
  QCoreApplication::sendEvent(watched, &withoutCommit);
  if (roadRefusal != nullptr)
    TellRoadRefusal(roadRefusal);
  else
    TellRefused(*box);
  return true;
}

// The middle button pastes the selection when it is released, where it is
// released, the box's own selection left as it is. Where the window system
// keeps no selection, the box pastes nothing either.
bool TextInputFilter::MouseReleased(QObject* watched, const QMouseEvent& mouse) const {
  if (mouse.button() != Qt::MiddleButton) return false;
  QWidget* box = EditableBox(watched);
  if (box == nullptr) return false;
  const QClipboard* clipboard = QGuiApplication::clipboard();
  if (!SelectionSource() && (clipboard == nullptr || !clipboard->supportsSelection())) return false;
  if (box->property(kNoSelectionPaste).toBool()) return true;
  Input input{SelectionSource() ? SelectionSource()() : ClipboardText(QClipboard::Selection), false,
              PositionAt(*box, mouse.position().toPoint())};
  input.paste = true;
  PasteJudged(*box, input);
  return true;
}

// A drop from another program takes the paste road, its text read once; a
// drag inside the program (whose data is the program's own) is judged and
// left to the box, which moves a text dragged within it.
bool TextInputFilter::Dropped(QObject* watched, QDropEvent& drop) const {
  QWidget* box = EditableBox(watched);
  if (box == nullptr) return false;
  const auto endDrag = [watched] {
    // The box's drop caret goes with the drag it showed.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(watched, &leave);
  };
  if (drop.source() == nullptr) {
    if (!box->acceptDrops()) return true;
    Input input{drop.mimeData() != nullptr ? drop.mimeData()->text() : QString(), false,
                PositionAt(*box, drop.position().toPoint())};
    input.paste = true;
    endDrag();
    drop.acceptProposedAction();
    // The drag ends with this event; a refusal's message comes after it.
    const QPointer<QWidget> target(box);
    QTimer::singleShot(0, box, [target, input] {
      if (target != nullptr) PasteJudged(*target, input);
    });
    return true;
  }
  if (drop.mimeData() == nullptr || drop.mimeData()->text().isEmpty() || GuardedTextBox(watched) == nullptr)
    return false;
  const bool movedInside =
      drop.dropAction() == Qt::MoveAction && (drop.source() == box || GuardedTextBox(drop.source()) == box);
  const QString dragged = drop.mimeData()->text();
  const char* roadRefusal = RoadRefusal(*box, dragged);
  if (roadRefusal == nullptr && !Refuses(*box, {dragged, movedInside, PositionAt(*box, drop.position().toPoint())}))
    return false;
  drop.ignore();
  endDrag();
  const QPointer<QWidget> told(box);
  QTimer::singleShot(0, this, [this, told, roadRefusal] {
    if (told == nullptr) return;
    if (roadRefusal != nullptr)
      TellRoadRefusal(roadRefusal);
    else
      TellRefused(*told);
  });
  return true;
}

// The Paste entry of a text box's own context menu (a menu the box is the
// parent of) would paste by the box's own road: it takes the paste road.
void TextInputFilter::GuardContextMenu(QObject* watched) const {
  auto* menu = qobject_cast<QMenu*>(watched);
  if (menu == nullptr) return;
  QWidget* box = EditableBox(menu->parentWidget());
  if (box == nullptr) return;
  constexpr const char* kRoad = "trellanPasteRoad";
  const QPointer<QWidget> target(box);
  for (QAction* action : menu->actions()) {
    if (!IsPasteEntry(*action) || action->property(kRoad).toBool()) continue;
    action->setProperty(kRoad, true);
    action->disconnect();
    QObject::connect(action, &QAction::triggered, menu, [target] {
      if (target != nullptr) PasteClipboard(target);
    });
  }
}
