// The slave properties dialog: one slave of a master system on three pages,
// the general page (designation, comment, station address, activation,
// watchdog, the device's identity from its GSD file, its SYNC and FREEZE
// support and the way to its group assignment), the parameter assignment
// (the user parameter editor on the slave's own data) and the DP-V1 page.
//
// The dialog works on the slave at the address it was given, which the caller
// makes the engine's current slave before GetDataFromMainForm; then it shows
// the dialog modally. Other windows move the engine's current slave while the
// dialog is open (the monitor cycle of a bus view online), so the dialog and
// its pages select their slave again before each engine call on it. The
// parameter data, the DP-V1 settings and the groups reach the engine while the
// dialog is open, the general page on OK; Cancel and the close box put the
// slave back as it was. A dialog opened read-only, or while monitor mode is
// on, writes nothing.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "dialogs/DialogEngine.h"

class QCheckBox;
class QComboBox;
class PropertyDialogFrame;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class SlaveDialogHost;
class SlaveDpv1Page;
class UserPrmEditor;

class PropertyDPSlave : public QDialog {
  Q_OBJECT

 public:
  explicit PropertyDPSlave(QWidget* parent = nullptr);
  ~PropertyDPSlave() override;

  // Loads the slave at BusAddress of master system PBN into the dialog. Index
  // is the slave's picture on the calling view (0: none); Changeable False
  // opens it read-only.
  void GetDataFromMainForm(const QString& GSD_file, int16_t BusAddress, int16_t PBN, int16_t Index,
                           SlaveDialogHost* ParentForm, bool Changeable);

  // Where the dialog goes (twips, screen): centred over the calling view's
  // window, not above the screen's top, kept 100 twips inside its right edge.
  static QPoint Placement(const QRect& hostTwips, const QSize& dialogTwips, int screenWidthTwips);

  // ---- Controls ----
  QTabWidget* PropertyDPSlaveTab = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;
  QPushButton* cmdHelp = nullptr;
  // General page.
  QGroupBox* frmModule = nullptr;
  QWidget* Picture1 = nullptr;
  QLabel* lblDesignation = nullptr;
  QLineEdit* txtDesignation = nullptr;
  QLabel* lblProfibusAddressSlave = nullptr;
  QLineEdit* txtBusAddr = nullptr;
  QListWidget* lstSlaveAddr = nullptr;
  QCheckBox* chkActivateSlave = nullptr;
  QCheckBox* chkWatchdog = nullptr;
  QLabel* lblVendor = nullptr;
  QLabel* lblVendorNameVal = nullptr;
  QLabel* lblFamilie = nullptr;
  QLabel* lblFamilieVal = nullptr;
  QLabel* lblDpSlaveName = nullptr;
  QLabel* lblDpSlaveNameVal = nullptr;
  QLabel* lblMaxBaudrate = nullptr;
  QLabel* lblMaxBaudrateValue = nullptr;
  QFrame* LineV1 = nullptr;
  QGroupBox* frmSyncFreeze = nullptr;
  QPushButton* cmdGroupAssignment = nullptr;
  QCheckBox* chkSync = nullptr;
  QLabel* chkSyncLabel = nullptr;
  QCheckBox* chkFreeze = nullptr;
  QLabel* chkFreezeLabel = nullptr;
  QLabel* lblGsdFile = nullptr;
  QLabel* lblGsdFileVal = nullptr;
  QLabel* lblComment = nullptr;
  QPlainTextEdit* txtComentVal = nullptr;
  // Parameter assignment page.
  QWidget* Picture7 = nullptr;
  UserPrmEditor* UserPrm = nullptr;
  // DP-V1 page.
  SlaveDpv1Page* Dpv1 = nullptr;

