// The values a MultiMasterDP bus has once (its rate, HSA, Delta Ttr and
// profile) are the bus's: a project file whose master systems of the bus hold
// different ones opens marked, whatever the order of calls before the load,
// until one SET under that profile sets it for all; an element missing in one
// master system is read as the bus's. A SET on a slot without a master is
// refused as AddSlave there is.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "SimulatedClient.h"

namespace {

namespace fs = std::filesystem;
using itest::Buffer;
using itest::Joined;
using itest::MasterGet;
using itest::MasterSet;
using itest::Notes;

constexpr const char* kCatalog[] = {"ZEPF0A1C.GSD", "ZEP0B10.GSD", "ZEP0B11.GSD", "ZEP0B12.GSD", "ZEP0B13.GSD"};

// The bus parameters' field (0..10) as the GET answers it.
std::string BusParameter(int32_t pbNo, size_t field) {
  std::string all = MasterGet(pbNo, PBMASTER_BUSPAR);
  for (size_t i = 0; i < field; ++i) all.erase(0, all.find('@') + 1);
  return all.substr(0, all.find('@'));
}

// The download of master system `pbNo` to the simulated module, run to its
// end: whether it went through.
bool Downloads(int32_t pbNo) {
  int32_t remaining = PBCORE_CfgDownload(pbNo);
  if (remaining <= 0) return false;
  int32_t result = 0;
  for (int i = 0; i < 3000 && remaining > 0 && result >= 0; ++i) result = PBCORE_GetDownloadProgress(&remaining);
  return result == 0 && remaining == 0;
}

// What a caller reads of the project: per master system the GETs of the bus's
// values, InitMaster's checksum and the marks; and the change test.
struct Reading {
  std::vector<std::string> masters;
  std::vector<std::string> marks;
  int32_t changed = -1;
  bool operator==(const Reading&) const = default;
};

Reading Read() {
  Reading r;
  for (int32_t pbNo = 1; pbNo <= 2; ++pbNo) {
    Buffer name;
    int32_t station = 0;
    if (PBCORE_GetMaster(pbNo, &station, &name.text) != 1) {
      r.masters.push_back("none");
      continue;
    }
    r.masters.push_back("rate " + MasterGet(pbNo, PBMASTER_BAUD) + ", profile " + MasterGet(pbNo, PBMASTER_PROFILE) +
                        ", bus parameters " + MasterGet(pbNo, PBMASTER_BUSPAR) + ", InitMaster(0) " +
                        std::to_string(PBCORE_InitMaster(0, station, -1)));
    int32_t module = 0;
    for (int32_t n = PBCORE_GetFirstMark(pbNo, &station, &module, &name.text); n > 0 && r.marks.size() < 100;
         n = PBCORE_GetNextMark(&station, &module, &name.text))
      r.marks.push_back(std::to_string(pbNo) + "/" + std::to_string(station) + ": " + name.Str());
  }
  r.changed = PBCORE_Project_Changed();
  return r;
}

std::string Shown(const Reading& r) {
  return "masters:\n" + Joined(r.masters) + "marks:\n" + Joined(r.marks) + "changed " + std::to_string(r.changed);
}

class BusValues : public itest::SimulatedClient {
 protected:
  void SetUp() override { Start(); }
  void TearDown() override { StopEngine(); }

  void Start() {
    StartEngine("trellan-bus-values-", {});
    for (const char* file : kCatalog) Install(itest::DemoGsdDir() + "/" + file);
  }

