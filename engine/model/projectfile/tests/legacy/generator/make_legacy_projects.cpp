// Saves the projects of this folder with the engine of an earlier version,
// through its C interface, as a client of that version made them. Not built by
// the suite: README.md beside this folder says how it was built and run.
//
//   make_legacy_projects <engine folder> <output folder>
//
// <engine folder> holds that version's libpbcore.so and its demo catalog in
// GSD/. Each project is saved as <output folder>/<name>/<name>.xml. A call
// that does not answer what that version answered stops the run: every file is
// one that version's calls made.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "pbcore.h"

namespace {

// The functions of the earlier engine, resolved by name from its library.
struct Api {
#define PB_POINTER(name, params) int32_t(*name) params = nullptr;
  PBCORE_FUNCTIONS(PB_POINTER)
#undef PB_POINTER
};
Api pb;

std::string engineFolder;
std::string outputFolder;
std::string catalog;

void Load() {
  const std::string path = engineFolder + "/libpbcore.so";
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "%s\n", dlerror());
    std::exit(2);
  }
#define PB_RESOLVE(name, params)                                             \
  pb.name = reinterpret_cast<decltype(pb.name)>(dlsym(library, #name));      \
  if (pb.name == nullptr) {                                                  \
    std::fprintf(stderr, "%s is not exported by %s\n", #name, path.c_str()); \
    std::exit(2);                                                            \
  }
  PBCORE_FUNCTIONS(PB_RESOLVE)
#undef PB_RESOLVE
}

// One exchange buffer, large enough for the texts past the bound of today.
constexpr int32_t kCapacity = 1 << 16;
std::vector<char> bytes(kCapacity + 1);
PbcoreText io{bytes.data(), 0, kCapacity};

PbcoreText* In(const std::string& text) {
  std::copy(text.begin(), text.end(), bytes.begin());
  bytes[text.size()] = '\0';
  io.length = static_cast<int32_t>(text.size());
  return &io;
}
PbcoreText* Out() {
  return In("");
}
std::string Answer() {
  return std::string(bytes.data(), static_cast<size_t>(io.length));
}

std::string project;  // the project being made, for the messages

void Expect(int32_t result, int32_t expected, const char* call, int line) {
  if (result == expected) return;
  int32_t written = 0;
  int32_t ext = 0;
  std::vector<char> reason(8193);
  PbcoreText r{reason.data(), 0, 8192};
  pb.PBCORE_GetExtErrorInfo(&written, &ext, &r);
  std::fprintf(stderr, "%s, line %d: %s answered %d, expected %d (%s)\n", project.c_str(), line, call, result, expected,
               reason.data());
  std::exit(1);
}
#define EXPECT(call, expected) Expect((call), (expected), #call, __LINE__)

// --- building blocks ------------------------------------------------------

void NewProject(const std::string& name) {
  project = name;
  for (int32_t pbNo = 1; pbNo <= 16; ++pbNo) pb.PBCORE_RemMaster(pbNo);
}

void Master(int32_t pbNo, int32_t station, const std::string& name, const std::string& title, int32_t baud) {
  EXPECT(pb.PBCORE_SetCurrentGSD_GetTreeViewPath(In("ZEPF0A1C.GSD")), 1);
  EXPECT(pb.PBCORE_AddMaster(pbNo, station, In(name)), 1);
  EXPECT(pb.PBCORE_GetSetMasterProperty(pbNo, PBTITEL, PBCORE_PROPERTY_SET, In(title)), 1);
  EXPECT(pb.PBCORE_GetSetMasterProperty(pbNo, PBMASTER_BAUD, PBCORE_PROPERTY_SET, In(std::to_string(baud))), 1);
}

void MasterProperty(int32_t pbNo, int32_t id, const std::string& value) {
  EXPECT(pb.PBCORE_GetSetMasterProperty(pbNo, id, PBCORE_PROPERTY_SET, In(value)), 1);
}

// Groups 1..8 as the "1@0@..." text of the group properties.
std::string Groups(std::initializer_list<int> members) {
  std::string text;
  for (int g = 1; g <= 8; ++g) {
    bool in = false;
    for (int m : members) in = in || m == g;
    text += std::string(g > 1 ? "@" : "") + (in ? "1" : "0");
  }
  return text;
}

void Select(int32_t pbNo, int32_t address) {
  if (pb.PBCORE_SetActiveSlave(pbNo, address) < 0) Expect(-1, 0, "SetActiveSlave", __LINE__);
  pb.PBCORE_GetSlaveModuleCnt();  // selects the slave's module list
}

void Slave(int32_t pbNo, int32_t address, const std::string& name, const std::string& gsd) {
  EXPECT(pb.PBCORE_SetCurrentGSD_GetTreeViewPath(In(gsd)), 0);
  if (pb.PBCORE_AddSlave(pbNo, address, In(name)) < 0) Expect(-1, 0, ("AddSlave " + name).c_str(), __LINE__);
  Select(pbNo, address);
}

void SlaveProperty(int32_t id, const std::string& value) {
  EXPECT(pb.PBCORE_GetSetSlaveProperty(id, PBCORE_PROPERTY_SET, In(value)), 1);
}

std::string SlaveGsd() {
  EXPECT(pb.PBCORE_GetSetSlaveProperty(SLAVE_GSDFILENAME, PBCORE_PROPERTY_GET, Out()), 1);
  return Answer();
}

// A GSD module (1-based in its file) at a module position of the current slave.
void Module(int32_t position, int32_t gsdModule) {
  EXPECT(pb.PBCORE_SetCurrentGSD_GetTreeViewPath(In(SlaveGsd())), 0);
  if (pb.PBCORE_AddSlaveModule(position, gsdModule) < 0) Expect(-1, 0, "AddSlaveModule", __LINE__);
}

// Parameter `prmNo` (1-based) of module `moduleNo` (0: the station's own) set
// as the parameter dialog sets it.
void Parameter(int32_t moduleNo, int32_t prmNo, double value) {
  EXPECT(pb.PBCORE_SaveUserPrmDataProperties(moduleNo), 1);
  if (pb.PBCORE_GetFirstUserPrmDataRefText(moduleNo, Out()) < prmNo)
    Expect(-1, 0, "GetFirstUserPrmDataRefText", __LINE__);
  if (pb.PBCORE_GetUserPrmDataStructureDef(prmNo, Out()) < 0) Expect(-1, 0, "GetUserPrmDataStructureDef", __LINE__);
  EXPECT(pb.PBCORE_SetUserPrmDataStructureValue(value), 1);
}

void Tag(int32_t moduleNo, int32_t direction, const std::string& tag) {
  EXPECT(pb.PBCORE_SaveTagDef(moduleNo), 0);
  EXPECT(pb.PBCORE_AddModuleTag(moduleNo, direction, In(tag)), 1);
}

// Saves as the program saves: remembered, with the catalog folder and the
// program's version.
std::string Save() {
  const std::string path = outputFolder + "/" + project + ".xml";
  EXPECT(pb.PBCORE_SaveXML(In(path + "@" + catalog + "@1.0.0@1")), 0);
  return Answer();
}

// --- the projects ----------------------------------------------------------

// Two master systems with every demo station type, sync and freeze groups,
// parameters at both ends of their ranges and tags: a project that breaks no
// rule.
void Plant() {
  NewProject("plant");
  Master(1, 1, "Ferrix master", "Line 1", 6);
  MasterProperty(1, PBMASTER_COMMENT, "Hall 1, cabinet 4");
  MasterProperty(1, PBMASTER_GROUP_SYNC, Groups({1}));
  MasterProperty(1, PBMASTER_GROUP_FREEZE, Groups({2}));

  Slave(1, 3, "IO block", "ZEP0B10.GSD");
  SlaveProperty(SLAVE_COMMENT, "Conveyor 1");
  SlaveProperty(SLAVE_GROUP_IDENT, Groups({1}));
  Parameter(0, 1, 1);  // missing load voltage: enabled
  Parameter(0, 2, 2);  // input delay: the last of 0..2
  Parameter(0, 3, 1);  // outputs hold their last value
  Tag(1, INPUT_TAG, "Start@1@0@0@0@0@0@0");
  Tag(1, INPUT_TAG, "Counts@8@0@0@1@7@0@1");
  Tag(1, OUTPUT_TAG, "Lamp@1@1@7@1@7@0@0");

  Slave(1, 4, "Valve block", "ZEP0B11.GSD");
  SlaveProperty(SLAVE_GROUP_IDENT, Groups({2}));
  Module(2, 1);  // slot 1: DI 8
  Module(3, 5);  // slot 2: AI 2
  Module(5, 6);  // slot 4: AO 2, slot 3 free
  Parameter(0, 1, 0);
  Parameter(0, 2, 0);
  Parameter(3, 1, 3);      // measuring range channel 0: the last text
  Parameter(3, 2, 0);      // channel 1: the first
  Parameter(5, 3, 32767);  // substitute value: the top of 0..32767
  Tag(3, INPUT_TAG, "Pressure@8@0@0@1@7@0@1");

  Slave(1, 5, "Drive", "ZEP0B12.GSD");
  SlaveProperty(SLAVE_DPV1_ACTIVATE, "1");
  Module(1, 2);
  Parameter(0, 2, 2);    // reaction to bus failure: keep running
  Parameter(0, 3, 255);  // bus failure time: the top of 1..255

  Slave(1, 6, "Encoder", "ZEP0B13.GSD");
  SlaveProperty(SLAVE_GROUP_IDENT, Groups({2}));
  Module(1, 2);
  Parameter(0, 1, 1);
  Parameter(0, 3, 8192);  // steps per revolution: the top of 1..8192

  Slave(1, 7, "Encoder 2", "ZEP0B13.GSD");
  Module(1, 1);
  Parameter(0, 3, 1);  // the bottom

  Master(2, 2, "Second master", "Line 2", 4);
  MasterProperty(2, PBMASTER_GROUP_SYNC, Groups({3, 8}));
  MasterProperty(2, PBMASTER_GROUP_FREEZE, Groups({3}));
  Slave(2, 10, "Drive 2", "ZEP0B12.GSD");
  Module(1, 4);
  Parameter(0, 3, 1);  // bus failure time: the bottom
  Slave(2, 11, "IO block 2", "ZEP0B10.GSD");
  SlaveProperty(SLAVE_GROUP_IDENT, Groups({3, 8}));
  SlaveProperty(SLAVE_WDOGBIT, "0");
  Parameter(0, 1, 0);
  Parameter(0, 2, 0);
  Parameter(0, 3, 0);
  Slave(2, 12, "Output block", "ZEP0B11.GSD");
  Module(2, 4);
  Module(3, 6);
  Parameter(3, 3, 0);  // substitute value: the bottom
  Save();
}

// Texts of 10,000 characters, which that version took whole.
void LongTexts() {
  NewProject("long_texts");
  const std::string text(10000, 'x');
  Master(1, 1, "M" + text.substr(1), "T" + text.substr(1), 6);
  MasterProperty(1, PBMASTER_COMMENT, "C" + text.substr(1));
  Slave(1, 3, "N" + text.substr(1), "ZEP0B10.GSD");
  SlaveProperty(SLAVE_COMMENT, "c" + text.substr(1));
  Save();
}

// Two bus titles equal in their first 8192 characters.
void TitlesEqualWithinTheBound() {
  NewProject("titles_equal_within_bound");
  const std::string head(8192, 'L');
  Master(1, 1, "Master A", head + std::string(1808, 'A'), 6);
  Slave(1, 3, "IO A", "ZEP0B10.GSD");
  Master(2, 1, "Master B", head + std::string(1808, 'B'), 6);
  Slave(2, 3, "IO B", "ZEP0B10.GSD");
  Save();
}

// Saved with two plain titles; the file is then edited to "Line Ā" and
// "Line ā" (see README.md).
void TitlesOutsideLatin1() {
  NewProject("titles_outside_latin1");
  Master(1, 1, "Master A", "Line A-macron", 6);
  Slave(1, 3, "IO A", "ZEP0B10.GSD");
  Master(2, 1, "Master B", "Line a-macron", 6);
  Slave(2, 3, "IO B", "ZEP0B10.GSD");
  Save();
}

// A slave of freeze group 1 without sync mode, copied into a master system
// whose group 1 is a sync group.
void PasteIntoSyncGroup() {
  NewProject("paste_into_sync_group");
  Master(1, 1, "Ferrix master", "Line 1", 6);
  MasterProperty(1, PBMASTER_GROUP_SYNC, Groups({1}));
  Slave(1, 3, "IO block", "ZEP0B10.GSD");
  SlaveProperty(SLAVE_GROUP_IDENT, Groups({1}));
  Master(2, 1, "Second master", "Line 2", 6);
  MasterProperty(2, PBMASTER_GROUP_FREEZE, Groups({1}));
  Slave(2, 6, "Encoder", "ZEP0B13.GSD");
  SlaveProperty(SLAVE_GROUP_IDENT, Groups({1}));
  Module(1, 1);
  Select(2, 6);
  EXPECT(pb.PBCORE_CopySlave(), 1);
  // The test answers 0, the paste the slave's position from 0: after station 3, 1.
  EXPECT(pb.PBCORE_TestPasteSlave(1, 8, Out()), 0);
  EXPECT(pb.PBCORE_PasteSlave(1, 8, Out()), 1);
  Save();
}

// A slave moved to a master system at 45.45 kbit/s, a rate its file lacks.
void MoveToARateTheFileLacks() {
  NewProject("move_to_rate_not_supported");
  Master(1, 1, "Ferrix master", "Line 1", 6);
  Slave(1, 6, "Encoder", "ZEP0B13.GSD");
  Module(1, 1);
  Master(2, 1, "Slow master", "Line 2", 11);  // 45.45 kbit/s
  Slave(2, 3, "IO block", "ZEP0B10.GSD");
  Select(1, 6);
  if (pb.PBCORE_MoveSlave(2, 6) < 0) Expect(-1, 0, "MoveSlave", __LINE__);
  Save();
}

// A slave of freeze group 1 moved into a master system whose group 1 is a sync
// group: its file has no sync mode.
void MoveIntoAGroupTheFileLacks() {
  NewProject("move_into_sync_group");
  Master(1, 1, "Ferrix master", "Line 1", 6);
  MasterProperty(1, PBMASTER_GROUP_FREEZE, Groups({1}));
  Slave(1, 6, "Encoder", "ZEP0B13.GSD");
  SlaveProperty(SLAVE_GROUP_IDENT, Groups({1}));
  Module(1, 1);
  Master(2, 1, "Second master", "Line 2", 6);
  MasterProperty(2, PBMASTER_GROUP_SYNC, Groups({1}));
  Slave(2, 3, "IO block", "ZEP0B10.GSD");
  SlaveProperty(SLAVE_GROUP_IDENT, Groups({1}));
  Select(1, 6);
  if (pb.PBCORE_MoveSlave(2, 6) < 0) Expect(-1, 0, "MoveSlave", __LINE__);
  Save();
}

// Hot standby switched on for the second master of a MultiMasterDP bus.
void HotStandbyOnAMultiMasterBus() {
  NewProject("hot_standby_multimaster");
  Master(1, 1, "Master A", "Line 1", 6);
  Slave(1, 3, "IO block", "ZEP0B10.GSD");
  Master(2, 2, "Master B", "Line 2", 6);
  Slave(2, 5, "Drive", "ZEP0B12.GSD");
  Module(1, 1);
  MasterProperty(1, PBMASTER_PROFILE, "2");  // every master system joins the bus
  EXPECT(pb.PBCORE_GetSetMasterProperty(2, PBMASTER_PROFILE, PBCORE_PROPERTY_GET, Out()), 1);
  if (Answer() != "2") Expect(-1, 0, "second master not on the MultiMasterDP bus", __LINE__);
  MasterProperty(2, PBMASTER_HOT_STANDBY, "1");
  Save();
}

// Module positions and tags that calls of that version took: a module copied
// and one moved past Max_Module, a tag past its module's bytes, a module before
// the station's first slot (Modul_Offset 1).
void ModuleSlotsAndTags() {
  NewProject("module_slots_and_tags");
  Master(1, 1, "Ferrix master", "Line 1", 6);

  Slave(1, 4, "Full station", "ZEP0B11.GSD");
  for (int32_t position = 2; position <= 9; ++position) Module(position, 1);  // slots 1..8
  EXPECT(pb.PBCORE_CopySlaveModule(10, 9), 1);                                // slot 9

  Slave(1, 5, "Moved module", "ZEP0B11.GSD");
  Module(2, 2);
  EXPECT(pb.PBCORE_MoveSlaveModule(10, 2), 1);  // from slot 1 to slot 9

  Slave(1, 6, "Encoder", "ZEP0B13.GSD");
  Module(1, 1);  // 4 input bytes
  Tag(1, INPUT_TAG, "Angle@4@4@0@7@7@0@1");

  Slave(1, 7, "Slot 0", "ZEP0B11.GSD");
  Module(1, 3);  // slot 0, before the first slot
  Module(2, 1);  // slot 1
  Tag(1, OUTPUT_TAG, "Valve@1@0@0@0@0@0@0");

  Slave(1, 8, "Sound station", "ZEP0B11.GSD");
  Module(2, 1);
  Save();
}

// Parameter bytes of a ZEP0B10 station (3 bytes) set by SetModuleUserPrmData.
void ParameterBytesByCalls() {
  NewProject("prm_bytes_by_calls");
  Master(1, 1, "Ferrix master", "Line 1", 6);
  Slave(1, 3, "No bytes", "ZEP0B10.GSD");
  EXPECT(pb.PBCORE_SetModuleUserPrmData(0, In("")), 0);
  Slave(1, 4, "One byte", "ZEP0B10.GSD");
  EXPECT(pb.PBCORE_SetModuleUserPrmData(0, In("5")), 0);
  Slave(1, 5, "Three bytes", "ZEP0B10.GSD");
  EXPECT(pb.PBCORE_SetModuleUserPrmData(0, In("000@002@001")), 0);
  Save();
}

// Four ZEP0B10 stations and a fifth; the file is then edited (README.md).
void ParameterBytesEdited() {
  NewProject("prm_bytes_edited");
  Master(1, 1, "Ferrix master", "Line 1", 6);
  Slave(1, 3, "Eight bytes", "ZEP0B10.GSD");
  Slave(1, 4, "Value 999999", "ZEP0B10.GSD");
  Slave(1, 5, "Reference 99", "ZEP0B10.GSD");
  Slave(1, 6, "Reference -1", "ZEP0B10.GSD");
  Slave(1, 7, "Untouched", "ZEP0B10.GSD");
  Save();
}

// A module named in its file whose configuration bytes are then edited away.
void EmptyConfigurationBytes() {
  NewProject("cfgdata_empty");
  Master(1, 1, "Ferrix master", "Line 1", 6);
  Slave(1, 4, "Counter station", "ZEP0B11.GSD");
  Module(2, 1);  // slot 1: DI 8
  Module(3, 7);  // slot 2: Counter 1 x 32 bit, 0xD1
  Save();
}

// Two stations; the file is then edited to an empty Group_Ident and WDogBit
// on the second, as Line1.xml holds them.
void EmptyFlags() {
  NewProject("empty_group_and_watchdog");
  Master(1, 1, "Ferrix master", "Line 1", 6);
  MasterProperty(1, PBMASTER_GROUP_SYNC, Groups({1}));
  Slave(1, 3, "IO block", "ZEP0B10.GSD");
  SlaveProperty(SLAVE_GROUP_IDENT, Groups({1}));
  Slave(1, 4, "Old station", "ZEP0B11.GSD");
  SlaveProperty(SLAVE_GROUP_IDENT, Groups({1}));
  Module(2, 2);
  Save();
}

// The project the GSD revisions are tried on: master at 1.5 Mbit/s, ZEP0B11
// with modules in slots 1, 2 and 4, ZEP0B10 in sync group 1.
void RevisionBase() {
  NewProject("gsd_revision_base");
  Master(1, 1, "Ferrix master", "Line 1", 6);
  MasterProperty(1, PBMASTER_GROUP_SYNC, Groups({1}));
  Slave(1, 3, "IO block", "ZEP0B10.GSD");
  SlaveProperty(SLAVE_GROUP_IDENT, Groups({1}));
  Slave(1, 4, "Valve block", "ZEP0B11.GSD");
  Module(2, 1);  // slot 1: DI 8 x DC 24 V
  Module(3, 5);  // slot 2: AI 2 x U/I 12 bit, one parameter byte
  Module(5, 3);  // slot 4: DO 8 x DC 24 V / 0.5 A, one parameter byte
  Save();
}

// Opens each file with the earlier engine and prints its answer and notes:
// each project of this folder is one that version opened.
int OpenEach(int count, char** files) {
  int refused = 0;
  for (int i = 0; i < count; ++i) {
    for (int32_t pbNo = 1; pbNo <= 16; ++pbNo) pb.PBCORE_RemMaster(pbNo);
    const int32_t result = pb.PBCORE_LoadXML(In(files[i]));
    std::printf("%s: LoadXML %d%s%s\n", files[i], result, result == 1 ? "" : ": ", result == 1 ? "" : Answer().c_str());
    if (result != 1) ++refused;
    while (pb.PBCORE_LoadXML_GetLoadInfo(Out()) == 0) std::printf("  note: %.300s\n", Answer().c_str());
  }
  return refused == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool open = argc > 1 && std::string(argv[1]) == "--open";
  if (argc < 3 || (!open && argc != 3)) {
    std::fprintf(stderr, "usage: %s <engine folder> <output folder>\n       %s --open <engine folder> <file>...\n",
                 argv[0], argv[0]);
    return 2;
  }
  engineFolder = argv[open ? 2 : 1];
  outputFolder = open ? std::string("/tmp") : argv[2];
  catalog = engineFolder + "/GSD";
  Load();
  EXPECT(pb.PBCORE_Setup(In("libqvmlink.so?" + outputFolder)), 0);
  for (const char* file : {"ZEPF0A1C.GSD", "ZEP0B10.GSD", "ZEP0B11.GSD", "ZEP0B12.GSD", "ZEP0B13.GSD"})
    EXPECT(pb.PBCORE_Install(In(catalog + "/" + file)), 1);
  if (open) return OpenEach(argc - 3, argv + 3);

  Plant();
  LongTexts();
  TitlesEqualWithinTheBound();
  TitlesOutsideLatin1();
  PasteIntoSyncGroup();
  MoveToARateTheFileLacks();
  MoveIntoAGroupTheFileLacks();
  HotStandbyOnAMultiMasterBus();
  ModuleSlotsAndTags();
  ParameterBytesByCalls();
  ParameterBytesEdited();
  EmptyConfigurationBytes();
  EmptyFlags();
  RevisionBase();

  pb.PBCORE_Exit();
  return 0;
}
