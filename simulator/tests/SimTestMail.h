#pragma once

#include <vector>

#include "SimMail.h"

namespace simtest {

// A request as the engine builds it.
inline QvsMailbox Request(uint16_t info, uint16_t command, uint16_t ext0 = 0, uint16_t ext1 = 0,
                          const std::vector<uint8_t>& data = {}) {
  QvsMailbox mail{};
  sim::Set(mail, sim::kId, 1);
  sim::Set(mail, sim::kInfo, info);
  sim::Set(mail, sim::kCommand, command);
  sim::Set(mail, sim::kDataSize, static_cast<uint16_t>(data.size()));
  sim::Set(mail, sim::kFrameTotal, 1);
  sim::Set(mail, sim::kFrameIndex, 1);
  sim::SetExtended(mail, 0, ext0);
  sim::SetExtended(mail, 1, ext1);
  std::copy(data.begin(), data.end(), sim::Data(mail));
  return mail;
}

inline std::vector<uint8_t> DataOf(const QvsMailbox& mail) {
  return std::vector<uint8_t>(sim::Data(mail), sim::Data(mail) + sim::Get(mail, sim::kDataSize));
}

}  // namespace simtest
