// Calls whose answers the interface reference states, made as a client makes
// them: numbers a record cannot hold are refused with their reason, DP-V1
// settings are held to the slave's GSD file, and the answers of the calls whose
// success is not a plain 1 read as the reference says.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "InterfaceSupport.h"
#include "SimulatedClient.h"
#include "core/Crc32.h"
#include "model/ConfigDatabase.h"
#include "simcontrol.h"
#include "state/Engine.h"

namespace {

using itest::Buffer;

class ReferenceCalls : public itest::SimulatedClient {
 protected:
  void SetUp() override {
    const std::string gsd = itest::DemoGsdDir() + "/";
    StartEngine("trellan-reference-", {gsd + "ZEPF0A1C.GSD", gsd + "ZEP0B10.GSD", gsd + "ZEP0B12.GSD",
                                       itest::SourceDir() + "/engine/include/tests/data/TSTDPV1.GSD"});
  }

  void TearDown() override { StopEngine(); }

  static void AddMaster(int32_t station) {
    Select("ZEPF0A1C.GSD", 1);
    Buffer name("M");
    ASSERT_EQ(PBCORE_AddMaster(1, station, &name.text), 1);
  }
  // A slave of `file` at `address`, made the current slave; the answer of AddSlave.
  static std::string AddSlave(int32_t address, const std::string& file) {
    Select(file, 0);
    Buffer b("Station");
    EXPECT_GE(PBCORE_AddSlave(1, address, &b.text), 0) << file;
    EXPECT_GE(PBCORE_SetActiveSlave(1, address), 0);
    return b.Str();
  }
  static int32_t SetMaster(int32_t id, const std::string& text) {
    Buffer b(text);
    return PBCORE_GetSetMasterProperty(1, id, PBCORE_PROPERTY_SET, &b.text);
  }
  static std::string GetMaster(int32_t id) {
    Buffer b;
    EXPECT_EQ(PBCORE_GetSetMasterProperty(1, id, PBCORE_PROPERTY_GET, &b.text), 1);
    return b.Str();
  }
  static int32_t SetSlave(int32_t id, const std::string& text) {
    Buffer b(text);
    return PBCORE_GetSetSlaveProperty(id, PBCORE_PROPERTY_SET, &b.text);
  }
  static std::string GetSlave(int32_t id) {
    Buffer b;
    EXPECT_EQ(PBCORE_GetSetSlaveProperty(id, PBCORE_PROPERTY_GET, &b.text), 1);
    return b.Str();
  }
  // Reading the slave's own parameter bytes brings its DP-V1 status bytes in
  // line with its GSD file.
  static void ReadSlaveParameters() {
    Buffer b;
    EXPECT_GE(PBCORE_GetModuleUserPrmData(0, &b.text), 0);
  }
};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A number past its field is refused whole, however many digits it has, and
// the reason names the field; a cut number would pass the range check.
TEST_F(ReferenceCalls, BusParametersPastTheirFieldAreRefusedNotStoredCut) {
  AddMaster(1);
  ASSERT_EQ(SetMaster(PBMASTER_PROFILE, "3"), 1);  // user defined: every field is taken
  ASSERT_EQ(SetMaster(PBMASTER_BUSPAR, "306 11 150 0 1 10 3 126 0 20000 100"), 1);
  const std::string before = GetMaster(PBMASTER_BUSPAR);
  // The Ttr is the one the stations and the times give, whatever the call sent.
  uint32_t ttr = 0;
  ASSERT_EQ(PBCORE_ReCalculateTTr(&ttr, nullptr, nullptr, nullptr, nullptr, 1), 1);
  ASSERT_EQ(before, "306@11@150@0@1@10@3@126@0@" + std::to_string(ttr) + "@100");
  struct Case {
    const char* set;
    const char* reason;
  };
  const Case cases[] = {
      {"306 11 150 0 1 10 3 126 0 4294967295 0", "target rotation time Ttr 4294967295 is outside 0..2147483647"},
      {"306 11 150 0 1 10 3 126 0 99999999999 0", "Ttr 99999999999"},
      {"306 11 150 0 1 10 3 126 2147483648 20000 100", "Delta Ttr 2147483648"},
      {"306 11 150 0 1 10 3 126 0 20000 3000000000", "watchdog 3000000000"},
      {"306 11 150 0 1 10 3 126 0 -1 100", "Ttr -1"},
      {"4295033138 11 150 0 1 10 3 126 0 20000 100", "slot time Tslot 4295033138 is outside 0..65535"},  // low bits 306
      {"306 11 150 0 1 10 3 4294967422 0 20000 100",
       "highest station address 4294967422 is outside 0..255"},          // low bits 126
      {"306 11 150 0 1 10 3 126 0 99999999999999999999999 100", "Ttr"},  // past 64 bits
      // Each within its field, but together past the total TTR a master's record holds.
      {"306 11 150 0 1 10 3 126 16770000 14422 100", "Delta Ttr 16770000 and Ttr "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SetMaster(PBMASTER_BUSPAR, c.set), -1) << c.set;
    EXPECT_EQ(GetMaster(PBMASTER_BUSPAR), before) << c.set;
    EXPECT_TRUE(Contains(itest::LastErrorText(), c.reason)) << c.set << ": " << itest::LastErrorText();
  }
  // The top of each field is taken as it is, as far as the Ttr those times
  // give stays within the record (the top of every time and of the retry
  // limit together would give one of 18 million bit times), and Delta_TTR as
  // far as its total with that Ttr reaches the top of the record.
  ASSERT_EQ(SetMaster(PBMASTER_BUSPAR, "306 11 150 0 1 10 255 126 0 0 100"), 1) << itest::LastErrorText();
  EXPECT_EQ(Contains(GetMaster(PBMASTER_BUSPAR), "@255@126@0@"), true) << GetMaster(PBMASTER_BUSPAR);
  ASSERT_EQ(SetMaster(PBMASTER_BUSPAR, "65535 65535 65535 255 255 255 1 126 0 0 2147483647"), 1)
      << itest::LastErrorText();
  ASSERT_EQ(PBCORE_ReCalculateTTr(&ttr, nullptr, nullptr, nullptr, nullptr, 1), 1);
  ASSERT_LT(ttr, 16776960u);
  EXPECT_EQ(GetMaster(PBMASTER_BUSPAR), "65535@65535@65535@255@255@255@1@126@0@" + std::to_string(ttr) + "@2147483647");
  const std::string top = "65535@65535@65535@255@255@255@1@126@" + std::to_string(16776960 - ttr) + "@" +
                          std::to_string(ttr) + "@2147483647";
  ASSERT_EQ(SetMaster(PBMASTER_BUSPAR, top), 1) << itest::LastErrorText();
  EXPECT_EQ(GetMaster(PBMASTER_BUSPAR), top);
  EXPECT_EQ(SetMaster(PBMASTER_BUSPAR,
                      "65535@65535@65535@255@255@255@1@126@" + std::to_string(16776961 - ttr) + "@0@2147483647"),
            -1);
  EXPECT_EQ(GetMaster(PBMASTER_BUSPAR), top);
}

TEST_F(ReferenceCalls, OtherMasterNumbersTheRecordCannotHoldAreRefused) {
  AddMaster(1);
  struct Case {
    int32_t id;
    const char* set;
    int32_t result;
    const char* got;  // the GET answer after the SET
  };
  const Case cases[] = {
      {REPEATER, "65536", -1, "0"},  // would be stored as 0
      {REPEATER, "-1", -1, "0"},
      {REPEATER, "65535", 1, "65535"},
      {PBMASTER_DPR_OFFSET_INPUT, "4294967296", -1, "0"},  // would be stored as 0
      {PBMASTER_DPR_OFFSET_INPUT, "-1", -1, "0"},
      // The 1024 bytes of the area must end at an address a signed 32-bit answer holds.
      {PBMASTER_DPR_OFFSET_INPUT, "2147482624", -1, "0"},
      {PBMASTER_DPR_OFFSET_INPUT, "2147482623", 1, "2147482623"},
      {PBMASTER_DPR_OFFSET_OUTPUT, "99999999999", -1, "0"},
      {PBMASTER_DPR_OFFSET_OUTPUT, "512", 1, "512"},
      {PBMASTER_HSBY_SWITCHOVERTIME, "2147483648", -1, "-1"},
      {PBMASTER_HSBY_SWITCHOVERTIME, "300@4294967296", -1, "-1"},  // a factor past 32 bits: nothing stored
      {PBMASTER_HSBY_SWITCHOVERTIME, "300@-2", -1, "-1"},
      {PBMASTER_HSBY_SWITCHOVERTIME, "300@4294967295", 1, "300"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SetMaster(c.id, c.set), c.result) << c.id << " " << c.set;
    EXPECT_EQ(GetMaster(c.id), c.got) << c.id << " " << c.set;
    if (c.result < 0) {
      EXPECT_TRUE(Contains(itest::LastErrorText(), "is outside")) << itest::LastErrorText();
    }
  }
}

TEST_F(ReferenceCalls, TagNumbersOutsideTheirFieldAreRefused) {
  AddMaster(1);
  AddSlave(3, "ZEP0B10.GSD");
  ASSERT_EQ(PBCORE_GetSlaveModuleCnt(), 1);
  Buffer kept("Kept@2@0@0@0@7@0@0");
  ASSERT_EQ(PBCORE_AddModuleTag(1, INPUT_TAG, &kept.text), 1);
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"T@16@0@0@0@7@0@0", "type 16"},
      {"T@4294967298@0@0@0@7@0@0", "type 4294967298"},  // low bits 2, a BYTE
      {"T@-1@0@0@0@7@0@0", "type -1"},
      {"T@2@214748364@0@214748364@7@0@0", "first byte 214748364"},  // ten times it is past 32 bits
      {"T@2@0@8@0@7@0@0", "first bit 8"},
      {"T@2@0@0@0@13@0@0", "last bit 13"},  // read as bit 3 before
      {"T@2@0@0@-1@7@0@0", "last byte -1"},
      {"T@2@0@0@0@7@0@256", "format 256"},  // a byte would hold 0
  };
  for (const Case& c : cases) {
    Buffer add(c.text);
    EXPECT_EQ(PBCORE_AddModuleTag(1, INPUT_TAG, &add.text), -1) << c.text;
    EXPECT_TRUE(Contains(itest::LastErrorText(), c.reason)) << c.text << ": " << itest::LastErrorText();
    Buffer edit(c.text);
    EXPECT_EQ(PBCORE_GetSetTagProperty(INPUT_TAG, 1, PBCORE_PROPERTY_SET, &edit.text), -1) << c.text;
  }
  Buffer b;
  EXPECT_EQ(PBCORE_GetFirstTag(1, INPUT_TAG, &b.text), 1);
  EXPECT_EQ(b.Str(), "Kept@2@0@0@0@7@0@0");
  // The ends of the fields are read, and then the tag must lie in its module
  // (two input bytes): byte 214748363 does not.
  Buffer edge("Edge@15@214748363@7@214748363@7@0@3");
  EXPECT_EQ(PBCORE_GetSetTagProperty(INPUT_TAG, 1, PBCORE_PROPERTY_SET, &edge.text), -1);
  EXPECT_TRUE(Contains(itest::LastErrorText(), "outside the module's 2 input bytes")) << itest::LastErrorText();
  edge.Set("Edge@15@0@0@1@7@0@3");
  ASSERT_EQ(PBCORE_GetSetTagProperty(INPUT_TAG, 1, PBCORE_PROPERTY_SET, &edge.text), 1);
  ASSERT_EQ(PBCORE_GetSetTagProperty(INPUT_TAG, 1, PBCORE_PROPERTY_GET, &b.text), 1);
  EXPECT_EQ(b.Str(), "Edge@15@0@0@1@7@0@3");
}

