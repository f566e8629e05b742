// The set-slave-address dialog: changes the station address of a live slave
// through the master module. Two modes, chosen by the caller:
//  - from the bus view (directionMod false): the new address is the slave's
//    configured one and the user types the address the device has now;
//  - from the network scan (directionMod true): the current address is where
//    the scan found the station and the user types the new one, which must
//    not be the master's or another scanned station's.
// GetDataFromMainForm runs the whole dialog modally and returns when it has
// closed; NewAddressForSlave then tells the address a confirmed change gave.
#pragma once

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

class SetSlaveAdress : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kHighestAddress = 126;

  explicit SetSlaveAdress(QWidget* parent = nullptr);
  ~SetSlaveAdress() override;

  // Runs the dialog. The caller's monitor timer (a child QTimer named
  // "TimerMonitor") is held while the dialog is open.
  void GetDataFromMainForm(QWidget* ParentForm, int16_t SlaveIndex, int32_t PBNoNum, const QString& GSDNameString,
                           int32_t MasterAddr, const QList<int32_t>& SlaveAddresses, bool directionMod);

  // The address the device took in the last confirmed change of this dialog.
  std::optional<int16_t> NewAddressForSlave;

 signals:
  // The device at `from` took the address `to`, told at once: a window that
  // shows the station follows while this dialog stays open for another change.
  void AddressTaken(int from, int to);

 public:
  QLabel* lblOldAddress = nullptr;
  QLabel* lblNewAddress = nullptr;
  QLabel* lblStatus = nullptr;
  QLabel* lblNoAddChange = nullptr;
  QLineEdit* txtCurrentAddress = nullptr;
  QLineEdit* txtNewAddress = nullptr;
  QCheckBox* chkNoAddChange = nullptr;
  QPushButton* cmdSend = nullptr;
  QLineEdit* txtStatusValue = nullptr;

  // The status box's text colour as a 0x00BBGGRR value.
  uint32_t StatusColor() const;

  // The numeric value of an address box: its leading number rounded half to
  // even, 0 for a text without one.
  static int32_t AddressValue(const QString& text);

 public slots:
  void cmdSend_Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Form_Load();
  void FitTexts();
  // Validation of a box the focus leaves (and of Enter in the new-address
  // box): false when the box keeps the focus.
  bool ValidateAddressBox(QLineEdit* box);
  void OnFocusChanged(QWidget* old, QWidget* now);
  void SetStatus(const QString& text, std::optional<uint32_t> color);
  void AfterConfirmedChange(int32_t oldAddress, int32_t newAddress);

  QPointer<QWidget> parentForm_;
  int16_t slaveIndex_ = 0;
  int32_t pbNoNum_ = 0;
  QString gsdNameString_;
  int32_t masterAddr_ = 0;
  QList<int32_t> slaveAddresses_;
  bool directionMod_ = false;
  QString faultText_;
  QString okText_;
  uint32_t statusColor_ = 0;
  // The box whose value a range message refused last, until it changes: a
  // click on Send right after must not repeat the message.
  QPointer<QLineEdit> refusedBox_;
  bool inValidation_ = false;
  bool registered_ = false;
};
