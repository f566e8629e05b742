#include <limits>
#include <string>
#include <string_view>

#include "core/Fields.h"
#include "model/MasterSystems.h"
#include "model/ModelEngine.h"
#include "model/ProjectRules.h"
#include "model/SlaveRecord.h"
#include "model/Slaves.h"
#include "model/ValueChecks.h"
#include "model/projectfile/Elements.h"
#include "model/projectfile/GsdEntryCache.h"
#include "model/projectfile/ProjectFileState.h"
#include "model/projectfile/ValueElement.h"
#include "pbcore.h"

namespace pb::projectfile {

namespace {

std::string TotalText(uint32_t total) {
  return total == 0 ? std::string("-") : std::to_string(total);
}

uint32_t TotalValue(pugi::xml_node child) {
  if (std::string_view(RawValue(child)) == "-") return 0;
  return static_cast<uint32_t>(NumberValue(child, 0, std::numeric_limits<int32_t>::max()));
}

// The plain 32-bit values of a slave, in the order they are written.
struct SlaveIntField {
  const char* name;
  uint32_t SlaveRecord::*field;
};
constexpr SlaveIntField kAlarmFields[] = {
    {"Diag_Update_Delay", &SlaveRecord::Diag_Update_Delay},
    {"Alarm_Sequence_Mode_Count", &SlaveRecord::Alarm_Sequence_Mode_Count},
    {"Diagnostic_Alarm_supp", &SlaveRecord::Diagnostic_Alarm_supp},
    {"Process_Alarm_supp", &SlaveRecord::Process_Alarm_supp},
    {"Pull_Plug_Alarm_supp", &SlaveRecord::Pull_Plug_Alarm_supp},
    {"Status_Alarm_supp", &SlaveRecord::Status_Alarm_supp},
    {"Update_Alarm_supp", &SlaveRecord::Update_Alarm_supp},
    {"Manufacturer_Specific_Alarm_supp", &SlaveRecord::Manufacturer_Specific_Alarm_supp},
    {"Extra_Alarm_SAP_SAP51", &SlaveRecord::Extra_Alarm_SAP_SAP51},
    {"Check_Cfg_Mode_DPV1", &SlaveRecord::Check_Cfg_Mode_DPV1},
    {"DPV1_Activated", &SlaveRecord::DPV1_Activated},
    {"Active", &SlaveRecord::Active},
};

}  // namespace

void WriteSlaveElement(SlaveRecord& slave, XmlOut& element) {
  WriteTextValue(element, "Name", slave.Name);
  WriteIntValue(element, "Address", slave.Address);
  WriteTextValue(element, "Group_Ident", MaskText(slave.Group_Ident));
  WriteIntValue(element, "WDogBit", slave.WDogBit);
  WriteTextValue(element, "Comment", slave.Comment);
  WriteTextValue(element, "GSDFileName", slave.GSDFileName);
  WriteTextValue(element, "Model_Name", slave.Model_Name);
  for (const SlaveIntField& f : kAlarmFields) {
    // A default the station's GSD file is still to give is left out, as the
    // file that was read left it out.
    if ((f.field == &SlaveRecord::Diag_Update_Delay && (slave.GsdDefaultsMissing & kSlaveDefaultDiagUpdateDelay)) ||
        (f.field == &SlaveRecord::Check_Cfg_Mode_DPV1 && (slave.GsdDefaultsMissing & kSlaveDefaultCheckCfgMode)))
      continue;
    WriteIntValue(element, f.name, slave.*f.field);
  }

  element.Begin("GlobalModule");
  WriteModuleElement(slave.GlobalModule, element);
  element.Break();
  element.End();

  slave.NrOutputBytes = 0;
  slave.NrInputBytes = 0;
  for (ModuleRecord& module : slave.Modules) {
    element.Begin("Module");
    element.Break();
    // The totals count what the modules hold now, before their bytes are analysed again.
    slave.NrOutputBytes += module.OutputBytes;
    slave.NrInputBytes += module.InputBytes;
    WriteModuleElement(module, element);
    element.Break();
    element.End();
  }
  WriteValueHoldingBreak(element, "NrOutputBytes", TotalText(slave.NrOutputBytes));
  WriteValueHoldingBreak(element, "NrInputBytes", TotalText(slave.NrInputBytes));
}

namespace {

// The value of one of the slave's plain fields as the model stores it (32
// bits): the diagnosis delay a count up to 2147483647, the alarm count one of
// the alarm modes', every other field a switch, 0 or 1. A value past its field
// that the storage holds is read; the project's rules mark it.
uint32_t SlaveFieldValue(pugi::xml_node child, uint32_t SlaveRecord::*field) {
  constexpr int64_t kStorageLast = std::numeric_limits<uint32_t>::max();
  if (field == &SlaveRecord::Diag_Update_Delay)
    return static_cast<uint32_t>(StoredNumber(child, 0, std::numeric_limits<int32_t>::max(), 0, kStorageLast));
  if (field == &SlaveRecord::Alarm_Sequence_Mode_Count)
    return static_cast<uint32_t>(StoredNumber(child, 0, 32, 0, kStorageLast));
  return static_cast<uint32_t>(StoredNumber(child, 0, 1, 0, kStorageLast));
}

// False when the module has no CfgData element. `owner` names the module in
// a refusal; `notes` takes its notes.
bool ReadModuleOf(pugi::xml_node child, LoadInfoList& loadInfo, ModuleRecord& module, const std::string& owner,
                  const ElementNotes& notes) {
  try {
    return ReadModuleElement(module, child, loadInfo, notes);
  } catch (MalformedProjectFile& e) {
    e.Within(owner);
    throw;
  }
}

}  // namespace

int32_t ReadSlaveElement(ModelEngine& /*engine*/, SlaveRecord& slave, pugi::xml_node element, bool readModules,
                         GsdEntryCache& /*gsd*/, LoadInfoList& loadInfo, std::vector<std::string>* readAsDefault,
                         std::vector<size_t>* withoutCfgData) {
  const auto noteCfgData = [&](bool held, size_t number) {
    if (!held && withoutCfgData != nullptr) withoutCfgData->push_back(number);
  };
  OnceEach once({"Name",
                 "Address",
                 "Group_Ident",
                 "WDogBit",
                 "Comment",
                 "GSDFileName",
                 "GlobalModule",
                 "NrOutputBytes",
                 "NrInputBytes",
                 "Diag_Update_Delay",
                 "Alarm_Sequence_Mode_Count",
                 "Diagnostic_Alarm_supp",
                 "Process_Alarm_supp",
                 "Pull_Plug_Alarm_supp",
                 "Status_Alarm_supp",
                 "Update_Alarm_supp",
                 "Manufacturer_Specific_Alarm_supp",
                 "Extra_Alarm_SAP_SAP51",
                 "Check_Cfg_Mode_DPV1",
                 "DPV1_Activated",
                 "Active",
                 "Model_Name"},
                {"Module"});
  // Lines that follow the station's name: the reader of the master system
  // puts the master system and the station in front.
  const ElementNotes notes(readAsDefault, "");
  TakeValueElements(element, once, notes, {"GlobalModule"}, {"Address"});
  // An empty flag, as some earlier versions wrote one, is the field's default.
  const auto emptyFlag = [&](pugi::xml_node child, const char* meaning) {
    if (std::string_view(RawValue(child)).find_first_not_of(' ') != std::string_view::npos) return false;
    if (readAsDefault != nullptr) notes.Add(std::string(child.name()) + " is empty; it is read as " + meaning);
    return true;
  };
  for (pugi::xml_node child : element.children()) {
    RequireElement(child, "Slave");
    const bool known = once.Take(child);
    const std::string_view name = child.name();
    if (!known) {
      NoteUnknownElement(child, notes);
    } else if (name == "Name") {
      slave.Name = TextValue(child, notes);
    } else if (name == "Address") {
      const int64_t address =
          NumberValue(child, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
      Require(child, StationAddressRefusal("station address", address));
      slave.Address = static_cast<uint32_t>(address);
    } else if (name == "Group_Ident") {
      slave.Group_Ident = emptyFlag(child, "no group (00000000)") ? 0 : MaskValue(child);
    } else if (name == "WDogBit") {
      slave.WDogBit = emptyFlag(child, "1, the watchdog on") ? 1 : SlaveFieldValue(child, &SlaveRecord::WDogBit);
    } else if (name == "Comment") {
      slave.Comment = TextValue(child, notes);
    } else if (name == "GSDFileName") {
      slave.GSDFileName = TextValue(child);
      // The name stays as the project spells it, whatever the letter case
      // the library spells it in (it finds names whatever their case), so
      // that a save writes the project's bytes. A file that is not installed
      // is marked until it is (ProjectRules.cpp). An empty name names no
      // file, as a missing element does: the station is marked until it is
      // replaced.
    } else if (name == "GlobalModule") {
      if (readModules)
        noteCfgData(ReadModuleOf(child, loadInfo, slave.GlobalModule, "the station's own parameters",
                                 notes.Inside("the station's own parameters")),
                    0);
    } else if (name == "Module") {
      if (readModules) {
        ModuleRecord module;
        const auto number = static_cast<int32_t>(slave.Modules.size() + 1);
        // Its notes name it as the module list and its marks do, by slot and
        // name, which is known once it is read.
        std::vector<std::string> moduleNotes;  // each ": note", or ", input tag 1: note"
        const bool held = ReadModuleOf(child, loadInfo, module, "module " + std::to_string(number),
                                       ElementNotes(readAsDefault != nullptr ? &moduleNotes : nullptr, ""));
        for (const std::string& line : moduleNotes) readAsDefault->push_back(", " + SlotText(number, module) + line);
        noteCfgData(held, static_cast<size_t>(number));
        slave.Modules.push_back(std::move(module));
      }
    } else if (name == "NrOutputBytes") {
      slave.NrOutputBytes = TotalValue(child);
    } else if (name == "NrInputBytes") {
      slave.NrInputBytes = TotalValue(child);
    } else if (name == "Model_Name") {
      // A loaded slave takes its model name from its GSD file; one whose file
      // is not installed keeps the file's, so that a save writes it back.
      if (readModules) slave.Model_Name = TextValue(child);
    } else {
      for (const SlaveIntField& f : kAlarmFields) {
        if (name == f.name) {
          slave.*f.field = SlaveFieldValue(child, f.field);
          break;
        }
      }
    }
  }
  // A membership or a switch the element lacks is read as a station just
  // added has it, and said so, as an empty one is.
  if (readAsDefault != nullptr) {
    if (!once.Seen("Group_Ident")) notes.Add("Group_Ident is missing; it is read as no group (00000000)");
    if (!once.Seen("WDogBit")) notes.Add("WDogBit is missing; it is read as 1, the watchdog on");
    if (!once.Seen("Active")) notes.Add("Active is missing; it is read as 1, the station active");
  }
  return 1;
}

}  // namespace pb::projectfile
