#include "online/SlaveMonitorDpv1.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include "online/MemoryAddressGrid.h"
#include "online/MonitorWindowParts.h"
#include "online/OutputValueCheck.h"
#include "online/SlaveMonitorParts.h"
#include "services/Conversions.h"
#include "services/KeyFilters.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/PbCore.h"
#include "services/TrellanXml.h"
#include "services/ValidatingLineEdit.h"

namespace {

constexpr int kCharsPerLine = 65;  // 13 bytes of "0x%02X;"

struct Range {
  double low;
  double high;
};

Range RangeOf(SlaveMonitorDpv1::Field field) {
  return field == SlaveMonitorDpv1::Field::Length ? Range{1, 240} : Range{0, 255};
}

int32_t Rounded(const QString& text) {
  return ToInt32(SlaveMonitorDpv1::FieldValue(text)).value_or(0);
}

// A paste takes a number only; any other clipboard text pastes nothing, so
// that the box keeps its text wherever the caret stands.
QString PasteNumeric(const QString& clipboard) {
  if (clipboard.isEmpty() || clipboard == QLatin1String("0")) return clipboard;
  const std::optional<int16_t> n = ToInt16(LeadingNumber(clipboard));
  if (!n) return clipboard;
  return *n != 0 ? clipboard : QString();
}

void ShowStatus(QLabel* label, const QString& text, bool failed) {
  SetPlainText(label, text);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, failed ? QColor(255, 0, 0) : QColor(0, 0, 0));
  label->setPalette(palette);
}

class Hourglass {
 public:
  explicit Hourglass(QPushButton* button) : button_(button) {
    button_->setEnabled(false);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  }
  ~Hourglass() {
    QGuiApplication::restoreOverrideCursor();
    button_->setEnabled(true);
  }
  Hourglass(const Hourglass&) = delete;
  Hourglass& operator=(const Hourglass&) = delete;

 private:
  QPushButton* button_;
};

}  // namespace

SlaveMonitorDpv1::SlaveMonitorDpv1(QObject* parent, const SlaveMonitorDpv1Controls& controls, SlaveMonitorState& state)
    : QObject(parent), ui_(controls), state_(state) {
  Bind(ui_.txtSlotR, Field::Slot);
  Bind(ui_.TxtIndexR, Field::Index);
  Bind(ui_.txtReadLen, Field::Length);
  Bind(ui_.txtSlotW, Field::Slot);
  Bind(ui_.txtIndexW, Field::Index);
  Bind(ui_.txtWriteLen, Field::Length);
  for (ValidatingLineEdit* box :
       {ui_.txtSlotR, ui_.TxtIndexR, ui_.txtReadLen, ui_.txtSlotW, ui_.txtIndexW, ui_.txtWriteLen})
    box->setMaxLength(3);
  // The data to write fits the engine's text buffer.
  ui_.txtDataW->setMaxLength(PbCore::kCapacity);
  TakesTypedCharactersOnly(ui_.txtDataW, KeyFilterKind::HexValue);
  ui_.txtDataW->KeyPress = [this](int16_t& key) {
    // Ctrl+A, Ctrl+C, Ctrl+V and the like keep their editing meaning. The
    // data are hexadecimal values; a refused key never reaches the text.
    if (controlKey_ || key == 8 || key == 13 || key == 27) return;
    HexValuePressed(key);
  };
  ui_.txtDataRValue->setReadOnly(true);
  ui_.txtDataRValue->installEventFilter(this);
  ui_.txtDataW->installEventFilter(this);
  connect(ui_.cmdRead, &QPushButton::clicked, this, &SlaveMonitorDpv1::cmdRead_Click);
  connect(ui_.cmdWrite, &QPushButton::clicked, this, &SlaveMonitorDpv1::cmdWrite_Click);
}

void SlaveMonitorDpv1::Bind(ValidatingLineEdit* box, Field field) {
  TakesTypedCharactersOnly(box, KeyFilterKind::Number);
  box->KeyPress = [box, field](int16_t& key) {
    if (NumberPressed(key) != 0) return;
    // The next key replaces what the box holds.
    if (field == Field::Index)
      box->selectAll();
    else
      box->setSelection(1, static_cast<int>(box->text().size()));
  };
  // A paste that is no number keeps the box's text without a word.
  box->PasteFilter = &PasteNumeric;
  box->Validate = [this, box, field](bool& cancel) { cancel = Refuse(box, field); };
}

double SlaveMonitorDpv1::FieldValue(const QString& text) {
  return MemoryAddressGrid::FieldNumber(text);
}

