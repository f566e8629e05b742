/*
 * Fills the four grids from the engine and keeps them current. Walk runs first: it goes through
 * the slave's slots, WalkHalf adds a module row and its tag rows for a direction that has bytes,
 * and the row numbers are kept in modules_. Refresh, ShowNotCurrent and the row lookups then work
 * from that list. Engine texts arrive through one shared transfer text, so each is read before the
 * next call that replaces it. WriteRow decides for set-up and refresh alike which value and state
 * word a row shows.
 */
#include "online/SlaveMonitorRows.h"

#include <QRegularExpression>
#include <QTableWidget>

#include <cmath>

#include "mainwindow/TreLLAN.h"
#include "online/MemoryAddressGrid.h"
#include "online/MemoryLiveList.h"
#include "online/MonitorWindowParts.h"
#include "online/SlaveMonitorParts.h"
#include "pbcore.h"
#include "services/Conversions.h"
#include "services/PbCore.h"

namespace {

// Identifiers of the GSD file's properties read here.
constexpr int32_t kGsdMaxModule = 1;
constexpr int32_t kGsdModuleOffset = 6;
constexpr int32_t kDefaultMaxModule = 300;
// The one negative read result that still rewrites a module row at a refresh; RefreshHalf drops
// the others.
constexpr int32_t kOutsideImage = -17;

const QColor kRed(0xC0, 0, 0);
const QColor kGreen(0, 0x80, 0);
const QColor kBlue(0, 0, 0xFF);

// Filler for the engine calls' text argument; their answers are read from TransferText, not from
// this string.
const QString& Blank() {
  static const QString blank(PbCore::kCapacity, QLatin1Char(' '));
  return blank;
}

// The engine's value text; a zero character of a string value shows as a blank.
QString ValueText(int32_t format) {
  QString text = PbCore::Instance().TransferText();
  if (format == VTYPE_STR) text.replace(QChar(0), QLatin1Char(' '));
  return text;
}

// A tag's hexadecimal value in the form the module values have: upper-case
// digits after "0x" (the engine writes "0xfffb").
QString TagValueText(const QString& text) {
  // The pattern must cover the whole text: a plain 65531 or a text with two hexadecimal numbers
  // comes back unchanged.
  static const QRegularExpression hex(QStringLiteral("^(\\s*0x)([0-9a-fA-F]+)(\\s*)$"));
  const QRegularExpressionMatch m = hex.match(text);
  return m.hasMatch() ? m.captured(1) + m.captured(2).toUpper() + m.captured(3) : text;
}

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
int32_t Rounded(double value) {
  return static_cast<int32_t>(std::nearbyint(value));
}

// Rows count from 1 here and the heading is not in rowCount, so row 5 needs five table rows: with
// four, 5 >= 5 holds and the grid grows to 5. It never shrinks.
void EnsureRow(QTableWidget* grid, int row) {
  if (row >= grid->rowCount() + 1) grid->setRowCount(row);
}

}  // namespace

void SlaveMonitorRows::WriteRow(QTableWidget* grid, int row, int valueCol, int32_t result, int32_t state,
                                const QString& value, bool moduleRow, bool atSetUp) {
  const int stateCol = valueCol + 1;
  // A cell under an open editor keeps what the user is looking at.
  if (!atSetUp && IsUnderEditor(grids_, state_, grid, row)) return;
  QString word;
  QColor colour;
  QString shown = value;
  // Tested before the slave state, so a row outside the images says so even when the station is in
  // fault or running well.
  if (result == kOutsideImage) {
    word = state_.StatusTextOutside;
    colour = kRed;
    shown = QLatin1String(kNoValueText);
  } else if (state == SLAVE_STATE_FAULT) {
    word = state_.StatusTextFault;
    colour = kRed;
    // A station that exchanges no data has no values, from the first look on.
    shown = QLatin1String(kNoValueText);
  } else if (state == SLAVE_STATE_OK) {
    word = state_.StatusTextOK;
    colour = kGreen;
  } else if (state == SLAVE_STATE_DIAG || (moduleRow && atSetUp)) {
    // A module row at set-up also lands here when its state is none of the known ones; a later
    // refresh in such a state leaves both cells alone.
    word = state_.StatusTextDiag;
    colour = kBlue;
  } else {
    // No data from the slave: at set-up a module row still gets its value.
    if (atSetUp) SetMonitorCell(grid, row, valueCol, value);
    return;
  }
  SetMonitorCell(grid, row, valueCol, shown);
  SetMonitorCell(grid, row, stateCol, word);
  // The table itself counts from 0 without the heading, hence row - 1.
  if (QTableWidgetItem* item = grid->item(row - 1, stateCol)) item->setForeground(colour);
}

