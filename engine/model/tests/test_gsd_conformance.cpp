// A station held to its installed GSD file as the file stands now: what the
// calls make from a file breaks none of its rules, and each way a station can
// part from its file (a project saved before the file was revised, a file
// edited by hand) is one rule broken, named where it stands. The calls that
// set parameter bytes keep the rules: their own refusal where they have one,
// the project's rules for the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "gsd/GsdLibrary.h"
#include "gsd/GsdSetup.h"
#include "model/GsdConformance.h"
#include "model/KeptRules.h"
#include "model/ProjectRules.h"
#include "model/SlaveRecord.h"
#include "model/Tags.h"
#include "model/tests/model_test_support.h"

namespace pb::test {
namespace {

std::string EnvironmentPath(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

class GsdConformanceTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ResetGsdForSetup(engine());
  }

  // Installs the GSD file at `path`: its entry with its details read, or
  // nullptr when the file is refused.
  GsdLibraryEntry* Install(const std::string& path) {
    Buffer b(path);
    if (PBCORE_Install(b.t()) < 1) return nullptr;
    return &ReadGsdDetails(engine(), *engine().gsd.CurrentGsd());
  }
  GsdLibraryEntry& Demo(const std::string& file) {
    GsdLibraryEntry* entry = Install(EnvironmentPath("TRELLAN_SOURCE_DIR") + "/data/GSD/" + file);
    EXPECT_NE(entry, nullptr) << file;
    return *entry;
  }

  // A station as AddSlave makes it from `entry`, with a module from each
  // definition named (all of them when none is named) as AddSlaveModule makes it.
  static SlaveRecord FreshStation(GsdLibraryEntry& entry, const std::vector<std::string>& names = {}) {
    SlaveRecord slave;
    slave.Address = 5;
    slave.ApplyGsdDefaults(entry);
    const auto add = [&](ModuleRecord& definition) {
      definition.BuildFinalUserPrmData(entry, true);
      slave.Modules.push_back(definition);
    };
    for (ModuleRecord& definition : entry.Modules)
      if (names.empty()) add(definition);
    for (const std::string& name : names)
      for (ModuleRecord& definition : entry.Modules)
        if (definition.Name == name) {
          add(definition);
          break;
        }
    return slave;
  }
  std::vector<RuleBreak> Breaks(GsdLibraryEntry& entry, const SlaveRecord& slave) {
    std::vector<RuleBreak> out;
    AppendGsdConformanceBreaks(engine(), 0, slave, entry, out);
    return out;
  }
  static std::string Reasons(const std::vector<RuleBreak>& breaks) {
    std::string text;
    for (const RuleBreak& b : breaks) text += "\n  " + b.rule + ": " + b.reason;
    return text;
  }

  // Every slave file of the folder: a station made of each with every module
  // breaks no rule of it.
  void ExpectFreshStationsBreakNothing(const std::string& folder) {
    size_t files = 0;
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
      const std::string name = file.path().filename().string();
      GsdLibraryEntry* entry = Install(file.path().string());
      if (entry == nullptr || entry->STATION_TYPE != 0) continue;
      ++files;
      const std::vector<RuleBreak> breaks = Breaks(*entry, FreshStation(*entry));
      EXPECT_TRUE(breaks.empty()) << name << Reasons(breaks);
    }
    EXPECT_GT(files, 0u) << folder;
  }
};

TEST_F(GsdConformanceTest, WhatTheCallsMakeOfOurFilesBreaksNothing) {
  const std::string source = EnvironmentPath("TRELLAN_SOURCE_DIR");
  for (const char* folder : {"data/GSD", "engine/gsd/tests/fixtures", "engine/include/tests/data",
                             "app/dialogs/tests/fixtures", "app/busview/tests/fixtures", "app/online/tests/fixtures"}) {
    SCOPED_TRACE(folder);
    ExpectFreshStationsBreakNothing(source + "/" + folder);
  }
}

TEST_F(GsdConformanceTest, WhatTheCallsMakeOfTheVendorsFilesBreaksNothing) {
  const std::string folder = EnvironmentPath("TRELLAN_GSD_REAL_DIR");
  if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no vendors' GSD files at " << folder << "/";
  ExpectFreshStationsBreakNothing(folder);
}

