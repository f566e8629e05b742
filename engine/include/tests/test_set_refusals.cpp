// Every value a set call cannot take is refused: -1 (or the call's own code),
// a reason of its own that names the value as it was given, and nothing
// stored, which the saved project file shows byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "SimulatedClient.h"

namespace {

using itest::ReadFile;

using itest::Buffer;

// Twenty digits: past every field, past 64 bits too.
const std::string kTwentyDigits = "99999999999999999999";
// Reasons name at most this many characters of what was given.
constexpr size_t kShown = 40;

std::string Replaced(std::string text, size_t field, const std::string& value) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', start = at + 1))
    fields.push_back(text.substr(start, at - start));
  fields.push_back(text.substr(start));
  fields[field] = value;
  std::string out;
  for (size_t i = 0; i < fields.size(); ++i) out += (i ? "@" : "") + fields[i];
  return out;
}

class SetRefusals : public itest::SimulatedClient {
 protected:
  void SetUp() override {
    const std::string gsd = itest::DemoGsdDir() + "/";
    StartEngine("trellan-set-refusals-",
                {gsd + "ZEPF0A1C.GSD", gsd + "ZEP0B10.GSD", gsd + "ZEP0B11.GSD", gsd + "ZEP0B12.GSD"});
    BuildProject();
    saved = Save();
    ASSERT_FALSE(saved.empty());
  }
  void TearDown() override { StopEngine(); }

  // Two master systems; at 3 the compact IO station with a tag, at 4 the rack
  // with DI 8 in slot 1 and the analog outputs in slot 2, at 5 the DP-V1 drive.
  void BuildProject() {
    for (int32_t pbNo : {1, 2}) {
      Select("ZEPF0A1C.GSD", 1);
      Buffer name("Master");
      ASSERT_EQ(PBCORE_AddMaster(pbNo, pbNo, &name.text), 1);
      Buffer title("Line " + std::to_string(pbNo));
      ASSERT_EQ(PBCORE_GetSetMasterProperty(pbNo, PBTITEL, PBCORE_PROPERTY_SET, &title.text), 1);
    }
    Select("ZEP0B10.GSD", 0);
    Buffer io("IO");
    ASSERT_EQ(PBCORE_AddSlave(1, 3, &io.text), 0);
    Select("ZEP0B11.GSD", 0);
    Buffer rack("Rack");
    ASSERT_EQ(PBCORE_AddSlave(1, 4, &rack.text), 1);
    ASSERT_EQ(PBCORE_AddSlaveModule(2, 1), 2);
    ASSERT_EQ(PBCORE_AddSlaveModule(3, 6), 3);
    Select("ZEP0B12.GSD", 0);
    Buffer drive("Drive");
    ASSERT_EQ(PBCORE_AddSlave(1, 5, &drive.text), 2);
    ASSERT_EQ(PBCORE_AddSlaveModule(1, 1), 1);
    ASSERT_EQ(PBCORE_SetActiveSlave(1, 3), 0);
    ASSERT_EQ(PBCORE_GetSlaveModuleCnt(), 1);
    Buffer lamp("Lamp@1@0@0@0@0@0@0");
    ASSERT_EQ(PBCORE_AddModuleTag(1, INPUT_TAG, &lamp.text), 1);
  }

  std::string Save() {
    Buffer save((folder / "P.xml").string() + "@" + itest::DemoGsdDir() + "@1.0.0");
    EXPECT_EQ(PBCORE_SaveXML(&save.text), 0);
    return ReadFile(save.Str());  // the path written
  }

  // One refused set: its code, a fresh reason naming `shown` (when given), the
  // project as it was saved.
  void ExpectRefused(const std::string& what, const std::function<int32_t()>& call, const std::string& shown,
                     int32_t expected = PBCORE_ERR_GENERAL) {
    pb::GetEngine().error.SetText("stale");
    const int32_t result = call();
    const std::string why = itest::LastErrorText();
    EXPECT_EQ(result, expected) << what;
    EXPECT_NE(why, "stale") << what << ": no reason of its own";
    EXPECT_FALSE(why.empty()) << what;
    if (!shown.empty()) {
      EXPECT_NE(why.find(shown.substr(0, kShown)), std::string::npos) << what << ": " << why;
    }
    EXPECT_TRUE(Save() == saved) << what << ": the project changed";
  }

