// The whole project read through the C interface, as the call sequences
// compare it: every GET of each master system, station, module, tag and
// parameter, the marks, InitMaster(0) of each master system and the
// project's GSD files.
#include "ProjectReader.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "CallSteps.h"
#include "pbcore.h"

namespace calls {

namespace {

// Takes exactly the stated length, so a zero byte inside an answer is kept and does not cut the
// text short. The length must not be negative: the cast would turn it into a huge size.
std::string Answer(PbcoreText& text) {
  return std::string(text.data, static_cast<size_t>(text.length));
}

// Answers of the order of the stations (the walk, the positions), which the
// reload of a save need not keep.
const std::string kOrderOnly = "(order) ";

// Each answer is stored under a key that spells out its call, never its place in the reading, so a
// forward and a backward read can be compared key by key. All reads share the one text buffer: an
// answer must be copied out before the next Fresh().
class ProjectReader {
 public:
  // Every read of the project in one order, or all in the opposite order
  // (each list walked by the calls that walk it).
  Answers ReadAll(bool backwards) {
    backwards_ = backwards;
    answers_.clear();
    if (!backwards_) ProjectGsdFiles();
    // Forwards this asks 1 to 16; backwards i = 0 gives 16 and i = 15 gives 1. The GSD files
    // change ends with it, so the whole reading is mirrored.
    for (int32_t i = 0; i < 16; ++i) MasterSystem(backwards_ ? 16 - i : i + 1);
    if (backwards_) ProjectGsdFiles();
    return std::move(answers_);
  }

 private:
  // Zeroes the buffer and the length before every call, so that a call which writes nothing cannot
  // pass off the previous answer as its own.
  PbcoreText& Fresh() {
    bytes_.assign(PBCORE_TEXT_CAPACITY + 1, '\0');
    text_ = PbcoreText{bytes_.data(), 0, PBCORE_TEXT_CAPACITY};
    return text_;
  }
  // A result of 1 with the text abc is stored as 1 "abc", a result of -1 without text as -1 alone.
  // A second Put under the same key replaces the first, so keys must be unique within a reading.
  void Put(const std::string& call, int32_t result, const std::string& answer = {}) {
    answers_[call] = std::to_string(result) + (answer.empty() ? "" : " \"" + answer + "\"");
  }
  // The engine call stands in the argument for result and so has run before the body copies text_.
  // Where Put is given the text directly, the result is taken in a statement of its own first, as
  // the order in which arguments are evaluated is not fixed.
  void PutText(const std::string& call, int32_t result) { Put(call, result, Answer(text_)); }
  // Indices first..last, in the order of the reading.
  std::vector<int32_t> Range(int32_t first, int32_t last) const {
    // When last is below first the list is empty, so a count of 0 or a negative error asks for no
    // items.
    std::vector<int32_t> range;
    for (int32_t i = first; i <= last; ++i) range.push_back(i);
    if (backwards_) std::reverse(range.begin(), range.end());
    return range;
  }

  void ProjectGsdFiles() {
    std::string walk;
    int32_t r = PBCORE_GetFirstProjectGSDName(&Fresh());
    // The bound ends a walk that would never stop. The result that ended the walk is stored with
    // it, so a different ending shows too.
    for (int n = 0; r == 1 && n < 1000; ++n) {
      walk += Answer(text_) + ";";
      r = PBCORE_GetNextProjectGSDName(&Fresh());
    }
    Put("GetFirstProjectGSDName, GetNextProjectGSDName", r, walk);
  }

  void MasterSystem(int32_t pbNo) {
    const std::string n = std::to_string(pbNo);
    int32_t station = -1;
    // The station starts at -1, so the stored answer is still defined if the call leaves it unset.
    // An unused master system is recorded as well, before the return.
    const int32_t used = PBCORE_GetMaster(pbNo, &station, &Fresh());
    Put("GetMaster(" + n + ")", used, "station " + std::to_string(station) + " " + Answer(text_));
    if (used != 1) return;
    // Its parts one after the other, the other way round when backwards.
    std::vector<void (ProjectReader::*)(int32_t, const std::string&)> parts = {
        &ProjectReader::MasterProperties, &ProjectReader::CurrentMasterCalls, &ProjectReader::MarksOf,
        &ProjectReader::Stations};
    if (backwards_) std::reverse(parts.begin(), parts.end());
    for (const auto part : parts) (this->*part)(pbNo, n);
  }

