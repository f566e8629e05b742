/*
 * Runs a modal dialog that asks the bus module to give a station another address.
 * GetDataFromMainForm stores the caller's data, has Form_Load fill and place the dialog, and
 * blocks in exec until it closes. Entry is limited to digits at the boxes, the range is tested
 * when a box is left or Send is pressed, and only then does cmdSend_Click make the request. After
 * a success AfterConfirmedChange stores and signals the new address and asks whether to close.
 * directionMod_ decides which box is fixed to slaveIndex_: the current address when true, the new
 * one when false.
 */
#include "online/SetSlaveAdress.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QTimer>

#include "mainwindow/TreLLAN.h"
#include "pbcore.h"
#include "services/Conversions.h"
#include "services/Help.h"
#include "services/KeyFilters.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"
#include "services/WindowRegistry.h"
#include "services/WindowTeardown.h"

namespace {

constexpr int kHelpContext = 278;
// Colour numbers with red in the lowest byte: 255 is 0x0000FF and 65280 is 0x00FF00. DesignColor
// turns them into Qt colours.
constexpr uint32_t kRed = 255;
constexpr uint32_t kGreen = 65280;

// The module's refusals of the bus service and their status texts.
QString RefusalText(int32_t result) {
  // Reached only for results above 1; a refusal without a text of its own falls to the default.
  switch (result) {
    case 2:
      return QStringLiteral("Failure(RR)");
    case 3:
      return QStringLiteral("Failure(RS)");
    case 9:
      return QStringLiteral("Failure(NR)");
    case 15:
      return QStringLiteral("Failure(NA)");
    default:
      return QStringLiteral("Failure(OTHER)");
  }
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QRect& twips) {
  auto* label = new QLabel(parent);
  label->setObjectName(QLatin1String(name));
  label->setGeometry(TwipsToPixels(twips));
  return label;
}

QLineEdit* MakeAddressBox(QWidget* parent, const char* name, const QRect& twips) {
  auto* box = new QLineEdit(parent);
  box->setObjectName(QLatin1String(name));
  box->setGeometry(TwipsToPixels(twips));
  // Three digits still admit values such as 999, so the length is no range check;
  // ValidateAddressBox does that.
  box->setMaxLength(3);
  // Typed keys go through the numeric key filter; what arrives otherwise
  // (a paste, a dropped text) must be digits too, so no foreign characters
  // or signs ever reach the request.
  box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), box));
  TakesTypedCharactersOnly(box, KeyFilterKind::Number);
  return box;
}

}  // namespace

SetSlaveAdress::SetSlaveAdress(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SetSlaveAdress"));
  setModal(true);
  setFixedSize(TwipsToPixels(QSize(5160, 2340)));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  lblOldAddress = MakeLabel(this, "lblOldAddress", QRect(120, 180, 2880, 255));
  txtCurrentAddress = MakeAddressBox(this, "txtCurrentAddress", QRect(3120, 120, 615, 315));
  lblNewAddress = MakeLabel(this, "lblNewAddress", QRect(120, 600, 2880, 255));
  txtNewAddress = MakeAddressBox(this, "txtNewAddress", QRect(3120, 540, 615, 315));
  chkNoAddChange = new QCheckBox(this);
  chkNoAddChange->setObjectName(QStringLiteral("chkNoAddChange"));
  chkNoAddChange->setGeometry(TwipsToPixels(QRect(120, 1005, 255, 255)));
  lblNoAddChange = MakeLabel(this, "lblNoAddChange", QRect(480, 1005, 4560, 255));
  lblNoAddChange->setBuddy(chkNoAddChange);
  lblStatus = MakeLabel(this, "lblStatus", QRect(120, 1500, 1200, 255));
  txtStatusValue = new QLineEdit(this);
  txtStatusValue->setObjectName(QStringLiteral("txtStatusValue"));
  txtStatusValue->setGeometry(TwipsToPixels(QRect(1320, 1440, 1680, 315)));
  // The status is display only. Being disabled, the box paints its text from the Disabled palette
  // group, which SetStatus therefore has to colour too.
  txtStatusValue->setEnabled(false);
  cmdSend = new QPushButton(this);
  cmdSend->setObjectName(QStringLiteral("cmdSend"));
  cmdSend->setGeometry(TwipsToPixels(QRect(3840, 1410, 1170, 375)));
  cmdSend->setDefault(false);
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in an address box
  // could then press Send. Enter is handled in eventFilter instead.
  cmdSend->setAutoDefault(false);
  setTabOrder(txtCurrentAddress, txtNewAddress);
  setTabOrder(txtNewAddress, chkNoAddChange);
  setTabOrder(chkNoAddChange, cmdSend);

  connect(cmdSend, &QPushButton::clicked, this, &SetSlaveAdress::cmdSend_Click);
  cmdSend->installEventFilter(this);
  for (QLineEdit* box : {txtCurrentAddress, txtNewAddress}) {
    box->installEventFilter(this);
    connect(box, &QLineEdit::textChanged, this, [this, box] {
      // A changed text is a new value to judge, so the next failed check may show its message
      // again.
      if (refusedBox_ == box) refusedBox_ = nullptr;
    });
  }
  // The signal covers the whole application, so OnFocusChanged has to sort out the moves that
  // concern this dialog.
  connect(qApp, &QApplication::focusChanged, this, &SetSlaveAdress::OnFocusChanged);
}

