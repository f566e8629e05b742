// Random sequences of the calls a program or a client makes, chosen by the
// fuzzer's bytes: every call keeps the rules the load checks (see
// CallSequences.h). A sequence that breaks one is described and ends the run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "CallSequences.h"
#include "FuzzEngine.h"

namespace {

// The engine is as StartFreshEngineWithCatalog left it, untouched since.
bool g_engineFresh = false;

void StartEngine() {
  if (!g_engineFresh) fuzz::StartFreshEngineWithCatalog();
  g_engineFresh = false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const calls::Settings settings = [] {
    calls::Settings s;
    s.folder = fuzz::ScratchFolder();
    s.gsdFolder = fuzz::DemoGsdFolder();
    // The bytes end the sequence; this bounds it.
    s.minCalls = 80;
    s.maxCalls = 80;
    s.startEngine = StartEngine;
    s.checkKeptRulesEachCall = false;
    return s;
  }();
  calls::ByteChoices choices(data, size);
  const calls::Run run = calls::Generate(choices, settings);
  if (run.fault) {
    std::fputs(calls::Describe("A call sequence the fuzzer chose, from an empty project:", run).c_str(), stderr);
    std::abort();
  }
  // Each input ends with the fresh engine the next one starts from: it then
  // frees as many blocks as it keeps (those of the engine it was given), and
  // the fuzzer does not run an input with new coverage a second time to look
  // for a leak.
  fuzz::StartFreshEngineWithCatalog();
  g_engineFresh = true;
  return 0;
}
