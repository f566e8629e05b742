#include "online/AddressGridEditors.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>

#include "online/MemoryAddressGrid.h"
#include "online/MonitorModifyAddressesForMaster.h"
#include "services/KeyFilters.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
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

using Exit = InPlaceEditor::Exit;

}  // namespace

AddressGridEditors::AddressGridEditors(MonitorModifyAddressesForMaster& window) : QObject(&window), w_(window) {
  SetUpLists();
  SetUpTextFields();
  SetUpValueEditor();
  connect(w_.MSFlexGridAddr, &QTableWidget::cellPressed, this, &AddressGridEditors::MSFlexGridAddr_MouseDown);
  connect(w_.MSFlexGridAddr->horizontalHeader(), &QHeaderView::sectionPressed, this,
          &AddressGridEditors::HeaderPressed);
  for (QScrollBar* bar : {w_.MSFlexGridAddr->verticalScrollBar(), w_.MSFlexGridAddr->horizontalScrollBar()})
    connect(bar, &QScrollBar::valueChanged, this, &AddressGridEditors::MSFlexGridAddr_Scroll);
}

void AddressGridEditors::SetUpLists() {
  direction_ = new InPlaceEditor(w_.ComboInOutPut, this);
  format_ = new InPlaceEditor(w_.ComboFormat, this);
  for (InPlaceEditor* list : {direction_, format_})
    list->SetCommitKeys({Qt::Key_Return, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Right, Qt::Key_Left});
  direction_->KeyDown = [this](const QKeyEvent& key) { return ListKey(w_.ComboInOutPut, key); };
  format_->KeyDown = [this](const QKeyEvent& key) { return ListKey(w_.ComboFormat, key); };
  // A choice with the mouse, and leaving the list for another control, commit
  // the entry shown and move on nowhere; but a direction chosen with the mouse
  // for a new line goes on to its start, as Enter does, since a line left
  // with a direction alone is taken back.
  direction_->Commit = [this](const Exit& how) {
    if (how.by == Exit::By::Click) {
      const int row = w_.CurrentRow;
      const bool newLine = choosing_ && row != 0 && newLine_ == row;
      ComboInOutPut_Click();
      if (newLine && newLine_ == row && !w_.AddressGrid().IsEmptyLine(row))
        Open(row, kColStart);
      else
        w_.ResumeWhenIdle();
    } else {
      ComboInOutPut_KeyDown(how.key);
    }
    SettleLater();
    return true;
  };
  format_->Commit = [this](const Exit& how) {
    if (how.by == Exit::By::Click) {
      ComboFormat_Click();
      w_.ResumeWhenIdle();
    } else {
      ComboFormat_KeyDown(how.key);
    }
    SettleLater();
    return true;
  };
  direction_->Drop = [this] {
    ComboInOutPut_KeyDown(Qt::Key_Escape);
    KeepLineOnEscape();
  };
  format_->Drop = [this] {
    ComboFormat_KeyDown(Qt::Key_Escape);
    KeepLineOnEscape();
  };
  connect(w_.ComboInOutPut, &QComboBox::activated, this, [this] {
    choosing_ = true;
    direction_->CommitNow(Exit{Exit::By::Click});
    choosing_ = false;
  });
  connect(w_.ComboFormat, &QComboBox::activated, this, [this] { format_->CommitNow(Exit{Exit::By::Click}); });
  // A list lies over its cell, inside the grid: without a tool tip of its own
  // it would show the cell's, the entry committed before the one it shows.
  for (QComboBox* list : {w_.ComboInOutPut, w_.ComboFormat}) list->installEventFilter(this);
}

bool AddressGridEditors::eventFilter(QObject* watched, QEvent* event) {
  auto* list = qobject_cast<QComboBox*>(watched);
  if (event->type() != QEvent::ToolTip || (list != w_.ComboInOutPut && list != w_.ComboFormat))
    return QObject::eventFilter(watched, event);
  // The entry shown, whole: a narrow column cuts it ("Outpu").
  const QString shown = list->currentText();
  if (shown.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), PlainToolTip(shown), list);
  return true;
}

