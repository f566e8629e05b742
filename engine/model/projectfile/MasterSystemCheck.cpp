// A master system as a load has read it, taken into the model: what the model
// cannot hold is refused, naming the station and the element (the master
// system is added by the caller); what a load changes on the way is noted. The
// rules its values break are not refused here: once the project holds it, the
// project's rules answer them as notes and marks (ProjectRules.h), so that a
// project whose GSD files changed, or that an earlier version saved, opens.
#include <algorithm>
#include <array>
#include <string>
#include <type_traits>
#include <unordered_set>
#include <utility>

#include "gsd/GsdLibrary.h"
#include "model/DprAllocation.h"
#include "model/DprOccupancyMap.h"
#include "model/MasterRecord.h"
#include "model/ModelEngine.h"
#include "model/ProjectRules.h"
#include "model/SlaveModules.h"
#include "model/Tags.h"
#include "model/UserPrmData.h"
#include "model/ValueChecks.h"
#include "model/projectfile/Elements.h"
#include "model/projectfile/GsdEntryCache.h"
#include "model/projectfile/ProjectFileState.h"
#include "model/projectfile/ValueElement.h"
#include "pbcore.h"

namespace pb::projectfile {

std::string StationOwner(const SlaveRecord& slave) {
  return "station " + std::to_string(slave.Address);
}

void CutToTextBound(std::string& text, const char* element, const std::string& owner, LoadInfoList& loadInfo) {
  if (text.size() <= PBCORE_TEXT_BOUND) return;
  loadInfo.lines.push_back(
      owner + ": " + element + " \"" + Beginning(text) + "\" holds " + std::to_string(text.size()) +
      " characters, more than a text of a project may hold; it is cut to " + std::to_string(PBCORE_TEXT_BOUND));
  text.resize(PBCORE_TEXT_BOUND);
}

std::string MasterNameReadText(const std::string& name) {
  return "Name is empty; it is read as \"" + name + "\"";
}

namespace {

class MasterSystemCheck {
 public:
  MasterSystemCheck(MasterRecord& master, GsdEntryCache& gsd, LoadInfoList& loadInfo, const std::string& where)
      : master_(master), gsd_(gsd), loadInfo_(loadInfo), where_(where) {}

  void Run() {
    CheckMaster();
    // Marked afresh from the modules as they pass.
    master_.InputMap.Clear();
    master_.OutputMap.Clear();
    for (size_t i = 0; i < master_.Slaves.size(); ++i) CheckSlave(i);
  }

 private:
  [[noreturn]] static void Refuse(const std::string& owner, const std::string& detail) {
    MalformedProjectFile e(detail);
    e.Within(owner);
    throw e;
  }

  // `owner` names the owner of the text where it is cut: a text or a
  // callable that gives it, asked only then (a large file has many).
  template <class Owner>
  void Cut(std::string& text, const char* element, const Owner& owner) {
    if (text.size() <= PBCORE_TEXT_BOUND) return;
    if constexpr (std::is_invocable_v<Owner>)
      CutToTextBound(text, element, where_ + ", " + owner(), loadInfo_);
    else
      CutToTextBound(text, element, where_ + ", " + std::string(owner), loadInfo_);
  }

  void CheckMaster() {
    // The master module is sent its name, and a master system without one is
    // taken for an empty place: an empty name is read as the module's model name.
    if (master_.Name.empty()) {
      std::string model = master_.Model_Name;
      if (model.empty())
        if (const GsdLibraryEntry* entry = gsd_.FindMaster(master_.GSDFileName)) model = entry->MODEL_NAME;
      // The master's file, once installed, gives the model's name.
      master_.NameMissing = model.empty() && !master_.GSDFileName.empty();
      if (model.empty()) model = "Master";
      // A file of a slave installed under the name gives none.
      const bool otherKind = master_.NameMissing && gsd_.Find(master_.GSDFileName) != nullptr;
      loadInfo_.lines.push_back(where_ + ", master: " + MasterNameReadText(model) +
                                (!master_.NameMissing ? std::string()
                                 : otherKind          ? " until a master module's GSD file " + master_.GSDFileName +
                                                   " gives its model's name (the one installed describes a slave)"
                                             : " until its GSD file " + master_.GSDFileName +
                                                   ", which is not installed, gives its model's name"));
      master_.Name = model;
    }
    Cut(master_.Name, "Name", "master");
    Cut(master_.Model_Name, "Model_Name", "master");
    Cut(master_.PB_Name, "PB_Name", "master");
    Cut(master_.Comment, "Comment", "master");
  }

