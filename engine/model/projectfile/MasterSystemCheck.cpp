// A master system as a load has read it, held to what the calls hold the same
// values to where they depend on each other: a file cannot give the project a
// configuration that no call would have made. Each refusal names the master
// system (added by the caller), the station and module and the element.
#include <array>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <utility>

#include "gsd/GsdLibrary.h"
#include "model/BaudRates.h"
#include "model/DprAllocation.h"
#include "model/MasterRecord.h"
#include "model/ModelEngine.h"
#include "model/Tags.h"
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

namespace {

std::string RateText(uint32_t code) {
  char text[32];
  std::snprintf(text, sizeof text, "%g kbit/s", BaudRateTable[code].kbits);
  return text;
}

class MasterSystemCheck {
 public:
  MasterSystemCheck(ModelEngine& engine, MasterRecord& master, GsdEntryCache& gsd, LoadInfoList& loadInfo,
                    const std::string& where)
      : engine_(engine), master_(master), gsd_(gsd), loadInfo_(loadInfo), where_(where) {}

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

  void Cut(std::string& text, const char* element, const std::string& owner) {
    CutToTextBound(text, element, where_ + ", " + owner, loadInfo_);
  }

  void CheckMaster() {
    if (master_.GSDFileName.empty()) Refuse("master", "no GSDFileName element");
    const GsdLibraryEntry* entry = gsd_.Find(master_.GSDFileName);
    Cut(master_.Name, "Name", "master");
    Cut(master_.Model_Name, "Model_Name", "master");
    Cut(master_.PB_Name, "PB_Name", "master");
    Cut(master_.Comment, "Comment", "master");
    // The file writes the offsets signed; as it says them they are judged.
    const auto input = static_cast<int32_t>(master_.Adressing_Offset_Inp);
    const auto output = static_cast<int32_t>(master_.Adressing_Offset_Outp);
    if (const std::string why = DprOffsetRefusal(true, input, MasterDprLength(entry, master_, true)); !why.empty())
      Refuse("master", "Adressing_Offset_Inp: " + why);
    if (const std::string why = DprOffsetRefusal(false, output, MasterDprLength(entry, master_, false)); !why.empty())
      Refuse("master", "Adressing_Offset_Outp: " + why);

    const uint32_t code = master_.Block.BaudRate;
    const SlaveRecord* refused = nullptr;
    const int32_t supported = CheckBaudSupport(engine_, master_, code, &refused);
    if (supported == -18)
      Refuse("master", "mRecord_Data_rate " + std::to_string(code) + ": the master's GSD file " + master_.GSDFileName +
                           " does not support " + RateText(code));
    if (supported == -19 && refused != nullptr)
      Refuse(StationOwner(*refused), "the station's GSD file " + refused->GSDFileName + " does not support " +
                                         RateText(code) + ", the master's mRecord_Data_rate " + std::to_string(code));

    const uint32_t hsa = master_.Block.HSA;
    if (HsaBelowProfileLimit(master_, hsa))
      Refuse("master", "mRecord_HSA " + std::to_string(hsa) + " lies below the highest station address " +
                           std::to_string(master_.GetHighestAddress()) + ", which the bus profile " +
                           std::to_string(master_.Profile) + " does not allow");
  }

  void CheckSlave(size_t index) {
    SlaveRecord& slave = master_.Slaves[index];
    const std::string owner = StationOwner(slave);
    Cut(slave.Name, "Name", owner);
    Cut(slave.Comment, "Comment", owner);
    if (slave.Address == master_.Block.StationAddress)
      Refuse(owner, "Address " + std::to_string(slave.Address) + " is the master's station address");
    for (size_t i = 0; i < index; ++i)
      if (master_.Slaves[i].Address == slave.Address)
        Refuse(owner, "two slaves at station address " + std::to_string(slave.Address));

    // The read looked the file up: it is installed.
    const GsdLibraryEntry& entry = *gsd_.Find(slave.GSDFileName);
    if (const std::string why = GroupMembershipRefusal(entry.ModeFlags, master_.Block.GroupSync,
                                                       master_.Block.GroupFreeze, slave.Group_Ident);
        !why.empty())
      Refuse(owner, "Group_Ident " + MaskText(slave.Group_Ident) + ": " + why + " (" + entry.FileName + ")");

    LeaveOutModulesBeforeTheFirstSlot(slave, entry, owner);
    int64_t inputs = 0;
    int64_t outputs = 0;
    for (const ModuleRecord& module : slave.Modules) {
      inputs += module.InputBytes;
      outputs += module.OutputBytes;
    }
    std::string why;
    if (CheckModuleByteLimits(entry, inputs, outputs, static_cast<int64_t>(SlaveParameterBytes(slave)), why) != 1)
      Refuse(owner, "Module elements: " + why + " (" + entry.FileName + ")");
    // Past the station's slots the device refuses the configuration.
    for (size_t i = 0; i < slave.Modules.size(); ++i) {
      const ModuleRecord& module = slave.Modules[i];
      if (module.IsEmpty()) continue;
      if (why = ModuleSlotRefusal(entry, static_cast<int64_t>(i + 1), module.Name); !why.empty())
        Refuse(owner + ", module " + std::to_string(i + 1), why);
    }

    CheckModule(slave.GlobalModule, owner + ", the station's own parameters");
    for (size_t i = 0; i < slave.Modules.size(); ++i)
      CheckModule(slave.Modules[i], owner + ", module " + std::to_string(i + 1));
  }

