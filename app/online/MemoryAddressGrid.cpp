/*
 * Carries one line's value between the monitor's grid and the master module's input or output
 * image. Each transfer takes direction, start, length and format from the text of the line's
 * cells, and a write sends the value cell, so an edit must reach that cell before it is sent.
 * Opening the editor notes the line's direction and the shown text for the change and key
 * handlers. A commit then ends in a read for an input line and in a write for an output line.
 * Lines count from 1 here, the table widget's items from 0.
 */
#include "online/MemoryAddressGrid.h"

#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>

#include <cmath>
#include <limits>

#include "online/AddressGridEditors.h"
#include "online/MonitorModifyAddressesForMaster.h"
#include "online/OutputValueCheck.h"
#include "services/Conversions.h"
#include "services/ErrorDef.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/TrellanXml.h"

namespace {

// These numbers serve both AddrCell and the table widget's item(), so they must match the order of
// the grid's columns.
constexpr int kColDirection = 0;
constexpr int kColStart = 1;
constexpr int kColLength = 2;
constexpr int kColFormat = 3;
constexpr int kColValue = 4;

constexpr uint32_t kFailedReadColor = 0xC0;
constexpr uint32_t kReadColor = 0x000000;
// Background of the value editor: an input line's value can only be read
// again, an output line's is written.
constexpr uint32_t kInputEditorColor = 0x80000005;
constexpr uint32_t kOutputEditorColor = 0xE0E0E0;

}  // namespace

// Blanks go first, then the number is collected: "1 2.5.7" gives 12.5 because the second point
// ends it, "3,5" gives 3, and "-x" gives 0 because no digit was seen.
double MemoryAddressGrid::FieldNumber(const QString& text) {
  QString compact;
  for (const QChar c : text)
    if (c != QLatin1Char(' ') && c != QLatin1Char('\t')) compact += c;
  qsizetype i = 0;
  QString number;
  if (i < compact.size() && (compact[i] == QLatin1Char('+') || compact[i] == QLatin1Char('-'))) number += compact[i++];
  bool point = false;
  bool digits = false;
  for (; i < compact.size(); ++i) {
    const QChar c = compact[i];
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
      number += c;
      digits = true;
    } else if (c == QLatin1Char('.') && !point) {
      number += c;
      point = true;
    } else {
      break;
    }
  }
  return digits ? number.toDouble() : 0.0;
}

// An empty text also gives 0, which could pass for a real start address, so both transfers test
// for empty cells before they convert.
int32_t MemoryAddressGrid::CellNumber(const QString& text) {
  return ToInt32(FieldNumber(text)).value_or(0);
}

// A name's position in FormatNames is its VTYPE code, so the order of that list must follow those
// constants.
int32_t MemoryAddressGrid::FormatCode(int row) const {
  const QString format = w_.AddrCell(row, kColFormat);
  for (int code = 0; code < static_cast<int>(w_.FormatNames.size()); ++code) {
    if (format == w_.FormatNames[static_cast<size_t>(code)]) return code;
  }
  return VTYPE_HEX;
}

// Compares with the displayed word, so the cell and AddrListInputText must hold the same wording.
// Everything else counts as output, even an empty cell, which is why both transfers test
// IsEmptyLine first.
bool MemoryAddressGrid::IsInputLine(int row) const {
  return w_.AddrCell(row, kColDirection) == w_.AddrListInputText;
}

bool MemoryAddressGrid::IsEmptyLine(int row) const {
  return w_.AddrCell(row, kColDirection).isEmpty();
}

void MemoryAddressGrid::GetDataFromHardware(int row) {
  if (IsEmptyLine(row)) return;
  const int32_t outputFlag = IsInputLine(row) ? 0 : 1;
  if (w_.AddrCell(row, kColStart).isEmpty()) return;
  const int32_t start = CellNumber(w_.AddrCell(row, kColStart));
  if (w_.AddrCell(row, kColLength).isEmpty()) return;
  const int32_t length = CellNumber(w_.AddrCell(row, kColLength));
  // A length of 128 is still read; 129 leaves the value and its colour as they were.
  if (length > kMaxLineLength) return;
  if (w_.AddrCell(row, kColFormat).isEmpty()) return;
  const int32_t format = FormatCode(row);

  PbCore& core = PbCore::Instance();
  const int32_t rc = core.PBCORE_GetDPRAddressData(start, length, outputFlag, format, QString());
  QTableWidgetItem* cell = w_.MSFlexGridAddr->item(row - 1, kColValue);
  if (rc < 0) {
    // Only a range outside the I/O data gets a text of its own; after other failures the cell is
    // emptied.
    w_.SetAddrCell(row, kColValue, rc == PBCORE_ERR_OUTSIDE_IO_DATA ? w_.OutsideIODataText : QString());
    cell = w_.MSFlexGridAddr->item(row - 1, kColValue);
    if (cell != nullptr) cell->setForeground(DesignColor(kFailedReadColor));
    return;
  }
  QString value = core.TransferText();
  // Each zero character becomes one blank, so the characters after it keep their positions.
  if (format == VTYPE_STR) value.replace(QChar(0), QLatin1Char(' '));
  if (w_.AddrCell(row, kColValue) != EditStartText) {
    w_.SetAddrCell(row, kColValue, value);
    ShownValueText = value;
    EditStartText = QStringLiteral("XXX");
  }
  cell = w_.MSFlexGridAddr->item(row - 1, kColValue);
  if (cell != nullptr) cell->setForeground(DesignColor(kReadColor));
}

