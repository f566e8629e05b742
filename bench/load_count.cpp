// The instruction count of opening the largest project, for callgrind: the
// project built as the benchmarks build it and saved, then, in a fresh
// process, loaded through the C interface and followed by the change test the
// program runs after a load. Not a benchmark: it builds against any engine
// tree of the same calls, so that one driver counts two versions.
//
//   load_count save <folder>              builds and saves <folder>/Plant/Plant.xml
//   load_count measure <folder> [<file>]  loads <file> (the saved one if none),
//                                         then PBCORE_Project_Changed twice
//
//   valgrind --tool=callgrind --toggle-collect=PBCORE_LoadXML \
//     --toggle-collect=PBCORE_Project_Changed load_count measure <folder>
//   callgrind_annotate --inclusive=yes callgrind.out.<pid> | grep -E 'PBCORE_(LoadXML|Project_Changed)'
#include <cstdio>
#include <cstring>
#include <string>

#include "MaximalProject.h"
#include "pbcore.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: load_count save|measure <folder> [<file>]\n");
    return 2;
  }
  const std::string mode = argv[1];
  const std::string folder = argv[2];
  if (mode == "save") {
    std::printf("%s\n", bench::SaveMaximalProject(TRELLAN_GSD_REAL_DIR, folder, bench::kMasters).c_str());
    return 0;
  }
  // The engine as the save left it: the slave's file installed, the master's
  // entry with the ident number the saved masters hold, so that the load
  // changes nothing and runs the change test's reference save as a user's
  // load does.
  pb::ResetEngineForTests();
  pb::Engine& engine = pb::GetEngine();
  pb::ResetGsdForSetup(engine);
  if (pb::InstallGsd(engine, folder + "/GSD/" + bench::kSlaveGsd).result < 0) return 3;
  pb::GsdLibraryEntry master;
  master.FileName = "ferrixm.gsd";
  master.MODEL_NAME = "Ferrix-M DP";
  master.STATION_TYPE = 1;
  master.IDENT_NUMBER = pb::MasterParameterBlock{}.IdentNumber;
  master.ADRESSING_SIZE_INP = bench::kAreaSize;
  master.ADRESSING_SIZE_OUTP = bench::kAreaSize;
  engine.gsd.GsdLibrary.push_back(master);
  const std::string path = argc > 3 ? argv[3] : folder + "/Plant/Plant.xml";
  std::string buffer(PBCORE_TEXT_CAPACITY + 1, '\0');
  if (path.size() > PBCORE_TEXT_CAPACITY) return 2;
  std::memcpy(buffer.data(), path.data(), path.size());
  PbcoreText text{buffer.data(), static_cast<int32_t>(path.size()), PBCORE_TEXT_CAPACITY};
  const int32_t loaded = PBCORE_LoadXML(&text);
  const int32_t changed = PBCORE_Project_Changed();
  const int32_t again = PBCORE_Project_Changed();
  std::printf("load %d, changed %d, again %d\n", loaded, changed, again);
  // A load that took something in place of what the file held skips the
  // change test's reference save, and counts another thing.
  for (int i = 0; i < 3; ++i) {
    PbcoreText line{buffer.data(), 0, PBCORE_TEXT_CAPACITY};
    if (PBCORE_LoadXML_GetLoadInfo(&line) != 0) break;
    std::printf("note: %.*s\n", static_cast<int>(line.length), buffer.data());
  }
  return loaded == 1 && changed == 0 ? 0 : 1;
}