void SlaveMonitorRows::Walk() {
  PbCore& core = PbCore::Instance();
  modules_.clear();
  double maxModule = kDefaultMaxModule;
  if (core.PBCORE_GetGSDProperty(kGsdMaxModule, Blank()) == 1) maxModule = LeadingNumber(core.TransferText());
  state_.ModuleOffset = 0;
  if (core.PBCORE_GetGSDProperty(kGsdModuleOffset, Blank()) == 1)
    state_.ModuleOffset = LeadingNumber(core.TransferText());
  int32_t count = core.PBCORE_GetSlaveModuleCnt();
  if (count < 0) count = 0;
  const int32_t offset = Rounded(state_.ModuleOffset);
  // Modules still to be found. With 5 positions and an offset of 2 there are 3, in slots 2 to 4,
  // which the engine numbers 3 to 5. A count below the offset turns this negative, and the loop
  // then passes over every slot.
  int32_t remaining = count != 0 ? count - offset : 0;
  state_.SlotLimit = static_cast<int16_t>(Rounded(maxModule + state_.ModuleOffset));

  int inRow = 1, outRow = 1, inTagRow = 1, outTagRow = 1;
  for (int32_t slot = offset; slot < state_.SlotLimit; ++slot) {
    if (remaining == 0) break;
    if (remaining < 0) continue;
    // An empty slot is not counted, so a gap between modules does not end the walk early.
    if (core.PBCORE_GetSlaveModuleName(slot + 1, Blank()) < 0) continue;
    // Counted before the name is checked: a module with an empty name gets no row but still uses
    // up its place.
    --remaining;
    Module module;
    module.slot = slot;
    module.name = core.TransferText();
    if (module.name.isEmpty()) continue;
    int32_t in = 0, out = 0;
    core.PBCORE_AnalyzeModuleCfgData(slot + 1, &in, &out);
    // The row counters go in by reference, so the rows of each grid run on without gaps from
    // module to module.
    if (in != 0) WalkHalf(module, true, in, inRow, inTagRow);
    if (out != 0) WalkHalf(module, false, out, outRow, outTagRow);
    // WalkHalf leaves a half's row at 0 when the base address cannot be read; a module without any
    // row is not kept.
    if (module.in.row != 0 || module.out.row != 0) modules_.append(module);
  }
}

