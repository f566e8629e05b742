/*
 * Builds the DP-V1 page, fills it from the GSD file and the engine, and writes the user's settings
 * back as one "@"-separated text. A load from the file sets the capability flags and the
 * alarm-mode list; the settings shown afterwards are weighed against these, so GetDPV1DataFromGSD
 * has to run before GetDPV1DataFromDll. The same flags, together with the read-only and
 * missing-file states, feed one enabling rule that decides which controls can be used. Whether the
 * list begins with the one-of-each entry decides how a list index maps to a mode code, both when
 * showing and when writing.
 */
#include "dialogs/slave/SlaveDpv1Page.h"

#include <algorithm>
#include <optional>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringList>

#include "dialogs/DialogControls.h"
#include "dialogs/DialogEngine.h"
#include "pbcore.h"
#include "services/Conversions.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"

namespace {

// Property numbers passed to ReadGsdProperty. The six alarm properties are read as
// kDiagnosticAlarmSupp + i, so their numbers must stay consecutive and in the order of the Alarm
// array.
enum GsdId : int32_t {
  kC1MaxDataLen = 15,
  kDiagnosticAlarmSupp = 23,  // to 28, in the order of the alarm boxes
  kExtraAlarmSapSupp = 29,
  kAlarmSequenceModeCount = 30,
  kAlarmTypeModeSupp = 31,
  kCheckCfgMode = 38,
  kDiagUpdateDelay = 39,
};

// Indexed by mode code minus one: code 1 reads " 2 " and code 7 reads "32 ". Code 0 has no entry
// here, as it stands for one alarm of each type.
constexpr std::array<const char*, 7> kAlarmCounts = {" 2 ", " 4 ", " 8 ", "12 ", "16 ", "24 ", "32 "};

// Creates a control at a position in twips and puts the text where its class keeps it: the title
// of a group box, the text of a label or button. For line edits and combo boxes the text is
// ignored, so callers pass an empty one.
template <class W>
W* Make(QWidget* parent, const char* name, const char* text, const QRect& twips) {
  W* w = MakeControl<W>(parent, name, twips);
  if constexpr (std::is_same_v<W, QGroupBox>)
    w->setTitle(QString::fromLatin1(text));
  else if constexpr (!std::is_same_v<W, QLineEdit> && !std::is_same_v<W, QComboBox>)
    w->setText(QString::fromLatin1(text));
  return w;
}

// Whether two texts of "@"-separated numbers hold the same numbers; a field
// without a number is the same only as the same text.
bool SameFields(const QString& a, const QString& b) {
  const QStringList x = a.split(QLatin1Char('@'));
  const QStringList y = b.split(QLatin1Char('@'));
  // Texts with different field counts differ at once, which also keeps y[i] in range below.
  if (x.size() != y.size()) return false;
  for (qsizetype i = 0; i < x.size(); ++i) {
    const std::optional<double> nx = ParseNumber(x[i].trimmed());
    const std::optional<double> ny = ParseNumber(y[i].trimmed());
    // The numeric comparison applies only when both fields parse; if just one does, the trimmed
    // texts are compared.
    if (nx && ny ? *nx != *ny : x[i].trimmed() != y[i].trimmed()) return false;
  }
  return true;
}

}  // namespace