  void CheckSlave(size_t index) {
    SlaveRecord& slave = master_.Slaves[index];
    const std::string owner = StationOwner(slave);
    Cut(slave.Name, "Name", owner);
    Cut(slave.Comment, "Comment", owner);
    // One station at one address: the bus and every list go by it.
    if (slave.Address == master_.Block.StationAddress)
      Refuse(owner, "Address " + std::to_string(slave.Address) + " is the master's station address");
    for (size_t i = 0; i < index; ++i)
      if (master_.Slaves[i].Address == slave.Address)
        Refuse(owner, "two slaves at station address " + std::to_string(slave.Address));

    // Every module stays where the file puts it, one outside its station's
    // slots too (its GSD file revised since): the project's rules mark it,
    // as the open project marks it, until it is moved to a slot or removed.
    // (A station whose file is installed takes its model name from it.)
    if (gsd_.FindStation(slave.GSDFileName) == nullptr) Cut(slave.Model_Name, "Model_Name", owner);
    // Free module elements at the end of the list (as earlier versions left
    // them) are no modules: no count shows them, and the project holds none.
    DropFreeSlotsAtTheEnd(slave);
    CutModuleTexts(slave.GlobalModule, [&owner] { return owner + ", the station's own parameters"; });
    for (size_t i = 0; i < slave.Modules.size(); ++i) {
      const auto module = [&owner, &slave, i] {
        return owner + ", " + SlotText(static_cast<int32_t>(i + 1), slave.Modules[i]);
      };
      CutModuleTexts(slave.Modules[i], module);
      RefuseBeyondTheMemory(slave.Modules[i], module);
      MarkModuleDpr(master_, slave.Modules[i]);
    }
  }

  // The memory of a master module is a map of kDprAreaSize bytes that every
  // address of a module indexes, online too: a module past the master's own
  // area is marked, one past the map cannot be held.
  template <class Owner>
  static void RefuseBeyondTheMemory(const ModuleRecord& module, const Owner& owner) {
    for (const bool input : {true, false}) {
      const int64_t count = input ? module.InputBytes : module.OutputBytes;
      const int64_t first = input ? module.InputDPRAddress : module.OutputDPRAddress;
      if (count == 0 || (first >= 0 && first + count <= int64_t{kDprAreaSize})) continue;
      Refuse(owner(), std::string(input ? "InputDPRAddress " : "OutputDPRAddress ") + std::to_string(first) +
                          ": bytes " + std::to_string(first) + ".." + std::to_string(first + count - 1) +
                          " lie outside the " + std::to_string(kDprAreaSize) + " bytes of a master module's memory");
    }
  }

  template <class Owner>
  void CutModuleTexts(ModuleRecord& module, const Owner& owner) {
    Cut(module.Name, "Name", owner);
    for (const auto& side :
         {std::pair{&module.m_InputTagList, "input"}, std::pair{&module.m_OutputTagList, "output"}}) {
      const char* kind = side.second;
      for (size_t i = 0; i < side.first->size(); ++i)
        Cut((*side.first)[i].Name, "Name",
            [&, kind, i] { return owner() + ", " + kind + " tag " + std::to_string(i + 1); });
    }
  }

  MasterRecord& master_;
  GsdEntryCache& gsd_;
  LoadInfoList& loadInfo_;
  const std::string& where_;
};

}  // namespace

void CheckMasterSystem(ModelEngine& /*engine*/, MasterRecord& master, GsdEntryCache& gsd, LoadInfoList& loadInfo,
                       const std::string& where) {
  MasterSystemCheck(master, gsd, loadInfo, where).Run();
}

void CheckProject(const std::array<MasterRecord*, 16>& slots, const std::array<bool, 16>& loaded,
                  LoadInfoList& loadInfo) {
  // A tag name is the project's once: the master systems the project keeps
  // have theirs; a tag the file names alike is named anew, as a pasted one is.
  std::unordered_set<std::string> used;
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i] != nullptr && !loaded[i])
      for (const SlaveRecord& slave : slots[i]->Slaves)
        for (const ModuleRecord& module : slave.Modules)
          for (const auto* list : {&module.m_InputTagList, &module.m_OutputTagList})
            for (const TagRecord& tag : *list) used.insert(tag.Name);
  for (size_t i = 0; i < slots.size(); ++i) {
    if (slots[i] == nullptr || !loaded[i]) continue;
    for (SlaveRecord& slave : slots[i]->Slaves)
      for (size_t m = 0; m < slave.Modules.size(); ++m)
        for (auto [list, kind] : {std::pair{&slave.Modules[m].m_InputTagList, "input"},
                                  std::pair{&slave.Modules[m].m_OutputTagList, "output"}})
          for (size_t t = 0; t < list->size(); ++t) {
            TagRecord& tag = (*list)[t];
            if (used.insert(tag.Name).second) continue;
            const std::string name = UniqueTagName(tag.Name, static_cast<int32_t>(slave.Address), used);
            loadInfo.lines.push_back(MasterSystemText(i) + ", " + StationOwner(slave) + ", " +
                                     SlotText(static_cast<int32_t>(m + 1), slave.Modules[m]) + ", " + kind + " tag " +
                                     std::to_string(t + 1) + " \"" + Beginning(tag.Name) +
                                     "\": another tag of the project has this name; it is named \"" + name + "\" now");
            tag.Name = name;
          }
  }
}

}  // namespace pb::projectfile
