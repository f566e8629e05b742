// The one in-place editor of the program's grids and lists: a text box or a
// drop-down list laid over a cell, a list row or a field that checks what it
// holds when it is left. This class alone decides when the user has left it:
//  - a commit key of the window's choice (Enter, Tab, Shift+Tab, Up, Down, Left,
//    Right) or a click on another control of the same window commits;
//  - Escape drops the edit;
//  - a message box, a popup, a menu or another window taking the focus neither
//    commits nor closes it: when that window closes, the focus comes back to
//    the editor, which still holds what the user typed;
//  - a press of another mouse button than the left one on a button of the
//    window neither commits nor moves the focus: a button takes no focus
//    from it;
//  - scrolling the grid under it (a press on the grid's own scroll bar) is no
//    leaving either: nothing is committed, the focus comes back to the editor,
//    and what a scroll does to the edit is the window's business (most
//    windows close the editor without writing when their grid scrolls).
// A field that is always shown (a box that checks what it holds when it is
// left, a list another command shows and focuses) opens itself whenever the
// user comes into it: SetOpensOnFocus.
// A character the window refuses never reaches the text; a paste counts as its
// characters typed one by one. Keys that type no character (Backspace, Delete,
// the arrows that are no commit key, Ctrl+A, Ctrl+C) are the text box's own.
//
// The window keeps its handlers: it places the editor, calls Open(), and gets
// Commit (false keeps the editor open with the focus, and the click that left
// it does not reach the control clicked), Drop and RefuseChar.
// Commit and Drop run with the editor already counted as closed, so that a
// box they raise commits nothing a second time; they hide the editor or open
// it again on the next cell as the window's design says.
#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QKeyEvent;
class QLineEdit;
class QWidget;

class InPlaceEditor : public QObject {
  Q_OBJECT

 public:
  // How the user left the editor.
  struct Exit {
    enum class By { Key, Click };
    By by = By::Key;
    // The commit key (Qt::Key_Return for both Enter keys, Qt::Key_Backtab for
    // Shift+Tab); Qt::Key_unknown for a click.
    Qt::Key key = Qt::Key_unknown;
    bool IsKey(Qt::Key k) const { return by == By::Key && key == k; }
  };

  // editor: the text box or drop-down list; it becomes watched at once, but
  // nothing happens until Open().
  explicit InPlaceEditor(QWidget* editor, QObject* parent = nullptr);
  ~InPlaceEditor() override;

  // The keys that commit (Enter commits unless it is left out here). Keypad
  // Enter is Enter.
  void SetCommitKeys(std::initializer_list<Qt::Key> keys);
  bool IsCommitKey(Qt::Key key) const;
  // Whether Escape drops the edit (default). A field of a dialog leaves
  // Escape to the dialog, whose Cancel it is.
  void SetEscapeDrops(bool drops) { escapeDrops_ = drops; }
  // The editor opens itself whenever it gets the focus while shown, and
  // again when a commit or drop leaves the focus in it: a field that stays on
  // the window between edits.
  void SetOpensOnFocus(bool opens);

  // The window's check of a typed character: true refuses it (the window may
  // show its message and shorten the text; the editor stays open).
  std::function<bool(QChar ch)> RefuseChar;
  // Keys that are neither commit keys nor Escape, seen before the editor:
  // true when the window has handled the key (it does not reach the editor).
  std::function<bool(const QKeyEvent& key)> KeyDown;
  // Whether a paste of the text goes in at all, once RefuseChar has passed
  // each of its characters; false inserts nothing and says nothing.
  std::function<bool(const QString& text)> PasteAllowed;
  // The user confirmed the edit. False refuses it: the editor stays open and
  // gets the focus back.
  std::function<bool(const Exit& how)> Commit;
  // Escape: the edit is dropped. Without a handler the editor is hidden.
  std::function<void()> Drop;

  // Shows the editor (already placed over its cell), gives it the focus and
  // starts watching for the user leaving it.
  void Open();
  // Stops watching and hides the editor: nothing is committed or dropped
  // (the grid scrolled, the window closes, the value was written elsewhere).
  void Close();
  // Stops watching without hiding (the window hides or moves it itself).
  void Release() { open_ = false; }
  bool IsOpen() const { return open_; }
  QWidget* Editor() const { return editor_; }

  // Commits as if the user had left the editor by `how`; false when it was
  // not open or the window refused the value.
  bool CommitNow(const Exit& how);
  // Drops the edit as Escape does; false when it was not open.
  bool DropNow();

  // True when `w` belongs to the editor (the editor itself, its inner text
  // box, the popup of its drop-down list).
  bool Owns(const QWidget* w) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class RefusedClick;

  void FocusChanged(QWidget* old, QWidget* now);
  // The focus is going to `now`: commits when that is another control of
  // the editor's window.
  void FocusLeaving(QWidget* now);
  // The focus goes back to the editor once the move under way has ended.
  void RefocusLater();
  // True while a press on the scroll bar of a grid that holds the editor is
  // being delivered.
  bool ScrollingOwnGrid() const;
  bool KeyPressed(QKeyEvent& key);
  bool Pasted();
  // The editor's text box (an editable drop-down list's own), or nullptr.
  QLineEdit* Field() const;
  // What a paste of `text` puts into the open editor; nullopt where the
  // window refused a character of it.
  std::optional<QString> PastedText(const QString& text);
  // True when the window refuses a character of `text` (it has told so).
  bool TextRefused(const QString& text);
  bool TypedCharRefused(const QKeyEvent& key);
  void WatchChildren();
  // A field that still has the focus after a commit or drop is open again.
  void ReopenField();

  QPointer<QWidget> editor_;
  RefusedClick* refusedClick_ = nullptr;
  QSet<int> commitKeys_;
  bool open_ = false;
  bool deciding_ = false;
  bool leaving_ = false;
  bool refocusing_ = false;
  bool escapeDrops_ = true;
  bool opensOnFocus_ = false;
};

// The key a press stands for as a commit key: the keypad's Enter as Enter,
// Shift+Tab as Qt::Key_Backtab.
Qt::Key CommitKeyOf(const QKeyEvent& key);
