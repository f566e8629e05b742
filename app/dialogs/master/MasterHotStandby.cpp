#include "dialogs/master/MasterHotStandby.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <optional>

#include "dialogs/master/MasterBusParameters.h"
#include "dialogs/master/MasterDialogHost.h"
#include "dialogs/master/MasterDialogRules.h"
#include "dialogs/master/MasterProfibusPage.h"
#include "dialogs/master/PropertyDPMaster.h"
#include "mainwindow/TreLLAN.h"
#include "pbcore.h"
#include "services/AppGlobals.h"
#include "services/Conversions.h"
#include "services/ErrorDef.h"
#include "services/MessageBoxes.h"
#include "services/RowSelection.h"
#include "services/TextInputFilter.h"
#include "services/TrellanXml.h"
#include "services/ValidatingLineEdit.h"

namespace {

int16_t SettingNumber(const QString& key, int16_t previous) {
  const std::optional<QString> text = RootSetting(key);
  if (!text) return previous;
  return ToInt16(LeadingNumber(*text)).value_or(previous);
}

QString WholeText(double value) {
  return QString::number(static_cast<int64_t>(RoundHalfEven(value)));
}

}  // namespace

void MasterHotStandby::Connect() {
  PropertyDPMaster& d = d_;
  noRoomTold_.reset();
  checked_.reset();
  QObject::connect(d.CheckHotStandby, &QCheckBox::toggled, &d, [this] { CheckHotStandby_Click(); });
  QObject::connect(d.HSBYDefault, &QPushButton::clicked, &d, [this] { HSBYDefault_Click(); });
  // A host delay copied with blanks, a tab or its line end goes in as the
  // number; what goes in is checked as a typed one is when the box is left.
  TrimsPastedBlanks(d.HSBYTimeText);
  d.HSBYTimeText->KeyPress = [this](int16_t& key) {
    if (key == 13) HSBYTimeText_LostFocus();
  };
  QObject::connect(d.HSBYTimeText, &ValidatingLineEdit::LostFocus, &d, [this] { HSBYTimeText_LostFocus(); });
}

void MasterHotStandby::ReadSettings() {
  PropertyDPMaster& d = d_;
  d.HsbySwitchoverDefault = SettingNumber(QStringLiteral("HsbySwitchoverTime"), d.HsbySwitchoverDefault);
  for (const BaudRateEntry& rate : BaudRateTable()) {
    int16_t& factor = d.HsbyWdFactors[static_cast<size_t>(rate.factorIndex)];
    factor = SettingNumber(QString::fromLatin1(rate.factorKey).mid(1), factor);
  }
}

void MasterHotStandby::ShowHostDelayControls(bool visible) {
  PropertyDPMaster& d = d_;
  d.HSBYTimeText->setVisible(visible);
  d.HSBYLabel->setVisible(visible);
  d.HSBYScale->setVisible(visible);
  d.HSBYDefault->setVisible(visible);
}

