#include "online/SlaveMonitorEditors.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "online/MemoryAddressGrid.h"
#include "online/MonitorModifyForSlave.h"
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

SlaveMonitorEditors::SlaveMonitorEditors(MonitorModifyForSlave& window) : QObject(&window), w_(window) {
  for (QWidget* control : std::initializer_list<QWidget*>{w_.txtInModule, w_.txtOutModule, w_.txtInTag, w_.txtOutTag,
                                                          w_.ComboInModule, w_.ComboOutModule})
    control->installEventFilter(this);
  // Inputs are shown, never changed; selecting and copying still work.
  w_.txtInModule->setReadOnly(true);
  w_.txtInTag->setReadOnly(true);
  for (QLineEdit* out : {w_.txtOutModule, w_.txtOutTag}) {
    QPalette palette = out->palette();
    palette.setColor(QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
    out->setPalette(palette);
  }
  connect(w_.ComboInModule, &QComboBox::activated, this, [this] { ComboClick(true); });
  connect(w_.ComboOutModule, &QComboBox::activated, this, [this] { ComboClick(false); });
}

void SlaveMonitorEditors::TimerOn() {
  if (!w_.TimerSlave->isActive()) w_.TimerSlave->start();
}

void SlaveMonitorEditors::Close(QWidget* control, bool focusOk) {
  control->hide();
  TimerOn();
  if (focusOk) w_.cmdOK->setFocus();
}

void SlaveMonitorEditors::CloseAll() {
  for (QWidget* control : std::initializer_list<QWidget*>{w_.txtInModule, w_.txtOutModule, w_.txtInTag, w_.txtOutTag,
                                                          w_.ComboInModule, w_.ComboOutModule})
    control->hide();
  TimerOn();
  w_.cmdOK->setFocus();
}

void SlaveMonitorEditors::Place(QTableWidget* grid, QWidget* control, int row, int col) {
  PlaceOverCell(grid, control, row, col);
  if (qobject_cast<QComboBox*>(control) != nullptr && control->height() < control->sizeHint().height())
    control->resize(control->width(), control->sizeHint().height());
}

bool SlaveMonitorEditors::IsUnderEditor(const QTableWidget* grid, int row) const {
  if (grid == w_.MSFlexGridInputModule)
    return row == w_.InModuleRow && (w_.txtInModule->isVisible() || w_.ComboInModule->isVisible());
  if (grid == w_.MSFlexGridOutputModule)
    return row == w_.OutModuleRow && (w_.txtOutModule->isVisible() || w_.ComboOutModule->isVisible());
  if (grid == w_.MSFlexGridInputTag) return row == w_.InTagRow && w_.txtInTag->isVisible();
  if (grid == w_.MSFlexGridOutputTag) return row == w_.OutTagRow && w_.txtOutTag->isVisible();
  return false;
}

void SlaveMonitorEditors::ModuleGridPressed(bool input, int row, int col) {
  QTableWidget* grid = input ? w_.MSFlexGridInputModule : w_.MSFlexGridOutputModule;
  QComboBox* list = input ? w_.ComboInModule : w_.ComboOutModule;
  QLineEdit* editor = input ? w_.txtInModule : w_.txtOutModule;
  (input ? w_.InModuleRow : w_.OutModuleRow) = row;
  (input ? w_.InModuleCol : w_.OutModuleCol) = col;
  if (row < 1 || MonitorModifyForSlave::Cell(grid, row, 0).isEmpty()) {
    list->hide();
    editor->hide();
    TimerOn();
    w_.cmdOK->setFocus();
    return;
  }
  if (col == 2) {
    w_.TimerSlave->stop();
    editor->hide();
    Place(grid, list, row, col);
    const int32_t code = w_.FormatCode(MonitorModifyForSlave::Cell(grid, row, 2));
    list->setCurrentIndex(code >= 0 ? code : 0);
    list->show();
    list->setFocus();
  } else if (col == 3) {
    w_.TimerSlave->stop();
    list->hide();
    Place(grid, editor, row, col);
    editor->setText(MonitorModifyForSlave::Cell(grid, row, 3));
    editor->show();
    editor->setFocus();
    editor->selectAll();
  } else if (col == 0 || col == 1) {
    w_.OpenModuleMonitor(input, row);
  } else {
    w_.cmdOK->setFocus();
  }
}

void SlaveMonitorEditors::TagGridPressed(bool input, int row, int col) {
  QTableWidget* grid = input ? w_.MSFlexGridInputTag : w_.MSFlexGridOutputTag;
  QLineEdit* editor = input ? w_.txtInTag : w_.txtOutTag;
  (input ? w_.InTagRow : w_.OutTagRow) = row;
  (input ? w_.InTagCol : w_.OutTagCol) = col;
  if (row < 1 || MonitorModifyForSlave::Cell(grid, row, 1).isEmpty()) {
    Close(editor, true);
    return;
  }
  if (col != 4) {
    w_.cmdOK->setFocus();
    return;
  }
  w_.TimerSlave->stop();
  Place(grid, editor, row, col);
  editor->setText(MonitorModifyForSlave::Cell(grid, row, 4));
  editor->show();
  editor->setFocus();
  editor->selectAll();
}

void SlaveMonitorEditors::ComboClick(bool input) {
  QTableWidget* grid = input ? w_.MSFlexGridInputModule : w_.MSFlexGridOutputModule;
  QComboBox* list = input ? w_.ComboInModule : w_.ComboOutModule;
  const int row = input ? w_.InModuleRow : w_.OutModuleRow;
  const int32_t slot = input ? w_.RowModel().ModuleOfInRow(row) : w_.RowModel().ModuleOfOutRow(row);
  list->hide();
  if (slot >= 0) {
    const int32_t format = list->currentIndex();
    MonitorModifyForSlave::SetCell(grid, row, 2, w_.FormatName(format));
    PbCore& core = PbCore::Instance();
    int32_t state = 1;
    const int32_t rc =
        input ? core.PBCORE_GetModuleIOInStr(w_.SlaveAddress, slot + 1, format, &state, BlankTransferText())
              : core.PBCORE_GetModuleIOOutStr(w_.SlaveAddress, slot + 1, format, &state, BlankTransferText());
    QString value = core.TransferText();
    if (format == VTYPE_STR) value.replace(QChar(0), QLatin1Char(' '));
    if (rc > 0 || rc == -17) {
      w_.RowModel().WriteRow(grid, row, 3, rc, state, value, true, false);
      if (rc == -17 && !input) MonitorModifyForSlave::SetCell(grid, row, 3, QString());
    } else if (!input) {
      MsgBox(LngText("/Error/ErrGetDPRAddrDataOutput") + QStringLiteral("\r\r"), MsgExclamation,
             LngText("/Error/ErrorGeneral"));
    }
  }
  TimerOn();
  w_.cmdOK->setFocus();
}

void SlaveMonitorEditors::SetTextToMSFlexFGridOut() {
  if (committing_) return;
  committing_ = true;
  QTableWidget* grid = w_.MSFlexGridOutputModule;
  const int row = w_.OutModuleRow;
  QString text = w_.txtOutModule->text();
  MonitorModifyForSlave::SetCell(grid, row, 3, text);
  w_.txtOutModule->hide();
  const int32_t slot = w_.RowModel().ModuleOfOutRow(row);
  int32_t rc = -1;
  if (slot >= 0 && MonitorModifyForSlave::Cell(grid, row, 4).trimmed() != w_.StatusTextOutside) {
    const int32_t format = w_.FormatCode(MonitorModifyForSlave::Cell(grid, row, 2));
    if (format == VTYPE_STR) text.replace(QLatin1Char(' '), QChar(0));
    if (format >= 0) {
      int32_t sent = format;
      const QString engineText = EngineWriteText(text, sent);
      rc = PbCore::Instance().PBCORE_SetModuleIOOutStr(w_.SlaveAddress, slot + 1, sent, engineText);
    }
  }
  if (rc < 0 && rc != PBCORE_ERR_ENGINE_EXCEPTION) WriteFailed(false);
  TimerOn();
  w_.cmdOK->setFocus();
  committing_ = false;
}

void SlaveMonitorEditors::SetTextToMsFlexGridOutTag() {
  if (committing_) return;
  committing_ = true;
  QTableWidget* grid = w_.MSFlexGridOutputTag;
  const int row = w_.OutTagRow;
  const QString text = w_.txtOutTag->text();
  MonitorModifyForSlave::SetCell(grid, row, 4, text);
  w_.txtOutTag->hide();
  const int32_t tagNo = w_.RowModel().TagNoOfOutTagRow(row);
  if (tagNo != 0) {
    int32_t rc = -1;
    if (MonitorModifyForSlave::Cell(grid, row, 5).trimmed() != w_.StatusTextOutside) {
      const QString padded = text + QString(qMax(0, PbCore::kCapacity - int(text.size())), QLatin1Char(' '));
      PbcoreText* buffer = PbCore::Instance().SetTransferText(padded);
      buffer->length = static_cast<int32_t>(text.size());
      rc = PbCore::Instance().PBCORE_SetTagDPRDataOutput(w_.SlaveAddress, w_.RowModel().ModuleOfOutTagRow(row) + 1,
                                                         tagNo, buffer);
    }
    if (rc == -17)
      ErrorDef_ErrorMessage(rc, QStringLiteral("PBCORE_SetTagDPRDataOutput"));
    else if (rc < 0 && rc != PBCORE_ERR_ENGINE_EXCEPTION)
      WriteFailed(true);
  }
  // A row without a tag ends the edit all the same: the refresh comes back.
  TimerOn();
  w_.cmdOK->setFocus();
  committing_ = false;
}

bool SlaveMonitorEditors::eventFilter(QObject* watched, QEvent* event) {
  const bool key = event->type() == QEvent::KeyPress;
  const bool focusOut = event->type() == QEvent::FocusOut;
  if (!key && !focusOut) return QObject::eventFilter(watched, event);
  const int code = key ? static_cast<QKeyEvent*>(event)->key() : 0;
  const bool commit = code == Qt::Key_Return || code == Qt::Key_Enter || code == Qt::Key_Tab;
  const bool escape = code == Qt::Key_Escape;

  if (watched == w_.ComboInModule || watched == w_.ComboOutModule) {
    const bool input = watched == w_.ComboInModule;
    auto* list = static_cast<QComboBox*>(watched);
    if (commit || escape) {
      ComboClick(input);
      return true;
    }
    if (focusOut && list->isVisible() && !list->view()->isVisible()) Close(list, false);
    return QObject::eventFilter(watched, event);
  }
  if (watched == w_.txtInModule || watched == w_.txtInTag) {
    auto* editor = static_cast<QLineEdit*>(watched);
    if (commit || escape) {
      Close(editor, true);
      return true;
    }
    if (focusOut && editor->isVisible()) Close(editor, false);
    return QObject::eventFilter(watched, event);
  }
  if (watched == w_.txtOutModule || watched == w_.txtOutTag) {
    auto* editor = static_cast<QLineEdit*>(watched);
    const bool module = watched == w_.txtOutModule;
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
      const QString format = MonitorModifyForSlave::Cell(w_.MSFlexGridOutputModule, w_.OutModuleRow, 2);
      if (format != w_.FormatStr && format != w_.FormatBool && RefuseValueKey(editor, *static_cast<QKeyEvent*>(event)))
        return true;
    }
  }
  return QObject::eventFilter(watched, event);
}