SetSlaveAdress::~SetSlaveAdress() {
  DetachWindow(this);
  // GetDataFromMainForm normally takes the window out of the registry after exec; this covers a
  // dialog destroyed while still registered, so that no dangling pointer stays there.
  if (registered_) WindowRegistry::Instance().Remove(this);
}

// Text whose number does not fit 32 bits becomes -1, which lies below the valid range, so callers
// need no separate error path.
int32_t SetSlaveAdress::AddressValue(const QString& text) {
  const std::optional<int32_t> value = ToInt32(RoundHalfEven(LeadingNumber(text)));
  return value.value_or(-1);
}

uint32_t SetSlaveAdress::StatusColor() const {
  return statusColor_;
}

void SetSlaveAdress::GetDataFromMainForm(QWidget* ParentForm, int16_t SlaveIndex, int32_t PBNoNum,
                                         const QString& GSDNameString, int32_t MasterAddr,
                                         const QList<int32_t>& SlaveAddresses, bool directionMod) {
  parentForm_ = ParentForm;
  slaveIndex_ = SlaveIndex;
  pbNoNum_ = PBNoNum;
  gsdNameString_ = GSDNameString;
  masterAddr_ = MasterAddr;
  slaveAddresses_ = SlaveAddresses;
  directionMod_ = directionMod;

  // The caller's monitor cycle rests while the dialog talks to the module;
  // it runs again afterwards only if it ran before.
  QPointer<QTimer> monitor =
      ParentForm != nullptr ? ParentForm->findChild<QTimer*>(QStringLiteral("TimerMonitor")) : nullptr;
  const bool monitorWasRunning = monitor != nullptr && monitor->isActive();
  if (monitor != nullptr) monitor->stop();

  // Must come before exec, which returns only once the dialog has closed; texts, position and
  // enabled boxes have to be in place by then.
  Form_Load();
  exec();

  if (registered_) {
    WindowRegistry::Instance().Remove(this);
    registered_ = false;
  }
  if (monitor != nullptr && monitorWasRunning) monitor->start();
}

