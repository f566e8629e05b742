// Message boxes with the design's style values and answer codes. Every box of
// the program goes through MsgBox(); tests install a ScriptedMessageBoxes that
// records each box and answers from a script, so no test blocks offscreen.
#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QMessageBox;
class QWidget;

// Style values: buttons (low bits), icon, default button.
enum MsgStyle : int {
  MsgOkOnly = 0,
  MsgOkCancel = 1,
  MsgAbortRetryIgnore = 2,
  MsgYesNoCancel = 3,
  MsgYesNo = 4,
  MsgRetryCancel = 5,
  MsgCritical = 16,
  MsgQuestion = 32,
  MsgExclamation = 48,
  MsgInformation = 64,
  MsgDefaultButton2 = 256,
  MsgDefaultButton3 = 512,
};

// Answer codes.
enum MsgAnswer : int {
  MsgAnsOk = 1,
  MsgAnsCancel = 2,
  MsgAnsAbort = 3,
  MsgAnsRetry = 4,
  MsgAnsIgnore = 5,
  MsgAnsYes = 6,
  MsgAnsNo = 7,
};

struct MessageBoxRequest {
  QString text;   // as composed, with CR (13) as the line break
  int style = 0;  // MsgStyle values added together
  QString title;  // the caption shown (the program's title when none was named)
};

class MessageBoxHandler {
 public:
  virtual ~MessageBoxHandler() = default;
  virtual int Show(const MessageBoxRequest& request) = 0;
};

// Shows the box modally; answers one of MsgAnswer. Without a title the box
// shows the program's application title.
int MsgBox(const QString& text, int style = MsgOkOnly, const std::optional<QString>& title = std::nullopt);

// As MsgBox, and shown even while a MessageBoxesKept keeps the others: the
// fatal path's box, after which the program ends.
int MsgBoxNeverKept(const QString& text, int style, const std::optional<QString>& title = std::nullopt);

// While one lives, a box that only informs (an OK button alone) is kept
// instead of shown: a command of many steps (a network scan's adoption) that
// fails at one step tells of it in one message of its own, with what the
// step's refusal said. Questions are asked as ever. The boxes still kept when
// the last one ends are shown then, in their order.
class MessageBoxesKept {
 public:
  MessageBoxesKept();
  ~MessageBoxesKept();
  MessageBoxesKept(const MessageBoxesKept&) = delete;
  MessageBoxesKept& operator=(const MessageBoxesKept&) = delete;
  // The boxes kept so far, in their order.
  static const QList<MessageBoxRequest>& Kept();
  // Forgets the boxes kept so far: they are not shown.
  static void Drop();
  // Takes the boxes kept from position `first` on (those a step kept, where
  // an outer keeper had kept others before): they are not shown.
  static QList<MessageBoxRequest> TakeFrom(qsizetype first);
};

// Runs `then` once no message box is up: at once when none is, else once
// the last box up has closed and the event that closed it, with the code
// that showed it, has been handled. A window that tells what a command did
// (the notes of a change) follows the box that command showed, never opening
// over it.
void WhenNoMessageBoxIsUp(std::function<void()> then);

// Installs the handler all boxes go through (nullptr: the real dialog).
void SetMessageBoxHandler(std::unique_ptr<MessageBoxHandler> handler);

// Builds the dialog of a box: icon, title, plain text (each word that may
// outgrow a line breakable anywhere, BreakableLongWords), buttons, default
// and escape button, and at least the width its title needs.
void BuildMessageBox(QMessageBox& box, const MessageBoxRequest& request);
// The text with every word of more than 30 characters made breakable after
// each of its characters (zero-width spaces), so that it wraps inside the
// box rather than running past its edge; shorter words stay as they are.
QString BreakableLongWords(const QString& text);
// The width (pixels) a window's title bar needs to show `title` whole.
int TitleBarWidth(const QString& title, const QWidget* window = nullptr);

// The answer a box gives when it is closed without choosing (its cancel
// button, else its only button).
int EscapeAnswer(int style);
// The answer of the box's default button.
int DefaultAnswer(int style);

// Records every box and answers from a queue; with the queue empty it gives
// the box's default answer.
class ScriptedMessageBoxes : public MessageBoxHandler {
 public:
  int Show(const MessageBoxRequest& request) override;
  QList<MessageBoxRequest> shown;
  QList<int> answers;
  // Runs while the box would be open, before it answers: lets a test look at
  // the screen as the user sees it with the box up.
  std::function<void(const MessageBoxRequest&)> whileShown;
  // Shows a window of its own that takes the focus while the box is up, and
  // gives the focus back when it closes, as a real box does.
  bool takesFocus = false;
};

// Installs a ScriptedMessageBoxes and returns it (owned by the service).
ScriptedMessageBoxes& ScriptMessageBoxes();
