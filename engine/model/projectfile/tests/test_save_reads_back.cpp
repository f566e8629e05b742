// A save writes what the load took: every value element of the file, set to
// the extremes of its width, either is refused by the load or, once loaded,
// saved and loaded again, reads back as the first load took it (the project
// and its marks alike). An element held twice is refused wherever it stands,
// and every change a load makes on the way is a note.
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ProjectFileTestSupport.h"
#include "model/projectfile/ProjectFile.h"

namespace pb::test {
namespace {

// One value element of a file: where it stands and the element it stands in.
struct Field {
  std::string parent;
  std::string name;
  size_t begin = 0;       // the element's "<"
  size_t end = 0;         // after the element and its line break
  size_t valueBegin = 0;  // the Value attribute's text
  size_t valueEnd = 0;
};

// The first value element of each name in each kind of element of a file (a
// master's Name, a slave's, a module's, a tag's are four fields).
std::vector<Field> FieldsOf(const std::string& bytes) {
  std::vector<Field> fields;
  std::set<std::string> seen;
  std::vector<std::string> open;
  for (size_t at = bytes.find('<'); at != std::string::npos; at = bytes.find('<', at + 1)) {
    if (bytes.compare(at, 2, "<?") == 0) continue;
    if (bytes.compare(at, 2, "</") == 0) {
      if (!open.empty()) open.pop_back();
      continue;
    }
    const size_t close = bytes.find('>', at);
    const size_t nameEnd = bytes.find_first_of(" />", at + 1);
    const std::string name = bytes.substr(at + 1, nameEnd - at - 1);
    const bool selfClosing = bytes[close - 1] == '/';
    const size_t value = bytes.find(" Value=\"", at);
    if (value != std::string::npos && value < close && !open.empty() && seen.insert(open.back() + "/" + name).second) {
      Field field{open.back(), name, at, 0, value + 8, bytes.find('"', value + 8)};
      field.end = selfClosing ? close + 1 : bytes.find("</" + name + ">", close) + name.size() + 3;
      if (bytes.compare(field.end, 2, "\r\n") == 0) field.end += 2;
      fields.push_back(field);
    }
    if (!selfClosing) open.push_back(name);
  }
  return fields;
}

// The value a file holds for `element` of master system `busNo`'s master (the
// station's at `address`, when given): its first occurrence there.
std::string SavedValue(const std::string& bytes, int32_t busNo, const std::string& element, int32_t address = -1) {
  const size_t system = bytes.find("<PROFIBUS BusNo=\"" + std::to_string(busNo) + "\"");
  if (system == std::string::npos) return "(no master system)";
  size_t from = system;
  size_t to = bytes.find("<Slave>", system);
  if (address >= 0) {
    const size_t at = bytes.find("<Address Value=\"" + std::to_string(address) + "\"/>", system);
    if (at == std::string::npos) return "(no station)";
    from = bytes.rfind("<Slave>", at);
    to = bytes.find("<GlobalModule>", at);
  }
  const size_t value = bytes.find("<" + element + " Value=\"", from);
  if (value == std::string::npos || value > to) return "(no " + element + ")";
  const size_t begin = value + element.size() + 9;
  return bytes.substr(begin, bytes.find('"', begin) - begin);
}

std::vector<std::string> Fields(const std::string& text) {
  std::vector<std::string> fields;
  for (size_t from = 0;;) {
    const size_t at = text.find('@', from);
    fields.push_back(text.substr(from, at == std::string::npos ? at : at - from));
    if (at == std::string::npos) return fields;
    from = at + 1;
  }
}

std::string Replaced(std::string bytes, const std::string& from, const std::string& to) {
  const size_t at = bytes.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) bytes.replace(at, from.size(), to);
  return bytes;
}

class SaveReadsBackTest : public ProjectFileTest {
 protected:
  void SetUp() override {
    ProjectFileTest::SetUp();
    RestartWithCatalog({"rack8.gsd", "meter96.gsd", "counter32.gsd"});
  }

