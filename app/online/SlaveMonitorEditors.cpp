/*
 * Lets the user edit cells of the monitor's four grids through lists and text boxes laid over
 * them, and exchanges the result with the engine. A press on a grid stores row and column in the
 * shared state, stops the refresh timer and opens the matching editor; its Commit or Drop callback
 * later finds the cell through that stored position, closes the editor and starts the timer again.
 * Stored rows count the header as row 0, so data begin at row 1, while modules are counted from 0
 * here and from 1 in the engine.
 */
#include "online/SlaveMonitorEditors.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "online/MonitorWindowParts.h"
#include "online/OutputValueCheck.h"
#include "online/SlaveMonitorRows.h"
#include "services/ErrorDef.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/PbCoreMarks.h"
#include "services/TrellanXml.h"

namespace {

using Exit = InPlaceEditor::Exit;

// The tag write asks for the trailing carriage returns, the module write does not; apart from them
// the two messages are the same.
void WriteFailed(bool withBreaks) {
  QString text = LngText("/Error/ErrSetDPRAddrDataOutput");
  if (withBreaks) text += QStringLiteral("\r\r");
  MsgBox(text, MsgExclamation, LngText("/Error/ErrorGeneral"));
}

}  // namespace

// Each control that is later opened or closed must get its InPlaceEditor here, because Open and
// Close use the result of EditorOf without testing it for null.
SlaveMonitorEditors::SlaveMonitorEditors(QObject* parent, const SlaveMonitorGrids& grids, SlaveMonitorState& state,
                                         SlaveMonitorRows& rows, ModuleMonitorOpener openModuleMonitor)
    : QObject(parent), grids_(grids), state_(state), rows_(rows), openModuleMonitor_(std::move(openModuleMonitor)) {
  SetUpFormatList(true);
  SetUpFormatList(false);
  SetUpInputEditor(grids_.txtInModule);
  SetUpInputEditor(grids_.txtInTag);
  SetUpOutputEditor(true);
  SetUpOutputEditor(false);
}

void SlaveMonitorEditors::SetUpFormatList(bool input) {
  QComboBox* list = input ? grids_.ComboInModule : grids_.ComboOutModule;
  auto* editor = new InPlaceEditor(list, this);
  editors_.append(editor);
  editor->SetCommitKeys({Qt::Key_Return, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Right, Qt::Key_Left});
  editor->KeyDown = [this, list](const QKeyEvent& key) { return ComboKeyDown(list, key); };
  // Every way of leaving applies the entry shown, Escape too; the arrows and
  // Tab then move the grid's current cell on from the row's state cell.
  editor->Commit = [this, input](const Exit& how) {
    // The format has to be applied first: ComboClick finds the cell through the stored row, which
    // MoveCurrentCell may then advance.
    ComboClick(input);
    if (how.IsKey(Qt::Key_Right) || how.IsKey(Qt::Key_Tab))
      MoveCurrentCell(input, true);
    else if (how.IsKey(Qt::Key_Left) || how.IsKey(Qt::Key_Backtab))
      MoveCurrentCell(input, false);
    return true;
  };
  editor->Drop = [this, input] { ComboClick(input); };
  // Qt emits activated for a user's choice, not for setCurrentIndex, so neither presetting the
  // list nor stepping through it with the arrow keys commits a format.
  connect(list, &QComboBox::activated, this, [editor] { editor->CommitNow(Exit{Exit::By::Click}); });
}

void SlaveMonitorEditors::SetUpInputEditor(QLineEdit* field) {
  // Inputs are shown, never changed; selecting and copying still work.
  field->setReadOnly(true);
  auto* editor = new InPlaceEditor(field, this);
  editors_.append(editor);
  editor->SetCommitKeys({Qt::Key_Return, Qt::Key_Tab});
  editor->Commit = [this, field](const Exit& how) {
    // A click elsewhere keeps the focus where the user put it.
    Close(field, how.by == Exit::By::Key);
    return true;
  };
  editor->Drop = [this, field] { Close(field, true); };
}