  // A module before the station's first slot (its GSD file's module offset)
  // would be downloaded, yet no module list shows it or can remove it. The
  // project still opens: the module is left out, as a removal leaves its
  // position, and a note names it; the file keeps it until the project is saved.
  void LeaveOutModulesBeforeTheFirstSlot(SlaveRecord& slave, const GsdLibraryEntry& entry, const std::string& owner) {
    const ModuleSlots slots = ModuleSlotsOf(entry);
    for (size_t i = std::min<size_t>(slave.Modules.size(), static_cast<size_t>(std::max<int64_t>(slots.first - 1, 0)));
         i-- > 0;) {
      ModuleRecord& module = slave.Modules[i];
      if (module.IsEmpty()) continue;
      loadInfo_.lines.push_back(where_ + ", " + owner + ", module " + std::to_string(i + 1) + ": " +
                                ModuleSlotRefusal(entry, static_cast<int64_t>(i + 1), module.Name) +
                                "; no module list shows it, so it is left out");
      slave.NrInputBytes -= std::min(slave.NrInputBytes, module.InputBytes);
      slave.NrOutputBytes -= std::min(slave.NrOutputBytes, module.OutputBytes);
      if (i + 1 == slave.Modules.size())
        slave.Modules.pop_back();
      else
        module.Reset();
    }
  }

  void CheckModule(ModuleRecord& module, const std::string& owner) {
    Cut(module.Name, "Name", owner);
    struct Direction {
      int direction;
      const char* element;
      int32_t start;
    };
    const Direction directions[] = {{kDprInput, "InputDPRAddress", module.InputDPRAddress},
                                    {kDprOutput, "OutputDPRAddress", module.OutputDPRAddress}};
    for (const Direction& d : directions) {
      const uint32_t bytes = d.direction == kDprInput ? module.InputBytes : module.OutputBytes;
      if (bytes == 0) continue;
      if (const std::string why = DprPlacementRefusal(master_, d.direction, module, d.start); !why.empty())
        Refuse(owner, std::string(d.element) + ": " + why);
    }
    MarkModuleDpr(master_, module);

    const auto tags = [&](std::vector<TagRecord>& list, int direction, const char* kind) {
      for (size_t i = 0; i < list.size(); ++i) {
        TagRecord& tag = list[i];
        const std::string tagOwner = owner + ", " + kind + " tag " + std::to_string(i + 1);
        Cut(tag.Name, "Name", tagOwner);
        if (const std::string why = TagPlacementRefusal(tag, module, direction); !why.empty())
          Refuse(tagOwner + " \"" + Beginning(tag.Name) + "\"",
                 "StartPos " + std::to_string(tag.StartPos) + ", EndPos " + std::to_string(tag.EndPos) + ": " + why);
      }
    };
    tags(module.m_InputTagList, 0, "input");
    tags(module.m_OutputTagList, 1, "output");
  }

  ModelEngine& engine_;
  MasterRecord& master_;
  GsdEntryCache& gsd_;
  LoadInfoList& loadInfo_;
  const std::string& where_;
};

}  // namespace

void CheckMasterSystem(ModelEngine& engine, MasterRecord& master, GsdEntryCache& gsd, LoadInfoList& loadInfo,
                       const std::string& where) {
  MasterSystemCheck(engine, master, gsd, loadInfo, where).Run();
}

}  // namespace pb::projectfile

namespace pb::projectfile {

namespace {

std::string MasterSystemOwner(size_t slot) {
  return "master system " + std::to_string(slot + 1) + " (BusNo " + std::to_string(slot) + ")";
}

[[noreturn]] void RefuseAt(size_t slot, const std::string& owner, const std::string& detail) {
  MalformedProjectFile e(detail);
  e.Within(owner);
  e.Within(MasterSystemOwner(slot));
  throw e;
}

}  // namespace

void CheckProject(const std::array<MasterRecord*, 16>& slots, const std::array<bool, 16>& loaded,
                  LoadInfoList& loadInfo) {
  // Titles and the bus's profile against the masters the project keeps and
  // those read before.
  size_t multiMaster = slots.size();
  size_t hotStandby = slots.size();
  for (size_t i = 0; i < slots.size(); ++i) {
    const MasterRecord* master = slots[i];
    if (master == nullptr || !master->IsUsed()) continue;
    if (master->Profile == kProfileMultiMasterDp && multiMaster == slots.size()) multiMaster = i;
    if (master->HotStandby != 0 && hotStandby == slots.size()) hotStandby = i;
    if (!loaded[i] || master->PB_Name.empty()) continue;
    for (size_t j = 0; j < slots.size(); ++j) {
      const MasterRecord* other = slots[j];
      if (j == i || other == nullptr || !other->IsUsed() || (loaded[j] && j > i)) continue;
      if (other->PB_Name == master->PB_Name)
        RefuseAt(i, "master",
                 "PB_Name \"" + Beginning(master->PB_Name) + "\" is the title of " + MasterSystemOwner(j) + " too");
    }
  }
  if (multiMaster < slots.size() && hotStandby < slots.size()) {
    const size_t at = loaded[hotStandby] ? hotStandby : multiMaster;
    RefuseAt(at, "master",
             "the hot-standby master of " + MasterSystemOwner(hotStandby) + " cannot run on the MultiMasterDP bus of " +
                 MasterSystemOwner(multiMaster) + " (HotStandby, Profile)");
  }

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
            loadInfo.lines.push_back(MasterSystemOwner(i) + ", " + StationOwner(slave) + ", module " +
                                     std::to_string(m + 1) + ", " + kind + " tag " + std::to_string(t + 1) + " \"" +
                                     Beginning(tag.Name) +
                                     "\": another tag of the project has this name; it is named \"" + name + "\" now");
            tag.Name = name;
          }
  }
}

}  // namespace pb::projectfile
