// One installed GSD file: its keyword values, module definitions,
// user-parameter definitions, parameter texts and diagnosis texts.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gsd/GsdKeywords.h"
#include "gsd/GsdRecords.h"
#include "gsd/ModuleRecord.h"

namespace pb {

class GsdTextFile;
class ParsedGsd;

// The keywords of a master module's area sizes, as a file spells them.
inline constexpr std::array<const char*, 2> kMasterAreaSizeKeywords = {"Adressing_Size_Inp", "Adressing_Size_Outp"};

// Bounds for indexes a GSD file supplies: parameter bytes of a module or slave,
// and diagnosis bits of a slave (8 bits per diagnosis byte).
inline constexpr int32_t kMaxUserPrmBytes = 244;
inline constexpr int32_t kMaxDiagBits = 8 * 244;
// How many unit-diagnosis area texts (gaps included) one entry holds at most,
// so that a broken file cannot make us allocate without end.
inline constexpr size_t kMaxUnitDiagAreaSlots = 1u << 16;

// Mode flag bits.
inline constexpr uint8_t kFreezeModeFlag = 0x10;
inline constexpr uint8_t kSyncModeFlag = 0x20;

// Number of baud rates in keyword rate order (9.6 kbit/s ... 12 Mbit/s).
inline constexpr int32_t kKeywordRateCount = 11;

struct GsdLibraryEntry {
  uint32_t ProjectUseCount = 0;
  // Which installation put the entry into the library (the library's count
  // of changes then, 0 for an entry put there by hand): what was found of an
  // entry stays true while the entry at its place is of the same
  // installation, whatever else of the library changed.
  uint64_t InstallSerial = 0;
  uint32_t MaxBaudRateIndex = 10;
  // The rates the file supports, one bit per rate in keyword rate order: those
  // whose rate-support keyword it sets to 1 (9.6 kbit/s alone when it sets
  // none). A file may leave out a rate below its highest one. Every rate until
  // the file has been read.
  uint16_t SupportedRates = (1u << kKeywordRateCount) - 1;
  std::string FileName;
  uint32_t STATION_TYPE = 0;
  uint32_t SLOT_NUMBER = 0;
  uint32_t DIAG_UPDATE_DELAY = 0;
  uint32_t DPV1_SLAVE = 0;
  uint32_t C1_MAX_DATA_LEN = 0;
  uint32_t C1_RESPONSE_TIMEOUT = 0;
  uint32_t DIAGNOSTIC_ALARM_SUPP = 0;
  uint32_t PROCESS_ALARM_SUPP = 0;
  uint32_t PULL_PLUG_ALARM_SUPP = 0;
  uint32_t STATUS_ALARM_SUPP = 0;
  uint32_t UPDATE_ALARM_SUPP = 0;
  uint32_t MANUFACTURER_SPECIFIC_ALARM_SUPP = 0;
  uint32_t EXTRA_ALARM_SAP_SUPP = 0;
  uint32_t ALARM_SEQUENCE_MODE_COUNT = 0;
  uint32_t CHECK_CFG_MODE = 0;
  uint32_t ALARM_TYPE_MODE_SUPP = 0;
  uint32_t DIAGNOSTIC_ALARM_REQUIRED = 0;
  uint32_t PROCESS_ALARM_REQUIRED = 0;
  uint32_t PULL_PLUG_ALARM_REQUIRED = 0;
  uint32_t STATUS_ALARM_REQUIRED = 0;
  uint32_t UPDATE_ALARM_REQUIRED = 0;
  uint32_t MANUFACTURER_SPECIFIC_ALARM_REQUIRED = 0;
  uint32_t EXTRA_ALARM_SAP_REQUIRED = 0;
  uint32_t MODULAR_STATION = 0;
  std::string VENDOR_NAME;
  std::string MODEL_NAME;
  std::vector<std::string> UnitDiagBitTexts;  // by bit number
  std::vector<UnitDiagArea> UnitDiagAreas;
  std::vector<std::string> ChannelDiagTexts;  // by error number
  std::string SLAVE_FAMILY;                   // everything after the "=", untrimmed
  uint16_t MIN_SLAVE_INTERVALL = 0;
  uint16_t IDENT_NUMBER = 0;
  uint8_t MAX_DIAG_DATA_LEN = 0;
  uint8_t MAX_MODULE = 1;
  uint16_t MAX_INPUT_LEN = 0;
  uint16_t MAX_OUTPUT_LEN = 0;
  uint16_t MAX_DATA_LEN = 488;
  int32_t MAX_USER_PRM_DATA_LEN = 237;
  uint32_t MODUL_OFFSET = 0;
  std::string BITMAP_DEVICE;
  uint8_t ModeFlags = 0;  // kFreezeModeFlag, kSyncModeFlag
  uint32_t WD_BASE_1MS_SUPP = 0;
  uint32_t FAIL_SAFE = 0;
  uint32_t FAIL_SAFE_REQUIRED = 0;
  uint32_t DPV1_DATA_TYPES = 0;
  // Maximum station delay by baud-rate code (not keyword rate order).
  std::array<uint32_t, 12> MaxTsdr{60, 60, 60, 60, 100, 0, 150, 250, 450, 800, 400, 400};
  ModuleRecord GlobalModule;  // the slave's own user parameter data
  std::vector<PrmText> PrmTexts;
  std::vector<ExtUserPrmData> ExtUserPrmDatas;
  std::vector<ModuleRecord> Modules;  // MODULE definitions in file order
  uint32_t ADRESSING_MODE = 0;
  uint32_t ADRESSING_FORMAT = 0;
  uint32_t ADRESSING_OFFSET_INP = 0;
  uint32_t ADRESSING_OFFSET_OUTP = 0;
  uint32_t DUAL_PORT_RAM_TYPE = 0;
  uint32_t ADRESSING_SIZE_INP = 0;
  uint32_t ADRESSING_SIZE_OUTP = 0;
  // Which of the master module's area sizes (kMasterAreaSizeKeywords) a
  // master's file states, one bit each. A size the file does not state is
  // not the file's (no area is no master module): a project's own stands.
  // (The other memory keywords left out read as 0, their default.)
  uint8_t MasterAreaSizesStated = 0b11;
  uint32_t MIN_POLL_TIMEOUT = 0;
  uint32_t SET_SLAVE_ADD_SUPP = 0;
  uint32_t DPV1_MASTER = 0;
  uint32_t DPV1_CONFORMANCE_CLASS = 0;
  uint32_t C1_MASTER_READ_WRITE_SUPP = 0;
  uint32_t MASTER_DPV1_ALARM_SUPP = 0;
  uint32_t MASTER_DIAGNOSTIC_ALARM_SUPP = 0;
  uint32_t MASTER_PROCESS_ALARM_SUPP = 0;
  uint32_t MASTER_PULL_PLUG_ALARM_SUPP = 0;
  uint32_t MASTER_STATUS_ALARM_SUPP = 0;
  uint32_t MASTER_UPDATE_ALARM_SUPP = 0;
  uint32_t MASTER_MANUFACTURER_SPECIFIC_ALARM_SUPP = 0;
  uint32_t MASTER_EXTRA_ALARM_SAP_SUPP = 0;
  uint32_t MASTER_ALARM_SEQUENCE_MODE = 0;
  uint32_t MASTER_ALARM_TYPE_MODE_SUPP = 0;
  std::string PendingPath;  // full path until ReadGsdFile has read the details