void SlaveMonitorRows::WalkHalf(Module& module, bool input, int32_t bytes, int& moduleRow, int& tagRow) {
  PbCore& core = PbCore::Instance();
  const int32_t moduleNo = module.slot + 1;
  int32_t start = 0;
  // Returns before any counter moves, so the next module takes this row.
  if (core.PBCORE_GetSetModuleDPRBase(moduleNo, input ? INPUT_DPR_GET : OUTPUT_DPR_GET, &start) < 0) return;
  QTableWidget* grid = input ? grids_.MSFlexGridInputModule : grids_.MSFlexGridOutputModule;
  QTableWidget* tags = input ? grids_.MSFlexGridInputTag : grids_.MSFlexGridOutputTag;
  // Four bytes from address 10 show as "10...13", a single byte as "10".
  const QString address =
      bytes == 1 ? QString::number(start) : QStringLiteral("%1...%2").arg(start).arg(start + bytes - 1);

  int32_t state = SLAVE_DIAG_STATE_ONLY;
  const int32_t v = input ? core.PBCORE_GetModuleIOInStr(state_.SlaveAddress, moduleNo, VTYPE_HEX, &state, Blank())
                          : core.PBCORE_GetModuleIOOutStr(state_.SlaveAddress, moduleNo, VTYPE_HEX, &state, Blank());
  const QString value = ValueText(VTYPE_HEX);
  EnsureRow(grid, moduleRow);
  SetMonitorCell(grid, moduleRow, 0, module.name);
  SetMonitorCell(grid, moduleRow, 1, address);
  // Also the starting format of the refresh, which reads it back from this cell.
  SetMonitorCell(grid, moduleRow, 2, state_.FormatHex);
  SetMonitorCell(grid, moduleRow, 3, value);
  WriteRow(grid, moduleRow, 3, v, state, value, true, true);
  Half& half = input ? module.in : module.out;
  half.row = moduleRow;
  // From the 17th row on the grid is grown ahead: 17 table rows become 18 before row 18 is laid
  // out.
  if (moduleRow > 16) grid->setRowCount(grid->rowCount() + 1);
  ++moduleRow;

  core.PBCORE_GetFirstTag(moduleNo, input ? INPUT_TAG : OUTPUT_TAG, Blank());
  if (core.RetVal() <= 0) return;
  // Only the module's first tag row carries its name.
  SetMonitorCell(tags, tagRow, 0, module.name);
  int32_t tagNo = 1;
  while (tagNo > 0) {
    // The description must be split before the value read below replaces the transfer text. With a
    // start of 10, "Level@2@0@0@1@7" gives the address "10_0...11_7" and type 2.
    const QStringList fields = core.TransferText().split(QLatin1Char('@'));
    const auto field = [&fields](int i) { return i < fields.size() ? fields[i] : QString(); };
    EnsureRow(tags, tagRow);
    SetMonitorCell(tags, tagRow, 1, field(0));
    const QString from = QStringLiteral("%1_%2").arg(start + Rounded(LeadingNumber(field(2)))).arg(field(3));
    const QString to = QStringLiteral("%1_%2").arg(start + Rounded(LeadingNumber(field(4)))).arg(field(5));
    SetMonitorCell(tags, tagRow, 2, from == to ? from : from + QStringLiteral("...") + to);
    const int32_t type = Rounded(LeadingNumber(field(1)));
    // A type outside the table leaves the cell unwritten, yet the number is still recorded with
    // the row.
    if (type >= 0 && type < static_cast<int32_t>(state_.TagTypeNames.size()))
      SetMonitorCell(tags, tagRow, 3, state_.TagTypeNames[static_cast<size_t>(type)]);
    int32_t tagState = SLAVE_DIAG_STATE_ONLY;
    const int32_t tv = input
                           ? core.PBCORE_GetTagDPRDataInput(state_.SlaveAddress, moduleNo, tagNo, &tagState, Blank())
                           : core.PBCORE_GetTagDPRDataOutput(state_.SlaveAddress, moduleNo, tagNo, &tagState, Blank());
    const QString tagValue = TagValueText(core.TransferText());
    SetMonitorCell(tags, tagRow, 4, tv == kOutsideImage ? QLatin1String(kNoValueText) : tagValue);
    WriteRow(tags, tagRow, 4, tv, tagState, tagValue, false, true);
    half.tags.append({tagNo, tagRow, type});
    ++tagRow;
    // The next module's name is written before its own EnsureRow, so the row after the last tag
    // has to exist already.
    EnsureRow(tags, tagRow);
    tagNo = core.PBCORE_GetNextTag(Blank());
  }
}

void SlaveMonitorRows::Refresh() {
  PbCore& core = PbCore::Instance();
  // The slave's module list may have changed since the set-up only through
  // this project's windows, which cannot run while this modal window is open;
  // a module read that fails just leaves its rows as they are.
  for (const Module& module : modules_) {
    int32_t in = 0, out = 0;
    // Only the sign of the result matters here; which halves to read comes from the recorded rows.
    if (core.PBCORE_AnalyzeModuleCfgData(module.slot + 1, &in, &out) < 0) continue;
    if (module.in.row != 0) RefreshHalf(module, true);
    if (module.out.row != 0) RefreshHalf(module, false);
  }
  grids_.MSFlexGridInputModule->viewport()->update();
}