  void MasterProperties(int32_t pbNo, const std::string& n) {
    for (const int32_t id : Range(PBMASTER_NAME, PBMASTER_HSBY_SWITCHOVERTIME))
      PutText("GetSetMasterProperty(" + n + ", " + MasterIdName(id) + ", GET)",
              PBCORE_GetSetMasterProperty(pbNo, id, PBCORE_PROPERTY_GET, &Fresh()));
    // The master's address, then its stations' in the order of the walk.
    const int32_t listed = PBCORE_GetPBAddresses(pbNo, &Fresh());
    const std::string list = Answer(text_);
    Put(kOrderOnly + "GetPBAddresses(" + n + ")", listed, list);
    std::vector<int> stations;
    // Reads the number after each '@'; atoi stops at the next one. From "1@5@3" come the stations
    // 5 and 3, and the sorted text is "1@3@5". Without any '@' the whole list is kept as it is.
    for (size_t start = list.find('@'); start != std::string::npos; start = list.find('@', start + 1))
      stations.push_back(std::atoi(list.c_str() + start + 1));
    std::sort(stations.begin(), stations.end());
    std::string sorted = list.substr(0, list.find('@'));
    for (const int address : stations) sorted += "@" + std::to_string(address);
    Put("GetPBAddresses(" + n + "), the stations in the order of their addresses", listed, sorted);
  }

  // The calls of the current master system, this one made current first.
  void CurrentMasterCalls(int32_t pbNo, const std::string& n) {
    int32_t station = -1;
    // Repeated before each of the three calls, so none depends on which master system the call
    // before it left current. It also fills in the station that InitMaster is given.
    const auto current = [&] { PBCORE_GetMaster(pbNo, &station, &Fresh()); };
    current();
    Put("InitMaster(0) of master system " + n, PBCORE_InitMaster(0, station, -1));
    current();
    uint32_t count = 0;
    const int32_t wd = PBCORE_GetWD_Factor(&count);
    Put("GetWD_Factor() of master system " + n, wd, std::to_string(count));
    current();
    uint32_t hsa = 0;
    const int32_t calc = PBCORE_CalcMasterHSA(&hsa);
    Put("CalcMasterHSA() of master system " + n, calc, std::to_string(hsa));
  }

  void MarksOf(int32_t pbNo, const std::string& n) {
    std::string marks;
    int32_t markStation = 0;
    int32_t markModule = 0;
    int32_t r = PBCORE_GetFirstMark(pbNo, &markStation, &markModule, &Fresh());
    for (int i = 0; r > 0 && i < 10000; ++i) {
      marks += "station " + std::to_string(markStation) + ", module " + std::to_string(markModule) + ": " +
               Answer(text_) + "; ";
      // The next mark is asked for without a master system number, so the walk runs to its end
      // before any other engine call.
      r = PBCORE_GetNextMark(&markStation, &markModule, &Fresh());
    }
    Put("GetFirstMark(" + n + "), GetNextMark", r, marks);
  }

  void Stations(int32_t pbNo, const std::string& n) {
    std::vector<int32_t> addresses;
    std::string slaves;
    int32_t address = -1;
    int32_t r = PBCORE_GetFirstSlave(pbNo, &address, &Fresh());
    // The addresses are only gathered here; the stations are read once the walk is over, so their
    // calls cannot come between its steps.
    for (int i = 0; r == 1 && i < 200; ++i) {
      addresses.push_back(address);
      slaves += std::to_string(address) + " " + Answer(text_) + "; ";
      r = PBCORE_GetNextSlave(&address, &Fresh());
    }
    // The walk goes in the order the stations were added; a save writes them
    // in the order of their addresses, and the load keeps that. The
    // stations the walk delivers are compared with the reload's, their order
    // (and the positions the calls answer) only within the open project.
    Put(kOrderOnly + "GetFirstSlave(" + n + "), GetNextSlave", r, slaves);
    std::vector<std::string> delivered;
    // Every entry ends with "; ", so the search finds an end each time and end + 2 is the start of
    // the next entry.
    for (size_t start = 0; start < slaves.size();) {
      const size_t end = slaves.find("; ", start);
      delivered.push_back(slaves.substr(start, end - start));
      start = end + 2;
    }
    // Compares the leading addresses as numbers: as text, "10 B" would come before "9 A".
    std::sort(delivered.begin(), delivered.end(),
              [](const std::string& a, const std::string& b) { return std::atoi(a.c_str()) < std::atoi(b.c_str()); });
    std::string inAddressOrder;
    for (const std::string& one : delivered) inAddressOrder += one + "; ";
    Put("GetFirstSlave(" + n + "), GetNextSlave, in the order of the addresses", r, inAddressOrder);
    // Turned round only after the walk was stored, so both directions record the same walk and
    // differ just in the order the stations are read.
    if (backwards_) std::reverse(addresses.begin(), addresses.end());
    for (const int32_t a : addresses) Station(pbNo, a);
  }

