// The three keyword tables of the GSD readers and the keyword arrays the
// matcher works on. The tables are constant; engine set-up copies them into
// the arrays, which are empty before.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gsd/GsdText.h"

namespace pb {

// Keyword numbers of the main table that the readers switch on.
namespace kw {
enum : int32_t {
  PROFIBUS_DP = 0,
  VENDOR_NAME,
  MODEL_NAME,
  STATION_TYPE,
  DIAG_UPDATE_DELAY,
  DPV1_SLAVE,
  C1_READ_WRITE_SUPP,
  C1_READ_WRITE_REQUIRED,
  C1_MAX_DATA_LEN,
  C1_RESPONSE_TIMEOUT,
  C2_READ_WRITE_SUPP,
  C2_MAX_DATA_LEN,
  C2_RESPONSE_TIMEOUT,
  C2_READ_WRITE_REQUIRED,
  C2_MAX_COUNT_CHANNELS,
  MAX_INITIATE_PDU_LENGTH,
  WD_BASE_1MS_SUPP,
  DIAGNOSTIC_ALARM_SUPP,
  PROCESS_ALARM_SUPP,
  PULL_PLUG_ALARM_SUPP,
  STATUS_ALARM_SUPP,
  UPDATE_ALARM_SUPP,
  MANUFACTURER_SPECIFIC_ALARM_SUPP,
  EXTRA_ALARM_SAP_SUPP,
  ALARM_SEQUENCE_MODE_COUNT,
  ALARM_TYPE_MODE_SUPP,
  DIAGNOSTIC_ALARM_REQUIRED,
  PROCESS_ALARM_REQUIRED,
  PULL_PLUG_ALARM_REQUIRED,
  STATUS_ALARM_REQUIRED,
  UPDATE_ALARM_REQUIRED,
  MANUFACTURER_SPECIFIC_ALARM_REQUIRED,
  EXTRA_ALARM_SAP_REQUIRED,
  SET_SLAVE_ADD_SUPP,
  CHECK_CFG_MODE,
  MIN_POLL_TIMEOUT,
  DPV1_MASTER,
  DPV1_CONFORMANCE_CLASS,
  C1_MASTER_READ_WRITE_SUPP,
  MASTER_DPV1_ALARM_SUPP,
  MASTER_DIAGNOSTIC_ALARM_SUPP,
  MASTER_PROCESS_ALARM_SUPP,
  MASTER_PULL_PLUG_ALARM_SUPP,
  MASTER_STATUS_ALARM_SUPP,
  MASTER_UPDATE_ALARM_SUPP,
  MASTER_MANUFACTURER_SPECIFIC_ALARM_SUPP,
  MASTER_EXTRA_ALARM_SAP_SUPP,
  MASTER_ALARM_SEQUENCE_MODE,
  MASTER_ALARM_TYPE_MODE_SUPP,
  SLAVE_FAMILY,
  MIN_SLAVE_INTERVALL,
  IDENT_NUMBER,
  GSD_REVISION,
  SLOT_NUMBER,
  MODULAR_STATION,
  MAX_MODULE,
  MAX_INPUT_LEN,
  MAX_OUTPUT_LEN,
  MAX_DATA_LEN,
  MODUL_OFFSET,
  BITMAP_DEVICE,
  MAXTSDR_9_6,
  MAXTSDR_19_2,
  MAXTSDR_31_25,
  MAXTSDR_45_45,
  MAXTSDR_93_75,
  MAXTSDR_187_5,
  MAXTSDR_500,
  MAXTSDR_1_5M,
  MAXTSDR_3M,
  MAXTSDR_6M,
  MAXTSDR_12M,
  FAIL_SAFE_REQUIRED,
  FAIL_SAFE,
  DPV1_DATA_TYPES,
  FREEZE_MODE_SUPP,
  SYNC_MODE_SUPP,
  USER_PRM_DATA_LEN,
  MAX_USER_PRM_DATA_LEN,
  USER_PRM_DATA,
  EXT_USER_PRM_DATA_CONST,
  EXT_USER_PRM_DATA_REF,
  MODULE,
  ENDMODULE,
  EXTUSERPRMDATA,
  UNIT_DIAG_BIT,
  CHANNEL_DIAG,
  UNIT_DIAG_AREA,
  UNIT_DIAG_AREA_END,
  PRMTEXT,
  ENDPRMTEXT,
  MAX_DIAG_DATA_LEN,
  ADRESSING_MODE,
  ADRESSING_FORMAT,
  ADRESSING_OFFSET_INP,
  ADRESSING_OFFSET_OUTP,
  DUAL_PORT_RAM_TYPE,
  ADRESSING_SIZE_INP,
  ADRESSING_SIZE_OUTP,
  SUPP_9_6,
  SUPP_19_2,
  SUPP_31_25,
  SUPP_45_45,
  SUPP_93_75,
  SUPP_187_5,
  SUPP_500,
  SUPP_1_5M,
  SUPP_3M,
  SUPP_6M,
  SUPP_12M,
  COUNT
};
}  // namespace kw

// Keywords of a MODULE block.
namespace modkw {
enum : int32_t { EXT_MODULE_PRM_DATA_LEN = 0, EXT_USER_PRM_DATA_CONST, EXT_USER_PRM_DATA_REF, ENDMODULE, COUNT };
}

// Keywords of an ExtUserPrmData block; 0 to 7 are also the data-type codes.
namespace dtkw {
enum : int32_t {
  BITAREA = 0,
  BIT,
  UNSIGNED8,
  UNSIGNED16,
  UNSIGNED32,
  SIGNED8,
  SIGNED16,
  SIGNED32,
  PRM_TEXT_REF,
  ENDEXTUSERPRMDATA,
  COUNT
};
}

extern const std::array<std::string_view, kw::COUNT> GsdKeywordTable;
extern const std::array<std::string_view, modkw::COUNT> GsdModuleKeywordTable;
extern const std::array<std::string_view, dtkw::COUNT> GsdDataTypeTable;

// One keyword array of the matcher, with an index by the first characters that
// keeps the table order (the first keyword in table order that matches wins).
class KeywordArray {
 public:
  void Assign(std::span<const std::string_view> table);
  void Clear();
  bool Empty() const { return words_.empty(); }
  size_t Size() const { return words_.size(); }
  const std::string& operator[](size_t i) const { return words_[i]; }

