/*
 * Places the input and output bytes of modules in a master's two dual-port memory areas, each
 * tracked by a map with one cell per byte. FindFreeDprRange only searches; the allocating
 * functions store the address found and mark its cells, and freeing or marking again works from
 * that stored address. A module's address and byte count must therefore stay unchanged between
 * marking and freeing, or other cells are cleared. Stored addresses count from the start of the
 * area, and the master's addressing offset is applied only where addresses are exchanged with
 * callers or printed.
 */
#include "model/DprAllocation.h"

#include <algorithm>

#include "model/ModelEngine.h"
#include "model/Slaves.h"

namespace pb {

namespace {

DprOccupancyMap& MapOf(MasterRecord& master, int direction) {
  return direction == kDprInput ? master.InputMap : master.OutputMap;
}
const DprOccupancyMap& MapOf(const MasterRecord& master, int direction) {
  return direction == kDprInput ? master.InputMap : master.OutputMap;
}
uint32_t CountOf(const ModuleRecord& module, int direction) {
  return direction == kDprInput ? module.InputBytes : module.OutputBytes;
}
int32_t& AddressOf(ModuleRecord& module, int direction) {
  return direction == kDprInput ? module.InputDPRAddress : module.OutputDPRAddress;
}
int32_t AddressOf(const ModuleRecord& module, int direction) {
  return direction == kDprInput ? module.InputDPRAddress : module.OutputDPRAddress;
}
uint32_t OffsetOf(const MasterRecord& master, int direction) {
  return direction == kDprInput ? master.Adressing_Offset_Inp : master.Adressing_Offset_Outp;
}

// Sets the cells of a range to a value, clipped to the map.
void MarkRange(DprOccupancyMap& map, int64_t first, uint32_t count, uint8_t value) {
  // The 64-bit sum cannot overflow, and a range that starts below zero keeps its end: 5 cells from
  // -2 touch cells 0 to 2.
  for (int64_t cell = std::max<int64_t>(first, 0); cell < first + count && cell < int64_t{kDprAreaSize}; ++cell)
    map.cells[static_cast<size_t>(cell)] = value;
}

}  // namespace

// The configured size may exceed the map, so it is capped here. The search relies on this cap to
// keep its cell index inside the map.
uint32_t DprAreaSize(const MasterRecord& master, int direction) {
  const uint32_t size = direction == kDprInput ? master.Adressing_Size_Inp : master.Adressing_Size_Outp;
  return std::min<uint32_t>(size, kDprAreaSize);
}

// First fit from `start` upwards; places below `start` are not tried. With word addressing only
// even starts count. A module with no bytes is searched for as if it had one.
std::optional<int32_t> FindFreeDprRange(const MasterRecord& master, int32_t start, int direction,
                                        const ModuleRecord& module) {
  const DprOccupancyMap& map = MapOf(master, direction);
  const int64_t z = DprAreaSize(master, direction);
  const bool wordMode = master.Block.WordAddr_Mode != 0;
  const int64_t c = CountOf(module, direction);
  const int64_t step = wordMode ? 2 : 1;

  int64_t p = start;
  if (wordMode && (p & 1)) ++p;
  if (p < 0 || p >= z) return std::nullopt;
  for (;;) {
    while (map.cells[static_cast<size_t>(p)] != DprOccupancyMap::kFree) {
      p += step;
      if (p >= z) return std::nullopt;
    }
    if (c <= 1) return static_cast<int32_t>(p);
    // This bounds the scan below, which then ends at or before the area's end. It also covers a
    // module larger than the area, and since p only grows, no later place could fit.
    if (p > z - c) return std::nullopt;
    int64_t q = p + 1;
    while (q < p + c && map.cells[static_cast<size_t>(q)] == DprOccupancyMap::kFree) ++q;
    if (q == p + c) return static_cast<int32_t>(p);
    // No start up to q can work, because the range would include the taken cell. With start 2, 4
    // bytes and cell 4 taken, the search goes on at 5, or at 6 with word addressing.
    p = q + 1;
    if (wordMode && (p & 1)) ++p;
    if (p >= z) return std::nullopt;
  }
}

// An empty result means the module can begin at `start`. Cells the module holds itself count as
// taken, so free it first, as GetSetModuleDprBase does.
std::string DprPlacementRefusal(const MasterRecord& master, int direction, const ModuleRecord& module, int64_t start) {
  const int64_t count = std::max<int64_t>(CountOf(module, direction), 1);
  const int64_t z = DprAreaSize(master, direction);
  const std::string range =
      std::to_string(start) + (count > 1 ? ".." + std::to_string(start + count - 1) : std::string());
  const char* area = direction == kDprInput ? "input" : "output";
  // Testing the bounds first also guarantees that `start` fits the narrower type it is cast to
  // below.
  if (start < 0 || start + count > z)
    return "bytes " + range + " lie outside the master's " + area + " area of " + std::to_string(z) + " bytes";
  if (master.Block.WordAddr_Mode != 0 && (start & 1))
    return "bytes " + range + " do not begin at a word address, as the master's word addressing needs";
  const std::optional<int32_t> here = FindFreeDprRange(master, static_cast<int32_t>(start), direction, module);
  if (here && *here == start) return {};
  return "bytes " + range + " of the " + area + " area are another module's";
}

// Returns 1 on success and 0 when no place is left. The stored address is only where the search
// begins, so the module may end up higher. A direction without bytes succeeds and keeps its
// address; a test changes nothing.
int32_t AllocModuleDprAddress(MasterRecord& master, int direction, ModuleRecord& module, bool test) {
  const uint32_t c = CountOf(module, direction);
  if (c == 0) return 1;
  const std::optional<int32_t> r = FindFreeDprRange(master, AddressOf(module, direction), direction, module);
  if (!r) return 0;
  if (test) return 1;
  AddressOf(module, direction) = *r;
  MarkRange(MapOf(master, direction), *r, c, DprOccupancyMap::kTaken);
  return 1;
}

// The directions use separate maps, so for a single module a test foretells the real call. Without
// it, inputs stay placed when the outputs find no room.
int32_t AllocModuleDpr(MasterRecord& master, ModuleRecord& module, bool test) {
  if (!AllocModuleDprAddress(master, kDprInput, module, test)) return 0;
  return AllocModuleDprAddress(master, kDprOutput, module, test);
}

// Resetting makes each search begin at the start of the area, and it clears the addresses in a
// test too. A test marks nothing between modules, so each is checked on its own. The first failure
// ends the loop, and modules placed before it stay placed.
int32_t AllocSlaveDpr(MasterRecord& master, SlaveRecord& slave, bool test, bool reset) {
  for (ModuleRecord& module : slave.Modules) {
    if (reset) {
      module.InputDPRAddress = 0;
      module.OutputDPRAddress = 0;
    }
    if (!AllocModuleDprAddress(master, kDprInput, module, test)) return 0;
    if (!AllocModuleDprAddress(master, kDprOutput, module, test)) return 0;
  }
  return 1;
}

// The address stays in the module, which lets MarkModuleDpr take the same cells again.
void FreeModuleDpr(MasterRecord& master, const ModuleRecord& module) {
  for (int d : {kDprInput, kDprOutput})
    if (CountOf(module, d) > 0)
      MarkRange(MapOf(master, d), AddressOf(module, d), CountOf(module, d), DprOccupancyMap::kFree);
}

void FreeSlaveDpr(MasterRecord& master, const SlaveRecord& slave) {
  for (auto it = slave.Modules.rbegin(); it != slave.Modules.rend(); ++it) FreeModuleDpr(master, *it);
}

void MarkModuleDpr(MasterRecord& master, const ModuleRecord& module) {
  for (int d : {kDprInput, kDprOutput})
    if (CountOf(module, d) > 0)
      MarkRange(MapOf(master, d), AddressOf(module, d), CountOf(module, d), DprOccupancyMap::kTaken);
}

int32_t GetSetModuleDprBase(ModelEngine& engine, int32_t moduleNo, int32_t operation, int32_t& address) {
  ProjectState& project = engine.project;
  SlaveRecord* slave = CurrentSlaveRecord(engine);
  if (!slave) return -5;
  // Set before the module number is checked, so a refused number also leaves the slave's modules
  // as the current list.
  project.CurrentModuleList = ModuleListKind::SlaveModules;
  if (moduleNo < 1 || static_cast<size_t>(moduleNo) > slave->Modules.size()) return -5;
  MasterRecord& master = project.CurrentMasterRecord();
  ModuleRecord& m = slave->Modules[static_cast<size_t>(moduleNo - 1)];

  int direction = kDprInput;
  switch (operation) {
    case INPUT_DPR_GET:
    case OUTPUT_DPR_GET:
      direction = operation == INPUT_DPR_GET ? kDprInput : kDprOutput;
      // Without bytes in the area a module has no place there: a save writes
      // none and its reload reads the area's start, whatever an earlier
      // module of the slot left.
      address = static_cast<int32_t>(static_cast<uint32_t>(CountOf(m, direction) > 0 ? AddressOf(m, direction) : 0) +
                                     OffsetOf(master, direction));
      return 1;
    case INPUT_DPR_SET:
      direction = kDprInput;
      break;
    case OUTPUT_DPR_SET:
      direction = kDprOutput;
      break;
    default:
      engine.error.SetText("memory operation " + std::to_string(operation) + " is none of 0..3");
      return -1;
  }

  if (CountOf(m, direction) == 0) {
    const char* area = direction == kDprInput ? "input" : "output";
    engine.error.SetText("module " + std::to_string(moduleNo) + " has no " + area +
                         " bytes: it takes no place in the " + area + " area");
    return -1;
  }
  const int64_t offset = OffsetOf(master, direction);
  const int64_t z = DprAreaSize(master, direction);
  // With an offset of 100, address 110 becomes place 10. The signed 64-bit difference turns an
  // address below the offset into a negative place, not a huge one.
  const int64_t r = int64_t{address} - offset;
  const bool inArea = r >= 0 && r < z;
  // Freed in both directions first, so that the module may move onto part of its own old range,
  // such as 4 bytes going from 10 to 12.
  FreeModuleDpr(master, m);
  if (inArea) {
    if (DprPlacementRefusal(master, direction, m, r).empty()) {
      AddressOf(m, direction) = static_cast<int32_t>(r);
      // Marks both directions again. The search for the other direction begins at its old address,
      // whose cells were freed just above.
      AllocModuleDpr(master, m, false);
      address = static_cast<int32_t>(r + offset);
      return 1;
    }
  }
  // Searched while the module is still freed, so its own old place can be proposed. An address
  // outside the area starts the search at 0.
  const std::optional<int32_t> proposal = FindFreeDprRange(master, inArea ? static_cast<int32_t>(r) : 0, direction, m);
  // The module goes back to where it was; the caller decides about the proposal.
  MarkModuleDpr(master, m);
  if (proposal) {
    engine.error.SetText("start address " + std::to_string(address) +
                         (inArea ? " is taken" : " lies outside the area") + "; " + std::to_string(*proposal + offset) +
                         " is free");
    // The caller's address is replaced by the proposal, but the module has not moved; a further
    // set call with it is needed.
    address = static_cast<int32_t>(*proposal + offset);
    return -2;
  }
  address = inArea ? static_cast<int32_t>(r) : 0;
  return NoDprSpace(engine);
}

int32_t NoDprSpace(ModelEngine& engine) {
  engine.error.SetText("no free place in the dual-port memory");
  return PBCORE_ERR_DPR_NO_SPACE;
}

// With an offset of 100, a module of 4 bytes at 0 and one of 1 byte at 4 give "100..103;104;".
// Modules without bytes in this direction are left out.
std::string DprRangeString(const MasterRecord& master, const SlaveRecord& slave, int direction) {
  std::string out;
  const int64_t offset = OffsetOf(master, direction);
  for (const ModuleRecord& module : slave.Modules) {
    const int64_t c = CountOf(module, direction);
    if (c == 0) continue;
    const int64_t first = AddressOf(module, direction) + offset;
    out += std::to_string(first);
    if (c > 1) out += ".." + std::to_string(first + c - 1);
    out += ';';
  }
  return out;
}

// Reads up to the first space, so "1F 20" gives 31. Empty text or another character gives 0, and a
// tenth character gives -1, even if it is a space. Nine digits are accepted, but only the low 32
// bits are kept.
int32_t HexTextToNumber(std::string_view text) {
  uint64_t value = 0;
  size_t digits = 0;
  for (char ch : text) {
    if (digits == 9) return -1;
    int digit = -1;
    if (ch >= '0' && ch <= '9')
      digit = ch - '0';
    else if (ch >= 'a' && ch <= 'f')
      digit = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F')
      digit = ch - 'A' + 10;
    else if (ch == ' ')
      return static_cast<int32_t>(static_cast<uint32_t>(value));
    else
      return 0;
    value = value * 16 + static_cast<uint64_t>(digit);
    ++digits;
  }
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

}  // namespace pb
