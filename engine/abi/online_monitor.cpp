// Exports of monitor mode: entering and leaving it, process data by module,
// by address and by tag, and slave diagnosis.
#include <string>

#include "abi/Barrier.h"
#include "core/Text.h"
#include "online/Monitor.h"
#include "online/ProcessData.h"
#include "online/SlaveDiag.h"
#include "state/Engine.h"

namespace {

// The text when there is one; the slave's state to the caller when asked for.
int32_t Answer(const pb::online::ModuleText& t, PbcoreText* text, int32_t* slaveState = nullptr) {
  // The state is stored before the result is looked at, so a caller that passed a pointer gets a
  // new state even when the read failed. PBCORE_GetDPRAddressData has no slave to report on and
  // relies on the null default.
  if (slaveState != nullptr) *slaveState = t.slaveState;
  // Zero and positive results both carry a text, which may be empty. With a negative result the
  // caller's text is not written, so it can hold an older value beside a state that is already
  // new; callers have to look at the result first.
  if (t.result >= 0) pb::WriteText(text, t.text);
  // The result of the online layer goes out unchanged, so its codes are the codes of each export
  // that ends in Answer.
  return t.result;
}

}  // namespace

// Mode and master number go on unchecked; judging them is left to the online layer. Some exports
// below read a parameter before they write it, so the caller must set it first:
// PBCORE_GetModuleIOOutStr passes the incoming *slaveState on as stateIn (0 for a null pointer),
// and PBCORE_GetSlaveDiag takes its mode from *modeState (detailed for a null pointer) and later
// stores the state there. PBCORE_GetModuleIOInStr and the tag reads only write *slaveState. The
// Set exports use the text purely as input and write nothing back to it.
PBCORE_EXPORT_GUARDED(PBCORE_MonitorModify, (int32_t mode, int32_t masterNo),
                      { return pb::online::MonitorModify(pb::GetEngine(), mode, masterNo); })

PBCORE_EXPORT_GUARDED(PBCORE_GetMonitorCycle, (int32_t * completedCycles), {
  if (completedCycles == nullptr) return PBCORE_ERR_GENERAL;
  // The count wraps within the positive range; callers look for a change.
  *completedCycles =
      static_cast<int32_t>(pb::online::ReadMonitorSummary(pb::GetEngine()).CompletedCycles & 0x7FFFFFFFu);
  return 1;
})

PBCORE_EXPORT_TEXTS(PBCORE_GetModuleIOInStr,
                    (int32_t stationAddress, int32_t moduleNo, int32_t valueFormat, int32_t* slaveState,
                     PbcoreText* text),
                    (text), {
                      const auto t =
                          pb::online::GetModuleIoText(pb::GetEngine(), stationAddress, moduleNo, valueFormat, false);
                      return Answer(t, text, slaveState);
                    })

PBCORE_EXPORT_TEXTS(
    PBCORE_GetModuleIOOutStr,
    (int32_t stationAddress, int32_t moduleNo, int32_t valueFormat, int32_t* slaveState, PbcoreText* text), (text), {
      const int32_t stateIn = slaveState != nullptr ? *slaveState : 0;
      const auto t = pb::online::GetModuleIoText(pb::GetEngine(), stationAddress, moduleNo, valueFormat, true, stateIn);
      return Answer(t, text, slaveState);
    })

PBCORE_EXPORT_TEXTS(PBCORE_SetModuleIOOutStr,
                    (int32_t stationAddress, int32_t moduleNo, int32_t valueFormat, PbcoreText* text), (text), {
                      return pb::online::SetModuleOutputText(pb::GetEngine(), stationAddress, moduleNo, valueFormat,
                                                             pb::ReadText(text));
                    })

PBCORE_EXPORT_TEXTS(PBCORE_GetDPRAddressData,
                    (int32_t dprAddress, int32_t length, int32_t isOutput, int32_t valueFormat, PbcoreText* text),
                    (text), {
                      return Answer(
                          pb::online::GetAddressText(pb::GetEngine(), dprAddress, length, isOutput != 0, valueFormat),
                          text);
                    })

PBCORE_EXPORT_TEXTS(PBCORE_SetDPRAddressData,
                    (int32_t dprAddress, int32_t length, int32_t valueFormat, PbcoreText* text), (text), {
                      return pb::online::SetAddressText(pb::GetEngine(), dprAddress, length, valueFormat,
                                                        pb::ReadText(text));
                    })

PBCORE_EXPORT_TEXTS(PBCORE_GetSlaveDiag, (int32_t stationAddress, int32_t* modeState, PbcoreText* text), (text), {
  const int32_t mode = modeState != nullptr ? *modeState : pb::online::SLAVE_DIAG_DETAILED;
  const auto diag = pb::online::GetSlaveDiag(pb::GetEngine(), stationAddress, mode);
  // An unknown mode or station leaves the caller's mode and text as they were.
  if (diag.result == PBCORE_ERR_NO_ELEMENT || diag.result == PBCORE_ERR_GENERAL) return diag.result;
  if (modeState != nullptr) *modeState = diag.state;
  if (diag.hasText) pb::WriteText(text, diag.text);
  return diag.result;
})

PBCORE_EXPORT_TEXTS(PBCORE_GetTagDPRDataInput,
                    (int32_t stationAddress, int32_t moduleNo, int32_t tagNo, int32_t* slaveState, PbcoreText* text),
                    (text), {
                      const auto t =
                          pb::online::GetTagValueText(pb::GetEngine(), stationAddress, moduleNo, tagNo, false);
                      return Answer(t, text, slaveState);
                    })

PBCORE_EXPORT_TEXTS(PBCORE_GetTagDPRDataOutput,
                    (int32_t stationAddress, int32_t moduleNo, int32_t tagNo, int32_t* slaveState, PbcoreText* text),
                    (text), {
                      const auto t =
                          pb::online::GetTagValueText(pb::GetEngine(), stationAddress, moduleNo, tagNo, true);
                      return Answer(t, text, slaveState);
                    })

PBCORE_EXPORT_TEXTS(PBCORE_SetTagDPRDataOutput,
                    (int32_t stationAddress, int32_t moduleNo, int32_t tagNo, PbcoreText* text), (text), {
                      return pb::online::SetTagValueText(pb::GetEngine(), stationAddress, moduleNo, tagNo,
                                                         pb::ReadText(text));
                    })