// One edit of a fresh ZEP0B11 station (DI 8, AO 2, DO 8) each: the rule it
// breaks, where, and why.
TEST_F(GsdConformanceTest, EachWayAStationPartsFromItsFileIsOneRule) {
  GsdLibraryEntry& entry = Demo("ZEP0B11.GSD");
  const SlaveRecord fresh = FreshStation(entry, {"DI 8 x DC 24 V", "AO 2 x U/I 12 bit", "DO 8 x DC 24 V / 0.5 A"});
  ASSERT_EQ(fresh.Modules.size(), 3u);
  ASSERT_TRUE(Breaks(entry, fresh).empty()) << Reasons(Breaks(entry, fresh));
  const std::string ao = "station 5, slot 1 \"AO 2 x U/I 12 bit\"";
  struct Case {
    const char* what;
    std::function<void(SlaveRecord&)> edit;
    std::string rule;
    int32_t module;
    int32_t code;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"the station's own bytes one short", [](SlaveRecord& s) { s.GlobalModule.m_FinalUserPrmData.pop_back(); },
       "gsd-prm-length", 0, -28,
       "station 5: holds 1 parameter byte where the GSD file ZEP0B11.GSD gives the station 2; the file's defaults mend "
       "it: SetModuleUserPrmData(0, \"\"), the program's File defaults (m_FinalUserPrmData; "
       "Ext_User_Prm_Data_Const, Ext_User_Prm_Data_Ref)"},
      {"a module's bytes one long", [](SlaveRecord& s) { s.Modules[1].m_FinalUserPrmData.push_back(0); },
       "gsd-prm-length", 2, -28,
       ao + ": holds 4 parameter bytes where its module definition in ZEP0B11.GSD gives 3; the file's defaults mend "
            "it: SetModuleUserPrmData(2, \"\"), the program's File defaults (m_FinalUserPrmData; "
            "Ext_Module_Prm_Data_Len, Ext_User_Prm_Data_Const, Ext_User_Prm_Data_Ref)"},
      {"a constant bit set", [](SlaveRecord& s) { s.GlobalModule.m_FinalUserPrmData[0] |= 0x10; }, "gsd-prm-const", 0,
       -28,
       "station 5: a constant bit of parameter byte 1 is changed: the byte is 0x13, where the GSD file ZEP0B11.GSD "
       "fixes its bits 0xFC to 0x00 (m_FinalUserPrmData; Ext_User_Prm_Data_Const)"},
      {"a value past its type", [](SlaveRecord& s) { s.Modules[1].ExtUserPrmDataObjectRef[2].Value = 999999; },
       "gsd-prm-value-3", 2, -28,
       ao + ", parameter 3 \"Substitute value\": 999999 is outside 0..65535, what its type holds (Value; "
            "ExtUserPrmData 6 of ZEP0B11.GSD)"},
      {"a value past its range", [](SlaveRecord& s) { s.Modules[1].ExtUserPrmDataObjectRef[2].Value = 40000; },
       "gsd-prm-value-3", 2, -28,
       ao + ", parameter 3 \"Substitute value\": 40000 is outside 0..32767 (Value; ExtUserPrmData 6 of ZEP0B11.GSD)"},
      {"a value none of its texts has", [](SlaveRecord& s) { s.Modules[1].ExtUserPrmDataObjectRef[1].Value = 5; },
       "gsd-prm-value-2", 2, -28,
       ao + ", parameter 2 \"Measuring range channel 1\": 5 has no text; allowed: \"+/- 10 V\", \"0 .. 10 V\", "
            "\"4 .. 20 mA\", \"0 .. 20 mA\" (Value; ExtUserPrmData 4 of ZEP0B11.GSD)"},
      {"a reference the file does not define",
       [](SlaveRecord& s) { s.Modules[1].ExtUserPrmDataObjectRef[0].m_ExtUserPrmDataRef = 99; }, "gsd-prm-ref-1", 2,
       -28,
       ao + ", parameter 1: the GSD file ZEP0B11.GSD defines no parameter 99 (m_ExtUserPrmDataRef 99; ExtUserPrmData)"},
      {"a negative reference",
       [](SlaveRecord& s) { s.GlobalModule.ExtUserPrmDataObjectRef[1].m_ExtUserPrmDataRef = -1; }, "gsd-prm-ref-2", 0,
       -28,
       "station 5, parameter 2: the GSD file ZEP0B11.GSD defines no parameter -1 (m_ExtUserPrmDataRef -1; "
       "ExtUserPrmData)"},
      {"a parameter at another byte",
       [](SlaveRecord& s) { s.Modules[1].ExtUserPrmDataObjectRef[2].m_ExtUserPrmDataOffset = 2; }, "gsd-prm-layout", 2,
       -28,
       ao + ": the parameters do not lie where the GSD file ZEP0B11.GSD puts them: parameter 3 is \"Substitute value\" "
            "at parameter byte 3, where the file has \"Substitute value\" at parameter byte 2 "
            "(ExtUserPrmDataObjectRef; Ext_User_Prm_Data_Ref)"},
      {"bytes that say another value", [](SlaveRecord& s) { s.Modules[1].m_FinalUserPrmData[0] = 0x21; },
       "gsd-prm-final", 2, -28,
       ao + ": the parameter bytes hold 1 for parameter 1 \"Measuring range channel 0\", whose value is 0 "
            "(m_FinalUserPrmData 0x21 0x00 0x00; Value)"},
      {"a free slot with parameter bytes",
       [](SlaveRecord& s) {
         ModuleRecord free;
         free.m_FinalUserPrmData = {0x00};
         s.Modules.insert(s.Modules.begin() + 1, free);
       },
       "gsd-prm-length", 2, -28,
       "station 5, slot 1 (module without a name): holds 1 parameter byte where a free slot sends none; the file's "
       "defaults mend it: SetModuleUserPrmData(2, \"\"), the program's File defaults (m_FinalUserPrmData)"},
      {"a module the file no longer defines", [](SlaveRecord& s) { s.Modules[0].Name = "DI 8 x DC 24 V (V1)"; },
       "gsd-module", 1, -16,
       "station 5, slot 0 \"DI 8 x DC 24 V (V1)\": the GSD file ZEP0B11.GSD defines no module of that name (Module)"},
      {"configuration bytes the definition does not have", [](SlaveRecord& s) { s.Modules[0].CfgData = {0x11}; },
       "gsd-cfg", 1, -16,
       "station 5, slot 0 \"DI 8 x DC 24 V\": its configuration bytes 0x11 differ from 0x10, those its module "
       "definition in ZEP0B11.GSD gives; the file's defaults mend it: SetModuleUserPrmData(1, \"\") (CfgData; "
       "Module)"},
      {"a named module without configuration bytes", [](SlaveRecord& s) { s.Modules[2].CfgData.clear(); }, "cfg", 3, -1,
       "station 5, slot 2 \"DO 8 x DC 24 V / 0.5 A\": the module has no configuration bytes, where a module sends at "
       "least one; the file's defaults mend it: SetModuleUserPrmData(3, \"\") (CfgData)"},
      // A tag past the bytes the definition gives would not stay under the
      // defaults: the file's module put in its place drops it.
      {"configuration bytes of more data under a tag",
       [](SlaveRecord& s) {
         s.Modules[0].CfgData = {0x11};
         s.Modules[0].InputBytes = 2;
         TagRecord tag;
         tag.Name = "High";
         tag.Type = 2;
         tag.SetStartPos(10);
         tag.SetEndPos(17);
         s.Modules[0].m_InputTagList.push_back(tag);
       },
       "gsd-cfg", 1, -16,
       "station 5, slot 0 \"DI 8 x DC 24 V\": its configuration bytes 0x11 differ from 0x10, those its module "
       "definition in ZEP0B11.GSD gives; the file's module of that name put in its place mends it, without the tags "
       "past its bytes: ReplaceSlaveModule(1, 1) (CfgData; Module)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SlaveRecord slave = fresh;
    c.edit(slave);
    const std::vector<RuleBreak> breaks = Breaks(entry, slave);
    ASSERT_EQ(breaks.size(), 1u) << Reasons(breaks);
    EXPECT_EQ(breaks[0].rule, c.rule);
    EXPECT_EQ(breaks[0].slot, 0);
    EXPECT_EQ(breaks[0].station, 5);
    EXPECT_EQ(breaks[0].module, c.module);
    EXPECT_EQ(breaks[0].code, c.code);
    // The note names the elements of the files after the reason; the reason
    // the marks and refusals show says it without them.
    EXPECT_EQ(breaks[0].NoteText(), c.reason);
    EXPECT_FALSE(breaks[0].elements.empty());
    EXPECT_EQ(breaks[0].reason.find(breaks[0].elements), std::string::npos) << breaks[0].reason;
  }
}