  // The installation check (see GsdChecker.cpp) of the file at `path`: 0 passed,
  // else -22, -23 or -27 with the failed rule's message in `message`.
  int32_t CheckGsdFile(const ParsedGsd& parsed, const std::string& path, std::string& message);
  // The same on a file not parsed yet.
  int32_t CheckGsdFile(GsdTextFile& file, const std::string& path, std::string& message,
                       const GsdKeywordArrays& keywords);
  // The reason a refused installation leaves, from the check's result and
  // message: the keyword that is missing, the values that contradict each other.
  static std::string CheckRefusalReason(int32_t code, std::string_view message);

  // Reads the details of the file once (modules, parameter definitions, texts):
  // from PendingPath, or from the file as parsed already.
  void ReadGsdFile(const GsdKeywordArrays& keywords);
  void ReadGsdFile(const ParsedGsd& parsed, const GsdKeywordArrays& keywords);

  // Appends a definition read from the file and keeps the lookup index current.
  void AddExtUserPrmData(ExtUserPrmData definition);
  // Room for that many definitions in the list and its index.
  void ReserveExtUserPrmData(size_t count);

  // The definition / text block with that reference number; nullptr when the
  // file has none (the caller then skips the reference).
  const ExtUserPrmData* FindExtUserPrmData(uint32_t reference) const;
  const PrmText* FindPrmText(uint32_t reference) const;

  // Whether the file supports the rate of that rank in keyword rate order.
  bool SupportsRateRank(uint32_t rank) const {
    return rank <= MaxBaudRateIndex && rank < static_cast<uint32_t>(kKeywordRateCount) &&
           ((SupportedRates >> rank) & 1u) != 0;
  }

  // The catalog path: main family "@" vendor "@" model.
  std::string TreeViewPath() const;

 private:
  // Position of the first definition of each reference number in ExtUserPrmDatas,
  // kept by AddExtUserPrmData: large files have hundreds of definitions and
  // thousands of references to them. Lookups only read it, so readers on other
  // threads never change the entry.
  // An open-addressing table in one block: each slot holds a reference number
  // in its high half and its position + 1 in its low half (0 for a free slot).
  std::vector<uint64_t> extUserPrmDataIndex_;
  size_t extUserPrmDataIndexed_ = 0;  // list size the index describes

  // Makes room for `count` definitions, keeping the slots at most half full.
  void GrowExtUserPrmDataIndex(size_t count);
};

}  // namespace pb