void AddressGridEditors::SetUpTextFields() {
  start_ = new InPlaceEditor(w_.txtStart, this);
  length_ = new InPlaceEditor(w_.txtLength, this);
  for (InPlaceEditor* field : {start_, length_}) field->SetCommitKeys({Qt::Key_Return, Qt::Key_Tab, Qt::Key_Backtab});
  start_->RefuseChar = [](QChar ch) { return NumberField_KeyPress(ch); };
  length_->RefuseChar = [](QChar ch) { return NumberField_KeyPress(ch); };
  for (QLineEdit* box : {w_.txtStart, w_.txtLength}) TakesTypedCharactersOnly(box, KeyFilterKind::Number);
  // Every key of the length field meets the limit first.
  length_->KeyDown = [this](const QKeyEvent&) { return LengthAboveLimit(); };
  start_->Commit = [this](const Exit& how) {
    if (how.by == Exit::By::Click) {
      CommitText(w_.txtStart, kColStart);
      w_.ResumeWhenIdle();
    } else {
      txtStart_KeyDown(how.key);
    }
    SettleLater();
    return true;
  };
  length_->Commit = [this](const Exit& how) {
    // Above the limit the field has been emptied and stays open.
    if (LengthAboveLimit()) return false;
    if (how.by == Exit::By::Click) {
      CommitText(w_.txtLength, kColLength);
      w_.ResumeWhenIdle();
    } else {
      txtLength_KeyDown(how.key);
    }
    SettleLater();
    return true;
  };
  start_->Drop = [this] {
    txtStart_KeyDown(Qt::Key_Escape);
    KeepLineOnEscape();
  };
  length_->Drop = [this] {
    // Escape too meets the limit: the field is emptied and stays open; the
    // next Escape closes it.
    if (LengthAboveLimit()) {
      length_->Open();
      return;
    }
    txtLength_KeyDown(Qt::Key_Escape);
    KeepLineOnEscape();
  };
}

void AddressGridEditors::SetUpValueEditor() {
  value_ = new InPlaceEditor(w_.txtChangeValue, this);
  value_->SetCommitKeys({Qt::Key_Return, Qt::Key_Tab, Qt::Key_Down});
  value_->RefuseChar = [this](QChar ch) { return w_.AddressGrid().txtChangeValue_KeyPress(ch); };
  // Leaving the value editor for another control commits it as Down does. A
  // value the engine would not write keeps the editor open with its text.
  value_->Commit = [this](const Exit& how) {
    if (w_.AddressGrid().ValueRefused()) return false;
    w_.AddressGrid().txtChangeValue_KeyDown(how.by == Exit::By::Click ? Qt::Key_Down : how.key);
    SettleLater();
    return true;
  };
  value_->Drop = [this] {
    w_.AddressGrid().txtChangeValue_KeyDown(Qt::Key_Escape);
    SettleLater();
  };
}

// ---------------------------------------------------------------- opening

InPlaceEditor* AddressGridEditors::EditorOf(const QWidget* control) const {
  for (InPlaceEditor* e : {direction_, format_, start_, length_, value_})
    if (e->Editor() == control) return e;
  return nullptr;
}

bool AddressGridEditors::Editing() const {
  for (const InPlaceEditor* e : {direction_, format_, start_, length_, value_})
    if (e != nullptr && e->IsOpen()) return true;
  return false;
}

