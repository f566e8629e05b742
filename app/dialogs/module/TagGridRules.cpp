/*
 * Turns tag fields into inclusive bit ranges and works out from them which grid rows a data type
 * can use, which rows a selection becomes, and what text describes the result. CoveredBits is the
 * base of the occupancy tests: TagGridRows builds free runs from it, and RoomForType asks
 * TagGridRows rather than measuring again, so its answer agrees with the grid. A stretched
 * selection goes through ShapedSelection, which sends BOOL to BoolSelection and wider types to
 * RunSelection; SelectionSpan turns ordered rows back into a range. The functions keep no state,
 * so callers pass the same rows, tags and type at each step.
 */
#include "dialogs/module/TagGridRules.h"

#include <algorithm>

#include "services/Conversions.h"

// An index outside the table gives width 0, which ShapedSelection answers by leaving the selection
// alone and ArrayElementCount by returning 0.
int TagTypeBitsOf(int typeIndex) {
  return typeIndex >= 0 && typeIndex < static_cast<int>(kTagTypeBits.size())
             ? kTagTypeBits[static_cast<size_t>(typeIndex)]
             : 0;
}

bool TagSpan::Contains(int byte, int bit) const {
  const int p = byte * 8 + bit;
  return startByte >= 0 && p >= First() && p <= Last();
}

bool TagSpan::Overlaps(const TagSpan& other) const {
  return First() <= other.Last() && other.First() <= Last();
}

std::optional<TagSpan> SpanOfTagFields(const QStringList& fields) {
  if (fields.size() < 6) return std::nullopt;
  auto number = [&](int i) { return static_cast<int>(LeadingNumber(fields[i])); };
  return TagSpan{number(2), number(3), number(4), number(5)};
}

// Tests each of the eight positions against each tag, so overlapping tags simply merge. A tag from
// byte 1 bit 6 to byte 2 bit 1 gives 0xC0 for byte 1 and 0x03 for byte 2.
uint8_t CoveredBits(const QList<TagSpan>& tags, int byte) {
  uint8_t mask = 0;
  for (const TagSpan& t : tags) {
    for (int bit = 0; bit < 8; ++bit) {
      if (t.Contains(byte, bit)) mask = static_cast<uint8_t>(mask | (1u << bit));
    }
  }
  return mask;
}

bool IsByteTagged(const QList<TagSpan>& tags, int byte, bool bitMode) {
  if (byte < 0) return true;
  const uint8_t mask = CoveredBits(tags, byte);
  return bitMode ? mask == 0xFF : mask != 0;
}

bool IsBitTagged(const QList<TagSpan>& tags, int byte, int bit) {
  return (CoveredBits(tags, byte) >> bit) & 1u;
}

QString TagGridRow::Key() const {
  return IsBitRow() ? QStringLiteral("%1_%2").arg(byte).arg(bit) : QString::number(byte);
}

QString TagGridRow::Text() const {
  return IsBitRow() ? QStringLiteral("        Bit %1").arg(bit) : QStringLiteral("Byte %1   Addr. %1").arg(byte);
}

QList<TagGridRow> TagGridRows(int length, int typeBits, bool showing, const QList<TagSpan>& others,
                              const std::optional<TagSpan>& current) {
  QList<TagGridRow> rows;
  if (length <= 0) return rows;
  const bool bitMode = typeBits == 1;
  // A byte is taken by the bits other tags cover beyond the current tag's.
  const QList<TagSpan> own = current ? QList<TagSpan>{*current} : QList<TagSpan>{};
  const auto taken = [&](int byte) {
    const uint8_t mask = CoveredBits(others, byte) & static_cast<uint8_t>(~CoveredBits(own, byte));
    return bitMode ? mask == 0xFF : mask != 0;
  };
  // Each free byte gets the length of the whole free run it lies in, and a taken byte keeps 0.
  // With six bytes and byte 2 taken, the runs are 2, 2, 0, 3, 3, 3: a 16-bit type is offered every
  // byte but 2, a 32-bit type none.
  QList<int> run(length, 0);
  for (int i = 0; i < length;) {
    if (taken(i)) {
      ++i;
      continue;
    }
    int j = i;
    while (j < length && !taken(j)) ++j;
    for (int k = i; k < j; ++k) run[k] = j - i;
    i = j;
  }
  // The division must stay fractional: one bit needs 0.125 byte, which still rejects a taken byte
  // with run 0, where integer division would give 0 and let it through. A type of width 0 does
  // need 0, so it is offered every byte.
  const double needed = typeBits / 8.0;
  for (int i = 0; i < length; ++i) {
    if (!showing && needed > run[i]) continue;
    rows.append({i, -1});
    if (!bitMode) continue;
    for (int b = 0; b < 8; ++b) {
      if (showing || (current && current->Contains(i, b)) || !IsBitTagged(others, i, b)) rows.append({i, b});
    }
  }
  return rows;
}

