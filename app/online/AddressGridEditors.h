// Editing the memory monitor's address lines in place: one editor at a time
// lies over the cell being edited (direction list, start, length, format
// list; the value editor is the address grid's own). Enter and Tab walk
// direction, start, length, format and on to the next line's direction;
// Shift+Tab and Left walk back. The cycle pauses while an editor is open.
#pragma once

#include <QObject>

#include <cstdint>

class MonitorModifyAddressesForMaster;
class QComboBox;
class QKeyEvent;
class QLineEdit;

class AddressGridEditors : public QObject {
  Q_OBJECT

 public:
  explicit AddressGridEditors(MonitorModifyAddressesForMaster& window);

  // Opens the editor of the grid's current cell (a press on a cell, and the
  // keys that move on to another cell).
  void MSFlexGridAddr_MouseDown();
  // A press on the header row: no editor, monitoring resumes.
  void HeaderPressed();
  // The grid scrolled: every editor closes without committing.
  void MSFlexGridAddr_Scroll();

  // The list choices (a choice with the mouse commits and closes the list).
  void ComboInOutPut_Click();
  void ComboFormat_Click();

  // Key handlers; the key codes of the design (9 Tab, 13 Enter, 27 Escape,
  // 37 Left, 38 Up, 39 Right, 40 Down), shift 1 for Shift.
  void ComboInOutPut_KeyDown(int KeyCode, int Shift);
  void ComboFormat_KeyDown(int KeyCode, int Shift);
  void txtStart_KeyDown(int KeyCode, int Shift);
  void txtLength_KeyDown(int KeyCode, int Shift);
  // The key filter of the two number fields; false when the character is
  // dropped.
  bool NumberField_KeyPress(QLineEdit* field, int16_t& KeyAscii);

  // Removes an address line: the lines below move up by one.
  void ReOrderFlexGridAddr(int row);

  // Hides every editor without committing what it holds.
  void HideAllQuietly();
  // True while the editors are moved or hidden by these handlers: their focus
  // changes commit nothing.
  bool Quiet() const { return quiet_ > 0; }
  // The focus left an editor for another control: it commits as Tab does.
  void EditorLeft(QWidget* editor);

  int16_t ShiftPressed = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Sets the current cell and opens its editor.
  void Open(int row, int col);
  void OpenList(QComboBox* list, int index);
  void OpenText(QLineEdit* field, int col);
  void CommitText(QLineEdit* field, int col);
  void CloseToMonitoring(bool timerOn);
  bool LengthAboveLimit();
  void Show(QWidget* editor);
  void Hide(QWidget* editor);
  // Up/Down step an open list, Escape closes it without a commit; other keys are left alone.
  void StepOrCancelList(QComboBox* list, int KeyCode);

  MonitorModifyAddressesForMaster& w_;
  int quiet_ = 0;
};
