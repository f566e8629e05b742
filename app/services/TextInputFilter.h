// A text reaches a text box by many routes: a key, a paste by key (Ctrl+V,
// Shift+Insert), the box's own context menu, the middle button (the
// selection, pasted on release), a drop, an input method's commit. A rule
// that keeps some text out of the boxes must stop every one of them, or the
// text slips in by the route it forgot. This filter on the application sees
// each route once and asks its rule about the text that would arrive: a
// refused text never reaches the box, and the rule says why, as other refused
// keys are told.
//
// A paste (by key, by the context menu's entry, by the middle button) and a
// drop from another program take one road: the clipboard's text (or the
// drop's) is read once, the box's paste rule makes its text of it (a one-line
// box drops a line end at its end, a box that takes a number the blanks and
// line ends around it, then the box's own rule has its say), every rule
// judges what would actually go in, and the road inserts that text itself.
// So a text is judged by what it would be in the box, not by how the
// clipboard held it: a number copied with its line end fits a box of three
// characters. The road refuses, in every box, a NUL (a text of the project
// ends at one) and a line break that a one-line box cannot show. No box
// hands a paste to the toolkit's own data-object paste, which reads the
// clipboard's data object a second time, and the toolkit version the
// program builds with reads one whose owner has already replaced it (or
// emptied the clipboard) and crashes.
//
// Only editable line and text boxes of the program's own windows are judged
// by the rules; the file dialogs are not (a file name is no text of the
// project), though their pastes take the same road, which keeps a NUL and a
// line break out of a file name too.
#pragma once

#include <QClipboard>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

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

  explicit TextInputFilter(QObject* parent = nullptr);
  ~TextInputFilter() override;
  TextInputFilter(const TextInputFilter&) = delete;
  TextInputFilter& operator=(const TextInputFilter&) = delete;

  // Stands in for the selection that the middle button pastes, where the
  // window system keeps none (the offscreen one); nullptr gives it back.
  static void SetSelectionSource(std::function<QString()> source);

  // The paste road: reads the text of the clipboard (or of the selection)
  // once, has the box's paste rule make its text of it, has every rule judge
  // that text, and inserts it into `box` (an editable QLineEdit,
  // QPlainTextEdit or QTextEdit), replacing the selection. Nothing is
  // inserted for an empty clipboard or one whose data holds no text.
  static void PasteClipboard(QWidget* box, QClipboard::Mode mode = QClipboard::Clipboard);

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
  // Judged by the road's own rules and by every rule: false when one refused
  // `input` (and told why).
  static bool EveryRuleTakes(QWidget& box, const Input& input);
  // The road's end: `input` made over by the box's paste rule, what that
  // makes judged, and inserted.
  static void PasteJudged(QWidget& box, const Input& input);
};

// A box's own paste rule: the text a paste of `text` inserts ("" inserts
// nothing), or nullopt where the rule refused it and told the user so. A
// later rule for the same box replaces the earlier one; the rule lives as
// long as the box.
using PasteRule = std::function<std::optional<QString>(const QString& text)>;
void SetPasteRule(QWidget* box, PasteRule rule);

// `box` takes a number: a paste into it leaves out the blanks and line ends
// around the text (a number copied from a line of text or from a terminal),
// before the box's own paste rule sees it.
void TrimsPastedBlanks(QWidget* box);

// The middle button pastes nothing into `box` (its release does nothing).
void RefuseSelectionPaste(QWidget* box);

// The box an event for `target` goes to: the box itself, or the box whose
// viewport it is (multi-line boxes take the mouse there); nullptr for
// anything else (a read-only box, a file dialog's box, no text box).
QWidget* GuardedTextBox(QObject* target);

// Whether a key is Alt with a character (a window's access key, AltGr
// aside): it types nothing into a text box.
bool IsAccessKey(const QKeyEvent& key);
