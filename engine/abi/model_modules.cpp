// Exports of the model family: the slave clipboard, modules and memory addresses.
#include <cstdio>
#include <string>
#include <vector>

#include "abi/Barrier.h"
#include "abi/model_formats.h"
#include "core/Text.h"
#include "gsd/ModuleRecord.h"
#include "model/DprAllocation.h"
#include "model/MarkCarrying.h"
#include "model/RuleKeeping.h"
#include "model/SlaveClipboard.h"
#include "model/SlaveModules.h"
#include "model/Slaves.h"
#include "model/projectfile/ChangeReference.h"
#include "state/Engine.h"

namespace pb {
namespace {

// A read: the station is looked up, not made the current slave (nor its
// master system the current one), so that a walk or a select-then-act pair of
// the caller goes on where it was.
int32_t SlaveDprRanges(int32_t pbNo, int32_t address, int direction, PbcoreText* text) {
  Engine& engine = GetEngine();
  if (pbNo < 1 || pbNo > kMasterSlotCount) return -20;
  const SlaveRecord* slave = SlaveAtAddress(engine, pbNo, address);
  if (slave == nullptr) return -5;
  // The answer ends where its length says: without the list's final ";".
  const MasterRecord& master = engine.project.Masters[static_cast<size_t>(pbNo - 1)];
  WriteText(text, WithoutLastSeparator(DprRangeString(master, *slave, direction)));
  return 0;
}

// A test pastes and takes the paste back: it answers what the paste would,
// the project's rules included.
int32_t Paste(int32_t pbNo, int32_t address, PbcoreText* text, bool test) {
  std::string answer;
  Engine& engine = GetEngine();
  RuleKeeper keeper(engine, ChangedSlots(engine, {pbNo}));
  // A cut station brings its own marks (the paste moves it); the target
  // judges its rate and groups. A copy is a new station, whose marks are new.
  if (engine.project.ClipboardFilled && engine.project.ClipboardCut && pbNo >= 1 && pbNo <= kMasterSlotCount &&
      address >= 0)
    keeper.CountAsBrokenBefore(CarriedStationBreaks(engine, static_cast<size_t>(pbNo - 1),
                                                    engine.project.ClipboardSlave, static_cast<size_t>(pbNo - 1),
                                                    static_cast<uint32_t>(address), false));
  int32_t result = keeper.Finish(PasteSlave(engine, pbNo, address, answer), test);
  if (!test && result >= 0) engine.project.ClipboardCut = false;
  // The test answers 0 where the paste answers the new slave's position.
  if (test && result >= 0) result = 0;
  if (result == -19) WriteText(text, answer);
  return result;
}

}  // namespace
}  // namespace pb

using pb::GetEngine;

namespace pb {
namespace {

// A change of the current master system, held to the project's rules.
template <class Change>
int32_t CurrentSystemChange(Change&& change) {
  Engine& engine = GetEngine();
  return KeepingRules(engine, ChangedSlots(engine, {}), [&] { return change(engine); });
}

// A change of the current slave's modules, held to the rules it can break.
template <class Change>
int32_t CurrentSlaveModuleChange(Change&& change) {
  Engine& engine = GetEngine();
  return KeepingRules(engine, ChangedSlots(engine, {}), CursorSlaves(engine, {}, true), [&] { return change(engine); });
}

// A change that puts a module at position `moduleNo` of the current slave
// (taken from `movedFrom` by a move, 0 otherwise): the modules take their
// own marks along to where they stand after it, the one moved there and
// those it pushes on. Only what the change breaks there is new.
template <class Change>
int32_t CurrentSlaveModuleInsert(int32_t moduleNo, int32_t movedFrom, Change&& change) {
  Engine& engine = GetEngine();
  RuleKeeper keeper(engine, ChangedSlots(engine, {}), CursorSlaves(engine, {}, true));
  if (const SlaveRecord* slave = CurrentSlaveRecord(engine);
      slave != nullptr && moduleNo >= 1 && static_cast<size_t>(moduleNo) <= kMaxSlaveModules && movedFrom >= 0 &&
      static_cast<size_t>(movedFrom) <= slave->Modules.size())
    keeper.RenumberModulesBefore(static_cast<size_t>(engine.project.CurrentMaster),
                                 static_cast<int32_t>(slave->Address),
                                 ModulePositionsAfterInsert(*slave, moduleNo, movedFrom));
  return keeper.Finish(change(engine));
}

}  // namespace
}  // namespace pb

