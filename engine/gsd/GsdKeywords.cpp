#include "gsd/GsdKeywords.h"

#include <algorithm>

#include "gsd/GsdText.h"

namespace pb {

const std::array<std::string_view, kw::COUNT> GsdKeywordTable = {
    "#PROFIBUS_DP",
    "VENDOR_NAME",
    "MODEL_NAME",
    "STATION_TYPE",
    "DIAG_UPDATE_DELAY",
    "DPV1_SLAVE",
    "C1_READ_WRITE_SUPP",
    "C1_READ_WRITE_REQUIRED",
    "C1_MAX_DATA_LEN",
    "C1_RESPONSE_TIMEOUT",
    "C2_READ_WRITE_SUPP",
    "C2_MAX_DATA_LEN",
    "C2_RESPONSE_TIMEOUT",
    "C2_READ_WRITE_REQUIRED",
    "C2_MAX_COUNT_CHANNELS",
    "MAX_INITIATE_PDU_LENGTH",
    "WD_BASE_1MS_SUPP",
    "DIAGNOSTIC_ALARM_SUPP",
    "PROCESS_ALARM_SUPP",
    "PULL_PLUG_ALARM_SUPP",
    "STATUS_ALARM_SUPP",
    "UPDATE_ALARM_SUPP",
    "MANUFACTURER_SPECIFIC_ALARM_SUPP",
    "EXTRA_ALARM_SAP_SUPP",
    "ALARM_SEQUENCE_MODE_COUNT",
    "ALARM_TYPE_MODE_SUPP",
    "DIAGNOSTIC_ALARM_REQUIRED",
    "PROCESS_ALARM_REQUIRED",
    "PULL_PLUG_ALARM_REQUIRED",
    "STATUS_ALARM_REQUIRED",
    "UPDATE_ALARM_REQUIRED",
    "MANUFACTURER_SPECIFIC_ALARM_REQUIRED",
    "EXTRA_ALARM_SAP_REQUIRED",
    "SET_SLAVE_ADD_SUPP",
    "CHECK_CFG_MODE",
    "MIN_POLL_TIMEOUT",
    "DPV1_MASTER",
    "DPV1_CONFORMANCE_CLASS",
    "C1_MASTER_READ_WRITE_SUPP",
    "MASTER_DPV1_ALARM_SUPP",
    "MASTER_DIAGNOSTIC_ALARM_SUPP",
    "MASTER_PROCESS_ALARM_SUPP",
    "MASTER_PULL_PLUG_ALARM_SUPP",
    "MASTER_STATUS_ALARM_SUPP",
    "MASTER_UPDATE_ALARM_SUPP",
    "MASTER_MANUFACTURER_SPECIFIC_ALARM_SUPP",
    "MASTER_EXTRA_ALARM_SAP_SUPP",
    "MASTER_ALARM_SEQUENCE_MODE",
    "MASTER_ALARM_TYPE_MODE_SUPP",
    "SLAVE_FAMILY",
    "MIN_SLAVE_INTERVALL",
    "IDENT_NUMBER",
    "GSD_REVISION",
    "SLOT_NUMBER",
    "MODULAR_STATION",
    "MAX_MODULE",
    "MAX_INPUT_LEN",
    "MAX_OUTPUT_LEN",
    "MAX_DATA_LEN",
    "MODUL_OFFSET",
    "BITMAP_DEVICE",
    "MAXTSDR_9.6",
    "MAXTSDR_19.2",
    "MAXTSDR_31.25",
    "MAXTSDR_45.45",
    "MAXTSDR_93.75",
    "MAXTSDR_187.5",
    "MAXTSDR_500",
    "MAXTSDR_1.5M",
    "MAXTSDR_3M",
    "MAXTSDR_6M",
    "MAXTSDR_12M",
    "FAIL_SAFE_REQUIRED",
    "FAIL_SAFE",
    "DPV1_DATA_TYPES",
    "FREEZE_MODE_SUPP",
    "SYNC_MODE_SUPP",
    "USER_PRM_DATA_LEN",
    "MAX_USER_PRM_DATA_LEN",
    "USER_PRM_DATA",
    "EXT_USER_PRM_DATA_CONST",
    "EXT_USER_PRM_DATA_REF",
    "MODULE",
    "ENDMODULE",
    "EXTUSERPRMDATA",
    "UNIT_DIAG_BIT",
    "CHANNEL_DIAG",
    "UNIT_DIAG_AREA",
    "UNIT_DIAG_AREA_END",
    "PRMTEXT",
    "ENDPRMTEXT",
    "MAX_DIAG_DATA_LEN",
    "ADRESSING_MODE",
    "ADRESSING_FORMAT",
    "ADRESSING_OFFSET_INP",
    "ADRESSING_OFFSET_OUTP",
    "DUAL_PORT_RAM_TYPE",
    "ADRESSING_SIZE_INP",
    "ADRESSING_SIZE_OUTP",
    "9.6_SUPP",
    "19.2_SUPP",
    "31.25_SUPP",
    "45.45_SUPP",
    "93.75_SUPP",
    "187.5_SUPP",
    "500_SUPP",
    "1.5M_SUPP",
    "3M_SUPP",
    "6M_SUPP",
    "12M_SUPP",
};

const std::array<std::string_view, modkw::COUNT> GsdModuleKeywordTable = {
    "EXT_MODULE_PRM_DATA_LEN", "EXT_USER_PRM_DATA_CONST", "EXT_USER_PRM_DATA_REF", "ENDMODULE"};

const std::array<std::string_view, dtkw::COUNT> GsdDataTypeTable = {
    "BITAREA", "BIT",      "UNSIGNED8", "UNSIGNED16",   "UNSIGNED32",
    "SIGNED8", "SIGNED16", "SIGNED32",  "PRM_TEXT_REF", "ENDEXTUSERPRMDATA"};

void KeywordArray::Assign(std::span<const std::string_view> table) {
  Clear();
  for (std::string_view word : table) {
    words_.emplace_back(word);
    // Each keyword in whole words, zeros after it.
    std::string padded(word);
    padded.resize((word.size() + 7) / 8 * 8, '\0');
    for (size_t k = 0; k < padded.size(); k += 8) chunks_.push_back(gsdscan::Load8(padded.data() + k));
  }
  // Each keyword's bucket(s), then the buckets in order, keywords in table order within each.
  std::vector<std::pair<size_t, size_t>> listed;  // bucket, keyword
  for (size_t i = 0; i < words_.size(); ++i) {
    const std::string& word = words_[i];
    if (word.empty()) continue;
    const auto first = static_cast<unsigned char>(word[0]);
    if (word.size() == 1) {
      for (unsigned char second = 0; second < 32; ++second) listed.emplace_back(Bucket(first, second), i);
    } else {
      listed.emplace_back(Bucket(first, static_cast<unsigned char>(word[1])), i);
    }
  }
  std::stable_sort(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<uint32_t> chunkOf(words_.size());
  for (size_t i = 0, chunk = 0; i < words_.size(); chunk += (words_[i].size() + 7) / 8, ++i)
    chunkOf[i] = static_cast<uint32_t>(chunk);
  bucket_.assign(256 * 32 + 1, 0);
  size_t next = 0;
  for (size_t b = 0; b <= 256 * 32; ++b) {
    bucket_[b] = static_cast<uint16_t>(candidates_.size());
    for (; next < listed.size() && listed[next].first == b; ++next) {
      const size_t i = listed[next].second;
      candidates_.push_back({chunks_[chunkOf[i]], gsdscan::ByteMask(words_[i].size()),
                             static_cast<uint32_t>(words_[i].size()), static_cast<int32_t>(i), chunkOf[i]});
    }
  }
}

void KeywordArray::Relate(const KeywordArray& other) {
  auto isLetter = [](char ch) { return GsdUpper(ch) >= 'A' && GsdUpper(ch) <= 'Z'; };
  byOther_.assign(other.Size(), -1);
  for (size_t m = 0; m < other.Size(); ++m) {
    // A line starting with keyword X (a non-letter after it) starts with keyword
    // Y of this array when Y equals X; when one is a prefix of the other and the
    // character after the shorter is no letter, only the line itself can tell.
    const std::string x = UpperCopy(other[m]);
    int16_t known = -1;
    for (size_t j = 0; j < words_.size(); ++j) {
      const std::string y = UpperCopy(words_[j]);
      // The first keyword in table order that the line surely starts with wins.
      if (y == x) {
        known = static_cast<int16_t>(j);
        break;
      }
      const std::string& shorter = y.size() < x.size() ? y : x;
      const std::string& longer = y.size() < x.size() ? x : y;
      if (longer.compare(0, shorter.size(), shorter) == 0 && !isLetter(longer[shorter.size()])) {
        known = kMustRead;
        break;
      }
    }
    byOther_[m] = x.empty() ? kMustRead : known;
  }
}

void KeywordArray::Clear() {
  byOther_.clear();
  words_.clear();
  chunks_.clear();
  candidates_.clear();
  bucket_.clear();
}

int32_t KeywordArray::Match(std::string_view line) const {
  if (line.empty() || bucket_.empty()) return -1;
  const size_t b = Bucket(static_cast<unsigned char>(GsdUpper(line[0])),
                          line.size() > 1 ? static_cast<unsigned char>(GsdUpper(line[1])) : 0);
  const size_t begin = bucket_[b];
  const size_t end = bucket_[b + 1];
  if (begin == end) return -1;
  const uint64_t head = gsdscan::Upper(gsdscan::LoadPartial(line.data(), std::min<size_t>(line.size(), 8)));
  for (size_t i = begin; i < end; ++i) {
    const Candidate& candidate = candidates_[i];
    if ((head & candidate.headMask) != candidate.head || line.size() < candidate.length) continue;
    size_t k = 8;
    for (const uint64_t* chunk = &chunks_[candidate.chunk + 1]; k < candidate.length; k += 8, ++chunk) {
      const size_t n = std::min<size_t>(candidate.length - k, 8);
      // Whole words where the line has them, the bytes after the keyword masked off.
      const uint64_t text = line.size() - k >= 8 ? gsdscan::Load8(line.data() + k) & gsdscan::ByteMask(n)
                                                 : gsdscan::LoadPartial(line.data() + k, n);
      if (gsdscan::Upper(text) != *chunk) break;
    }
    if (k < candidate.length) continue;
    if (line.size() == candidate.length) return candidate.index;
    const char next = GsdUpper(line[candidate.length]);
    if (next < 'A' || next > 'Z') return candidate.index;
  }
  return -1;
}

}  // namespace pb