void SetSlaveAdress::FitTexts() {
  // The design's sizes leave the texts no room to spare; a longer text (a
  // larger font, another language) widens the dialog instead of being cut.
  const int gap = TwipsToPixels(120);
  const int labelRight = std::max(lblOldAddress->x() + lblOldAddress->sizeHint().width(),
                                  lblNewAddress->x() + lblNewAddress->sizeHint().width());
  // In design units: a label at 120 with a text 3200 wide plus the gap of 120 ends at 3440, so the
  // boxes at 3120 move right by 320. Both boxes and Send move by the same amount to keep their
  // alignment, and a text that fits gives 0.
  const int shift = std::max(0, labelRight + gap - txtCurrentAddress->x());
  if (shift > 0) {
    for (QWidget* w : std::initializer_list<QWidget*>{txtCurrentAddress, txtNewAddress, cmdSend})
      w->move(w->x() + shift, w->y());
    for (QLabel* label : {lblOldAddress, lblNewAddress}) label->resize(label->width() + shift, label->height());
  }
  lblNoAddChange->resize(std::max(lblNoAddChange->width(), lblNoAddChange->sizeHint().width()),
                         lblNoAddChange->height());
  // Measured after the shift and the resize above, since either may have pushed a right edge
  // outwards. The dialog only grows here, and its height stays.
  const int needed = std::max({cmdSend->geometry().right(), txtCurrentAddress->geometry().right(),
                               lblNoAddChange->geometry().right()}) +
                     gap;
  if (needed > width()) setFixedSize(needed, height());
}

void SetSlaveAdress::Form_Load() {
  if (!registered_) {
    WindowRegistry::Instance().Add(this);
    registered_ = true;
  }
  for (QWidget* w : std::initializer_list<QWidget*>{this, txtCurrentAddress, txtNewAddress, chkNoAddChange, cmdSend})
    HelpService::SetHelpContextID(w, kHelpContext);
  TreLLAN* main = TreLLAN::Instance();
  if (main != nullptr && !main->LogoPath.isEmpty()) setWindowIcon(QIcon(main->LogoPath));

  // A text the language document does not supply leaves the control as it was.
  if (auto t = Lng(QStringLiteral("/SetSlaveAddr/SetSlaveAddrTitel"))) setWindowTitle(*t);
  if (auto t = Lng(QStringLiteral("/SetSlaveAddr/LblOldSlaveAddress"))) lblOldAddress->setText(*t);
  if (auto t = Lng(QStringLiteral("/SetSlaveAddr/LblNewSlaveAddress"))) lblNewAddress->setText(*t);
  if (auto t = Lng(QStringLiteral("/SetSlaveAddr/LblStatus"))) lblStatus->setText(*t);
  if (auto t = Lng(QStringLiteral("/SetSlaveAddr/CmdSend"))) cmdSend->setText(GetMenuWithAlt(*t));
  if (auto t = Lng(QStringLiteral("/SetSlaveAddr/ChkNoAddChange"))) lblNoAddChange->setText(*t);
  // Has to follow the texts, because it measures the labels' size hints.
  FitTexts();
  faultText_ = LngText("/Fault");
  okText_ = LngText("/OK");

  if (main != nullptr) {
    const QRect m = main->frameGeometry();
    const QRect screen = main->screen() != nullptr ? main->screen()->geometry() : QRect(0, 0, 1920, 1080);
    int top = m.top() + TwipsToPixels(1500);
    if (top + height() > screen.height()) top = screen.height() - TwipsToPixels(1500);
    int left = m.left();
    if (main->GSDPicture != nullptr) {
      const QWidget* panel = main->GSDPicture;
      // Starts at the panel's right edge: a main window at 100 with the panel at 300 inside it and
      // 400 wide gives 800, before the margin is added.
      left += panel->mapTo(main, QPoint(0, 0)).x() + panel->width();
    }
    left += TwipsToPixels(200);
    if (left + width() > screen.width()) left = screen.width() - width() - TwipsToPixels(100);
    move(left, top);
  }

  txtStatusValue->clear();
  // Without a colour only the text changes; the colour of the last result stays until the next one
  // sets its own.
  SetStatus(QString(), std::nullopt);
  chkNoAddChange->setChecked(true);
  refusedBox_ = nullptr;
  // The station's known address goes into the box that is locked, and the focus into the one to be
  // filled in. ValidateAddressBox and cmdSend_Click still read both boxes.
  if (directionMod_) {
    txtNewAddress->clear();
    txtNewAddress->setEnabled(true);
    txtCurrentAddress->setText(QString::number(slaveIndex_));
    txtCurrentAddress->setEnabled(false);
    txtNewAddress->setFocus();
  } else {
    txtNewAddress->setText(QString::number(slaveIndex_));
    txtNewAddress->setEnabled(false);
    txtCurrentAddress->clear();
    txtCurrentAddress->setEnabled(true);
    txtCurrentAddress->setFocus();
  }
}

