// Process data of monitor mode: a module's input and output bytes read from
// the monitor's images, any address range of the images, and output data
// written to the module in mails of at most 256 bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pb {
struct OnlineEngine;
}

namespace pb::online {

// Writes `length` bytes at `offset` of the module's output area, in pieces of
// at most 256 bytes, then pauses so that the next monitor cycle sees them.
// 1, -1 (monitor thread ended on a link failure), -8, -10, -17 (outside the image).
int32_t WriteOutputArea(OnlineEngine& engine, int64_t offset, int64_t length, std::span<const uint8_t> source);

// The exports' work, on the slave at a station address of the current master
// system. None of them moves the cursor: the station is looked up, not made
// the current slave.
struct ModuleText {
  int32_t result = 0;
  int32_t slaveState = 0;
  std::string text;
};
// `slaveState` starts as `stateIn` (the outputs keep the caller's value until
// the slave's state is looked at; the inputs start at 0).
ModuleText GetModuleIoText(OnlineEngine& engine, int32_t stationAddress, int32_t moduleNo, int32_t format, bool output,
                           int32_t stateIn = 0);
int32_t SetModuleOutputText(OnlineEngine& engine, int32_t stationAddress, int32_t moduleNo, int32_t format,
                            std::string_view text);
// `result` 1 with the text, or -17.
ModuleText GetAddressText(OnlineEngine& engine, int32_t dprAddress, int32_t length, bool output, int32_t format);
int32_t SetAddressText(OnlineEngine& engine, int32_t dprAddress, int32_t length, int32_t format, std::string_view text);

// The tag value functions: 0 with the value text, -1, -5, or the negative
// result of the image access or the write.
ModuleText GetTagValueText(OnlineEngine& engine, int32_t stationAddress, int32_t moduleNo, int32_t tagNo, bool output);
int32_t SetTagValueText(OnlineEngine& engine, int32_t stationAddress, int32_t moduleNo, int32_t tagNo,
                        std::string_view text);

}  // namespace pb::online