SlaveDpv1Page::SlaveDpv1Page(QWidget* parent) : QWidget(parent) {
  chkActivateDPV1 = Make<QCheckBox>(this, "chkActivateDPV1", "Activate DPV1", QRect(240, 120, 4000, 255));
  frmDPV1 = Make<QGroupBox>(this, "frmDPV1", "", QRect(120, 480, 8760, 4260));
  QWidget* f = frmDPV1;
  lblMaxChannelDataLength =
      Make<QLabel>(f, "lblMaxChannelDataLength", "Maximum Channel Datat Length:", QRect(240, 300, 3000, 255));
  txtMaxChannelDataLength = Make<QLineEdit>(f, "txtMaxChannelDataLength", "", QRect(3360, 270, 900, 315));
  lblDiagnosticUpdateDelay =
      Make<QLabel>(f, "lblDiagnosticUpdateDelay", "Diagnostic Update Delay:", QRect(240, 720, 3000, 255));
  txtDiagnosticUpdateDelay = Make<QLineEdit>(f, "txtDiagnosticUpdateDelay", "", QRect(3360, 690, 900, 315));
  lblMaximumActiveAlarm =
      Make<QLabel>(f, "lblMaximumActiveAlarm", "Maximum Active Alarm:", QRect(240, 1140, 3000, 255));
  cmbMaximumActiveAlarm = Make<QComboBox>(f, "cmbMaximumActiveAlarm", "", QRect(3360, 1110, 3300, 315));
  // The GSD file's values are shown, never written back: they take no typing.
  for (QLineEdit* box : {txtMaxChannelDataLength, txtDiagnosticUpdateDelay}) {
    SetEditBackground(box, true);
    box->setReadOnly(true);
  }

  frmEnableAlarms = Make<QGroupBox>(f, "frmEnableAlarms", "Enable Alarms", QRect(240, 1560, 3960, 2520));
  static constexpr std::array<const char*, 6> kNames = {"chkDiagnosicAlarm", "chkProcessAlarm",
                                                        "chkPullPlugAlarm",  "chkStatusAlarm",
                                                        "chkUpdateAlarm",    "chkManufacturerSpecificAlarm"};
  static constexpr std::array<const char*, 6> kTexts = {"Diagnostic Alarm", "Process Alarm",
                                                        "Pull Plug Alarm",  "Status Alarm",
                                                        "Update Alarm",     "Manufacturer Specific Alarm"};
  for (int i = 0; i < 6; ++i) {
    // The clicked signal comes from the user's clicks and not from setCheckState, so loading the
    // page never runs AlarmClicked.
    Alarm[i] = Make<QCheckBox>(frmEnableAlarms, kNames[i], kTexts[i], QRect(180, 330 + 360 * i, 3660, 255));
    connect(Alarm[i], &QCheckBox::clicked, this, [this, i] { AlarmClicked(i); });
  }
  frmSlaveFunctions = Make<QGroupBox>(f, "frmSlaveFunctions", "Slave Functions", QRect(4320, 1560, 4320, 2520));
  frmExtraAlarmServiceAccesPoint = Make<QGroupBox>(frmSlaveFunctions, "frmExtraAlarmServiceAccesPoint",
                                                   "Extra Alarm Service Acces Point", QRect(120, 300, 4080, 1020));
  // Radio buttons exclude each other within their parent widget. The SAP pair and the
  // configuration pair therefore sit in frames of their own, which keeps the two choices
  // independent.
  optMasterAlarmSAP51 = Make<QRadioButton>(frmExtraAlarmServiceAccesPoint, "optMasterAlarmSAP51",
                                           "Master Alarmacknowledge via SAP 51", QRect(180, 300, 3780, 255));
  optMasterAlarmSAP50 = Make<QRadioButton>(frmExtraAlarmServiceAccesPoint, "optMasterAlarmSAP50",
                                           "Master Alarmacknowledge via SAP 50", QRect(180, 660, 3780, 255));
  frmConfigurationDataConvention = Make<QGroupBox>(frmSlaveFunctions, "frmConfigurationDataConvention",
                                                   "Configuration Data Convention", QRect(120, 1380, 4080, 1020));
  optConfigurationDataDPV1 = Make<QRadioButton>(frmConfigurationDataConvention, "optConfigurationDataDPV1",
                                                "Configuration Data of DPV1", QRect(180, 300, 3780, 255));
  optConfigurationData50170 = Make<QRadioButton>(frmConfigurationDataConvention, "optConfigurationData50170",
                                                 "Configuration Data of EN 50170", QRect(180, 660, 3780, 255));
  optMasterAlarmSAP50->setChecked(true);
  optConfigurationData50170->setChecked(true);
  // Setting the activation from a load runs the same rule as a click.
  connect(chkActivateDPV1, &QCheckBox::stateChanged, this, [this] { chkActivateDPV1_Click(); });
}