  void AddModules(int32_t pbNo, int32_t address, const std::string& file, const std::vector<std::string>& names) {
    ASSERT_GE(PBCORE_SetActiveSlave(pbNo, address), 0);
    for (size_t i = 0; i < names.size(); ++i)
      ASSERT_GE(PBCORE_AddSlaveModule(static_cast<int32_t>(i) + 1, GsdModuleNo(file, names[i])), 1) << names[i];
  }
  void AddTag(int32_t pbNo, int32_t address, int32_t moduleNo, int32_t direction, const std::string& text) {
    ASSERT_GE(PBCORE_SetActiveSlave(pbNo, address), 0);
    Text t(text);
    ASSERT_EQ(PBCORE_AddModuleTag(moduleNo, direction, t.t()), 1) << text;
  }
  void SetTitle(int32_t pbNo, const std::string& title) {
    Text t(title);
    ASSERT_EQ(PBCORE_GetSetMasterProperty(pbNo, PBTITEL, PBCORE_PROPERTY_SET, t.t()), 1);
  }

  // Two master systems built by the calls the program makes, breaking no
  // rule, and saved: master system 1 (station 1, "Hall A") with a compact
  // counter at 3 (structured parameters) and a rack at 4 (tags Level and
  // Lamp); master system 2 (station 2, "Hall B") with a rack at 4 (tag Flow)
  // and a meter at 7.
  std::string SavedBase() {
    AddMaster(1, 1, "Line 1");
    SetTitle(1, "Hall A");
    AddMaster(2, 2, "Line 2");
    SetTitle(2, "Hall B");
    AddSlave(1, 3, "counter32.gsd", "Counter 3");
    AddSlave(1, 4, "rack8.gsd", "Rack 4");
    AddModules(1, 4, "rack8.gsd", {"AI 2 x 12 bit", "AI 2 x 12 bit", "DO 8 x 24 V"});
    AddTag(1, 4, 1, INPUT_TAG, "Level@15@0@0@1@7@0@0");
    AddTag(1, 4, 3, OUTPUT_TAG, "Lamp@1@0@3@0@3@0@0");
    AddSlave(2, 4, "rack8.gsd", "Rack 4b");
    AddModules(2, 4, "rack8.gsd", {"AI 2 x 12 bit"});
    AddTag(2, 4, 1, INPUT_TAG, "Flow@15@0@0@1@7@0@0");
    AddSlave(2, 7, "meter96.gsd", "Meter 7");
    AddModules(2, 7, "meter96.gsd", {"62 words in, 2 bytes out"});
    std::string saved;
    EXPECT_EQ(Save(SaveText(dir() + "/Base.xml"), &saved), 0);
    const std::string bytes = ReadFile(saved);
    // The base opens as it was saved: no note, no mark.
    const Outcome opened = LoadBytes(bytes, "Base.xml");
    EXPECT_EQ(opened.result, 1) << opened.answer;
    EXPECT_TRUE(opened.notes.empty());
    EXPECT_TRUE(opened.marks.empty());
    return bytes;
  }

