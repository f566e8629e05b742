/*
 * Turns raw engine calls into optionals, result codes and messages for the code that builds bus
 * view stations. The engine answers a read in one shared transfer text, so each helper fetches
 * that text straight after its own call, before another call can replace it. GSD look-ups read
 * whichever GSD file is current, so SetCurrentGsd has to come before GsdProperty and
 * SlavePictureFile. A changed baud rate rests on the engine's single undo copy, and a count of
 * held undo points decides who may take and restore it.
 */
#include "busview/StationEngine.h"

#include <QTreeWidget>

#include "busview/BusViewForm.h"
#include "busview/StationRows.h"
#include "dialogs/master/MasterDialogRules.h"
#include "mainwindow/TreLLAN.h"
#include "services/AppGlobals.h"
#include "services/Conversions.h"
#include "services/ErrorDef.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/Pictures.h"
#include "services/TrellanXml.h"

QString EngineBlanks() {
  // One shared text: a load asks for the room many times per station.
  static const QString room(PbCore::kCapacity, QLatin1Char(' '));
  return room;
}

// Every result but 1 becomes nullopt, the fatal one included. A caller that must tell them apart
// checks RetVal() next, as Agreed does.
std::optional<QString> MasterProperty(int16_t n, int32_t id) {
  PbCore& core = PbCore::Instance();
  if (core.PBCORE_GetSetMasterProperty(n, id, PBCORE_PROPERTY_GET, EngineBlanks()) != 1) return std::nullopt;
  return core.TransferText();
}

int32_t SetMasterProperty(int16_t n, int32_t id, const QString& value) {
  return PbCore::Instance().PBCORE_GetSetMasterProperty(n, id, PBCORE_PROPERTY_SET, value);
}

namespace {

// A baud-rate code as the master dialog's list names the rate.
QString BaudRateText(const QString& code) {
  constexpr int k31250 = 10;
  // Text that is no number becomes 0. The list is searched first, so " 10 " reads as 31,25
  // kBit/sec only if the list has no entry for 10; any other unlisted code is shown as it came.
  const int value = code.trimmed().toInt();
  if (const std::optional<int> entry = ListIndexOfBaudCode(value))
    return QString::fromLatin1(BaudRateTable()[static_cast<size_t>(*entry)].listText).simplified();
  return value == k31250 ? QStringLiteral("31,25 kBit/sec") : code;
}

}  // namespace

bool BaudRateForStation::Agreed(const QString& station, const QString& proposedCode) {
  PbCore& core = PbCore::Instance();
  const QString title = LngText("/Error/ErrBaudrate");
  // A rate that can't be read doesn't stop the question, it only leaves the present rate blank in
  // it. Just the fatal result ends here.
  const std::optional<QString> present = MasterProperty(pbNo_, PBMASTER_BAUD);
  if (EngineFailedFatally(core.RetVal())) return false;
  present_ = present ? BaudRateText(*present) : QString();
  proposed_ = BaudRateText(proposedCode);
  const QString question = LngText("/Question/ChangeBaudrateAddSlave").arg(station, present_, proposed_);
  if (MsgBox(question, MsgExclamation + MsgYesNo, title) != MsgAnsYes) return false;
  // The whole project as it stands before the Yes: the rate reaches every
  // master system of a shared bus and the bus times of each. A command that
  // holds the undo point has taken it before its first step; taking it again
  // would lose what that command changed before the question.
  if (!HeldMasterUndoPoint::Held()) {
    // Has to come before the rate is written, because TakeBack returns to this copy. Without the
    // copy there would be no way back, so a refused save ends the attempt with the old rate still
    // set.
    const int32_t kept = core.PBCORE_SaveMasterProp(pbNo_);
    if (EngineFailedFatally(kept)) return false;
    if (kept < 0) {
      MsgBox(ErrorDef_WithEngineReason(LngText("/Error/ErrChangeBaudrate")), MsgInformation + MsgOkOnly, title);
      return false;
    }
  }
  const int32_t written = SetMasterProperty(pbNo_, PBMASTER_BAUD, proposedCode);
  if (EngineFailedFatally(written)) return false;
  if (written >= 0) return true;
  QString text;
  if (written == -19)
    text = core.TransferText() + QLatin1Char('\r') + LngText("/Error/ErrSlaveDontSuppBaudrate");
  else if (written == -18)
    text = LngText("/Error/ErrMasterDontSuppBaudrate");
  else
    text = LngText("/Error/ErrChangeBaudrate");
  // A refused rate changes nothing: the Yes has come to nothing.
  MsgBox(text + QString(2, QChar(13)) + LngText("/Error/ErrBaudrateKept").arg(present_), MsgInformation + MsgOkOnly,
         title);
  return false;
}