// Of several definitions of one name, a module is the one with its
// configuration bytes: it parts from none of them.
// A value out of its range is broken by how far it lies outside: moved
// further out it breaks its rule further, moved nearer it does not.
TEST_F(GsdConformanceTest, AValueOutOfItsRangeIsMeasuredByItsDistance) {
  GsdLibraryEntry& entry = Demo("ZEP0B11.GSD");
  SlaveRecord slave = FreshStation(entry, {"DI 8 x DC 24 V", "AO 2 x U/I 12 bit"});
  const auto broken = [&](int32_t value) {
    slave.Modules[1].ExtUserPrmDataObjectRef[2].Value = value;  // the substitute value, 0..32767
    const std::vector<RuleBreak> breaks = Breaks(entry, slave);
    EXPECT_EQ(breaks.size(), 1u) << Reasons(breaks);
    return breaks.empty() ? RuleBreak{} : breaks[0];
  };
  const RuleBreak at40000 = broken(40000);
  EXPECT_EQ(at40000.measure.amounts[0], 40000 - 32767);
  EXPECT_TRUE(broken(40001).WorseThan(at40000));
  EXPECT_FALSE(broken(39999).WorseThan(at40000));
}

TEST_F(GsdConformanceTest, AModuleIsTheDefinitionOfItsNameAndBytes) {
  GsdLibraryEntry& entry = Demo("ZEP0B11.GSD");
  const SlaveRecord slave = FreshStation(entry, {"DI 8 x DC 24 V"});
  ModuleRecord other = slave.Modules[0];
  other.CfgData = {0x90};
  entry.Modules.insert(entry.Modules.begin(), other);
  EXPECT_TRUE(Breaks(entry, slave).empty()) << Reasons(Breaks(entry, slave));
}

// The three status bytes of a DP-V1 station belong to its DP-V1 settings:
// bits of theirs that differ from the file's constant bytes break nothing;
// the file's other constant bits of those bytes still count.
TEST_F(GsdConformanceTest, TheDpv1StatusBitsAreTheSettingsNotTheFiles) {
  GsdLibraryEntry& entry = Demo("ZEP0B12.GSD");
  SlaveRecord slave = FreshStation(entry, {"PPO 3: 2 PZD"});
  std::vector<uint8_t>& bytes = slave.GlobalModule.m_FinalUserPrmData;
  ASSERT_EQ(bytes.size(), 6u);
  bytes[0] = static_cast<uint8_t>((bytes[0] & ~0x80) | 0x44);  // DP-V1 off, fail-safe, 1 ms watchdog base
  bytes[1] = 0xFD;                                             // every alarm and the configuration check
  bytes[2] = static_cast<uint8_t>(bytes[2] | 0x07);            // alarm mode 7
  EXPECT_TRUE(Breaks(entry, slave).empty()) << Reasons(Breaks(entry, slave));
  bytes[1] = 0xFF;
  const std::vector<RuleBreak> breaks = Breaks(entry, slave);
  ASSERT_EQ(breaks.size(), 1u) << Reasons(breaks);
  EXPECT_EQ(breaks[0].reason,
            "station 5: a constant bit of parameter byte 2 is changed: the byte is 0xFF, where the GSD file "
            "ZEP0B12.GSD fixes its bits 0x02 to 0x00");
}