// Call this before the page is loaded: the two alarm-mode texts are copied into the list entries
// when those are built, and entries already in the list keep their old wording.
void SlaveDpv1Page::SetLanguage() {
  SetCaption(chkActivateDPV1, "/SlaveProperty/ChkDPV1Activated");
  SetCaption(frmDPV1, "/SlaveProperty/FrmDPV1");
  SetCaption(lblMaxChannelDataLength, "/SlaveProperty/LblMaxChannelDataLength");
  SetCaption(lblDiagnosticUpdateDelay, "/SlaveProperty/LblDiagnosticUpdateDelay");
  SetCaption(lblMaximumActiveAlarm, "/SlaveProperty/LblMaximumActiveAlarm");
  if (const auto text = Lng(QStringLiteral("/SlaveProperty/AlarmInTotal"))) alarmInTotalText_ = *text;
  if (const auto text = Lng(QStringLiteral("/SlaveProperty/OneOfEachAlarm"))) oneOfEachAlarmText_ = *text;
  SetCaption(frmSlaveFunctions, "/SlaveProperty/FrmSlaveFunctions");
  SetCaption(frmExtraAlarmServiceAccesPoint, "/SlaveProperty/FrmExtraAlarmServiceAccesPoint");
  SetCaption(optMasterAlarmSAP50, "/SlaveProperty/OptMasterAlarmSAP50");
  SetCaption(optMasterAlarmSAP51, "/SlaveProperty/OptMasterAlarmSAP51");
  SetCaption(frmConfigurationDataConvention, "/SlaveProperty/FrmConfigurationDataConvention");
  SetCaption(optConfigurationData50170, "/SlaveProperty/OptConfigurationData50170");
  SetCaption(optConfigurationDataDPV1, "/SlaveProperty/OptConfigurationDataDPV1");
  SetCaption(frmEnableAlarms, "/SlaveProperty/FrmEnableAlarms");
  static constexpr std::array<const char*, 6> kKeys = {
      "/SlaveProperty/ChkDiagnosticAlarm", "/SlaveProperty/ChkProcessAlarm",
      "/SlaveProperty/ChkPullPlugAlarm",   "/SlaveProperty/ChkStatusAlarm",
      "/SlaveProperty/ChkUpdateAlarm",     "/SlaveProperty/ChkManufacturerSpecificAlarm"};
  for (int i = 0; i < 6; ++i) SetCaption(Alarm[i], kKeys[i]);
  // Comes last because it measures the captions set above.
  FitValueColumn();
}

void SlaveDpv1Page::FitValueColumn() {
  // The value boxes keep their designed column unless a label's text in the
  // chosen language needs more room; then the column moves right of it.
  int needed = 0;
  for (QLabel* label : {lblMaxChannelDataLength, lblDiagnosticUpdateDelay, lblMaximumActiveAlarm})
    needed = std::max(needed, label->x() + label->fontMetrics().horizontalAdvance(label->text()) + TwipsToPixels(60));
  // In twips, a label at 240 whose text is 3300 wide needs 240 + 3300 + 60 = 3600, so the column
  // moves from 3360 to 3600; shorter texts leave it at 3360.
  const int column = std::max(TwipsToPixels(3360), needed);
  // The labels are stretched or cut to end exactly where the value column begins, so they never
  // lie under the boxes.
  for (QWidget* box :
       std::initializer_list<QWidget*>{lblMaxChannelDataLength, lblDiagnosticUpdateDelay, lblMaximumActiveAlarm})
    box->resize(column - box->x(), box->height());
  for (QWidget* box :
       std::initializer_list<QWidget*>{txtMaxChannelDataLength, txtDiagnosticUpdateDelay, cmbMaximumActiveAlarm})
    box->move(column, box->y());
}

