// The generator of call sequences (see CallSequences.h): one action, a few
// calls, at a time. Its actions are in CallGenerator.cpp (those on the
// catalog and on project files in CallCatalogActions.cpp), the arguments it
// chooses in CallArguments.cpp.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "CallSequences.h"
#include "CallSteps.h"
#include "gsd/GsdLibraryEntry.h"
#include "model/MasterRecord.h"

namespace calls {

inline const char* const kMasterFile = "ZEPF0A1C.GSD";
// A master module's file of another name, with other memory areas and
// offsets (written from the demo master file into the scratch folder).
inline constexpr const char* kOtherMasterFile = "ZEPF0A1E.GSD";
// The demo master file without its area sizes under a name of its own, so
// that a master system is added from it beside those of the demo master.
inline constexpr const char* kMasterFileWithoutAreas = "ZEPF0A1F.GSD";
// ZEP0B13 has no 45.45 kbit/s and no sync mode; ZEP0B11 is modular with 8
// slots from slot 1; ZEP0B12 takes one module and is a DP-V1 slave; ZEP0B10
// is compact.
inline const char* const kSlaveFiles[] = {"ZEP0B10.GSD", "ZEP0B11.GSD", "ZEP0B12.GSD", "ZEP0B13.GSD"};
inline const uint32_t kSlaveFileWeights[] = {25, 30, 15, 30};

struct SlaveAt {
  int32_t pbNo;
  int32_t address;
};

class Generator {
 public:
  Generator(Choices& choices, Session& session) : ch_(choices), session_(session) {}

  // One action: the calls that make it.
  void Next();

 private:
  // Choices.
  uint32_t Below(uint32_t n) { return ch_.Below(n); }
  bool Chance(uint32_t percent) { return ch_.Chance(percent); }
  template <class T>
  T Weighted(std::initializer_list<std::pair<uint32_t, T>> options) {
    uint32_t total = 0;
    for (const auto& option : options) total += option.first;
    uint32_t pick = Below(total);
    for (const auto& option : options) {
      if (pick < option.first) return option.second;
      pick -= option.first;
    }
    return options.begin()->second;
  }
  template <class T>
  T OneOf(const std::vector<T>& options) {
    return options[Below(static_cast<uint32_t>(options.size()))];
  }

  const Step& Make(Call call) { return session_.Make(call); }
  int32_t Make(Fn fn, int32_t a = 0, int32_t b = 0, std::string text = {}) {
    Call call;
    call.fn = fn;
    call.a = a;
    call.b = b;
    call.text = std::move(text);
    return session_.Make(call).result;
  }

  // What the project holds now.
  static const pb::MasterRecord* Master(int32_t pbNo);
  static std::vector<int32_t> UsedMasters();
  static std::vector<SlaveAt> AllSlaves();
  static const pb::SlaveRecord* Slave(SlaveAt at);
  static const pb::GsdLibraryEntry* Gsd(const std::string& fileName);

  // Arguments.
  int32_t MasterSystem();
  int32_t OtherMasterSystem(int32_t than);
  int32_t StationAddress(int32_t pbNo);
  std::string Name(const std::string& usual);
  std::string SlaveFile() {
    return kSlaveFiles[Weighted<size_t>(
        {{kSlaveFileWeights[0], 0}, {kSlaveFileWeights[1], 1}, {kSlaveFileWeights[2], 2}, {kSlaveFileWeights[3], 3}})];
  }
  int32_t ModulePosition(const pb::SlaveRecord& slave);
  int32_t ModuleOf(const pb::SlaveRecord& slave);
  static std::string Fields(const std::vector<std::string>& fields);
  std::string GroupBits();
  std::string MasterValue(int32_t pbNo, int32_t id);
  std::string SlaveValue(int32_t id);

  // Selects a slave as a program does before it acts on one (now and then
  // it acts on whatever is current). False when the project has none.
  bool SelectSlave(SlaveAt& at, bool preferGrouped = false);

  // The actions.
  void AddMaster();
  void RemMaster();
  void MoveMaster();
  void SetMaster();
  void SetHsa();
  void MasterUndo();
  void GroupOverview();
  void ReCalculate();
  void AddSlave();
  void SetSlave();
  void CopyOrCut();
  void Paste();
  void MoveSlave();
  void RemSlave();
  void ModuleAction();
  void AddModule(const pb::SlaveRecord& slave);
  void DprBase();
  void UserPrmBytes();
  void StructuredPrm();
  void TagAction();
  void Read();
  void ReloadProject();
  // The project saved as `name` in the sequence's folder: the path its load
  // takes, empty where the save was refused.
  std::string SaveAs(const char* name);
  void ReviseCatalog();
  void ChangeCatalog();
  void UndoAny();
  void LoadBeforeCatalog();
  void LoadIntoOpenProject();
  void NameMasterFile();
  void InitMaster();
  std::string OtherMasterFile();
  std::string CatalogFiles(const char* file, const std::string& revised);
  // A file installed over the installed one of its name, the project using
  // it, and now and then an add from it at once.
  void InstallOver();
  // A master added from a master file that states no area sizes.
  void MasterWithoutAreas();
  // The demo master file without its area sizes: under its own name, or
  // under kMasterFileWithoutAreas.
  std::string FileWithoutAreas(bool ownName);
  // Adds from the current GSD file, as it stands: a master system into
  // master system pbNo, or a station at a free address of a master system in
  // use. The master systems the sequences use (1..3) that are free.
  void AddMasterInto(int32_t pbNo);
  void AddSlaveAtFreeAddress();
  static std::vector<int32_t> FreeMasterSystems();

  Choices& ch_;
  Session& session_;
  // Undo points and the clipboard this sequence has set: an undo or a paste
  // only after them, so that a sequence stands on its own.
  bool clipboard_ = false;
  int32_t copiedFrom_ = 0;
  bool masterPropsSaved_ = false;
  bool groupsOpen_ = false;
  bool userPrmSaved_ = false;
  bool tagsSaved_ = false;
  // The file an earlier save of this sequence wrote.
  std::string earlierSave_;
};

}  // namespace calls