TEST_F(ReferenceCalls, ParameterBytesPastAByteAreRefused) {
  AddMaster(1);
  AddSlave(3, "ZEP0B10.GSD");
  Buffer before;
  ASSERT_GT(PBCORE_GetModuleUserPrmData(0, &before.text), 0);
  for (const char* text : {"0@300", "0@-1", "4294967296@0"}) {  // low bits 44, 255, 0
    Buffer set(text);
    EXPECT_EQ(PBCORE_SetModuleUserPrmData(0, &set.text), -1) << text;
    EXPECT_TRUE(Contains(itest::LastErrorText(), "is outside 0..255")) << itest::LastErrorText();
    Buffer after;
    ASSERT_GT(PBCORE_GetModuleUserPrmData(0, &after.text), 0);
    EXPECT_EQ(after.Str(), before.Str()) << text;
  }
}

// ZEP0B12.GSD: one alarm of each type only (no sequence mode), the diagnostic
// alarm and nothing else; TSTDPV1.GSD: up to eight alarms in sequence, no type
// mode, the diagnostic alarm required, the process alarm, the extra alarm SAP
// and the DP-V1 check mode.
TEST_F(ReferenceCalls, Dpv1SettingsTheGsdFileDoesNotAllowAreRefused) {
  AddMaster(1);
  struct Case {
    const char* file;
    const char* set;
    const char* reason;  // nullptr: taken
  };
  const Case cases[] = {
      {"ZEP0B12.GSD", "7@1@1@1@1@1@1@1@1", "alarm mode 7 is outside 0..0"},
      {"ZEP0B12.GSD", "1@0@0@0@0@0@0@0@0", "alarm mode 1 is outside 0..0"},
      {"ZEP0B12.GSD", "0@1@1@0@0@0@0@0@0", "process alarm is not supported"},
      {"ZEP0B12.GSD", "0@0@0@1@0@0@0@0@0", "pull/plug alarm is not supported"},
      {"ZEP0B12.GSD", "0@0@0@0@0@0@1@0@0", "manufacturer-specific alarm is not supported"},
      {"ZEP0B12.GSD", "0@0@0@0@0@0@0@1@0", "extra alarm SAP is not supported"},
      {"ZEP0B12.GSD", "0@0@0@0@0@0@0@0@1", "check mode is not supported"},
      {"ZEP0B12.GSD", "8@0@0@0@0@0@0@0@0", "alarm mode 8 is outside 0..7"},
      {"ZEP0B12.GSD", "0x@0@0@0@0@0@0@0@0", "alarm mode \"0x\" is not a whole number"},
      {"ZEP0B12.GSD", "0@1@0@0@0@0@0@0@0", nullptr},
      {"ZEP0B12.GSD", "0@0@0@0@0@0@0@0@0", nullptr},
      {"TSTDPV1.GSD", "0@1@0@0@0@0@0@0@0", "alarm mode 0 is outside 1..3"},  // no type mode
      {"TSTDPV1.GSD", "4@1@0@0@0@0@0@0@0", "alarm mode 4 is outside 1..3"},  // 12 alarms, the file allows 8
      {"TSTDPV1.GSD", "1@0@0@0@0@0@0@0@0", "diagnostic alarm is required"},
      {"TSTDPV1.GSD", "1@1@0@0@1@0@0@0@0", "status alarm is not supported"},
      {"TSTDPV1.GSD", "3@1@1@0@0@0@0@1@1", nullptr},
      {"TSTDPV1.GSD", "1@1@0@0@0@0@0@0@0", nullptr},
  };
  int32_t address = 10;
  for (const Case& c : cases) {
    AddSlave(++address, c.file);
    ReadSlaveParameters();  // the slave holds what its file allows
    const std::string before = GetSlave(SLAVE_DPV1_DATA);
    const int32_t result = SetSlave(SLAVE_DPV1_DATA, c.set);
    if (c.reason != nullptr) {
      EXPECT_EQ(result, -1) << c.file << " " << c.set;
      EXPECT_TRUE(Contains(itest::LastErrorText(), c.reason)) << c.set << ": " << itest::LastErrorText();
      EXPECT_EQ(GetSlave(SLAVE_DPV1_DATA), before) << c.file << " " << c.set;
      continue;
    }
    ASSERT_EQ(result, 1) << c.file << " " << c.set << ": " << itest::LastErrorText();
    EXPECT_EQ(GetSlave(SLAVE_DPV1_DATA), c.set);
    // What was taken is what the file allows: reading the parameter bytes
    // keeps it.
    ReadSlaveParameters();
    EXPECT_EQ(GetSlave(SLAVE_DPV1_DATA), c.set) << c.file;
  }
  // A new slave holds its switches in line with its parameter bytes and its
  // file from the start (alarm mode 1, the required alarm on, the check mode
  // its file names), and what it holds is taken back as it is.
  AddSlave(40, "TSTDPV1.GSD");
  const std::string held = GetSlave(SLAVE_DPV1_DATA);
  ASSERT_EQ(held, "1@1@0@0@0@0@0@0@1");
  ReadSlaveParameters();
  EXPECT_EQ(GetSlave(SLAVE_DPV1_DATA), held);  // reading the bytes changes nothing
  EXPECT_EQ(SetSlave(SLAVE_DPV1_DATA, held), 1);
  EXPECT_EQ(SetSlave(SLAVE_DPV1_DATA, "2@1@1@0@0@0@0@0@1"), 1);
  EXPECT_EQ(SetSlave(SLAVE_DPV1_DATA, "0@1@1@0@0@0@0@0@1"), -1);  // the file allows modes 1..3
}