void SlaveDpv1Page::SetReadOnly(bool readOnly) {
  // Kept in a member because the load and the enabling rule consult it later; a load after this
  // call does not reopen the activation box.
  readOnly_ = readOnly;
  chkActivateDPV1->setEnabled(!readOnly && !fileMissing_);
  SetEditBackground(cmbMaximumActiveAlarm, readOnly);
  chkActivateDPV1_Click();
}

// Only the first character of the answer counts: "1" ticks the box and "0" clears it. A real
// change of state also runs the enabling rule through the stateChanged connection.
void SlaveDpv1Page::SetActivation(const QString& answer) {
  // An answer without a number leaves the box as it is.
  if (const auto value = ParseNumber(answer.left(1))) chkActivateDPV1->setChecked(*value != 0);
}

void SlaveDpv1Page::GetDPV1DataFromGSD() {
  fileMissing_ = false;
  chkActivateDPV1->setEnabled(!readOnly_);
  // Without the right slave selected, the reads below would answer for whichever slave the engine
  // has current.
  if (!SelectSlave(slave_)) return;
  if (const auto active = ReadSlaveProperty(SLAVE_DPV1_ACTIVATE))
    SetActivation(*active);
  else
    chkActivateDPV1->setChecked(false);
  txtMaxChannelDataLength->setText(ReadGsdProperty(kC1MaxDataLen).value_or(QString()));
  txtDiagnosticUpdateDelay->setText(ReadGsdProperty(kDiagUpdateDelay).value_or(QString()));
  for (int i = 0; i < 6; ++i) {
    // Both flags start as false, so a missing answer, or one other than "1" or "2", counts as an
    // unsupported alarm when the enabling rule runs.
    alarmRequired_[i] = false;
    alarmSupported_[i] = false;
    const auto answer = ReadGsdProperty(kDiagnosticAlarmSupp + i);
    if (!answer) {
      Alarm[i]->setEnabled(false);
    } else if (*answer == QLatin1String("0")) {
      Alarm[i]->setEnabled(false);
      alarmSupported_[i] = false;
    } else if (*answer == QLatin1String("1")) {
      Alarm[i]->setEnabled(true);
      alarmSupported_[i] = true;
    } else if (*answer == QLatin1String("2")) {
      Alarm[i]->setEnabled(true);
      // The partial tick marks an alarm the device requires. It counts as on when the settings are
      // written, since Dpv1DataString tests only for unchecked.
      Alarm[i]->setCheckState(Qt::PartiallyChecked);
      alarmSupported_[i] = true;
      alarmRequired_[i] = true;
    }
  }
  const auto sap = ReadGsdProperty(kExtraAlarmSapSupp);
  // A missing answer means no support, while an answer other than "0" means support.
  extraAlarmSapSupported_ = sap && *sap != QLatin1String("0");
  // SAP 50 is the starting choice; ShowDpv1Data moves it to SAP 51 only if the station holds that
  // and the file supports it.
  optMasterAlarmSAP50->setChecked(true);
  optMasterAlarmSAP50->setEnabled(extraAlarmSapSupported_);
  optMasterAlarmSAP51->setEnabled(extraAlarmSapSupported_);
  const auto cfg = ReadGsdProperty(kCheckCfgMode);
  // The engine takes the DP-V1 check mode only from a file that names it with 1.
  checkCfgModeSupported_ = cfg && *cfg == QLatin1String("1");
  optConfigurationData50170->setChecked(true);
  optConfigurationData50170->setEnabled(checkCfgModeSupported_);
  optConfigurationDataDPV1->setEnabled(checkCfgModeSupported_);

  if (const auto typeMode = ReadGsdProperty(kAlarmTypeModeSupp))
    alarmTypeModeSupported_ = LeadingNumber(*typeMode) == 1;
  else
    cmbMaximumActiveAlarm->clear();
  const auto count = ReadGsdProperty(kAlarmSequenceModeCount);
  cmbMaximumActiveAlarm->clear();
  if (!count) return;
  const auto code = ParseNumber(*count);
  // Only whole codes from 0 to 7 are accepted, which keeps c - 1 inside the seven entries of
  // kAlarmCounts.
  if (code && *code >= 0 && *code <= 7 && *code == static_cast<int>(*code)) {
    // This entry shifts the others by one. With code 3 the list is one of each, 2, 4, 8, and the
    // index equals the mode code; without the entry it is 2, 4, 8, and index 0 means code 1.
    // ShowDpv1Data and Dpv1DataString depend on this layout.
    if (alarmTypeModeSupported_) cmbMaximumActiveAlarm->addItem(oneOfEachAlarmText_);
    for (int c = 1; c <= static_cast<int>(*code); ++c)
      cmbMaximumActiveAlarm->addItem(QString::fromLatin1(kAlarmCounts[static_cast<size_t>(c - 1)]) + alarmInTotalText_);
  }
  if (cmbMaximumActiveAlarm->count() > 0) cmbMaximumActiveAlarm->setCurrentIndex(0);
  // Called directly because stateChanged stays silent when the activation already had the loaded
  // value, and the alarm boxes were enabled above without regard to the activation.
  chkActivateDPV1_Click();
}