TagRoom RoomForType(int length, int typeBits, const QList<TagSpan>& others, const std::optional<TagSpan>& current) {
  if (!TagGridRows(length, typeBits, false, others, current).isEmpty()) return TagRoom::Fits;
  return std::max(length, 0) * 8 < typeBits ? TagRoom::AreaTooSmall : TagRoom::Taken;
}

// Only the shared stretch of the two ranges matters, and it is harmless when it lies wholly inside
// `own`. With own at bits 0 to 15 and span at 8 to 23, another tag at 8 to 15 is accepted, but one
// at 12 to 20 is a conflict because it passes 15.
bool OverlapsOtherTags(const TagSpan& span, const QList<TagSpan>& others, const std::optional<TagSpan>& own) {
  for (const TagSpan& other : others) {
    const int first = std::max(span.First(), other.First());
    const int last = std::min(span.Last(), other.Last());
    if (first > last) continue;
    if (!own || first < own->First() || last > own->Last()) return true;
  }
  return false;
}

std::optional<TagSpan> SelectionSpan(const QList<TagGridRow>& selected, int typeBits) {
  if (selected.isEmpty()) return std::nullopt;
  const TagGridRow& first = selected.front();
  const TagGridRow& last = selected.back();
  TagSpan span{first.byte, first.IsBitRow() ? first.bit : 0, last.byte, 0};
  if (last.IsBitRow())
    span.endBit = last.bit;
  else if (!first.IsBitRow() && (selected.size() == 1 || typeBits != 1))
    span.endBit = 7;
  return span;
}

QList<int> RunSelection(const QList<int>& rowBytes, int clicked, int bytes) {
  QList<int> rows;
  const int count = static_cast<int>(rowBytes.size());
  if (clicked < 0 || clicked >= count || bytes < 1) return rows;
  // Moves down from the clicked row while bytes stay consecutive and the run is not yet full, then
  // collects rows upwards from there. For bytes 4 to 7, a click on row 2 and a width of 4, j stops
  // at row 3 and rows 0 to 3 are selected.
  int j = clicked == count - 1 ? count - 2 : clicked;
  if (j < 0) j = 0;
  while (j + 1 < count && j + 1 < clicked + bytes && rowBytes[j + 1] == rowBytes[j] + 1) ++j;
  // The walk back counts rows without comparing byte numbers, so it stays in one block only if
  // that block has at least `bytes` rows, as TagGridRows ensures for a single element of the same
  // type.
  for (int k = j; k > j - bytes && k >= 0; --k) rows.prepend(k);
  return rows;
}

namespace {

// Replaces byte rows by bit rows and drops duplicates: selecting a byte row together with its
// first offered bit gives that bit once. A byte row with no bit row below it adds nothing.
QList<int> BoolSelection(const QList<TagGridRow>& rows, const QList<int>& selected, bool bitTags) {
  QList<int> bits;
  for (const int row : selected) {
    int bit = row;
    // A byte row stands for the first of its bits the grid offers.
    if (row >= 0 && row < rows.size() && !rows[row].IsBitRow()) {
      bit = -1;
      for (int next = row + 1; next < rows.size() && rows[next].byte == rows[row].byte; ++next)
        if (rows[next].IsBitRow()) {
          bit = next;
          break;
        }
    }
    if (bit >= 0 && !bits.contains(bit)) bits << bit;
  }
  std::sort(bits.begin(), bits.end());
  // Sorting has to come first, so that the bit kept here is the topmost one.
  if (!bitTags && bits.size() > 1) bits.resize(1);
  return bits;
}

}  // namespace

