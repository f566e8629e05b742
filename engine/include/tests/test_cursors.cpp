// Which cursor each call moves, as the interface reference's table says: from
// one starting point where every cursor stands somewhere a call could move it
// from, each call of a representative set is made and every cursor compared.
// A call moves the cursors of its row and no other; the engine's own threads
// move none.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "InterfaceSupport.h"
#include "SimulatedClient.h"
#include "state/Engine.h"

namespace {

using itest::Buffer;

enum class Moves { Master, Slave, Gsd, ModuleList, SlaveWalk, ModuleNameWalk, TagWalk, Path };

const char* NameOf(Moves m) {
  switch (m) {
    case Moves::Master:
      return "current master";
    case Moves::Slave:
      return "current slave";
    case Moves::Gsd:
      return "current GSD file";
    case Moves::ModuleList:
      return "module list";
    case Moves::SlaveWalk:
      return "slave walk";
    case Moves::ModuleNameWalk:
      return "module-name walk";
    case Moves::TagWalk:
      return "tag walk";
    case Moves::Path:
      return "path";
  }
  return "?";
}

// Everything a call can leave for the next, read from the engine's state.
struct Cursors {
  int32_t master = 0;
  int32_t slave = 0;
  int32_t gsd = 0;
  int list = 0;
  int32_t walkMaster = 0;
  int32_t walkPos = 0;
  int32_t gsdWalkEntry = 0;
  int32_t gsdWalkPos = 0;
  bool tagValid = false;
  int32_t tagMaster = 0;
  int32_t tagSlave = 0;
  int32_t tagModule = 0;
  int32_t tagPos = 0;
  bool path = false;

  static Cursors Now() {
    const pb::Engine& e = pb::GetEngine();
    Cursors c;
    c.master = e.project.CurrentMaster;
    c.slave = e.project.CurrentSlave;
    c.gsd = e.gsd.CurrentGsdIndex;
    c.list = static_cast<int>(e.project.CurrentModuleList);
    c.walkMaster = e.project.SlaveWalkMaster;
    c.walkPos = e.project.SlaveWalkPos;
    c.gsdWalkEntry = e.gsd.ModuleListGsdIndex;
    c.gsdWalkPos = e.gsd.GsdModuleEnumerator;
    c.tagValid = e.project.tags.valid;
    c.tagMaster = e.project.tags.master;
    c.tagSlave = e.project.tags.slave;
    c.tagModule = e.project.tags.moduleNo;
    c.tagPos = e.project.tags.CurrentTagPos;
    c.path = e.online.openPath.load() != nullptr;
    return c;
  }

