/*
 * Carries out OK and Cancel for the master properties dialog, working on the dialog's own fields
 * and engine through the reference d_. OK checks the rotation time, then writes the address, hot
 * standby, baud rate, title, name, comment, repeater, profile and bus parameters in that order,
 * and finally has the engine recalculate. After the check a refused write does not stop the later
 * ones. The bus view is brought into line along the way and may be absent, so its pointer is
 * tested before use. Cancel undoes the engine's changes and then sets the hot-standby display and
 * the slave limit to match.
 */
#include "dialogs/master/MasterAccept.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

#include "dialogs/master/MasterBusParameters.h"
#include "dialogs/master/MasterDialogHost.h"
#include "dialogs/master/MasterDialogRules.h"
#include "dialogs/master/MasterProfibusPage.h"
#include "dialogs/master/PropertyDPMaster.h"
#include "pbcore.h"
#include "project/ProjectLoading.h"
#include "services/AppGlobals.h"
#include "services/Conversions.h"
#include "services/ErrorDef.h"
#include "services/MessageBoxes.h"
#include "services/Registry.h"
#include "services/RowSelection.h"
#include "services/TextBound.h"
#include "services/ValidatingLineEdit.h"

namespace {

// Used to share eight characters between address and name in the picture title: address 5 leaves 7
// for the name, 12 leaves 6 and 125 leaves 5.
int DigitsOf(int32_t address) {
  return address >= 100 ? 3 : address >= 10 ? 2 : 1;
}

}  // namespace

bool MasterAccept::TotalTtrWithinLimit() {
  PropertyDPMaster& d = d_;
  const int16_t profile = d.GetSelectedProfile();
  // Other profiles get their times from the engine, so the label is refreshed before it is
  // compared; under the user-defined profile it is judged as it stands.
  if (profile != UserDefined) d.BusParameters().RecalculateTtr(false);
  if (LeadingNumber(d.lblTotalTtrValue->text()) <= static_cast<double>(kTotalTtrLimit)) return true;
  // Puts the largest fitting value in the box: with a Ttr of 1000 that is the limit less 1000. OK
  // still stops, so the user sees the changed value before pressing it again.
  if (profile == UserDefined)
    d.txtDeltaTtr->setText(
        QString::number(static_cast<int64_t>(kTotalTtrLimit - LeadingNumber(d.lblTtrValue->text()))));
  if (profile == UserDefined || profile == DPFMSMaster) {
    d.txtDeltaTtr->selectAll();
    d.txtDeltaTtr->setFocus(Qt::OtherFocusReason);
  }
  return false;
}

