// Exports of the model family: master systems, slaves and bus parameters. Each is a
// thin shell: read the text, call the typed core, write the answer.
#include <string>
#include <vector>

#include "abi/Barrier.h"
#include "abi/model_formats.h"
#include "core/Fields.h"
#include "core/Text.h"
#include "model/BusTimes.h"
#include "model/MasterProperties.h"
#include "model/MasterSystems.h"
#include "model/Slaves.h"
#include "state/Engine.h"

namespace pb {
namespace {

template <class T, class V>
void Put(T* out, V value) {
  if (out) *out = static_cast<T>(value);
}

int32_t GetMasterProperty(Engine& engine, int32_t id, PbcoreText* text) {
  MasterRecord& m = engine.project.CurrentMasterRecord();
  const MasterParameterBlock& b = m.Block;
  std::string answer;
  switch (id) {
    case PBMASTER_NAME:
      answer = m.Name;
      break;
    case PBMASTER_BAUD:
      answer = std::to_string(b.BaudRate);
      break;
    case PBMASTER_COMMENT:
      answer = m.Comment;
      break;
    case PBMASTER_GROUP_SYNC:
      answer = GroupFlagsString(b.GroupSync);
      break;
    case PBMASTER_GROUP_FREEZE:
      answer = GroupFlagsString(b.GroupFreeze);
      break;
    case PBMASTER_PROFILE:
      answer = std::to_string(m.Profile);
      break;
    case PBMASTER_RESERVED:
      break;
    case PBMASTER_BUSPAR: {
      const BusParameterFields fields = GetMasterBusParameters(m);
      answer = JoinNumbers({fields.begin(), fields.end()});
      break;
    }
    case REPEATER:
      answer = std::to_string(b.RepeaterCount);
      break;
    case PBTITEL:
      answer = m.PB_Name;
      break;
    case PBMASTER_DPR_ADDRESSING_MODE:
      answer = std::to_string(b.WordAddr_Mode);
      break;
    case PBMASTER_DPR_STORAGE_FORMAT:
      answer = std::to_string(b.Motorola__Format);
      break;
    case PBMASTER_DPR_OFFSET_INPUT:
      answer = std::to_string(m.Adressing_Offset_Inp);
      break;
    case PBMASTER_DPR_OFFSET_OUTPUT:
      answer = std::to_string(m.Adressing_Offset_Outp);
      break;
    case PBMASTER_DPR_LENGTH_INPUT:
      answer = std::to_string(GetMasterDprLength(engine, true));
      break;
    case PBMASTER_DPR_LENGTH_OUTPUT:
      answer = std::to_string(GetMasterDprLength(engine, false));
      break;
    case PBMASTER_HOT_STANDBY:
      answer = std::to_string(m.HotStandby);
      break;
    case PBMASTER_HSBY_SWITCHOVERTIME:
      answer = std::to_string(m.HotStandbySwitchoverTime);
      break;
    default:
      return -1;
  }
  WriteText(text, answer);
  return 1;
}

int32_t SetMasterProperty(Engine& engine, int32_t id, PbcoreText* text) {
  MasterRecord& m = engine.project.CurrentMasterRecord();
  // The group fields end at the first NUL, whatever the length says.
  if (id == PBMASTER_GROUP_SYNC || id == PBMASTER_GROUP_FREEZE)
    return SetMasterGroupMask(engine, id == PBMASTER_GROUP_SYNC, GroupFields(ReadTextToNul(text)));

  const std::string in = ReadText(text);
  const std::vector<int32_t> numbers = PropertyNumbers(in);
  const int32_t first = numbers.empty() ? 0 : numbers.front();
  // Fields stored as numbers are read whole, so that their range check sees
  // what was typed; a number the record cannot hold is refused, never cut.
  const std::vector<int64_t> wide = PropertyWideNumbers(in);
  switch (id) {
    case PBMASTER_NAME:
      m.Name = in;
      return 1;
    case PBMASTER_COMMENT:
      m.Comment = in;
      return 1;
    case PBMASTER_BAUD: {
      const SlaveRecord* refused = nullptr;
      const int32_t result = SetMasterBaudRate(engine, first, &refused);
      if (result == -19 && refused) WriteText(text, refused->Name + " (" + std::to_string(refused->Address) + ")");
      return result;
    }
    case PBMASTER_PROFILE:
      return SetMasterProfile(engine, first);
    case PBMASTER_RESERVED:
      return 1;
    case PBMASTER_BUSPAR: {
      // Eleven fields: a missing one reads as 0, and one past the eleventh is
      // not read.
      std::vector<int64_t> fields = wide;
      fields.resize(std::tuple_size_v<BusParameterFields>, 0);
      return SetMasterBusParameters(engine, fields);
    }
    case REPEATER:
      return SetMasterRepeaterCount(engine, wide.empty() ? 0 : wide.front());
    case PBTITEL:
      return SetMasterTitle(engine, in);
    case PBMASTER_DPR_OFFSET_INPUT:
    case PBMASTER_DPR_OFFSET_OUTPUT:
      return SetMasterDprOffset(engine, id == PBMASTER_DPR_OFFSET_INPUT, ParseInt64Prefix(in));
    case PBMASTER_HOT_STANDBY:
      return SetMasterHotStandby(m, first);
    case PBMASTER_HSBY_SWITCHOVERTIME:
      return SetMasterSwitchover(engine, wide);
    default:
      return -1;  // the memory layout comes from the GSD file and is not set here
  }
}

void PutSlave(const SlaveRecord* slave, int32_t* address, PbcoreText* text) {
  Put(address, slave->Address);
  WriteText(text, NamePairString(slave->Name, slave->GSDFileName));
}

bool BeginsWithOne(std::string_view text) {
  return !text.empty() && text.front() == '1';
}

int32_t GetSlaveProperty(SlaveRecord& s, int32_t id, PbcoreText* text) {
  std::string answer;
  switch (id) {
    case SLAVE_NAME:
      answer = s.Name;
      break;
    case SLAVE_COMMENT:
      answer = s.Comment;
      break;
    case SLAVE_GSDFILENAME:
      answer = s.GSDFileName;
      break;
    case SLAVE_GROUP_IDENT:
      answer = GroupFlagsString(s.Group_Ident);
      break;
    case SLAVE_WDOGBIT:
      answer = std::to_string(s.WDogBit);
      break;
    case SLAVE_DPV1_DATA: {
      const auto values = GetSlaveDpv1Data(s);
      answer = JoinNumbers({values.begin(), values.end()});
      break;
    }
    case SLAVE_DPV1_ACTIVATE:
      answer = std::to_string(s.DPV1_Activated);
      break;
    case SLAVE_ACTIVATE:
      answer = std::to_string(s.Active);
      break;
    default:
      return -1;
  }
  WriteText(text, answer);
  return 1;
}

int32_t SetSlaveProperty(Engine& engine, SlaveRecord& s, int32_t id, PbcoreText* text) {
  const std::string in = ReadText(text);
  switch (id) {
    case SLAVE_NAME:
      s.Name = in;
      return 1;
    case SLAVE_COMMENT:
      s.Comment = in;
      return 1;
    case SLAVE_GROUP_IDENT:
      return SetSlaveGroups(engine, s, GroupFields(in));
    case SLAVE_WDOGBIT:
      s.WDogBit = BeginsWithOne(in) ? 1 : 0;
      return 1;
    case SLAVE_DPV1_DATA: {
      const std::vector<std::string> fields = PropertyFields(in);
      SlaveDpv1Settings settings;
      if (!fields.empty()) settings.alarmModeField = fields[0];
      for (size_t i = 0; i < settings.flags.size(); ++i)
        settings.flags[i] = i + 1 < fields.size() && fields[i + 1].front() != '0';
      return SetSlaveDpv1Data(engine, s, settings);
    }
    case SLAVE_DPV1_ACTIVATE:
      SetSlaveDpv1Activated(s, BeginsWithOne(in));
      return 1;
    case SLAVE_ACTIVATE:
      s.Active = BeginsWithOne(in) ? 1 : 0;
      return 1;
    default:
      return -1;  // the GSD file of a slave is fixed when it is added
  }
}

}  // namespace
}  // namespace pb

