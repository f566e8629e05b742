#include "online/ModuleOutputEditor.h"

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
#include "online/OutputValueCheck.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/TrellanXml.h"

ModuleOutputEditor::ModuleOutputEditor(MonitorModifyForModules& window) : QObject(&window), w_(window) {
  editor_ = new InPlaceEditor(w_.txtOut, this);
  editor_->SetCommitKeys({Qt::Key_Return});
  editor_->RefuseChar = [this](QChar ch) { return txtOut_KeyPress(ch); };
  editor_->KeyDown = [this](const QKeyEvent& key) { return TabPressed(key); };
  editor_->Commit = [this](const InPlaceEditor::Exit& how) {
    // Enter also moves on to the next byte; leaving for another control
    // only writes.
    if (how.by == InPlaceEditor::Exit::By::Key)
      EnterPressed();
    else
      SetTextToMSFlexGridOut();
    return true;
  };
  editor_->Drop = [this] {
    Hide();
    w_.cmdOK->setFocus();
  };
  QTableWidget* grid = w_.MSFlexGridOut;
  connect(grid, &QTableWidget::cellPressed, this, [this](int row, int col) { MSFlexGridOut_MouseDown(row + 1, col); });
  connect(grid->horizontalHeader(), &QHeaderView::sectionPressed, this, [this] { MSFlexGridOut_MouseDown(0, 0); });
  connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { Hide(); });
}

int ModuleOutputEditor::MaxLength(int32_t format) {
  // A REAL shows with four decimals and no exponent: the largest one takes
  // 39 digits, its sign and ".0000". A shorter limit would cut the value the
  // editor opens with, and Enter would write the cut one.
  static constexpr int kLengths[] = {4, 8, 5, 4, 45, 1};
  return format >= VTYPE_HEX && format <= VTYPE_STR ? kLengths[format] : 4;
}

void ModuleOutputEditor::TimerOn() {
  if (!w_.TimerModule->isActive()) w_.TimerModule->start();
}

void ModuleOutputEditor::Hide() {
  editor_->Close();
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
    editor_->Open();
    w_.txtOut->selectAll();
    return;
  }
  // The heading row, the byte column or a row without a value: nothing to
  // edit, and polling goes on.
  if (row < 1 || MonitorCell(w_.MSFlexGridOut, row, 0).isEmpty()) editor_->Close();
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
  // Closed first, so that a box the write raises commits nothing again.
  editor_->Close();
  const QString edited = w_.txtOut->text();
  if (!edited.isEmpty() && !StationExchangesData(w_.SlaveAddress, w_.SlotNumber + 1)) {
    // The row keeps showing that there is no value.
    TellNoDataExchange(w_.SlaveAddress);
  } else if (!edited.isEmpty()) {
    SetMonitorCell(w_.MSFlexGridOut, OutEditRow, 1, edited);
    // Only the edited row comes from its text; the module's other bytes are
    // written back as they were read. A text that is not one value of the
    // format is refused as the engine refuses it, and nothing is written:
    // the box says what is wrong with the text (a byte's range in the
    // format), not that a write failed.
    const int32_t format = w_.ValueFormat();
    const std::optional<QByteArray> row = OneValueBytes(edited, format);
    const QByteArray outputs = row ? OutputBytes() : QByteArray();
    int32_t rc = PBCORE_ERR_GENERAL;
    if (row && !outputs.isEmpty())
      rc = PbCore::Instance().PBCORE_SetModuleIOOutStr(w_.SlaveAddress, w_.SlotNumber + 1, VTYPE_HEX,
                                                       ModuleWriteText(outputs, OutEditRow, format, *row));
    const QString fault = row ? QString() : OutputValueFault(edited, format, format == VTYPE_REAL ? 4 : 1);
    if (!fault.isEmpty())
      MsgBox(fault, MsgExclamation, LngText("/Error/ErrorGeneral"));
    else if (rc < 0 && rc != PBCORE_ERR_ENGINE_EXCEPTION)
      MsgBox(LngText("/Error/ErrSetDPRAddrDataOutput") + QStringLiteral("\r\r"), MsgExclamation,
             LngText("/Error/ErrorGeneral"));
  }
  TimerOn();
  writing_ = false;
}

QByteArray ModuleOutputEditor::OutputBytes() const {
  PbCore& core = PbCore::Instance();
  int32_t state = 0;
  const int32_t rc =
      core.PBCORE_GetModuleIOOutStr(w_.SlaveAddress, w_.SlotNumber + 1, VTYPE_HEX, &state, BlankTransferText());
  if (rc <= 0) return {};
  return ModuleAnswerBytes(core.TransferText(), core.TransferLength());
}

bool ModuleOutputEditor::Filtered() const {
  const int32_t format = w_.ValueFormat();
  return format != VTYPE_BOOL && format != VTYPE_STR;
}

bool ModuleOutputEditor::txtOut_KeyPress(QChar ch) {
  if (!Filtered()) return false;
  // A refused character never reaches the text: the text stays as it was.
  return OutputValueKeyRefused(ch, w_.ValueFormat());
}

bool ModuleOutputEditor::TabPressed(const QKeyEvent& key) {
  if (key.key() != Qt::Key_Tab && key.key() != Qt::Key_Backtab) return false;
  if (!Filtered()) {
    editor_->CommitNow(InPlaceEditor::Exit{InPlaceEditor::Exit::By::Key, Qt::Key_Return});
    return true;
  }
  // A Tab is no value character: refused like any other.
  OutputValueKeyRefused(QLatin1Char('\t'), w_.ValueFormat());
  return true;
}