void AddressGridEditors::HideAllQuietly() {
  for (InPlaceEditor* e : {direction_, start_, length_, format_, value_}) e->Close();
  SettleLater();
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
  // An editor still open refused to be left (its check told the user why):
  // the press goes no further, and the editor's cell stays the current one,
  // which its commit writes to.
  if (Editing()) {
    w_.SetCurrentAddrCell(editRow_, editCol_);
    w_.MSFlexGridAddr_RowColChange();
    return;
  }
  HideAllQuietly();
  MemoryAddressGrid& grid = w_.AddressGrid();
  const int row = w_.CurrentRow;
  const int col = w_.MSFlexGridAddr->currentColumn();
  editRow_ = row;
  editCol_ = col;
  if (row < 1) {
    CloseToMonitoring(true);
    return;
  }
  // The user goes on to another line: a new line he left unfinished behind
  // him is taken back now.
  if (newLine_ != row) TakeBackUnfinishedLine();
  if (grid.IsEmptyLine(row)) {
    if (col == kColDirection) {
      w_.TimerAddr->stop();
      w_.EnableEditButtons(false);
      newLine_ = row;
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
  EditorOf(list)->Open();
}

void AddressGridEditors::OpenText(QLineEdit* field, int col) {
  const int row = w_.CurrentRow;
  w_.PlaceEditor(field, row, col);
  field->setText(w_.AddrCell(row, col));
  EditorOf(field)->Open();
  field->setCursorPosition(0);
  field->deselect();
  // A line gets the hexadecimal format unless it has one.
  if (w_.AddrCell(row, kColFormat).isEmpty()) w_.SetAddrCell(row, kColFormat, w_.FormatNames[VTYPE_HEX]);
}

void AddressGridEditors::OpenValueEditor() {
  value_->Open();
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
    direction_->Close();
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
    format_->Close();
    w_.EnableEditButtons(true);
  }
  w_.AddressGrid().GetDataFromHardware(w_.CurrentRow);
}

void AddressGridEditors::CommitText(QLineEdit* field, int col) {
  w_.TimerAddr->stop();
  w_.SetAddrCell(w_.CurrentRow, col, field->text());
  EditorOf(field)->Close();
  w_.AddressGrid().GetDataFromHardware(w_.CurrentRow);
}

void AddressGridEditors::ReOrderFlexGridAddr(int row) {
  const int last = w_.AddrRows() - 1;
  for (int r = row; r < last; ++r) {
    for (int col = 0; col <= kColValue; ++col) w_.SetAddrCell(r, col, w_.AddrCell(r + 1, col));
  }
  // The last row is left empty rather than holding a copy of the line above.
  for (int col = 0; col <= kColValue; ++col) w_.SetAddrCell(last, col, QString());
  // The lines below moved up: a new line among them moved with them, and the
  // removed one is gone.
  if (newLine_ == row)
    newLine_ = 0;
  else if (newLine_ > row)
    --newLine_;
}

// ---------------------------------------------------------------- a line left half filled

void AddressGridEditors::SettleLater() {
  if (newLine_ == 0) return;
  QTimer::singleShot(0, this, [this] {
    // Going on to another line has taken the line back already, and an
    // editor open on it goes on with it. Left for anything else (the window
    // beside the grid, the activity bar, another page, a scroll of the
    // grid), the line keeps what it was given, as after Escape: it is not
    // read until it has a start and a length.
    if (newLine_ == 0 || (Editing() && w_.CurrentRow == newLine_)) return;
    newLine_ = 0;
  });
}

void AddressGridEditors::KeepLineOnEscape() {
  // Escape drops the edit of one cell, never the line: what the user gave a
  // new line stays in its cells, and a line without a start or a length is
  // simply not read until it has them.
  if (newLine_ == w_.CurrentRow) newLine_ = 0;
  SettleLater();
}

void AddressGridEditors::TakeBackUnfinishedLine() {
  const int row = newLine_;
  if (row == 0 || (Editing() && w_.CurrentRow == row)) return;
  newLine_ = 0;
  if (row >= w_.AddrRows() || w_.AddressGrid().IsEmptyLine(row)) return;
  if (!w_.AddrCell(row, kColStart).isEmpty() && !w_.AddrCell(row, kColLength).isEmpty()) return;
  for (int col = 0; col <= kColValue; ++col) w_.SetAddrCell(row, col, QString());
}

// ---------------------------------------------------------------- keys

bool AddressGridEditors::ListKey(QComboBox* list, const QKeyEvent& key) {
  switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
      // Alt with an arrow opens the list's popup.
      if (key.modifiers() & Qt::AltModifier) return false;
      if (list == w_.ComboInOutPut)
        ComboInOutPut_KeyDown(static_cast<Qt::Key>(key.key()));
      else
        ComboFormat_KeyDown(static_cast<Qt::Key>(key.key()));
      return true;
    case Qt::Key_F4:
    case Qt::Key_Space:
      return false;
    default:
      // Letters, Home, End and the page keys would choose an entry at once.
      return true;
  }
}

