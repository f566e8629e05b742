// A text reaches a text box by many routes: a key, a paste by key (Ctrl+V,
// Shift+Insert), the box's own context menu, the middle button (the
// selection, pasted on release), a drop, an input method's commit. A rule
// that keeps some text out of the boxes must stop every one of them, or the
// text slips in by the route it forgot. This filter on the application sees
// each route once and asks its rule about the text that would arrive: a
// refused text never reaches the box, and the rule says why, as other refused
// keys are told.
//
// Only editable line and text boxes of the program's own windows are looked
// at; the file dialogs are not (a file name is no text of the project).
#pragma once

#include <QObject>
#include <QString>
#include <functional>

class QDropEvent;
class QInputMethodEvent;
class QKeyEvent;
class QMouseEvent;
class QWidget;

class TextInputFilter : public QObject {
 public:
  // What a route would put into a box, and where. A key, a paste and an
  // input method's text replace the selection at the cursor; a drop lands
  // where it falls and leaves the selection standing (a drag moved inside one
  // box takes its text away where it started: it replaces); the middle button
  // pastes where it is released, the selection left as it is.
  struct Input {
    QString text;
    bool replacesSelection = true;
    // The position in the box's text where the text lands; -1: at the
    // cursor (the start of the selection it replaces).
    int at = -1;
    // A key typed (not a paste by key): a box's own key filter may see it
    // as well.
    bool typed = false;
    // A paste of the clipboard by key or by the box's context menu: a box
    // with a paste rule of its own inserts what that rule makes of the text.
    bool paste = false;
  };

  using QObject::QObject;

  // Stands in for the selection that the middle button pastes, where the
  // window system keeps none (the offscreen one); nullptr gives it back.
  static void SetSelectionSource(std::function<QString()> source);

 protected:
  // True when `input` must not reach `box`, an editable QLineEdit,
  // QPlainTextEdit or QTextEdit.
  virtual bool Refuses(const QWidget& box, const Input& input) const = 0;
  // Tells the user why the text of `box` was refused.
  virtual void TellRefused(const QWidget& box) const = 0;

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool KeyPressed(QObject* watched, const QKeyEvent& key) const;
  bool InputMethod(QObject* watched, const QInputMethodEvent& input) const;
  bool MouseReleased(QObject* watched, const QMouseEvent& mouse) const;
  bool Dropped(QObject* watched, QDropEvent& drop) const;
  void GuardContextMenu(QObject* watched) const;
};

// The box an event for `target` goes to: the box itself, or the box whose
// viewport it is (multi-line boxes take the mouse there); nullptr for
// anything else (a read-only box, a file dialog's box, no text box).
QWidget* GuardedTextBox(QObject* target);

// Whether a key is Alt with a character (a window's access key, AltGr
// aside): it types nothing into a text box.
bool IsAccessKey(const QKeyEvent& key);