  // The cursors that differ from `before`.
  std::set<Moves> MovedSince(const Cursors& b) const {
    std::set<Moves> moved;
    if (master != b.master) moved.insert(Moves::Master);
    // The current slave is a position in the current master system.
    if (slave != b.slave || master != b.master) moved.insert(Moves::Slave);
    if (gsd != b.gsd) moved.insert(Moves::Gsd);
    if (list != b.list) moved.insert(Moves::ModuleList);
    if (walkMaster != b.walkMaster || walkPos != b.walkPos) moved.insert(Moves::SlaveWalk);
    if (gsdWalkEntry != b.gsdWalkEntry || gsdWalkPos != b.gsdWalkPos) moved.insert(Moves::ModuleNameWalk);
    if (tagValid != b.tagValid || tagMaster != b.tagMaster || tagSlave != b.tagSlave || tagModule != b.tagModule ||
        tagPos != b.tagPos)
      moved.insert(Moves::TagWalk);
    if (path != b.path) moved.insert(Moves::Path);
    return moved;
  }
};

std::string Names(const std::set<Moves>& moves) {
  std::string text;
  for (Moves m : moves) text += std::string(text.empty() ? "" : ", ") + NameOf(m);
  return text.empty() ? "nothing" : text;
}

class Cursor : public itest::SimulatedClient {
 protected:
  void SetUp() override {
    const std::string gsd = itest::DemoGsdDir() + "/";
    StartEngine("trellan-cursors-", {gsd + "ZEPF0A1C.GSD", gsd + "ZEP0B10.GSD", gsd + "ZEP0B11.GSD",
                                     gsd + "ZEP0B12.GSD", gsd + "ZEP0B13.GSD"});
    // Master system 1: stations 6, 3 and 4 in this order, so that the slave
    // array is not in the order of addresses; master system 2: station 5.
    AddMaster(1, 1);
    AddMaster(2, 2);
    AddSlave(1, 6, "ZEP0B13.GSD", 1);
    AddSlave(1, 3, "ZEP0B10.GSD", 0);
    // The modular station's slots begin at its module offset, 1.
    AddSlave(1, 4, "ZEP0B11.GSD", 3, 2);
    AddSlave(2, 5, "ZEP0B12.GSD", 1);
    Buffer tag("Run@1@0@0@0@0@0@0");
    ASSERT_EQ(PBCORE_AddModuleTag(1, INPUT_TAG, &tag.text), 1);
    Buffer second("Ready@1@0@1@0@1@0@0");
    ASSERT_EQ(PBCORE_AddModuleTag(1, INPUT_TAG, &second.text), 1);
    // A member of group 1, so that a group SET of its master looks at its GSD file.
    Buffer groups("1@0@0@0@0@0@0@0");
    ASSERT_EQ(PBCORE_GetSetSlaveProperty(SLAVE_GROUP_IDENT, PBCORE_PROPERTY_SET, &groups.text), 1);
  }
  void TearDown() override {
    PBCORE_MonitorModify(0, 1);
    StopEngine();
  }

  static void AddMaster(int32_t pbNo, int32_t station) {
    Select("ZEPF0A1C.GSD", 1);
    Buffer name("Master " + std::to_string(pbNo));
    ASSERT_EQ(PBCORE_AddMaster(pbNo, station, &name.text), 1);
  }
  // A slave at `address` with GSD module `module` at `position` (module 0: the
  // one a compact station comes with).
  static void AddSlave(int32_t pbNo, int32_t address, const std::string& file, int32_t module, int32_t position = 1) {
    Select(file, 0);
    Buffer name("Station " + std::to_string(address));
    ASSERT_GE(PBCORE_AddSlave(pbNo, address, &name.text), 0);
    if (module > 0) ASSERT_EQ(PBCORE_AddSlaveModule(position, module), position);
  }