bool MasterAccept::cmdOK_Click() {
  PropertyDPMaster& d = d_;
  // Nothing is written in this mode; the address list goes back to the row it had at opening, and
  // true is returned because the dialog closes.
  if (d.ReadOnlyMode) {
    if (d.OpenedMasterAddrIndex && *d.OpenedMasterAddrIndex >= 0) SelectRow(d.lstMasterAddr, *d.OpenedMasterAddrIndex);
    d.Unload();
    return true;
  }
  if (!TotalTtrWithinLimit()) return false;
  MasterDialogHost* view = d.ParentForm;

  // Station address: the bus view follows only a move the engine made.
  const int selected = d.ProfibusPage().AddressAt(d.lstMasterAddr->currentRow());
  // A negative result means no usable address is selected, and the master keeps the one it has.
  if (selected >= 0) d.MasterAddress = selected;
  if (d.MasterAddress != d.OpenedMasterAddress) {
    const int32_t rc = d.Engine.MoveMaster(d.MasterAddress);
    if (rc < 0) {
      if (rc != PBCORE_ERR_ENGINE_EXCEPTION) d.Box("/Error/ErrChangeMasterAddr", "/Error/ErrorGeneral", MsgInformation);
      // Returning to the opened address keeps the titles and station rows below addressed to where
      // the engine still has the master.
      d.MasterAddress = d.OpenedMasterAddress;
    } else if (view) {
      view->SetMasterAddress(d.MasterAddress);
      // Has to precede the name and comment updates further down, which look up the station row by
      // the new address.
      view->MoveStationRow(d.OpenedMasterAddress, d.MasterAddress);
    }
  }

  // A hot-standby master under a profile that does not allow hot standby
  // is as the project holds it: the user chose no way on, and neither is
  // written.
  const bool clash = d.HotStandbyProfileClash();
  if (Globals().HotStandbyEnabled && !clash) WriteHotStandby();
  WriteBaudrate();
  WriteTitle();

  // Name: the picture, its record and the station list take the name the
  // engine holds.
  const QString openedName = d.MasterName;
  // openedName was saved before this line because the member is overwritten here, and after a
  // refusal the bus view must still show the former name.
  d.MasterName = d.OpenedName.ToWrite(d.txtName->text(), d.txtName->text());
  const int32_t nameRc = d.Engine.Set(PBMASTER_NAME, d.MasterName);
  const bool nameTaken = nameRc >= 0;
  if (!nameTaken && nameRc != PBCORE_ERR_ENGINE_EXCEPTION)
    d.Box("/Error/ErrChangeMasterName", "/Error/ErrorGeneral", MsgInformation);
  const QString shownName = nameTaken ? d.MasterName : openedName;
  if (view) {
    if (d.PictureIndex > 0) {
      view->ChangeMasterTitle(
          d.PictureIndex, PropertyDPMaster::PictureTitle(d.MasterAddress, shownName, 8 - DigitsOf(d.MasterAddress)));
      view->SetMasterToolTip(d.PictureIndex, d.MasterAddress, shownName);
      if (view->HasMasterRecord(d.PictureIndex)) {
        view->UpdateMasterRecords(d.PictureIndex, d.MasterAddress, shownName);
        view->SetStationRowName(d.MasterAddress, shownName);
      }
    } else {
      view->ChangeMasterTitle(d.PictureIndex, PropertyDPMaster::PictureTitle(d.MasterAddress, shownName, -1));
    }
  }

  const QString commentBox = d.txtComment->toPlainText();
  d.MasterComment = d.OpenedComment.ToWrite(commentBox, StoredText(d.txtComment));
  const int32_t commentRc = d.Engine.Set(PBMASTER_COMMENT, d.MasterComment);
  if (commentRc >= 0) {
    if (view) view->SetStationRowComment(d.MasterAddress, d.MasterComment);
  } else if (commentRc != PBCORE_ERR_ENGINE_EXCEPTION) {
    d.Box("/Error/ErrChangeMasterComment", "/Error/ErrorGeneral", MsgInformation);
  }

  d.Engine.Set(REPEATER, d.chkRepeater->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
  const int16_t profile = d.GetSelectedProfile();
  // A negative profile means none is selected, and nothing is written for it.
  if (profile >= 0 && !clash) d.Engine.Set(PBMASTER_PROFILE, QString::number(profile));
  // Follows the profile write so that the values go to the engine after the profile they belong
  // to. SetMasterBuspar compares them with what the engine holds and skips the write when nothing
  // relevant differs.
  if (profile == UserDefined) d.BusParameters().SetMasterBuspar(true);

  MasterEngine::Times times;
  // The second argument is true for the user-defined profile so that the user's own watchdog time
  // is not counted anew. The returned times are not needed, as the dialog is about to close.
  d.Engine.ReCalculateTTr(times, profile == UserDefined);

  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int32_t changed = d.Engine.Project_Changed();
  QApplication::restoreOverrideCursor();
  // Zero or a negative result leaves the edit status as it is.
  if (changed > 0) WriteStatus(StatusEvent::Edited);
  // What the dialog's changes noted (a count while a station's GSD file is
  // missing) shows with them, over the dialog.
  ShowChangeNotes();
  d.Unload();
  return true;
}

void MasterAccept::WriteHotStandby() {
  PropertyDPMaster& d = d_;
  const AppGlobals& g = Globals();
  // The flag goes first: if the engine refuses it, no switch-over time is written either.
  if (d.Engine.Set(PBMASTER_HOT_STANDBY, d.CheckHotStandby->isChecked() ? QStringLiteral("1") : QStringLiteral("0")) <
      0)
    return;
  // A master without hot standby keeps having no switch-over time.
  if (!d.CheckHotStandby->isChecked()) return;
  const int16_t proposed = g.CmdHotStandby > 0 ? g.CmdSwitchoverTime : d.HsbySwitchoverDefault;
  const MasterEngine::Read read = d.Engine.Get(PBMASTER_HSBY_SWITCHOVERTIME);
  // Fills in the proposed time only where the stored one is negative, so a stored 0 or 30 stays. A
  // failed read writes nothing.
  if (read.rc < 0 || LeadingNumber(read.text) >= 0) return;
  d.Engine.Set(PBMASTER_HSBY_SWITCHOVERTIME, QString::number(proposed));
}

void MasterAccept::WriteBaudrate() {
  PropertyDPMaster& d = d_;
  // A rate the list could not show was never selected and is left as it is.
  if (d.lstBaudrate->currentRow() < 0) return;
  d.BaudrateCode = static_cast<int16_t>(BaudCodeOfListIndex(d.lstBaudrate->currentRow()));
  const int32_t rc = d.Engine.Set(PBMASTER_BAUD, QString::number(d.BaudrateCode));
  if (rc >= 0 || rc == PBCORE_ERR_ENGINE_EXCEPTION) return;
  // The refusal is reported while the list still stands on the refused row, which the call passes
  // on; only then does the selection return to BaudrateListIndex.
  d.ProfibusPage().ReportBaudrateRefusal(rc, d.lstBaudrate->currentRow());
  SelectRow(d.lstBaudrate, d.BaudrateListIndex);
}

void MasterAccept::WriteTitle() {
  PropertyDPMaster& d = d_;
  MasterDialogHost* view = d.ParentForm;
  // An emptied box takes back the title held in BusViewTitle, so the text handed on is not blank
  // merely because the user cleared it.
  if (d.txtTitelBusViewValue->text().isEmpty()) d.txtTitelBusViewValue->setText(d.BusViewTitle);
  const QString title = d.OpenedTitle.ToWrite(d.txtTitelBusViewValue->text(), d.txtTitelBusViewValue->text());
  const int32_t rc = d.Engine.Set(PBTITEL, title);
  if (rc >= 0) {
    if (view) view->SetViewCaption(title);
    return;
  }
  if (rc == PBCORE_ERR_ENGINE_EXCEPTION) return;
  if (rc == PBCORE_ERR_TITLE_USED) {
    ErrorDef_ErrorMessage(rc, QStringLiteral("PBCORE_GetSetMasterProperty"));
    // For a title already in use the former one is written again. If that succeeds, box and
    // caption show it and the method ends; if not, the general error message below follows.
    if (d.Engine.Set(PBTITEL, d.BusViewTitle) >= 0) {
      d.txtTitelBusViewValue->setText(d.BusViewTitle);
      if (view) view->SetViewCaption(d.BusViewTitle);
      return;
    }
  }
  d.Box("/Error/ErrChangeBusViewTitel", "/Error/ErrorGeneral", MsgInformation);
}

void MasterAccept::cmdCancel_Click() {
  PropertyDPMaster& d = d_;
  // Comes before the hot-standby read below, so that the read returns the restored value and not
  // the one being abandoned.
  if (!d.ReadOnlyMode) d.Engine.UndoMaPropModifications();
  const AppGlobals& g = Globals();
  MasterDialogHost* view = d.ParentForm;
  int16_t active = view ? view->HotStandbyActive() : 0;
  // A positive CmdHotStandby means active and 0 means inactive; a negative one leaves the answer
  // to the engine. If that read fails or its number does not fit 16 bits, the view's current state
  // stands, or 0 without a view.
  if (g.CmdHotStandby > 0) {
    active = 1;
  } else if (g.CmdHotStandby == 0) {
    active = 0;
  } else {
    const MasterEngine::Read read = d.Engine.Get(PBMASTER_HOT_STANDBY);
    if (read.rc >= 0) active = ToInt16(LeadingNumber(read.text)).value_or(active);
  }
  if (view) {
    view->SetHotStandbyActive(active);
    const QString& picture = active != 0 ? d.HotMasterPicture : d.MasterPicture;
    if (!picture.isEmpty()) view->ChangeMasterPicture(d.PictureIndex, picture);
  }
  // Set even without a bus view: active hot standby leaves room for one slave fewer.
  Globals().MaxSlaves = active != 0 ? 124 : 125;
  d.Unload();
}
