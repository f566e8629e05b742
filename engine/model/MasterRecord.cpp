/*
 * Sets up, copies and swaps a master's record and answers questions about its station addresses.
 * Default construction goes through Initialise; copy construction and assignment go through
 * CopyFrom, which takes the head fields by CopyHeadFrom and then the slaves. SwapHead exchanges
 * the same head fields but leaves the slaves where they are, so its list has to match that of
 * CopyHeadFrom. The address queries read Slaves in stored order, which need not be address order.
 */
#include "model/MasterRecord.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace pb {

MasterRecord::MasterRecord() {
  Initialise();
}

// Initialise does not run here, so a field that CopyFrom leaves out starts from its member
// default.
MasterRecord::MasterRecord(const MasterRecord& other) {
  CopyFrom(other);
}

MasterRecord& MasterRecord::operator=(const MasterRecord& other) {
  // In an assignment, what CopyFrom leaves out, Basis for one, keeps the target's old value.
  if (this != &other) CopyFrom(other);
  return *this;
}

// The copy serves the undo of the master dialog, so it carries everything that
// dialog can change, the memory offsets and the stored watchdog included. The
// checksum belongs to the saved file and the working references to one write.
void MasterRecord::CopyFrom(const MasterRecord& other) {
  CopyHeadFrom(other, true);
  Slaves = other.Slaves;
}

// The fields CopyFrom carries, its slaves aside. A field added to the record
// is added to both of these.
void MasterRecord::CopyHeadFrom(const MasterRecord& other, bool maps) {
  Name = other.Name;
  Model_Name = other.Model_Name;
  PB_Name = other.PB_Name;
  GSDFileName = other.GSDFileName;
  Profile = other.Profile;
  Block = other.Block;
  Comment = other.Comment;
  Dual_Port_Ram_Type = other.Dual_Port_Ram_Type;
  Adressing_Offset_Inp = other.Adressing_Offset_Inp;
  Adressing_Offset_Outp = other.Adressing_Offset_Outp;
  Adressing_Size_Inp = other.Adressing_Size_Inp;
  Adressing_Size_Outp = other.Adressing_Size_Outp;
  OtherMastersTime = other.OtherMastersTime;
  OthersTimingMissing = other.OthersTimingMissing;
  BusHSA = other.BusHSA;
  StoredWatchdog = other.StoredWatchdog;
  // With maps false the target keeps its own InputMap and OutputMap.
  if (maps) {
    InputMap = other.InputMap;
    OutputMap = other.OutputMap;
  }
  SerialNumber = other.SerialNumber;
  SNRValid = other.SNRValid;
  lPathId = other.lPathId;
  HotStandby = other.HotStandby;
  HsbyFactors = other.HsbyFactors;
  HotStandbySwitchoverTime = other.HotStandbySwitchoverTime;
  GsdValuesMissing = other.GsdValuesMissing;
  NameMissing = other.NameMissing;
  WatchdogMissing = other.WatchdogMissing;
  Wait.busTimes = other.Wait.busTimes;
}

// Neither Slaves nor Basis changes sides. A second call with the same maps value puts both records
// back as they were.
void MasterRecord::SwapHead(MasterRecord& other, bool maps) {
  using std::swap;
  swap(Name, other.Name);
  swap(Model_Name, other.Model_Name);
  swap(PB_Name, other.PB_Name);
  swap(GSDFileName, other.GSDFileName);
  swap(Profile, other.Profile);
  swap(Block, other.Block);
  swap(Comment, other.Comment);
  swap(Dual_Port_Ram_Type, other.Dual_Port_Ram_Type);
  swap(Adressing_Offset_Inp, other.Adressing_Offset_Inp);
  swap(Adressing_Offset_Outp, other.Adressing_Offset_Outp);
  swap(Adressing_Size_Inp, other.Adressing_Size_Inp);
  swap(Adressing_Size_Outp, other.Adressing_Size_Outp);
  swap(OtherMastersTime, other.OtherMastersTime);
  swap(OthersTimingMissing, other.OthersTimingMissing);
  swap(BusHSA, other.BusHSA);
  swap(StoredWatchdog, other.StoredWatchdog);
  if (maps) {
    swap(InputMap, other.InputMap);
    swap(OutputMap, other.OutputMap);
  }
  swap(SerialNumber, other.SerialNumber);
  swap(SNRValid, other.SNRValid);
  swap(lPathId, other.lPathId);
  swap(HotStandby, other.HotStandby);
  swap(HsbyFactors, other.HsbyFactors);
  swap(HotStandbySwitchoverTime, other.HotStandbySwitchoverTime);
  swap(GsdValuesMissing, other.GsdValuesMissing);
  swap(NameMissing, other.NameMissing);
  swap(WatchdogMissing, other.WatchdogMissing);
  swap(Wait.busTimes, other.Wait.busTimes);
}

void MasterRecord::Initialise() {
  Name.clear();
  PB_Name.clear();
  GSDFileName.clear();
  Comment.clear();
  // The default block has station address 255, so the record starts as an unused master slot.
  Block = MasterParameterBlock{};
  Profile = kProfileSingleMaster;
  Dual_Port_Ram_Type = 0;
  Adressing_Size_Inp = 0;
  Adressing_Size_Outp = 0;
  InputMap.Clear();
  OutputMap.Clear();
  Slaves.clear();
  SerialNumber = -1;
  SNRValid = -1;
  lPathId = 0;
  HotStandby = 0;
  // Codes 5 (no rate) and 10 (31.25 kbit/s) have no hot-standby factor; they keep theirs.
  for (int code : {0, 1, 2, 3, 4, 11}) HsbyFactors[static_cast<size_t>(code)] = 1;
  // The index is the baud-rate code, which does not rise with the rate throughout: code 11 is
  // 45.45 kbit/s. The factor is thus 1 up to 500 kbit/s (code 4) and 2 from 1500 kbit/s (code 6)
  // on.
  for (int code : {6, 7, 8, 9}) HsbyFactors[static_cast<size_t>(code)] = 2;
  HotStandbySwitchoverTime = -1;
  GsdValuesMissing = 0;
  NameMissing = false;
  WatchdogMissing = false;
  Basis = ChecksumBasis{};
  Wait = GsdWait{};
}

// The master's own address counts too, and the result is never below 2 as long as the addresses
// fit 8 bits: master 1 with no slaves gives 2, master 1 with slaves 5 and 9 gives 9. An unused
// slot's 255 counts like any address. ApplyProfile takes the result as the HSA of a single-master
// bus.
uint8_t MasterRecord::GetHighestAddress() const {
  uint32_t h = Block.StationAddress < 2 ? 2u : Block.StationAddress;
  for (const SlaveRecord& slave : Slaves) h = std::max(h, slave.Address);
  return static_cast<uint8_t>(h);
}

// Sorts indices into Slaves and leaves the slaves in place: addresses 7, 3, 5 give 1, 2, 0. Slaves
// with equal addresses keep their stored order. The indices hold only until Slaves is changed.
std::vector<size_t> MasterRecord::SlavesInAddressOrder() const {
  std::vector<size_t> order(Slaves.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [this](size_t a, size_t b) { return Slaves[a].Address < Slaves[b].Address; });
  return order;
}

// Returns the index into Slaves, or -1 when no slave has the address; of several with the same
// address the first stored one is found.
int32_t MasterRecord::FindSlaveByAddress(uint32_t address) const {
  for (size_t i = 0; i < Slaves.size(); ++i)
    if (Slaves[i].Address == address) return static_cast<int32_t>(i);
  return -1;
}

}  // namespace pb