  // A buffer with room for the text, however long.
  static Buffer Holding(const std::string& text) {
    return Buffer(text, std::max<int32_t>(PBCORE_TEXT_CAPACITY, static_cast<int32_t>(text.size())));
  }
  static int32_t SetMaster(int32_t id, const std::string& value) {
    Buffer b = Holding(value);
    return PBCORE_GetSetMasterProperty(1, id, PBCORE_PROPERTY_SET, &b.text);
  }
  static int32_t SetSlave(int32_t address, int32_t id, const std::string& value) {
    EXPECT_GE(PBCORE_SetActiveSlave(1, address), 0);
    Buffer b = Holding(value);
    return PBCORE_GetSetSlaveProperty(id, PBCORE_PROPERTY_SET, &b.text);
  }
  static std::string GetMaster(int32_t id) {
    Buffer b;
    EXPECT_EQ(PBCORE_GetSetMasterProperty(1, id, PBCORE_PROPERTY_GET, &b.text), 1);
    return b.Str();
  }
  // Selects the IO station's module for the tag calls.
  static void SelectTags() {
    EXPECT_EQ(PBCORE_SetActiveSlave(1, 3), 0);
    EXPECT_EQ(PBCORE_GetSlaveModuleCnt(), 1);
    Buffer b;
    EXPECT_GE(PBCORE_GetFirstTag(1, INPUT_TAG, &b.text), 1);
  }

  std::string saved;
};

// A value a field cannot take, and what of it its reason names.
struct Refused {
  std::string value;
  std::string shown;
  Refused(const char* v) : value(v), shown(v) {}             // NOLINT: a plain value names itself
  Refused(std::string v) : value(v), shown(std::move(v)) {}  // NOLINT
  Refused(std::string v, std::string s) : value(std::move(v)), shown(std::move(s)) {}
};

// A number field's texts it cannot take: empty, letters, trailing letters, a
// negative number, one past its range, twenty digits.
std::vector<Refused> NumberValues(const std::string& valid, const std::string& negative, const std::string& past) {
  return {"", "abc", valid + "x", negative, past, kTwentyDigits};
}

