// Exports of the network scan and of setting a slave's station address.
#include <string>

#include "abi/Barrier.h"
#include "core/Text.h"
#include "online/LiveList.h"
#include "state/Engine.h"

// A negative result skips the write here, so this body leaves the caller's text alone; 0 counts as
// an answer and its record is written. PBCORE_GetNextLLModuleInfo differs: it writes the record
// whatever the result, so a record that stayed empty is written too. Keep this difference in mind
// before merging the two bodies.
PBCORE_EXPORT_TEXTS(PBCORE_GetFirstLLModuleInfo, (PbcoreText * text), (text), {
  std::string record;
  const int32_t result = pb::online::GetFirstLiveListEntry(pb::GetEngine(), record);
  if (result >= 0) pb::WriteText(text, record);
  return result;
})

PBCORE_EXPORT_TEXTS(PBCORE_GetNextLLModuleInfo, (PbcoreText * text), (text), {
  std::string record;
  const int32_t result = pb::online::GetNextLiveListEntry(pb::GetEngine(), record);
  pb::WriteText(text, record);
  return result;
})

PBCORE_EXPORT_GUARDED(PBCORE_SetSlaveAddress,
                      (int32_t currentAddress, int32_t newAddress, int32_t noAddressChange, PbcoreText* gsdFileName), {
                        std::string name;
                        if (gsdFileName != nullptr) name = pb::ReadText(gsdFileName);
                        return pb::online::SetSlaveAddress(pb::GetEngine(), currentAddress, newAddress, noAddressChange,
                                                           gsdFileName != nullptr ? &name : nullptr);
                      })
