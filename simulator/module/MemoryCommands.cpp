/*
 * Turns a mail into one copy to or from a memory area: the command code picks the area and
 * direction, the first two extended words give offset and length, and ModuleMemory checks the
 * range.
 */
#include "MemoryCommands.h"

#include "SimMail.h"

namespace sim {

void MemoryCommands::Handle(ModuleState& state, const QvsMailbox& request, std::vector<QvsMailbox>& answers) {
  const uint16_t command = Get(request, kCommand);
  const uint16_t offset = Extended(request, 0);
  const uint16_t length = Extended(request, 1);

  Area area;
  bool write = false;
  switch (command) {
    case kReadOutputs:
      area = Area::Output;
      break;
    case kWriteOutputs:
      area = Area::Output;
      write = true;
      break;
    case kReadInputs:
      area = Area::Input;
      break;
    case kReadFieldbus:
      area = Area::Fieldbus;
      break;
    case kReadControl:
      area = Area::Control;
      break;
    default:
      answers.push_back(RefusalOf(request, kRefuseUnknownCommand));
      return;
  }

  // One mail carries at most 256 bytes, and a write brings exactly the bytes
  // it names.
  if (length > QVS_MAILBOX_DATA_SIZE || (write && Get(request, kDataSize) != length)) {
    answers.push_back(RefusalOf(request, kRefuseDataSize));
    return;
  }
  QvsMailbox answer = AnswerTo(request);
  // A range that does not fit is refused whole, not shortened: in an area of 256 bytes, offset 250
  // with length 10 copies nothing. The prepared answer is then dropped in favour of a refusal.
  const bool inside = write ? state.memory.Write(area, offset, Data(request), length)
                            : state.memory.Read(area, offset, Data(answer), length);
  if (!inside) {
    answers.push_back(RefusalOf(request, kRefuseOutOfRange));
    return;
  }
  // Only a read returns data, so only its answer gets the length.
  if (!write) Set(answer, kDataSize, length);
  answers.push_back(answer);
}

}  // namespace sim