TEST_F(SetRefusals, EveryNumberFieldOfTheSetCallsRefusesWhatItCannotTake) {
  const std::string busParameters = GetMaster(PBMASTER_BUSPAR);
  const auto buspar = [&](size_t field, const std::string& value) {
    return Refused(Replaced(busParameters, field, value), value);
  };
  struct Field {
    const char* name;
    std::function<int32_t(const std::string&)> set;
    std::vector<Refused> values;
  };
  const auto master = [](int32_t id) { return [id](const std::string& v) { return SetMaster(id, v); }; };
  const auto slave = [](int32_t address, int32_t id) {
    return [address, id](const std::string& v) { return SetSlave(address, id, v); };
  };
  const std::vector<Refused> flags = {"", "abc", "1x", "-1", "2", "7", "no", kTwentyDigits};
  const std::vector<Refused> groups = {"",
                                       "abc",
                                       {"1@x@1", "\"x\""},
                                       "1x",
                                       "-1",
                                       "2",
                                       {"0@0@0@0@0@0@0@0@1", "9 fields"},
                                       {kTwentyDigits + "@0", kTwentyDigits}};
  const auto dpv1 = [](const std::string& value, const std::string& shown) { return Refused(value, shown); };
  const std::vector<Field> fields = {
      {"baud rate", master(PBMASTER_BAUD), {"", "abc", "6x", "-3", "12", "5", kTwentyDigits}},
      {"profile", master(PBMASTER_PROFILE), NumberValues("0", "-3", "9")},
      {"sync groups", master(PBMASTER_GROUP_SYNC), groups},
      {"freeze groups", master(PBMASTER_GROUP_FREEZE), groups},
      {"bus parameters",
       master(PBMASTER_BUSPAR),
       {"", buspar(0, "abc"), buspar(0, "300x"), buspar(3, "-3"), buspar(0, "65536"), buspar(9, kTwentyDigits),
        buspar(9, "99999999999999999999999")}},
      {"repeater", master(REPEATER), NumberValues("1", "-3", "65536")},
      {"input offset", master(PBMASTER_DPR_OFFSET_INPUT), NumberValues("0", "-3", "2147483647")},
      {"output offset", master(PBMASTER_DPR_OFFSET_OUTPUT), NumberValues("0", "-3", "2147483647")},
      {"hot standby", master(PBMASTER_HOT_STANDBY), flags},
      {"switch-over time",
       master(PBMASTER_HSBY_SWITCHOVERTIME),
       {"", "abc", "100x", "-2147483649", "2147483648", kTwentyDigits, {"100@-1", "-1"}, {"100@2x", "2x"}}},
      {"reserved", master(PBMASTER_RESERVED), {{"abc", "reserved"}, {"1", "reserved"}}},
      {"addressing mode", master(PBMASTER_DPR_ADDRESSING_MODE), {{"1", "GSD file"}}},
      {"storage format", master(PBMASTER_DPR_STORAGE_FORMAT), {{"1", "GSD file"}}},
      {"input length", master(PBMASTER_DPR_LENGTH_INPUT), {{"1", "GSD file"}}},
      {"output length", master(PBMASTER_DPR_LENGTH_OUTPUT), {{"1", "GSD file"}}},
      {"master property 18", master(18), {{"1", "18"}}},
      {"activation", slave(4, SLAVE_ACTIVATE), flags},
      {"watchdog", slave(4, SLAVE_WDOGBIT), {"", "abc", "1x", "-1", "2", "256", kTwentyDigits}},
      {"DP-V1 activation", slave(5, SLAVE_DPV1_ACTIVATE), flags},
      {"slave groups", slave(4, SLAVE_GROUP_IDENT), groups},
      {"DP-V1 data",
       slave(5, SLAVE_DPV1_DATA),
       {"", dpv1("3x@0@0@0@0@0@0@0@0", "3x"), dpv1("-1@0@0@0@0@0@0@0@0", "-1"), dpv1("8@0@0@0@0@0@0@0@0", "8"),
        dpv1("0@abc@0@0@0@0@0@0@0", "abc"), dpv1("0@2@0@0@0@0@0@0@0", "\"2\""),
        dpv1(kTwentyDigits + "@0@0@0@0@0@0@0@0", kTwentyDigits), dpv1("0@0@0@0@0@0@0@0@0@0", "10 fields")}},
      {"GSD file", slave(4, SLAVE_GSDFILENAME), {{"ZEP0B10.GSD", "fixed"}}},
      {"diagnosis update delay", slave(4, SLAVE_DIAG_UPDATE_DELAY), {{"5", "GSD file"}}},
      {"slave property 9", slave(4, 9), {{"1", "9"}}},
  };
  for (const Field& field : fields)
    for (const Refused& r : field.values)
      ExpectRefused(
          std::string(field.name) + " \"" + r.value + "\"", [&] { return field.set(r.value); }, r.shown);

  // The reason names a long number as it was typed, not as 64 bits hold it.
  SetMaster(PBMASTER_BUSPAR, Replaced(busParameters, 9, "99999999999999999999999"));
  EXPECT_NE(itest::LastErrorText().find("Ttr 99999999999999999999999 is outside 0..2147483647"), std::string::npos)
      << itest::LastErrorText();
  // What a GET answers, set back, is taken.
  EXPECT_EQ(SetMaster(PBMASTER_BUSPAR, busParameters), 1);
  EXPECT_EQ(SetMaster(PBMASTER_RESERVED, ""), 1);
}