// Mode 0 answers the 32 bits of the master record's checksum, negative or not;
// it fails only as the reference says, with its reason. The record is the
// download's but for the minimum slave interval, which InitMaster makes at
// least 1: the checksums differ for a master without stations (0 in the
// download), and agree once a station's file asks for 1.
TEST_F(ReferenceCalls, InitMasterModeZeroAnswersTheChecksumWhateverItsSign) {
  EXPECT_EQ(PBCORE_InitMaster(0, 6, -1), -1);  // no master in the current master system
  EXPECT_EQ(itest::LastErrorText(), "no Master");
  // Masters at several stations give checksums of both signs; each answer is
  // the checksum itself, the same at every call.
  int negative = 0;
  for (int32_t station = 1; station <= 16; ++station) {
    AddMaster(station);
    const int32_t alone = PBCORE_InitMaster(0, station, -1);
    pb::DownloadDatabase database;
    ASSERT_EQ(pb::BuildDownloadDatabase(pb::GetEngine(), database), 1);
    EXPECT_NE(static_cast<uint32_t>(alone), pb::Crc32(database.masterRecord)) << station;
    EXPECT_EQ(PBCORE_InitMaster(0, station, -1), alone) << station;
    AddSlave(100, "ZEP0B10.GSD");  // its file asks for a minimum slave interval of 1
    const int32_t answer = PBCORE_InitMaster(0, station, -1);
    ASSERT_EQ(pb::BuildDownloadDatabase(pb::GetEngine(), database), 1);
    EXPECT_EQ(static_cast<uint32_t>(answer), pb::Crc32(database.masterRecord)) << station;
    EXPECT_EQ(PBCORE_InitMaster(0, station, -1), answer) << station;
    negative += answer < 0 ? 1 : 0;
    ASSERT_EQ(PBCORE_RemMaster(1), 1);
  }
  EXPECT_GT(negative, 0);
}

