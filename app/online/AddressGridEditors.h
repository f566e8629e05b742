// Editing the memory monitor's address lines in place: one editor at a time
// lies over the cell being edited (direction list, start, length, format
// list, value). Enter and Tab walk direction, start, length, format and on to
// the next line's direction; Shift+Tab and Left walk back. The cycle pauses
// while an editor is open. When the user has left an editor is the in-place
// editor service's business; the handlers here say what leaving it does.
#pragma once

#include <QObject>

#include <cstdint>

#include "services/InPlaceEditor.h"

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

  // Key handlers: the keys that commit or move on (Enter, Tab, Shift+Tab as
  // Qt::Key_Backtab, Left, Right), Up and Down in the lists, and Escape.
  void ComboInOutPut_KeyDown(Qt::Key KeyCode);
  void ComboFormat_KeyDown(Qt::Key KeyCode);
  void txtStart_KeyDown(Qt::Key KeyCode);
  void txtLength_KeyDown(Qt::Key KeyCode);
  // The key filter of the two number fields: true when the character is
  // refused (the user has been told).
  static bool NumberField_KeyPress(QChar ch);

  // Removes an address line: the lines below move up by one.
  void ReOrderFlexGridAddr(int row);

  // Closes every editor without committing what it holds.
  void HideAllQuietly();
  // True while an editor of the grid is open.
  bool Editing() const;
  // Opens the value editor (already placed and filled) over its cell.
  void OpenValueEditor();

 protected:
  // A list's tool tip names the entry it shows, not the committed one of the
  // cell below it.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Sets the current cell and opens its editor.
  void Open(int row, int col);
  void OpenList(QComboBox* list, int index);
  void OpenText(QLineEdit* field, int col);
  void CommitText(QLineEdit* field, int col);
  void CloseToMonitoring(bool timerOn);
  bool LengthAboveLimit();
  InPlaceEditor* EditorOf(const QWidget* control) const;
  // A key in an open list other than its commit keys and Escape: Up and Down
  // step it, the keys that open its popup are its own, the rest are dropped
  // (the list would take them as a choice).
  bool ListKey(QComboBox* list, const QKeyEvent& key);
  void SetUpLists();
  void SetUpTextFields();
  void SetUpValueEditor();
  // Once the edit under way has settled: a new line whose editors were all
  // left without going on to another line keeps what it was given.
  void SettleLater();
  // Escape on the line being edited keeps it as it stands.
  void KeepLineOnEscape();
  // A line that was empty when its editing began and is left for another
  // line without a start or a length is emptied again, so that no line is
  // left half filled behind the user.
  void TakeBackUnfinishedLine();

  MonitorModifyAddressesForMaster& w_;
  InPlaceEditor* direction_ = nullptr;
  InPlaceEditor* format_ = nullptr;
  InPlaceEditor* start_ = nullptr;
  InPlaceEditor* length_ = nullptr;
  InPlaceEditor* value_ = nullptr;
  // The line that was empty when its direction list opened; 0 for none.
  int newLine_ = 0;
  // A choice in the direction list is being committed (as against the list
  // being left for another control).
  bool choosing_ = false;
  // The cell of the editor last opened.
  int editRow_ = 0;
  int editCol_ = 0;
};