TEST_F(SetRefusals, TextsPastTheBoundAreRefusedAndTextsAtItTaken) {
  const std::string longest(PBCORE_TEXT_BOUND, 'x');
  const std::string past(PBCORE_TEXT_BOUND + 1, 'x');
  const std::string pastTag = past + "@1@0@1@0@1@0@0";
  const std::vector<std::pair<std::string, std::function<int32_t(const std::string&)>>> texts = {
      {"master name", [](const std::string& v) { return SetMaster(PBMASTER_NAME, v); }},
      {"master comment", [](const std::string& v) { return SetMaster(PBMASTER_COMMENT, v); }},
      {"bus title", [](const std::string& v) { return SetMaster(PBTITEL, v); }},
      {"slave name", [](const std::string& v) { return SetSlave(4, SLAVE_NAME, v); }},
      {"slave comment", [](const std::string& v) { return SetSlave(4, SLAVE_COMMENT, v); }},
      {"AddMaster's name",
       [](const std::string& v) {
         Select("ZEPF0A1C.GSD", 1);
         Buffer b(v, PBCORE_TEXT_BOUND + 8);
         return PBCORE_AddMaster(3, 3, &b.text);
       }},
      {"AddSlave's name",
       [](const std::string& v) {
         Select("ZEP0B11.GSD", 0);
         Buffer b(v, PBCORE_TEXT_BOUND + 8);
         return PBCORE_AddSlave(1, 9, &b.text);
       }},
  };
  for (const auto& [what, set] : texts)
    ExpectRefused(
        what, [&] { return set(past); }, "longer than 8192");
  SelectTags();
  ExpectRefused(
      "tag name",
      [&] {
        Buffer b(pastTag, PBCORE_TEXT_BOUND + 32);
        return PBCORE_AddModuleTag(1, INPUT_TAG, &b.text);
      },
      "longer than 8192");
  // The master module is sent its name: an empty one is refused as AddMaster refuses it (a save
  // would find no name for the download database).
  ExpectRefused(
      "empty master name", [] { return SetMaster(PBMASTER_NAME, ""); }, "the master name is empty");
  // A text at the bound is taken whole.
  EXPECT_EQ(SetSlave(4, SLAVE_COMMENT, longest), 1);
  Buffer b;
  ASSERT_EQ(PBCORE_GetSetSlaveProperty(SLAVE_COMMENT, PBCORE_PROPERTY_GET, &b.text), 1);
  EXPECT_EQ(b.Str(), longest);
  EXPECT_EQ(PBCORE_GetWholeAnswer(&b.text), 0);  // it fitted
}