// Builds the editor of an output value on a grey base. The module variant can refuse to be left,
// since its commit returns false for a faulty text; the tag variant returns true whatever the
// engine answers.
void SlaveMonitorEditors::SetUpOutputEditor(bool module) {
  QLineEdit* field = module ? grids_.txtOutModule : grids_.txtOutTag;
  QPalette palette = field->palette();
  palette.setColor(QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
  field->setPalette(palette);
  auto* editor = new InPlaceEditor(field, this);
  editors_.append(editor);
  editor->SetCommitKeys({Qt::Key_Return, Qt::Key_Tab});
  if (module) {
    // Outside the character and Boolean formats only the characters of
    // numbers pass; a refused one never reaches the text, which stays as it
    // was.
    editor->RefuseChar = [this](QChar ch) {
      // The format is read from column 2 at each key, so the filter follows the row stored by the
      // last press rather than a format remembered when the editor was set up.
      const QString format = MonitorCell(grids_.MSFlexGridOutputModule, state_.OutModuleRow, 2);
      if (format == state_.FormatStr || format == state_.FormatBool) return false;
      return OutputValueKeyRefused(ch, state_.FormatCode(format));
    };
    editor->Commit = [this](const Exit&) { return SetTextToMSFlexFGridOut(); };
  } else {
    editor->Commit = [this](const Exit&) {
      SetTextToMsFlexGridOutTag();
      return true;
    };
  }
  // Dropping the edit writes nothing to the cell or the engine and leaves the focus where it is.
  editor->Drop = [this, field] { Close(field, false); };
}

// Finds the editor by comparing control pointers; a control that was not set up in the constructor
// gives null.
InPlaceEditor* SlaveMonitorEditors::EditorOf(const QWidget* control) const {
  for (InPlaceEditor* e : editors_)
    if (e->Editor() == control) return e;
  return nullptr;
}

// Starting a running QTimer would begin its interval again, so an active timer is left to keep its
// rhythm.
void SlaveMonitorEditors::TimerOn() {
  if (!grids_.TimerSlave->isActive()) grids_.TimerSlave->start();
}

void SlaveMonitorEditors::Open(QWidget* control) {
  EditorOf(control)->Open();
}

// Counterpart of the press handlers, which stop the timer before they open an editor: closing
// through here brings the refresh back. With focusOk false the focus stays untouched.
void SlaveMonitorEditors::Close(QWidget* control, bool focusOk) {
  EditorOf(control)->Close();
  TimerOn();
  if (focusOk) grids_.cmdOK->setFocus();
}

void SlaveMonitorEditors::CloseAll() {
  for (InPlaceEditor* e : editors_) e->Close();
  TimerOn();
  grids_.cmdOK->setFocus();
}

// Unlike CloseAll, this neither starts the timer nor moves the focus, so a caller that needs
// either must see to it.
void SlaveMonitorEditors::CloseModuleControls() {
  for (QWidget* control : std::initializer_list<QWidget*>{grids_.txtInModule, grids_.txtOutModule, grids_.ComboInModule,
                                                          grids_.ComboOutModule})
    EditorOf(control)->Close();
}

// A list may need more height than its cell offers: over a 20-pixel row, a list with a size hint
// of 24 grows to 24 and overlaps the row below.
void SlaveMonitorEditors::Place(QTableWidget* grid, QWidget* control, int row, int col) {
  PlaceOverCell(grid, control, row, col);
  if (qobject_cast<QComboBox*>(control) != nullptr && control->height() < control->sizeHint().height())
    control->resize(control->width(), control->sizeHint().height());
}

bool SlaveMonitorEditors::IsUnderEditor(const QTableWidget* grid, int row) const {
  // The leading :: selects the free function of the same name, which the member would otherwise
  // hide.
  return ::IsUnderEditor(grids_, state_, grid, row);
}

bool SlaveMonitorEditors::Editing() const {
  for (const InPlaceEditor* e : editors_)
    if (e->IsOpen()) return true;
  return false;
}

void SlaveMonitorEditors::ModuleGridPressed(bool input, int row, int col) {
  // An editor still open refused to be left (its check told the user why):
  // the press goes no further.
  if (Editing()) return;
  QTableWidget* grid = input ? grids_.MSFlexGridInputModule : grids_.MSFlexGridOutputModule;
  QComboBox* list = input ? grids_.ComboInModule : grids_.ComboOutModule;
  QLineEdit* editor = input ? grids_.txtInModule : grids_.txtOutModule;
  (input ? state_.InModuleRow : state_.OutModuleRow) = row;
  (input ? state_.InModuleCol : state_.OutModuleCol) = col;
  // The header or a row with an empty first column has nothing to edit. The position is already
  // stored by now, but the editors are closed and the refresh runs on.
  if (row < 1 || MonitorCell(grid, row, 0).isEmpty()) {
    EditorOf(list)->Close();
    EditorOf(editor)->Close();
    TimerOn();
    grids_.cmdOK->setFocus();
    return;
  }
  if (col == 2) {
    grids_.TimerSlave->stop();
    EditorOf(editor)->Close();
    Place(grid, list, row, col);
    // Entries of the list stand in the order of the format codes, as ComboClick takes the index
    // for the code. A name without a code gives a negative number and presets the first entry.
    const int32_t code = state_.FormatCode(MonitorCell(grid, row, 2));
    {
      // Presetting the entry must not look like a change of the list to whoever listens to its
      // signals.
      const QSignalBlocker quiet(list);
      list->setCurrentIndex(code >= 0 ? code : 0);
    }
    Open(list);
  } else if (col == 3) {
    grids_.TimerSlave->stop();
    EditorOf(list)->Close();
    Place(grid, editor, row, col);
    editor->setText(MonitorCell(grid, row, 3));
    Open(editor);
    editor->selectAll();
  } else if (col == 0 || col == 1) {
    // The module's own monitor opens from the first two columns; this grid's timer is not stopped
    // for it.
    openModuleMonitor_(input, row);
  } else {
    grids_.cmdOK->setFocus();
  }
}

// Works like ModuleGridPressed with one editor per grid: column 1 tells whether the row holds a
// tag, and column 4, the value, is the one that can be opened.
void SlaveMonitorEditors::TagGridPressed(bool input, int row, int col) {
  if (Editing()) return;
  QTableWidget* grid = input ? grids_.MSFlexGridInputTag : grids_.MSFlexGridOutputTag;
  QLineEdit* editor = input ? grids_.txtInTag : grids_.txtOutTag;
  (input ? state_.InTagRow : state_.OutTagRow) = row;
  (input ? state_.InTagCol : state_.OutTagCol) = col;
  if (row < 1 || MonitorCell(grid, row, 1).isEmpty()) {
    Close(editor, true);
    return;
  }
  if (col != 4) {
    grids_.cmdOK->setFocus();
    return;
  }
  grids_.TimerSlave->stop();
  Place(grid, editor, row, col);
  editor->setText(MonitorCell(grid, row, 4));
  Open(editor);
  editor->selectAll();
}

// Applies the list's entry to the stored row and reads the module's value again in that format, so
// the cell need not wait for the next refresh. A row without a module (negative slot) just closes
// the list and resumes the timer.
void SlaveMonitorEditors::ComboClick(bool input) {
  QTableWidget* grid = input ? grids_.MSFlexGridInputModule : grids_.MSFlexGridOutputModule;
  QComboBox* list = input ? grids_.ComboInModule : grids_.ComboOutModule;
  const int row = input ? state_.InModuleRow : state_.OutModuleRow;
  const int32_t slot = input ? rows_.ModuleOfInRow(row) : rows_.ModuleOfOutRow(row);
  EditorOf(list)->Close();
  if (slot >= 0) {
    const int32_t format = list->currentIndex();
    SetMonitorCell(grid, row, 2, state_.FormatName(format));
    PbCore& core = PbCore::Instance();
    int32_t state = 1;
    const int32_t rc =
        input ? core.PBCORE_GetModuleIOInStr(state_.SlaveAddress, slot + 1, format, &state, BlankTransferText())
              : core.PBCORE_GetModuleIOOutStr(state_.SlaveAddress, slot + 1, format, &state, BlankTransferText());
    QString value = core.TransferText();
    // A zero character would not show in the cell, so a string value shows blanks instead: A, 0, B
    // becomes "A B". The module write turns blanks back into zeros.
    if (format == VTYPE_STR) value.replace(QChar(0), QLatin1Char(' '));
    // Both a positive result and -17 redraw the row, and for an output -17 then empties the value
    // cell. Other results are told for outputs and passed over silently for inputs.
    if (rc > 0 || rc == -17) {
      rows_.WriteRow(grid, row, 3, rc, state, value, true, false);
      if (rc == -17 && !input) SetMonitorCell(grid, row, 3, QString());
    } else if (!input) {
      MsgBox(LngText("/Error/ErrGetDPRAddrDataOutput") + QStringLiteral("\r\r"), MsgExclamation,
             LngText("/Error/ErrorGeneral"));
    }
  }
  TimerOn();
  grids_.cmdOK->setFocus();
}

// Gives the number of output bytes of a module, or -1 when the engine cannot tell, in which case
// the caller skips its own check of the text.
int32_t SlaveMonitorEditors::OutputBytes(int32_t slot) const {
  PbCore& core = PbCore::Instance();
  int32_t in = 0, out = 0;
  // The station has to be made active first, because the analysis call is given a module number
  // but no station address.
  if (core.PBCORE_SetActiveSlave(state_.PBNo, state_.SlaveAddress) < 0 ||
      core.PBCORE_AnalyzeModuleCfgData(slot + 1, &in, &out) < 0)
    return -1;
  return out;
}

// Commits the module value. True lets the editor be left; false, after a message about the text,
// keeps it open for correction.
bool SlaveMonitorEditors::SetTextToMSFlexFGridOut() {
  // Closing the editor or showing a message moves the focus, which can ask for a commit again; the
  // flag ends such a nested call before it writes a second time.
  if (committing_) return true;
  QTableWidget* grid = grids_.MSFlexGridOutputModule;
  const int row = state_.OutModuleRow;
  QString text = grids_.txtOutModule->text();
  const int32_t slot = rows_.ModuleOfOutRow(row);
  const bool outside = MonitorCell(grid, row, 4).trimmed() == state_.StatusTextOutside;
  const int32_t format = state_.FormatCode(MonitorCell(grid, row, 2));
  // This comes before the check of the text, so the user is not asked to correct a value that
  // could not be sent anyway.
  if (slot >= 0 && !outside && format >= 0 && !StationExchangesData(state_.SlaveAddress, slot + 1)) {
    // The cell keeps showing that there is no value; the edit is dropped.
    committing_ = true;
    EditorOf(grids_.txtOutModule)->Close();
    TellNoDataExchange(state_.SlaveAddress);
    TimerOn();
    grids_.cmdOK->setFocus();
    committing_ = false;
    return true;
  }
  if (slot >= 0 && !outside && format >= 0) {
    // Told here what is wrong with the text, the user can correct it in the
    // editor; the engine would only say that the write failed.
    if (const int32_t bytes = OutputBytes(slot); bytes >= 0) {
      const QString fault = OutputValueFault(text, format, bytes);
      if (!fault.isEmpty()) {
        MsgBox(fault, MsgExclamation, LngText("/Error/ErrorGeneral"));
        return false;
      }
    }
  }
  committing_ = true;
  // The cell is filled before the blanks are replaced below, so it keeps the text as typed while
  // the engine gets the zeros.
  SetMonitorCell(grid, row, 3, text);
  EditorOf(grids_.txtOutModule)->Close();
  // Starting at -1 makes a row that is never sent, such as one outside the range or without a
  // module, count as a failed write.
  int32_t rc = -1;
  if (slot >= 0 && !outside && format >= 0) {
    if (format == VTYPE_STR) text.replace(QLatin1Char(' '), QChar(0));
    int32_t sent = format;
    const QString engineText = EngineWriteText(text, sent);
    rc = PbCore::Instance().PBCORE_SetModuleIOOutStr(state_.SlaveAddress, slot + 1, sent, engineText);
  }
  // An engine exception gets no message from here; other negative results do.
  if (rc < 0 && rc != PBCORE_ERR_ENGINE_EXCEPTION) WriteFailed(false);
  TimerOn();
  grids_.cmdOK->setFocus();
  committing_ = false;
  return true;
}

// Commits the tag value without checking the text beforehand: the engine judges it, and the result
// code decides which message follows. The edit ends in each case.
void SlaveMonitorEditors::SetTextToMsFlexGridOutTag() {
  if (committing_) return;
  committing_ = true;
  QTableWidget* grid = grids_.MSFlexGridOutputTag;
  const int row = state_.OutTagRow;
  const QString text = grids_.txtOutTag->text();
  const int32_t tagNo = rows_.TagNoOfOutTagRow(row);
  const bool outside = MonitorCell(grid, row, 5).trimmed() == state_.StatusTextOutside;
  // The cell keeps showing that there is no value; the edit is dropped.
  const bool noExchange =
      tagNo != 0 && !outside && !StationExchangesData(state_.SlaveAddress, rows_.ModuleOfOutTagRow(row) + 1);
  if (!noExchange) SetMonitorCell(grid, row, 4, text);
  EditorOf(grids_.txtOutTag)->Close();
  if (noExchange) {
    TellNoDataExchange(state_.SlaveAddress);
  } else if (tagNo != 0) {
    int32_t rc = -1;
    if (!outside) {
      // The text is filled up with blanks to the buffer's capacity; qMax keeps the count from
      // going negative for a longer text.
      const QString padded = text + QString(qMax(0, PbCore::kCapacity - int(text.size())), QLatin1Char(' '));
      PbcoreText* buffer = PbCore::Instance().SetTransferText(padded);
      // Set after the padded text is stored, so that the length covers just what was typed: for
      // "12" it is 2, however many blanks follow.
      buffer->length = static_cast<int32_t>(text.size());
      rc = PbCore::Instance().PBCORE_SetTagDPRDataOutput(state_.SlaveAddress, rows_.ModuleOfOutTagRow(row) + 1, tagNo,
                                                         buffer);
    }
    // For a row outside the range the engine was not called and rc is still -1; the test of
    // outside below keeps that from being told as a refused value.
    if (rc == -17)
      ErrorDef_ErrorMessage(rc, QStringLiteral("PBCORE_SetTagDPRDataOutput"));
    else if (rc == PBCORE_ERR_GENERAL && !outside)
      // The engine judges the text before it asks the module: the value is
      // not one the tag's type takes, and the engine says why.
      MsgBox(TagValueRefusalText(text, MonitorCell(grid, row, 1), rows_.TypeOfOutTagRow(row),
                                 EngineFailureReason(PbCore::Instance())),
             MsgExclamation, LngText("/Error/ErrorGeneral"));
    else if (rc < 0 && rc != PBCORE_ERR_ENGINE_EXCEPTION)
      WriteFailed(true);
  }
  // A row without a tag ends the edit all the same: the refresh comes back.
  TimerOn();
  grids_.cmdOK->setFocus();
  committing_ = false;
}

// True means the key is dealt with and goes no further, false leaves it to the list. Swallowing
// the remaining keys stops typed letters from searching the list and changing its entry.
bool SlaveMonitorEditors::ComboKeyDown(QComboBox* list, const QKeyEvent& key) {
  switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
      // Alt with an arrow opens the popup.
      if (key.modifiers() & Qt::AltModifier) return false;
      // The list steps through the formats; a choice is made only by a key
      // that applies it (or by picking an entry from the open list).
      list->setCurrentIndex(qBound(0, list->currentIndex() + (key.key() == Qt::Key_Up ? -1 : 1), list->count() - 1));
      return true;
    case Qt::Key_F4:
    case Qt::Key_Space:
      return false;
    default:
      return true;
  }
}

void SlaveMonitorEditors::MoveCurrentCell(bool input, bool forward) {
  // An applied format leaves the row's state cell current; the keys go on
  // from there: forward to the first column of the next row, back to the
  // value cell. On the last row nothing moves forward.
  QTableWidget* grid = input ? grids_.MSFlexGridInputModule : grids_.MSFlexGridOutputModule;
  // References, so the move also updates the stored position that the commit handlers work with.
  int& row = input ? state_.InModuleRow : state_.OutModuleRow;
  int& col = input ? state_.InModuleCol : state_.OutModuleCol;
  const int stateCol = grid->columnCount() - 1;
  // Counts the header too. With 5 data rows this is 6, so from row 5 forward returns at once,
  // while from row 4 it goes to row 5.
  const int rows = grid->rowCount() + 1;
  if (forward && row + 1 >= rows) return;
  if (forward) {
    ++row;
    col = 1;
  } else {
    col = stateCol - 1;
  }
  // The table counts its rows from 0 without the header, hence one less than the stored row.
  grid->setCurrentCell(row - 1, col);
}
