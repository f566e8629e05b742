#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "qvmlink.h"

namespace sim {

// Word positions of the mailbox header.
enum MailWord : size_t {
  kId = 0,
  kInfo = 1,
  kCommand = 2,
  kDataSize = 3,
  kFrameTotal = 4,
  kFrameIndex = 5,
  kOffsetHi = 6,
  kOffsetLo = 7,
  kExtended0 = 8,  // aiExtended[i] is word kExtended0 + i
};

constexpr size_t kMailHeaderBytes = 32;
constexpr uint16_t kInfoFault = 0x8000;
constexpr uint16_t kInfoRequest = 0x4000;

// Message families (the low bits of iInfo).
constexpr uint16_t kFamilyModule = 1;
constexpr uint16_t kFamilyFieldbus = 2;
constexpr uint16_t kFamilyMemory = 3;
constexpr uint16_t kFamilyRestart = 5;

inline uint16_t Get(const QvsMailbox& mail, size_t word) {
  return static_cast<uint16_t>(mail.bytes[2 * word] | (mail.bytes[2 * word + 1] << 8));
}
inline void Set(QvsMailbox& mail, size_t word, uint16_t value) {
  mail.bytes[2 * word] = static_cast<uint8_t>(value & 0xFF);
  mail.bytes[2 * word + 1] = static_cast<uint8_t>(value >> 8);
}
inline uint16_t Extended(const QvsMailbox& mail, size_t i) {
  return Get(mail, kExtended0 + i);
}
inline void SetExtended(QvsMailbox& mail, size_t i, uint16_t value) {
  Set(mail, kExtended0 + i, value);
}
inline uint8_t* Data(QvsMailbox& mail) {
  return mail.bytes + kMailHeaderBytes;
}
inline const uint8_t* Data(const QvsMailbox& mail) {
  return mail.bytes + kMailHeaderBytes;
}
inline uint16_t Family(const QvsMailbox& mail) {
  return Get(mail, kInfo) & 0x00FF;
}

// The answer frame of a request: the header repeated with the request bit
// cleared, no data yet.
QvsMailbox AnswerTo(const QvsMailbox& request);

// A refusal of the request. The fieldbus application refuses with the whole
// iInfo 0x8F02; the other families with the fault bit on their family.
QvsMailbox RefusalOf(const QvsMailbox& request, uint16_t reason);

// Reasons the module gives in aiExtended[7] of a refusal.
constexpr uint16_t kRefuseUnknownCommand = 0x0010;
constexpr uint16_t kRefuseOutOfRange = 0x0011;
constexpr uint16_t kRefuseDataSize = 0x0012;

// A request as the engine builds it: id 1, one frame, the first two
// command parameters and the data.
inline QvsMailbox Request(uint16_t info, uint16_t command, uint16_t ext0 = 0, uint16_t ext1 = 0,
                          const std::vector<uint8_t>& data = {}) {
  QvsMailbox mail{};
  Set(mail, kId, 1);
  Set(mail, kInfo, info);
  Set(mail, kCommand, command);
  Set(mail, kDataSize, static_cast<uint16_t>(data.size()));
  Set(mail, kFrameTotal, 1);
  Set(mail, kFrameIndex, 1);
  SetExtended(mail, 0, ext0);
  SetExtended(mail, 1, ext1);
  std::copy(data.begin(), data.end(), Data(mail));
  return mail;
}

}  // namespace sim