  // The starting point of every row: current master system 2 and its station
  // 5, the module list the definitions of another GSD file with its module-name
  // walk at the second, a slave walk of master system 1 at its second slave,
  // a tag walk on station 5's module at its first tag.
  static void StartingPoint() {
    Buffer b;
    int32_t address = 0;
    ASSERT_EQ(PBCORE_GetFirstSlave(1, &address, &b.text), 1);
    ASSERT_EQ(PBCORE_GetNextSlave(&address, &b.text), 1);
    ASSERT_GE(PBCORE_SetActiveSlave(2, 5), 0);
    ASSERT_EQ(PBCORE_GetFirstTag(1, INPUT_TAG, &b.text), 2);
    Select("ZEP0B11.GSD", 0);
    ASSERT_EQ(PBCORE_GetGSDFirstModuleName(0, &b.text), 8);
    ASSERT_EQ(PBCORE_GetGSDNextModuleName(0, &b.text), 2);
  }
};

struct Row {
  const char* call;
  std::function<int32_t()> make;
  int32_t result;  // kAnyResult: not judged here
  std::set<Moves> moves;
  std::function<void()> prepare = {};  // after the starting point, before the cursors are read
};
constexpr int32_t kAnyResult = -1000;

int32_t WithText(const std::function<int32_t(PbcoreText*)>& call, const std::string& in = {}) {
  Buffer b(in);
  return call(&b.text);
}

TEST_F(Cursor, EachCallMovesTheCursorsOfItsRowAndNoOther) {
  using M = Moves;
  const std::string project = (folder / "Cursors.xml").string() + "@" + itest::DemoGsdDir() + "@1.0.0";
  int32_t address = 0;
  int32_t state = 0;
  uint32_t u = 0;
  const Row rows[] = {
      // Reads that name a master system make it current; the current slave is
      // a position in the current master system, so another system leaves none.
      {"GetMaster(1)",
       [&] { return WithText([&](PbcoreText* t) { return PBCORE_GetMaster(1, &address, t); }); },
       1,
       {M::Master, M::Slave}},
      {"GetMaster(2)",
       [&] { return WithText([&](PbcoreText* t) { return PBCORE_GetMaster(2, &address, t); }); },
       1,
       {}},
      {"GetSetMasterProperty(1, comment, get)",
       [] { return WithText([](PbcoreText* t) { return PBCORE_GetSetMasterProperty(1, PBMASTER_COMMENT, 1, t); }); },
       1,
       {M::Master, M::Slave}},
      {"GetPBAddresses(1)", [] { return WithText([](PbcoreText* t) { return PBCORE_GetPBAddresses(1, t); }); }, 1, {}},
      {"GetSlaveDPRInAddrStr(1, 4)",
       [] { return WithText([](PbcoreText* t) { return PBCORE_GetSlaveDPRInAddrStr(1, 4, t); }); },
       0,
       {}},
      {"GetSlaveDPROutAddrStr(1, 3)",
       [] { return WithText([](PbcoreText* t) { return PBCORE_GetSlaveDPROutAddrStr(1, 3, t); }); },
       0,
       {}},
      {"ChkNewAddr(1, 7)", [] { return PBCORE_ChkNewAddr(1, 7); }, 0, {}},
      {"CalcMasterHSA", [&] { return PBCORE_CalcMasterHSA(&u); }, kAnyResult, {}},
      {"GetGSDProperty(3)", [] { return WithText([](PbcoreText* t) { return PBCORE_GetGSDProperty(3, t); }); }, 1, {}},
      // Selecting a slave: its master system, itself, its GSD file and its modules.
      {"SetActiveSlave(1, 3)",
       [] { return PBCORE_SetActiveSlave(1, 3); },
       1,
       {M::Master, M::Slave, M::Gsd, M::ModuleList}},
      {"GetSetSlaveProperty(name, get)",
       [] { return WithText([](PbcoreText* t) { return PBCORE_GetSetSlaveProperty(SLAVE_NAME, 1, t); }); },
       1,
       {}},
      {"GetSetSlaveProperty(groups, set)",
       [] {
         return WithText([](PbcoreText* t) { return PBCORE_GetSetSlaveProperty(SLAVE_GROUP_IDENT, 0, t); },
                         "1@0@0@0@0@0@0@0");
       },
       1,
       {}},
      {"GetSetMasterProperty(2, sync groups, set)",
       [] {
         return WithText([](PbcoreText* t) { return PBCORE_GetSetMasterProperty(2, PBMASTER_GROUP_SYNC, 0, t); },
                         "1@0@0@0@0@0@0@0");
       },
       kAnyResult,
       {}},
      // The slave walk: it makes each slave it delivers current.
      {"GetFirstSlave(1)",
       [&] { return WithText([&](PbcoreText* t) { return PBCORE_GetFirstSlave(1, &address, t); }); },
       1,
       {M::Master, M::Slave, M::SlaveWalk}},
      {"GetNextSlave",
       [&] { return WithText([&](PbcoreText* t) { return PBCORE_GetNextSlave(&address, t); }); },
       1,
       {M::Master, M::Slave, M::SlaveWalk}},
      // The module calls of the current slave select its module list.
      {"GetSlaveModuleCnt", [] { return PBCORE_GetSlaveModuleCnt(); }, 1, {M::ModuleList}},
      {"GetSetModuleDPRBase(1, input get)",
       [&] { return PBCORE_GetSetModuleDPRBase(1, INPUT_DPR_GET, &state); },
       1,
       {M::ModuleList}},
      {"GetModuleUserPrmData(0)",
       [] { return WithText([](PbcoreText* t) { return PBCORE_GetModuleUserPrmData(0, t); }); },
       kAnyResult,
       {M::ModuleList}},
      {"AddSlaveModule(2, 1) of another GSD file", [] { return PBCORE_AddSlaveModule(2, 1); }, -1, {M::ModuleList}},
      {"AnalyzeModuleCfgData(1)", [&] { return PBCORE_AnalyzeModuleCfgData(1, &state, &state); }, 1, {}},
      // The GSD module-name walk goes on over the definitions it listed.
      {"GetGSDFirstModuleName",
       [] { return WithText([](PbcoreText* t) { return PBCORE_GetGSDFirstModuleName(0, t); }); },
       8,
       {M::ModuleNameWalk}},
      {"GetGSDNextModuleName",
       [] { return WithText([](PbcoreText* t) { return PBCORE_GetGSDNextModuleName(0, t); }); },
       3,
       {M::ModuleNameWalk}},
      {"SetCurrentGSD_GetTreeViewPath(ZEP0B10.GSD)",
       [] { return WithText([](PbcoreText* t) { return PBCORE_SetCurrentGSD_GetTreeViewPath(t); }, "ZEP0B10.GSD"); },
       0,
       {M::Gsd}},
      // Tags belong to a slave's modules: refused while the module list is a GSD file's.
      {"GetFirstTag(1) on a GSD file's list",
       [] { return WithText([](PbcoreText* t) { return PBCORE_GetFirstTag(1, INPUT_TAG, t); }); },
       -1,
       {}},
      {"AddModuleTag(1) on a GSD file's list",
       [] {
         return WithText([](PbcoreText* t) { return PBCORE_AddModuleTag(1, INPUT_TAG, t); }, "Ghost@1@0@2@0@2@0@0");
       },
       -1,
       {}},
      {"GetNextTag", [] { return WithText([](PbcoreText* t) { return PBCORE_GetNextTag(t); }); }, 2, {M::TagWalk}},
      {"GetSetTagProperty(input, 1, get)",
       [] { return WithText([](PbcoreText* t) { return PBCORE_GetSetTagProperty(INPUT_TAG, 1, 1, t); }); },
       1,
       {}},
      // Online calls by station address look the station up in the current
      // master system and move nothing.
      {"GetSlaveDiag(5)",
       [&] {
         state = PBCORE_SLAVE_DIAG_STATE_ONLY;
         return WithText([&](PbcoreText* t) { return PBCORE_GetSlaveDiag(5, &state, t); });
       },
       kAnyResult,
       {}},
      {"GetModuleIOInStr(5, 1)",
       [&] { return WithText([&](PbcoreText* t) { return PBCORE_GetModuleIOInStr(5, 1, 0, &state, t); }); },
       kAnyResult,
       {}},
      {"GetTagDPRDataInput(5, 1, 1)",
       [&] { return WithText([&](PbcoreText* t) { return PBCORE_GetTagDPRDataInput(5, 1, 1, &state, t); }); },
       kAnyResult,
       {}},
      // The project file calls leave every cursor where it was.
      {"Project_Changed", [] { return PBCORE_Project_Changed(); }, 1, {}},
      {"SaveXML", [&] { return WithText([](PbcoreText* t) { return PBCORE_SaveXML(t); }, project); }, 0, {}},
      // Adding and pasting make the new slave current with its module list.
      {"AddSlave(2, 20)",
       [] { return WithText([](PbcoreText* t) { return PBCORE_AddSlave(2, 20, t); }, "New"); },
       1,
       {M::Slave, M::ModuleList},
       [] { Select("ZEP0B12.GSD", 0); }},
      {"CopySlave", [] { return PBCORE_CopySlave(); }, 1, {}},
      {"TestPasteSlave(1, 21)",
       [] { return WithText([](PbcoreText* t) { return PBCORE_TestPasteSlave(1, 21, t); }); },
       0,
       {},
       [] { PBCORE_CopySlave(); }},
      {"PasteSlave(1, 21)",
       [] { return WithText([](PbcoreText* t) { return PBCORE_PasteSlave(1, 21, t); }); },
       3,
       {M::Master, M::Slave, M::Gsd, M::ModuleList},
       [] { PBCORE_CopySlave(); }},
      // The path to the module: opened by the path selection.
      {"GetPathSelection(1)",
       [] { return WithText([](PbcoreText* t) { return PBCORE_GetPathSelection(1, t); }, "1.0.0"); },
       1,
       {M::Master, M::Slave, M::Path}},
      // Removing the current slave leaves none current; the walks of other
      // slaves go on.
      {"RemSlave", [] { return PBCORE_RemSlave(); }, 1, {M::Slave}, [] { PBCORE_SetActiveSlave(2, 20); }},
      // Moving the current slave: it stays current at its new place, and its
      // tag walk goes with it.
      {"MoveSlave(1, 22)",
       [] { return PBCORE_MoveSlave(1, 22); },
       4,
       {M::Master, M::Slave, M::Gsd, M::ModuleList, M::TagWalk}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.call);
    StartingPoint();
    if (row.prepare) row.prepare();
    const Cursors before = Cursors::Now();
    const int32_t result = row.make();
    if (row.result != kAnyResult) EXPECT_EQ(result, row.result);
    const std::set<Moves> moved = Cursors::Now().MovedSince(before);
    EXPECT_EQ(Names(moved), Names(row.moves));
    PBCORE_EndInit();
  }
}

std::string SlaveText(int32_t id) {
  Buffer b;
  EXPECT_EQ(PBCORE_GetSetSlaveProperty(id, PBCORE_PROPERTY_GET, &b.text), 1);
  return b.Str();
}

int32_t SetSlaveText(int32_t id, const std::string& value) {
  Buffer b(value);
  return PBCORE_GetSetSlaveProperty(id, PBCORE_PROPERTY_SET, &b.text);
}

// The stations of a slave walk of master system pbNo, making `inside` after
// each answer (at most 20 answers: a walk that never ends shows as 20).
std::vector<int32_t> WalkSlaves(int32_t pbNo, const std::function<void(int32_t)>& inside) {
  std::vector<int32_t> stations;
  Buffer b;
  int32_t address = 0;
  for (int32_t r = PBCORE_GetFirstSlave(pbNo, &address, &b.text); r == 1 && stations.size() < 20;
       r = PBCORE_GetNextSlave(&address, &b.text)) {
    stations.push_back(address);
    inside(address);
  }
  return stations;
}

// The change test and the save list the slaves by address, and leave the
// slave array as it is: the current slave is still the one selected.
TEST_F(Cursor, TheChangeTestAndTheSaveLeaveTheCurrentSlaveOnTheSlaveSelected) {
  const std::string save = (folder / "Order.xml").string() + "@" + itest::DemoGsdDir() + "@1.0.0";
  const std::function<int32_t()> checks[] = {
      [] { return PBCORE_Project_Changed(); },
      [&] { return WithText([](PbcoreText* t) { return PBCORE_SaveXML(t); }, save); },
  };
  int round = 0;
  for (const auto& check : checks) {
    SCOPED_TRACE(round);
    ASSERT_EQ(PBCORE_SetActiveSlave(1, 6), 0);  // position 0, though the lowest address is 3
    check();
    const std::string comment = "for 6 #" + std::to_string(round++);
    ASSERT_EQ(SetSlaveText(SLAVE_COMMENT, comment), 1);
    ASSERT_GE(PBCORE_SetActiveSlave(1, 6), 0);
    EXPECT_EQ(SlaveText(SLAVE_COMMENT), comment);
    ASSERT_GE(PBCORE_SetActiveSlave(1, 3), 0);
    EXPECT_EQ(SlaveText(SLAVE_COMMENT), "");
  }
  // A walk in the order of insertion goes on across a change test.
  EXPECT_EQ(WalkSlaves(1, [](int32_t) { PBCORE_Project_Changed(); }), (std::vector<int32_t>{6, 3, 4}));
}

// The slave walk goes on where it stands: selecting a slave inside it neither
// ends it early nor starts it again, and removing the slave it stands on
// leaves it on the next.
TEST_F(Cursor, TheSlaveWalkIsApartFromTheCurrentSlave) {
  EXPECT_EQ(WalkSlaves(1, [](int32_t) { PBCORE_SetActiveSlave(1, 6); }), (std::vector<int32_t>{6, 3, 4}));
  EXPECT_EQ(WalkSlaves(1, [](int32_t) { PBCORE_SetActiveSlave(1, 4); }), (std::vector<int32_t>{6, 3, 4}));
  EXPECT_EQ(WalkSlaves(1, [](int32_t) { PBCORE_SetActiveSlave(2, 5); }), (std::vector<int32_t>{6, 3, 4}));
  // Each slave the walk delivers is the current one.
  EXPECT_EQ(
      WalkSlaves(1, [](int32_t address) { EXPECT_EQ(SlaveText(SLAVE_NAME), "Station " + std::to_string(address)); }),
      (std::vector<int32_t>{6, 3, 4}));
  // Removing the slave the walk delivered: the walk goes on with the next one.
  EXPECT_EQ(WalkSlaves(1,
                       [](int32_t address) {
                         if (address == 3) ASSERT_EQ(PBCORE_RemSlave(), 1);
                       }),
            (std::vector<int32_t>{6, 3, 4}));
  EXPECT_EQ(WalkSlaves(1, [](int32_t) {}), (std::vector<int32_t>{6, 4}));
  // No slave is current after the removal: a property SET fails rather than
  // landing on the slave that took its place.
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 6), 0);
  ASSERT_EQ(PBCORE_RemSlave(), 1);
  EXPECT_EQ(SetSlaveText(SLAVE_COMMENT, "lost"), PBCORE_ERR_NO_ELEMENT);
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 4), 0);
  EXPECT_EQ(SlaveText(SLAVE_COMMENT), "");
}

