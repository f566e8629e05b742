// A project file from outside: loaded, saved, loaded again and saved again.
// Whatever the engine accepts, its own file of it must read back to the same
// bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzEngine.h"
#include "model/projectfile/ProjectFileInternal.h"
#include "state/Engine.h"

namespace {

void RemoveAllMasters() {
  fuzz::RemoveUsedMasters();
}

void DrainLoadInfo() {
  fuzz::Text line;
  for (int i = 0; i < 100000 && PBCORE_LoadXML_GetLoadInfo(&line) == 0; ++i) {
  }
}

// Saves the project under the name and answers the file's bytes, or nothing.
bool Save(const std::string& name, std::string& bytes) {
  fuzz::Text text(fuzz::ScratchFolder() + "/" + name + ".xml@" + fuzz::DemoGsdFolder() + "@1.0.0");
  // A master system whose download database cannot be built saves with a warning.
  const int32_t saved = PBCORE_SaveXML(&text);
  if (saved != 0 && saved != PBCORE_SAVED_WITH_WARNING) return false;
  bytes = fuzz::ReadFile(text.str());
  return true;
}

int32_t Load(const std::string& path) {
  RemoveAllMasters();
  fuzz::Text text(path);
  const int32_t result = PBCORE_LoadXML(&text);
  DrainLoadInfo();
  return result;
}

// What a load through one way of parsing leaves: its answer, the last error
// text and the model as a save would write it.
struct Loaded {
  bool threw = false;
  int32_t result = 0;
  std::string error;
  std::string model;
  bool operator==(const Loaded&) const = default;
};

Loaded LoadBy(const std::string& path, pb::projectfile::LoadRoute route) {
  RemoveAllMasters();
  pb::Engine& engine = pb::GetEngine();
  engine.error.SetText("");
  Loaded loaded;
  try {
    loaded.result = pb::projectfile::LoadProjectBy(engine, path, route, nullptr).result;
    loaded.model = pb::BuildProjectFileBytes(engine, "GSD", std::nullopt);
  } catch (...) {
    loaded.threw = true;
  }
  loaded.error = engine.error.Snapshot().lastErrorText;
  DrainLoadInfo();
  return loaded;
}

// XML 1.0 allows no control character but tab, line feed and carriage
// return, neither as itself nor as a character reference.
bool WellFormedCharacters(const std::string& file) {
  for (size_t i = 0; i < file.size(); ++i) {
    const auto c = static_cast<unsigned char>(file[i]);
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    if (c == '&' && i + 2 < file.size() && file[i + 1] == '#') {
      const bool hex = file[i + 2] == 'x';
      const long code = std::strtol(file.c_str() + i + (hex ? 3 : 2), nullptr, hex ? 16 : 10);
      if (code < 0x20 && code != '\t' && code != '\n' && code != '\r') return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::SetupEngineOnce();
  static const bool catalog = [] {
    for (const char* name : {"ZEPF0A1C.GSD", "ZEP0B10.GSD", "ZEP0B11.GSD", "ZEP0B12.GSD", "ZEP0B13.GSD"}) {
      fuzz::Text path(fuzz::DemoGsdFolder() + "/" + name);
      PBCORE_Install(&path);
    }
    return true;
  }();
  (void)catalog;

  const std::string input = fuzz::ScratchFolder() + "/input.xml";
  fuzz::WriteFile(input, data, size);
  fuzz::Text gsdPath(input);
  PBCORE_LoadXML_GSDPath(&gsdPath);
  // A master system at a time or the whole file at once: the same answer, text and model.
  if (LoadBy(input, pb::projectfile::LoadRoute::kByMasterSystems) !=
      LoadBy(input, pb::projectfile::LoadRoute::kWholeDocument)) {
    std::fprintf(stderr, "parsed by master systems, the file reads otherwise than parsed as a whole\n");
    std::abort();
  }
  if (Load(input) != 1) return 0;
  PBCORE_Project_Changed();

  // A project that opens, marked or not, always saves.
  std::string first;
  if (!Save("first", first)) {
    pb::Engine& engine = pb::GetEngine();
    std::fprintf(stderr, "a project that loaded does not save: %s\n", engine.error.Snapshot().lastErrorText.c_str());
    std::abort();
  }
  if (!WellFormedCharacters(first)) {
    std::fprintf(stderr, "the project file holds a character XML 1.0 forbids\n");
    std::abort();
  }
  if (Load(fuzz::ScratchFolder() + "/first/first.xml") != 1) {
    std::fprintf(stderr, "the engine's own project file does not load again\n");
    std::abort();
  }
  std::string second;
  if (!Save("first", second) || second != first) {
    std::fprintf(stderr, "save, load and save changed the project file\n");
    std::abort();
  }
  return 0;
}
