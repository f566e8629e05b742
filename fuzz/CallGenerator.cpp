// The generator of call sequences: what a program or a client does to a
// project, one action (a few calls) at a time, with its arguments biased
// towards the values where rules meet: the ends of ranges, rates a GSD file
// lacks, a sync group beside a station without sync mode, MultiMasterDP
// beside hot standby, modules past the last slot, parameter bytes too many
// or too few. The project is read (never changed) to choose among what is
// there; every call is made through the C interface.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "CallGenerator.h"
#include "pbcore.h"
#include "state/Engine.h"

namespace calls {

// Picks a station of the project into at and usually makes it the current slave. It returns false,
// with at untouched and no call made, only when the project has no station; callers then add one
// or give up.
bool Generator::SelectSlave(SlaveAt& at, bool preferGrouped) {
  const std::vector<SlaveAt> slaves = AllSlaves();
  if (slaves.empty()) return false;
  at = OneOf(slaves);
  if (preferGrouped && Chance(50)) {
    // A station in a group: where it goes, the groups may have other modes.
    std::vector<SlaveAt> grouped;
    for (SlaveAt s : slaves)
      if (Slave(s)->Group_Ident != 0) grouped.push_back(s);
    if (!grouped.empty()) at = OneOf(grouped);
  }
  // Calls such as SlaveSet, CopySlave, RemSlave and RemModule carry no station and rely on the
  // current slave. Where this call is left out, the arguments are chosen for at, but the call that
  // follows may meet another station or none.
  if (Chance(92)) Make(Fn::SetActiveSlave, at.pbNo, at.address);
  return true;
}

// A position for a module: after the last, the first and last slot, past
// the last slot, anywhere, outside 1..244.

void Generator::AddMaster() {
  // Below(3) gives 0 to 2, so the usual numbers are 1 to 3; with so few of them, a second
  // AddMaster often hits a number already in use.
  const int32_t pbNo = Chance(94) ? 1 + static_cast<int32_t>(Below(3)) : OneOf<int32_t>({0, 17, -1});
  // AddMaster is given a number, an address and a name but no file, so the definition must be
  // selected before it. Now and then this is a slave's file.
  Make(Fn::SelectGsd, 0, 0, Chance(94) ? kMasterFile : SlaveFile());
  // The entries of the list are built before one is picked, so StationAddress and Below(127) each
  // draw from the choices even when another entry wins. Adding or moving an entry changes what the
  // same choices lead to afterwards.
  const int32_t station = Weighted<int32_t>({{45, 1},
                                             {15, 2},
                                             {8, 0},
                                             {8, 126},
                                             {10, StationAddress(pbNo)},
                                             {4, 127},
                                             {10, static_cast<int32_t>(Below(127))}});
  // A negative result means the master was refused; the action ends there, so no groups are set
  // for a master this call did not add.
  if (Make(Fn::AddMaster, pbNo, station, Name("Master")) < 0) return;
  // The master dialog's groups, now and then.
  if (Chance(30)) Make(Fn::MasterSet, pbNo, Chance(50) ? PBMASTER_GROUP_SYNC : PBMASTER_GROUP_FREEZE, GroupBits());
}

void Generator::RemMaster() {
  Make(Fn::RemMaster, MasterSystem());
}

void Generator::MoveMaster() {
  const int32_t pbNo = MasterSystem();
  Make(Fn::MoveMaster, pbNo, StationAddress(pbNo));
}

void Generator::SetMaster() {
  const int32_t pbNo = MasterSystem();
  // Weights are shares, not percent: they add up to 103 here, so the baud rate comes in about 20
  // of 103 picks. The last entry puts in numbers other than the named ones.
  const int32_t id = Weighted<int32_t>({{20, PBMASTER_BAUD},
                                        {12, PBMASTER_GROUP_SYNC},
                                        {12, PBMASTER_GROUP_FREEZE},
                                        {12, PBMASTER_PROFILE},
                                        {12, PBMASTER_HOT_STANDBY},
                                        {6, PBTITEL},
                                        {3, PBMASTER_NAME},
                                        {3, PBMASTER_COMMENT},
                                        {7, PBMASTER_BUSPAR},
                                        {2, REPEATER},
                                        {2, PBMASTER_DPR_OFFSET_INPUT},
                                        {2, PBMASTER_DPR_OFFSET_OUTPUT},
                                        {4, PBMASTER_HSBY_SWITCHOVERTIME},
                                        {1, PBMASTER_RESERVED},
                                        {1, PBMASTER_DPR_ADDRESSING_MODE},
                                        {1, PBMASTER_DPR_STORAGE_FORMAT},
                                        {1, PBMASTER_DPR_LENGTH_INPUT},
                                        {1, PBMASTER_DPR_LENGTH_OUTPUT},
                                        {1, OneOf<int32_t>({18, -1})}});
  const std::string value = MasterValue(pbNo, id);
  Make(Fn::MasterSet, pbNo, id, value);
}

void Generator::SetHsa() {
  const int32_t pbNo = MasterSystem();
  // SetMasterHsa takes only the address, so the master it applies to has to be made current first.
  Make(Fn::GetMaster, pbNo);
  // The values lie around the highest address in use: if that is 45, then 44, 45 and 46 are among
  // them. Without a master record the 2 stays and gives 1, 2 and 3.
  int32_t highest = 2;
  if (const pb::MasterRecord* master = Master(pbNo)) highest = master->GetHighestAddress();
  Make(Fn::SetMasterHsa, OneOf<int32_t>({0, 1, 2, highest - 1, highest, highest + 1, 126, 127, 255, 256, -1}));
}

// The master properties dialog: an undo point, changes, and now and then
// Cancel (the undo) at once; otherwise a later action may undo.
void Generator::MasterUndo() {
  // This branch leaves the flag set, so a later action can undo again without a new undo point in
  // between; that order of calls is meant to be reachable too.
  if (masterPropsSaved_ && Chance(50)) {
    Make(Fn::UndoMasterProp);
    return;
  }
  Make(Fn::SaveMasterProp, MasterSystem());
  masterPropsSaved_ = true;
  // One to three changes. SetMaster picks its own master system each time, so a change may fall on
  // another master than the one whose properties were saved.
  for (uint32_t n = 1 + Below(3); n > 0; --n) SetMaster();
  // The catalog changed while the dialog is open.
  if (Chance(35) && session_.Config().roads.undoAfterCatalogChange) ChangeCatalog();
  if (Chance(50)) Make(Fn::UndoMasterProp);
}

// The group overview: groups of the master and of its slaves, then OK or Cancel.
void Generator::GroupOverview() {
  // As in MasterUndo, the flag stays set after the cancel, so a cancel can also follow one that
  // has already been made.
  if (groupsOpen_ && Chance(40)) {
    Make(Fn::CancelGroupOverview);
    return;
  }
  Make(Fn::OpenGroupOverview);
  groupsOpen_ = true;
  for (uint32_t n = 1 + Below(3); n > 0; --n) {
    if (Chance(50)) {
      const int32_t pbNo = MasterSystem();
      Make(Fn::MasterSet, pbNo, Chance(50) ? PBMASTER_GROUP_SYNC : PBMASTER_GROUP_FREEZE, GroupBits());
    } else if (SlaveAt at; SelectSlave(at)) {
      // SlaveSet names no station; it relies on SelectSlave just before. If the project has no
      // station, this round passes without a call.
      Call set;
      set.fn = Fn::SlaveSet;
      set.a = SLAVE_GROUP_IDENT;
      set.text = GroupBits();
      Make(set);
    }
  }
  if (Chance(40)) Make(Fn::CancelGroupOverview);
}

void Generator::ReCalculate() {
  // ReCalculateTtr gets a flag and no master number, so GetMaster must come first to choose the
  // master.
  Make(Fn::GetMaster, MasterSystem());
  Make(Fn::ReCalculateTtr, Chance(50) ? 1 : 0);
}

void Generator::AddSlave() {
  const std::string file = SlaveFile();
  const int32_t pbNo = MasterSystem();
  const int32_t address = StationAddress(pbNo);
  // When the selection is left out, AddSlave meets whatever file an earlier call selected, which
  // may be a master's file or none.
  if (Chance(96)) Make(Fn::SelectGsd, 0, 0, file);
  if (Make(Fn::AddSlave, pbNo, address, Name("Station " + std::to_string(address))) < 0) return;
  // The slave dialog's groups (the new slave is the current one).
  if (Chance(30)) {
    Call set;
    set.fn = Fn::SlaveSet;
    set.a = SLAVE_GROUP_IDENT;
    set.text = GroupBits();
    Make(set);
  }
  // The record is read back from the project, and its own file name is used below instead of file,
  // because the selection may have been skipped and the station built from another file. Only
  // modular stations go on to get modules, up to three.
  const pb::SlaveRecord* slave = Slave({pbNo, address});
  if (slave == nullptr) return;
  const pb::GsdLibraryEntry* entry = Gsd(slave->GSDFileName);
  if (entry == nullptr || entry->MODULAR_STATION == 0) return;
  for (uint32_t n = Below(4); n > 0; --n) {
    // AddModule makes calls that can change the project, so the pointer from the round before may
    // no longer hold; the station is looked up again each time.
    slave = Slave({pbNo, address});
    if (slave == nullptr) return;
    AddModule(*slave);
  }
}

void Generator::SetSlave() {
  SlaveAt at;
  // With no station to work on, the turn is used to add one. The other station actions do the
  // same, so a sequence that has lost its stations grows new ones.
  if (!SelectSlave(at)) return AddSlave();
  const int32_t id = Weighted<int32_t>({{30, SLAVE_GROUP_IDENT},
                                        {15, SLAVE_DPV1_DATA},
                                        {8, SLAVE_WDOGBIT},
                                        {8, SLAVE_DPV1_ACTIVATE},
                                        {8, SLAVE_ACTIVATE},
                                        {10, SLAVE_NAME},
                                        {6, SLAVE_COMMENT},
                                        {3, SLAVE_GSDFILENAME},
                                        {2, OneOf<int32_t>({8, -1})}});
  Call set;
  set.fn = Fn::SlaveSet;
  set.a = id;
  set.text = SlaveValue(id);
  Make(set);
}

void Generator::CopyOrCut() {
  SlaveAt at;
  if (!SelectSlave(at, true)) return AddSlave();
  // Only a copy or cut that succeeded marks the clipboard as filled. The master system is kept so
  // that Paste can prefer a different one, where group modes and rates may differ.
  if (Make(Chance(65) ? Fn::CopySlave : Fn::CutSlave) >= 0) {
    clipboard_ = true;
    copiedFrom_ = at.pbNo;
  }
  // This asks for the clipboard, not for the result just above: after a refused copy, what an
  // earlier one left can still be pasted.
  if (clipboard_ && Chance(70)) Paste();
}

void Generator::Paste() {
  // The two methods cannot call each other without end: CopyOrCut comes back here only when
  // clipboard_ is set, and then this line lets it pass.
  if (!clipboard_) return CopyOrCut();
  const int32_t pbNo = Chance(60) ? OtherMasterSystem(copiedFrom_) : MasterSystem();
  // Number and address are drawn once, so the test and the paste ask about the same place and
  // their answers can be compared.
  const int32_t address = StationAddress(pbNo);
  // A program asks first whether the paste would be taken.
  if (Chance(70)) Make(Fn::TestPasteSlave, pbNo, address);
  if (Chance(90)) Make(Fn::PasteSlave, pbNo, address);
}

void Generator::MoveSlave() {
  SlaveAt at;
  if (!SelectSlave(at, true)) return AddSlave();
  // Mostly a move to another master system. If the number stays the same and the address is kept
  // as well, the station is moved onto its own place.
  const int32_t pbNo = Chance(75) ? OtherMasterSystem(at.pbNo) : at.pbNo;
  Make(Fn::MoveSlave, pbNo, Chance(30) ? at.address : StationAddress(pbNo));
}

void Generator::RemSlave() {
  SlaveAt at;
  if (!SelectSlave(at)) return AddSlave();
  Make(Fn::RemSlave);
}

void Generator::AddModule(const pb::SlaveRecord& slave) {
  // Now and then the definitions of another file than the station's.
  if (Chance(5)) Make(Fn::SelectGsd, 0, 0, SlaveFile());
  const pb::GsdLibraryEntry* entry = Gsd(slave.GSDFileName);
  // Definitions count from 1. With 5 modules in the station's file the usual picks are 1 to 5, the
  // rare ones 0 and 6. The count comes from the station's file even if another was just selected,
  // so a number may not fit that one. An unknown file counts as one definition.
  const auto definitions = static_cast<int32_t>(entry != nullptr ? entry->Modules.size() : 1);
  const int32_t definition = Chance(93) ? 1 + static_cast<int32_t>(Below(static_cast<uint32_t>(definitions)))
                                        : OneOf<int32_t>({0, definitions + 1});
  Make(Fn::AddModule, ModulePosition(slave), definition);
}

void Generator::ModuleAction() {
  SlaveAt at;
  if (!SelectSlave(at)) return AddSlave();
  const pb::SlaveRecord* slave = Slave(at);
  if (slave == nullptr) return;
  switch (Weighted<int>({{40, 0}, {15, 1}, {20, 2}, {25, 3}, {14, 4}})) {
    case 0:
      return AddModule(*slave);
    case 1:
      Make(Fn::RemModule, ModuleOf(*slave));
      return;
    case 2: {
      // Drawn in a statement of its own, before the target position. As two arguments of one call,
      // C++ would leave the order of the two draws open, and the same choices could give different
      // calls.
      const int32_t from = ModuleOf(*slave);
      Make(Fn::MoveModule, ModulePosition(*slave), from);
      return;
    }
    case 3: {
      const int32_t from = ModuleOf(*slave);
      Make(Fn::CopyModule, ModulePosition(*slave), from);
      return;
    }
    default: {
      const pb::GsdLibraryEntry* entry = Gsd(slave->GSDFileName);
      const auto definitions = static_cast<int32_t>(entry != nullptr ? entry->Modules.size() : 1);
      const int32_t definition = Chance(93) ? 1 + static_cast<int32_t>(Below(static_cast<uint32_t>(definitions)))
                                            : OneOf<int32_t>({0, definitions + 1});
      Call call;
      call.fn = Fn::ReplaceModule;
      call.a = ModuleOf(*slave);
      call.b = definition;
      call.c = Chance(30) ? 1 : 0;
      Make(call);
      return;
    }
  }
}

// A module's memory place: the start of the area, beside or on another
// module's bytes, odd addresses, the end of the area and past it.
void Generator::DprBase() {
  SlaveAt at;
  if (!SelectSlave(at)) return AddSlave();
  const pb::SlaveRecord* slave = Slave(at);
  const pb::MasterRecord* master = Master(at.pbNo);
  if (slave == nullptr || master == nullptr) return;
  const int32_t module = ModuleOf(*slave);
  const int32_t operation = Weighted<int32_t>({{42, INPUT_DPR_SET},
                                               {42, OUTPUT_DPR_SET},
                                               {6, INPUT_DPR_GET},
                                               {6, OUTPUT_DPR_GET},
                                               {4, OneOf<int32_t>({4, -1})}});
  // The two operations outside the named ones count as output here, so they still get an address
  // drawn from the output area and output modules.
  const bool input = operation == INPUT_DPR_SET || operation == INPUT_DPR_GET;
  const auto area = static_cast<int32_t>(input ? master->Adressing_Size_Inp : master->Adressing_Size_Outp);
  // The first address of each module of this master system that has bytes on the chosen side, the
  // selected module included. Modules without bytes are left out, since their address takes up no
  // memory.
  std::vector<int32_t> taken;
  for (const pb::SlaveRecord& other : master->Slaves)
    for (const pb::ModuleRecord& m : other.Modules)
      if ((input ? m.InputBytes : m.OutputBytes) > 0) taken.push_back(input ? m.InputDPRAddress : m.OutputDPRAddress);
  int32_t address = 0;
  switch (Weighted<int>({{15, 0}, {20, 1}, {15, 2}, {15, 3}, {10, 4}, {25, 5}})) {
    case 0:
      address = OneOf<int32_t>({0, 1, 2, 3});
      break;
    case 1:
      // With a module at 10 this gives 9, 10 or 11: the byte before, the same start, and the byte
      // after the start, which is free behind a one-byte module but lies inside a longer one.
      address = taken.empty() ? 0 : OneOf(taken) + OneOf<int32_t>({0, 1, -1});
      break;
    case 2:
      // For an area of 100 bytes: 99 is the last byte, 100 the first one past it, and 98 and 96
      // suit a module of two or four bytes, or are too high for a longer one.
      address = area + OneOf<int32_t>({-1, 0, -2, -4});
      break;
    case 3:
      address = OneOf<int32_t>({243, 244, 1000, -1, std::numeric_limits<int32_t>::max()});
      break;
    case 4:
      // Odd addresses from 1 to 119, since Below(60) gives at most 59.
      address = 2 * static_cast<int32_t>(Below(60)) + 1;
      break;
    default:
      // The lower limit of 1 keeps the range from being empty: an area of 0 gives address 0.
      address = static_cast<int32_t>(Below(static_cast<uint32_t>(std::max(area, 1))));
      break;
  }
  Call call;
  call.fn = Fn::DprBase;
  call.a = module;
  call.b = operation;
  call.c = address;
  Make(call);
}

// The parameter bytes as a list: the present ones with one changed, one more
// or one fewer, none, too many, or a field that is no byte.
void Generator::UserPrmBytes() {
  SlaveAt at;
  if (!SelectSlave(at)) return AddSlave();
  const pb::SlaveRecord* slave = Slave(at);
  if (slave == nullptr) return;
  const int32_t module = Chance(45) ? 0 : ModuleOf(*slave);
  Call get;
  get.fn = Fn::GetUserPrm;
  get.a = module;
  // Make with a Call returns the whole step, so the answer text can be read, where the short form
  // gives only the result. The fields are copied out before the next Make, so nothing rests on the
  // reference after it.
  const Step& read = Make(get);
  std::vector<std::string> bytes;
  // Splits at '@'. "1@2@" gives "1" and "2": after the last separator start equals the size and
  // the loop ends, so no empty field is added. An empty answer gives an empty list, which the
  // cases below check before they index it.
  for (size_t start = 0; start < read.answer.size();) {
    const size_t at2 = read.answer.find('@', start);
    bytes.push_back(read.answer.substr(start, at2 == std::string::npos ? std::string::npos : at2 - start));
    if (at2 == std::string::npos) break;
    start = at2 + 1;
  }
  switch (Weighted<int>({{30, 0}, {15, 1}, {12, 2}, {8, 3}, {8, 4}, {7, 5}, {10, 6}, {10, 7}})) {
    case 0:
      if (!bytes.empty())
        bytes[Below(static_cast<uint32_t>(bytes.size()))] = OneOf<std::string>({"0", "255", "1", "16", "128"});
      break;
    case 1:
      bytes.push_back(OneOf<std::string>({"0", "255"}));
      break;
    case 2:
      if (!bytes.empty()) bytes.pop_back();
      break;
    case 3:
      bytes.clear();
      break;
    case 4:
      bytes.assign(1, "5");
      break;
    case 5:
      // From 13 to 252 zero bytes.
      bytes.assign(13 + Below(240), "0");
      break;
    case 6:
      if (!bytes.empty())
        bytes[Below(static_cast<uint32_t>(bytes.size()))] = OneOf<std::string>({"256", "-1", "x", "0x10", "1.5", ""});
      break;
    default:
      break;  // the bytes as they are
  }
  Call set;
  set.fn = Fn::SetUserPrm;
  set.a = module;
  set.text = Fields(bytes);
  Make(set);
}

// A structured parameter, as the parameter dialog sets it: an undo point, the
// parameter's definition, a value inside or outside it, and Cancel now and then.
void Generator::StructuredPrm() {
  if (userPrmSaved_ && Chance(15)) {
    Make(Fn::UndoUserPrm);
    return;
  }
  SlaveAt at;
  if (!SelectSlave(at)) return AddSlave();
  const pb::SlaveRecord* slave = Slave(at);
  if (slave == nullptr) return;
  const int32_t module = Chance(50) ? 0 : ModuleOf(*slave);
  // The flag is set only when the save succeeded, so a refused save does not by itself lead to an
  // undo.
  if (Chance(50) && Make(Fn::SaveUserPrm, module) >= 0) userPrmSaved_ = true;
  // The answer is the number of parameters. With 4 of them the usual picks are 1 to 4, the others
  // 0 and 5; with none, or after an error, only the picks outside the range are left.
  const int32_t count = Make(Fn::FirstPrm, module);
  const int32_t parameter = count > 0 && Chance(92) ? 1 + static_cast<int32_t>(Below(static_cast<uint32_t>(count)))
                                                    : OneOf<int32_t>({0, count + 1});
  // PrmValue below carries a value and no parameter number, so this call decides which parameter
  // it sets. It is made for numbers outside the range too.
  Call def;
  def.fn = Fn::PrmDef;
  def.a = parameter;
  const Step& defined = Make(def);
  std::vector<double> values;
  if (defined.result >= 0 && !defined.answer.empty()) {
    std::vector<double> numbers;
    // Starts at 1 because the first character is a mark, not part of the first number; it is
    // tested below to tell a range from a list.
    for (size_t start = 1; start <= defined.answer.size();) {
      const size_t at2 = defined.answer.find('@', start);
      numbers.push_back(
          std::atof(defined.answer.substr(start, at2 == std::string::npos ? std::string::npos : at2 - start).c_str()));
      if (at2 == std::string::npos) break;
      start = at2 + 1;
    }
    if (defined.answer[0] == '\\' && numbers.size() >= 3) {
      // The fields are the default, the lowest and the highest value. With 0, 0 and 255 the
      // candidates are 0, 0, 255, -1, 256 and 127: both ends, one step past each, and the middle.
      const double low = numbers[1];
      const double high = numbers[2];
      values = {numbers[0], low, high, low - 1, high + 1, std::floor((low + high) / 2)};
    } else {
      // A list: the values its entries give.
      for (int i = 0; i < 12; ++i) {
        // Each call gives the next entry until the result is 0 or less; the limit of twelve also
        // ends a long list. The value follows the last '@', so rfind still finds it when the
        // entry's text holds that character: "Slow@3" gives 3.
        Call entry;
        entry.fn = Fn::PrmDefText;
        const Step& listed = Make(entry);
        if (listed.result <= 0) break;
        const size_t at2 = listed.answer.rfind('@');
        if (at2 != std::string::npos) values.push_back(std::atof(listed.answer.c_str() + at2 + 1));
      }
      // Adds one value above the listed ones: 0, 1 and 2 give 3. As top starts at 0, a list
      // without entries gives 1, so values is not empty after this branch.
      double top = 0;
      for (double v : values) top = std::max(top, v);
      values.push_back(top + 1);
    }
  }
  Call set;
  set.fn = Fn::PrmValue;
  // Values stays empty when the definition was refused or had no text; then a number unrelated to
  // the parameter is sent.
  if (!values.empty() && Chance(85))
    set.value = OneOf(values);
  else
    set.value = OneOf<double>({-1, 0.5, 1e12, std::nan(""), 65536, 2147483648.0});
  Make(set);
  if (userPrmSaved_ && Chance(20)) Make(Fn::UndoUserPrm);
}

// A tag: added, set or removed, inside its module's bytes or past them.
void Generator::TagAction() {
  SlaveAt at;
  if (!SelectSlave(at)) return AddSlave();
  const pb::SlaveRecord* slave = Slave(at);
  if (slave == nullptr) return;
  if (Chance(88)) Make(Fn::ModuleCount);  // the slave's modules become the module list
  const int32_t module = ModuleOf(*slave);
  const int32_t direction = Weighted<int32_t>({{48, INPUT_TAG}, {48, OUTPUT_TAG}, {4, 2}});
  uint32_t bytes = 1;
  // Module numbers count from 1, the vector from 0. A number outside the station's modules keeps
  // bytes at 1, and the max does so for a module with no bytes in this direction, because
  // Below(bytes) needs a range of at least one.
  if (module >= 1 && static_cast<size_t>(module) <= slave->Modules.size()) {
    const pb::ModuleRecord& m = slave->Modules[static_cast<size_t>(module - 1)];
    bytes = std::max<uint32_t>(direction == INPUT_TAG ? m.InputBytes : m.OutputBytes, 1);
  }
  // name@type@first byte@first bit@last byte@last bit@0@format
  const auto tagText = [&] {
    // A new text is drawn on each call, and only adding and setting ask for one. "Lamp@x" holds
    // the separator, so its second half moves into the type's field and the later fields shift by
    // one.
    const std::string name = Weighted<std::string>({{80, OneOf<std::string>({"T1", "T2", "T3", "Lamp", "Speed"})},
                                                    {10, ""},
                                                    {10, OneOf<std::string>({"a,b", "Lamp@x"})}});
    const int32_t type = Weighted<int32_t>(
        {{25, 1}, {20, 2}, {15, 15}, {10, 6}, {10, 9}, {10, 10}, {8, static_cast<int32_t>(Below(16))}, {2, 16}});
    const int32_t bits = type == 1                               ? 1
                         : type == 2                             ? 8
                         : type == 15 || type == 8 || type == 14 ? 16
                         : type == 10                            ? 8
                                                                 : 32;
    // The end follows from the start and the width. In a module of 2 bytes, a 16-bit tag at byte 0
    // ends at bit index 15, byte 1 bit 7; at byte 1 it ends at index 23, byte 2 bit 7, past the
    // module. The start is not held back to prevent this.
    int32_t first = static_cast<int32_t>(Below(bytes));
    if (Chance(12)) first = static_cast<int32_t>(bytes) + (Chance(50) ? 0 : -1);
    const int32_t firstBit = bits == 1 ? static_cast<int32_t>(Below(8)) : 0;
    const int32_t lastBitIndex = first * 8 + firstBit + bits - 1;
    int32_t last = lastBitIndex / 8;
    int32_t lastBit = lastBitIndex % 8;
    if (Chance(6)) std::swap(first, last);
    // Changes only one-bit tags, which then span several bits unless they start at bit 7; the
    // wider ones start at bit 0 and end at bit 7 anyway.
    if (Chance(6)) lastBit = 7;
    const int32_t format = Chance(95) ? static_cast<int32_t>(Below(4)) : 4;
    return Fields({name, std::to_string(type), std::to_string(first), std::to_string(firstBit), std::to_string(last),
                   std::to_string(lastBit), "0", std::to_string(format)});
  };
  switch (Weighted<int>({{50, 0}, {25, 1}, {15, 2}, {10, 3}})) {
    case 0: {
      Call add;
      add.fn = Fn::AddTag;
      add.a = module;
      add.b = direction;
      add.text = tagText();
      Make(add);
      return;
    }
    case 1:
    case 2: {
      Call first;
      // The tag calls below get a direction and a number but no module, so FirstTag has to choose
      // the module's list first; its result also gives the count the number is drawn from.
      first.fn = Fn::FirstTag;
      first.a = module;
      first.b = direction;
      const int32_t count = Make(first).result;
      const int32_t tag = count > 0 && Chance(90) ? 1 + static_cast<int32_t>(Below(static_cast<uint32_t>(count)))
                                                  : OneOf<int32_t>({0, count + 1});
      Call call;
      call.fn = Weighted<Fn>({{45, Fn::TagSet}, {30, Fn::RemTag}, {25, Fn::TagGet}});
      call.a = direction;
      call.b = tag;
      if (call.fn == Fn::TagSet) call.text = tagText();
      Make(call);
      return;
    }
    default:
      if (tagsSaved_ && Chance(50)) {
        Make(Fn::UndoTagMod, module);
      } else if (Make(Fn::SaveTagDef, module) >= 0) {
        tagsSaved_ = true;
      }
      return;
  }
}

// A read of what the project holds, as the program's windows read it.
void Generator::Read() {
  // Drawn for all reads, also those that do not use it. Unlike the changing actions, a read that
  // finds no station ends without adding one.
  const int32_t pbNo = MasterSystem();
  switch (Weighted<int>({{25, 0}, {15, 1}, {15, 2}, {15, 3}, {20, 4}, {10, 5}})) {
    case 0: {
      SlaveAt at;
      if (!SelectSlave(at)) return;
      Make(Fn::SlaveGet, OneOf<int32_t>({SLAVE_NAME, SLAVE_COMMENT, SLAVE_GSDFILENAME, SLAVE_GROUP_IDENT, SLAVE_WDOGBIT,
                                         SLAVE_DPV1_DATA, SLAVE_DPV1_ACTIVATE, SLAVE_ACTIVATE, 8, -1}));
      return;
    }
    case 1:
      Make(Fn::FirstSlave, pbNo);
      return;
    case 2:
      Make(Fn::PbAddresses, pbNo);
      return;
    case 3:
      Make(Fn::FirstMark, pbNo);
      return;
    case 4: {
      SlaveAt at;
      if (!SelectSlave(at)) return;
      const pb::SlaveRecord* slave = Slave(at);
      if (slave != nullptr) Make(Chance(50) ? Fn::ModuleName : Fn::ModuleCfg, ModuleOf(*slave));
      return;
    }
    default:
      Make(Fn::ProjectChanged);
      return;
  }
}

// The undo of a dialog whose undo point this sequence set.
void Generator::UndoAny() {
  std::vector<Fn> undos;
  if (masterPropsSaved_) undos.push_back(Fn::UndoMasterProp);
  if (userPrmSaved_) undos.push_back(Fn::UndoUserPrm);
  if (groupsOpen_) undos.push_back(Fn::CancelGroupOverview);
  if (tagsSaved_) undos.push_back(Fn::UndoTagMod);
  if (undos.empty()) return;
  const Fn undo = OneOf(undos);
  // The tag undo is the one that needs a module, so a station is picked for it; it need not be the
  // one whose tags were saved. The others take no argument.
  if (undo == Fn::UndoTagMod) {
    SlaveAt at;
    if (!SelectSlave(at)) return;
    const pb::SlaveRecord* slave = Slave(at);
    if (slave != nullptr) Make(Fn::UndoTagMod, ModuleOf(*slave));
    return;
  }
  Make(undo);
}

// The master dialog's replacement of the master module's file: a test of
// the change first, as the program asks, then the change.
void Generator::NameMasterFile() {
  const int32_t pbNo = MasterSystem();
  if (Chance(20)) Make(Fn::InstallRevision, 0, 0, OtherMasterFile());
  // SetMasterGsd carries no file name, so the file to be named has to be selected before it.
  Make(Fn::SelectGsd, 0, 0, Weighted<std::string>({{55, kMasterFile}, {35, kOtherMasterFile}, {10, SlaveFile()}}));
  Call call;
  call.fn = Fn::SetMasterGsd;
  call.a = pbNo;
  // The test and the change share one Call and differ only in c, 1 for the test and 0 for the
  // change, so both concern the same master and file. Either may be left out: a change without a
  // test, or a test without a change.
  if (Chance(60)) {
    call.c = 1;
    Make(call);
  }
  call.c = 0;
  if (Chance(85)) Make(call);
}

void Generator::InitMaster() {
  Make(Fn::InitMaster, MasterSystem());
}

void Generator::Next() {
  const std::vector<int32_t> used = UsedMasters();
  const std::vector<SlaveAt> slaves = AllSlaves();
  // A project first: two or three master systems, a few stations.
  if (used.empty() && Chance(90)) return AddMaster();
  // Reached with no master at all when the line above let it pass, so an empty project gets a
  // master first in about 93 of 100 turns. The rest go on to other actions, which then meet an
  // empty project.
  if (used.size() < 2 && Chance(30)) return AddMaster();
  if (slaves.size() < 3 && Chance(50)) return AddSlave();
  using Action = void (Generator::*)();
  const Settings::Roads& roads = session_.Config().roads;
  // A road that is switched off has weight 0, so its action is not drawn. The actions that need no
  // road add up to 120, so SetMaster has 18 of 120; with all the roads on it has 18 of 130.
  const Action action = Weighted<Action>({{4, &Generator::AddMaster},
                                          {1, &Generator::RemMaster},
                                          {2, &Generator::MoveMaster},
                                          {18, &Generator::SetMaster},
                                          {3, &Generator::SetHsa},
                                          {2, &Generator::MasterUndo},
                                          {6, &Generator::GroupOverview},
                                          {1, &Generator::ReCalculate},
                                          {9, &Generator::AddSlave},
                                          {12, &Generator::SetSlave},
                                          {6, &Generator::CopyOrCut},
                                          {5, &Generator::Paste},
                                          {8, &Generator::MoveSlave},
                                          {2, &Generator::RemSlave},
                                          {12, &Generator::ModuleAction},
                                          {4, &Generator::DprBase},
                                          {5, &Generator::UserPrmBytes},
                                          {5, &Generator::StructuredPrm},
                                          {6, &Generator::TagAction},
                                          {4, &Generator::Read},
                                          {3, &Generator::ReloadProject},
                                          {2, &Generator::ChangeCatalog},
                                          {roads.masterFileNamed ? 2u : 0u, &Generator::NameMasterFile},
                                          {roads.initMasterBetweenCalls ? 2u : 0u, &Generator::InitMaster},
                                          {roads.loadIntoOpenProject ? 1u : 0u, &Generator::LoadIntoOpenProject},
                                          {roads.loadBeforeCatalog ? 1u : 0u, &Generator::LoadBeforeCatalog},
                                          {roads.installOver ? 3u : 0u, &Generator::InstallOver},
                                          {roads.masterFileWithoutAreas ? 1u : 0u, &Generator::MasterWithoutAreas}});
  (this->*action)();
}

Run Generate(Choices& choices, const Settings& settings) {
  Session session(settings);
  Generator generator(choices, session);
  // Both ends are included: 10 and 20 give Below(11), so 10 to 20 calls. The difference is
  // unsigned, so maxCalls must not be below minCalls. The loop looks at the count only between
  // actions, so the last action may go over it.
  const uint32_t calls = settings.minCalls + choices.Below(settings.maxCalls - settings.minCalls + 1);
  while (session.Count() < calls && !choices.Exhausted() && !session.Failed()) generator.Next();
  // Made whichever condition ended the loop, and before the result is moved out of the session,
  // which must not be used afterwards.
  session.CheckEnd();
  return std::move(session.Result());
}

}  // namespace calls