TEST_F(ReferenceCalls, AnswersThatAreNotAPlainOne) {
  AddMaster(1);
  // AddSlave answers the slave's GSD file name, not its name.
  EXPECT_EQ(AddSlave(5, "TSTDPV1.GSD"), "TSTDPV1.GSD");
  // GetModuleCfgData answers the number of bytes (of the station's one module).
  ASSERT_EQ(PBCORE_GetSlaveModuleCnt(), 1);
  Buffer cfg;
  EXPECT_EQ(PBCORE_GetModuleCfgData(1, &cfg.text), 2);
  EXPECT_EQ(cfg.Str(), "017@033");

  // GetPathSelection: 1 when a path was chosen, 0 when the path is open
  // already or the master's stored path is opened again.
  struct PathCase {
    bool closeFirst;
    int32_t result;
  };
  for (const PathCase& c : {PathCase{false, 1}, PathCase{false, 0}, PathCase{true, 0}}) {
    if (c.closeFirst) {
      ASSERT_EQ(PBCORE_EndInit(), 1);
    }
    Buffer version("1.0.0");
    EXPECT_EQ(PBCORE_GetPathSelection(1, &version.text), c.result) << c.closeFirst;
  }
}

// A load that fails answers its reason in the buffer, as the reference says
// of a load, and leaves it for GetExtErrorInfo; the project stays as it was.
TEST_F(ReferenceCalls, ALoadThatFailsAnswersItsReasonInTheBuffer) {
  AddMaster(1);
  auto write = [this](const std::string& name, const std::string& content) {
    const std::filesystem::path path = folder / name;
    std::FILE* f = std::fopen(path.c_str(), "w");
    EXPECT_NE(f, nullptr);
    if (f != nullptr) {
      std::fputs(content.c_str(), f);
      std::fclose(f);
    }
    return path.string();
  };
  struct Case {
    std::string path;
    const char* reason;
  };
  const Case cases[] = {
      {(folder / "missing.xml").string(), "cannot open project file"},
      {write("notes.xml", "not a project <"), "is not well-formed XML"},
      {write("two.xml", "<ZEP_PROFIBUS_CONFIGURATION/><ZEP_PROFIBUS_CONFIGURATION/>"), "no project file: "},
      {write("other.xml", "<Something/>"), "no project file: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Buffer load(c.path);
    EXPECT_EQ(PBCORE_LoadXML(&load.text), -1);
    const std::string why = itest::LastErrorText();
    EXPECT_TRUE(Contains(why, c.reason)) << why;
    EXPECT_TRUE(Contains(why, c.path)) << why;
    EXPECT_EQ(load.Str(), why);
    EXPECT_EQ(GetMaster(PBMASTER_NAME), "M");
  }
}

}  // namespace
