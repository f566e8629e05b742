/*
 * Copies a mail's payload, kDataSize bytes long, into a vector that tests compare.
 */
#pragma once

#include <vector>

#include "SimMail.h"

namespace simtest {

using sim::Request;

inline std::vector<uint8_t> DataOf(const QvsMailbox& mail) {
  return std::vector<uint8_t>(sim::Data(mail), sim::Data(mail) + sim::Get(mail, sim::kDataSize));
}

}  // namespace simtest
