#include "online/AddressGridEditors.h"

#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>

#include "online/MemoryAddressGrid.h"
#include "online/MonitorModifyAddressesForMaster.h"
#include "services/KeyFilters.h"
#include "services/MessageBoxes.h"
#include "services/TrellanXml.h"

namespace {

constexpr int kColDirection = 0;
constexpr int kColStart = 1;
constexpr int kColLength = 2;
constexpr int kColFormat = 3;
constexpr int kColValue = 4;
constexpr int kDirectionInput = 0;
constexpr int kDirectionOutput = 1;
constexpr int kDirectionNone = 2;

constexpr int kKeyTab = 9;
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;
constexpr int kKeyLeft = 37;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;

// The design's key code of a key event, 0 for keys the editors leave alone.
int KeyCodeOf(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
      return kKeyTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return kKeyEnter;
    case Qt::Key_Escape:
      return kKeyEscape;
    case Qt::Key_Left:
      return kKeyLeft;
    case Qt::Key_Up:
      return kKeyUp;
    case Qt::Key_Right:
      return kKeyRight;
    case Qt::Key_Down:
      return kKeyDown;
    default:
      return 0;
  }
}

}  // namespace

AddressGridEditors::AddressGridEditors(MonitorModifyAddressesForMaster& window) : QObject(&window), w_(window) {
  for (QWidget* editor : std::initializer_list<QWidget*>{w_.ComboInOutPut, w_.ComboFormat, w_.txtStart, w_.txtLength})
    editor->installEventFilter(this);
  connect(w_.ComboInOutPut, &QComboBox::activated, this, &AddressGridEditors::ComboInOutPut_Click);
  connect(w_.ComboFormat, &QComboBox::activated, this, &AddressGridEditors::ComboFormat_Click);
  connect(w_.MSFlexGridAddr, &QTableWidget::cellPressed, this, &AddressGridEditors::MSFlexGridAddr_MouseDown);
  connect(w_.MSFlexGridAddr->horizontalHeader(), &QHeaderView::sectionPressed, this,
          &AddressGridEditors::HeaderPressed);
  for (QScrollBar* bar : {w_.MSFlexGridAddr->verticalScrollBar(), w_.MSFlexGridAddr->horizontalScrollBar()})
    connect(bar, &QScrollBar::valueChanged, this, &AddressGridEditors::MSFlexGridAddr_Scroll);
}

// ---------------------------------------------------------------- opening

void AddressGridEditors::Show(QWidget* editor) {
  ++quiet_;
  editor->show();
  editor->raise();
  editor->setFocus();
  --quiet_;
}

void AddressGridEditors::Hide(QWidget* editor) {
  ++quiet_;
  editor->hide();
  --quiet_;
}

void AddressGridEditors::HideAllQuietly() {
  ++quiet_;
  w_.HideEditors();
  --quiet_;
}

void AddressGridEditors::CloseToMonitoring(bool timerOn) {
  if (timerOn && !w_.TimerAddr->isActive()) w_.TimerAddr->start();
  w_.EnableEditButtons(true);
}

void AddressGridEditors::HeaderPressed() {
  HideAllQuietly();
  CloseToMonitoring(true);
}

void AddressGridEditors::MSFlexGridAddr_Scroll() {
  HideAllQuietly();
  CloseToMonitoring(true);
}

