/*
 * Fills the group overview with one master system's values, read from the engine. SetValuesForPBNo
 * shows the master's two sets of flags, then has BuildRow make the controls for each slave
 * address, with ReadSupport adding what the device supports. The controls are kept in the shared
 * page state, from which RemoveRows takes them again; lines, height and scroll bars go through the
 * layout interface. The slave queries carry no address, so they depend on the slave BuildRow
 * selected first. A fatal engine result ends the build at once, while a refusal for one slave lets
 * it go on.
 */
#include "dialogs/groups/GroupOverviewPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QStringList>

#include "dialogs/DialogEngine.h"
#include "pbcore.h"
#include "project/ProjectWorkflow.h"
#include "services/AppGlobals.h"
#include "services/Conversions.h"
#include "services/CutText.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/PbCore.h"
#include "services/StationGsd.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"

namespace {

// In twips, 15 more than the row pitch of 240, so the boxes of neighbouring rows overlap slightly.
constexpr int kBoxHeight = 255;
constexpr int kLongestRowText = 25;
// GSD keywords of the device's SYNC and FREEZE support.
constexpr int32_t kFreezeModeSupp = 8;
constexpr int32_t kSyncModeSupp = 9;

void Complain(const QString& text) {
  MsgBox(text, MsgCritical + MsgOkOnly, LngText("/Error/ErrGroupSyncFreeze"));
}

// Sets the boxes from an answer of exactly eight flags; any other answer
// leaves them as they are.
void ShowFlags(const std::array<QCheckBox*, 8>& boxes, const QString& answer) {
  // For example "1@0@1@0@0@0@0@0" ticks the first and third boxes. setChecked emits no clicked
  // signal, so filling the boxes does not run the handlers that BuildRow connects.
  const QStringList fields = answer.split(QLatin1Char('@'));
  if (fields.size() != 8) return;
  for (int k = 0; k < 8; ++k) boxes[static_cast<size_t>(k)]->setChecked(LeadingNumber(fields[k]) != 0);
}

QCheckBox* RowBox(QWidget* parent, const QString& name, int left, int top) {
  auto* box = new QCheckBox(parent);
  box->setObjectName(name);
  box->setGeometry(TwipsToPixels(QRect(left, top, 300, kBoxHeight)));
  return box;
}

}  // namespace

// A text of 25 characters stays whole; one of 26 loses its last character and, with the two dots,
// comes out 27 long.
QString GroupOverviewPage::RowText(const QString& wholeText) {
  if (wholeText.size() <= kLongestRowText) return wholeText;
  return wholeText.left(kLongestRowText) + QStringLiteral("..");
}

void GroupOverviewPage::RemoveRows() {
  for (int i = 1; i <= state_.SlaveRowCount; ++i) {
    const auto it = state_.rows.find(i);
    // A slave the engine refused to select used up a row number without getting an entry, so gaps
    // are normal here.
    if (it == state_.rows.end()) continue;
    GroupSlaveRow& row = it->second;
    // Deleting a child widget also takes it out of its parent. The support boxes may be null,
    // which delete accepts.
    delete row.lblSlaveName;
    delete row.chkSync;
    delete row.chkFreeze;
    for (QCheckBox* box : row.chkGroup) delete box;
    state_.rows.erase(it);
  }
  state_.SlaveRowCount = 0;
}