// Clears every capability flag first, then shows what the engine still answers. The missing-file
// flag makes the enabling rule switch everything off, whatever the activation says.
void SlaveDpv1Page::ShowWithoutFile() {
  fileMissing_ = true;
  chkActivateDPV1->setEnabled(false);
  alarmSupported_.fill(false);
  alarmRequired_.fill(false);
  extraAlarmSapSupported_ = false;
  checkCfgModeSupported_ = false;
  alarmTypeModeSupported_ = false;
  // What only the file tells (the channel data length, the modes it offers)
  // is not known; the diagnosis delay is the one the station holds.
  txtMaxChannelDataLength->clear();
  txtDiagnosticUpdateDelay->clear();
  cmbMaximumActiveAlarm->clear();
  // Cleared before the reads, so a slave that cannot be selected or gives no answer shows as not
  // activated.
  chkActivateDPV1->setChecked(false);
  if (SelectSlave(slave_)) {
    if (const auto active = ReadSlaveProperty(SLAVE_DPV1_ACTIVATE)) SetActivation(*active);
    if (const auto data = ReadSlaveProperty(SLAVE_DPV1_DATA)) ShowHeldData(*data);
    if (const auto delay = ReadSlaveProperty(SLAVE_DIAG_UPDATE_DELAY)) txtDiagnosticUpdateDelay->setText(*delay);
  }
  chkActivateDPV1_Click();
}

void SlaveDpv1Page::ShowHeldData(const QString& data) {
  const QStringList fields = data.split(QLatin1Char('@'));
  // The nine fields are the mode, six alarms, the SAP and the configuration convention. A shorter
  // text is not shown even in part.
  if (fields.size() < 9) return;
  // The mode code: 0 one alarm of each type, 1 to 7 the counts in total.
  const std::optional<double> code = ParseNumber(fields[0]);
  if (code && *code == 0) {
    cmbMaximumActiveAlarm->addItem(oneOfEachAlarmText_);
  } else if (code && *code >= 1 && *code <= 7 && *code == static_cast<int>(*code)) {
    // The list receives just the held mode: code 3 adds the entry for 8 alarms, at index 0. Unlike
    // in a list built from the file, the index says nothing about the code here.
    cmbMaximumActiveAlarm->addItem(QString::fromLatin1(kAlarmCounts[static_cast<size_t>(*code - 1)]) +
                                   alarmInTotalText_);
  }
  if (cmbMaximumActiveAlarm->count() > 0) cmbMaximumActiveAlarm->setCurrentIndex(0);
  for (int i = 0; i < 6; ++i) Alarm[i]->setCheckState(LeadingNumber(fields[i + 1]) != 0 ? Qt::Checked : Qt::Unchecked);
  // Both buttons are set because Qt ignores unchecking the checked button of an exclusive pair; it
  // is the call with true that moves the choice.
  optMasterAlarmSAP51->setChecked(fields[7] == QLatin1String("1"));
  optMasterAlarmSAP50->setChecked(fields[7] != QLatin1String("1"));
  optConfigurationDataDPV1->setChecked(fields[8] == QLatin1String("1"));
  optConfigurationData50170->setChecked(fields[8] != QLatin1String("1"));
}