void SlaveMonitorRows::ShowNotCurrent() {
  // The module has not answered for a while: the rows hold its last answer,
  // and no state word may vouch for it until a fresh one comes. A row outside
  // the images keeps saying so; that is no state of the bus.
  auto clear = [this](QTableWidget* grid, int row, int stateCol) {
    if (IsUnderEditor(grids_, state_, grid, row)) return;
    const QString word = MonitorCell(grid, row, stateCol).trimmed();
    // Compares the shown text with the three bus state words, so the outside-image word and an
    // empty cell stay. The next WriteRow with a known state puts a word back.
    if (word == state_.StatusTextOK || word == state_.StatusTextDiag || word == state_.StatusTextFault)
      SetMonitorCell(grid, row, stateCol, QString());
  };
  for (const Module& module : modules_) {
    for (const bool input : {true, false}) {
      const Half& half = input ? module.in : module.out;
      if (half.row == 0) continue;
      // The state columns are 4 in the module grids and 5 in the tag grids, each one right of the
      // value column.
      clear(input ? grids_.MSFlexGridInputModule : grids_.MSFlexGridOutputModule, half.row, 4);
      for (const TagRow& tag : half.tags)
        clear(input ? grids_.MSFlexGridInputTag : grids_.MSFlexGridOutputTag, tag.row, 5);
    }
  }
}

void SlaveMonitorRows::RefreshHalf(const Module& module, bool input) {
  PbCore& core = PbCore::Instance();
  const int32_t moduleNo = module.slot + 1;
  QTableWidget* grid = input ? grids_.MSFlexGridInputModule : grids_.MSFlexGridOutputModule;
  QTableWidget* tags = input ? grids_.MSFlexGridInputTag : grids_.MSFlexGridOutputTag;
  const Half& half = input ? module.in : module.out;

  // The format lives only in the grid cell, so a newly chosen one takes effect at the next
  // refresh. A text that is no format name gives -1: the module row is skipped, its tags are still
  // read.
  const int32_t format = state_.FormatCode(MonitorCell(grid, half.row, 2));
  if (format >= 0) {
    int32_t state = SLAVE_DIAG_STATE_ONLY;
    const int32_t v = input ? core.PBCORE_GetModuleIOInStr(state_.SlaveAddress, moduleNo, format, &state, Blank())
                            : core.PBCORE_GetModuleIOOutStr(state_.SlaveAddress, moduleNo, format, &state, Blank());
    if (v >= 0 || v == kOutsideImage) WriteRow(grid, half.row, 3, v, state, ValueText(format), true, false);
  }
  for (const TagRow& tag : half.tags) {
    int32_t state = SLAVE_DIAG_STATE_ONLY;
    const int32_t v = input
                          ? core.PBCORE_GetTagDPRDataInput(state_.SlaveAddress, moduleNo, tag.tagNo, &state, Blank())
                          : core.PBCORE_GetTagDPRDataOutput(state_.SlaveAddress, moduleNo, tag.tagNo, &state, Blank());
    // Unlike the module row, a tag's failed read is not filtered out first; WriteRow goes by the
    // state it came with.
    WriteRow(tags, tag.row, 4, v, state, TagValueText(core.TransferText()), false, false);
  }
}

// Expects a data row from 1 up: 0 marks a missing half and would match a module without inputs.
// The same holds for ModuleOfOutRow and outputs.
int32_t SlaveMonitorRows::ModuleOfInRow(int row) const {
  for (const Module& m : modules_)
    if (m.in.row == row) return m.slot;
  return -1;
}

int32_t SlaveMonitorRows::ModuleOfOutRow(int row) const {
  for (const Module& m : modules_)
    if (m.out.row == row) return m.slot;
  return -1;
}

// Goes by the recorded tag rows, since the grid names the module only beside its first tag.
int32_t SlaveMonitorRows::ModuleOfOutTagRow(int row) const {
  for (const Module& m : modules_)
    for (const TagRow& t : m.out.tags)
      if (t.row == row) return m.slot;
  return -1;
}

// Tag numbers start at 1, so 0 is free to mean that no tag has this row.
int32_t SlaveMonitorRows::TagNoOfOutTagRow(int row) const {
  for (const Module& m : modules_)
    for (const TagRow& t : m.out.tags)
      if (t.row == row) return t.tagNo;
  return 0;
}

// The 0 for an unknown row is also a valid type index; TagNoOfOutTagRow tells the two apart.
int32_t SlaveMonitorRows::TypeOfOutTagRow(int row) const {
  for (const Module& m : modules_)
    for (const TagRow& t : m.out.tags)
      if (t.row == row) return t.type;
  return 0;
}