using pb::GetEngine;

PBCORE_EXPORT_TEXTS(PBCORE_AddMaster, (int32_t pbNo, int32_t station, PbcoreText* name), (name),
                    { return pb::AddMaster(GetEngine(), pbNo, station, pb::ReadText(name)); })

PBCORE_EXPORT_TEXTS(PBCORE_GetMaster, (int32_t pbNo, int32_t* station, PbcoreText* text), (text), {
  pb::MasterInfo info;
  const int32_t result = pb::GetMaster(GetEngine(), pbNo, info);
  if (result != 1) return result;
  pb::Put(station, info.station);
  pb::WriteText(text, pb::NamePairString(info.name, info.gsdFileName));
  return 1;
})

PBCORE_EXPORT_TEXTS(PBCORE_GetSetMasterProperty, (int32_t pbNo, int32_t propertyId, int32_t access, PbcoreText* text),
                    (text), {
                      pb::Engine& engine = GetEngine();
                      if (!pb::SelectMaster(engine, pbNo)) return -20;
                      if (access == PBCORE_PROPERTY_GET) return pb::GetMasterProperty(engine, propertyId, text);
                      if (access == PBCORE_PROPERTY_SET) return pb::SetMasterProperty(engine, propertyId, text);
                      return -1;
                    })

PBCORE_EXPORT_GUARDED(PBCORE_SaveMasterProp, (int32_t pbNo), { return pb::SaveMasterProp(GetEngine(), pbNo); })

PBCORE_EXPORT_GUARDED(PBCORE_UndoMaPropModifications, (void), {
  pb::UndoMasterPropModifications(GetEngine());
  return 0;
})