void AddressGridEditors::MSFlexGridAddr_MouseDown() {
  HideAllQuietly();
  MemoryAddressGrid& grid = w_.AddressGrid();
  const int row = w_.CurrentRow;
  const int col = w_.MSFlexGridAddr->currentColumn();
  if (row < 1) {
    CloseToMonitoring(true);
    return;
  }
  if (grid.IsEmptyLine(row)) {
    if (col == kColDirection) {
      w_.TimerAddr->stop();
      w_.EnableEditButtons(false);
      OpenList(w_.ComboInOutPut, kDirectionInput);
    } else {
      // No editor opens on an empty line but its direction.
      CloseToMonitoring(true);
    }
  } else {
    w_.TimerAddr->stop();
    w_.EnableEditButtons(false);
    switch (col) {
      case kColDirection: {
        // A direction in neither current text (a list kept from another
        // language) counts as output, as the line is read; opening the list
        // must not remove the line.
        const QString direction = w_.AddrCell(row, kColDirection);
        OpenList(w_.ComboInOutPut, direction == w_.AddrListInputText ? kDirectionInput : kDirectionOutput);
        break;
      }
      case kColStart:
        OpenText(w_.txtStart, kColStart);
        break;
      case kColLength:
        OpenText(w_.txtLength, kColLength);
        break;
      case kColFormat:
        OpenList(w_.ComboFormat, grid.FormatCode(row));
        break;
      case kColValue:
        grid.OpenValueEditor();
        break;
      default:
        break;
    }
  }
  // The line being edited always has a line below it.
  if (row + 1 == w_.AddrRows()) w_.MSFlexGridAddr->insertRow(w_.MSFlexGridAddr->rowCount());
}

void AddressGridEditors::OpenList(QComboBox* list, int index) {
  w_.PlaceEditor(list, w_.CurrentRow, list == w_.ComboInOutPut ? kColDirection : kColFormat);
  {
    const QSignalBlocker quiet(list);
    list->setCurrentIndex(index);
  }
  // The choice stands in the cell at once and the line is read with it.
  if (list == w_.ComboInOutPut)
    ComboInOutPut_Click();
  else
    ComboFormat_Click();
  // Choosing the empty direction may have removed the line just opened.
  if (list == w_.ComboInOutPut && index == kDirectionNone) {
    CloseToMonitoring(true);
    return;
  }
  Show(list);
}

void AddressGridEditors::OpenText(QLineEdit* field, int col) {
  const int row = w_.CurrentRow;
  w_.PlaceEditor(field, row, col);
  field->setText(w_.AddrCell(row, col));
  Show(field);
  field->setCursorPosition(0);
  field->deselect();
  // A line gets the hexadecimal format unless it has one.
  if (w_.AddrCell(row, kColFormat).isEmpty()) w_.SetAddrCell(row, kColFormat, w_.FormatNames[VTYPE_HEX]);
}

void AddressGridEditors::Open(int row, int col) {
  w_.SetCurrentAddrCell(row, col);
  MSFlexGridAddr_MouseDown();
}

// ---------------------------------------------------------------- commits

void AddressGridEditors::ComboInOutPut_Click() {
  if (w_.CurrentRow == 0) return;
  w_.TimerAddr->stop();
  w_.SetCurrentAddrCell(w_.CurrentRow, w_.CurrentCol);
  QComboBox* list = w_.ComboInOutPut;
  switch (list->currentIndex()) {
    case kDirectionInput:
      w_.SetAddrCell(w_.CurrentRow, kColDirection, w_.AddrListInputText);
      break;
    case kDirectionOutput:
      w_.SetAddrCell(w_.CurrentRow, kColDirection, w_.AddrListOutputText);
      break;
    case kDirectionNone:
      ReOrderFlexGridAddr(w_.CurrentRow);
      break;
    default:
      break;
  }
  if (list->isVisible()) {
    Hide(list);
    w_.EnableEditButtons(true);
  }
  w_.AddressGrid().GetDataFromHardware(w_.CurrentRow);
}

void AddressGridEditors::ComboFormat_Click() {
  if (w_.CurrentRow == 0) return;
  w_.TimerAddr->stop();
  w_.SetCurrentAddrCell(w_.CurrentRow, w_.CurrentCol);
  QComboBox* list = w_.ComboFormat;
  const int index = list->currentIndex();
  if (index >= 0 && index < static_cast<int>(w_.FormatNames.size()))
    w_.SetAddrCell(w_.CurrentRow, kColFormat, w_.FormatNames[static_cast<size_t>(index)]);
  if (list->isVisible()) {
    Hide(list);
    w_.EnableEditButtons(true);
  }
  w_.AddressGrid().GetDataFromHardware(w_.CurrentRow);
}

