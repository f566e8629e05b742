// The DP-V1 page of the slave properties dialog: what the slave's GSD entry
// says about DP-V1 (channel data length, diagnostic update delay, the alarm
// types it offers or requires, the alarm modes, the extra alarm SAP and the
// configuration convention) and the slave's own DP-V1 settings, which the
// page loads from the engine and writes back to it.
#pragma once

#include <QString>
#include <QWidget>

#include <array>

class DialogSlave;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

class SlaveDpv1Page : public QWidget {
  Q_OBJECT

 public:
  explicit SlaveDpv1Page(QWidget* parent = nullptr);

  // Captions from the language document (a missing key keeps the caption);
  // also keeps the texts of the alarm-mode list.
  void SetLanguage();
  void SetReadOnly(bool readOnly);
  // The dialog's slave, which the page makes the engine's current slave
  // before each of its reads and writes.
  void SetSlave(const DialogSlave* slave) { slave_ = slave; }

  // The GSD capabilities, the activation and the alarm-mode list; then the
  // enabling rule. Once per opening. Like the other engine steps of the page,
  // nothing when the slave cannot be selected.
  void GetDPV1DataFromGSD();
  // A station whose GSD file is missing: the activation and the settings as
  // the project holds them, each alarm mode as the count it stands for, and
  // no control that changes them (what the station may take is its file's to
  // say). Once per opening, in place of GetDPV1DataFromGSD.
  void ShowWithoutFile();
  // The activation and the settings from the engine.
  void GetDPV1DataFromDll();
  // Shows a SlaveDpv1DataString (the settings without the activation).
  void ShowDpv1Data(const QString& data);
  // Writes the activation and, when it was taken and the page is enabled,
  // the settings, each where it differs from what the station holds; true
  // when something was written with the page enabled (whatever the engine
  // answered to the settings), so the caller rebuilds the parameter bytes.
  bool CommitDpv1Settings(bool pageEnabled);
  // The nine fields as the page would write them.
  QString Dpv1DataString() const;

  // The enabling rule of the activation.
  void chkActivateDPV1_Click();

  QCheckBox* chkActivateDPV1 = nullptr;
  QGroupBox* frmDPV1 = nullptr;
  QLabel* lblMaxChannelDataLength = nullptr;
  QLineEdit* txtMaxChannelDataLength = nullptr;
  QLabel* lblDiagnosticUpdateDelay = nullptr;
  QLineEdit* txtDiagnosticUpdateDelay = nullptr;
  QLabel* lblMaximumActiveAlarm = nullptr;
  QComboBox* cmbMaximumActiveAlarm = nullptr;
  QGroupBox* frmEnableAlarms = nullptr;
  // chkDiagnosicAlarm, chkProcessAlarm, chkPullPlugAlarm, chkStatusAlarm,
  // chkUpdateAlarm, chkManufacturerSpecificAlarm.
  std::array<QCheckBox*, 6> Alarm{};
  QGroupBox* frmSlaveFunctions = nullptr;
  QGroupBox* frmExtraAlarmServiceAccesPoint = nullptr;
  QRadioButton* optMasterAlarmSAP50 = nullptr;
  QRadioButton* optMasterAlarmSAP51 = nullptr;
  QGroupBox* frmConfigurationDataConvention = nullptr;
  QRadioButton* optConfigurationData50170 = nullptr;
  QRadioButton* optConfigurationDataDPV1 = nullptr;

  bool AlarmTypeModeSupported() const { return alarmTypeModeSupported_; }

 private:
  void FitValueColumn();
  void AlarmClicked(int i);
  void SetActivation(const QString& answer);
  // The settings of a SlaveDpv1DataString as they stand, without a file to
  // weigh them against.
  void ShowHeldData(const QString& data);

  const DialogSlave* slave_ = nullptr;
  bool readOnly_ = false;
  bool fileMissing_ = false;
  std::array<bool, 6> alarmSupported_{};
  std::array<bool, 6> alarmRequired_{};
  bool extraAlarmSapSupported_ = false;
  bool checkCfgModeSupported_ = false;
  bool alarmTypeModeSupported_ = false;
  QString alarmInTotalText_;
  QString oneOfEachAlarmText_;
};
