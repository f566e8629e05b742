// The rules of the tag page's byte and bit grid, kept apart from the widgets:
// which positions the module's tags cover, which rows the grid offers for a
// data type, what a selection of rows stands for, and the texts the page
// sends to the engine for a tag.
//
// Positions are (byte, bit) within the module's input or output area; a tag
// covers every bit from its start to its end counted as byte * 8 + bit, so a
// range that runs across bytes covers the bits in between.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>

// Bit width of the tag data types by type index (EMPTY, BOOL, BYTE, DATE,
// DINT, DT, DWORD, EBOOL, INT, REAL, STRING, TIME, TOD, UDINT, UINT, WORD).
inline constexpr std::array<int16_t, 17> kTagTypeBits = {0, 1, 8, 32, 32, 64, 32, 8, 16, 32, 8, 16, 32, 32, 16, 16, 0};
inline constexpr int kTagTypeBool = 1;
inline constexpr int kTagTypeString = 10;

int TagTypeBitsOf(int typeIndex);

struct TagSpan {
  int startByte = -1;
  int startBit = -1;
  int endByte = -1;
  int endBit = -1;

  int First() const { return startByte * 8 + startBit; }
  int Last() const { return endByte * 8 + endBit; }
  bool Contains(int byte, int bit) const;
  bool Overlaps(const TagSpan& other) const;
  bool operator==(const TagSpan&) const = default;
};

// The fields of a tag as the engine writes it: name, type, start byte, start
// bit, end byte, end bit, "0", byte order. nullopt for fewer than six fields.
std::optional<TagSpan> SpanOfTagFields(const QStringList& fields);

// Which bits of `byte` the tags cover, bit 0 as the lowest bit of the mask.
uint8_t CoveredBits(const QList<TagSpan>& tags, int byte);
// A byte counts as taken when a tag covers any of its bits, or, in bit mode,
// only when all eight are covered. A negative byte is always taken.
bool IsByteTagged(const QList<TagSpan>& tags, int byte, bool bitMode);
bool IsBitTagged(const QList<TagSpan>& tags, int byte, int bit);

// One row of the grid: a byte, or (in bit mode) one bit of the byte above.
struct TagGridRow {
  int byte = 0;
  int bit = -1;  // -1: the byte row
  bool IsBitRow() const { return bit >= 0; }
  // "12" for a byte row, "12_3" for a bit row.
  QString Key() const;
  QString Text() const;
  bool operator==(const TagGridRow&) const = default;
};

// The rows the grid offers for an area of `length` bytes and a data type of
// `typeBits` bits: bytes (and in bit mode their bits) that `others` leave
// free, in runs long enough for the type; everything when only showing a tag.
// `current` is the tag on show or in edit, whose own positions are offered
// even where another tag covers them too.
QList<TagGridRow> TagGridRows(int length, int typeBits, bool showing, const QList<TagSpan>& others,
                              const std::optional<TagSpan>& current);

// Whether a tag of `typeBits` bits has a place in an area of `length` bytes,
// as the grid offers it: a place, none because the area is smaller than one
// element of the type, or none because `others` cover every place wide
// enough (`current` as for TagGridRows).
enum class TagRoom { Fits, AreaTooSmall, Taken };
TagRoom RoomForType(int length, int typeBits, const QList<TagSpan>& others, const std::optional<TagSpan>& current);

// Whether `span` shares a position with one of `others` that is not one of
// `own`'s: a tag in edit keeps the positions it already held, also where
// another tag covers them too (the engine takes such tags from a file).
bool OverlapsOtherTags(const TagSpan& span, const QList<TagSpan>& others, const std::optional<TagSpan>& own);

// What a selection of rows (top to bottom) stands for: the first row gives
// the start, the last the end; a byte row at the end ends on bit 7 when the
// selection started on a byte row and is a single row or a type wider than a
// bit, else on bit 0. nullopt when nothing is selected.
std::optional<TagSpan> SelectionSpan(const QList<TagGridRow>& selected, int typeBits);

// The rows (0-based positions) that a click on row `clicked` selects for a
// type `bytes` bytes wide: a run of consecutive byte numbers starting at the
// clicked row, or ending at the end of its block when the run does not fit
// after it. `rowBytes` are the byte numbers of the rows.
QList<int> RunSelection(const QList<int>& rowBytes, int clicked, int bytes);

// The rows (0-based positions, top to bottom) that a selection the user
// stretched over `selected` rows (ascending) (by dragging or with Shift) stands for,
// shaped as a click on its first row shapes it: one element of the type, or
// as many whole elements as the selected run of consecutive bytes holds when
// the tag is defined as an array. Types whose click adds its row to the
// selection (EMPTY, STRING) keep the rows as selected. A BOOL that is no
// array holds one bit: a byte row stands for the first of its bits the grid
// offers, and of several bits the first is kept, unless `bitTags` (a new
// tag, where Add Bit Tag makes a BOOL of each selected bit) keeps them all.
QList<int> ShapedSelection(const QList<TagGridRow>& rows, const QList<int>& selected, int typeIndex, bool asArray,
                           bool bitTags = false);

// Number of array elements a span holds for the type.
int ArrayElementCount(const std::optional<TagSpan>& span, int typeBits);

// The byte orders a type offers: none, 0 and 1, or all four.
QList<int> ByteOrdersOf(int typeBits);
// Whether the type may be defined as an array: BOOL to INT and TIME. A BOOL
// array is one tag over its bits; outside an array, several bits of a BOOL
// are bit tags, one each.
bool TypeOffersArray(int typeIndex);

// The name of the bit tag of (byte, bit): the first characters of `name`
// and "_byte_bit", at most 32 characters.
QString BitTagName(const QString& name, int byte, int bit);

// Why a tag name is refused, as the key of its message; nullopt when it is
// fine. The characters that separate the fields of a tag text are refused.
std::optional<const char*> TagNameFault(const QString& name);

// The text sent to the engine for a tag: the eight fields it stores, then
// the array flag and size when arrays are switched on, then an empty field.
struct TagDefinition {
  QString name;
  int type = 0;
  TagSpan span;
  int byteOrder = 0;
  bool arraysOn = false;
  bool asArray = false;
  QString arraySize;
};
QString TagText(const TagDefinition& tag);

// What the definition panel holds while a tag is edited; `span` is empty
// when no grid row is selected.
struct TagPanel {
  QString name;
  int type = 0;
  std::optional<TagSpan> span;
  int byteOrder = 0;
  // Empty while arrays are switched off.
  std::optional<bool> asArray;
};
// Whether the panel differs from the stored tag (its fields as the engine
// gives them) in any field the panel shows. A field the stored tag lacks is
// not compared; a byte order code the options cannot show counts as the
// last option, which is how the panel shows it. The array size follows from
// the span and the type and is not compared on its own.
bool TagPanelDiffers(const TagPanel& panel, const QStringList& stored);