// The calls that set parameter bytes, on ZEP0B10 (three bytes: a bit, an area
// of texts 0..2 and a bit, the other bits constant 0) at station 3 and a
// ZEP0B11 at station 4 (DI 8, AO 2). Each refusal leaves the bytes as they were.
class ParameterCallsTest : public GsdConformanceTest {
 protected:
  void SetUp() override {
    GsdConformanceTest::SetUp();
    Demo("ZEP0B10.GSD");
    Demo("ZEP0B11.GSD");
    Demo("ZEPF0A1C.GSD");
    Buffer master("Line 1");
    ASSERT_EQ(PBCORE_AddMaster(1, 1, master.t()), 1);
    ASSERT_GE(AddStation(3, "ZEP0B10.GSD"), 0);
    ASSERT_GE(AddStation(4, "ZEP0B11.GSD"), 0);
    ASSERT_EQ(PBCORE_AddSlaveModule(2, ModuleNumber("ZEP0B11.GSD", "DI 8 x DC 24 V")), 2);
    ASSERT_EQ(PBCORE_AddSlaveModule(3, ModuleNumber("ZEP0B11.GSD", "AO 2 x U/I 12 bit")), 3);
    ASSERT_TRUE(MasterSystemRuleBreaks(engine(), 0).empty());
  }
  int32_t AddStation(int32_t address, const std::string& file) {
    MakeCurrent(file);
    Buffer n("Station " + std::to_string(address));
    return PBCORE_AddSlave(1, address, n.t());
  }
  int32_t ModuleNumber(const std::string& file, const std::string& name) {
    const auto& modules = Entry(file).Modules;
    for (size_t i = 0; i < modules.size(); ++i)
      if (modules[i].Name == name) return static_cast<int32_t>(i + 1);
    ADD_FAILURE() << name;
    return 0;
  }
  SlaveRecord& Station(int32_t address) {
    return Master(1).Slaves[static_cast<size_t>(Master(1).FindSlaveByAddress(static_cast<uint32_t>(address)))];
  }
  int32_t SetBytes(int32_t address, int32_t moduleNo, const std::string& bytes) {
    EXPECT_GE(PBCORE_SetActiveSlave(1, address), 0);
    Buffer b(bytes);
    return PBCORE_SetModuleUserPrmData(moduleNo, b.t());
  }
  std::string ErrorText() { return engine().error.Snapshot().lastErrorText; }
};