TEST_F(SetRefusals, TagsThatDoNotFitTheirModuleOrTextAreRefused) {
  // The IO station's module has two input bytes.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "a tag needs a name"},
      {"@1@0@0@0@0@0@0", "a tag needs a name"},
      {"Lamp2", "has 1 fields"},
      {"Lamp2@x@0@0@0@0@0@0", "\"x\""},
      {"Lamp2@1x@0@0@0@0@0@0", "\"1x\""},
      {"Lamp2@1@-1@0@0@0@0@0", "-1"},
      {"Lamp2@16@0@0@0@0@0@0", "16"},
      {"Lamp2@1@0@8@0@8@0@0", "8"},
      {"Lamp2@1@" + kTwentyDigits + "@0@0@0@0@0", kTwentyDigits},
      {"Lamp2@15@0@0@1@7@0@4", "4"},
      {"Lamp,1@1@0@0@0@0@0@0", "Lamp,1"},
      {"Lamp;1@1@0@0@0@0@0@0", "Lamp;1"},
      {"Lamp2@1@1@7@0@0@0@0", "1.7..0.0"},
      {"Lamp2@1@0@0@1@7@0@0", "0.0..1.7"},
      {"Lamp2@2@5@0@6@7@0@0", "5.0..6.7"},
      {"Lamp2@15@1@0@2@7@0@0", "1.0..2.7"},
      // Field 7 holds 0; a ninth field marks an array, a tenth counts its
      // elements, and nothing follows them.
      {"Lamp2@1@0@0@0@0@x@0", "tag field 7 \"x\""},
      {"Lamp2@1@0@0@0@0@7@0", "tag field 7 \"7\""},
      {"Lamp2@1@0@0@0@0@0@0@2", "tag field 9 (array) \"2\""},
      {"Lamp2@1@0@0@0@0@0@0@yes", "tag field 9 (array) \"yes\""},
      {"Lamp2@1@0@0@0@0@0@0@1@x", "tag field 10 (array size) \"x\""},
      {"Lamp2@1@0@0@0@0@0@0@1@-1", "tag field 10 (array size) -1"},
      {"Lamp2@1@0@0@0@0@0@0@1@1@1", "has 11 fields"},
      // Without the ninth field a tag holds its type's width: four bits are
      // no BOOL (marked as an array they are, below).
      {"Flags@1@1@4@1@7@0@0", "a BOOL tag holds 1 bit, not 4 (tag 1.4..1.7)"},
  };
  for (const auto& [text, shown] : cases) {
    SelectTags();
    ExpectRefused(
        "add \"" + text + "\"",
        [&] {
          Buffer b(text);
          return PBCORE_AddModuleTag(1, INPUT_TAG, &b.text);
        },
        shown);
    SelectTags();
    ExpectRefused(
        "set \"" + text + "\"",
        [&] {
          Buffer b(text);
          return PBCORE_GetSetTagProperty(INPUT_TAG, 1, PBCORE_PROPERTY_SET, &b.text);
        },
        shown);
  }
  SelectTags();
  ExpectRefused(
      "a used name",
      [] {
        Buffer b("Lamp@1@0@1@0@1@0@0");
        return PBCORE_AddModuleTag(1, INPUT_TAG, &b.text);
      },
      "Lamp", PBCORE_ERR_TAG_EXISTS);

  // What fits is taken: a whole WORD, a nibble of a BYTE, arrays of BOOLs
  // and of BYTEs marked as such, an output tag, a separator-free name with
  // "," fields.
  SelectTags();
  for (const char* text : {"Word@15@0@0@1@7@0@1", "Nibble@2@1@0@1@3@0@0", "Flags@1@1@4@1@7@0@0@1@4@",
                           "Bytes@2@0@0@1@7@0@0@1@2@", "Out,1,0,0,0,0,0,0"}) {
    Buffer b(text);
    EXPECT_EQ(PBCORE_AddModuleTag(1, text[0] == 'O' ? OUTPUT_TAG : INPUT_TAG, &b.text), 1) << text;
  }
  // Each array, set back as its GET answers it (no mark), keeps its bits.
  for (const auto& [number, text] : {std::pair{4, "Flags@1@1@4@1@7@0@0"}, std::pair{5, "Bytes@2@0@0@1@7@0@0"}}) {
    SelectTags();
    Buffer b;
    ASSERT_EQ(PBCORE_GetSetTagProperty(INPUT_TAG, number, PBCORE_PROPERTY_GET, &b.text), 1);
    EXPECT_EQ(b.Str(), text);
    EXPECT_EQ(PBCORE_GetSetTagProperty(INPUT_TAG, number, PBCORE_PROPERTY_SET, &b.text), 1) << itest::LastErrorText();
  }
}

