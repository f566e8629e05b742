#include "busview/BusAddresses.h"

#include <QStringList>

#include <algorithm>
#include <array>

#include "busview/BusViewForm.h"
#include "busview/StationClipboard.h"
#include "busview/StationEngine.h"
#include "services/AppGlobals.h"
#include "services/Conversions.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/PbCore.h"

namespace {

constexpr int32_t kAddressCount = 126;  // 0 to 125; 126 is never a station's
constexpr int32_t kMasterSystems = 16;

// The station that holds `address` in master system n as n's bus view shows
// it: the view's title and the station's name as its list shows it; nullopt
// when no view shows it.
// The engine is not asked: naming a station there would move its cursor off
// the selected station.
struct Holder {
  QString system;
  QString station;
};
std::optional<Holder> HolderIn(int32_t n, int32_t address) {
  for (BusViewForm* view : StationClipboard::CountedViews()) {
    if (view->PBNo() != n) continue;
    for (const NetworkScanCaller::PlacedStation& placed : view->PlacedStations()) {
      const StationPicture* picture = placed.address == address ? view->Picture(placed.pictureIndex) : nullptr;
      // A cut station's picture stays, hidden, where the station is no more.
      if (picture == nullptr || !picture->tag || !picture->box.Visible()) continue;
      // Named as the station list names it: a master's picture record keeps
      // the design's "Master" in place of the master's name.
      const QString listed = view->ListedStationName(address);
      return Holder{view->windowTitle(), listed.isEmpty() ? picture->tag->name : listed};
    }
  }
  return std::nullopt;
}

// The refusal of an address another master system of the bus holds, naming
// its station and master system where a bus view shows them.
QString HeldAddressText(int32_t address, const std::optional<Holder>& holder) {
  return holder ? LngText("/Error/ErrAddressOfOtherMasterSystem")
                      .arg(QString::number(address), ReadableBeginning(holder->station),
                           ReadableBeginning(holder->system))
                : LngText("/Error/ErrMultipleNodeAddress2");
}

}  // namespace

std::optional<QList<int32_t>> MasterSystemAddresses(int32_t pbNo, const std::function<void()>& tell) {
  PbCore& core = PbCore::Instance();
  const int32_t rc = core.PBCORE_GetPBAddresses(pbNo, EngineBlanks());
  if (EngineFailedFatally(rc)) return std::nullopt;
  if (rc < 0) {
    tell();
    return std::nullopt;
  }
  const QString list = core.TransferLength() >= 0 ? core.TransferText() : QString();
  QList<int32_t> addresses;
  if (list.isEmpty()) return addresses;
  for (const QString& entry : list.split(QLatin1Char('@'))) {
    const double value = LeadingNumber(entry);
    addresses << (value < 0 || value >= kAddressCount ? -1 : static_cast<int32_t>(value));
  }
  return addresses;
}

std::optional<int32_t> FreeBusAddress(BusViewParts& view, const QList<int32_t>& listed, int32_t start) {
  std::array<bool, kAddressCount> taken{};
  const auto take = [&taken](int32_t address) {
    if (address >= 0 && address < kAddressCount) taken[static_cast<size_t>(address)] = true;
  };
  for (int32_t address : listed) take(address);
  // Whether the master runs hot standby is read anew: the setting may have
  // changed in the master's dialog since the view last looked.
  if (Globals().HotStandbyEnabled) {
    const std::optional<int16_t> hotStandby = HotStandbyInEffect(view.pbNo);
    if (!hotStandby) return std::nullopt;
    view.HotStandbyActive = *hotStandby;
  }
  // The address below a hot-standby master belongs to its partner.
  if (view.HotStandbyActive != 0 && !listed.isEmpty()) take(listed.first() - 1);

  PbCore& core = PbCore::Instance();
  bool fatal = false;
  const auto free = [&](int32_t a) {
    if (taken[static_cast<size_t>(a)]) return false;
    const int32_t shared = core.PBCORE_ChkNewAddr(view.pbNo, a);
    if (EngineFailedFatally(shared)) fatal = true;
    return shared != PBCORE_ERR_ADDRESS_USED;
  };
  for (int32_t a = std::max(start, 0); a < kAddressCount; ++a) {
    if (free(a)) return fatal ? std::nullopt : std::optional<int32_t>(a);
  }
  for (int32_t a = std::min(start, kAddressCount - 1); a >= 0; --a) {
    if (free(a)) return fatal ? std::nullopt : std::optional<int32_t>(a);
  }
  return fatal ? std::nullopt : std::optional<int32_t>(kNoFreeAddress);
}

bool AddressFreeOfOtherMasterSystems(int32_t pbNo, int32_t address) {
  PbCore& core = PbCore::Instance();
  const int32_t rc = core.PBCORE_ChkNewAddr(pbNo, address);
  if (EngineFailedFatally(rc)) return false;
  if (rc != PBCORE_ERR_ADDRESS_USED) return true;
  // The engine says only that the address is held; its lists say where.
  std::optional<Holder> holder;
  for (int32_t n = 1; n <= kMasterSystems && !holder; ++n) {
    if (n == pbNo) continue;
    const std::optional<QList<int32_t>> listed = MasterSystemAddresses(n, [] {});
    if (!listed && EngineFailedFatally(core.RetVal())) return false;
    if (listed && listed->contains(address)) holder = HolderIn(n, address);
  }
  MsgBox(HeldAddressText(address, holder), MsgInformation + MsgOkOnly, LngText("/Error/Information"));
  return false;
}

QString AddressHeldElsewhereText(int32_t pbNo, int32_t address) {
  std::optional<Holder> holder;
  for (BusViewForm* view : StationClipboard::CountedViews()) {
    if (view->PBNo() != pbNo && !holder) holder = HolderIn(view->PBNo(), address);
  }
  return HeldAddressText(address, holder);
}
