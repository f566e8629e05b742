#include "online/SlaveMonitorEditors.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "online/MemoryAddressGrid.h"
#include "online/MonitorWindowParts.h"
#include "online/SlaveMonitorRows.h"
#include "services/ErrorDef.h"
#include "services/KeyFilters.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/TrellanXml.h"

namespace {

void WriteFailed(bool withBreaks) {
  QString text = LngText("/Error/ErrSetDPRAddrDataOutput");
  if (withBreaks) text += QStringLiteral("\r\r");
  MsgBox(text, MsgExclamation, LngText("/Error/ErrorGeneral"));
}

}  // namespace

SlaveMonitorEditors::SlaveMonitorEditors(QObject* parent, const SlaveMonitorGrids& grids, SlaveMonitorState& state,
                                         SlaveMonitorRows& rows, ModuleMonitorOpener openModuleMonitor)
    : QObject(parent), grids_(grids), state_(state), rows_(rows), openModuleMonitor_(std::move(openModuleMonitor)) {
  for (QWidget* control :
       std::initializer_list<QWidget*>{grids_.txtInModule, grids_.txtOutModule, grids_.txtInTag, grids_.txtOutTag,
                                       grids_.ComboInModule, grids_.ComboOutModule})
    control->installEventFilter(this);
  // Inputs are shown, never changed; selecting and copying still work.
  grids_.txtInModule->setReadOnly(true);
  grids_.txtInTag->setReadOnly(true);
  for (QLineEdit* out : {grids_.txtOutModule, grids_.txtOutTag}) {
    QPalette palette = out->palette();
    palette.setColor(QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
    out->setPalette(palette);
  }
  connect(grids_.ComboInModule, &QComboBox::activated, this, [this] { ComboClick(true); });
  connect(grids_.ComboOutModule, &QComboBox::activated, this, [this] { ComboClick(false); });
}

void SlaveMonitorEditors::TimerOn() {
  if (!grids_.TimerSlave->isActive()) grids_.TimerSlave->start();
}

void SlaveMonitorEditors::Close(QWidget* control, bool focusOk) {
  control->hide();
  TimerOn();
  if (focusOk) grids_.cmdOK->setFocus();
}

void SlaveMonitorEditors::CloseAll() {
  for (QWidget* control :
       std::initializer_list<QWidget*>{grids_.txtInModule, grids_.txtOutModule, grids_.txtInTag, grids_.txtOutTag,
                                       grids_.ComboInModule, grids_.ComboOutModule})
    control->hide();
  TimerOn();
  grids_.cmdOK->setFocus();
}

void SlaveMonitorEditors::Place(QTableWidget* grid, QWidget* control, int row, int col) {
  PlaceOverCell(grid, control, row, col);
  if (qobject_cast<QComboBox*>(control) != nullptr && control->height() < control->sizeHint().height())
    control->resize(control->width(), control->sizeHint().height());
}

bool SlaveMonitorEditors::IsUnderEditor(const QTableWidget* grid, int row) const {
  return ::IsUnderEditor(grids_, state_, grid, row);
}

void SlaveMonitorEditors::ModuleGridPressed(bool input, int row, int col) {
  QTableWidget* grid = input ? grids_.MSFlexGridInputModule : grids_.MSFlexGridOutputModule;
  QComboBox* list = input ? grids_.ComboInModule : grids_.ComboOutModule;
  QLineEdit* editor = input ? grids_.txtInModule : grids_.txtOutModule;
  (input ? state_.InModuleRow : state_.OutModuleRow) = row;
  (input ? state_.InModuleCol : state_.OutModuleCol) = col;
  if (row < 1 || MonitorCell(grid, row, 0).isEmpty()) {
    list->hide();
    editor->hide();
    TimerOn();
    grids_.cmdOK->setFocus();
    return;
  }
  if (col == 2) {
    grids_.TimerSlave->stop();
    editor->hide();
    Place(grid, list, row, col);
    const int32_t code = state_.FormatCode(MonitorCell(grid, row, 2));
    list->setCurrentIndex(code >= 0 ? code : 0);
    list->show();
    list->setFocus();
  } else if (col == 3) {
    grids_.TimerSlave->stop();
    list->hide();
    Place(grid, editor, row, col);
    editor->setText(MonitorCell(grid, row, 3));
    editor->show();
    editor->setFocus();
    editor->selectAll();
  } else if (col == 0 || col == 1) {
    openModuleMonitor_(input, row);
  } else {
    grids_.cmdOK->setFocus();
  }
}

void SlaveMonitorEditors::TagGridPressed(bool input, int row, int col) {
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
  editor->show();
  editor->setFocus();
  editor->selectAll();
}

void SlaveMonitorEditors::ComboClick(bool input) {
  QTableWidget* grid = input ? grids_.MSFlexGridInputModule : grids_.MSFlexGridOutputModule;
  QComboBox* list = input ? grids_.ComboInModule : grids_.ComboOutModule;
  const int row = input ? state_.InModuleRow : state_.OutModuleRow;
  const int32_t slot = input ? rows_.ModuleOfInRow(row) : rows_.ModuleOfOutRow(row);
  list->hide();
  if (slot >= 0) {
    const int32_t format = list->currentIndex();
    SetMonitorCell(grid, row, 2, state_.FormatName(format));
    PbCore& core = PbCore::Instance();
    int32_t state = 1;
    const int32_t rc =
        input ? core.PBCORE_GetModuleIOInStr(state_.SlaveAddress, slot + 1, format, &state, BlankTransferText())
              : core.PBCORE_GetModuleIOOutStr(state_.SlaveAddress, slot + 1, format, &state, BlankTransferText());
    QString value = core.TransferText();
    if (format == VTYPE_STR) value.replace(QChar(0), QLatin1Char(' '));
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

void SlaveMonitorEditors::SetTextToMSFlexFGridOut() {
  if (committing_) return;
  committing_ = true;
  QTableWidget* grid = grids_.MSFlexGridOutputModule;
  const int row = state_.OutModuleRow;
  QString text = grids_.txtOutModule->text();
  SetMonitorCell(grid, row, 3, text);
  grids_.txtOutModule->hide();
  const int32_t slot = rows_.ModuleOfOutRow(row);
  int32_t rc = -1;
  if (slot >= 0 && MonitorCell(grid, row, 4).trimmed() != state_.StatusTextOutside) {
    const int32_t format = state_.FormatCode(MonitorCell(grid, row, 2));
    if (format == VTYPE_STR) text.replace(QLatin1Char(' '), QChar(0));
    if (format >= 0) {
      int32_t sent = format;
      const QString engineText = EngineWriteText(text, sent);
      rc = PbCore::Instance().PBCORE_SetModuleIOOutStr(state_.SlaveAddress, slot + 1, sent, engineText);
    }
  }
  if (rc < 0 && rc != PBCORE_ERR_ENGINE_EXCEPTION) WriteFailed(false);
  TimerOn();
  grids_.cmdOK->setFocus();
  committing_ = false;
}

void SlaveMonitorEditors::SetTextToMsFlexGridOutTag() {
  if (committing_) return;
  committing_ = true;
  QTableWidget* grid = grids_.MSFlexGridOutputTag;
  const int row = state_.OutTagRow;
  const QString text = grids_.txtOutTag->text();
  SetMonitorCell(grid, row, 4, text);
  grids_.txtOutTag->hide();
  const int32_t tagNo = rows_.TagNoOfOutTagRow(row);
  if (tagNo != 0) {
    int32_t rc = -1;
    if (MonitorCell(grid, row, 5).trimmed() != state_.StatusTextOutside) {
      const QString padded = text + QString(qMax(0, PbCore::kCapacity - int(text.size())), QLatin1Char(' '));
      PbcoreText* buffer = PbCore::Instance().SetTransferText(padded);
      buffer->length = static_cast<int32_t>(text.size());
      rc = PbCore::Instance().PBCORE_SetTagDPRDataOutput(state_.SlaveAddress, rows_.ModuleOfOutTagRow(row) + 1, tagNo,
                                                         buffer);
    }
    if (rc == -17)
      ErrorDef_ErrorMessage(rc, QStringLiteral("PBCORE_SetTagDPRDataOutput"));
    else if (rc < 0 && rc != PBCORE_ERR_ENGINE_EXCEPTION)
      WriteFailed(true);
  }
  // A row without a tag ends the edit all the same: the refresh comes back.
  TimerOn();
  grids_.cmdOK->setFocus();
  committing_ = false;
}

bool SlaveMonitorEditors::ComboKeyDown(bool input, QComboBox* list, int key) {
  switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
      // The list steps through the formats; a choice is made only by a key
      // that applies it (or by picking an entry from the open list).
      list->setCurrentIndex(qBound(0, list->currentIndex() + (key == Qt::Key_Up ? -1 : 1), list->count() - 1));
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
      ComboClick(input);
      return true;
    case Qt::Key_Right:
    case Qt::Key_Tab:
    case Qt::Key_Left:
    case Qt::Key_Backtab:
      ComboClick(input);
      MoveCurrentCell(input, key == Qt::Key_Right || key == Qt::Key_Tab);
      return true;
    default:
      return false;
  }
}

void SlaveMonitorEditors::MoveCurrentCell(bool input, bool forward) {
  // An applied format leaves the row's state cell current; the keys go on
  // from there: forward to the first column of the next row, back to the
  // value cell. On the last row nothing moves forward.
  QTableWidget* grid = input ? grids_.MSFlexGridInputModule : grids_.MSFlexGridOutputModule;
  int& row = input ? state_.InModuleRow : state_.OutModuleRow;
  int& col = input ? state_.InModuleCol : state_.OutModuleCol;
  const int stateCol = grid->columnCount() - 1;
  const int rows = grid->rowCount() + 1;
  if (forward && row + 1 >= rows) return;
  if (forward) {
    ++row;
    col = 1;
  } else {
    col = stateCol - 1;
  }
  grid->setCurrentCell(row - 1, col);
}

bool SlaveMonitorEditors::eventFilter(QObject* watched, QEvent* event) {
  const bool key = event->type() == QEvent::KeyPress;
  const bool focusOut = event->type() == QEvent::FocusOut;
  if (!key && !focusOut) return QObject::eventFilter(watched, event);
  const int code = key ? static_cast<QKeyEvent*>(event)->key() : 0;
  const bool commit = code == Qt::Key_Return || code == Qt::Key_Enter || code == Qt::Key_Tab;
  const bool escape = code == Qt::Key_Escape;

  if (watched == grids_.ComboInModule || watched == grids_.ComboOutModule) {
    const bool input = watched == grids_.ComboInModule;
    auto* list = static_cast<QComboBox*>(watched);
    if (key && ComboKeyDown(input, list, code)) return true;
    if (focusOut && list->isVisible() && !list->view()->isVisible()) Close(list, false);
    return QObject::eventFilter(watched, event);
  }
  if (watched == grids_.txtInModule || watched == grids_.txtInTag) {
    auto* editor = static_cast<QLineEdit*>(watched);
    if (commit || escape) {
      Close(editor, true);
      return true;
    }
    if (focusOut && editor->isVisible()) Close(editor, false);
    return QObject::eventFilter(watched, event);
  }
  if (watched == grids_.txtOutModule || watched == grids_.txtOutTag) {
    auto* editor = static_cast<QLineEdit*>(watched);
    const bool module = watched == grids_.txtOutModule;
    if (escape) {
      Close(editor, false);
      return true;
    }
    if (commit || (focusOut && editor->isVisible())) {
      if (module)
        SetTextToMSFlexFGridOut();
      else
        SetTextToMsFlexGridOutTag();
      return commit;
    }
    if (key && module) {
      const QString format = MonitorCell(grids_.MSFlexGridOutputModule, state_.OutModuleRow, 2);
      if (format != state_.FormatStr && format != state_.FormatBool &&
          RefuseValueKey(editor, *static_cast<QKeyEvent*>(event)))
        return true;
    }
  }
  return QObject::eventFilter(watched, event);
}