TEST_F(ParameterCallsTest, SetModuleUserPrmDataHoldsTheBytesToTheFile) {
  const std::vector<uint8_t> own = Station(3).GlobalModule.m_FinalUserPrmData;
  const std::vector<uint8_t> ao = Station(4).Modules[2].m_FinalUserPrmData;
  ASSERT_EQ(own, (std::vector<uint8_t>{0x00, 0x01, 0x00}));
  struct Case {
    int32_t address;
    int32_t moduleNo;
    const char* bytes;
    std::string reason;
  };
  // The refusal says it in the dialogs' words, without the elements the load note names.
  const std::string own3 = " where the GSD file ZEP0B10.GSD gives the station 3";
  // A length names the file's defaults, its mend.
  const auto mend = [](int moduleNo) {
    return "; the file's defaults mend it: SetModuleUserPrmData(" + std::to_string(moduleNo) +
           ", \"\"), the program's File defaults";
  };
  const std::vector<Case> cases = {
      {3, 0, "5", "station 3: holds 1 parameter byte" + own3 + mend(0)},
      {3, 0, "0@1", "station 3: holds 2 parameter bytes" + own3 + mend(0)},
      {3, 0, "0@1@0@0", "the slave would have 4 parameter bytes, more than the 3 that the GSD file ZEP0B10.GSD allows"},
      {3, 0, "2@1@0",
       "station 3: a constant bit of parameter byte 1 is changed: the byte is 0x02, where the GSD file ZEP0B10.GSD "
       "fixes its bits 0xFE to 0x00"},
      {3, 0, "0@3@0",
       "station 3, parameter 2 \"Input delay\": 3 has no text; allowed: \"3 ms\", \"0.5 ms\", \"10 ms\""},
      {4, 3, "0@0",
       "station 4, slot 2 \"AO 2 x U/I 12 bit\": holds 2 parameter bytes where its module definition in ZEP0B11.GSD "
       "gives 3" +
           mend(3)},
      {4, 3, "0@255@255",
       "station 4, slot 2 \"AO 2 x U/I 12 bit\", parameter 3 \"Substitute value\": 65535 is outside 0..32767"},
      {4, 2, "0",
       "station 4, slot 1 \"DI 8 x DC 24 V\": holds 1 parameter byte where its module definition in ZEP0B11.GSD gives "
       "none" +
           mend(2)},
      // Refused as the module would stand: a module without a name that holds a byte.
      {4, 1, "0",
       "station 4, slot 0 (module without a name): holds 1 parameter byte where a free slot sends none" + mend(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(SetBytes(c.address, c.moduleNo, c.bytes), PBCORE_ERR_USER_PRM_TOO_LONG);
    EXPECT_EQ(ErrorText(), c.reason);
    EXPECT_EQ(Station(3).GlobalModule.m_FinalUserPrmData, own);
    EXPECT_EQ(Station(4).Modules[2].m_FinalUserPrmData, ao);
    EXPECT_TRUE(Station(4).Modules[0].m_FinalUserPrmData.empty());
    EXPECT_TRUE(Station(4).Modules[1].m_FinalUserPrmData.empty());
  }
  // Bytes the file allows are taken, and the values follow them.
  EXPECT_EQ(SetBytes(3, 0, "1@2@1"), 0);
  EXPECT_EQ(Station(3).GlobalModule.m_FinalUserPrmData, (std::vector<uint8_t>{0x01, 0x02, 0x01}));
  EXPECT_EQ(Station(3).GlobalModule.ExtUserPrmDataObjectRef[1].Value, 2);
  EXPECT_EQ(SetBytes(4, 3, "18@127@255"), 0);
  EXPECT_EQ(Station(4).Modules[2].ExtUserPrmDataObjectRef[2].Value, 32767);
  EXPECT_TRUE(MasterSystemRuleBreaks(engine(), 0).empty());
  // No bytes: the file's defaults, as the stations were added.
  EXPECT_EQ(SetBytes(3, 0, ""), 0);
  EXPECT_EQ(Station(3).GlobalModule.m_FinalUserPrmData, own);
  EXPECT_EQ(Station(3).GlobalModule.ExtUserPrmDataObjectRef[1].Value, 1);
  EXPECT_EQ(SetBytes(4, 3, ""), 0);
  EXPECT_EQ(Station(4).Modules[2].m_FinalUserPrmData, ao);
  EXPECT_TRUE(MasterSystemRuleBreaks(engine(), 0).empty());
}

// Bytes that break the file's rules are mended by the calls: bytes set are
// read with the file's parameter references, and any structured value set
// builds the bytes anew with the file's length and constant bits.
TEST_F(ParameterCallsTest, BytesThatBreakTheFileAreMendedByTheParameterCalls) {
  Station(3).GlobalModule.ExtUserPrmDataObjectRef[1].m_ExtUserPrmDataRef = 99;  // a revision renumbered it
  Station(3).GlobalModule.ExtUserPrmDataObjectRef[2].m_ExtUserPrmDataRef = -1;
  ASSERT_EQ(MasterSystemRuleBreaks(engine(), 0).size(), 2u);
  EXPECT_EQ(SetBytes(3, 0, "1@2@1"), 0);
  EXPECT_TRUE(MasterSystemRuleBreaks(engine(), 0).empty());
  EXPECT_EQ(Station(3).GlobalModule.ExtUserPrmDataObjectRef[1].m_ExtUserPrmDataRef, 2);
  EXPECT_EQ(Station(3).GlobalModule.ExtUserPrmDataObjectRef[1].Value, 2);

  // Bytes of the earlier calls: a constant bit set, and a byte too many.
  Station(3).GlobalModule.m_FinalUserPrmData = {0x05, 0x02, 0x01, 0x07};
  ASSERT_FALSE(MasterSystemRuleBreaks(engine(), 0).empty());
  ASSERT_GE(PBCORE_SetActiveSlave(1, 3), 0);
  Buffer name;
  ASSERT_EQ(PBCORE_GetFirstUserPrmDataRefText(0, name.t()), 3);
  Buffer def;
  ASSERT_GE(PBCORE_GetUserPrmDataStructureDef(2, def.t()), 0);
  EXPECT_EQ(PBCORE_SetUserPrmDataStructureValue(0), 1) << ErrorText();
  // The other values kept; the constant bits and the length the file's.
  EXPECT_EQ(Station(3).GlobalModule.m_FinalUserPrmData, (std::vector<uint8_t>{0x01, 0x00, 0x01}));
  EXPECT_TRUE(MasterSystemRuleBreaks(engine(), 0).empty());
}

// A rule the station broke before does not stop the call: a project whose file
// was revised is mended step by step. A rule it did not break does.
TEST_F(ParameterCallsTest, ARuleBrokenBeforeDoesNotStopSettingBytes) {
  Station(3).GlobalModule.m_FinalUserPrmData.assign(8, 0xFF);  // as a hand-edited file holds it
  ASSERT_EQ(MasterSystemRuleBreaks(engine(), 0).size(), 1u);
  EXPECT_EQ(SetBytes(3, 0, "0@1"), 0);                               // still not the file's length, but shorter
  EXPECT_EQ(SetBytes(3, 0, "0@3@0"), PBCORE_ERR_USER_PRM_TOO_LONG);  // the length mended, a value broken
  EXPECT_EQ(Station(3).GlobalModule.m_FinalUserPrmData, (std::vector<uint8_t>{0x00, 0x01}));
  EXPECT_EQ(SetBytes(3, 0, "0@2@1"), 0);
  EXPECT_TRUE(MasterSystemRuleBreaks(engine(), 0).empty());
}

// A station whose file, revised, puts its own bytes past Max_User_Prm_Data_Len
// may still be given bytes as long as it has; longer ones are refused.
TEST_F(ParameterCallsTest, AStationPastItsLimitAlreadyMayKeepItsLength) {
  Entry("ZEP0B10.GSD").MAX_USER_PRM_DATA_LEN = 2;
  EXPECT_EQ(SetBytes(3, 0, "1@2@1"), 0);
  EXPECT_EQ(SetBytes(3, 0, "0@1@0@0"), PBCORE_ERR_USER_PRM_TOO_LONG);
  EXPECT_EQ(ErrorText(),
            "the slave would have 4 parameter bytes, more than the 2 that the GSD file ZEP0B10.GSD allows");
  EXPECT_EQ(Station(3).GlobalModule.m_FinalUserPrmData, (std::vector<uint8_t>{0x01, 0x02, 0x01}));
}

// SetUserPrmDataStructureValue refuses a value its parameter does not allow
// itself; what its value does to the bytes is held by the project's rules.
TEST_F(ParameterCallsTest, StructuredValuesKeepTheRules) {
  ASSERT_GE(PBCORE_SetActiveSlave(1, 4), 0);
  Buffer name;
  ASSERT_EQ(PBCORE_GetFirstUserPrmDataRefText(3, name.t()), 3);
  Buffer def;
  ASSERT_EQ(PBCORE_GetUserPrmDataStructureDef(3, def.t()), 0);
  EXPECT_EQ(PBCORE_SetUserPrmDataStructureValue(32768), -1);
  EXPECT_EQ(ErrorText(), "parameter \"Substitute value\": 32768 is outside 0..32767");
  EXPECT_EQ(PBCORE_SetUserPrmDataStructureValue(32767), 1);
  EXPECT_EQ(Station(4).Modules[2].m_FinalUserPrmData, (std::vector<uint8_t>{0x00, 0x7F, 0xFF}));

  // A project saved before the file moved the substitute value: the value is
  // written where the file places it now, and the bytes keep the file's length.
  Station(4).Modules[2].ExtUserPrmDataObjectRef[2].m_ExtUserPrmDataOffset = 2;
  ASSERT_EQ(MasterSystemRuleBreaks(engine(), 0).size(), 1u);
  ASSERT_EQ(PBCORE_GetFirstUserPrmDataRefText(3, name.t()), 3);
  ASSERT_EQ(PBCORE_GetUserPrmDataStructureDef(3, def.t()), 0);
  // Opening the parameter dialog's undo point changes nothing and is no change to refuse.
  EXPECT_EQ(PBCORE_SaveUserPrmDataProperties(3), 1);
  EXPECT_EQ(MasterSystemRuleBreaks(engine(), 0).size(), 1u);
  EXPECT_EQ(PBCORE_SetUserPrmDataStructureValue(5), 1) << ErrorText();
  EXPECT_EQ(Station(4).Modules[2].m_FinalUserPrmData, (std::vector<uint8_t>{0x00, 0x00, 0x05}));
  EXPECT_EQ(Station(4).Modules[2].ExtUserPrmDataObjectRef[2].m_ExtUserPrmDataOffset, 1);
  EXPECT_TRUE(MasterSystemRuleBreaks(engine(), 0).empty());
}

// A station or module copied with bytes its file does not allow is a new
// station or module breaking a rule: the paste and the copy are refused.
TEST_F(ParameterCallsTest, ACopyOfBytesTheFileDoesNotAllowIsRefused) {
  Station(3).GlobalModule.ExtUserPrmDataObjectRef[1].Value = 999999;  // as a hand-edited file holds it
  Station(4).Modules[2].ExtUserPrmDataObjectRef[0].m_ExtUserPrmDataRef = 99;
  ASSERT_EQ(MasterSystemRuleBreaks(engine(), 0).size(), 2u);
  const size_t slaves = Master(1).Slaves.size();

  ASSERT_GE(PBCORE_SetActiveSlave(1, 3), 0);
  ASSERT_EQ(PBCORE_CopySlave(), 1);
  Buffer answer;
  EXPECT_EQ(PBCORE_TestPasteSlave(1, 9, answer.t()), PBCORE_ERR_USER_PRM_TOO_LONG);
  EXPECT_EQ(PBCORE_PasteSlave(1, 9, answer.t()), PBCORE_ERR_USER_PRM_TOO_LONG);
  EXPECT_EQ(ErrorText(),
            "master system 1, station 9, parameter 2 \"Input delay\": 999999 is outside 0..3, what its type holds");
  EXPECT_EQ(Master(1).Slaves.size(), slaves);

  ASSERT_GE(PBCORE_SetActiveSlave(1, 4), 0);
  EXPECT_EQ(PBCORE_CopySlaveModule(5, 3), PBCORE_ERR_USER_PRM_TOO_LONG);
  EXPECT_EQ(ErrorText(),
            "master system 1, station 4, slot 4 \"AO 2 x U/I 12 bit\", parameter 1: the GSD file ZEP0B11.GSD defines "
            "no parameter 99");
  EXPECT_EQ(Station(4).Modules.size(), 3u);
  // The station's own module is copied whole, its bytes as they are: a sound one is taken.
  EXPECT_EQ(PBCORE_CopySlaveModule(5, 2), 1);
}

// A file that contradicts itself installs with a warning; no station of it can be added.
TEST_F(GsdConformanceTest, AFileWhoseOwnBytesPassItsLimitMakesNoStation) {
  const std::string folder = ::testing::TempDir() + "gsd-conformance-own-bytes";
  std::filesystem::create_directories(folder);
  std::string text;
  {
    std::ifstream in(EnvironmentPath("TRELLAN_SOURCE_DIR") + "/data/GSD/ZEP0B10.GSD", std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const std::string from = "Max_User_Prm_Data_Len = 3";
  ASSERT_NE(text.find(from), std::string::npos);
  text.replace(text.find(from), from.size(), "Max_User_Prm_Data_Len = 2");
  std::ofstream(folder + "/ZEP0B10.GSD", std::ios::binary) << text;
  Buffer path(folder + "/ZEP0B10.GSD");
  ASSERT_EQ(PBCORE_Install(path.t()), PBCORE_INSTALLED_WITH_WARNING);
  EXPECT_EQ(path.Str(), "ZEP0B10.GSD");
  EXPECT_EQ(engine().error.Snapshot().lastErrorText,
            "ZEP0B10.GSD: Max_User_Prm_Data_Len 2 is less than the 3 parameter bytes every station of the file sends "
            "(its own): no station of it can be added, and the stations of a project made with it are marked and not "
            "downloaded until a corrected file is installed");
  AddMaster(1, 1);
  MakeCurrent("ZEP0B10.GSD");
  Buffer name("Compact");
  EXPECT_EQ(PBCORE_AddSlave(1, 3, name.t()), PBCORE_ERR_USER_PRM_TOO_LONG);
  EXPECT_TRUE(Master(1).Slaves.empty());
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace pb::test

namespace pb::test {
namespace {

// A module found to keep its file's rules is not asked again at another
// station with the same content; one that differs in a byte the rules read,
// or any module once its file changed, is.
class KeptConformanceTest : public GsdConformanceTest {
 protected:
  // The kept answer of master system 1 is the fresh one, and breaks a rule
  // beginning with `rule` (none with an empty one) as `broken` says. The
  // master of the test has no memory areas: the places break their rule
  // throughout and are left aside.
  void ExpectKeptAsFresh(const char* step, bool broken, const std::string& rule = "") {
    SCOPED_TRACE(step);
    const std::vector<RuleBreak> kept = KeptMasterSystemRuleBreaks(engine(), 0);
    const std::vector<RuleBreak> fresh = MasterSystemRuleBreaks(engine(), 0);
    EXPECT_EQ(Reasons(kept), Reasons(fresh));
    const bool found = std::any_of(fresh.begin(), fresh.end(), [&rule](const RuleBreak& b) {
      return b.rule.rfind("place-", 0) != 0 && b.rule.rfind(rule, 0) == 0;
    });
    EXPECT_EQ(found, broken) << Reasons(fresh);
  }
  // Master system 1's one station, at address 3, made from `entry` with its
  // first module.
  SlaveRecord& OneStation(GsdLibraryEntry& entry) {
    SlaveRecord station = FreshStation(entry, {entry.Modules[0].Name});
    station.Address = 3;
    Master(1).Slaves = {station};
    return Master(1).Slaves[0];
  }
};

TEST_F(KeptConformanceTest, AModuleFoundCleanAnswersForItsLikeUntilItsContentOrFileDiffers) {
  AddMaster(1, 1);
  GsdLibraryEntry& entry = Demo("ZEP0B10.GSD");
  ASSERT_FALSE(entry.Modules.empty());
  SlaveRecord first = FreshStation(entry, {entry.Modules[0].Name});
  first.Address = 3;
  SlaveRecord second = first;
  second.Address = 4;
  Master(1).Slaves = {first, second};
  const auto expectKeptAsFresh = [this](const char* step, bool broken) { ExpectKeptAsFresh(step, broken); };
  expectKeptAsFresh("both clean", false);
  // Station 4's module like station 3's but for its configuration bytes.
  Master(1).Slaves[1].Modules[0].CfgData.push_back(0x10);
  expectKeptAsFresh("one configuration byte more", true);
  Master(1).Slaves[1].Modules[0].CfgData.pop_back();
  expectKeptAsFresh("mended", false);
  // The file revised: the module definition's bytes are no longer the modules'.
  entry.Modules[0].CfgData.push_back(0x10);
  entry.InstallSerial = ++engine().gsd.libraryChanges;  // the file installed anew
  expectKeptAsFresh("the file revised", true);
}

// A station's own parameter bytes and its tags are answered apart from the
// rest of it: each answer is asked again when what it reads changed (the
// bytes, the file, the station's address; the tags, their module's bytes),
// and is kept through a change of anything else.
TEST_F(KeptConformanceTest, AStationsParameterAndTagAnswersFollowWhatTheyRead) {
  AddMaster(1, 1);  // first: its master file, installed later, would move the entry
  GsdLibraryEntry& entry = Demo("ZEP0B10.GSD");
  SlaveRecord& slave = OneStation(entry);
  std::vector<uint8_t>& prm = slave.GlobalModule.m_FinalUserPrmData;
  ASSERT_EQ(prm.size(), 3u);
  ExpectKeptAsFresh("clean", false);
  prm[2] = static_cast<uint8_t>(prm[2] | 0x80);  // a bit no parameter writes
  ExpectKeptAsFresh("a constant bit of its own bytes set", true, "gsd-prm-const");
  slave.Group_Ident = 1;
  ExpectKeptAsFresh("its groups changed", true, "gsd-prm-const");
  slave.Address = 4;  // the reasons name the station anew
  ExpectKeptAsFresh("its address changed", true, "gsd-prm-const");
  prm[2] = static_cast<uint8_t>(prm[2] & 0x7F);
  ExpectKeptAsFresh("mended", false, "gsd-prm-const");
  entry.GlobalModule.m_FinalUserPrmData[2] = 0x80;
  entry.GlobalModule.m_ExtUserPrmDataConst[2] = 0x80;
  entry.InstallSerial = ++engine().gsd.libraryChanges;  // the file installed anew
  ExpectKeptAsFresh("the file revised", true, "gsd-prm-const");

  TagRecord tag;
  ASSERT_TRUE(ParseTagString("Level@1@0@0@0@0@0@0", tag));
  slave.Modules[0].m_InputTagList.push_back(tag);
  ExpectKeptAsFresh("a tag in the module's bytes", false, "tag-");
  slave.Modules[0].InputBytes = 0;
  ExpectKeptAsFresh("the module's input bytes taken away", true, "tag-");
}

// A station's groups are answered apart from its other fields: a change of
// its groups or of the master's is asked again of the groups alone, a change
// of another field of the rest alone, and either answer stays right through
// the other's changes.
TEST_F(KeptConformanceTest, AStationsGroupAnswerFollowsTheGroupsAlone) {
  AddMaster(1, 1);  // first: its master file, installed later, would move the entry
  GsdLibraryEntry& entry = Demo("ZEP0B10.GSD");
  SlaveRecord& slave = OneStation(entry);
  MasterParameterBlock& block = Master(1).Block;
  ExpectKeptAsFresh("clean", false);
  entry.ModeFlags = static_cast<uint8_t>(entry.ModeFlags & ~kSyncModeFlag);
  entry.InstallSerial = ++engine().gsd.libraryChanges;  // the file installed anew
  ExpectKeptAsFresh("its file without the sync mode", false);
  block.GroupSync = 0x01;
  ExpectKeptAsFresh("group 1 a sync group", false);
  slave.Group_Ident = 0x01;
  ExpectKeptAsFresh("the station in group 1", true, "group");
  slave.Group_Ident = 0;
  ExpectKeptAsFresh("taken out again", false);
  slave.Group_Ident = 0x01;
  ExpectKeptAsFresh("put in again", true, "group");
  slave.WDogBit = 5;
  ExpectKeptAsFresh("another field broken beside", true, "field-WDogBit");
  ExpectKeptAsFresh("the groups still broken", true, "group");
  slave.WDogBit = 1;
  block.GroupSync = 0;
  block.GroupFreeze = 0x01;
  ExpectKeptAsFresh("group 1 a freeze group", false);
  block.GroupFreeze = 0;
  block.GroupSync = 0x01;
  slave.Address = 4;  // the reasons name the station anew
  ExpectKeptAsFresh("its address changed", true, "group");
  slave.Group_Ident = 0;
  ExpectKeptAsFresh("out of the group", false);
}

// A kept answer is asked again when anything its reason or its finding reads
// changed alone: the name of a tag outside its module's bytes, the master's
// freeze groups under a member whose file has no freeze mode, and the alarm
// count a station's fields rule reads.
TEST_F(KeptConformanceTest, AnAnswerFollowsTheOneFieldThatChanged) {
  AddMaster(1, 1);  // first: its master file, installed later, would move the entry
  GsdLibraryEntry& entry = Demo("ZEP0B10.GSD");
  SlaveRecord& slave = OneStation(entry);
  ExpectKeptAsFresh("clean", false);

  TagRecord tag;
  ASSERT_TRUE(ParseTagString("Level@1@0@0@0@0@0@0", tag));
  slave.Modules[0].InputBytes = 0;
  slave.Modules[0].m_InputTagList.push_back(tag);
  ExpectKeptAsFresh("a tag outside its module's bytes", true, "tag-");
  slave.Modules[0].m_InputTagList[0].Name = "Pressure";  // the reason names it
  ExpectKeptAsFresh("the tag renamed", true, "tag-");
  slave.Modules[0].m_InputTagList.clear();
  ExpectKeptAsFresh("the tag removed", false, "tag-");

  entry.ModeFlags = static_cast<uint8_t>(entry.ModeFlags & ~kFreezeModeFlag);
  entry.InstallSerial = ++engine().gsd.libraryChanges;  // the file installed anew
  slave.Group_Ident = 0x01;
  ExpectKeptAsFresh("in group 1, no group a freeze group", false, "group");
  Master(1).Block.GroupFreeze = 0x01;
  ExpectKeptAsFresh("group 1 made a freeze group", true, "group");
  Master(1).Block.GroupFreeze = 0;
  ExpectKeptAsFresh("group 1 no freeze group again", false, "group");

  const uint32_t count = slave.Alarm_Sequence_Mode_Count;
  slave.Alarm_Sequence_Mode_Count = 3;
  ExpectKeptAsFresh("an alarm count none of the listed", true, "field-Alarm_Sequence_Mode_Count");
  slave.Alarm_Sequence_Mode_Count = count;
  ExpectKeptAsFresh("the alarm count mended alone", false, "field-Alarm_Sequence_Mode_Count");
}

}  // namespace
}  // namespace pb::test