bool SlaveMonitorDpv1::Refuse(ValidatingLineEdit* box, Field field) {
  const QString text = box->text();
  if (text.isEmpty()) return false;
  const Range range = RangeOf(field);
  const double value = FieldValue(text);
  if (value >= range.low && value <= range.high) return false;
  if (field == Field::Length) {
    MsgBox(LngText("/Error/ErrReadLen"), MsgExclamation, LngText("/Error/ErrorGeneral"));
  } else {
    // "Value of" and the field's name, with the blank the language text leaves out.
    QString title = LngText("/Error/ErrorValueParameter");
    if (!title.isEmpty() && !title.endsWith(QLatin1Char(' '))) title += QLatin1Char(' ');
    title += field == Field::Slot ? QStringLiteral("Slot") : QStringLiteral("Index");
    MsgBox(LngText("/Error/ErrorOutOfRange") + QStringLiteral(" (0-255)"), MsgCritical, title);
  }
  if (value > range.high) box->setText(QString::number(range.high));
  if (FieldValue(box->text()) < range.low) box->setText(QString::number(range.low));
  return true;
}

bool SlaveMonitorDpv1::FieldsPass(std::initializer_list<std::pair<ValidatingLineEdit*, Field>> fields) {
  for (const auto& [box, field] : fields) {
    if (Refuse(box, field)) {
      box->setFocus();
      return false;
    }
  }
  return true;
}

QString SlaveMonitorDpv1::ReadDataLines(const QString& answer) {
  QString lines;
  for (qsizetype at = 0; at < answer.size(); at += kCharsPerLine) {
    if (at > 0) lines += QStringLiteral("\r\n");
    lines += answer.mid(at, kCharsPerLine);
  }
  return lines;
}

void SlaveMonitorDpv1::cmdRead_Click() {
  if (!FieldsPass({{ui_.txtSlotR, Field::Slot}, {ui_.TxtIndexR, Field::Index}, {ui_.txtReadLen, Field::Length}}))
    return;
  // The disabled button hands the focus on; it goes where the next request
  // starts, never into a box whose text the next key would replace.
  ui_.txtSlotR->setFocus();
  const Hourglass busy(ui_.cmdRead);
  PbCore& core = PbCore::Instance();
  const int32_t rc =
      core.PBCORE_DPV1ReadData(state_.SlaveAddress, Rounded(ui_.txtSlotR->text()), Rounded(ui_.TxtIndexR->text()),
                               Rounded(ui_.txtReadLen->text()), BlankTransferText());
  if (rc < 0) {
    state_.DataRText.clear();
    ui_.txtDataRValue->setPlainText(QString());
    ShowStatus(ui_.lblStatusRValue, core.TransferLength() >= 1 ? core.TransferText() : state_.StatusTextFault, true);
    return;
  }
  state_.DataRText = ReadDataLines(core.TransferLength() > 0 ? core.TransferText() : QString());
  ui_.txtDataRValue->setPlainText(state_.DataRText);
  ShowStatus(ui_.lblStatusRValue, state_.StatusTextOK, false);
}

void SlaveMonitorDpv1::cmdWrite_Click() {
  if (!FieldsPass({{ui_.txtSlotW, Field::Slot}, {ui_.txtIndexW, Field::Index}, {ui_.txtWriteLen, Field::Length}}))
    return;
  // The engine refuses data it cannot send whole without saying why; the
  // status says what is wrong with it instead of a bare fault.
  // The record's length bounds the data: more data is the data's fault, told
  // in those words.
  if (const QString fault = OutputValueFault(ui_.txtDataW->text(), VTYPE_HEX, Rounded(ui_.txtWriteLen->text()),
                                             "/Error/ErrDataPastLength");
      !fault.isEmpty()) {
    ShowStatus(ui_.lblStatusWValue, fault, true);
    return;
  }
  ui_.txtSlotR->setFocus();
  const Hourglass busy(ui_.cmdWrite);
  PbCore& core = PbCore::Instance();
  const int32_t rc =
      core.PBCORE_DPV1WriteData(state_.SlaveAddress, Rounded(ui_.txtSlotW->text()), Rounded(ui_.txtIndexW->text()),
                                Rounded(ui_.txtWriteLen->text()), ui_.txtDataW->text());
  if (rc < 0)
    ShowStatus(ui_.lblStatusWValue, core.TransferLength() >= 1 ? core.TransferText() : state_.StatusTextFault, true);
  else
    ShowStatus(ui_.lblStatusWValue, state_.StatusTextOK, false);
}

bool SlaveMonitorDpv1::eventFilter(QObject* watched, QEvent* event) {
  // The read data are for reading: the box never keeps the focus and is
  // scrolled with its scroll bar.
  if (watched == ui_.txtDataRValue && event->type() == QEvent::FocusIn) ui_.txtSlotR->setFocus();
  // The data box's key filter hears whether Ctrl is held with the key.
  if (watched == ui_.txtDataW && event->type() == QEvent::KeyPress)
    controlKey_ = (static_cast<QKeyEvent*>(event)->modifiers() & Qt::ControlModifier) != 0;
  return QObject::eventFilter(watched, event);
}
