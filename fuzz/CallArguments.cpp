// The arguments the generator chooses: master systems, station addresses,
// texts, module positions and the values of the SETs, inside their fields
// (mostly at their ends) and outside them.
#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "CallGenerator.h"
#include "pbcore.h"
#include "state/Engine.h"

namespace calls {

const pb::MasterRecord* Generator::Master(int32_t pbNo) {
  if (pbNo < 1 || pbNo > 16) return nullptr;
  const pb::MasterRecord& master = pb::GetEngine().project.Masters[static_cast<size_t>(pbNo - 1)];
  return master.IsUsed() ? &master : nullptr;
}

std::vector<int32_t> Generator::UsedMasters() {
  std::vector<int32_t> used;
  for (int32_t pbNo = 1; pbNo <= 16; ++pbNo)
    if (Master(pbNo) != nullptr) used.push_back(pbNo);
  return used;
}

std::vector<SlaveAt> Generator::AllSlaves() {
  std::vector<SlaveAt> slaves;
  for (int32_t pbNo : UsedMasters())
    for (const pb::SlaveRecord& slave : Master(pbNo)->Slaves)
      slaves.push_back({pbNo, static_cast<int32_t>(slave.Address)});
  return slaves;
}

const pb::SlaveRecord* Generator::Slave(SlaveAt at) {
  const pb::MasterRecord* master = Master(at.pbNo);
  if (master == nullptr) return nullptr;
  const int32_t position = master->FindSlaveByAddress(static_cast<uint32_t>(at.address));
  return position < 0 ? nullptr : &master->Slaves[static_cast<size_t>(position)];
}

const pb::GsdLibraryEntry* Generator::Gsd(const std::string& fileName) {
  const pb::GsdState& gsd = pb::GetEngine().gsd;
  const int32_t index = gsd.FindGsdLibraryEntry(fileName);
  return index < 0 ? nullptr : &gsd.GsdLibrary[static_cast<size_t>(index)];
}

// Up to three master systems, now and then a number outside them.

int32_t Generator::MasterSystem() {
  const std::vector<int32_t> used = UsedMasters();
  if (!used.empty() && Chance(88)) return OneOf(used);
  if (Chance(85)) return 1 + static_cast<int32_t>(Below(3));
  return OneOf<int32_t>({0, 17, -1});
}

int32_t Generator::OtherMasterSystem(int32_t than) {
  std::vector<int32_t> others;
  std::vector<int32_t> withModes;  // groups with a sync or freeze mode
  for (int32_t pbNo : UsedMasters()) {
    if (pbNo == than) continue;
    others.push_back(pbNo);
    const pb::MasterParameterBlock& block = Master(pbNo)->Block;
    if ((block.GroupSync | block.GroupFreeze) != 0) withModes.push_back(pbNo);
  }
  if (!withModes.empty() && Chance(40)) return OneOf(withModes);
  if (!others.empty() && Chance(75)) return OneOf(others);
  return MasterSystem();
}

// Few addresses, so that they meet: a free or taken one among the first,
// another station's, the master's, the ends of the range and past them.
int32_t Generator::StationAddress(int32_t pbNo) {
  const int kind = Weighted<int>({{45, 0}, {20, 1}, {7, 2}, {10, 3}, {5, 4}, {13, 5}});
  switch (kind) {
    case 0:
      return 2 + static_cast<int32_t>(Below(12));
    case 1: {
      const std::vector<SlaveAt> slaves = AllSlaves();
      if (!slaves.empty()) return OneOf(slaves).address;
      return 3;
    }
    case 2: {
      const pb::MasterRecord* master = Master(pbNo);
      return master != nullptr ? static_cast<int32_t>(master->Block.StationAddress) : 1;
    }
    case 3:
      return OneOf<int32_t>({0, 1, 125, 126});
    case 4:
      return OneOf<int32_t>({127, -1, 255, 1000});
    default:
      return static_cast<int32_t>(Below(127));
  }
}

std::string Generator::Name(const std::string& usual) {
  switch (Weighted<int>({{85, 0}, {5, 1}, {4, 2}, {3, 3}, {3, 4}})) {
    case 0:
      return usual;
    case 1:
      return "";
    case 2:
      return "A@B, C;D";
    case 3:
      return std::string(PBCORE_TEXT_BOUND, 'N');  // at the bound
    default:
      return std::string(PBCORE_TEXT_BOUND + 1, 'N');  // past it
  }
}

std::string Generator::Fields(const std::vector<std::string>& fields) {
  std::string text;
  for (size_t i = 0; i < fields.size(); ++i) text += (i ? "@" : "") + fields[i];
  return text;
}

// Group bits, mostly about group 1, now and then not bits at all.
std::string Generator::GroupBits() {
  switch (Weighted<int>({{25, 0}, {15, 1}, {15, 2}, {10, 3}, {10, 4}, {10, 5}, {10, 6}, {15, 7}})) {
    case 0:
      return "1";
    case 1:
      return "0";
    case 2:
      return "1@0";
    case 3:
      return "0@1";
    case 4:
      return "1@1@1@1@1@1@1@1";
    case 5:
      return "0@0@0@0@0@0@0@0";
    case 6: {
      // Each of the eight groups.
      std::vector<std::string> bits;
      for (int i = 0; i < 8; ++i) bits.push_back(Chance(25) ? "1" : "0");
      return Fields(bits);
    }
    default:
      return OneOf<std::string>({"2", "", "x", "1@0@0@0@0@0@0@0@0", "-1", "1;1"});
  }
}

// The value of a master SET: inside the field mostly at its ends, and outside it.
std::string Generator::MasterValue(int32_t pbNo, int32_t id) {
  switch (id) {
    case PBMASTER_NAME:
      return Name("Master");
    case PBMASTER_COMMENT:
      return Name("Comment");
    case PBTITEL:
      return Chance(80) ? OneOf<std::string>({"Line 1", "Line 2", "Line 3", ""}) : Name("Line");
    case PBMASTER_BAUD:
      // 45.45 kbit/s (11), which ZEP0B13 lacks, and 31.25 kbit/s (10), which every file lacks.
      return Weighted<std::string>({{25, "11"},
                                    {12, "6"},
                                    {8, "9"},
                                    {6, "10"},
                                    {5, "0"},
                                    {5, "2"},
                                    {5, "4"},
                                    {5, "8"},
                                    {8, std::to_string(Below(12))},
                                    {12, OneOf<std::string>({"5", "12", "-1", "6x", "", "11 6", "99999999999"})}});
    case PBMASTER_GROUP_SYNC:
    case PBMASTER_GROUP_FREEZE:
      return GroupBits();
    case PBMASTER_PROFILE:
      // MultiMasterDP (2) beside hot standby; DP/FMS (1) raises the HSA.
      return Weighted<std::string>(
          {{35, "2"}, {20, "0"}, {20, "1"}, {15, "3"}, {10, OneOf<std::string>({"4", "-1", "2x", ""})}});
    case PBMASTER_HOT_STANDBY:
      return Weighted<std::string>({{50, "1"}, {35, "0"}, {15, OneOf<std::string>({"2", "", "01", "-1"})}});
    case PBMASTER_HSBY_SWITCHOVERTIME: {
      // Without the road, those every session starts with: a save computes
      // after a load what it computed before it.
      if (!session_.Config().roads.hotStandbyFactors)
        return OneOf<std::string>({"100", "100@1@1@1@1@1@1@2@2@2@2", "-2147483648", "2147483647", "2147483648", "5@1",
                                   "5@4294967296", "5@-1"});
      // The switch-over time and each rate's factor, which set the watchdog
      // of a hot-standby master: every field inside its range (mostly the
      // small numbers a user types) or now and then one outside it, and
      // fewer fields than ten.
      std::vector<std::string> fields = {
          Weighted<std::string>({{30, OneOf<std::string>({"0", "100", "300", "1000"})},
                                 {40, std::to_string(Below(20000))},
                                 {10, OneOf<std::string>({"-1", "-2147483648", "2147483647"})},
                                 {5, OneOf<std::string>({"2147483648", "-2147483649", "x", ""})}})};
      const uint32_t factors = Chance(75) ? 10 : Below(12);
      for (uint32_t i = 0; i < factors; ++i)
        fields.push_back(Weighted<std::string>({{60, std::to_string(Below(13))},
                                                {25, OneOf<std::string>({"1", "2", "3", "4"})},
                                                {10, OneOf<std::string>({"0", "255", "65536", "4294967295"})},
                                                {5, OneOf<std::string>({"4294967296", "-1", "2x", ""})}}));
      return Fields(fields);
    }
    case REPEATER:
      return OneOf<std::string>({"0", "1", "65535", "65536", "-1"});
    case PBMASTER_DPR_OFFSET_INPUT:
    case PBMASTER_DPR_OFFSET_OUTPUT:
      return OneOf<std::string>({"0", "1", "100", "2147483000", "2147483647", "-1", "12abc"});
    case PBMASTER_RESERVED:
      return Chance(50) ? "" : "x";
    case PBMASTER_BUSPAR: {
      // The present values with one field moved to an end or past it.
      Call get;
      get.fn = Fn::MasterGet;
      get.a = pbNo;
      get.b = PBMASTER_BUSPAR;
      const Step& step = Make(get);
      std::vector<std::string> fields;
      for (size_t start = 0; start <= step.answer.size();) {
        const size_t at = step.answer.find('@', start);
        fields.push_back(step.answer.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
      }
      if (fields.size() != 11) fields.assign(11, "0");
      // One field, or a few, to an end of its range, past it or anywhere in it.
      for (uint32_t n = Chance(75) ? 1 : 2 + Below(3); n > 0; --n) {
        const size_t field = Below(11);
        const int64_t top = field < 3 ? 65535 : field < 8 ? 255 : 2147483647;
        const int64_t value = Chance(25)
                                  ? static_cast<int64_t>(Below(static_cast<uint32_t>(std::min<int64_t>(top, 100000))))
                                  : OneOf<int64_t>({0, 1, top, top + 1, -1, 3, 126, 127});
        fields[field] = std::to_string(value);
      }
      if (Chance(10)) fields.resize(1 + Below(11));
      return Fields(fields);
    }
    default:
      return OneOf<std::string>({"0", "1", "244", ""});
  }
}

std::string Generator::SlaveValue(int32_t id) {
  switch (id) {
    case SLAVE_NAME:
      return Name("Station");
    case SLAVE_COMMENT:
      return Name("Note");
    case SLAVE_GSDFILENAME:
      return OneOf<std::string>({"ZEP0B13.GSD", "ZEP0B10.GSD"});
    case SLAVE_GROUP_IDENT:
      return GroupBits();
    case SLAVE_DPV1_DATA:
      if (Chance(50)) {
        // Each field: the alarm mode, the six alarm switches, the extra
        // alarm SAP and the check-cfg mode, now and then one past its range.
        std::vector<std::string> fields = {std::to_string(Below(Chance(90) ? 8 : 10))};
        for (int i = 0; i < 8; ++i) fields.push_back(Chance(97) ? (Chance(30) ? "1" : "0") : "2");
        return Fields(fields);
      }
      return OneOf<std::string>({"0@0@0@0@0@0@0@0@0", "0@1@0@0@0@0@0@0@0", "1@1@0@0@0@0@0@0@0", "7@0@0@0@0@0@0@0@0",
                                 "@1@0@0@0@0@0@0@0", "8@0@0@0@0@0@0@0@0", "0@1@1@1@1@1@1@1@1", "0@0@0@0@0@0@0@1@1",
                                 "0@0@0@0@0@0@0@0@0@0", "-1"});
    default:
      return Weighted<std::string>({{45, "1"}, {40, "0"}, {15, OneOf<std::string>({"2", "", "x", "01"})}});
  }
}

int32_t Generator::ModulePosition(const pb::SlaveRecord& slave) {
  const auto count = static_cast<int32_t>(slave.Modules.size());
  const pb::GsdLibraryEntry* entry = Gsd(slave.GSDFileName);
  const int32_t offset =
      entry != nullptr && entry->MODULAR_STATION != 0 ? static_cast<int32_t>(entry->MODUL_OFFSET) : 0;
  const int32_t slots = entry != nullptr ? entry->MAX_MODULE : 1;
  switch (Weighted<int>({{30, 0}, {10, 1}, {10, 2}, {12, 3}, {25, 4}, {8, 5}, {5, 6}})) {
    case 0:
      return count + 1;
    case 1:
      return offset + 1;
    case 2:
      return offset + slots;
    case 3:
      return offset + slots + 1;
    case 4:
      return 1 + static_cast<int32_t>(Below(static_cast<uint32_t>(count) + 1));
    case 5:
      return count + 2;
    default:
      return OneOf<int32_t>({0, 244, 245, -1});
  }
}

int32_t Generator::ModuleOf(const pb::SlaveRecord& slave) {
  const auto count = static_cast<int32_t>(slave.Modules.size());
  if (count > 0 && Chance(92)) return 1 + static_cast<int32_t>(Below(static_cast<uint32_t>(count)));
  return OneOf<int32_t>({0, count + 1, 245});
}

}  // namespace calls