  struct Outcome {
    int32_t result = 0;
    std::string answer;
    std::vector<std::string> notes;
    std::vector<std::string> marks;
    std::string model;  // the project as a save writes it
  };
  Outcome LoadBytes(const std::string& bytes, const std::string& name = "Edited.xml") {
    const std::string path = dir() + "/" + name;
    WriteFile(path, bytes);
    Outcome outcome;
    Text t(path);
    outcome.result = PBCORE_LoadXML(t.t());
    outcome.answer = t.Str();
    for (;;) {
      Text line;
      if (PBCORE_LoadXML_GetLoadInfo(line.t()) != 0) break;
      outcome.notes.push_back(line.Str());
    }
    outcome.marks = Marks();
    outcome.model = BuildProjectFileBytes(engine(), catalog(), std::string("2.1.0"));
    return outcome;
  }
  // What the calls answer of the project in memory: every property of each
  // master system and what InitMaster(0) sends of it, every property of each
  // station and the parameter bytes of its modules.
  static std::vector<std::string> Answers(int32_t masters) {
    std::vector<std::string> answers;
    for (int32_t pbNo = 1; pbNo <= masters; ++pbNo) {
      const std::string system = std::to_string(pbNo) + "/";
      for (int32_t id = PBMASTER_NAME; id <= PBMASTER_HSBY_SWITCHOVERTIME; ++id) {
        Text t;
        const int32_t result = PBCORE_GetSetMasterProperty(pbNo, id, PBCORE_PROPERTY_GET, t.t());
        answers.push_back(system + "master " + std::to_string(id) + " " + std::to_string(result) + ": " + t.Str());
      }
      answers.push_back(system + "InitMaster(0) " + std::to_string(PBCORE_InitMaster(0, 1, -1)));
      std::vector<uint32_t> addresses;
      for (const SlaveRecord& slave : GetEngine().project.Masters[static_cast<size_t>(pbNo - 1)].Slaves)
        addresses.push_back(slave.Address);
      for (const uint32_t address : addresses) {
        const std::string station = system + std::to_string(address) + " ";
        const int32_t position = PBCORE_SetActiveSlave(pbNo, static_cast<int32_t>(address));
        for (int32_t id = SLAVE_NAME; id <= SLAVE_ACTIVATE; ++id) {
          Text t;
          const int32_t result = PBCORE_GetSetSlaveProperty(id, PBCORE_PROPERTY_GET, t.t());
          answers.push_back(station + std::to_string(id) + " " + std::to_string(result) + ": " + t.Str());
        }
        const size_t modules = GetEngine()
                                   .project.Masters[static_cast<size_t>(pbNo - 1)]
                                   .Slaves[static_cast<size_t>(position)]
                                   .Modules.size();
        for (int32_t module = 0; module <= static_cast<int32_t>(modules); ++module) {
          Text t;
          const int32_t result = PBCORE_GetModuleUserPrmData(module, t.t());
          answers.push_back(station + "module " + std::to_string(module) + " " + std::to_string(result) + ": " +
                            t.Str());
        }
      }
    }
    return answers;
  }