void MemoryAddressGrid::txtStart_SetDataToHardware(int row) {
  if (IsEmptyLine(row) || IsInputLine(row)) return;
  if (w_.AddrCell(row, kColStart).isEmpty() || w_.AddrCell(row, kColLength).isEmpty() ||
      w_.AddrCell(row, kColFormat).isEmpty())
    return;
  const int32_t start = CellNumber(w_.AddrCell(row, kColStart));
  const int32_t length = CellNumber(w_.AddrCell(row, kColLength));
  // The whole text goes: the engine takes the values for `length` bytes.
  const QString value = w_.AddrCell(row, kColValue);

  const int32_t rc = PbCore::Instance().PBCORE_SetDPRAddressData(start, length, FormatCode(row), value);
  // Other failures bring no message here; ValueRefused is the check that tells the user about an
  // unfit text.
  if (rc == PBCORE_ERR_OUTSIDE_IO_DATA) ErrorDef_ErrorMessage(rc, QStringLiteral("PBCORE_SetDPRAddressData"));
  // The next tick shows what the output image holds now.
  if (!w_.TimerAddr->isActive()) w_.TimerAddr->start();
}

void MemoryAddressGrid::OpenValueEditor() {
  const int row = w_.CurrentRow;
  QLineEdit* editor = w_.txtChangeValue;
  const bool input = IsInputLine(row);
  QPalette palette = editor->palette();
  palette.setColor(QPalette::Base, DesignColor(input ? kInputEditorColor : kOutputEditorColor));
  editor->setPalette(palette);
  editor->setProperty("Tag", input ? w_.AddrListInputText : w_.AddrListOutputText);
  // The direction is fixed at opening: the change handler, ValueRefused and the commit read this
  // property instead of the direction cell.
  editor->setProperty("InputLine", input);
  ShownValueText = w_.AddrCell(row, kColValue);
  w_.PlaceEditor(editor, row, kColValue);
  {
    // Filling the editor is no edit by the user, so its signals are held back until the inner
    // block ends.
    const QSignalBlocker quiet(editor);
    editor->setText(ShownValueText);
  }
  EditStartText = ShownValueText.trimmed();
  w_.Editors().OpenValueEditor();
}

// Makes an input line's editor read-only in effect: a differing text is put back to
// ShownValueText, with signals blocked so that the reset does not announce another change.
void MemoryAddressGrid::txtChangeValue_Change() {
  QLineEdit* editor = w_.txtChangeValue;
  if (!editor->property("InputLine").toBool()) return;
  if (editor->text() == ShownValueText) return;
  const QSignalBlocker quiet(editor);
  editor->setText(ShownValueText);
}

// String and Bool lines take every key while typing, so their text is judged as a whole in
// ValueRefused.
bool MemoryAddressGrid::txtChangeValue_KeyPress(QChar ch) {
  const QString format = w_.AddrCell(w_.CurrentRow, kColFormat);
  if (format == w_.FormatNames[VTYPE_STR] || format == w_.FormatNames[VTYPE_BOOL]) return false;
  // A refused character never reaches the text, which stays as it was.
  return OutputValueKeyRefused(ch, FormatCode(w_.CurrentRow));
}

bool MemoryAddressGrid::ValueRefused() {
  const int row = w_.CurrentRow;
  const QLineEdit* editor = w_.txtChangeValue;
  if (editor->property("InputLine").toBool() || IsEmptyLine(row)) return false;
  // The engine refuses such a text without a word, which reads as if the
  // value had been written; told here, the user corrects it in the editor.
  // Values past the line's length are the engine's to leave out.
  const QString text = editor->text().isEmpty() ? ShownValueText : editor->text();
  const QString fault = OutputValueFault(text, FormatCode(row), std::numeric_limits<int32_t>::max());
  if (fault.isEmpty()) return false;
  MsgBox(fault, MsgExclamation, LngText("/Error/ErrorGeneral"));
  return true;
}

// The row is taken before anything moves, so the commit stays with the edited line. ValueRefused
// is not asked here, so the text is committed as it stands.
void MemoryAddressGrid::txtChangeValue_KeyDown(Qt::Key KeyCode) {
  QLineEdit* editor = w_.txtChangeValue;
  const int row = w_.CurrentRow;
  if (KeyCode == Qt::Key_Return || KeyCode == Qt::Key_Tab || KeyCode == Qt::Key_Down) {
    if (editor->isVisible()) {
      if (editor->text().isEmpty()) editor->setText(ShownValueText);
      // Must come before the transfer, because txtStart_SetDataToHardware sends the cell's text
      // and not the editor's.
      w_.SetAddrCell(row, kColValue, editor->text());
      const bool input = editor->property("InputLine").toBool();
      editor->hide();
      if (input)
        GetDataFromHardware(row);
      else
        txtStart_SetDataToHardware(row);
      if (row + 1 < w_.AddrRows()) w_.SetCurrentAddrCell(row + 1, w_.CurrentCol);
      // The editor is left: monitoring resumes and the buttons come back,
      // unless the user went on to another cell's editor.
      if (!w_.TimerAddr->isActive()) w_.TimerAddr->start();
      w_.ResumeWhenIdle();
    }
  } else if (KeyCode == Qt::Key_Escape) {
    // The value cell was not touched while typing, so hiding the editor is enough to drop the
    // edit.
    editor->hide();
    if (!w_.TimerAddr->isActive()) w_.TimerAddr->start();
    w_.EnableEditButtons(true);
  }
  // Reached after every key passed in, also one that neither commits nor drops.
  w_.MSFlexGridAddr_RowColChange();
}