  void AddMaster(int32_t pbNo, int32_t station) {
    Select("ZEPF0A1C.GSD", 1);
    Buffer name("Master " + std::to_string(pbNo));
    ASSERT_EQ(PBCORE_AddMaster(pbNo, station, &name.text), 1) << itest::LastErrorText();
    ASSERT_EQ(MasterSet(pbNo, PBTITEL, "Line " + std::to_string(pbNo)), 1);
  }
  void AddSlave(int32_t pbNo, int32_t address) {
    Select("ZEP0B10.GSD", 0);
    Buffer name("IO " + std::to_string(address));
    ASSERT_EQ(PBCORE_AddSlave(pbNo, address, &name.text), 0) << itest::LastErrorText();
  }
  // Two master systems on one MultiMasterDP bus, as the calls build it.
  void BuildBus() {
    AddMaster(1, 1);
    AddSlave(1, 3);
    AddMaster(2, 40);
    AddSlave(2, 5);
    ASSERT_EQ(MasterSet(1, PBMASTER_PROFILE, "2"), 1) << itest::LastErrorText();
  }
  // Saves the project at `path`: the save's answer; `path` becomes the path written.
  static int32_t Save(fs::path& path) {
    Buffer save(path.string() + "@" + itest::DemoGsdDir() + "@3.1.0");
    const int32_t result = PBCORE_SaveXML(&save.text);
    if (result >= 0) path = save.Str();
    return result;
  }
  // Loads `path`: its notes.
  std::vector<std::string> Load(const fs::path& path) {
    Buffer load(path.string());
    EXPECT_EQ(PBCORE_LoadXML(&load.text), 1) << path << ": " << itest::LastErrorText();
    return Notes();
  }
  // The bus built by the calls, saved: the file's text.
  std::string BusFile() {
    BuildBus();
    fs::path path = folder / "bus.xml";
    EXPECT_EQ(Save(path), 0) << itest::LastErrorText();
    return itest::ReadFile(path);
  }
};

// The element of master system 2 (BusNo 1): its line in `file`.
size_t SecondMasterLine(const std::string& file, const std::string& element) {
  const size_t second = file.find("<PROFIBUS BusNo=\"1\">");
  return second == std::string::npos ? second : file.find("<" + element + " Value=\"", second);
}

struct Value {
  const char* element;
  std::string other;     // a value the bus does not hold
  std::string markWord;  // what the mark calls it
  std::function<int32_t()> mend;
};

enum class Variant { kBusValue, kOther, kMissing };
enum class Order { kInstallThenLoad, kLoadAfterReinstall, kSecondLoad };

// For each value the bus owns, in each order of calls before the load, a file
// whose master system 2 holds the bus's value, another one, or no element:
// the GETs, InitMaster(0), the marks, the save, the download and the change
// test agree with one another, with the other orders and with the reload of
// the save; a note says what the load did; one SET mends a mark.
TEST_F(BusValues, EachValueOfTheBusIsReadAsTheBusHasIt) {
  const std::string base = BusFile();
  ASSERT_FALSE(base.empty());
  const std::vector<Value> values = {
      {"mRecord_Data_rate", "4", "baud rate", [] { return MasterSet(1, PBMASTER_BAUD, MasterGet(1, PBMASTER_BAUD)); }},
      {"mRecord_HSA", "100", "HSA",
       [] {
         Buffer name;
         int32_t station = 0;
         if (PBCORE_GetMaster(1, &station, &name.text) != 1) return -100;
         return PBCORE_SetMasterHSA(std::stoi(BusParameter(1, 7)));
       }},
      {"mRecord_Delta_TTR", "5000", "Delta Ttr",
       [] { return MasterSet(1, PBMASTER_BUSPAR, MasterGet(1, PBMASTER_BUSPAR)); }},
      // Master system 1 has the profile already: the SET goes to the bus all the same.
      {"Profile", "0", "bus profile", [] { return MasterSet(1, PBMASTER_PROFILE, "2"); }},
  };
  for (const Value& value : values) {
    for (const Variant variant : {Variant::kBusValue, Variant::kOther, Variant::kMissing}) {
      std::string file = base;
      const size_t at = SecondMasterLine(file, value.element);
      ASSERT_NE(at, std::string::npos) << value.element;
      const size_t end = file.find('\n', at) + 1;
      if (variant == Variant::kOther)
        file.replace(at, end - at, "<" + std::string(value.element) + " Value=\"" + value.other + "\"/>\r\n");
      if (variant == Variant::kMissing) file.erase(at, end - at);
      std::vector<Reading> orders;
      for (const Order order : {Order::kInstallThenLoad, Order::kLoadAfterReinstall, Order::kSecondLoad}) {
        SCOPED_TRACE(std::string(value.element) + ", variant " + std::to_string(static_cast<int>(variant)) +
                     ", order " + std::to_string(static_cast<int>(order)));
        StopEngine();
        Start();
        const fs::path path = folder / "project" / "bus.xml";
        fs::create_directories(path.parent_path());
        itest::WriteFile(path, file);
        if (order == Order::kLoadAfterReinstall) {
          BuildBus();
          ASSERT_EQ(PBCORE_DeInstallAll(), 1) << itest::LastErrorText();
          for (const char* gsd : kCatalog) Install(itest::DemoGsdDir() + "/" + gsd);
        }
        if (order == Order::kSecondLoad) Load(path);
        const std::vector<std::string> notes = Load(path);
        const Reading open = Read();
        orders.push_back(open);
        const std::string mendWord = "a SET of the value under that profile sets it for every master system";
        if (variant == Variant::kBusValue) {
          EXPECT_TRUE(notes.empty()) << Joined(notes);
          EXPECT_TRUE(open.marks.empty()) << Shown(open);
          EXPECT_EQ(open.changed, 0);
        } else if (variant == Variant::kMissing) {
          // Read as master system 1's, which it is now, with a note; nothing marked.
          ASSERT_FALSE(notes.empty());
          EXPECT_NE(notes[0].find(std::string(value.element) + " is missing; it is read as"), std::string::npos)
              << Joined(notes);
          EXPECT_TRUE(open.marks.empty()) << Shown(open);
          EXPECT_EQ(open.changed, 1);
        } else {
          // Both master systems marked, each naming the value and the other master system.
          ASSERT_EQ(open.marks.size(), 2u) << Shown(open);
          EXPECT_NE(open.marks[0].find(value.markWord), std::string::npos) << Shown(open);
          EXPECT_NE(open.marks[0].find("master system 2 \"Line 2\""), std::string::npos) << Shown(open);
          EXPECT_NE(open.marks[1].find("master system 1 \"Line 1\""), std::string::npos) << Shown(open);
          EXPECT_NE(open.marks[1].find(mendWord), std::string::npos) << Shown(open);
          size_t marked = 0;
          for (const std::string& note : notes) marked += note.find(mendWord) != std::string::npos ? 1 : 0;
          EXPECT_EQ(marked, 2u) << Joined(notes);
          EXPECT_NE(open.masters[0], open.masters[1]);
        }
        if (variant != Variant::kOther) {
          // The bus's values in master system 2 as in 1 (the profile-0 element aside, which the rule reads).
          EXPECT_EQ(MasterGet(2, PBMASTER_BAUD), MasterGet(1, PBMASTER_BAUD));
          EXPECT_EQ(MasterGet(2, PBMASTER_PROFILE), "2");
          EXPECT_EQ(BusParameter(2, 7), BusParameter(1, 7));
          EXPECT_EQ(BusParameter(2, 8), BusParameter(1, 8));
        }
        for (int32_t pbNo = 1; pbNo <= 2; ++pbNo) {
          if (variant == Variant::kOther)
            EXPECT_EQ(PBCORE_CfgDownload(pbNo), PBCORE_ERR_MARKED) << pbNo;
          else
            EXPECT_TRUE(Downloads(pbNo)) << pbNo << ": " << itest::LastErrorText();
        }
        // The save: every download database written, or the marked ones named.
        fs::path saved = folder / "project" / "saved.xml";
        EXPECT_EQ(Save(saved), variant == Variant::kOther ? 2 : 0) << itest::LastErrorText();
        Reading afterSave = Read();
        EXPECT_EQ(afterSave.changed, 0);
        afterSave.changed = open.changed;
        EXPECT_EQ(afterSave, open) << Shown(afterSave) << "\nopen:\n" << Shown(open);
        // Its reload agrees with the open project; only the marks are noted now.
        const std::vector<std::string> again = Load(saved);
        Reading reloaded = Read();
        EXPECT_EQ(reloaded.changed, 0);
        reloaded.changed = open.changed;
        EXPECT_EQ(reloaded, open) << Shown(reloaded) << "\nopen:\n" << Shown(open);
        EXPECT_EQ(again.size(), open.marks.size()) << Joined(again);
        if (variant != Variant::kOther) continue;
        // One SET mends it: nothing marked, every master system downloads, and the reload opens clean.
        EXPECT_GE(value.mend(), 0) << itest::LastErrorText();
        const Reading mended = Read();
        EXPECT_TRUE(mended.marks.empty()) << Shown(mended);
        for (int32_t pbNo = 1; pbNo <= 2; ++pbNo)
          EXPECT_TRUE(Downloads(pbNo)) << pbNo << ": " << itest::LastErrorText();
        EXPECT_EQ(Save(saved), 0) << itest::LastErrorText();
        const std::vector<std::string> clean = Load(saved);
        EXPECT_TRUE(clean.empty()) << Joined(clean);
        EXPECT_TRUE(Read().marks.empty());
      }
      ASSERT_EQ(orders.size(), 3u);
      EXPECT_EQ(orders[1], orders[0]) << Shown(orders[1]) << "\nfirst order:\n" << Shown(orders[0]);
      EXPECT_EQ(orders[2], orders[0]) << Shown(orders[2]) << "\nfirst order:\n" << Shown(orders[0]);
    }
  }
}

// Under MultiMasterDP the load puts the bus's token time in place of the
// file's TTR, as InitMaster and the save do: with the note any changed bus
// time has, and no mark for a total past the record's field on the way.
TEST_F(BusValues, ATtrTheLoadReplacesUnderMultiMasterIsNoted) {
  const std::string base = BusFile();
  const std::string ttr = BusParameter(1, 9);
  for (const std::string other : {"0", "2147483647"}) {
    SCOPED_TRACE(other);
    std::string file = base;
    const std::string element = "<mRecord_TTR Value=\"" + ttr + "\"/>";
    const size_t at = file.find(element);
    ASSERT_NE(at, std::string::npos) << element;
    file.replace(at, element.size(), "<mRecord_TTR Value=\"" + other + "\"/>");
    const fs::path path = folder / "ttr.xml";
    itest::WriteFile(path, file);
    const std::vector<std::string> notes = Load(path);
    ASSERT_EQ(notes.size(), 1u) << Joined(notes);
    EXPECT_NE(notes[0].find("master system 1 (BusNo 0), master: the bus times are recalculated"), std::string::npos)
        << notes[0];
    EXPECT_NE(notes[0].find("mRecord_TTR " + other + " -> " + ttr), std::string::npos) << notes[0];
    const Reading open = Read();
    EXPECT_TRUE(open.marks.empty()) << Shown(open);
    EXPECT_EQ(open.changed, 1);
    EXPECT_EQ(BusParameter(1, 9), ttr);
    fs::path again = folder / "again.xml";
    ASSERT_EQ(Save(again), 0) << itest::LastErrorText();
    EXPECT_TRUE(Load(again).empty());
    EXPECT_EQ(BusParameter(1, 9), ttr);
  }
}

// The calls give the master systems of one bus one value of each: a master
// added to the bus takes its HSA, and the profile SET brings master systems
// of different HSAs to the one the SET is made on.
TEST_F(BusValues, TheCallsKeepOneValueOfEachOnTheBus) {
  AddMaster(1, 1);
  AddSlave(1, 3);
  ASSERT_EQ(MasterSet(1, PBMASTER_PROFILE, "3"), 1);
  ASSERT_EQ(PBCORE_SetMasterHSA(100), 0) << itest::LastErrorText();
  AddMaster(2, 40);
  ASSERT_EQ(MasterSet(2, PBMASTER_PROFILE, "2"), 1) << itest::LastErrorText();
  Reading r = Read();
  EXPECT_TRUE(r.marks.empty()) << Shown(r);
  EXPECT_EQ(BusParameter(1, 7), BusParameter(2, 7));
  ASSERT_EQ(PBCORE_SetMasterHSA(90), 0) << itest::LastErrorText();
  AddMaster(3, 50);
  EXPECT_EQ(MasterGet(3, PBMASTER_PROFILE), "2");
  EXPECT_EQ(BusParameter(3, 7), "90");
  r = Read();
  EXPECT_TRUE(r.marks.empty()) << Shown(r);
}

// A SET on a slot without a master is refused as AddSlave there is, stores
// nothing and leaves no reason naming that slot; so are the bus-time calls
// with such a slot current and its download, which opens no path and moves
// no cursor. The profile SET of a master system that is there is taken.
TEST_F(BusValues, ASetOnASlotWithoutAMasterIsRefused) {
  AddMaster(1, 1);
  const std::vector<std::pair<int32_t, std::string>> sets = {
      {PBMASTER_HOT_STANDBY, "1"},
      {PBMASTER_NAME, "Ghost"},
      {PBTITEL, "Line 5"},
      {PBMASTER_PROFILE, "2"},
      {PBMASTER_BAUD, "4"},
      {PBMASTER_BUSPAR, "300 11 150 0 1 10 1 126 0 20000 200"},
      {REPEATER, "2"},
      {PBMASTER_COMMENT, "x"},
      {PBMASTER_DPR_OFFSET_INPUT, "0"},
  };
  for (const auto& [id, value] : sets) {
    SCOPED_TRACE(id);
    EXPECT_EQ(MasterSet(5, id, value), PBCORE_ERR_MODULE_TIMEOUT);
    EXPECT_EQ(itest::LastErrorText(), "master system 5 holds no master");
  }
  Buffer name;
  int32_t station = 0;
  EXPECT_EQ(PBCORE_GetMaster(5, &station, &name.text), -1);
  EXPECT_EQ(PBCORE_SetMasterHSA(100), PBCORE_ERR_MODULE_TIMEOUT);  // the current slot, 5
  EXPECT_EQ(itest::LastErrorText(), "master system 5 holds no master");
  uint32_t value = 77;
  const std::vector<std::pair<const char*, std::function<int32_t()>>> timesOfSlot5 = {
      {"ReCalculateTTr", [&] { return PBCORE_ReCalculateTTr(&value, &value, &value, &value, &value, 0); }},
      {"GetWD_Factor", [&] { return PBCORE_GetWD_Factor(&value); }},
      {"CalcMasterHSA", [&] { return PBCORE_CalcMasterHSA(&value); }},
  };
  for (const auto& [call, run] : timesOfSlot5) {
    SCOPED_TRACE(call);
    EXPECT_EQ(run(), PBCORE_ERR_MODULE_TIMEOUT);
    EXPECT_EQ(itest::LastErrorText(), "master system 5 holds no master");
    EXPECT_EQ(value, 77u);
  }
  ASSERT_EQ(PBCORE_GetMaster(1, &station, &name.text), 1);
  EXPECT_EQ(PBCORE_CfgDownload(5), PBCORE_ERR_MODULE_TIMEOUT);
  EXPECT_EQ(itest::LastErrorText(), "master system 5 holds no master");
  int32_t remaining = -1;
  EXPECT_EQ(PBCORE_GetDownloadProgress(&remaining), 0);  // no download ran
  ASSERT_GE(PBCORE_CalcMasterHSA(&value), 0);            // master system 1 stays current
  EXPECT_TRUE(Downloads(1));
  EXPECT_EQ(PBCORE_EndInit(), 1);
  EXPECT_EQ(PBCORE_MoveMaster(5, 9), PBCORE_ERR_MODULE_TIMEOUT);
  EXPECT_EQ(PBCORE_GetMaster(5, &station, &name.text), -1);
  EXPECT_EQ(MasterSet(1, PBMASTER_PROFILE, "2"), 1) << itest::LastErrorText();
  Buffer save((folder / "one.xml").string() + "@" + itest::DemoGsdDir() + "@3.1.0");
  ASSERT_EQ(PBCORE_SaveXML(&save.text), 0) << itest::LastErrorText();
  EXPECT_EQ(itest::ReadFile(folder / "one.xml").find("BusNo=\"4\""), std::string::npos);
}

}  // namespace