PBCORE_EXPORT_GUARDED(PBCORE_CutSlave, (void), {
  const int32_t result = pb::CurrentSystemChange(pb::CutSlave);
  if (result >= 0) GetEngine().project.ClipboardCut = true;
  return result;
})
PBCORE_EXPORT_GUARDED(PBCORE_CopySlave, (void), {
  const int32_t result = pb::CopySlave(GetEngine());
  if (result >= 0) GetEngine().project.ClipboardCut = false;
  return result;
})
PBCORE_EXPORT_GUARDED(PBCORE_RemSlave, (void), { return pb::CurrentSystemChange(pb::RemSlave); })

PBCORE_EXPORT_TEXTS(PBCORE_TestPasteSlave, (int32_t pbNo, int32_t address, PbcoreText* text), (text),
                    { return pb::Paste(pbNo, address, text, true); })

PBCORE_EXPORT_TEXTS(PBCORE_PasteSlave, (int32_t pbNo, int32_t address, PbcoreText* text), (text),
                    { return pb::Paste(pbNo, address, text, false); })

PBCORE_EXPORT_GUARDED(PBCORE_MoveSlave, (int32_t pbNo, int32_t address), {
  pb::Engine& engine = GetEngine();
  pb::RuleKeeper keeper(engine, pb::ChangedSlots(engine, {pbNo}));
  // The station takes its own marks along; only what the move breaks is new.
  if (const pb::SlaveRecord* slave = pb::CurrentSlaveRecord(engine);
      slave != nullptr && pbNo >= 1 && pbNo <= pb::kMasterSlotCount && address >= 0)
    keeper.CountAsBrokenBefore(pb::CarriedStationBreaks(
        engine, static_cast<size_t>(engine.project.CurrentMaster), *slave, static_cast<size_t>(pbNo - 1),
        static_cast<uint32_t>(address), engine.project.CurrentMaster == pbNo - 1));
  return keeper.Finish(pb::MoveSlave(engine, pbNo, address));
})

PBCORE_EXPORT_GUARDED(PBCORE_AddSlaveModule, (int32_t moduleNo, int32_t gsdModuleNo), {
  return pb::CurrentSlaveModuleInsert(
      moduleNo, 0, [&](pb::Engine& engine) { return pb::AddSlaveModule(engine, moduleNo, gsdModuleNo); });
})

PBCORE_EXPORT_GUARDED(PBCORE_RemSlaveModule, (int32_t moduleNo), {
  return pb::CurrentSlaveModuleChange([&](pb::Engine& engine) { return pb::RemSlaveModule(engine, moduleNo); });
})

PBCORE_EXPORT_GUARDED(PBCORE_MoveSlaveModule, (int32_t newModuleNo, int32_t moduleNo), {
  return pb::CurrentSlaveModuleInsert(
      newModuleNo, moduleNo, [&](pb::Engine& engine) { return pb::MoveSlaveModule(engine, newModuleNo, moduleNo); });
})

PBCORE_EXPORT_GUARDED(PBCORE_CopySlaveModule, (int32_t newModuleNo, int32_t moduleNo), {
  return pb::CurrentSlaveModuleInsert(
      newModuleNo, 0, [&](pb::Engine& engine) { return pb::CopySlaveModule(engine, newModuleNo, moduleNo); });
})

