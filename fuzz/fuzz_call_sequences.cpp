// Random sequences of the calls a program or a client makes, chosen by the
// fuzzer's bytes: every call keeps the rules the load checks (see
// CallSequences.h). A sequence that breaks one is described and ends the run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "CallSequences.h"
#include "FuzzEngine.h"
#include "state/Engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const calls::Settings settings = [] {
    calls::Settings s;
    s.folder = fuzz::ScratchFolder();
    s.gsdFolder = fuzz::ProgramFolder() + "/GSD";
    // The bytes end the sequence; this bounds it.
    s.minCalls = 80;
    s.maxCalls = 80;
    s.startEngine = fuzz::StartFreshEngineWithCatalog;
    s.checkKeptRulesEachCall = false;
    return s;
  }();
  calls::ByteChoices choices(data, size);
  const calls::Run run = calls::Generate(choices, settings);
  if (run.fault) {
    std::fputs(calls::Describe("A call sequence the fuzzer chose, from an empty project:", run).c_str(), stderr);
    std::abort();
  }
  // The engine as a reset leaves it, whatever the input built: each input
  // then frees as many blocks as it keeps, and the fuzzer does not run an
  // input with new coverage a second time to look for a leak.
  pb::ResetEngineForTests();
  return 0;
}