  // The answers that a file holds as an element agree with what a save of
  // the project writes (`saved`): the bus parameters, names and switches.
  static void ExpectAnswersAsSaved(const std::string& saved, int32_t masters) {
    static const char* const kBusParameters[] = {
        "mRecord_Tsl",       "mRecord_MinTSDR", "mRecord_MaxTSDR",         "mRecord_TQui",
        "mRecord_TSet",      "mRecord_G",       "mRecord_Max_retry_limit", "mRecord_HSA",
        "mRecord_Delta_TTR", "mRecord_TTR",     "mRecord_Watchdog"};
    const std::pair<int32_t, const char*> kMasterFields[] = {{PBMASTER_NAME, "Name"},
                                                             {PBMASTER_BAUD, "mRecord_Data_rate"},
                                                             {PBMASTER_COMMENT, "Comment"},
                                                             {PBMASTER_PROFILE, "Profile"},
                                                             {REPEATER, "Repeater"},
                                                             {PBTITEL, "PB_Name"},
                                                             {PBMASTER_HOT_STANDBY, "HotStandby"}};
    const std::pair<int32_t, const char*> kSlaveFields[] = {{SLAVE_NAME, "Name"},
                                                            {SLAVE_WDOGBIT, "WDogBit"},
                                                            {SLAVE_DPV1_ACTIVATE, "DPV1_Activated"},
                                                            {SLAVE_ACTIVATE, "Active"}};
    for (int32_t pbNo = 1; pbNo <= masters; ++pbNo) {
      Text busPar;
      ASSERT_EQ(PBCORE_GetSetMasterProperty(pbNo, PBMASTER_BUSPAR, PBCORE_PROPERTY_GET, busPar.t()), 1);
      const std::vector<std::string> fields = Fields(busPar.Str());
      ASSERT_EQ(fields.size(), std::size(kBusParameters));
      for (size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(fields[i], SavedValue(saved, pbNo - 1, kBusParameters[i])) << pbNo << " " << kBusParameters[i];
      for (const auto& [id, element] : kMasterFields) {
        Text t;
        ASSERT_EQ(PBCORE_GetSetMasterProperty(pbNo, id, PBCORE_PROPERTY_GET, t.t()), 1);
        EXPECT_EQ(t.Str(), SavedValue(saved, pbNo - 1, element)) << pbNo << " " << element;
      }
      std::vector<uint32_t> addresses;
      for (const SlaveRecord& slave : GetEngine().project.Masters[static_cast<size_t>(pbNo - 1)].Slaves)
        addresses.push_back(slave.Address);
      for (const uint32_t address : addresses) {
        ASSERT_GE(PBCORE_SetActiveSlave(pbNo, static_cast<int32_t>(address)), 0);
        for (const auto& [id, element] : kSlaveFields) {
          Text t;
          ASSERT_EQ(PBCORE_GetSetSlaveProperty(id, PBCORE_PROPERTY_GET, t.t()), 1);
          EXPECT_EQ(t.Str(), SavedValue(saved, pbNo - 1, element, static_cast<int32_t>(address)))
              << pbNo << " " << address << " " << element;
        }
      }
    }
  }

  // The notes of the last load that say what it changed: every note but
  // those of its marks.
  static std::vector<std::string> ChangeNotes(const std::vector<std::string>& notes,
                                              const std::vector<std::string>& marks) {
    std::vector<std::string> changes;
    for (const std::string& note : notes)
      if (std::none_of(marks.begin(), marks.end(), [&](const std::string& mark) {
            // The note ends with the mark's reason, or with it and the
            // elements of the files the rule reads in parentheses.
            const std::string reason = mark.substr(mark.find(": ") + 2);
            const size_t at = note.rfind(reason);
            if (at == std::string::npos) return false;
            const std::string_view rest = std::string_view(note).substr(at + reason.size());
            return rest.empty() || (rest.starts_with(" (") && rest.ends_with(")"));
          }))
        changes.push_back(note);
    return changes;
  }

  // The marks of the project in memory: master system/station/module: reason.
  static std::vector<std::string> Marks() {
    std::vector<std::string> marks;
    for (int32_t pbNo = 1; pbNo <= kMasterSlotCount; ++pbNo) {
      int32_t station = 0;
      int32_t module = 0;
      Text reason;
      for (int32_t n = PBCORE_GetFirstMark(pbNo, &station, &module, reason.t()); n > 0;
           n = PBCORE_GetNextMark(&station, &module, reason.t()))
        marks.push_back(std::to_string(pbNo) + "/" + std::to_string(station) + "/" + std::to_string(module) + ": " +
                        reason.Str());
    }
    return marks;
  }
};

// Every value element with the extremes of the widths a file holds: each one
// the load takes is saved so that the next load takes the same.
TEST_F(SaveReadsBackTest, EveryValueTheLoadTakesIsSavedSoThatItReadsBack) {
  const std::string base = SavedBase();
  const std::vector<Field> fields = FieldsOf(base);
  // Every kind of element is walked: the master's, a slave's, a module's, a
  // parameter value's and a tag's values.
  std::set<std::string> parents;
  for (const Field& field : fields) parents.insert(field.parent);
  EXPECT_EQ(parents, (std::set<std::string>{"ZEP_PROFIBUS_CONFIGURATION", "Master", "Slave", "GlobalModule", "Module",
                                            "ExtUserPrmDataObjectRef", "m_InputTagList", "m_OutputTagList"}));
  ASSERT_GT(fields.size(), 60u);

  // 0, the largest of each width, 2^31, past 32 bits, a negative number, none.
  const std::vector<std::string> extremes = {"0",  "255",         "65535", "2147483647", "2147483648", "4294967295",
                                             "-1", "-2147483648", ""};
  size_t taken = 0;
  size_t refused = 0;
  for (const Field& field : fields) {
    std::vector<std::pair<std::string, std::string>> edits;  // what, the edited file
    for (const std::string& value : extremes)
      edits.emplace_back(value, base.substr(0, field.valueBegin) + value + base.substr(field.valueEnd));
    edits.emplace_back("missing", base.substr(0, field.begin) + base.substr(field.end));
    for (const auto& [what, edited] : edits) {
      SCOPED_TRACE(field.parent + "/" + field.name + " " + what);
      const Outcome first = LoadBytes(edited);
      if (first.result != 1) {
        ++refused;
        continue;
      }
      ++taken;
      // The project reads as changed right after the load only where the
      // load changed something, and a note says what; whichever build wrote
      // the file and however it is spelled.
      const int32_t changed = PBCORE_Project_Changed();
      EXPECT_EQ(changed, ChangeNotes(first.notes, first.marks).empty() ? 0 : 1);
      // What is shown and sent is what is saved; and reading it changes nothing.
      const std::vector<std::string> answers = Answers(2);
      ExpectAnswersAsSaved(first.model, 2);
      EXPECT_EQ(PBCORE_Project_Changed(), changed);
      EXPECT_EQ(FirstDifference(BuildProjectFileBytes(engine(), catalog(), std::string("2.1.0")), first.model), "");
      EXPECT_EQ(Marks(), first.marks);
      // The file a save writes of it (what SaveXML writes, without the disk).
      const Outcome second = LoadBytes(first.model, "Again.xml");
      ASSERT_EQ(second.result, 1) << second.answer;
      EXPECT_EQ(ChangeNotes(second.notes, second.marks), std::vector<std::string>{});
      EXPECT_EQ(PBCORE_Project_Changed(), 0);
      EXPECT_EQ(Answers(2), answers);
      // A bus time the load said a save writes anew may lose its mark so.
      const bool recalculated = std::any_of(first.notes.begin(), first.notes.end(), [&](const std::string& note) {
        return note.find("a save writes them so: ") != std::string::npos &&
               note.find(field.name + " ") != std::string::npos;
      });
      if (!recalculated) {
        EXPECT_EQ(second.marks, first.marks);
      }
      EXPECT_EQ(FirstDifference(second.model, first.model), "");
    }
  }
  // Both kinds of outcome were met: the walk checked loads, not only refusals.
  EXPECT_GT(taken, 100u);
  EXPECT_GT(refused, 100u);
}

// Bus times follow the stations: after each change of what they are made of
// (a station's modules, the stations themselves, the rate, hot standby), what
// the bus parameters answer is what a save writes and what the next load
// reads, at once; and neither the change test, nor InitMaster, nor a save
// brings them there later.
TEST_F(SaveReadsBackTest, TheBusParametersAnswerWhatASaveWritesRightAfterEachChange) {
  const std::string base = SavedBase();
  const auto set = [](int32_t pbNo, int32_t id, const std::string& value) {
    Text t(value);
    return PBCORE_GetSetMasterProperty(pbNo, id, PBCORE_PROPERTY_SET, t.t());
  };
  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"modules added",
       [&] {
         AddModules(1, 4, "rack8.gsd",
                    {"AI 2 x 12 bit", "AI 2 x 12 bit", "DO 8 x 24 V", "AI 2 x 12 bit", "AI 2 x 12 bit"});
       }},
      {"a module removed",
       [] {
         ASSERT_GE(PBCORE_SetActiveSlave(1, 4), 0);
         ASSERT_EQ(PBCORE_RemSlaveModule(1), 1) << LastReason();
       }},
      {"the station at the highest address removed",
       [] {
         ASSERT_GE(PBCORE_SetActiveSlave(2, 7), 0);
         ASSERT_EQ(PBCORE_RemSlave(), 1) << LastReason();
       }},
      {"a station moved to a higher address",
       [] {
         ASSERT_GE(PBCORE_SetActiveSlave(1, 3), 0);
         ASSERT_EQ(PBCORE_MoveSlave(1, 90), 1) << LastReason();
       }},
      {"a station added",
       [&] {
         AddSlave(2, 60, "meter96.gsd", "Meter 60");
         ASSERT_GE(PBCORE_SetActiveSlave(2, 60), 0);
         ASSERT_GE(PBCORE_AddSlaveModule(1, GsdModuleNo("meter96.gsd", "62 words in, 2 bytes out")), 1) << LastReason();
       }},
      {"the rate lowered", [&] { ASSERT_EQ(set(2, PBMASTER_BAUD, "2"), 1) << LastReason(); }},
      {"hot standby on", [&] { ASSERT_EQ(set(1, PBMASTER_HOT_STANDBY, "1"), 1) << LastReason(); }},
  };
  for (const auto& [what, change] : changes) {
    SCOPED_TRACE(what);
    ASSERT_EQ(LoadBytes(base, "Base.xml").result, 1);
    const std::vector<std::string> before = Answers(2);
    change();
    const std::vector<std::string> answers = Answers(2);
    EXPECT_NE(answers, before);
    ExpectAnswersAsSaved(BuildProjectFileBytes(engine(), catalog(), std::string("2.1.0")), 2);
    EXPECT_EQ(PBCORE_Project_Changed(), 1);
    EXPECT_EQ(Answers(2), answers);
    std::string saved;
    ASSERT_EQ(Save(SaveText(dir() + "/Changed.xml"), &saved), 0);
    EXPECT_EQ(Answers(2), answers);
    const Outcome again = LoadBytes(ReadFile(saved), "Changed.xml");
    ASSERT_EQ(again.result, 1) << again.answer;
    EXPECT_EQ(again.notes, std::vector<std::string>{});
    EXPECT_EQ(Answers(2), answers);
  }
}