PBCORE_EXPORT_TEXTS(PBCORE_ReplaceSlaveModule, (int32_t moduleNo, int32_t gsdModuleNo, int32_t test, PbcoreText* text),
                    (text), {
                      std::string dropped;
                      const auto replace = [&](pb::Engine& engine) {
                        return pb::ReplaceSlaveModule(engine, moduleNo, gsdModuleNo, test != 0, dropped);
                      };
                      const int32_t result = test != 0 ? replace(GetEngine()) : pb::CurrentSlaveModuleChange(replace);
                      if (result >= 0) {
                        if (!dropped.empty()) dropped.pop_back();
                        pb::WriteText(text, dropped);
                      }
                      return result;
                    })

PBCORE_EXPORT_GUARDED(PBCORE_GetSlaveModuleCnt, (void), { return pb::GetSlaveModuleCnt(GetEngine()); })

PBCORE_EXPORT_TEXTS(PBCORE_GetSlaveModuleName, (int32_t moduleNo, PbcoreText* text), (text), {
  std::string name;
  const int32_t result = pb::GetSlaveModuleName(GetEngine(), moduleNo, name);
  if (result > 0) pb::WriteText(text, name);
  return result;
})

PBCORE_EXPORT_TEXTS(PBCORE_GetModuleCfgData, (int32_t moduleNo, PbcoreText* text), (text), {
  std::vector<uint8_t> bytes;
  const int32_t result = pb::GetModuleCfgData(GetEngine(), moduleNo, bytes);
  if (result >= 0) pb::WriteText(text, pb::WithoutLastSeparator(pb::ByteListString(bytes)));
  return result;
})

PBCORE_EXPORT_TEXTS(PBCORE_GetModuleConsistency, (int32_t moduleNo, PbcoreText* text), (text), {
  pb::ModuleConsistency codes;
  const int32_t result = pb::GetModuleConsistency(GetEngine(), moduleNo, codes);
  if (result == 1) pb::WriteText(text, std::to_string(codes.input) + "@" + std::to_string(codes.output));
  return result;
})

PBCORE_EXPORT_GUARDED(PBCORE_AnalyzeModuleCfgData, (int32_t moduleNo, int32_t* inputBytes, int32_t* outputBytes), {
  uint32_t in = 0;
  uint32_t out = 0;
  const int32_t result = pb::AnalyzeModuleCfgData(GetEngine(), moduleNo, in, out);
  if (inputBytes) *inputBytes = static_cast<int32_t>(in);
  if (outputBytes) *outputBytes = static_cast<int32_t>(out);
  return result;
})

PBCORE_EXPORT_GUARDED(PBCORE_GetSetModuleDPRBase, (int32_t moduleNo, int32_t operation, int32_t* address), {
  int32_t value = address ? *address : 0;
  const auto access = [&](pb::Engine& engine) { return pb::GetSetModuleDprBase(engine, moduleNo, operation, value); };
  const bool set = operation == INPUT_DPR_SET || operation == OUTPUT_DPR_SET;
  if (set) pb::ProjectEditBegins(GetEngine());
  const int32_t result = set ? pb::CurrentSlaveModuleChange(access) : access(GetEngine());
  if (address) *address = value;
  return result;
})

PBCORE_EXPORT_TEXTS(PBCORE_GetSlaveDPRInAddrStr, (int32_t pbNo, int32_t address, PbcoreText* text), (text),
                    { return pb::SlaveDprRanges(pbNo, address, pb::kDprInput, text); })

PBCORE_EXPORT_TEXTS(PBCORE_GetSlaveDPROutAddrStr, (int32_t pbNo, int32_t address, PbcoreText* text), (text),
                    { return pb::SlaveDprRanges(pbNo, address, pb::kDprOutput, text); })

PBCORE_EXPORT_TEXTS(PBCORE_NumToHexStr, (int32_t value, PbcoreText* text), (text), {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned>(value));
  pb::WriteText(text, hex);
  return 0;
})