// Returning true swallows a key, while false lets the control handle it as usual. Send and the two
// address boxes are treated separately; other events go to QDialog.
bool SetSlaveAdress::eventFilter(QObject* watched, QEvent* event) {
  // The dialog has no default button (Enter in the new address moves on to
  // Send and no further), so a focused Send takes Enter itself, as it takes
  // Space.
  if (watched == cmdSend && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Auto-repeat is left out so that holding Enter down does not send the request again and
    // again.
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->isAutoRepeat()) return false;
    // Keypad Enter carries the keypad modifier, which must not count as a modifier here.
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    cmdSend->click();
    return true;
  }
  auto* box = qobject_cast<QLineEdit*>(watched);
  if (event->type() != QEvent::KeyPress || (box != txtCurrentAddress && box != txtNewAddress))
    return QDialog::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // Shortcuts (Ctrl+A, Ctrl+C, Ctrl+V) type no character and keep their
  // editing meaning; what a paste brings is checked by the box itself.
  const int code = KeyAsciiOf(*key);
  if (code < 0) return false;
  int16_t ascii = static_cast<int16_t>(code);
  // A result of 0 refuses the key. It is swallowed and the whole text selected, so that the next
  // digit replaces it.
  if (NumberPressed(ascii) == 0) {
    box->selectAll();
    return true;
  }
  if (code != 13) return false;
  if (box == txtCurrentAddress) {
    // When the new address is fixed, Enter is swallowed without moving the focus.
    if (txtNewAddress->isEnabled()) txtNewAddress->setFocus();
  } else if (ValidateAddressBox(txtNewAddress)) {
    cmdSend->setFocus();
  }
  return true;
}

// Tells whether the box holds a usable address. An empty box fails silently, leaving any message
// to the caller. A value out of range is reported once and then refused without a message until
// its text changes, so that repeated focus changes do not bring up the same box over and over.
bool SetSlaveAdress::ValidateAddressBox(QLineEdit* box) {
  if (box->text().isEmpty()) return false;
  const int32_t value = AddressValue(box->text());
  if (value >= 0 && value <= kHighestAddress) return true;
  if (refusedBox_ != box) {
    // The message box takes the focus and gives it back; the flag keeps OnFocusChanged from
    // validating again meanwhile.
    inValidation_ = true;
    MsgBox(LngText("/Error/ErrHighestAddr"), MsgOkOnly | MsgInformation, LngText("/Error/ErrorGeneral"));
    inValidation_ = false;
    if (box == txtNewAddress) box->clear();
    // Set after the clear above, whose textChanged would otherwise reset the marker.
    refusedBox_ = box;
  }
  return false;
}

void SetSlaveAdress::OnFocusChanged(QWidget* old, QWidget* now) {
  if (inValidation_ || !isVisible()) return;
  auto* box = qobject_cast<QLineEdit*>(old);
  // A disabled box cannot be corrected by the user, so it never pulls the focus back.
  if (box == nullptr || (box != txtCurrentAddress && box != txtNewAddress) || !box->isEnabled()) return;
  // Only a move to another control of this dialog leaves the box; a message
  // box or another window taking the focus does not.
  if (now == nullptr || now == box || now->window() != this) return;
  if (ValidateAddressBox(box)) return;
  QPointer<QLineEdit> keep = box;
  // Deferred to the event loop so that the focus change being reported finishes first. An empty
  // box also gets the focus back, though without a message.
  QTimer::singleShot(0, this, [keep] {
    if (keep != nullptr) keep->setFocus();
  });
}