// Reads by station address answer for that station and leave the current
// slave where the caller put it: a SET that follows lands on it.
TEST_F(Cursor, AReadByStationAddressLeavesTheSelectedSlaveCurrent) {
  const std::function<void()> reads[] = {
      [] { WithText([](PbcoreText* t) { return PBCORE_GetSlaveDPRInAddrStr(1, 3, t); }); },
      [] { WithText([](PbcoreText* t) { return PBCORE_GetSlaveDPROutAddrStr(1, 4, t); }); },
      [] {
        int32_t state = PBCORE_SLAVE_DIAG_STATE_ONLY;
        WithText([&](PbcoreText* t) { return PBCORE_GetSlaveDiag(3, &state, t); });
      },
      [] {
        int32_t state = 0;
        WithText([&](PbcoreText* t) { return PBCORE_GetModuleIOInStr(3, 1, 0, &state, t); });
      },
      [] { WithText([](PbcoreText* t) { return PBCORE_DPV1ReadData(3, 1, 1, 4, t); }); },
  };
  Buffer b;
  ASSERT_EQ(PBCORE_GetSlaveDPRInAddrStr(1, 3, &b.text), 0);
  EXPECT_FALSE(b.Str().empty());
  int n = 0;
  for (const auto& read : reads) {
    SCOPED_TRACE(n);
    ASSERT_GE(PBCORE_SetActiveSlave(1, 6), 0);
    read();
    const std::string comment = "for 6 #" + std::to_string(n++);
    ASSERT_EQ(SetSlaveText(SLAVE_COMMENT, comment), 1);
    ASSERT_GE(PBCORE_SetActiveSlave(1, 3), 0);
    EXPECT_EQ(SlaveText(SLAVE_COMMENT), "");
    ASSERT_GE(PBCORE_SetActiveSlave(1, 6), 0);
    EXPECT_EQ(SlaveText(SLAVE_COMMENT), comment);
  }
}