void MasterHotStandby::ApplyAtOpening() {
  PropertyDPMaster& d = d_;
  const AppGlobals& g = Globals();
  int16_t active = d.ParentForm ? d.ParentForm->HotStandbyActive() : 0;
  if (g.HotStandbyEnabled) {
    const QString appPath = TreLLAN::Instance() ? TreLLAN::Instance()->AppPath : ProgramFolder();
    if (const auto file = Setting(QStringLiteral("MasterBitmap"))) d.MasterPicture = appPath + *file;
    if (const auto file = Setting(QStringLiteral("HotMasterBitmap"))) d.HotMasterPicture = appPath + *file;
    if (g.CmdHotStandby >= 0) {
      active = g.CmdHotStandby > 0 ? 1 : 0;
      d.CheckHotStandby->setEnabled(false);
      ShowHostDelayControls(false);
      if (d.ParentForm)
        d.ParentForm->ChangeMasterPicture(d.PictureIndex, active ? d.HotMasterPicture : d.MasterPicture);
      Globals().MaxSlaves = active ? 124 : 125;
    } else {
      const MasterEngine::Read read = d.Engine.Get(PBMASTER_HOT_STANDBY);
      if (read.IsReply()) active = ToInt16(LeadingNumber(read.text)).value_or(active);
    }
  } else {
    active = 0;
    d.CheckHotStandby->setVisible(false);
  }
  if (d.ParentForm) d.ParentForm->SetHotStandbyActive(active);
  d.CheckHotStandby->setChecked(active == 1);
  ShowHostDelayControls(active == 1);

  const double time = LeadingNumber(d.Engine.Get(PBMASTER_HSBY_SWITCHOVERTIME).text);
  if (time >= 0) {
    d.HSBYTimeText->setText(QString::number(UpToMultipleOf10(time)));
  } else if (d.CheckHotStandby->isChecked() && !d.HotStandbyProfileClash()) {
    // A hot-standby master that never had a switch-over time gets the
    // default one with the settings' watchdog factors of every rate.
    HSBYDefault_Click();
    WriteSwitchoverWithFactors();
  } else {
    // Without hot standby the master keeps having none: the box offers the
    // default for when the user ticks hot standby, and nothing is written.
    // So too for a hot-standby master under a profile without hot standby,
    // until the user chooses a profile that allows it.
    d.HSBYTimeText->setText(QString::number(DefaultSwitchoverTime()));
  }
  d.Engine.Set(PBMASTER_HOT_STANDBY, d.CheckHotStandby->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

int16_t MasterHotStandby::DefaultSwitchoverTime() const {
  const AppGlobals& g = Globals();
  return g.CmdHotStandby > 0 && g.CmdSwitchoverTime > 0 ? g.CmdSwitchoverTime : d_.HsbySwitchoverDefault;
}

void MasterHotStandby::WriteSwitchoverWithFactors() {
  PropertyDPMaster& d = d_;
  QStringList fields{QString::number(static_cast<int64_t>(RoundHalfEven(LeadingNumber(d.HSBYTimeText->text()))))};
  for (int16_t factor : d.HsbyWdFactors) fields.append(QString::number(factor));
  d.Engine.Set(PBMASTER_HSBY_SWITCHOVERTIME, fields.join(QLatin1Char('@')));
}

void MasterHotStandby::GiveSwitchoverTime() {
  if (LeadingNumber(d_.Engine.Get(PBMASTER_HSBY_SWITCHOVERTIME).text) < 0) WriteSwitchoverWithFactors();
}

void MasterHotStandby::CheckHotStandby_Click() {
  PropertyDPMaster& d = d_;
  if (hotStandbyClickBusy_ != 0) return;
  hotStandbyClickBusy_ = 1;
  int newIndex = 0;
  const int oldIndex = d.lstProfile->currentRow();
  const int16_t profile = d.GetSelectedProfile();
  if (d.CheckHotStandby->isChecked()) {
    bool refused = false;
    QString answer;
    if (d.Engine.GetPBAddresses(answer) >= 0 && !answer.isEmpty()) {
      const QStringList fields = answer.split(QLatin1Char('@'), Qt::SkipEmptyParts);
      std::array<bool, 126> used{};
      for (const QString& field : fields) {
        const auto address = static_cast<int>(LeadingNumber(field));
        if (address >= 0 && address <= 125) used[static_cast<size_t>(address)] = true;
      }
      if (!fields.isEmpty() && LeadingNumber(fields.front()) == 0) {
        d.Box("/Error/ErrHotStandbyAddressZeroIllegal", "/Error/ErrorGeneral", MsgInformation);
        refused = true;
      } else {
        for (int a = 0; a <= 125; ++a) {
          if (a != d.MasterAddress && used[static_cast<size_t>(a)] && a + 1 == d.MasterAddress) {
            d.Box("/Error/ErrHotStandbySlaveAddressIllegal", "/Error/ErrorGeneral", MsgInformation);
            refused = true;
            break;
          }
        }
      }
    }
    if (refused) {
      d.CheckHotStandby->setChecked(false);
      ShowHostDelayControls(false);
      newIndex = oldIndex;
    } else if (!d.DataLoaded && (profile == DPFMSMaster || profile == MultiMasterDP)) {
      // The project holds this master with hot standby under a profile that
      // does not allow it. The list keeps every profile and shows the one
      // held, and the note below names the ways on: taking the profile away
      // at opening would write it at OK although the user chose nothing.
      newIndex = oldIndex;
      ShowHostDelayControls(true);
    } else {
      const QSignalBlocker quiet(d.lstProfile);
      d.lstProfile->clear();
      d.lstProfile->addItems({d.SingleMasterText, d.UserDefinedText});
      newIndex = profile < 0 ? 0 : d.ProfibusPage().ProfileRow(profile);
      ShowHostDelayControls(true);
    }
  } else {
    const QSignalBlocker quiet(d.lstProfile);
    d.lstProfile->clear();
    d.lstProfile->addItems({d.SingleMasterText, d.DPFMSMasterText, d.MultiMasterDPText, d.UserDefinedText});
    newIndex = std::max(d.ProfibusPage().ProfileRow(profile), 0);
    ShowHostDelayControls(false);
  }
  const bool hot = d.CheckHotStandby->isChecked();
  const int32_t set = d.Engine.Set(PBMASTER_HOT_STANDBY, hot ? QStringLiteral("1") : QStringLiteral("0"));
  // A master the user makes a hot-standby master without a switch-over time
  // takes the one the box offers, with the settings' factors (the opening
  // gives one of its own).
  if (d.DataLoaded && hot && set >= 0 && LeadingNumber(d.Engine.Get(PBMASTER_HSBY_SWITCHOVERTIME).text) < 0)
    WriteSwitchoverWithFactors();
  if (newIndex >= d.lstProfile->count()) newIndex = -1;
  SelectRow(d.lstProfile, newIndex);
  d.lstProfile->update();
  if (d.ParentForm) d.ParentForm->ChangeMasterPicture(d.PictureIndex, hot ? d.HotMasterPicture : d.MasterPicture);
  Globals().MaxSlaves = hot ? 124 : 125;
  d.ProfibusPage().ReArrangeProfibusAddressSelector();
  d.ProfibusPage().ShowProfileNote();
  hotStandbyClickBusy_ = 0;
  // The engine refuses a hot-standby master that would break a rule (a
  // master system of the project runs its bus with the MultiMasterDP
  // profile): said with its reason, and the box is unticked again, which
  // brings the profiles back.
  if (hot && set < 0 && set != PBCORE_ERR_ENGINE_EXCEPTION) {
    MsgBox(ErrorDef_WithEngineReason(LngText("/Error/ErrHotStandbyRefused")), MsgInformation,
           LngText("/Error/ErrorGeneral"));
    d.CheckHotStandby->setChecked(false);
  }
}

void MasterHotStandby::HSBYDefault_Click() {
  d_.HSBYTimeText->setText(QString::number(DefaultSwitchoverTime()));
  HSBYTimeText_LostFocus();
}

void MasterHotStandby::HSBYTimeText_LostFocus() {
  PropertyDPMaster& d = d_;
  if (checked_ == std::pair{d.lstBaudrate->currentRow(), d.HSBYTimeText->text()}) return;
  CheckHostDelay();
}

void MasterHotStandby::TakeAsChecked() {
  checked_.emplace(d_.lstBaudrate->currentRow(), d_.HSBYTimeText->text());
}

void MasterHotStandby::CheckHostDelay() {
  PropertyDPMaster& d = d_;
  if (hostDelayCheckBusy_ != 0) return;
  hostDelayCheckBusy_ = 1;
  const int index = d.lstBaudrate->currentRow();
  // A master without hot standby has no host delay: the time it holds waits,
  // neither checked nor written, for the day hot standby is ticked (which
  // checks it then), and the rate's change looks at the watchdog alone. So
  // too a hot-standby master under a profile that does not allow hot
  // standby, until the user chooses a way on.
  const bool hot = d.CheckHotStandby->isChecked() && !d.HotStandbyProfileClash();
  bool noRoom = false;
  if (hot) {
    noRoom = LimitHostDelay(index);
  } else {
    noRoomTold_.reset();
    if (index >= 0) d.BusParameters().GetDisplayWdogTime();
  }
  MasterEngine::Times times;
  if (d.Engine.ReCalculateTTr(times, true) > 0) d.Calc = times;
  bool cancel = false;
  d.BusParameters().txtWatchdogValue_Validate(cancel);
  d.BusParameters().RecalculateTtr(true);
  // Computed anew for the rate, the watchdog is above its maximum again.
  if (noRoom) HoldWatchdogAtMaximum(index);
  TakeAsChecked();
  hostDelayCheckBusy_ = 0;
}

bool MasterHotStandby::LimitHostDelay(int index) {
  PropertyDPMaster& d = d_;
  if (d.HSBYTimeText->text().contains(QLatin1Char('-'))) {
    // A negative time becomes 0, which the engine then holds as well.
    d.Box("/Error/ErrorOutOfRange", {}, "/Error/ErrorValueParameter", QStringLiteral(" Host Delay"), MsgCritical);
    d.HSBYTimeText->setText(QStringLiteral("0"));
  }
  double t = LeadingNumber(d.HSBYTimeText->text());
  const auto whole = static_cast<int64_t>(RoundHalfEven(t));
  if (whole % 10 != 0) t += static_cast<double>(10 - whole % 10);
  // The watchdog time for a host delay of 0 decides the limit. The host
  // delay is part of the counted watchdog (a user-defined watchdog is the
  // user's): only there is it counted with 0.
  if (d.GetSelectedProfile() != UserDefined) {
    d.HSBYTimeText->setText(QStringLiteral("0"));
    d.Engine.Set(PBMASTER_HSBY_SWITCHOVERTIME, QStringLiteral("0"));
    d.BusParameters().RecalculateTtr(true);
  } else if (index >= 0) {
    d.BusParameters().GetDisplayWdogTime();
  }
  d.HSBYTimeText->setText(WholeText(t));
  // The limit follows from the selected rate: a rate the list cannot show
  // (31.25 kbit/s) is never selected and gives no limit, so the time stays
  // as it is rather than being cut to 0.
  const int64_t limit = index >= 0 ? HostDelayLimit(index, d.BusParameters().WatchdogMs()) : 0;
  const bool noRoom = index >= 0 && limit <= 0;
  if (noRoom) {
    d.HSBYTimeText->setText(QStringLiteral("0"));
    // Told once for the rate, and again whenever a host delay typed since is
    // cut.
    if (t > 0 || noRoomTold_ != index) TellNoRoom(index);
    HoldWatchdogAtMaximum(index);
  } else if (index >= 0 && t > static_cast<double>(limit)) {
    d.HSBYTimeText->setText(QString::number(limit));
    // The title names the value, as the other range messages do.
    d.Box("/Error/ErrorOutOfRange", QStringLiteral(" (0 - %1)").arg(limit), "/Error/ErrorValueParameter",
          QStringLiteral(" Host Delay"), MsgCritical);
  }
  if (!noRoom && index >= 0) noRoomTold_.reset();
  // The engine gets the whole number of the box where it holds another.
  const QString time = WholeText(LeadingNumber(d.HSBYTimeText->text()));
  if (LeadingNumber(d.Engine.Get(PBMASTER_HSBY_SWITCHOVERTIME).text) != LeadingNumber(time))
    d.Engine.Set(PBMASTER_HSBY_SWITCHOVERTIME, time);
  return noRoom;
}

void MasterHotStandby::TellNoRoom(int index) {
  PropertyDPMaster& d = d_;
  noRoomTold_ = index;
  const std::optional<QString> text = Lng(QStringLiteral("/Error/ErrHostDelayNoRoom"));
  if (!text) return;
  const double maxMs = static_cast<double>(WatchdogMaxBitTimes(index)) / KBitOfListIndex(index);
  d.Box(nullptr, text->arg(QLocale().toString(static_cast<qlonglong>(std::floor(maxMs)))), "/Error/ErrorValueParameter",
        QStringLiteral(" Host Delay"), MsgExclamation);
}

void MasterHotStandby::HoldWatchdogAtMaximum(int index) {
  PropertyDPMaster& d = d_;
  const int64_t maxBits = WatchdogMaxBitTimes(index);
  if (LeadingNumber(d.txtWatchdogValue->text()) <= static_cast<double>(maxBits)) return;
  d.txtWatchdogValue->setText(QString::number(maxBits));
  // Shows the time and writes the watchdog, so that the engine holds what
  // the box shows.
  d.BusParameters().GetDisplayWdogTime();
}