PBCORE_EXPORT_GUARDED(PBCORE_RemMaster, (int32_t pbNo), { return pb::RemMaster(GetEngine(), pbNo); })

PBCORE_EXPORT_GUARDED(PBCORE_MoveMaster, (int32_t pbNo, int32_t station),
                      { return pb::MoveMaster(GetEngine(), pbNo, station); })

PBCORE_EXPORT_GUARDED(PBCORE_OpenGroupOverview, (void), {
  pb::OpenGroupOverview(GetEngine());
  return 0;
})

PBCORE_EXPORT_GUARDED(PBCORE_CancelGroupOverview, (void), {
  pb::CancelGroupOverview(GetEngine());
  return 0;
})

PBCORE_EXPORT_TEXTS(PBCORE_GetPBAddresses, (int32_t pbNo, PbcoreText* text), (text), {
  std::vector<uint32_t> addresses;
  const int32_t result = pb::GetPbAddresses(GetEngine(), pbNo, addresses);
  if (result != 1) return result;
  pb::WriteText(text, pb::JoinNumbers({addresses.begin(), addresses.end()}));
  return 1;
})

PBCORE_EXPORT_GUARDED(PBCORE_ChkNewAddr, (int32_t pbNo, int32_t address),
                      { return pb::ChkNewAddr(GetEngine(), pbNo, address); })

PBCORE_EXPORT_GUARDED(PBCORE_ChkMMDPAddr, (void), { return pb::ChkMMDPAddr(GetEngine()); })

PBCORE_EXPORT_TEXTS(PBCORE_AddSlave, (int32_t pbNo, int32_t address, PbcoreText* text), (text), {
  std::string answer;
  const int32_t result = pb::AddSlave(GetEngine(), pbNo, address, pb::ReadText(text), answer);
  if (result >= 0 || result == -19) pb::WriteText(text, answer);
  return result;
})

PBCORE_EXPORT_TEXTS(PBCORE_GetFirstSlave, (int32_t pbNo, int32_t* address, PbcoreText* text), (text), {
  const pb::SlaveRecord* slave = nullptr;
  const int32_t result = pb::GetFirstSlave(GetEngine(), pbNo, &slave);
  if (result == 1) pb::PutSlave(slave, address, text);
  return result;
})

PBCORE_EXPORT_TEXTS(PBCORE_GetNextSlave, (int32_t * address, PbcoreText* text), (text), {
  const pb::SlaveRecord* slave = nullptr;
  const int32_t result = pb::GetNextSlave(GetEngine(), &slave);
  if (result == 1) pb::PutSlave(slave, address, text);
  return result;
})

PBCORE_EXPORT_GUARDED(PBCORE_SetActiveSlave, (int32_t pbNo, int32_t address),
                      { return pb::SetActiveSlave(GetEngine(), pbNo, address); })

PBCORE_EXPORT_TEXTS(PBCORE_GetSetSlaveProperty, (int32_t propertyId, int32_t access, PbcoreText* text), (text), {
  pb::Engine& engine = GetEngine();
  pb::SlaveRecord* slave = pb::CurrentSlaveRecord(engine);
  if (!slave) return -5;
  if (access == PBCORE_PROPERTY_GET) return pb::GetSlaveProperty(*slave, propertyId, text);
  if (access == PBCORE_PROPERTY_SET) return pb::SetSlaveProperty(engine, *slave, propertyId, text);
  return -1;
})

PBCORE_EXPORT_GUARDED(PBCORE_ReCalculateTTr,
                      (uint32_t * ttr, uint32_t* totalTtr, uint32_t* watchdog, uint32_t* tid1, uint32_t* tid2,
                       int32_t useStoredWatchdog),
                      {
                        pb::BusTimes times;
                        const int32_t result = pb::CalcBusTimes(GetEngine(), useStoredWatchdog == 1, times);
                        if (result != 1) return result;
                        pb::Put(ttr, times.TTR);
                        pb::Put(totalTtr, times.TotalTtr);
                        pb::Put(watchdog, times.Watchdog);
                        pb::Put(tid1, times.Tid1);
                        pb::Put(tid2, times.Tid2);
                        return 1;
                      })

PBCORE_EXPORT_GUARDED(PBCORE_GetWD_Factor, (uint32_t * count), {
  uint32_t w = 0;
  const int32_t result = pb::GetWatchdogFactor(GetEngine(), w);
  if (result == 1) pb::Put(count, w);
  return result;
})

PBCORE_EXPORT_GUARDED(PBCORE_CalcMasterHSA, (uint32_t * hsa), {
  uint32_t stored = 0;
  const int32_t result = pb::CalcMasterHsa(GetEngine(), stored);
  if (result >= 0) pb::Put(hsa, stored);
  return result;
})

PBCORE_EXPORT_GUARDED(PBCORE_SetMasterHSA, (int32_t hsa), { return pb::SetMasterHsa(GetEngine(), hsa); })
