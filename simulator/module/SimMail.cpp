/*
 * Builds answer frames from the request's own header; a refusal is a plain answer with its info
 * word and reason filled in afterwards.
 */
#include "SimMail.h"

namespace sim {

QvsMailbox AnswerTo(const QvsMailbox& request) {
  QvsMailbox answer{};
  for (size_t word = 0; word < kMailHeaderBytes / 2; ++word) Set(answer, word, Get(request, word));
  Set(answer, kInfo, Get(request, kInfo) & static_cast<uint16_t>(~kInfoRequest));
  Set(answer, kDataSize, 0);
  return answer;
}

QvsMailbox RefusalOf(const QvsMailbox& request, uint16_t reason) {
  QvsMailbox answer = AnswerTo(request);
  const uint16_t family = Family(request);
  // A memory request, family 3, is refused with 0x8003.
  Set(answer, kInfo, family == kFamilyFieldbus ? 0x8F02 : static_cast<uint16_t>(kInfoFault | family));
  SetExtended(answer, 7, reason);
  return answer;
}

}  // namespace sim
