#include "dialogs/master/MasterProfibusPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include <algorithm>
#include <optional>
#include <utility>

#include "dialogs/master/MasterBusParameters.h"
#include "dialogs/master/MasterDialogHost.h"
#include "dialogs/master/MasterDialogRules.h"
#include "dialogs/master/MasterHotStandby.h"
#include "dialogs/master/PropertyDPMaster.h"
#include "mainwindow/TreLLAN.h"
#include "pbcore.h"
#include "services/AppGlobals.h"
#include "services/Conversions.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/RowSelection.h"
#include "services/TextInputFilter.h"
#include "services/TrellanXml.h"
#include "services/ValidatingLineEdit.h"

namespace {

// Holds the dialog's repainting while the profile handler works.
class UpdatesHeld {
 public:
  explicit UpdatesHeld(QWidget* window) : window_(window), was_(window->updatesEnabled()) {
    window_->setUpdatesEnabled(false);
  }
  ~UpdatesHeld() { window_->setUpdatesEnabled(was_); }
  UpdatesHeld(const UpdatesHeld&) = delete;
  UpdatesHeld& operator=(const UpdatesHeld&) = delete;

 private:
  QWidget* window_;
  bool was_;
};

// A click on the empty part of a list clears its highlight but leaves its
// current row, which is the entry the dialog acts on: the highlight comes
// back on that row at once.
void KeepCurrentRowHighlighted(QListWidget* list) {
  QItemSelectionModel* selection = list->selectionModel();
  QObject::connect(selection, &QItemSelectionModel::selectionChanged, list, [list, selection] {
    const QModelIndex current = selection->currentIndex();
    if (current.isValid() && !selection->hasSelection())
      selection->select(current, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  });
}

}  // namespace

void MasterProfibusPage::Connect() {
  PropertyDPMaster& d = d_;
  // Each opening connects the page's new controls; the program keeps one
  // dialog, and what an earlier opening held or told has no say in this one.
  heldRateRow_ = -2;
  ownRateRefusalTold_ = false;
  openingRateRefused_ = false;
  for (QListWidget* list : {d.lstBaudrate, d.lstMasterAddr, d.lstProfile}) KeepCurrentRowHighlighted(list);
  QObject::connect(d.lstBaudrate, &QListWidget::currentRowChanged, &d, [this] { lstBaudrate_Click(); });
  // Once the engine has taken another rate, the note on the opening's rate
  // no longer holds.
  QObject::connect(d.lstBaudrate, &QListWidget::currentRowChanged, &d, [this] {
    if (heldRateRow_ != -2 && d_.BaudrateNote != nullptr) d_.BaudrateNote->hide();
  });
  QObject::connect(d.lstMasterAddr, &QListWidget::currentRowChanged, &d, [this] { lstMasterAddr_Click(); });
  QObject::connect(d.lstProfile, &QListWidget::currentRowChanged, &d, [this] { lstProfile_Click(); });
  // An address copied with its line end or blanks fits the box's three
  // characters.
  TrimsPastedBlanks(d.txtBusAddr);
  d.txtBusAddr->Validate = [this](bool& cancel) { txtBusAddr_Validate(cancel); };
  d.txtBusAddr->KeyPress = [this](int16_t& key) {
    if (key == 13) {
      bool cancel = false;
      txtBusAddr_Validate(cancel);
    }
  };
}

// ---- Baud rate ----

void MasterProfibusPage::lstBaudrate_Click() {
  PropertyDPMaster& d = d_;
  const int index = d.lstBaudrate->currentRow();
  if (index < 0) return;
  d.BaudrateCode = static_cast<int16_t>(BaudCodeOfListIndex(index));
  // A refused choice put back on the rate this dialog wrote last: the engine
  // holds it, and nothing is written or counted again.
  if (d.DataLoaded && !d.ReadOnlyMode && index == heldRateRow_) return;
  if (!d.ReadOnlyMode) {
    const int32_t rc = d.Engine.Set(PBMASTER_BAUD, QString::number(d.BaudrateCode));
    if (rc == PBCORE_ERR_ENGINE_EXCEPTION) return;
    if (rc >= 0) heldRateRow_ = index;
    if (rc < 0) {
      if (index == d.BaudrateListIndex) openingRateRefused_ = true;
      ReportBaudrateRefusal(rc, index);
      // Back to the rate of the opening; the nested run writes it again. A
      // rate of the opening the engine refuses too (a revised file no longer
      // names it) is not asked again: back to the rate the engine holds.
      if (d.DataLoaded) {
        PutBackChoice(d.lstBaudrate, openingRateRefused_ && heldRateRow_ != -2 ? heldRateRow_ : d.BaudrateListIndex);
        return;
      }
    }
  }
  if (d.GetSelectedProfile() >= 0) d.Engine.Set(PBMASTER_PROFILE, QString::number(d.GetSelectedProfile()));
  d.BusParameters().RecalculateTtr(true);
  d.BusParameters().GetMasterBuspar(true);
  if (d.DataLoaded) d.HotStandby().HSBYTimeText_LostFocus();
  if (d.ReadOnlyMode) PutBackChoice(d.lstBaudrate, d.OpenedBaudrateIndex.value_or(-1));
}

void MasterProfibusPage::ReportBaudrateRefusal(int32_t rc, int row) {
  PropertyDPMaster& d = d_;
  if (row >= 0 && row == (heldRateRow_ != -2 ? heldRateRow_ : d.BaudrateListIndex)) {
    if (ownRateRefusalTold_) return;
    ownRateRefusalTold_ = true;
    // While the dialog opens, nothing was asked: the dialog says it by the
    // rate list, with the way on, instead of a box before it shows.
    if (!d.DataLoaded && ShowHeldRateNote(rc, row)) return;
  }
  if (rc == PBCORE_ERR_SLAVE_BAUDRATE) {
    // The engine names the first slave that cannot take the rate.
    const QString slave = d.Engine.AnswerLength() > 0 ? d.Engine.AnswerText() + QLatin1Char('\r') : QString();
    if (const auto text = Lng(QStringLiteral("/Error/ErrSlaveDontSuppBaudrate")))
      d.Box(nullptr, slave + *text, "/Error/ErrBaudrate", {}, MsgInformation);
  } else if (rc == PBCORE_ERR_MASTER_BAUDRATE) {
    d.Box("/Error/ErrMasterDontSuppBaudrate", "/Error/ErrBaudrate", MsgInformation);
  } else {
    d.Box("/Error/ErrChangeBaudrate", "/Error/ErrBaudrate", MsgInformation);
  }
}

bool MasterProfibusPage::ShowHeldRateNote(int32_t rc, int row) {
  PropertyDPMaster& d = d_;
  const QListWidgetItem* entry = d.lstBaudrate->item(row);
  const QString rate = entry != nullptr ? entry->text().trimmed() : QString();
  std::optional<QString> text;
  if (rc == PBCORE_ERR_SLAVE_BAUDRATE && d.Engine.AnswerLength() > 0) {
    // The engine names the first slave that cannot take the rate.
    if (const auto note = Lng(QStringLiteral("/MasterProperty/RateNotSupportedBySlave")))
      text = note->arg(d.Engine.AnswerText(), rate);
  } else if (rc == PBCORE_ERR_MASTER_BAUDRATE) {
    if (const auto note = Lng(QStringLiteral("/MasterProperty/RateNotSupportedByMaster"))) text = note->arg(rate);
  }
  if (!text || d.lblBaudrateNote == nullptr) return false;
  d.lblBaudrateNote->setText(*text);
  d.BaudrateNote->show();
  return true;
}

void MasterProfibusPage::lstBaudrate_LostFocus() {
  d_.HotStandby().HSBYTimeText_LostFocus();
}

// ---- Station address ----

int MasterProfibusPage::AddressAt(int row) const {
  const QListWidgetItem* item = d_.lstMasterAddr->item(row);
  return item ? item->data(Qt::UserRole).toInt() : -1;
}

void MasterProfibusPage::ReArrangeProfibusAddressSelector() {
  PropertyDPMaster& d = d_;
  const bool hot = d.CheckHotStandby->isChecked();
  if (d.ParentForm) d.ParentForm->SetHotStandbyActive(hot ? 1 : 0);
  QString answer;
  const int32_t rc = d.Engine.GetPBAddresses(answer);
  QList<int> entries;
  for (int row = 0; row < d.lstMasterAddr->count(); ++row) entries.append(AddressAt(row));
  if (rc < 0) {
    if (rc != PBCORE_ERR_ENGINE_EXCEPTION) d.Box("/Error/ErrProfibusAddr", "/Error/ErrorGeneral", MsgInformation);
    if (!entries.contains(d.MasterAddress)) entries.append(d.MasterAddress);
    std::sort(entries.begin(), entries.end());
  } else {
    QList<int> stations;
    if (!answer.isEmpty()) {
      for (const QString& field : answer.split(QLatin1Char('@'), Qt::SkipEmptyParts))
        stations.append(static_cast<int>(LeadingNumber(field)));
    }
    entries = OfferedMasterAddresses(stations, d.MasterAddress, hot);
  }
  {
    const QSignalBlocker quiet(d.lstMasterAddr);
    d.lstMasterAddr->clear();
    for (int address : entries) {
      auto* item = new QListWidgetItem(QString::number(address), d.lstMasterAddr);
      item->setData(Qt::UserRole, address);
      item->setData(Qt::AccessibleTextRole, AddressEntryText(address).trimmed());
      item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
  }
  for (int row = 0; row < d.lstMasterAddr->count(); ++row) {
    if (AddressAt(row) == d.MasterAddress) {
      d.OpenedMasterAddrIndex = static_cast<int16_t>(row);
      SelectRow(d.lstMasterAddr, row);
    }
  }
  ShowChosenAddress();
}

void MasterProfibusPage::lstMasterAddr_Click() {
  PropertyDPMaster& d = d_;
  if (masterAddrClickBusy_ != 0) return;
  masterAddrClickBusy_ = 1;
  struct Idle {
    int16_t& flag;
    ~Idle() { flag = 0; }
  } idle{masterAddrClickBusy_};
  if (!d.DataLoaded) return;
  // Whichever way the click ends, the box names the address chosen.
  struct Shown {
    MasterProfibusPage& page;
    ~Shown() { page.ShowChosenAddress(); }
  } shown{*this};

  if (d.ReadOnlyMode) {
    PutBackChoice(d.lstMasterAddr, d.OpenedMasterAddrIndex.value_or(-1));
  } else {
    const int address = AddressAt(d.lstMasterAddr->currentRow());
    if (address < 0) return;
    d.MasterAddress = address;
    if (address == d.LastRequestedAddress) return;
    d.LastRequestedAddress = static_cast<int16_t>(address);

    const int32_t check = d.Engine.ChkNewAddr(address);
    if (check == PBCORE_ERR_ENGINE_EXCEPTION) return;
    // Another master system of the shared bus holds the address: the engine
    // takes no second station there, so the master keeps its address.
    if (check == PBCORE_ERR_ADDRESS_USED) {
      // The bus view names the station and master system that hold it.
      const QString held = d.ParentForm != nullptr ? d.ParentForm->HeldAddressText(address) : QString();
      if (held.isEmpty())
        d.Box("/Error/ErrMultipleNodeAddress2", "/Error/Information", MsgInformation | MsgOkOnly);
      else
        d.Box(nullptr, held, "/Error/Information", {}, MsgInformation | MsgOkOnly);
      PutBackChoice(d.lstMasterAddr, d.MasterAddrListIndex);
      ShowChosenAddress();
      d.MasterAddress = AddressAt(d.MasterAddrListIndex);
      d.LastRequestedAddress = static_cast<int16_t>(d.MasterAddress);
      d.update();
      return;
    }
    const int32_t moved = d.Engine.MoveMaster(address);
    if (moved == PBCORE_ERR_ENGINE_EXCEPTION) return;
    if (moved >= 0)
      d.MasterAddrListIndex = static_cast<int16_t>(d.lstMasterAddr->currentRow());
    else
      d.Box("/Error/ErrChangeMasterAddr", "/Error/ErrorGeneral", MsgInformation);

    // The HSA must still cover every station at the new address.
    const int32_t rc = d.Engine.Set(PBMASTER_BUSPAR, d.BusParameters().BusParameterText());
    if (rc == PBCORE_ERR_ENGINE_EXCEPTION) return;
    if (rc == PBCORE_ERR_HSA_TOO_LOW) {
      int32_t hsa = 0;
      d.Engine.HighestAddressInUse(d.GetSelectedProfile() == MultiMasterDP, hsa);
      d.Engine.SetMasterHSA(hsa);
      d.txtHSA->setText(QString::number(hsa));
    }
  }
  if (d.GetSelectedProfile() >= 0) d.Engine.Set(PBMASTER_PROFILE, QString::number(d.GetSelectedProfile()));
  d.BusParameters().GetMasterBuspar(true);
}

void MasterProfibusPage::txtBusAddr_Validate(bool& /*Cancel*/) {
  PropertyDPMaster& d = d_;
  if (busAddrValidateBusy_ != 0) return;
  busAddrValidateBusy_ = 1;
  const QString typed = d.txtBusAddr->text();
  for (int row = 0; row < d.lstMasterAddr->count(); ++row) {
    if (QString::number(AddressAt(row)) == typed) {
      SelectRow(d.lstMasterAddr, row);
      break;
    }
  }
  // An address that is not offered leaves the choice as it was, and the box
  // says which one that is.
  ShowChosenAddress();
  busAddrValidateBusy_ = 0;
}

void MasterProfibusPage::ShowChosenAddress() {
  const int address = AddressAt(d_.lstMasterAddr->currentRow());
  if (address >= 0) d_.txtBusAddr->setText(QString::number(address));
}

// ---- Bus profile ----

int MasterProfibusPage::ProfileRow(int16_t P) const {
  int row = P;
  if (d_.ShowsHotStandbyProfiles()) row = P > 0 ? P - 2 : P;
  return row < d_.lstProfile->count() ? row : -1;
}

void MasterProfibusPage::SetSelectedProfile(int16_t P) {
  SelectRow(d_.lstProfile, ProfileRow(P));
  d_.lstProfile->update();
}

bool MasterProfibusPage::Confirmed(const char* promptKey) {
  return d_.Box(promptKey, "/Error/WarningTitel", MsgOkCancel | MsgInformation) != MsgAnsCancel;
}

void MasterProfibusPage::RestoreProfile() {
  PropertyDPMaster& d = d_;
  // The master keeps its profile and every bus parameter as the user set
  // them: putting the list back runs no profile handler, which would check
  // the host delay and compute the bus times (and a user-defined watchdog)
  // anew.
  {
    const QSignalBlocker quiet(d.lstProfile);
    PutBackChoice(d.lstProfile, ProfileRow(d.CurrentProfile));
  }
  if (Globals().HotStandbyEnabled && Globals().CmdHotStandby < 0)
    d.CheckHotStandby->setEnabled(HotStandbyBoxOpen(d.CurrentProfile, d.CheckHotStandby->isChecked()) &&
                                  !d.ReadOnlyMode);
  ShowProfileNote();
}

void MasterProfibusPage::ShowProfileNote() {
  PropertyDPMaster& d = d_;
  if (d.ProfileNote == nullptr) return;
  const std::optional<QString> note = Lng(QStringLiteral("/MasterProperty/HotStandbyProfileNote"));
  const QListWidgetItem* profile = d.lstProfile->currentItem();
  if (!d.HotStandbyProfileClash() || !note || profile == nullptr) {
    d.ProfileNote->hide();
    return;
  }
  d.lblProfileNote->setText(note->arg(profile->text(), d.CheckHotStandby->text().remove(QLatin1Char('&')),
                                      d.SingleMasterText, d.UserDefinedText));
  d.ProfileNote->show();
}

void MasterProfibusPage::ShowHotStandbyProfiles() {
  PropertyDPMaster& d = d_;
  const int16_t profile = d.GetSelectedProfile();
  const QSignalBlocker quiet(d.lstProfile);
  d.lstProfile->clear();
  d.lstProfile->addItems({d.SingleMasterText, d.UserDefinedText});
  // Made while the list handles the click on the profile: the highlight
  // stays on the profile, not on the row the click pressed.
  PutBackChoice(d.lstProfile, ProfileRow(profile));
}

int16_t MasterProfibusPage::MasterSystemCount() const {
  // The main window counts one bus view per master system; without it the
  // engine's master systems are counted.
  if (TreLLAN* main = TreLLAN::Instance()) return main->ZaehlerPBNo;
  int16_t count = 0;
  for (int32_t n = 1; n <= 16; ++n) {
    int32_t station = 0;
    if (PbCore::Instance().PBCORE_GetMaster(n, &station, QString(PbCore::kCapacity, QLatin1Char(' '))) >= 0) ++count;
  }
  d_.Engine.Get(PBMASTER_PROFILE);  // ours is the current master again
  return count;
}

void MasterProfibusPage::lstProfile_Click() {
  PropertyDPMaster& d = d_;
  const AppGlobals& g = Globals();
  const int16_t S = d.GetSelectedProfile();
  const int16_t views = MasterSystemCount();
  // The master as it stood before a single-master step on the way to the
  // multi-master profile: a refusal of that profile puts it back.
  std::optional<std::pair<QString, QString>> beforeStep;

  if (d.CurrentProfile >= 0) {
    if (d.CurrentProfile == UserDefined && S != UserDefined && !Confirmed("/Error/UserDefBusParamLost"))
      return RestoreProfile();
    if (views > 1 && d.CurrentProfile == MultiMasterDP && S != MultiMasterDP &&
        !Confirmed("/Error/MultiMasterDPDESelectWarn"))
      return RestoreProfile();
    if (d.CurrentProfile != MultiMasterDP && S == MultiMasterDP) {
      const int32_t check = d.Engine.ChkMMDPAddr();
      if (check == PBCORE_ERR_ENGINE_EXCEPTION) return;
      // The engine refuses the profile while addresses clash on the bus.
      if (check == PBCORE_ERR_ADDRESS_USED) {
        d.Box("/Error/ErrMultipleNodeAddress1", "/Error/Information", MsgInformation | MsgOkOnly);
        return RestoreProfile();
      }
      // Asked before anything is written, so that Cancel leaves the master
      // as it was.
      if (views > 1 && !Confirmed("/Error/MultiMasterDPSelectWarn")) return RestoreProfile();
      if (LeadingNumber(d.txtHSA->text()) == 126) {
        const MasterEngine::Read profile = d.Engine.Get(PBMASTER_PROFILE);
        const MasterEngine::Read times = d.Engine.Get(PBMASTER_BUSPAR);
        if (profile.IsReply() && times.IsReply()) beforeStep.emplace(profile.text, times.text);
        d.Engine.Set(PBMASTER_PROFILE, QStringLiteral("0"));
      }
    }
    if (g.HotStandbyEnabled) {
      if (g.CmdHotStandby < 0)
        d.CheckHotStandby->setEnabled(HotStandbyBoxOpen(S, d.CheckHotStandby->isChecked()) && !d.ReadOnlyMode);
      else
        d.CheckHotStandby->setEnabled(false);
    }
  }

  UpdatesHeld held(&d);
  if (!d.ReadOnlyMode && S >= 0) {
    const int32_t rc = d.Engine.Set(PBMASTER_PROFILE, QString::number(S));
    if (rc == PBCORE_ERR_ENGINE_EXCEPTION) return;
    if (rc < 0) {
      // The reason is the refused write's: taken before the master is put back.
      const QString reason = d.Engine.FailureReason();
      if (beforeStep) {
        d.Engine.Set(PBMASTER_PROFILE, beforeStep->first);
        d.Engine.Set(PBMASTER_BUSPAR, beforeStep->second);
      }
      if (rc == PBCORE_ERR_PROFILE_HOT_STANDBY)
        d.Box("/Error/ErrChangeProfile", "/Error/ErrorGeneral", MsgInformation);
      else
        d.Box("/Error/ErrProfileRefused", reason.isEmpty() ? QString() : QStringLiteral("\r\r") + reason,
              "/Error/ErrorGeneral", {}, MsgInformation);
      return RestoreProfile();
    }
    d.PreviousProfile = d.CurrentProfile;
    d.CurrentProfile = S;
    // A hot-standby master that the project held under a profile without
    // hot standby has one that allows it now: the list offers the two
    // profiles of a hot-standby master again, and the master gets the
    // switch-over time it lacks.
    if (d.CheckHotStandby->isChecked() && !d.ShowsHotStandbyProfiles() && !d.HotStandbyProfileClash()) {
      ShowHotStandbyProfiles();
      d.HotStandby().GiveSwitchoverTime();
    }
    // DP/FMS taken in place of another profile starts from the highest
    // address of the bus. The opening's selection of the profile the master
    // holds is no change: the master keeps the HSA the user gave it.
    if (d.CurrentProfile == DPFMSMaster && d.PreviousProfile >= 0 && d.PreviousProfile != DPFMSMaster) {
      // The HSA write sends every box: the boxes first take the times the
      // engine holds for the new profile, not those of the old one.
      d.BusParameters().GetMasterBuspar(false);
      d.txtHSA->setText(QStringLiteral("126"));
      d.BusParameters().txtHSA_LostFocus();
    }
  }
  if (S != UserDefined) {
    d.BusParameters().GetMasterBuspar(true);
  } else {
    d.UserDefinedReload = true;
    d.BusParameters().GetMasterBuspar(true);
    d.UserDefinedReload = false;
  }
  const bool loaded = d.DataLoaded;
  d.DataLoaded = false;
  d.BusParameters().RecalculateTtr(true);
  d.DataLoaded = loaded;
  // The watchdog of the new profile leaves the host delay its own limit.
  if (g.HotStandbyEnabled && d.DataLoaded && !d.ReadOnlyMode && d.CurrentProfile == S) d.HotStandby().CheckHostDelay();
  if (d.ReadOnlyMode) PutBackChoice(d.lstProfile, ProfileRow(d.OpenedProfile));
  ShowProfileNote();
}

void MasterProfibusPage::EnableControls() {
  PropertyDPMaster& d = d_;
  d.PropertiesDPMasterTab->setCurrentIndex(0);
  const bool editable = !d.ReadOnlyMode;
  const QList<QWidget*> fields = {d.txtTitelBusViewValue, d.txtName, d.txtComment};
  for (QWidget* w : fields) w->setEnabled(editable);
  for (QCheckBox* box : d.chkSync) box->setEnabled(editable);
  for (QCheckBox* box : d.chkFreeze) box->setEnabled(editable);
  for (QWidget* w : std::initializer_list<QWidget*>{d.txtTslot, d.txtTsdrMin, d.txtTsdrMax, d.txtTset, d.txtTqui,
                                                    d.txtGap, d.txtRetryLimit, d.txtHSA, d.chkRepeater,
                                                    d.cmdRecalculate, d.txtDeltaTtr, d.CheckHotStandby, d.HSBYTimeText,
                                                    d.txtBusAddr, d.HSBYDefault, d.txtWatchdogValue})
    w->setEnabled(editable);
  // A read-only dialog shows its fields on the button face.
  for (QWidget* w : std::initializer_list<QWidget*>{
           d.txtTitelBusViewValue, d.txtName, d.txtComment, d.txtTslot, d.txtTsdrMin, d.txtTsdrMax, d.txtTset,
           d.txtTqui, d.txtGap, d.txtRetryLimit, d.txtHSA, d.lstMasterAddr, d.lstBaudrate, d.lstProfile, d.txtDeltaTtr,
           d.txtWatchdogValue, d.HSBYTimeText, d.txtBusAddr}) {
    QPalette palette = w->palette();
    palette.setColor(QPalette::Base, QApplication::palette(w).color(editable ? QPalette::Base : QPalette::Button));
    w->setPalette(palette);
  }
}
