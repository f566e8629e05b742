#include "model/StationRecordRules.h"

#include <algorithm>
#include <string>

#include "model/DownloadRecords.h"
#include "model/SlaveRecord.h"
#include "pbcore.h"

namespace pb {

namespace {

// A station that sends nothing: the master module would poll it without
// any data to exchange, which no station of a bus is meant for. One reason
// whether it holds no module or modules without bytes (empty slots, a
// nameless module that holds tags): the rule reads the modules' byte counts
// alone.
void AppendNoDataBreak(size_t slot, const SlaveRecord& slave, std::vector<RuleBreak>& out) {
  const bool carriesData = std::any_of(slave.Modules.begin(), slave.Modules.end(), [](const ModuleRecord& module) {
    return module.InputBytes != 0 || module.OutputBytes != 0;
  });
  if (carriesData) return;
  const auto station = static_cast<int32_t>(slave.Address);
  RuleBreak& broken =
      out.emplace_back(static_cast<int32_t>(slot), station, 0, kNoDataRule, PBCORE_ERR_GENERAL,
                       StationText(station) +
                           ": has no modules with input or output data, and a station without them is not downloaded");
  broken.elements = "Module, CfgData";
}

// More than the record holds: the parameter and configuration bytes, and the
// entries of either direction.
void AppendRoomBreak(size_t slot, const SlaveRecord& slave, std::vector<RuleBreak>& out) {
  const SlaveRecordUse use = SlaveRecordUseOf(slave);
  if (use.Fits()) return;
  const auto station = static_cast<int32_t>(slave.Address);
  // Entries of both directions are measured together: one more of either
  // breaks the rule further.
  struct Part {
    const char* what;
    size_t held;
    size_t room;
    size_t measuredAt;
  };
  const Part parts[] = {{"parameter bytes", use.parameterBytes, kMaxRecordUserPrmBytes, 0},
                        {"configuration bytes", use.cfgBytes, kMaxRecordCfgBytes, 1},
                        {"input entries", use.inputEntries, kMaxRecordAddressEntries, 2},
                        {"output entries", use.outputEntries, kMaxRecordAddressEntries, 2}};
  // The station's own parameter bytes past the room are not the modules'
  // doing: its own parameters mend them, as the file gives them.
  const size_t ownParameterBytes = slave.GlobalModule.m_FinalUserPrmData.size();
  std::string reason;
  RuleBreak::Measure measure;
  for (const Part& part : parts) {
    if (part.held <= part.room) continue;
    reason += (reason.empty() ? "" : "; ") + std::string("the master module takes at most ") +
              std::to_string(part.room) + " " + part.what + " of a station, and ";
    if (part.measuredAt == 0 && ownParameterBytes > part.room)
      reason +=
          "the station gives " + std::to_string(ownParameterBytes) + " of its own" +
          (part.held == ownParameterBytes ? std::string() : ", " + std::to_string(part.held) + " with its modules") +
          "; the file's defaults mend it: SetModuleUserPrmData(0, \"\"), the program's File defaults";
    else
      reason += "the station and its modules give " + std::to_string(part.held);
    measure.amounts[part.measuredAt] += static_cast<int64_t>(part.held - part.room);
  }
  RuleBreak& broken = out.emplace_back(static_cast<int32_t>(slot), station, 0, "record", PBCORE_ERR_MODULE_LIMITS,
                                       StationText(station) + ": " + reason);
  broken.elements = "CfgData, m_FinalUserPrmData";
  broken.measure = measure;
}

}  // namespace

void AppendStationRecordBreaks(size_t slot, const SlaveRecord& slave, std::vector<RuleBreak>& out) {
  AppendNoDataBreak(slot, slave, out);
  AppendRoomBreak(slot, slave, out);
}

}  // namespace pb
