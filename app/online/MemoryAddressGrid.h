// The address lines of the memory monitor: reading a line's range of the
// master module's input or output image into its value cell, writing an
// edited output value back, and the value editor over a value cell.
#pragma once

#include <QString>

#include <cstdint>

#include "online/MonitorWindowParts.h"

class MonitorModifyAddressesForMaster;

// The longest range a line reads.
inline constexpr int kMaxLineLength = 128;

class MemoryAddressGrid {
 public:
  explicit MemoryAddressGrid(MonitorModifyAddressesForMaster& window) : w_(window) {}

  // The numeric value of a start or length text, whatever the regional
  // settings: blanks anywhere are skipped, then an optional sign and digits
  // with at most one decimal point; reading stops at any other character; a
  // text without a leading number is 0.
  static double FieldNumber(const QString& text);
  // The same rounded half to even to a whole number (0 when it does not fit).
  static int32_t CellNumber(const QString& text);

  // The value format of a line: its format cell compared with the six format
  // names; Hex when it names none of them.
  int32_t FormatCode(int row) const;
  bool IsInputLine(int row) const;
  bool IsEmptyLine(int row) const;

  // Reads the line's range into its value cell (a line with an empty cell or
  // a length above 128 is not read).
  void GetDataFromHardware(int row);
  // Writes the value cell of an output line into the module's output image.
  void txtStart_SetDataToHardware(int row);

  // Opens the value editor over the value cell of CurrentRow.
  void OpenValueEditor();
  // The value editor's events.
  void txtChangeValue_Change();
  // True when the typed character is refused (the user has been told).
  bool txtChangeValue_KeyPress(QChar ch);
  // Enter, Tab and Down commit (Down also for leaving the editor), Escape
  // drops.
  void txtChangeValue_KeyDown(Qt::Key KeyCode);
  // True when the value editor of an output line holds a text the engine
  // would not write (a field that is no value of the line's format, or no
  // value at all); the user has been told what is wrong.
  bool ValueRefused();

  // The value cell's text when the editor opened, and afterwards the last
  // value a read wrote; restores the editor.
  QString ShownValueText;
  // The trimmed value text at the editor's opening until the next read;
  // "XXX" otherwise. A read does not overwrite a value equal to it once.
  QString EditStartText = QStringLiteral("XXX");

 private:
  MonitorModifyAddressesForMaster& w_;
};