  void Station(int32_t pbNo, int32_t address) {
    const std::string at = "station " + std::to_string(address) + " of master system " + std::to_string(pbNo) + ": ";
    PutText(at + "GetSlaveDPRInAddrStr", PBCORE_GetSlaveDPRInAddrStr(pbNo, address, &Fresh()));
    PutText(at + "GetSlaveDPROutAddrStr", PBCORE_GetSlaveDPROutAddrStr(pbNo, address, &Fresh()));
    // The property and module calls below take no station address and work on the active slave, so
    // this has to come before them.
    const auto select = [&] { return PBCORE_SetActiveSlave(pbNo, address); };
    Put(kOrderOnly + at + "SetActiveSlave", select());
    for (const int32_t id : Range(SLAVE_NAME, SLAVE_ACTIVATE))
      PutText(at + "GetSetSlaveProperty(" + SlaveIdName(id) + ", GET)",
              PBCORE_GetSetSlaveProperty(id, PBCORE_PROPERTY_GET, &Fresh()));
    const int32_t modules = PBCORE_GetSlaveModuleCnt();
    Put(at + "GetSlaveModuleCnt()", modules);
    // Index 0 is read even when the count is 0 or an error; with 3 modules the indices are 0 to 3.
    for (const int32_t m : Range(0, std::max(modules, 0))) {
      // Selected anew for each module, so that nothing read for the one before can decide which
      // station answers.
      select();
      Module(at + "module " + std::to_string(m) + ": ", m);
    }
  }

  void Module(const std::string& at, int32_t m) {
    // Index 0 skips the name, configuration, address and tag calls and gets only the parameter
    // reads further down.
    if (m > 0) {
      PutText(at + "GetSlaveModuleName", PBCORE_GetSlaveModuleName(m, &Fresh()));
      PutText(at + "GetModuleCfgData", PBCORE_GetModuleCfgData(m, &Fresh()));
      PutText(at + "GetModuleConsistency", PBCORE_GetModuleConsistency(m, &Fresh()));
      for (const int32_t operation : {INPUT_DPR_GET, OUTPUT_DPR_GET}) {
        int32_t base = -1;
        const int32_t r = PBCORE_GetSetModuleDPRBase(m, operation, &base);
        Put(at + "GetSetModuleDPRBase(" + (operation == INPUT_DPR_GET ? "INPUT" : "OUTPUT") + "_DPR_GET)", r,
            std::to_string(base));
      }
      for (const int32_t direction : {INPUT_TAG, OUTPUT_TAG}) {
        const std::string d = direction == INPUT_TAG ? "INPUT_TAG" : "OUTPUT_TAG";
        // The result serves as the number of tags for the property reads below, while the walk
        // records what GetNextTag delivers by itself.
        const int32_t tags = PBCORE_GetFirstTag(m, direction, &Fresh());
        std::string walk = Answer(text_) + "; ";
        for (int i = 0; i < 10000 && PBCORE_GetNextTag(&Fresh()) > 0; ++i) walk += Answer(text_) + "; ";
        Put(at + "GetFirstTag(" + d + "), GetNextTag", tags, walk);
        for (const int32_t t : Range(1, tags))
          PutText(at + "GetSetTagProperty(" + d + ", " + std::to_string(t) + ", GET)",
                  PBCORE_GetSetTagProperty(direction, t, PBCORE_PROPERTY_GET, &Fresh()));
      }
    }
    PutText(at + "GetModuleUserPrmData", PBCORE_GetModuleUserPrmData(m, &Fresh()));
    const int32_t parameters = PBCORE_GetFirstUserPrmDataRefText(m, &Fresh());
    std::string walk = Answer(text_) + "; ";
    for (int i = 0; i < 10000 && PBCORE_GetNextUserPrmDataRefText(&Fresh()) > 0; ++i) walk += Answer(text_) + "; ";
    Put(at + "GetFirstUserPrmDataRefText, GetNextUserPrmDataRefText", parameters, walk);
    for (const int32_t p : Range(1, parameters)) {
      // The definition is asked for by parameter number alone, after the calls above have named
      // the module.
      const int32_t defined = PBCORE_GetUserPrmDataStructureDef(p, &Fresh());
      std::string texts = Answer(text_) + "; ";
      // The texts are walked only if the definition was answered, so that texts left from an
      // earlier parameter are not stored under this one.
      for (int i = 0; defined > 0 && i < 10000 && PBCORE_GetUserPrmDataStructureDefText(&Fresh()) > 0; ++i)
        texts += Answer(text_) + "; ";
      Put(at + "GetUserPrmDataStructureDef(" + std::to_string(p) + "), GetUserPrmDataStructureDefText", defined, texts);
    }
  }

  bool backwards_ = false;
  Answers answers_;
  // Owns the memory text_.data points into, so the two are renewed together in Fresh().
  std::vector<char> bytes_;
  PbcoreText text_{};
};

}  // namespace

Answers ReadProject(bool backwards) {
  return ProjectReader().ReadAll(backwards);
}

Answers WithoutOrder(Answers answers) {
  // Searching backwards from position 0 can match only at the very start, which makes this a test
  // for the prefix. "(order) GetPBAddresses(1)" goes, while the list sorted by address has no
  // prefix and stays.
  std::erase_if(answers, [](const auto& answer) { return answer.first.rfind(kOrderOnly, 0) == 0; });
  return answers;
}

}  // namespace calls