// A slave module call inside the GSD module-name walk neither ends it nor
// turns it into a walk over the slave's modules.
TEST_F(Cursor, TheModuleNameWalkGoesOnOverTheDefinitionsItListed) {
  ASSERT_GE(PBCORE_SetActiveSlave(1, 6), 0);  // one module
  Select("ZEP0B11.GSD", 0);
  std::vector<std::string> names;
  Buffer b;
  for (int32_t r = PBCORE_GetGSDFirstModuleName(0, &b.text); r > 0; r = PBCORE_GetGSDNextModuleName(0, &b.text)) {
    names.push_back(b.Str());
    ASSERT_EQ(PBCORE_GetSlaveModuleCnt(), 1);
    ASSERT_GT(WithText([](PbcoreText* t) { return PBCORE_GetSlaveModuleName(1, t); }), 0);
  }
  ASSERT_EQ(names.size(), 8u);
  EXPECT_EQ(names[1], "DI 16 x DC 24 V");
  EXPECT_EQ(names[7], "Empty slot");
}

// A tag call while the module list is a GSD file's definitions is refused:
// a tag there would come with every module made from that definition. The
// calls that add a slave or a module select its own module list.
TEST_F(Cursor, TagsGoToTheSlavesModulesNeverToAGsdFilesDefinitions) {
  ASSERT_GE(PBCORE_SetActiveSlave(1, 4), 0);
  Select("ZEP0B11.GSD", 0);
  Buffer b;
  ASSERT_EQ(PBCORE_GetGSDFirstModuleName(0, &b.text), 8);
  const std::function<int32_t()> tagCalls[] = {
      [] {
        return WithText([](PbcoreText* t) { return PBCORE_AddModuleTag(3, INPUT_TAG, t); }, "Ghost@2@0@0@0@7@0@0");
      },
      [] { return WithText([](PbcoreText* t) { return PBCORE_GetFirstTag(1, INPUT_TAG, t); }); },
      [] { return PBCORE_SaveTagDef(1); },
      [] { return PBCORE_UndoTagMod(1); },
  };
  for (const auto& call : tagCalls) {
    EXPECT_EQ(call(), PBCORE_ERR_GENERAL);
    EXPECT_NE(itest::LastErrorText().find("GSD file's module definitions"), std::string::npos)
        << itest::LastErrorText();
  }
  EXPECT_TRUE(pb::GetEngine().gsd.SelectedGsdModules()->at(2).m_InputTagList.empty());

  // A module made from that definition later carries no tag, and the name is free.
  ASSERT_EQ(PBCORE_AddSlaveModule(3, 3), 3);
  EXPECT_EQ(WithText([](PbcoreText* t) { return PBCORE_GetFirstTag(3, INPUT_TAG, t); }), 0);
  EXPECT_EQ(WithText([](PbcoreText* t) { return PBCORE_AddModuleTag(3, OUTPUT_TAG, t); }, "Ghost@1@0@0@0@0@0@0"), 1);
  EXPECT_EQ(WithText([](PbcoreText* t) { return PBCORE_GetFirstTag(3, OUTPUT_TAG, t); }), 1);

  // Right after AddSlave the new compact station's module takes a tag.
  ASSERT_EQ(PBCORE_GetGSDFirstModuleName(0, &b.text), 8);
  Select("ZEP0B10.GSD", 0);
  ASSERT_EQ(WithText([](PbcoreText* t) { return PBCORE_AddSlave(1, 30, t); }, "Compact"), 3);
  EXPECT_EQ(WithText([](PbcoreText* t) { return PBCORE_GetFirstTag(1, INPUT_TAG, t); }), 0);
  EXPECT_EQ(WithText([](PbcoreText* t) { return PBCORE_AddModuleTag(1, INPUT_TAG, t); }, "Switch@1@0@0@0@0@0@0"), 1);
  ASSERT_GE(PBCORE_SetActiveSlave(1, 30), 0);
  EXPECT_EQ(WithText([](PbcoreText* t) { return PBCORE_GetFirstTag(1, INPUT_TAG, t); }), 1);
}