void AddressGridEditors::CommitText(QLineEdit* field, int col) {
  w_.TimerAddr->stop();
  w_.SetAddrCell(w_.CurrentRow, col, field->text());
  Hide(field);
  w_.AddressGrid().GetDataFromHardware(w_.CurrentRow);
}

void AddressGridEditors::ReOrderFlexGridAddr(int row) {
  const int last = w_.AddrRows() - 1;
  for (int r = row; r < last; ++r) {
    for (int col = 0; col <= kColValue; ++col) w_.SetAddrCell(r, col, w_.AddrCell(r + 1, col));
  }
  // The last row is left empty rather than holding a copy of the line above.
  for (int col = 0; col <= kColValue; ++col) w_.SetAddrCell(last, col, QString());
}

// ---------------------------------------------------------------- keys

void AddressGridEditors::ComboInOutPut_KeyDown(int KeyCode, int Shift) {
  ShiftPressed = Shift == 1 ? 1 : 0;
  if (KeyCode == kKeyTab && ShiftPressed == 1) KeyCode = kKeyLeft;
  QComboBox* list = w_.ComboInOutPut;
  switch (KeyCode) {
    case kKeyEnter:
    case kKeyTab:
    case kKeyRight:
      ComboInOutPut_Click();
      Open(w_.CurrentRow, kColStart);
      break;
    case kKeyLeft:
      ComboInOutPut_Click();
      if (w_.MSFlexGridAddr->currentRow() + 1 > 1) Open(w_.CurrentRow - 1, kColFormat);
      ShiftPressed = 0;
      break;
    default:
      StepOrCancelList(list, KeyCode);
      break;
  }
  w_.MSFlexGridAddr_RowColChange();
}

void AddressGridEditors::ComboFormat_KeyDown(int KeyCode, int Shift) {
  ShiftPressed = Shift == 1 ? 1 : 0;
  if (KeyCode == kKeyTab && ShiftPressed == 1) KeyCode = kKeyLeft;
  QComboBox* list = w_.ComboFormat;
  switch (KeyCode) {
    case kKeyEnter:
    case kKeyTab:
    case kKeyRight:
      ComboFormat_Click();
      Open(w_.CurrentRow + 1, kColDirection);
      break;
    case kKeyLeft:
      ComboFormat_Click();
      Open(w_.CurrentRow, kColLength);
      break;
    default:
      StepOrCancelList(list, KeyCode);
      break;
  }
  w_.MSFlexGridAddr_RowColChange();
}

void AddressGridEditors::StepOrCancelList(QComboBox* list, int KeyCode) {
  switch (KeyCode) {
    case kKeyUp:
    case kKeyDown:
      // The list moves its selection; the cell changes only with a commit.
      list->setCurrentIndex(qBound(0, list->currentIndex() + (KeyCode == kKeyUp ? -1 : 1), list->count() - 1));
      break;
    case kKeyEscape:
      Hide(list);
      w_.EnableEditButtons(true);
      break;
    default:
      break;
  }
}

void AddressGridEditors::txtStart_KeyDown(int KeyCode, int Shift) {
  ShiftPressed = Shift == 1 ? 1 : 0;
  switch (KeyCode) {
    case kKeyEnter:
      CommitText(w_.txtStart, kColStart);
      Open(w_.CurrentRow, kColLength);
      break;
    case kKeyTab:
      CommitText(w_.txtStart, kColStart);
      Open(w_.CurrentRow, ShiftPressed == 1 ? kColDirection : kColLength);
      break;
    case kKeyEscape:
      Hide(w_.txtStart);
      CloseToMonitoring(true);
      break;
    default:
      break;
  }
  w_.MSFlexGridAddr_RowColChange();
}

