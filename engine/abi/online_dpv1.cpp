// Exports of the DP-V1 services and the master module's identity.
#include <string>

#include "abi/Barrier.h"
#include "core/Text.h"
#include "online/Dpv1.h"
#include "state/Engine.h"

namespace {

// Shared body of the read and write exports: `write` decides whether the caller's text is data to
// send or only room for the answer.
int32_t Transfer(int32_t station, int32_t slot, int32_t index, int32_t length, bool write, PbcoreText* text) {
  // Must come before the length is cleared, since the data to write sits in the same text that
  // later takes the answer.
  const std::string data = write ? pb::ReadText(text) : std::string();
  // A transfer that fails without a text thus leaves length 0, not the length of what was sent.
  if (text != nullptr) text->length = 0;
  const auto r = pb::online::Dpv1Transfer(pb::GetEngine(), station, slot, index, length, write, data);
  // A text is handed back even when the result is not 1; an empty one is written only for result
  // 1.
  if (!r.text.empty() || r.result == 1) pb::WriteText(text, r.text);
  return r.result;
}

}  // namespace

PBCORE_EXPORT_TEXTS(PBCORE_DPV1ReadData,
                    (int32_t stationAddress, int32_t slot, int32_t index, int32_t length, PbcoreText* text), (text),
                    { return Transfer(stationAddress, slot, index, length, false, text); })

PBCORE_EXPORT_TEXTS(PBCORE_DPV1WriteData,
                    (int32_t stationAddress, int32_t slot, int32_t index, int32_t length, PbcoreText* text), (text),
                    { return Transfer(stationAddress, slot, index, length, true, text); })

PBCORE_EXPORT_GUARDED(PBCORE_DPV1Start, (void), { return pb::online::Dpv1Start(pb::GetEngine()); })

PBCORE_EXPORT_GUARDED(PBCORE_DPV1Stop, (void), { return 0; })

PBCORE_EXPORT_TEXTS(PBCORE_GetModuleSpecVerInfo, (int32_t infoId, PbcoreText* text), (text), {
  std::string answer;
  // An id the engine does not know is refused, not answered as a success.
  if (!pb::online::ModuleInfoText(pb::GetEngine(), infoId, answer)) return PBCORE_ERR_GENERAL;
  pb::WriteText(text, answer);
  return 1;
})