  // ---- State of the opening ----
  bool ReadOnlyMode() const { return readOnlyMode_; }
  int16_t SlavePicIndex() const { return slavePicIndex_; }
  int16_t OldBusAddress() const { return oldBusAddress_; }
  int16_t NewBusAddress() const { return newBusAddress_; }
  int32_t MasterSystemNo() const { return masterSystemNo_; }
  QString OldSlaveName() const { return oldSlaveName_; }
  QString OldGroupIdent() const { return oldGroupIdent_; }
  bool IsDpv1Slave() const { return isDpv1Slave_; }
  bool DataLoaded() const { return dataLoaded_; }
  int16_t FreezeSupported() const { return freezeSupported_; }
  double SyncSupported() const { return syncSupported_; }
  int16_t AddressListIndex() const { return addressListIndex_; }

  // The group dialog's opening (tests replace it to answer without a modal
  // loop): master system, slave name, SYNC, FREEZE, changeable.
  using GroupDialogOpener = std::function<void(int16_t, const QString&, int16_t, int16_t, bool)>;
  static void SetGroupDialogOpenerForTests(GroupDialogOpener opener);

 public slots:
  void cmdOK_Click();
  void cmdCancel_Click();
  void cmdHelp_Click();
  void cmdGroupAssignment_Click();
  void lstSlaveAddr_Click();
  void txtBusAddr_Validate();
  void PropertyDPSlaveTab_Click(int PreviousTab);

 protected:
  void showEvent(QShowEvent* event) override;
  // Escape and the close box act as Cancel.
  void reject() override;

 private:
  void BuildControls();
  void BuildGeneralPage(QWidget* page);
  void Form_Load();
  void EnableControls();
  void SetLanguagePropertyDPSlave();
  void AddHelp();
  int16_t FillSlaveAddressList(int32_t BusAddress);
  // The address box shows the address chosen for the slave, as the list
  // below it does.
  void ShowChosenAddress();
  void LoadGeneralPage(const QString& GSD_file);
  // The DP-V1 page: from the slave's GSD file, or, where the file is
  // missing, as the project holds it, without a change to offer.
  void LoadDpv1Page(bool fileInstalled);
  // The device's SYNC and FREEZE support from its GSD file (made current),
  // and the group assignment offered where it has either.
  void ReadSyncFreezeSupport();
  // Moves the column of the identity values (vendor, family, module name,
  // baud rate) left as far as their captions allow when a value does not fit
  // whole before the page's edge; a value that still does not fit starts
  // right after its own caption.
  void FitIdentityColumn();
  void SetTabStops(int page);
  void Close();
  // True when the dialog may write to the engine.
  bool WritesAllowed() const;
  // OK on a marked station that its GSD file says is no DP-V1 slave.
  void GiveMarkedStationItsFilesDpv1Data();

  std::unique_ptr<PropertyDialogFrame> frame_;
  // The slave on show; the pages select it through this one record, which
  // follows the slave when OK gives it a new address.
  DialogSlave slave_;
  bool readOnlyMode_ = false;
  int16_t slavePicIndex_ = 0;
  int16_t oldBusAddress_ = 0;
  int16_t newBusAddress_ = 0;
  int32_t masterSystemNo_ = 0;
  SlaveDialogHost* parentForm_ = nullptr;
  QPointer<QWidget> parentWindow_;
  QString oldSlaveName_;
  // The name and comment as read: OK writes them back unedited as they were.
  OpenedText openedName_, openedComment_;
  int16_t freezeSupported_ = 0;
  double syncSupported_ = 0;
  bool isDpv1Slave_ = false;
  // The station's GSD file was read and names no DP-V1 slave.
  bool noDpv1SlaveByFile_ = false;
  QString oldGroupIdent_;
  int16_t ownAddressListIndex_ = 0;
  int16_t addressListIndex_ = 0;
  int16_t lastCheckedAddress_ = -1;
  bool dataLoaded_ = false;
  bool addressClickBusy_ = false;
  bool addressEntryBusy_ = false;
  // The group dialog was opened editable: Cancel owes the engine the groups
  // read at opening.
  bool groupsMayHaveChanged_ = false;
  // Texts of the parameter editor, kept from the language document.
  QString undefinedText_;
  QString inputOutOfRangeText_;
  QString inputText_;
};