// The switch-over time is part of a hot-standby master's watchdog alone: a
// master without hot standby keeps the time it holds through every change
// that counts the watchdog anew, however little room the watchdog leaves it.
TEST_F(BusValues, AMasterWithoutHotStandbyKeepsItsSwitchoverTime) {
  AddMaster(1, 1);
  ASSERT_EQ(MasterSet(1, PBMASTER_PROFILE, "3"), 1) << itest::LastErrorText();
  // The watchdog at the largest a user can give at 1.5 Mbit/s.
  ASSERT_EQ(MasterSet(1, PBMASTER_BUSPAR, "400@12@160@1@2@20@4@100@0@30000@975000000"), 1) << itest::LastErrorText();
  ASSERT_EQ(MasterSet(1, PBMASTER_HSBY_SWITCHOVERTIME, "300@2@2@2@2@2@2@2@2@2@2"), 1) << itest::LastErrorText();
  const std::string held = MasterGet(1, PBMASTER_HSBY_SWITCHOVERTIME);
  ASSERT_EQ(held.substr(0, held.find('@')), "300");
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"a station added", [this] { AddSlave(1, 3); }},
      {"a rack and a module added",
       [] {
         Select("ZEP0B11.GSD", 0);
         Buffer rack("Rack 5");
         ASSERT_GE(PBCORE_AddSlave(1, 5, &rack.text), 0) << itest::LastErrorText();
         ASSERT_GE(PBCORE_SetActiveSlave(1, 5), 0);
         ASSERT_EQ(PBCORE_AddSlaveModule(2, 5), 2) << itest::LastErrorText();
       }},
      {"a station pasted",
       [] {
         ASSERT_GE(PBCORE_SetActiveSlave(1, 3), 0);
         ASSERT_EQ(PBCORE_CopySlave(), 1) << itest::LastErrorText();
         Buffer name("IO 4");
         ASSERT_GE(PBCORE_PasteSlave(1, 4, &name.text), 0) << itest::LastErrorText();
       }},
      {"the rate there and back",
       [] {
         ASSERT_EQ(MasterSet(1, PBMASTER_BAUD, "7"), 1) << itest::LastErrorText();
         ASSERT_EQ(MasterSet(1, PBMASTER_BAUD, "6"), 1) << itest::LastErrorText();
       }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    change();
    EXPECT_EQ(MasterGet(1, PBMASTER_HSBY_SWITCHOVERTIME), held);
  }
}