bool AddressGridEditors::LengthAboveLimit() {
  if (MemoryAddressGrid::FieldNumber(w_.txtLength->text().trimmed()) <= kMaxLineLength) return false;
  MsgBox(LngText("/Error/MaxValue128"), MsgCritical | MsgOkOnly, LngText("/Error/ErrorOutOfRange"));
  w_.txtLength->clear();
  return true;
}

void AddressGridEditors::txtLength_KeyDown(int KeyCode, int Shift) {
  ShiftPressed = Shift == 1 ? 1 : 0;
  if (LengthAboveLimit()) return;
  switch (KeyCode) {
    case kKeyEnter:
      CommitText(w_.txtLength, kColLength);
      Open(w_.CurrentRow, kColFormat);
      break;
    case kKeyTab:
      CommitText(w_.txtLength, kColLength);
      Open(w_.CurrentRow, ShiftPressed == 1 ? kColStart : kColFormat);
      break;
    case kKeyEscape:
      Hide(w_.txtLength);
      CloseToMonitoring(true);
      break;
    default:
      break;
  }
  w_.MSFlexGridAddr_RowColChange();
}

bool AddressGridEditors::NumberField_KeyPress(QLineEdit* field, int16_t& KeyAscii) {
  if (NumberPressed(KeyAscii) == 0) {
    if (!field->text().isEmpty()) field->setText(field->text().chopped(1));
    return false;
  }
  return KeyAscii != kKeyEnter && KeyAscii != kKeyTab;
}

// ---------------------------------------------------------------- focus and events

void AddressGridEditors::EditorLeft(QWidget* editor) {
  if (Quiet() || !editor->isVisible()) return;
  // Leaving an editor any way but Escape commits it; what opens next is the
  // business of where the focus went (a pressed cell opens its own editor).
  if (editor == w_.ComboInOutPut)
    ComboInOutPut_Click();
  else if (editor == w_.ComboFormat)
    ComboFormat_Click();
  else if (editor == w_.txtStart)
    CommitText(w_.txtStart, kColStart);
  else if (editor == w_.txtLength && !LengthAboveLimit())
    CommitText(w_.txtLength, kColLength);
  // Monitoring resumes unless the focus went on to another editor.
  QTimer::singleShot(0, &w_, [this] {
    for (QWidget* e : std::initializer_list<QWidget*>{w_.ComboInOutPut, w_.ComboFormat, w_.txtStart, w_.txtLength,
                                                      w_.txtChangeValue})
      if (e->isVisible()) return;
    CloseToMonitoring(true);
  });
}

bool AddressGridEditors::eventFilter(QObject* watched, QEvent* event) {
  auto* editor = qobject_cast<QWidget*>(watched);
  if (editor == nullptr) return false;
  if (event->type() == QEvent::FocusOut) {
    // A list that opens its popup keeps the choice going.
    if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) EditorLeft(editor);
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const int code = KeyCodeOf(*key);
  const int shift = (key->modifiers() & Qt::ShiftModifier) || key->key() == Qt::Key_Backtab ? 1 : 0;

  if (editor == w_.ComboInOutPut || editor == w_.ComboFormat) {
    if (code == 0) return false;
    if (editor == w_.ComboInOutPut)
      ComboInOutPut_KeyDown(code, shift);
    else
      ComboFormat_KeyDown(code, shift);
    return true;
  }

  auto* field = static_cast<QLineEdit*>(editor);
  const bool isLength = field == w_.txtLength;
  if (code == kKeyEnter || code == kKeyTab || code == kKeyEscape) {
    if (isLength)
      txtLength_KeyDown(code, shift);
    else
      txtStart_KeyDown(code, shift);
    return true;
  }
  // Every key of the length field meets the limit first.
  if (isLength && LengthAboveLimit()) return true;
  int16_t ascii = static_cast<int16_t>(KeyAsciiOf(*key));
  if (ascii > 0 && !NumberField_KeyPress(field, ascii)) return true;
  QTimer::singleShot(0, &w_, [this] { w_.MSFlexGridAddr_RowColChange(); });
  return false;
}