QList<int> ShapedSelection(const QList<TagGridRow>& rows, const QList<int>& selected, int typeIndex, bool asArray,
                           bool bitTags) {
  const int bits = TagTypeBitsOf(typeIndex);
  // This has to precede the width test below, which would return a one-bit type's rows unshaped. A
  // BOOL array falls through to that test and keeps its rows.
  if (typeIndex == kTagTypeBool && !asArray && !selected.isEmpty()) return BoolSelection(rows, selected, bitTags);
  if (selected.isEmpty() || bits <= 1 || typeIndex == kTagTypeString) return selected;
  const int width = bits / 8;
  const int first = selected.front();
  // The run of selected rows of consecutive bytes that starts at the first.
  int run = 1;
  while (run < selected.size() && selected[run] == first + run && first + run < rows.size() &&
         rows[first + run].byte == rows[first + run - 1].byte + 1)
    ++run;
  // Whole elements only, and at least one: five consecutive rows of a 16-bit array give 5 / 2 = 2
  // elements, so four rows stay selected.
  const int elements = asArray ? std::max(1, run / width) : 1;
  if (elements * width == 1) return {first};
  QList<int> bytes;
  for (const TagGridRow& row : rows) bytes << row.byte;
  return RunSelection(bytes, first, elements * width);
}

// Both ends count, hence the + 1: byte 4 bit 0 to byte 9 bit 7 is 79 - 32 + 1 = 48 bits, three
// elements of 16. No span counts as a single bit, giving 1 for BOOL and 0 for wider types.
int ArrayElementCount(const std::optional<TagSpan>& span, int typeBits) {
  if (typeBits <= 0) return 0;
  const TagSpan s = span.value_or(TagSpan{0, 0, 0, 0});
  return (s.Last() - s.First() + 1) / typeBits;
}

QList<int> ByteOrdersOf(int typeBits) {
  if (typeBits == 32) return {0, 1, 2, 3};
  if (typeBits == 16 || typeBits == 64) return {0, 1};
  return {};
}

bool TypeOffersArray(int typeIndex) {
  return (typeIndex >= 1 && typeIndex <= 8) || typeIndex == 11;
}

QString BitTagName(const QString& name, int byte, int bit) {
  // The suffix grows with the byte number: "_99_7" takes 5 characters and leaves 27 of 32,
  // "_100_7" leaves 26, and a four-digit byte leaves 25.
  const int keep = byte < 100 ? 27 : byte < 1000 ? 26 : 25;
  return name.left(keep) + QStringLiteral("_%1_%2").arg(byte).arg(bit);
}

std::optional<const char*> TagNameFault(const QString& name) {
  if (name.contains(QLatin1Char(' '))) return "/Error/ErrSpaceInTagName";
  if (name.isEmpty()) return "/Error/ErrTagName";
  for (QChar c : {QLatin1Char('@'), QLatin1Char(','), QLatin1Char(';')}) {
    if (name.contains(c)) return "/Error/ErrTagNameChars";
  }
  return std::nullopt;
}

QString TagText(const TagDefinition& tag) {
  QStringList fields{tag.name,
                     QString::number(tag.type),
                     QString::number(tag.span.startByte),
                     QString::number(tag.span.startBit),
                     QString::number(tag.span.endByte),
                     QString::number(tag.span.endBit),
                     QStringLiteral("0"),
                     QString::number(tag.byteOrder)};
  // With arrays off, the flag and size are still sent as empty fields, so the text has eleven
  // fields either way and their positions do not shift.
  fields << (tag.arraysOn ? QString::number(tag.asArray ? 1 : 0) : QString())
         << (tag.arraysOn ? tag.arraySize : QString()) << QString();
  return fields.join(QLatin1Char('@'));
}

bool TagPanelDiffers(const TagPanel& panel, const QStringList& stored) {
  const auto number = [&](int i) { return static_cast<int>(LeadingNumber(stored[i])); };
  if (!stored.isEmpty() && panel.name != stored[0]) return true;
  if (stored.size() >= 2 && panel.type != number(1)) return true;
  // An empty panel span never equals a stored one, so clearing the grid selection counts as a
  // change.
  if (stored.size() >= 6 && panel.span != SpanOfTagFields(stored)) return true;
  if (stored.size() >= 8) {
    const int order = number(7);
    if (panel.byteOrder != (order >= 0 && order <= 2 ? order : 3)) return true;
  }
  if (stored.size() >= 10 && panel.asArray && *panel.asArray != (number(8) == 1)) return true;
  return false;
}
