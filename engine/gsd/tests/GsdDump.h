// Everything the engine answers about one GSD file, as text: the install's
// answer, the catalog path, every keyword property, the module lists of the
// queries, and the details the slave and module dialogs, the download and the
// diagnosis use. Two builds that dump the same text for a file read it alike.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "gsd/GsdLibrary.h"
#include "gsd/GsdLibraryEntry.h"
#include "gsd/GsdSetup.h"
#include "gsd/ModuleRecord.h"
#include "pbcore.h"
#include "state/Engine.h"

namespace pb::test {

namespace dump {

// Writes one GSD file's answers into a single string, so that two readings can be compared as
// text. DumpGsdFile resets and sets up the shared engine, installs the path, asks through the
// exports, and only then reads the entry in full and prints its fields directly. Room supplies the
// buffer for each export call, while List and Module format number lists and module records. The
// order matters: the property and module queries answer for the current GSD, and the installed
// values must be printed before the full read.
struct Room {
  // The extra character leaves room for the terminator when a text fills the whole capacity.
  std::vector<char> data = std::vector<char>(PBCORE_TEXT_CAPACITY + 1, ' ');
  // Points into data, so data must be declared first, and a copied Room would still point at the
  // buffer of the one it came from.
  PbcoreText text{data.data(), PBCORE_TEXT_CAPACITY, PBCORE_TEXT_CAPACITY};
  explicit Room(const std::string& in = {}) {
    // Without input the length stays at the full capacity, which suits calls that only write. An
    // input text may have at most PBCORE_TEXT_CAPACITY characters, as the copy below does not
    // shorten it.
    if (in.empty()) return;
    std::copy(in.begin(), in.end(), data.begin());
    data[in.size()] = '\0';
    text.length = static_cast<int32_t>(in.size());
  }
  std::string Str() const {
    return text.length < 0 ? "<none>" : std::string(data.data(), static_cast<size_t>(text.length));
  }
};

template <class T>
std::string List(const std::vector<T>& values) {
  std::string out;
  // The cast prints any integer type as a decimal number. Each value is followed by a comma, so 5
  // and 170 give "5,170," and an empty list gives nothing.
  for (const T& v : values) out += std::to_string(static_cast<int64_t>(v)) + ",";
  return out;
}

// Puts one record on one line. The quotes around the name make blanks at its ends visible.
inline void Module(std::ostream& out, const char* what, const ModuleRecord& m) {
  out << what << " '" << m.Name << "' cfg=" << List(m.CfgData) << " in=" << m.InputBytes << " out=" << m.OutputBytes
      << " plain=" << List(m.m_ExtUserPrmData) << " const=" << List(m.m_ExtUserPrmDataConst)
      << " final=" << List(m.m_FinalUserPrmData) << " refs=";
  // Each reference becomes offset:reference:value, so offset 5, reference 1 and value 0 read
  // "5:1:0,".
  for (const ExtUserPrmDataValue& v : m.ExtUserPrmDataObjectRef)
    out << v.m_ExtUserPrmDataOffset << ":" << v.m_ExtUserPrmDataRef << ":" << v.Value << ",";
  out << "\n";
}

}  // namespace dump

// Installs `path` into a fresh GSD library and dumps what the engine answers.
inline std::string DumpGsdFile(const std::string& path) {
  using dump::Room;
  // The engine is shared by the whole process, so entries of an earlier run must go first. The
  // set-up has to follow, because PBCORE_Install answers -1 on an engine that is not set up.
  ResetEngineForTests();
  Engine& engine = GetEngine();
  ResetGsdForSetup(engine);
  std::ostringstream out;
  {
    Room r(path);
    const int32_t result = PBCORE_Install(&r.text);
    out << "install " << result << " " << r.Str() << "\n";
    // A refused file leaves no entry to describe, so the dump ends here. Its result and text are
    // already in it, which keeps refusals comparable too.
    if (result < 0) return out.str();
  }
  // Without a "/" rfind gives npos, and adding 1 wraps to 0, so the whole path is taken as the
  // name.
  const std::string name = path.substr(path.rfind('/') + 1);
  {
    Room r(name);
    // Makes the file the current GSD, which the property and module queries below rely on.
    const int32_t type = PBCORE_SetCurrentGSD_GetTreeViewPath(&r.text);
    out << "tree " << type << " " << r.Str() << "\n";
  }
  // The installed values first (what the catalog sees before any detail is read).
  const GsdLibraryEntry& installed = engine.gsd.GsdLibrary.back();
  out << "installed ident=" << installed.IDENT_NUMBER << " type=" << installed.STATION_TYPE << " vendor='"
      << installed.VENDOR_NAME << "' model='" << installed.MODEL_NAME << "' family='" << installed.SLAVE_FAMILY
      << "' dpv1=" << installed.DPV1_SLAVE << "\n";
  // The range runs past the ids that have a property on purpose of comparison: -1 and 55, for
  // example, are refused, and the refusal is dumped as well.
  for (int32_t id = -1; id <= 60; ++id) {
    Room r;
    const int32_t result = PBCORE_GetGSDProperty(id, &r.text);
    // The text counts only with result 1. A refused id leaves the buffer as it was, here a full
    // capacity of blanks.
    out << "property " << id << " " << result << " " << (result == 1 ? r.Str() : std::string()) << "\n";
  }
  // With withCfg 1 the configuration bytes stand before the module's name, with 0 the name stands
  // alone.
  for (int32_t withCfg = 0; withCfg <= 1; ++withCfg) {
    out << "modules " << withCfg << ":";
    int32_t result = 0;
    {
      Room r;
      // Selects the module list that the next-module calls walk on, so it has to come before them
      // in each pass.
      result = PBCORE_GetGSDFirstModuleName(withCfg, &r.text);
      if (result > 0) out << " [" << result << "]" << r.Str();
    }
    // Stops at the first result of 0 or below. The guard ends the walk after 100000 steps, should
    // the list never report its end.
    for (int guard = 0; result > 0 && guard < 100000; ++guard) {
      Room r;
      result = PBCORE_GetGSDNextModuleName(withCfg, &r.text);
      if (result > 0) out << " [" << result << "]" << r.Str();
    }
    out << " end " << result << "\n";
  }
  {
    Room r;
    // The search can change which GSD is current. The lines after it take the entry by its index,
    // so they do not depend on that.
    const int32_t result = PBCORE_SearchGSDIdx(installed.IDENT_NUMBER, &r.text);
    out << "search " << result << " " << r.Str() << "\n";
  }

  // Reads the last entry in full, the same one `installed` refers to, so fields printed twice show
  // whether the full read changes them.
  GsdLibraryEntry& e = *ReadGsdEntry(engine, static_cast<int32_t>(engine.gsd.GsdLibrary.size()) - 1);
  // The alarm flags follow each other without separators, in the order diagnostic, process,
  // pull-plug, status, update, manufacturer, extra SAP. A run of 0100000 thus means the process
  // alarm alone.
  out << "baud=" << e.MaxBaudRateIndex << " type=" << e.STATION_TYPE << " slots=" << e.SLOT_NUMBER
      << " delay=" << e.DIAG_UPDATE_DELAY << " dpv1=" << e.DPV1_SLAVE << " c1len=" << e.C1_MAX_DATA_LEN
      << " c1to=" << e.C1_RESPONSE_TIMEOUT << " alarms=" << e.DIAGNOSTIC_ALARM_SUPP << e.PROCESS_ALARM_SUPP
      << e.PULL_PLUG_ALARM_SUPP << e.STATUS_ALARM_SUPP << e.UPDATE_ALARM_SUPP << e.MANUFACTURER_SPECIFIC_ALARM_SUPP
      << e.EXTRA_ALARM_SAP_SUPP << " seq=" << e.ALARM_SEQUENCE_MODE_COUNT << " cfgmode=" << e.CHECK_CFG_MODE
      << " typemode=" << e.ALARM_TYPE_MODE_SUPP << " required=" << e.DIAGNOSTIC_ALARM_REQUIRED
      << e.PROCESS_ALARM_REQUIRED << e.PULL_PLUG_ALARM_REQUIRED << e.STATUS_ALARM_REQUIRED << e.UPDATE_ALARM_REQUIRED
      << e.MANUFACTURER_SPECIFIC_ALARM_REQUIRED << e.EXTRA_ALARM_SAP_REQUIRED << " modular=" << e.MODULAR_STATION
      << "\n";
  out << "vendor='" << e.VENDOR_NAME << "' model='" << e.MODEL_NAME << "' family='" << e.SLAVE_FAMILY << "' bitmap='"
      << e.BITMAP_DEVICE << "'\n";
  // The casts matter for byte-sized fields, which a stream would otherwise write as characters.
  out << "interval=" << e.MIN_SLAVE_INTERVALL << " ident=" << e.IDENT_NUMBER
      << " maxdiag=" << static_cast<int>(e.MAX_DIAG_DATA_LEN) << " maxmodule=" << static_cast<int>(e.MAX_MODULE)
      << " maxin=" << e.MAX_INPUT_LEN << " maxout=" << e.MAX_OUTPUT_LEN << " maxdata=" << e.MAX_DATA_LEN
      << " maxprm=" << e.MAX_USER_PRM_DATA_LEN << " offset=" << e.MODUL_OFFSET
      << " modes=" << static_cast<int>(e.ModeFlags) << " wd1ms=" << e.WD_BASE_1MS_SUPP << " failsafe=" << e.FAIL_SAFE
      << "/" << e.FAIL_SAFE_REQUIRED << " dpv1types=" << e.DPV1_DATA_TYPES << "\n";
  out << "tsdr=";
  for (uint32_t t : e.MaxTsdr) out << t << ",";
  out << " addressing=" << e.ADRESSING_MODE << "," << e.ADRESSING_FORMAT << "," << e.ADRESSING_OFFSET_INP << ","
      << e.ADRESSING_OFFSET_OUTP << "," << e.DUAL_PORT_RAM_TYPE << "," << e.ADRESSING_SIZE_INP << ","
      << e.ADRESSING_SIZE_OUTP << " poll=" << e.MIN_POLL_TIMEOUT << " setaddr=" << e.SET_SLAVE_ADD_SUPP
      << " master=" << e.DPV1_MASTER << "," << e.DPV1_CONFORMANCE_CLASS << "," << e.C1_MASTER_READ_WRITE_SUPP << ","
      << e.MASTER_DPV1_ALARM_SUPP << "," << e.MASTER_DIAGNOSTIC_ALARM_SUPP << "," << e.MASTER_PROCESS_ALARM_SUPP << ","
      << e.MASTER_PULL_PLUG_ALARM_SUPP << "," << e.MASTER_STATUS_ALARM_SUPP << "," << e.MASTER_UPDATE_ALARM_SUPP << ","
      << e.MASTER_MANUFACTURER_SPECIFIC_ALARM_SUPP << "," << e.MASTER_EXTRA_ALARM_SAP_SUPP << ","
      << e.MASTER_ALARM_SEQUENCE_MODE << "," << e.MASTER_ALARM_TYPE_MODE_SUPP << "\n";
  dump::Module(out, "global", e.GlobalModule);
  for (const ModuleRecord& m : e.Modules) dump::Module(out, "module", m);
  for (const ExtUserPrmData& d : e.ExtUserPrmDatas) {
    out << "definition " << d.ReferenceNumber << " '" << d.Name << "' kind=" << static_cast<int>(d.ValueKind)
        << " type=" << static_cast<int>(d.DataType) << " bits=" << static_cast<int>(d.FirstBit) << "-"
        << static_cast<int>(d.LastBit) << " default=" << d.Default << " range=" << d.Minimum << "-" << d.Maximum
        << " list=" << dump::List(d.AllowedValues) << " texts=" << d.PrmTextRef << " size=" << d.DataSize() << "\n";
  }
  for (const PrmText& t : e.PrmTexts) {
    out << "texts " << t.ReferenceNumber << ":";
    for (size_t i = 0; i < t.Values.size(); ++i)
      out << " " << t.Values[i] << "='" << (i < t.Texts.size() ? t.Texts[i] : std::string("<none>")) << "'";
    out << "\n";
  }
  // Empty texts are left out, and the index printed with each of the others keeps its position in
  // the list.
  for (size_t i = 0; i < e.UnitDiagBitTexts.size(); ++i)
    if (!e.UnitDiagBitTexts[i].empty()) out << "unitdiag " << i << " '" << e.UnitDiagBitTexts[i] << "'\n";
  for (const UnitDiagArea& a : e.UnitDiagAreas) {
    out << "area " << a.FirstBit << "-" << a.LastBit << ":";
    // The number printed is the text's position in this area's own list, counted from 0.
    for (size_t i = 0; i < a.Texts.size(); ++i)
      if (!a.Texts[i].empty()) out << " " << i << "='" << a.Texts[i] << "'";
    out << "\n";
  }
  for (size_t i = 0; i < e.ChannelDiagTexts.size(); ++i)
    if (!e.ChannelDiagTexts[i].empty()) out << "channeldiag " << i << " '" << e.ChannelDiagTexts[i] << "'\n";
  for (const ModuleRecord& m : e.Modules) {
    // What a module of this definition writes once it sits in a slave.
    ModuleRecord copy = m;
    // Building writes into the record, so it runs on a copy and the entry keeps what was read. The
    // "built" lines follow the order of the "module" lines.
    copy.BuildFinalUserPrmData(e, true);
    out << "built " << dump::List(copy.m_FinalUserPrmData) << "\n";
  }
  // Clears the library for whoever uses the engine next. The references e and installed must not
  // be used after this.
  ResetEngineForTests();
  return out.str();
}

}  // namespace pb::test
