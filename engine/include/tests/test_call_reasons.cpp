// What a call takes and what it says when it refuses: the save text's
// program version and remember flag are held to what they are, and the
// process-data write and the slave diagnosis name the value, the station or
// the module they refuse.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "SimulatedClient.h"

namespace {

using itest::ReadFile;

using itest::Buffer;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class CallReasons : public itest::SimulatedClient {
 protected:
  void SetUp() override {
    const std::string gsd = itest::DemoGsdDir() + "/";
    StartEngine("trellan-call-reasons-", {gsd + "ZEPF0A1C.GSD", gsd + "ZEP0B10.GSD"});
    Select("ZEPF0A1C.GSD", 1);
    Buffer name("Master");
    ASSERT_EQ(PBCORE_AddMaster(1, 1, &name.text), 1);
    Select("ZEP0B10.GSD", 0);
    Buffer io("IO");
    ASSERT_EQ(PBCORE_AddSlave(1, 3, &io.text), 0);  // one module: 2 input and 2 output bytes
  }
  void TearDown() override { StopEngine(); }

  // The failure's code and reason, the reason stale-free.
  template <class Call>
  static std::pair<int32_t, std::string> Refusal(Call call) {
    pb::GetEngine().error.SetText("stale");
    const int32_t result = call();
    return {result, itest::LastErrorText()};
  }
};

// The program writes its version as major.minor.revision and the remember
// flag as 0 or 1; a text that is neither is refused with its reason before
// anything is written, where it was read as a number's leading digits
// before ("1x" remembered, "x" did not) and any text went into the file.
TEST_F(CallReasons, TheSaveTakesAVersionAndARememberFlagOrRefusesThem) {
  struct Case {
    std::string fields;      // after project path and GSD folder
    bool saved;              // else refused with -1
    const char* version;     // the GUIVersion written, nullptr: none
    bool remembered;         // the change test answers 0 afterwards
    std::string reasonPart;  // of a refusal
  };
  const Case cases[] = {
      {"", true, nullptr, true, ""},
      {"@1.2.3", true, "1.2.3", true, ""},
      {"@0.0.0@1", true, "0.0.0", true, ""},
      {"@65535.10.9@0", true, "65535.10.9", false, ""},
      // An empty version field is no version, as a missing one: it lets a
      // client give the flag alone.
      {"@", true, nullptr, true, ""},
      {"@@0", true, nullptr, false, ""},
      {"@1.2", false, nullptr, false, "program version \"1.2\" is no version"},
      {"@1.2.3.4", false, nullptr, false, "\"1.2.3.4\""},
      {"@x", false, nullptr, false, "\"x\""},
      {"@1.02.3", false, nullptr, false, "\"1.02.3\""},
      {"@65536.0.0", false, nullptr, false, "\"65536.0.0\""},
      {"@-1.0.0", false, nullptr, false, "\"-1.0.0\""},
      {"@1.0.0 ", false, nullptr, false, "\"1.0.0 \""},
      {"@1..0", false, nullptr, false, "\"1..0\""},
      {"@<GUIVersion/>", false, nullptr, false, "\"<GUIVersion/>\""},
      {"@" + std::string(60, '7'), false, nullptr, false, "\"" + std::string(40, '7') + "...\""},
      {"@1.0.0@x", false, nullptr, false, "remember flag \"x\" is neither 0 nor 1"},
      {"@1.0.0@a/b", false, nullptr, false, "\"a/b\""},
      {"@1.0.0@1x", false, nullptr, false, "\"1x\""},
      {"@1.0.0@2", false, nullptr, false, "\"2\""},
      {"@1.0.0@-1", false, nullptr, false, "\"-1\""},
      {"@1.0.0@01", false, nullptr, false, "\"01\""},
      {"@1.0.0@ 1", false, nullptr, false, "\" 1\""},
      {"@1.0.0@", false, nullptr, false, "remember flag \"\""},
      {"@1.0.0@1@extra", false, nullptr, false, "four at most"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("fields \"" + c.fields + "\"");
    // A change first, so that the change test tells a remembered save.
    Buffer comment("change " + std::to_string(++n));
    ASSERT_EQ(PBCORE_GetSetMasterProperty(1, PBMASTER_COMMENT, PBCORE_PROPERTY_SET, &comment.text), 1);
    ASSERT_EQ(PBCORE_Project_Changed(), 1);
    std::filesystem::remove_all(folder / "Fields");
    Buffer save((folder / "Fields.xml").string() + "@" + itest::DemoGsdDir() + c.fields);
    const auto [result, why] = Refusal([&] { return PBCORE_SaveXML(&save.text); });
    const std::filesystem::path file = folder / "Fields" / "Fields.xml";
    if (!c.saved) {
      EXPECT_EQ(result, PBCORE_ERR_GENERAL);
      EXPECT_TRUE(Contains(why, c.reasonPart)) << why;
      EXPECT_FALSE(std::filesystem::exists(file));
      EXPECT_EQ(PBCORE_Project_Changed(), 1);
      continue;
    }
    ASSERT_EQ(result, 0) << why;
    const std::string bytes = ReadFile(file);
    if (c.version != nullptr) {
      EXPECT_TRUE(Contains(bytes, std::string("<GUIVersion Value=\"") + c.version + "\"/>")) << bytes.substr(0, 300);
    } else {
      EXPECT_FALSE(Contains(bytes, "GUIVersion")) << bytes.substr(0, 300);
    }
    EXPECT_EQ(PBCORE_Project_Changed(), c.remembered ? 0 : 1);
  }
}

// A refused write of process data names what it refuses. These are judged
// before the module is asked, so no path is needed to see them.
TEST_F(CallReasons, AProcessDataWriteNamesTheValueStationOrModuleItRefuses) {
  struct Case {
    int32_t station;
    int32_t module;
    int32_t format;
    const char* text;
    int32_t result;
    const char* reason;
  };
  const Case cases[] = {
      {9, 1, PBCORE_VALUE_HEX, "0x01", PBCORE_ERR_NO_ELEMENT, "station 9 is not configured in master system 1"},
      {3, 7, PBCORE_VALUE_HEX, "0x01", PBCORE_ERR_NO_ELEMENT, "station 3 has no module 7 (it has 1)"},
      {3, 1, 6, "0x01", PBCORE_ERR_GENERAL, "value format 6 is unknown (0..5)"},
      {3, 1, PBCORE_VALUE_HEX, "0x01;0x123", PBCORE_ERR_GENERAL,
       "value 2 \"0x123\" is no hexadecimal byte (one or two hex digits, with or without \"0x\")"},
      {3, 1, PBCORE_VALUE_DEC, "300", PBCORE_ERR_GENERAL,
       "value 1 \"300\" is no decimal byte (a whole number -128..255)"},
      {3, 1, PBCORE_VALUE_BIN, "1;102", PBCORE_ERR_GENERAL,
       "value 2 \"102\" is no binary byte (one to eight digits 0 or 1)"},
      {3, 1, PBCORE_VALUE_BOOL, "yes", PBCORE_ERR_GENERAL, "value 1 \"yes\" is neither true nor false"},
      {3, 1, PBCORE_VALUE_REAL, "1.5x", PBCORE_ERR_GENERAL,
       "value 1 \"1.5x\" is no REAL number (a plain number such as 2, -0.5 or 1e3, within the range of a 32-bit "
       "REAL)"},
      {3, 1, PBCORE_VALUE_DEC, " ; ", PBCORE_ERR_GENERAL, "the text holds no value"},
      {3, 1, PBCORE_VALUE_DEC, "1;2;3", PBCORE_ERR_GENERAL,
       "the text holds 3 bytes; module 1 of station 3 has 2 output bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Buffer text(c.text);
    const auto [result, why] =
        Refusal([&] { return PBCORE_SetModuleIOOutStr(c.station, c.module, c.format, &text.text); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(why, std::string("PBCORE_SetModuleIOOutStr: ") + c.reason);
  }
  // A text that passes every check goes on to the module, which needs a path.
  Buffer fine("1;2");
  EXPECT_EQ(PBCORE_SetModuleIOOutStr(3, 1, PBCORE_VALUE_DEC, &fine.text), PBCORE_ERR_NO_PATH);
}

// A tag or address write names what it refuses too, where it answered a bare
// -1: the value as given and what the tag's type takes, an empty text, the
// station, module or tag that is not there, the area the bytes would leave.
TEST_F(CallReasons, ATagOrAddressWriteNamesTheValueItRefuses) {
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 3), 0);
  Buffer word("Speed@15@0@0@1@7@0@0");
  ASSERT_EQ(PBCORE_AddModuleTag(1, 1, &word.text), 1);
  struct TagCase {
    int32_t station, module, tag;
    const char* text;
    int32_t result;
    const char* reason;
  };
  const TagCase tags[] = {
      {3, 1, 1, "65536", PBCORE_ERR_GENERAL,
       "station 3, module 1, output tag 1 \"Speed\": \"65536\" is no WORD value (a whole number 0..65535, \"0x\" "
       "hexadecimal, a leading 0 octal, else decimal)"},
      {3, 1, 1, "-1", PBCORE_ERR_GENERAL,
       "station 3, module 1, output tag 1 \"Speed\": \"-1\" is no WORD value (a whole number 0..65535, \"0x\" "
       "hexadecimal, a leading 0 octal, else decimal)"},
      {3, 1, 1, "", PBCORE_ERR_GENERAL, "the text holds no value (no text is not the value 0)"},
      {3, 1, 2, "1", PBCORE_ERR_GENERAL, "module 1 of station 3 has no output tag 2 (it has 1)"},
      {3, 7, 1, "1", PBCORE_ERR_NO_ELEMENT, "station 3 has no module 7 (it has 1)"},
      {9, 1, 1, "1", PBCORE_ERR_NO_ELEMENT, "station 9 is not configured in master system 1"},
  };
  for (const TagCase& c : tags) {
    SCOPED_TRACE(c.text);
    Buffer text(c.text);
    const auto [result, why] =
        Refusal([&] { return PBCORE_SetTagDPRDataOutput(c.station, c.module, c.tag, &text.text); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(why, std::string("PBCORE_SetTagDPRDataOutput: ") + c.reason);
  }
  Buffer fits("65535");
  EXPECT_EQ(PBCORE_SetTagDPRDataOutput(3, 1, 1, &fits.text), PBCORE_ERR_NO_PATH);
  // A text longer than its STRING tag is refused as a number too large is,
  // in whole bytes; one as long as the tag goes on to the module.
  ASSERT_EQ(PBCORE_SetActiveSlave(1, 3), 0);
  Buffer string("Label@10@0@0@1@7@0@0");
  ASSERT_EQ(PBCORE_AddModuleTag(1, 1, &string.text), 1) << itest::LastErrorText();
  Buffer longer("ABC");
  const auto [result, why] = Refusal([&] { return PBCORE_SetTagDPRDataOutput(3, 1, 2, &longer.text); });
  EXPECT_EQ(result, PBCORE_ERR_GENERAL);
  EXPECT_EQ(why,
            "PBCORE_SetTagDPRDataOutput: station 3, module 1, output tag 2 \"Label\": \"ABC\" does not fit the "
            "tag: it holds 2 bytes, not 3");
  Buffer whole("AB");
  EXPECT_EQ(PBCORE_SetTagDPRDataOutput(3, 1, 2, &whole.text), PBCORE_ERR_NO_PATH);

  struct AddressCase {
    int32_t address, length, format;
    const char* text;
    int32_t result;
    const char* reason;
  };
  const AddressCase addresses[] = {
      {0, 2, PBCORE_VALUE_HEX, "", PBCORE_ERR_GENERAL, "the text holds no value"},
      {0, 2, PBCORE_VALUE_HEX, " ; ", PBCORE_ERR_GENERAL, "the text holds no value"},
      {0, 2, PBCORE_VALUE_DEC, "1;256", PBCORE_ERR_GENERAL,
       "value 2 \"256\" is no decimal byte (a whole number -128..255)"},
      {0, 4, PBCORE_VALUE_REAL, "nan", PBCORE_ERR_GENERAL,
       "value 1 \"nan\" is no REAL number (a plain number such as 2, -0.5 or 1e3, within the range of a 32-bit "
       "REAL)"},
      {0, 2, 9, "1", PBCORE_ERR_GENERAL, "value format 9 is unknown (0..5)"},
      {0, -1, PBCORE_VALUE_HEX, "1", PBCORE_ERR_OUTSIDE_IO_DATA, "length -1 is negative"},
      {-1, 2, PBCORE_VALUE_HEX, "1", PBCORE_ERR_OUTSIDE_IO_DATA,
       "2 bytes at address -1 do not lie inside the output area 0.."},
  };
  for (const AddressCase& c : addresses) {
    SCOPED_TRACE(c.text);
    Buffer text(c.text);
    const auto [result, why] =
        Refusal([&] { return PBCORE_SetDPRAddressData(c.address, c.length, c.format, &text.text); });
    EXPECT_EQ(result, c.result);
    EXPECT_TRUE(why.starts_with(std::string("PBCORE_SetDPRAddressData: ") + c.reason)) << why;
  }
  Buffer real("2 1e3");
  EXPECT_EQ(PBCORE_SetDPRAddressData(0, 8, PBCORE_VALUE_REAL, &real.text), PBCORE_ERR_NO_PATH);
}

TEST_F(CallReasons, TheSlaveDiagnosisNamesTheModeOrStationItRefuses) {
  for (int32_t mode : {3, -1}) {
    int32_t modeState = mode;
    Buffer text("kept");
    const auto [result, why] = Refusal([&] { return PBCORE_GetSlaveDiag(3, &modeState, &text.text); });
    EXPECT_EQ(result, PBCORE_ERR_GENERAL);
    EXPECT_EQ(
        why, "PBCORE_GetSlaveDiag: mode " + std::to_string(mode) + " is unknown (0 detailed, 1 state only, 2 summary)");
    EXPECT_EQ(modeState, mode);
    EXPECT_EQ(text.Str(), "kept");
  }
  int32_t modeState = PBCORE_SLAVE_DIAG_DETAILED;
  Buffer text;
  const auto [result, why] = Refusal([&] { return PBCORE_GetSlaveDiag(9, &modeState, &text.text); });
  EXPECT_EQ(result, PBCORE_ERR_NO_ELEMENT);
  EXPECT_EQ(why, "PBCORE_GetSlaveDiag: station 9 is not configured in master system 1");
}

// InitMaster without an open path: every mode that talks to the module
// refuses with its reason, which names the call that opens the path.
TEST_F(CallReasons, InitMasterWithoutAPathSaysSo) {
  for (const auto& [mode, option] : {std::pair{1, 0}, std::pair{0, 0}, std::pair{1, -1}}) {
    SCOPED_TRACE("InitMaster(" + std::to_string(mode) + ", 1, " + std::to_string(option) + ")");
    const auto [result, why] = Refusal([mode, option] { return PBCORE_InitMaster(mode, 1, option); });
    EXPECT_LT(result, 0);
    EXPECT_NE(why, "stale");
    EXPECT_FALSE(why.empty());
    if (result == PBCORE_ERR_NO_PATH) EXPECT_TRUE(Contains(why, "PBCORE_GetPathSelection(1)")) << why;
  }
}

}  // namespace
