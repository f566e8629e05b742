// DP-V1 class-1 reads and writes of a slave's data records with a readable
// text for every refusal, the alarm record, and the master module's identity
// from the control-area copy.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pb {
struct OnlineEngine;
}

namespace pb::online {

// The text of a DP-V1 status code ("Unknown meaning" for codes without one).
std::string Dpv1StatusText(uint16_t code);
// The text of a DP-V1 error byte (class in the high nibble, code in the low one).
std::string Dpv1ErrorText(uint8_t errorByte);

struct Dpv1Result {
  int32_t result = 1;  // 1, -1, -5, -8
  std::string text;    // the data (read) or the refusal text; empty otherwise
};

// A read (`write` false) or write of record `slot`/`index` of a configured
// slave. Needs a running monitor thread.
Dpv1Result Dpv1Transfer(OnlineEngine& engine, int32_t stationAddress, int32_t slot, int32_t index, int32_t length,
                        bool write, std::string_view data);

// PBCORE_DPV1Start: clears the alarm record. 0.
int32_t Dpv1Start(OnlineEngine& engine);

// ModuleInfoId texts 0 to 7; false for an unknown id.
bool ModuleInfoText(OnlineEngine& engine, int32_t id, std::string& text);

}  // namespace pb::online