  // The index of the first keyword the (left-trimmed) line starts with, letter
  // case aside, the character after it not being a letter; -1 when none.
  // Inline up to the look-up of the line's key, which most lines that start no
  // keyword end at.
  int32_t Match(std::string_view line) const {
    if (line.size() < 8) return MatchShort(line);
    const uint64_t raw = gsdscan::Load8(line.data());
    const uint64_t key = (raw | kFold) & keyMask_;
    const size_t entry = slots_[Slot(key)];
    return entry == 0 ? -1 : MatchEntries(entry, key, raw, line);
  }

  // Learns what a line's keyword of `other` (its Match there) tells of its
  // keyword here, so that MatchGiven answers most lines without reading them.
  void Relate(const KeywordArray& other);
  // Match(line) for a line whose Match in the related array is `otherIndex`.
  int32_t MatchGiven(int32_t otherIndex, std::string_view line) const {
    if (otherIndex >= 0 && static_cast<size_t>(otherIndex) < byOther_.size()) {
      const int16_t known = byOther_[static_cast<size_t>(otherIndex)];
      if (known != kMustRead) return known;
    }
    return Match(line);
  }

 private:
  // The lines that can start with a keyword are found by a key: their first
  // keyLength_ characters (the shortest keyword's length, eight at most) in one
  // word, each with its 0x20 bit set. That folds letter case, and some other
  // characters together too, which the comparison of the keywords tells apart.
  // A hash of the key leads to the keywords that begin with it, in table
  // order; a line whose key no keyword has (most lines that start none) is
  // answered after one look-up. A table holds far fewer than 65,536 keywords.
  struct Candidate {
    // A keyword of up to eight characters: the keyword (zeros after it), and
    // the bytes of a word it fills. A longer one: its last eight characters,
    // and its first eight; its characters between those, from the ninth in
    // words of eight up to the word the last eight reach into, in words8_ from `rest`.
    uint64_t first;
    uint64_t second;
    uint32_t length;
    int32_t index;
    uint32_t rest;
  };
  struct Entry {
    uint64_t key;
    uint16_t begin, end;  // candidates_[begin] up to candidates_[end]
    uint16_t next;        // the next entry of the same hash, 0 for none
  };
  // A key's bytes have their 0x20 bit set.
  static constexpr uint64_t kFold = 0x2020202020202020ull;
  size_t Slot(uint64_t key) const { return static_cast<size_t>((key * multiplier_) >> shift_); }
  // Match for a line of fewer than eight characters.
  int32_t MatchShort(std::string_view line) const;
  // Match for a line whose key is `key`, its first (up to eight) characters
  // `raw`, from the entry `entry` on.
  int32_t MatchEntries(size_t entry, uint64_t key, uint64_t raw, std::string_view line) const;
  std::vector<std::string> words_;
  std::vector<uint64_t> words8_;  // the middles of the upper-cased keywords, as Candidate tells
  std::vector<Candidate> candidates_;
  std::vector<Entry> entries_;  // entries_[0] is no entry
  // By hash of a key: its first entry, 0 for none (all there are before Assign).
  std::vector<uint16_t> slots_ = std::vector<uint16_t>(2, 0);
  uint64_t multiplier_ = 0;
  uint32_t shift_ = 63;
  uint32_t keyLength_ = 0;
  uint64_t keyMask_ = 0;
  // By keyword of the related array: the keyword here a line with that keyword
  // has (-1 none), or kMustRead where it takes reading the line.
  static constexpr int16_t kMustRead = -2;
  std::vector<int16_t> byOther_;
};

struct GsdKeywordArrays {
  KeywordArray main;
  KeywordArray module;
  KeywordArray dataType;
};

// ALARM_SEQUENCE_MODE_COUNT coded as the mode number 0 to 7 (2 -> 1 ... 32 -> 7,
// any other count 0), as the GSD queries answer it and the slave record carries it.
inline uint8_t CodeAlarmSequenceCount(uint32_t count) {
  switch (count) {
    case 2:
      return 1;
    case 4:
      return 2;
    case 8:
      return 3;
    case 12:
      return 4;
    case 16:
      return 5;
    case 24:
      return 6;
    case 32:
      return 7;
    default:
      return 0;
  }
}

}  // namespace pb
