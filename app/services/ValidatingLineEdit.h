// A text box with the checks of the program's dialogs: a check that runs
// before the focus leaves the box for a control that causes validation (Tab,
// Shift+Tab, a mouse press on another control of the window) and keeps the
// focus in the box when it cancels; a key filter that sees each key as its
// character code and may drop it; a paste filter; and a LostFocus signal
// after the focus has gone.
#pragma once

#include <QLineEdit>

#include <cstdint>
#include <functional>

class ValidatingLineEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit ValidatingLineEdit(QWidget* parent = nullptr);
  ~ValidatingLineEdit() override;

  // The check; setting cancel keeps the focus in the box.
  std::function<void(bool& cancel)> Validate;
  // The key filter: the key's character code, set to 0 to drop the key.
  std::function<void(int16_t& keyAscii)> KeyPress;
  // The text a paste inserts for the clipboard's text ("" inserts nothing),
  // the box's own paste rule: it sees the text without the line end a
  // one-line box drops (and, in a box that takes a number, without the
  // blanks around it), and what it answers is what every rule judges.
  // Without a filter a paste inserts that text.
  std::function<QString(const QString& clipboardText)> PasteFilter;

  // Runs the check as the focus would; true when the focus may leave.
  bool RunValidation();

  // Whether a focus move to this control runs the check of the box that has
  // the focus (default: it does). Buttons that only leave, such as Cancel,
  // do not.
  static void SetCausesValidation(QWidget* control, bool causes);
  static bool CausesValidation(const QWidget* control);

 signals:
  void LostFocus();
  // Key-down of keys that type no character is seen here too.
  void KeyDown(int key, Qt::KeyboardModifiers modifiers);

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void focusOutEvent(QFocusEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void FilteredPaste();
  bool validating_ = false;
  bool watching_ = false;
};
