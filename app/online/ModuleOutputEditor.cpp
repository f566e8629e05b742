#include "online/ModuleOutputEditor.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>

#include "online/ModuleMonitorValues.h"
#include "online/MonitorModifyForModules.h"
#include "online/MonitorWindowParts.h"
#include "services/KeyFilters.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/TrellanXml.h"

ModuleOutputEditor::ModuleOutputEditor(MonitorModifyForModules& window) : QObject(&window), w_(window) {
  w_.txtOut->installEventFilter(this);
  QTableWidget* grid = w_.MSFlexGridOut;
  connect(grid, &QTableWidget::cellPressed, this, [this](int row, int col) { MSFlexGridOut_MouseDown(row + 1, col); });
  connect(grid->horizontalHeader(), &QHeaderView::sectionPressed, this, [this] { MSFlexGridOut_MouseDown(0, 0); });
  connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { Hide(); });
}

int ModuleOutputEditor::MaxLength(int32_t format) {
  static constexpr int kLengths[] = {4, 8, 5, 4, 20, 1};
  return format >= VTYPE_HEX && format <= VTYPE_STR ? kLengths[format] : 4;
}

void ModuleOutputEditor::TimerOn() {
  if (!w_.TimerModule->isActive()) w_.TimerModule->start();
}

void ModuleOutputEditor::Hide() {
  w_.txtOut->hide();
  TimerOn();
}

void ModuleOutputEditor::MSFlexGridOut_MouseDown(int row, int col) {
  if (row >= 1) {
    OutEditRow = row;
    OutEditCol = col;
  }
  if (row >= 1 && col == 1 && !MonitorCell(w_.MSFlexGridOut, row, 0).isEmpty()) {
    w_.TimerModule->stop();
    w_.txtOut->setMaxLength(MaxLength(w_.ValueFormat()));
    SizeText();
    w_.txtOut->show();
    w_.txtOut->setFocus();
    w_.txtOut->selectAll();
    return;
  }
  // The heading row, the byte column or a row without a value: nothing to
  // edit, and polling goes on.
  if (row < 1 || MonitorCell(w_.MSFlexGridOut, row, 0).isEmpty()) w_.txtOut->hide();
  TimerOn();
  w_.cmdOK->setFocus();
}

void ModuleOutputEditor::SizeText() {
  w_.txtOut->setText(MonitorCell(w_.MSFlexGridOut, OutEditRow, 1));
  PlaceOverCell(w_.MSFlexGridOut, w_.txtOut, OutEditRow, 1);
}

void ModuleOutputEditor::EnterPressed() {
  SetTextToMSFlexGridOut();
  QTableWidget* grid = w_.MSFlexGridOut;
  // The next press on the value column edits the following byte.
  if (OutEditRow < grid->rowCount()) {
    ++OutEditRow;
    grid->setCurrentCell(OutEditRow - 1, 1);
  }
  TimerOn();
}

void ModuleOutputEditor::SetTextToMSFlexGridOut() {
  if (writing_) return;
  writing_ = true;
  const QString edited = w_.txtOut->text();
  if (!edited.isEmpty()) {
    QTableWidget* grid = w_.MSFlexGridOut;
    SetMonitorCell(grid, OutEditRow, 1, edited);
    QStringList rows;
    for (int32_t k = 1; k <= w_.OutputLength; ++k) rows.append(MonitorCell(grid, k, 1));
    int32_t format = w_.ValueFormat();
    const QString text = EngineWriteText(ModuleWriteText(rows, w_.OutputLength, format, edited), format);
    PbCore& core = PbCore::Instance();
    const int32_t rc = core.PBCORE_SetModuleIOOutStr(w_.SlaveAddress, w_.SlotNumber + 1, format, text);
    if (rc < 0 && rc != PBCORE_ERR_ENGINE_EXCEPTION) {
      // Hidden first, so that the box's focus change writes nothing twice.
      w_.txtOut->hide();
      MsgBox(LngText("/Error/ErrSetDPRAddrDataOutput") + QStringLiteral("\r\r"), MsgExclamation,
             LngText("/Error/ErrorGeneral"));
    }
  }
  w_.txtOut->hide();
  TimerOn();
  writing_ = false;
}

bool ModuleOutputEditor::eventFilter(QObject* watched, QEvent* event) {
  if (watched != w_.txtOut) return QObject::eventFilter(watched, event);
  if (event->type() == QEvent::FocusOut) {
    // Leaving the editor for another control of the window writes what it
    // holds; a message box or another window taking the focus does not.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    const bool toAnotherControl = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
    if (toAnotherControl && w_.txtOut->isVisible() && !writing_) SetTextToMSFlexGridOut();
    return QObject::eventFilter(watched, event);
  }
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  const int32_t format = w_.ValueFormat();
  const bool filtered = format != VTYPE_BOOL && format != VTYPE_STR;
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      EnterPressed();
      return true;
    case Qt::Key_Escape:
      Hide();
      w_.cmdOK->setFocus();
      return true;
    case Qt::Key_Tab:
      if (filtered) {
        // A Tab is no value character: refused like any other.
        int16_t tab = 9;
        NumberOrHexValuePressed(tab);
        if (!w_.txtOut->text().isEmpty()) w_.txtOut->setText(w_.txtOut->text().chopped(1));
      } else {
        EnterPressed();
      }
      return true;
    default:
      break;
  }
  if (filtered && RefuseValueKey(w_.txtOut, *key)) return true;
  return QObject::eventFilter(watched, event);
}