// RemoveRows has to run before this when rows are on show: it finds them through SlaveRowCount,
// which is set to zero here without deleting a control. A number outside 1 to MaxMasters changes
// nothing.
void GroupOverviewPage::SetValuesForPBNo(int16_t PBNo) {
  if (PBNo <= 0 || PBNo > Globals().MaxMasters) return;
  WaitCursor wait;
  state_.SlaveRowCount = 0;
  PbCore& core = PbCore::Instance();

  int32_t masterAddress = 0;
  const int32_t found = core.PBCORE_GetMaster(PBNo, &masterAddress, TransferRoom());
  if (found == PBCORE_ERR_ENGINE_EXCEPTION) return;
  if (found < 0) masterAddress = 0;

  const int32_t sync = core.PBCORE_GetSetMasterProperty(PBNo, PBMASTER_GROUP_SYNC, PBCORE_PROPERTY_GET, TransferRoom());
  if (sync == PBCORE_ERR_ENGINE_EXCEPTION) return;
  // A refused read is reported and leaves these eight boxes as they were; the FREEZE set and the
  // slaves are still read.
  if (const auto answer = AnswerOf(sync))
    ShowFlags(state_.chkS, *answer);
  else
    Complain(LngText("/Error/ErrGetSyncGroup"));
  const int32_t freeze =
      core.PBCORE_GetSetMasterProperty(PBNo, PBMASTER_GROUP_FREEZE, PBCORE_PROPERTY_GET, TransferRoom());
  if (freeze == PBCORE_ERR_ENGINE_EXCEPTION) return;
  if (const auto answer = AnswerOf(freeze))
    ShowFlags(state_.chkF, *answer);
  else
    Complain(LngText("/Error/ErrGetFreezeGroup"));

  const QStringList addresses = GetPBAdressesSorted(PBNo);
  // The list can hold the master's own address, which the loop below skips, so a single entry
  // counts as no slaves.
  if (addresses.size() <= 1) {
    layout_.SetLines(0, 0);
    // Nothing to scroll on a page without slave rows.
    layout_.SetInnerHeight(0);
    layout_.ArrangeScrollBars();
    // While the window is still opening, a master system without slaves gets no message.
    if (layout_.IsLoaded()) Complain(LngText("/Error/ErrGetSlaveAddr"));
    return;
  }

  layout_.SetLines(0, 0);
  int row = 1;
  for (const QString& address : addresses) {
    // The master uses up no row number: with the master at 2 and the list 2, 5, 9, slave 5 gets
    // row 1 and slave 9 row 2.
    if (LeadingNumber(address) == masterAddress) continue;
    if (!BuildRow(PBNo, row, address)) return;
    // Counted row by row, so that RemoveRows still finds the finished rows when a later one stops
    // the build.
    state_.SlaveRowCount = static_cast<int16_t>(row);
    row += 1;
  }
  // The rows' height decides the scroll range; rows that stayed empty add
  // nothing below the last one built.
  layout_.SetInnerHeight(layout_.LineBottom());
  layout_.ArrangeScrollBars();
}

bool GroupOverviewPage::BuildRow(int16_t PBNo, int row, const QString& address) {
  PbCore& core = PbCore::Instance();
  const int32_t active = core.PBCORE_SetActiveSlave(PBNo, static_cast<int32_t>(LeadingNumber(address)));
  if (active == PBCORE_ERR_ENGINE_EXCEPTION) return false;
  // A refused slave is reported but still returns true, so its row stays blank and the next slave
  // goes one pitch further down.
  if (active < 0) {
    Complain(LngText("/Error/ErrSetActiveSlave"));
    return true;
  }
  QWidget* inner = state_.InnerPicSlave;
  const int top = (row - 1) * kGroupRowPitch;
  // The entry is made only once the slave is selected, so SlaveRow gives nullptr for a refused
  // one. The reference stays valid because a std::map does not move its entries.
  GroupSlaveRow& controls = state_.rows[row];
  controls.tag = address;
  controls.lblSlaveName = new QLabel(inner);
  controls.lblSlaveName->setObjectName(QStringLiteral("lblSlaveName%1").arg(row));
  // The name's line centred on the row's boxes.
  controls.lblSlaveName->setGeometry(LabelGeometry(controls.lblSlaveName, QRect(120, top + 30, 3435, 195)));

  const int32_t named = core.PBCORE_GetSetSlaveProperty(SLAVE_NAME, PBCORE_PROPERTY_GET, TransferRoom());
  if (named == PBCORE_ERR_ENGINE_EXCEPTION) return false;
  // Without a name the label stays empty, and the rest of the row is built all the same.
  if (const auto name = AnswerOf(named)) {
    const QString whole = address + QStringLiteral(" - ") + *name;
    ShowCutText(controls.lblSlaveName, RowText(whole), whole);
  }

  // Must come before the groups are read, because the support boxes it makes decide whether they
  // are read at all.
  if (!ReadSupport(row, address, controls)) return false;

  for (int k = 0; k < 8; ++k) {
    QCheckBox* box = RowBox(inner, QStringLiteral("chkGroup%1_%2").arg(k + 1).arg(row), 5400 + 480 * k, top);
    controls.chkGroup[static_cast<size_t>(k)] = box;
    // Only the user's clicks write; the values set here do not.
    QObject::connect(box, &QCheckBox::clicked, box, [this, k, row] { layout_.chkGroup_Click(k, row); });
  }
  // A device that supports neither mode cannot be in a group; one whose
  // support is unknown shows its groups all the same.
  const bool missing = controls.chkSync == nullptr || controls.chkFreeze == nullptr;
  const bool supports = (controls.chkSync != nullptr && controls.chkSync->isChecked()) ||
                        (controls.chkFreeze != nullptr && controls.chkFreeze->isChecked());
  bool groupsRead = false;
  // Only a row with both support boxes present and unticked skips the read; its group boxes then
  // stay empty and disabled.
  if (missing || supports) {
    const int32_t groups = core.PBCORE_GetSetSlaveProperty(SLAVE_GROUP_IDENT, PBCORE_PROPERTY_GET, TransferRoom());
    if (groups == PBCORE_ERR_ENGINE_EXCEPTION) return false;
    if (const auto answer = AnswerOf(groups)) {
      groupsRead = true;
      ShowFlags(controls.chkGroup, *answer);
    }
  }

  // The third row starts at 480, so the lines then reach to 480 + 255 + 100 = 835. Each built row
  // sets this anew, and the last value becomes the height of the scrolled widget.
  const int pageHeight = top + kBoxHeight + 100;
  layout_.SetLines(0, pageHeight);
  // Qt keeps a child hidden when it is added to a parent already on show, so each control is shown
  // explicitly.
  controls.lblSlaveName->show();
  if (controls.chkSync) controls.chkSync->show();
  if (controls.chkFreeze) controls.chkFreeze->show();
  for (QCheckBox* box : controls.chkGroup) {
    // Groups that were not read cannot be clicked, as a click would write a whole set the user
    // never saw.
    box->setEnabled(groupsRead);
    box->show();
  }
  return true;
}