// Decides what can be used from the activation, the read-only state and the missing file, then
// narrows it by what the device supports. It changes no values, so switching the activation off
// and on again keeps the settings on show.
void SlaveDpv1Page::chkActivateDPV1_Click() {
  const bool e = chkActivateDPV1->checkState() != Qt::Unchecked && !readOnly_ && !fileMissing_;
  for (QWidget* w : std::initializer_list<QWidget*>{frmDPV1, lblMaxChannelDataLength, lblDiagnosticUpdateDelay,
                                                    lblMaximumActiveAlarm, cmbMaximumActiveAlarm, frmSlaveFunctions,
                                                    frmExtraAlarmServiceAccesPoint, frmConfigurationDataConvention,
                                                    frmEnableAlarms, txtMaxChannelDataLength, txtDiagnosticUpdateDelay})
    w->setEnabled(e);
  // These override the frame's state: with the activation ticked but no extra alarm SAP in the
  // file, the frame is enabled while both of its buttons stay disabled.
  optMasterAlarmSAP50->setEnabled(e && extraAlarmSapSupported_);
  optMasterAlarmSAP51->setEnabled(e && extraAlarmSapSupported_);
  optConfigurationData50170->setEnabled(e && checkCfgModeSupported_);
  optConfigurationDataDPV1->setEnabled(e && checkCfgModeSupported_);
  for (int i = 0; i < 6; ++i) Alarm[i]->setEnabled(e && alarmSupported_[i]);
}

void SlaveDpv1Page::AlarmClicked(int i) {
  // A required alarm stays on.
  if (alarmRequired_[i]) Alarm[i]->setCheckState(Qt::PartiallyChecked);
}

// Needs the list and the capability flags from GetDPV1DataFromGSD, because ShowDpv1Data interprets
// the settings through them.
void SlaveDpv1Page::GetDPV1DataFromDll() {
  if (!SelectSlave(slave_)) return;
  if (const auto active = ReadSlaveProperty(SLAVE_DPV1_ACTIVATE))
    SetActivation(*active);
  else
    chkActivateDPV1->setChecked(false);
  if (const auto data = ReadSlaveProperty(SLAVE_DPV1_DATA)) ShowDpv1Data(*data);
}

