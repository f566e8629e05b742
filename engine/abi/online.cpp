// Exports of the online family: path selection, download, module start-up.
#include <cstdio>
#include <string>
#include <vector>

#include "abi/Barrier.h"
#include "core/Text.h"
#include "model/ProjectRules.h"
#include "model/Slaves.h"
#include "online/Download.h"
#include "online/ModulePath.h"
#include "online/Startup.h"
#include "state/Engine.h"

namespace {

// Online calls are refused while a download or a module initialisation runs.
int32_t Enter(pb::Engine& engine) {
  // 0 means go on; the exports below hand any other value straight back to their caller, before
  // they touch the module path. PBCORE_CfgDownload does not come through here, because a call made
  // while a download runs has to reach StartDownload. PBCORE_GetDownloadProgress does not either,
  // as it is asked during the download.
  return pb::online::RefuseWhileBusy(engine);
}

// A master system that breaks a rule is not sent to the module: -33, with
// the marks as the reason, one a line.
int32_t RefuseWhileMarked(pb::Engine& engine, int32_t masterNo) {
  // A number outside the slots is not judged here: 0 lets the call go on to the online function,
  // which gets the same number. The test also guards the casts below, where 0 - 1 would turn into
  // a huge index. PBCORE_InitMaster passes CurrentMaster + 1, so a cursor of -1 arrives as 0 and
  // ends here.
  if (masterNo < 1 || masterNo > pb::kMasterSlotCount) return 0;
  const std::vector<pb::RuleBreak> marks = pb::MasterSystemRuleBreaks(engine, static_cast<size_t>(masterNo - 1));
  if (marks.empty()) return 0;
  std::string why = pb::MasterSystemName(engine, static_cast<size_t>(masterNo - 1)) +
                    " is not sent to the master module while it breaks these rules; mend them first:";
  // The line break goes before each reason, so the text ends without one: two marks give three
  // lines, the heading and one for each mark.
  for (const pb::RuleBreak& mark : marks) why += "\n" + mark.reason;
  engine.error.SetText(why);
  return PBCORE_ERR_MARKED;
}

}  // namespace

// The busy check comes first, so a refused call returns before guiVersion is read.
PBCORE_EXPORT_TEXTS(PBCORE_GetPathSelection, (int32_t masterNo, PbcoreText* guiVersion), (guiVersion), {
  pb::Engine& engine = pb::GetEngine();
  if (const int32_t refused = Enter(engine)) return refused;
  return pb::online::GetPathSelection(engine, masterNo, pb::ReadText(guiVersion));
})

PBCORE_EXPORT_GUARDED(PBCORE_HWSel, (int32_t masterNo), {
  pb::Engine& engine = pb::GetEngine();
  if (const int32_t refused = Enter(engine)) return refused;
  return pb::online::SelectHardware(engine, masterNo);
})

PBCORE_EXPORT_GUARDED(PBCORE_EndInit, (void), {
  pb::Engine& engine = pb::GetEngine();
  if (const int32_t refused = Enter(engine)) return refused;
  return pb::online::EndInit(engine);
})

PBCORE_EXPORT_GUARDED(PBCORE_CfgDownload, (int32_t masterNo), {
  pb::Engine& engine = pb::GetEngine();
  if (engine.online.initMasterWaiting) return pb::online::RefuseWhileBusy(engine);
  if (!engine.online.downloadRunning) {
    // A slot without a master has nothing to send: refused before the path
    // opens, as the SETs there are, and moving no cursor.
    if (masterNo >= 1 && masterNo <= pb::kMasterSlotCount &&
        !engine.project.Masters[static_cast<size_t>(masterNo - 1)].IsUsed())
      return pb::RefuseNoMaster(engine, masterNo);
    // Asked only when no download is running, so marks cannot stop one already under way. It
    // stands after the check for an empty slot, which therefore answers with RefuseNoMaster and
    // not with marks.
    if (const int32_t marked = RefuseWhileMarked(engine, masterNo)) return marked;
  }
  return pb::online::StartDownload(engine, masterNo);
})

PBCORE_EXPORT_GUARDED(PBCORE_GetDownloadProgress, (int32_t * remainingSteps), {
  int32_t remaining = 0;
  const int32_t result = pb::online::GetDownloadProgress(pb::GetEngine(), remaining);
  if (remainingSteps != nullptr) *remainingSteps = remaining;
  return result;
})

PBCORE_EXPORT_GUARDED(PBCORE_InitMaster, (int32_t mode, int32_t masterAddress, int32_t option), {
  pb::Engine& engine = pb::GetEngine();
  if (const int32_t refused = Enter(engine)) return refused;
  // Mode 0 with option -1 only answers the master record's checksum.
  if (mode != 0 || option != -1)
    if (const int32_t marked = RefuseWhileMarked(engine, engine.project.CurrentMaster + 1)) return marked;
  return pb::online::InitMaster(engine, mode, masterAddress, option);
})

PBCORE_EXPORT_GUARDED(PBCORE_IsMasterInitialized, (int32_t masterAddress), {
  pb::Engine& engine = pb::GetEngine();
  if (const int32_t refused = Enter(engine)) return refused;
  return pb::online::IsMasterInitialized(engine, masterAddress);
})

PBCORE_EXPORT_GUARDED(PBCORE_RestartMaster, (void), {
  pb::Engine& engine = pb::GetEngine();
  if (const int32_t refused = Enter(engine)) return refused;
  return pb::online::RestartMaster(engine);
})

PBCORE_EXPORT_TEXTS(PBCORE_GetConfigData, (int32_t stationAddress, PbcoreText* text), (text), {
  pb::Engine& engine = pb::GetEngine();
  if (const int32_t refused = Enter(engine)) return refused;
  std::vector<uint8_t> bytes;
  const int32_t result = pb::online::GetConfigData(engine, stationAddress, bytes);
  if (result < 0) return result;
  std::string answer;
  char field[8];
  for (uint8_t b : bytes) {
    // A byte is at most 255, so a field is always three digits and "@", five characters with the
    // NUL, and fits the buffer. The last field keeps its "@" too: bytes 7 and 255 give "007@255@",
    // and no bytes give an empty text.
    std::snprintf(field, sizeof field, "%03d@", b);
    answer += field;
  }
  pb::WriteText(text, answer);
  return result;
})

PBCORE_EXPORT_GUARDED(PBCORE_SetMessagePump, (PbcoreMessagePump pump, void* context), {
  pb::Engine& engine = pb::GetEngine();
  engine.online.messagePump = pump;
  engine.online.messagePumpContext = context;
  return 1;
})