void BaudRateForStation::TakeBack(const QString& refusal) {
  // Undoing here would also throw away the steps the holding command took before the question.
  if (HeldMasterUndoPoint::Held()) {
    MsgBox(refusal, MsgExclamation + MsgOkOnly, LngText("/Error/ErrorGeneral"));
    return;
  }
  PbCore& core = PbCore::Instance();
  const int32_t undone = core.PBCORE_UndoMaPropModifications();
  if (EngineFailedFatally(undone)) return;
  const QString paragraph(2, QChar(13));
  // After a successful undo the old rate is named; after a failed one the new rate, which then
  // still stands.
  const QString rate = undone >= 0
                           ? LngText("/Error/ErrBaudrateKept").arg(present_)
                           : ErrorDef_WithEngineReason(LngText("/Error/ErrBaudrateNotTakenBack").arg(proposed_));
  MsgBox(refusal + paragraph + rate, MsgExclamation + MsgOkOnly, LngText("/Error/ErrorGeneral"));
}

namespace {

// A count and not a flag: when one of two nested holders goes, the count drops from 2 to 1 and the
// point still reads as held.
int heldUndoPoints = 0;

}  // namespace

// Only a point that was taken is counted, and the destructor tests the same taken_, so the count
// stays balanced after a refusal.
HeldMasterUndoPoint::HeldMasterUndoPoint(int16_t pbNo) : taken_(PbCore::Instance().PBCORE_SaveMasterProp(pbNo)) {
  if (taken_ >= 0) ++heldUndoPoints;
}

// Ends the hold without undoing anything. A command that fails must call PutBack itself.
HeldMasterUndoPoint::~HeldMasterUndoPoint() {
  if (taken_ >= 0) --heldUndoPoints;
}

int32_t HeldMasterUndoPoint::PutBack() const {
  return PbCore::Instance().PBCORE_UndoMaPropModifications();
}

bool HeldMasterUndoPoint::Held() {
  return heldUndoPoints > 0;
}

int32_t SetCurrentGsd(const QString& file, QString* path) {
  PbCore& core = PbCore::Instance();
  const int32_t type = core.PBCORE_SetCurrentGSD_GetTreeViewPath(file);
  // On a negative result `path` keeps its former content.
  if (type >= 0 && path) *path = core.TransferText();
  return type;
}

std::optional<QString> GsdProperty(int32_t id) {
  PbCore& core = PbCore::Instance();
  if (core.PBCORE_GetGSDProperty(id, EngineBlanks()) != 1) return std::nullopt;
  return core.TransferText();
}

QString SlavePictureFile(const QString& catalogPath) {
  const TreLLAN* main = TreLLAN::Instance();
  const QString appPath = main ? main->AppPath : QString();
  if (const auto bitmap = GsdProperty(kGsdBitmapDevice)) {
    QString file = FindPictureForSlave(*bitmap, main ? main->TrellanBitmapPath : QString());
    // The family's picture is the fallback for a device bitmap that is named but not found.
    if (file.isEmpty()) file = GetPicturePathOfSlave(catalogPath, appPath);
    return file;
  }
  return DefaultSlavePictureFile();
}

QString DefaultSlavePictureFile() {
  const TreLLAN* main = TreLLAN::Instance();
  return (main ? main->AppPath : QString()) + Setting(QStringLiteral("SlaveBitmap")).value_or(QString());
}

QString MasterPictureFile(const QString& appPath, bool hotStandby) {
  return appPath +
         Setting(hotStandby ? QStringLiteral("HotMasterBitmap") : QStringLiteral("MasterBitmap")).value_or(QString());
}

void WriteStationRow(BusViewParts& view, int32_t address, const QString& rowRecord, const QString& type,
                     const QString& name, const QString& vendor, const QString& comment) {
  // The address serves directly as the row index: address 5 fills item 5, the sixth row. An index
  // past the end gives a null row.
  QTreeWidgetItem* row = address >= 0 ? view.MasterListView->topLevelItem(address) : nullptr;
  if (row == nullptr) return;
  // Only the master has the master's address; the kind is kept with the row
  // so that no reader has to compare the translated kind text.
  const RowKind kind = view.NumberOfMaster != 0 && address == view.MasterBusAddr ? RowKind::Master : RowKind::Slave;
  FillStationRow(row, kind, rowRecord, type, name, vendor, comment);
}

bool MakeSlaveCurrent(int32_t pbNo, int32_t address) {
  const int32_t rc = PbCore::Instance().PBCORE_SetActiveSlave(pbNo, address);
  // Returns without a message of its own, since the fatal path has already been taken; an ordinary
  // refusal is told below.
  if (EngineFailedFatally(rc)) return false;
  if (rc < 0) {
    MsgBox(LngText("/Error/ErrSetActiveSlave"), MsgExclamation + MsgOkOnly, LngText("/Error/ErrorGeneral"));
    return false;
  }
  return true;
}

std::optional<int16_t> HotStandbyInEffect(int32_t n) {
  const AppGlobals& g = Globals();
  // A positive or zero command-line value decides without asking the engine; only a negative one
  // leads to the master's own setting.
  if (g.CmdHotStandby > 0) return int16_t(1);
  if (g.CmdHotStandby == 0) return int16_t(0);
  PbCore& core = PbCore::Instance();
  const int32_t rc = core.PBCORE_GetSetMasterProperty(n, PBMASTER_HOT_STANDBY, PBCORE_PROPERTY_GET, EngineBlanks());
  if (EngineFailedFatally(rc)) return std::nullopt;
  return rc >= 0 ? static_cast<int16_t>(LeadingNumber(core.TransferText())) : int16_t(0);
}
