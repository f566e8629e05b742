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
  // The text a paste inserts for the clipboard's text ("" inserts nothing).
  // Without a filter a paste inserts the clipboard's text.
  std::function<QString(const QString& clipboardText)> PasteFilter;
  // Whether a paste is judged by what PasteFilter inserts rather than by the
  // clipboard's text, where the box takes only typed characters: for a
  // filter that answers a text the box refuses with one it takes (or with
  // nothing), so that such a paste changes nothing and tells nothing.
  // Otherwise a clipboard text the box refuses is refused whole, with the
  // message a typed key gets.
  bool PasteJudgedByFilter = false;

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