TEST_F(SetRefusals, AddressesAndPositionsOutsideTheirRangeAreRefused) {
  const auto name = [](const std::string& n) { return Buffer(n); };
  for (int32_t address : {-32, -31, -1, 127, 200, 263, std::numeric_limits<int32_t>::max()}) {
    const std::string shown = std::to_string(address);
    ExpectRefused(
        "AddMaster at " + shown,
        [&] {
          Select("ZEPF0A1C.GSD", 1);
          Buffer n = name("M3");
          return PBCORE_AddMaster(3, address, &n.text);
        },
        shown);
    ExpectRefused(
        "MoveMaster to " + shown, [&] { return PBCORE_MoveMaster(1, address); }, shown);
    ExpectRefused(
        "AddSlave at " + shown,
        [&] {
          Select("ZEP0B11.GSD", 0);
          Buffer n = name("S");
          return PBCORE_AddSlave(1, address, &n.text);
        },
        shown);
    ExpectRefused(
        "MoveSlave to " + shown,
        [&] {
          EXPECT_EQ(PBCORE_SetActiveSlave(1, 4), 1);
          return PBCORE_MoveSlave(1, address);
        },
        shown);
    ExpectRefused(
        "PasteSlave at " + shown,
        [&] {
          EXPECT_EQ(PBCORE_SetActiveSlave(1, 4), 1);
          EXPECT_EQ(PBCORE_CopySlave(), 1);
          Buffer b;
          return PBCORE_PasteSlave(1, address, &b.text);
        },
        shown);
  }
  // Taken addresses say by whom.
  ExpectRefused(
      "AddSlave at 4",
      [&] {
        Select("ZEP0B11.GSD", 0);
        Buffer n("S");
        return PBCORE_AddSlave(1, 4, &n.text);
      },
      "Rack", PBCORE_ERR_ADDRESS_USED);
  for (int32_t hsa : {-1, 256, 300})
    ExpectRefused(
        "SetMasterHSA " + std::to_string(hsa), [&] { return PBCORE_SetMasterHSA(hsa); }, std::to_string(hsa));
  ExpectRefused(
      "title of master system 2", [] { return SetMaster(PBTITEL, "Line 2"); }, "Line 2", PBCORE_ERR_TITLE_USED);

  // The module memory: an operation the engine does not know; an address
  // outside the area is answered with a free one and changes nothing.
  ExpectRefused(
      "memory operation 7",
      [] {
        EXPECT_EQ(PBCORE_SetActiveSlave(1, 4), 1);
        int32_t address = 0;
        return PBCORE_GetSetModuleDPRBase(2, 7, &address);
      },
      "7");
  ExpectRefused(
      "start address -5",
      [] {
        EXPECT_EQ(PBCORE_SetActiveSlave(1, 4), 1);
        int32_t address = -5;
        return PBCORE_GetSetModuleDPRBase(2, INPUT_DPR_SET, &address);
      },
      "-5", PBCORE_ERR_DPR_ADDRESS_TAKEN);
}

// A station holds the modules its GSD file offers slots for: the compact IO
// station one, the rack from its Modul_Offset 1 eight (slots 1..8, positions
// 2..9). Every route that would put one elsewhere is refused.
TEST_F(SetRefusals, ModulesOutsideTheSlotsOfTheirStationAreRefused) {
  const auto onSlave = [](int32_t address, const std::function<int32_t()>& call) {
    return [address, call] {
      EXPECT_GE(PBCORE_SetActiveSlave(1, address), 0);
      return call();
    };
  };
  const std::pair<std::string, std::function<int32_t()>> refused[] = {
      {"a second module in the compact IO station", onSlave(3, [] { return PBCORE_AddSlaveModule(2, 1); })},
      {"a copy of the IO station's module", onSlave(3, [] { return PBCORE_CopySlaveModule(2, 1); })},
      {"the rack's slot 0", onSlave(4, [] { return PBCORE_AddSlaveModule(1, 1); })},
      {"the rack's slot 9", onSlave(4, [] { return PBCORE_AddSlaveModule(10, 1); })},
      {"a move to the rack's slot 0", onSlave(4, [] { return PBCORE_MoveSlaveModule(1, 2); })},
      {"a copy to the rack's slot 9", onSlave(4, [] { return PBCORE_CopySlaveModule(10, 2); })},
  };
  for (const auto& [what, call] : refused) ExpectRefused(what, call, "slot", PBCORE_ERR_MODULE_LIMITS);

  // Slots 3 to 8 filled, the rack holds eight: a ninth is refused wherever it goes.
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 4), 1);
  for (int32_t position = 4; position <= 9; ++position) ASSERT_EQ(PBCORE_AddSlaveModule(position, 1), position);
  saved = Save();
  ExpectRefused("a ninth module in front of the first", onSlave(4, [] { return PBCORE_AddSlaveModule(2, 1); }),
                "takes at most 8 modules", PBCORE_ERR_MODULE_LIMITS);
  ExpectRefused("a ninth module as a copy", onSlave(4, [] { return PBCORE_CopySlaveModule(5, 2); }),
                "takes at most 8 modules", PBCORE_ERR_MODULE_LIMITS);
}