void SlaveDpv1Page::ShowDpv1Data(const QString& data) {
  if (data.isEmpty()) return;
  const QStringList fields = data.split(QLatin1Char('@'));
  if (cmbMaximumActiveAlarm->count() > 0) {
    const int code = static_cast<int>(LeadingNumber(fields[0]));
    // Code 3 selects index 3 when the list starts with the one-of-each entry, and index 2 when it
    // does not.
    const int index = alarmTypeModeSupported_ ? code : code - 1;
    // Code 0 without the one-of-each entry gives -1, which clears the choice; Dpv1DataString turns
    // that back into 0. A code beyond the list leaves the current choice alone.
    if (index == -1 || (index >= 0 && index < cmbMaximumActiveAlarm->count()))
      cmbMaximumActiveAlarm->setCurrentIndex(index);
  }
  // What the slave's GSD file does not support shows off, as the engine takes
  // it: a setting held from elsewhere is put right here, not sent back.
  for (int i = 0; i < 6; ++i) {
    // Tested first, so a required alarm shows as on even when the held field says 0.
    if (alarmRequired_[i])
      Alarm[i]->setCheckState(Qt::PartiallyChecked);
    else if (!alarmSupported_[i])
      Alarm[i]->setCheckState(Qt::Unchecked);
    else if (i + 1 < fields.size())
      Alarm[i]->setCheckState(LeadingNumber(fields[i + 1]) != 0 ? Qt::Checked : Qt::Unchecked);
  }
  // The size is checked for each setting, so a short text leaves the missing ones as they were.
  if (fields.size() > 7) {
    const bool sap51 = extraAlarmSapSupported_ && fields[7] == QLatin1String("1");
    optMasterAlarmSAP51->setChecked(sap51);
    optMasterAlarmSAP50->setChecked(!sap51);
  }
  if (fields.size() > 8) {
    // Without support for the check mode the choice falls to EN 50170 whatever the field says;
    // with it, only "0" selects EN 50170.
    const bool en50170 = !checkCfgModeSupported_ || fields[8] == QLatin1String("0");
    optConfigurationData50170->setChecked(en50170);
    optConfigurationDataDPV1->setChecked(!en50170);
  }
}

// The field order must match what ShowDpv1Data and ShowHeldData read. For example, index 2 with
// the type mode supported, the diagnostic and update alarms on, SAP 50 and the DPV1 configuration
// give "2@1@0@0@0@1@0@0@1"; without the type mode the first field would be 3.
QString SlaveDpv1Page::Dpv1DataString() const {
  const int index = cmbMaximumActiveAlarm->currentIndex();
  // Without a choice (no modes offered) a field without a digit leaves the
  // mode to what the slave's type mode gives; a negative code is refused.
  QStringList fields{index < 0 && alarmTypeModeSupported_
                         ? QStringLiteral("-")
                         : QString::number(alarmTypeModeSupported_ ? index : index + 1)};
  for (const QCheckBox* box : Alarm)
    fields << (box->checkState() != Qt::Unchecked ? QStringLiteral("1") : QStringLiteral("0"));
  fields << (optMasterAlarmSAP51->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
  fields << (optConfigurationDataDPV1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
  return fields.join(QLatin1Char('@'));
}

// Writes in two steps, the activation first. The comparison goes by number rather than by text, so
// a mere difference in how the engine spells a value causes no write.
bool SlaveDpv1Page::CommitDpv1Settings(bool pageEnabled) {
  if (!SelectSlave(slave_)) return false;
  // Only what differs from what the station holds is written: leaving the
  // page, or OK, without an edit changes nothing.
  const QString active = chkActivateDPV1->checkState() != Qt::Unchecked ? QStringLiteral("1") : QStringLiteral("0");
  const std::optional<QString> heldActive = ReadSlaveProperty(SLAVE_DPV1_ACTIVATE);
  // When the engine gives no answer, the held value is unknown and the activation is written.
  const bool activationChanged = !heldActive || !SameFields(*heldActive, active);
  // A refused activation ends the commit here, so the settings are not sent.
  if (activationChanged && WriteSlaveProperty(SLAVE_DPV1_ACTIVATE, active) < 0) return false;
  // With the page disabled, the result is false even if the activation has just been written.
  if (!pageEnabled) return false;
  const QString data = Dpv1DataString();
  // Read only after the activation has been written, so the comparison uses what the station holds
  // at that point.
  const std::optional<QString> heldData = ReadSlaveProperty(SLAVE_DPV1_DATA);
  // The settings already match, so the result depends on whether the activation was written above.
  if (heldData && SameFields(*heldData, data)) return activationChanged;
  WriteSlaveProperty(SLAVE_DPV1_DATA, data);
  return true;
}