// The user-parameter edit works on the module it read, never on a GSD file's
// definition listed in between: the value set, the undo copy and the undo all
// stay with the slave's module.
TEST_F(Cursor, UserParametersStayWithTheSlavesModuleAcrossAGsdModuleWalk) {
  ASSERT_GE(PBCORE_SetActiveSlave(1, 4), 0);  // module 2: "DO 8 x DC 24 V / 0.5 A", "Outputs at bus stop"
  Buffer b;
  auto listGsdModules = [&] {
    Select("ZEP0B11.GSD", 0);
    ASSERT_EQ(PBCORE_GetGSDFirstModuleName(0, &b.text), 8);
    ASSERT_EQ(b.Str(), "DI 8 x DC 24 V");
  };
  listGsdModules();
  ASSERT_EQ(PBCORE_SaveUserPrmDataProperties(2), 1);
  listGsdModules();
  ASSERT_EQ(PBCORE_GetFirstUserPrmDataRefText(2, &b.text), 1);
  ASSERT_GE(PBCORE_GetUserPrmDataStructureDef(1, &b.text), 0);
  listGsdModules();
  ASSERT_EQ(PBCORE_SetUserPrmDataStructureValue(2), 1);
  listGsdModules();  // the catalog's first definition is still itself

  ASSERT_GE(PBCORE_SetActiveSlave(1, 4), 0);
  ASSERT_EQ(WithText([](PbcoreText* t) { return PBCORE_GetSlaveModuleName(2, t); }), 2);
  ASSERT_EQ(PBCORE_GetFirstUserPrmDataRefText(2, &b.text), 1);
  ASSERT_GE(PBCORE_GetUserPrmDataStructureDef(1, &b.text), 0);
  EXPECT_NE(b.Str().find("substitute value"), std::string::npos) << b.Str();

  listGsdModules();
  ASSERT_EQ(PBCORE_UndoUserPrmDataModifications(), 1);
  ASSERT_GE(PBCORE_SetActiveSlave(1, 4), 0);
  Buffer name;
  ASSERT_EQ(PBCORE_GetSlaveModuleName(2, &name.text), 2);
  EXPECT_EQ(name.Str(), "DO 8 x DC 24 V / 0.5 A");
  ASSERT_EQ(PBCORE_GetFirstUserPrmDataRefText(2, &b.text), 1);
  ASSERT_GE(PBCORE_GetUserPrmDataStructureDef(1, &b.text), 0);
  EXPECT_NE(b.Str().find("switch off"), std::string::npos) << b.Str();
}