// The device's SYNC and FREEZE support, from the slave's GSD file made
// current. False when the engine failed fatally.
bool GroupOverviewPage::ReadSupport(int row, const QString& address, GroupSlaveRow& controls) {
  PbCore& core = PbCore::Instance();
  QWidget* inner = state_.InnerPicSlave;
  const int top = (row - 1) * kGroupRowPitch;
  bool supportKnown = false;
  const int32_t file = core.PBCORE_GetSetSlaveProperty(SLAVE_GSDFILENAME, PBCORE_PROPERTY_GET, TransferRoom());
  if (file == PBCORE_ERR_ENGINE_EXCEPTION) return false;
  if (const auto gsd = AnswerOf(file)) {
    const int32_t current = SetCurrentStationGsd(StationKind::Slave, *gsd);
    if (current == PBCORE_ERR_ENGINE_EXCEPTION) return false;
    // A GSD file that cannot be made current gives no message here; both support boxes are then
    // left out.
    supportKnown = current >= 0;
  }
  if (supportKnown) {
    const int32_t syncSupp = core.PBCORE_GetGSDProperty(kSyncModeSupp, TransferRoom());
    if (syncSupp == PBCORE_ERR_ENGINE_EXCEPTION) return false;
    if (const auto answer = AnswerOf(syncSupp)) {
      // The box exists only when the engine answered: a null pointer means unknown support, an
      // unticked box means none. It is disabled because it shows a property of the device, not a
      // setting.
      controls.chkSync = RowBox(inner, QStringLiteral("chkSync%1").arg(row), 3960, top);
      controls.chkSync->setChecked(LeadingNumber(*answer) != 0);
      controls.chkSync->setEnabled(false);
    } else {
      Complain(LngText("/Error/ErrGetSyncSlave") + address);
    }
    const int32_t freezeSupp = core.PBCORE_GetGSDProperty(kFreezeModeSupp, TransferRoom());
    if (freezeSupp == PBCORE_ERR_ENGINE_EXCEPTION) return false;
    // Asked independently of SYNC, so a row can end up with just one of the two boxes.
    if (const auto answer = AnswerOf(freezeSupp)) {
      controls.chkFreeze = RowBox(inner, QStringLiteral("chkFreeze%1").arg(row), 4680, top);
      controls.chkFreeze->setChecked(LeadingNumber(*answer) != 0);
      controls.chkFreeze->setEnabled(false);
    } else {
      Complain(LngText("/Error/ErrGetFreezeSlave") + address);
    }
  }

  return true;
}