void AddressGridEditors::ComboInOutPut_KeyDown(Qt::Key KeyCode) {
  QComboBox* list = w_.ComboInOutPut;
  switch (KeyCode) {
    case Qt::Key_Return:
    case Qt::Key_Tab:
    case Qt::Key_Right:
      ComboInOutPut_Click();
      Open(w_.CurrentRow, kColStart);
      break;
    case Qt::Key_Left:
    case Qt::Key_Backtab:
      ComboInOutPut_Click();
      // The first line has no line before it: the list stays open on it with
      // the entry committed, as Right keeps it and goes on (closed, a new
      // line with a direction alone would be taken back).
      if (w_.MSFlexGridAddr->currentRow() + 1 > 1)
        Open(w_.CurrentRow - 1, kColFormat);
      else if (!w_.AddressGrid().IsEmptyLine(w_.CurrentRow))
        Open(w_.CurrentRow, kColDirection);
      break;
    case Qt::Key_Up:
    case Qt::Key_Down:
      // The list moves its selection; the cell changes only with a commit.
      list->setCurrentIndex(qBound(0, list->currentIndex() + (KeyCode == Qt::Key_Up ? -1 : 1), list->count() - 1));
      break;
    case Qt::Key_Escape:
      direction_->Close();
      w_.EnableEditButtons(true);
      break;
    default:
      break;
  }
  w_.MSFlexGridAddr_RowColChange();
}

void AddressGridEditors::ComboFormat_KeyDown(Qt::Key KeyCode) {
  QComboBox* list = w_.ComboFormat;
  switch (KeyCode) {
    case Qt::Key_Return:
    case Qt::Key_Tab:
    case Qt::Key_Right:
      ComboFormat_Click();
      Open(w_.CurrentRow + 1, kColDirection);
      break;
    case Qt::Key_Left:
    case Qt::Key_Backtab:
      ComboFormat_Click();
      Open(w_.CurrentRow, kColLength);
      break;
    case Qt::Key_Up:
    case Qt::Key_Down:
      list->setCurrentIndex(qBound(0, list->currentIndex() + (KeyCode == Qt::Key_Up ? -1 : 1), list->count() - 1));
      break;
    case Qt::Key_Escape:
      format_->Close();
      w_.EnableEditButtons(true);
      break;
    default:
      break;
  }
  w_.MSFlexGridAddr_RowColChange();
}

void AddressGridEditors::txtStart_KeyDown(Qt::Key KeyCode) {
  switch (KeyCode) {
    case Qt::Key_Return:
    case Qt::Key_Tab:
      CommitText(w_.txtStart, kColStart);
      Open(w_.CurrentRow, kColLength);
      break;
    case Qt::Key_Backtab:
      CommitText(w_.txtStart, kColStart);
      Open(w_.CurrentRow, kColDirection);
      break;
    case Qt::Key_Escape:
      start_->Close();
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

void AddressGridEditors::txtLength_KeyDown(Qt::Key KeyCode) {
  if (LengthAboveLimit()) return;
  switch (KeyCode) {
    case Qt::Key_Return:
    case Qt::Key_Tab:
      CommitText(w_.txtLength, kColLength);
      Open(w_.CurrentRow, kColFormat);
      break;
    case Qt::Key_Backtab:
      CommitText(w_.txtLength, kColLength);
      Open(w_.CurrentRow, kColStart);
      break;
    case Qt::Key_Escape:
      length_->Close();
      CloseToMonitoring(true);
      break;
    default:
      break;
  }
  w_.MSFlexGridAddr_RowColChange();
}

bool AddressGridEditors::NumberField_KeyPress(QChar ch) {
  // A refused character never reaches the text, which stays as it was.
  int16_t ascii = static_cast<int16_t>(ch.unicode() < 256 ? ch.unicode() : u'?');
  return NumberPressed(ascii) == 0;
}
