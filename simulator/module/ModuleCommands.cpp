/*
 * Runs the start-up sequence and the restart through the shared run state. The step goes from 0 to
 * 1 to 2 and back to 0, and the last move also needs the fieldbus initialisation, which another
 * command family records. A restart puts these flags back.
 */
#include "ModuleCommands.h"

#include "SimMail.h"

namespace sim {

constexpr uint16_t kRefuseSequence = 0x0013;

void ModuleCommands::Handle(ModuleState& state, const QvsMailbox& request, std::vector<QvsMailbox>& answers) {
  ModuleRunState& run = state.run;
  switch (Get(request, kCommand)) {
    case kStartInit:
      // Accepted at any step, so a caller can begin the sequence again after a refusal.
      run.initStep = 1;
      run.initialised = false;
      break;
    case kFerrixInit:
      if (run.initStep != 1) {
        answers.push_back(RefusalOf(request, kRefuseSequence));
        return;
      }
      if (Get(request, kDataSize) != kFerrixInitSize) {
        answers.push_back(RefusalOf(request, kRefuseDataSize));
        return;
      }
      run.initStep = 2;
      break;
    case kEndInit:
      if (run.initStep != 2 || !run.fieldbusInitialised) {
        answers.push_back(RefusalOf(request, kRefuseSequence));
        return;
      }
      run.initStep = 0;
      run.initialised = true;
      // A started module is past the busy spell of a restart or a new database.
      run.busyAnswers = 0;
      break;
    default:
      answers.push_back(RefusalOf(request, kRefuseUnknownCommand));
      return;
  }
  answers.push_back(AnswerTo(request));
}

void RestartCommand::Handle(ModuleState& state, const QvsMailbox& request, std::vector<QvsMailbox>& answers) {
  if (Get(request, kCommand) != kRestart) {
    answers.push_back(RefusalOf(request, kRefuseUnknownCommand));
    return;
  }
  ModuleRunState& run = state.run;
  // The database survives a restart; the start-up does not.
  run.initialised = false;
  run.fieldbusInitialised = false;
  run.initStep = 0;
  // Closes an open download; records already received stay in the database.
  run.downloading = false;
  run.busyAnswers = kBusyAnswersAfterRestart;
  // Without this the fieldbus family would still see a running bus and refuse a new download.
  state.memory.At(Area::Fieldbus, kFieldbusOperationMode) = kModeStop;
  answers.push_back(AnswerTo(request));
}

}  // namespace sim