// The path is opened by the calls that reach the module and closed by
// EndInit, the end of a download and the leaving of monitor mode; the
// download and the monitor thread move no cursor while they run.
TEST_F(Cursor, ThePathClosesAndTheEngineThreadsMoveNoCursor) {
  auto pathOpen = [] { return pb::GetEngine().online.openPath.load() != nullptr; };
  Buffer version("1.0.0");
  ASSERT_EQ(PBCORE_GetPathSelection(1, &version.text), 1);
  EXPECT_TRUE(pathOpen());
  EXPECT_EQ(PBCORE_EndInit(), 1);
  EXPECT_FALSE(pathOpen());

  ASSERT_GT(PBCORE_CfgDownload(1), 0);
  EXPECT_TRUE(pathOpen());
  StartingPoint();
  const Cursors during = Cursors::Now();
  int32_t remaining = 1;
  int32_t result = 0;
  for (int i = 0; i < 3000 && remaining > 0 && result >= 0; ++i) result = PBCORE_GetDownloadProgress(&remaining);
  ASSERT_EQ(result, 0);
  ASSERT_EQ(remaining, 0);
  EXPECT_FALSE(pathOpen());  // the end of the download closed it
  EXPECT_EQ(Names(Cursors::Now().MovedSince(during)), Names({Moves::Path}));

  ASSERT_EQ(PBCORE_MonitorModify(1, 1), 0);
  EXPECT_TRUE(pathOpen());
  StartingPoint();
  const Cursors monitoring = Cursors::Now();
  int32_t cycles = 0;
  for (int i = 0; i < 400 && cycles < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    PBCORE_GetMonitorCycle(&cycles);
  }
  EXPECT_GE(cycles, 3);
  EXPECT_EQ(Names(Cursors::Now().MovedSince(monitoring)), "nothing");
  EXPECT_EQ(PBCORE_MonitorModify(0, 1), 1);
  EXPECT_FALSE(pathOpen());
}

}  // namespace