// The values that were written as the negative number of their bits.
TEST_F(SaveReadsBackTest, UnsignedFieldsPastTheSignedRangeAreWrittenAsThemselves) {
  const std::string base = SavedBase();
  std::string edited = Replaced(base, "<WDogBit Value=\"1\"/>", "<WDogBit Value=\"3000000000\"/>");
  edited = Replaced(edited, "<Diag_Update_Delay Value=\"0\"/>", "<Diag_Update_Delay Value=\"4294967295\"/>");
  edited = Replaced(edited, "<Profile Value=\"0\"/>", "<Profile Value=\"2147483648\"/>");
  const Outcome first = LoadBytes(edited);
  ASSERT_EQ(first.result, 1) << first.answer;
  EXPECT_FALSE(first.marks.empty());
  for (const char* written : {"<WDogBit Value=\"3000000000\"/>", "<Diag_Update_Delay Value=\"4294967295\"/>",
                              "<Profile Value=\"2147483648\"/>"})
    EXPECT_NE(first.model.find(written), std::string::npos) << written;
  // The checksum keeps the signed form files have always held.
  EXPECT_EQ(first.model.find("<UINT32ChkSum Value=\"-"), base.find("<UINT32ChkSum Value=\"-"));
}

// An element that holds one of a kind refuses a second, naming it, wherever it
// stands: a second would replace the first without a word.
TEST_F(SaveReadsBackTest, AnElementHeldTwiceIsRefusedWhereverItStands) {
  const std::string base = SavedBase();
  const std::string m1 = "master system 1 (BusNo 0), ";
  const struct {
    std::string from, to, reason;
  } cases[] = {
      {"<Name Value=\"Level\"/>", "<Name Value=\"Level\"/><Name Value=\"Other\"/>",
       m1 + "station 4, module 1, input tag 1: a second Name element: the m_InputTagList element holds one"},
      {"<StartPos Value=\"0\"/>", "<StartPos Value=\"10\"/><StartPos Value=\"0\"/>",
       m1 + "station 4, module 1, input tag 1: a second StartPos element: the m_InputTagList element holds one"},
      {"<EndPos Value=\"3\"/>", "<EndPos Value=\"3\"/><EndPos Value=\"3\"/>",
       m1 + "station 4, module 3, output tag 1: a second EndPos element: the m_OutputTagList element holds one"},
      {"<m_ExtUserPrmDataRef Value=\"1\"/>", "<m_ExtUserPrmDataRef Value=\"1\"/><m_ExtUserPrmDataRef Value=\"2\"/>",
       m1 + "station 3, the station's own parameters, parameter 1: a second m_ExtUserPrmDataRef element: the "
            "ExtUserPrmDataObjectRef element holds one"},
      {"</ExtUserPrmDataObjectRef>", "<Value Value=\"0\"/>\r\n</ExtUserPrmDataObjectRef>",
       m1 + "station 3, the station's own parameters, parameter 1: a second Value element: the "
            "ExtUserPrmDataObjectRef element holds one"},
      {"<m_FinalUserPrmData", "<CfgData Value=\"\"/><m_FinalUserPrmData",
       m1 + "station 3, the station's own parameters: a second CfgData element: the GlobalModule element holds one"},
      {"<InputDPRAddress", "<InputDPRAddress Value=\"-\"/><InputDPRAddress",
       m1 + "station 3, the station's own parameters: a second InputDPRAddress element: the GlobalModule element "
            "holds one"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    const Outcome outcome = LoadBytes(Replaced(base, c.from, c.to));
    EXPECT_EQ(outcome.result, PBCORE_ERR_GENERAL);
    EXPECT_EQ(outcome.answer, c.reason);
  }
}

// Each change a load makes to what the file holds is a note naming where.
TEST_F(SaveReadsBackTest, EveryChangeTheLoadMakesIsANote) {
  const std::string base = SavedBase();
  const std::string m1 = "master system 1 (BusNo 0), ";
  const std::string m2 = "master system 2 (BusNo 1), ";
  const size_t counter = base.find("<Address Value=\"3\"/>");
  const size_t firstModule = base.find("<Module>", counter);
  const auto inCounterModule = [&](const std::string& from, const std::string& to) {
    std::string edited = base;
    edited.replace(edited.find(from, firstModule), from.size(), to);
    return edited;
  };
  const struct {
    const char* what;
    std::string edited;
    std::vector<std::string> notes;
  } cases[] = {
      {"a title outside Latin-1",
       Replaced(base, "<PB_Name Value=\"Hall B\"/>", "<PB_Name Value=\"Line \xC4\x80\"/>"),
       {m2 + "master: PB_Name holds characters outside Latin-1, which a text of a project cannot hold; each is "
             "read as \"?\": \"Line ?\""}},
      {"a tag name outside Latin-1",
       Replaced(base, "<Name Value=\"Level\"/>", "<Name Value=\"Level \xE2\x82\xAC\"/>"),
       {m1 + "station 4, slot 0 \"AI 2 x 12 bit\", input tag 1: Name holds characters outside Latin-1, which a text of "
             "a project "
             "cannot hold; each is read as \"?\": \"Level ?\""}},
      {"an element the reader does not know",
       Replaced(base, "<Group_Ident Value=\"00000000\"/>", "<Grous_Ident Value=\"00000001\"/>"),
       {m1 + "station 3: element Grous_Ident is not one a Slave element holds; nothing is read from it, and a "
             "save leaves it out"}},
      {"an unknown element of a tag",
       Replaced(base, "<Format Value=\"0\"/>", "<Formt Value=\"0\"/>"),
       {m1 + "station 4, slot 0 \"AI 2 x 12 bit\", input tag 1: element Formt is not one a m_InputTagList element "
             "holds; nothing "
             "is read from it, and a save leaves it out"}},
      {"an unknown element of a master",
       Replaced(base, "<Repeater Value=\"0\"/>", "<Repeaters Value=\"0\"/>"),
       {m1 + "master: element Repeaters is not one a Master element holds; nothing is read from it, and a save "
             "leaves it out"}},
      {"loose hex tokens",
       inCounterModule("<CfgData Value=\"0x", "<CfgData Value=\"0z"),
       {m1 + "station 3, slot 0 \"2 words in\": CfgData holds tokens that are no hex bytes (0x and two digits); each "
             "is read by "
             "its last two digits: \"0z51\" as 0x51"}},
      {"a range the configuration bytes no longer give",
       inCounterModule("<CfgData Value=\"0x51\"/>", "<CfgData Value=\"\"/>"),
       {m1 + "station 3, slot 0 \"2 words in\": InputDPRAddress \"0..3\" is written \"-\" by a save: CfgData gives the "
             "module "
             "0 input bytes"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Outcome outcome = LoadBytes(c.edited);
    ASSERT_EQ(outcome.result, 1) << outcome.answer;
    // Only the note: the rules a change breaks are notes of their own.
    ASSERT_FALSE(outcome.notes.empty());
    EXPECT_EQ(outcome.notes.front(), c.notes.front());
  }
}

}  // namespace
}  // namespace pb::test