void SetSlaveAdress::SetStatus(const QString& text, std::optional<uint32_t> color) {
  txtStatusValue->setText(text);
  if (!color) return;
  // Kept beside the palette so that StatusColor returns the plain number.
  statusColor_ = *color;
  QPalette palette = txtStatusValue->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    palette.setColor(group, QPalette::Text, DesignColor(*color));
  txtStatusValue->setPalette(palette);
}

void SetSlaveAdress::cmdSend_Click() {
  // Tested ahead of the range, because ValidateAddressBox says nothing about an empty box.
  if (txtCurrentAddress->text().isEmpty() || txtNewAddress->text().isEmpty()) {
    SetStatus(faultText_, kRed);
    MsgBox(LngText("/Error/ErrSSANoNewAddrSet"), MsgOkOnly | MsgInformation, LngText("/Error/ErrSSANoChange"));
    return;
  }
  // The request carries each address in one byte: nothing outside the bus's
  // station addresses is ever sent.
  for (QLineEdit* box : {txtCurrentAddress, txtNewAddress}) {
    if (!ValidateAddressBox(box)) {
      // The focus can only go to a box that is open for entry; the locked one is left alone.
      if (box->isEnabled()) box->setFocus();
      return;
    }
  }
  const int32_t current = AddressValue(txtCurrentAddress->text());
  const int32_t wanted = AddressValue(txtNewAddress->text());
  // Applies only where the new address is typed. With the master at 2 and slaves at 5 and 9,
  // wanting 2 or 9 ends here before anything is sent.
  if (directionMod_ && (wanted == masterAddr_ || slaveAddresses_.contains(wanted))) {
    MsgBox(LngText("/Question/AddressInUse"), MsgOkOnly | MsgInformation, LngText("/Error/ErrorGeneral"));
    return;
  }

  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int32_t rc =
      PbCore::Instance().PBCORE_SetSlaveAddress(current, wanted, chkNoAddChange->isChecked() ? 1 : 0, gsdNameString_);
  // Restored before the result is looked at, so that neither the early return nor a message box
  // leaves the wait cursor on.
  QApplication::restoreOverrideCursor();
  if (rc == PBCORE_ERR_ENGINE_EXCEPTION) return;  // the fatal path has run
  // 1 is success, anything higher a refusal and the rest a fault: 3 shows "Failure(RS)", 0 the
  // fault text, both in red.
  if (rc == 1) {
    SetStatus(okText_, kGreen);
    AfterConfirmedChange(current, wanted);
  } else if (rc > 1) {
    // The device refused: never in the colour of success, which an earlier
    // change in the same dialog may have left.
    SetStatus(RefusalText(rc), kRed);
  } else {
    SetStatus(faultText_, kRed);
  }
}

void SetSlaveAdress::AfterConfirmedChange(int32_t oldAddress, int32_t newAddress) {
  // Stored before the signal and the question, so it is already there for the signal's receivers
  // and remains whichever answer is given.
  NewAddressForSlave = static_cast<int16_t>(newAddress);
  emit AddressTaken(oldAddress, newAddress);
  // Yes ends the dialog; No keeps it open with the device at its new
  // address, so that the result stays in view or the address can be changed
  // once more.
  const int answer = MsgBox(LngText("/Question/AddressChanged"), MsgYesNo | MsgQuestion);
  if (answer == MsgAnsYes) {
    accept();
    return;
  }
  // After moving 5 to 9, the list loses 5 and gains 9, and 9 becomes the fixed current address.
  // The next Send can then return the device to 5, while 9 counts as in use. Without this update
  // the request would still go to address 5.
  if (directionMod_) {
    // The old address is free now and the new one taken.
    slaveAddresses_.removeAll(static_cast<int32_t>(slaveIndex_));
    slaveAddresses_.append(newAddress);
    slaveIndex_ = static_cast<int16_t>(newAddress);
    txtCurrentAddress->setText(QString::number(newAddress));
    txtNewAddress->clear();
    txtNewAddress->setFocus();
  } else {
    // The new address stays fixed in its box; only the current address has to be entered for
    // another request.
    txtCurrentAddress->clear();
    txtCurrentAddress->setFocus();
  }
}