TEST_F(SetRefusals, ParameterValuesOutsideTheirRangeOrListAreRefused) {
  // Selects parameter n of a module (0: the slave itself) of a station.
  const auto select = [](int32_t address, int32_t moduleNo, int32_t n) {
    EXPECT_GE(PBCORE_SetActiveSlave(1, address), 0);
    Buffer b;
    EXPECT_GT(PBCORE_GetFirstUserPrmDataRefText(moduleNo, &b.text), 0);
    EXPECT_GE(PBCORE_GetUserPrmDataStructureDef(n, &b.text), 0);
  };
  struct Case {
    int32_t address, moduleNo, n;
    double value;
    const char* shown;
  };
  const Case cases[] = {
      {4, 3, 3, 40000, "40000"},  // "Substitute value" Unsigned16 0-32767 of the analog outputs
      {4, 3, 3, 70000, "70000"},  // past the type's 16 bits as well
      {4, 3, 1, 7, "7"},          // a measuring range of texts 0..3
      {5, 0, 3, 1255, "1255"},    // "Bus failure time" Unsigned8 1-255
      {5, 0, 3, 0, "0"},
      {5, 0, 3, -1.5, "-1.5"},
      {5, 0, 3, 3.9, "3.9"},
      {5, 0, 2, 77, "77"},  // texts 0..2
      {5, 0, 3, std::nan(""), "nan"},
  };
  for (const Case& c : cases)
    ExpectRefused(
        std::string("parameter value ") + c.shown,
        [&] {
          select(c.address, c.moduleNo, c.n);
          return PBCORE_SetUserPrmDataStructureValue(c.value);
        },
        c.shown);
  // The parameter bytes themselves: each a whole byte, the slave within its limit.
  for (const std::string& bytes :
       std::vector<std::string>{"001@abc", "001@2x", "001@-1", "001@256", "001@" + kTwentyDigits})
    ExpectRefused(
        "parameter bytes " + bytes,
        [&] {
          EXPECT_EQ(PBCORE_SetActiveSlave(1, 4), 1);
          Buffer b(bytes);
          return PBCORE_SetModuleUserPrmData(3, &b.text);
        },
        bytes.substr(4));
  std::string tooMany;
  for (int i = 0; i < 20; ++i) tooMany += "000@";
  ExpectRefused(
      "twenty parameter bytes",
      [&] {
        EXPECT_EQ(PBCORE_SetActiveSlave(1, 4), 1);
        Buffer b(tooMany);
        return PBCORE_SetModuleUserPrmData(3, &b.text);
      },
      "more than the 12 that the GSD file ZEP0B11.GSD allows", PBCORE_ERR_USER_PRM_TOO_LONG);
  // A value inside is taken.
  select(5, 0, 3);
  EXPECT_EQ(PBCORE_SetUserPrmDataStructureValue(255), 1);
}

TEST_F(SetRefusals, Dpv1SlotIndexAndLengthOutsideTheirBytesAreRefusedBeforeAnyMail) {
  const std::vector<std::array<int32_t, 3>> cases = {{1, 1, 260}, {257, 1, 4}, {1, 257, 4}, {-255, 1, 4},
                                                     {1, 1, -4},  {1, -1, 4},  {256, 1, 4}};
  for (const auto& [slot, index, length] : cases) {
    const std::string what = std::to_string(slot) + "/" + std::to_string(index) + "/" + std::to_string(length);
    const std::string shown = slot < 0 || slot > 255     ? std::to_string(slot)
                              : index < 0 || index > 255 ? std::to_string(index)
                                                         : std::to_string(length);
    ExpectRefused(
        "read " + what,
        [&] {
          Buffer b;
          return PBCORE_DPV1ReadData(5, slot, index, length, &b.text);
        },
        shown);
    ExpectRefused(
        "write " + what,
        [&] {
          Buffer b("0x01");
          return PBCORE_DPV1WriteData(5, slot, index, length, &b.text);
        },
        shown);
  }
}

}  // namespace
