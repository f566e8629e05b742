// The rules of the tag page's grid as tables: coverage of positions, the rows
// offered for a data type, what a selection stands for, the runs a click
// selects, array counts, bit tag names, name checks and the text of a tag.
#include <QtTest>

#include "dialogs/module/TagGridRules.h"

namespace {

// A bit of -1 makes a row that stands for the whole byte. The rows keep the order of the list, so
// in shapedSelections position n of rowBytes is also grid row n.
QList<TagGridRow> Bytes(const QList<int>& bytes) {
  QList<TagGridRow> rows;
  for (int b : bytes) rows.append({b, -1});
  return rows;
}

// Turning rows into their keys lets one comparison check content and order together: a byte row
// gives "4", a bit row "4_6".
QStringList Keys(const QList<TagGridRow>& rows) {
  QStringList keys;
  for (const TagGridRow& r : rows) keys << r.Key();
  return keys;
}

// Both ends are included: BitKeys(4, 0, 5) gives the six keys 4_0 to 4_5. A start above the end
// gives an empty list.
QStringList BitKeys(int byte, int from, int to) {
  QStringList keys;
  for (int b = from; b <= to; ++b) keys << QStringLiteral("%1_%2").arg(byte).arg(b);
  return keys;
}

}  // namespace

// QTest stores table cells through Qt's metatype system, so the types used in addColumn and QFETCH
// are declared here. The macro has to stand outside any namespace, which is why these lines follow
// the closing brace.
Q_DECLARE_METATYPE(TagSpan)
Q_DECLARE_METATYPE(TagGridRow)
Q_DECLARE_METATYPE(std::optional<TagSpan>)
Q_DECLARE_METATYPE(std::optional<bool>)

char* toString(const TagSpan& s) {
  // QTest::toString returns a newly allocated string that QCOMPARE frees after printing a failure,
  // so a pointer to local text must not be returned in its place. The bits of a word at byte 2
  // read (2,0)..(3,7).
  return QTest::toString(
      QStringLiteral("(%1,%2)..(%3,%4)").arg(s.startByte).arg(s.startBit).arg(s.endByte).arg(s.endBit));
}

// Checks the grid's rules as plain functions on values, with no dialog and no engine. Each slot
// with a partner ending in _data runs once per row of that partner's table, so the two names must
// stay in step. The slots share no state and can run in any order. In spans both ends are
// included, and a byte's bits run from 0 to 7.
class TestTagRules : public QObject {
  Q_OBJECT

 private slots:
  // The codes 0 and 16 have no width and answer 0. Other rules must cope with that zero:
  // TagGridRows then lists taken bytes too, and ArrayElementCount answers 0.
  void typeWidths() {
    QCOMPARE(TagTypeBitsOf(5), 64);  // DT
    QCOMPARE(TagTypeBitsOf(0), 0);
    QCOMPARE(TagTypeBitsOf(16), 0);
    QCOMPARE(TagTypeBitsOf(1), 1);
    QCOMPARE(TagTypeBitsOf(15), 16);
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // further macro arguments.
    QCOMPARE(ByteOrdersOf(64), (QList<int>{0, 1}));
    QCOMPARE(ByteOrdersOf(32), (QList<int>{0, 1, 2, 3}));
    QCOMPARE(ByteOrdersOf(16), (QList<int>{0, 1}));
    QCOMPARE(ByteOrdersOf(8), QList<int>{});
    // The array box: BOOL (an array over its bits) to INT, and TIME.
    QVERIFY(TypeOffersArray(1) && TypeOffersArray(8) && TypeOffersArray(11) && TypeOffersArray(2));
    // This covers only what the array box offers. ShapedSelection does not depend on it: further
    // down it shapes an array of type 15 when told to.
    QVERIFY(!TypeOffersArray(9) && !TypeOffersArray(15) && !TypeOffersArray(0));
  }

  // Coverage counts linear bit positions and marks each bit once.
  void coverage_data() {
    QTest::addColumn<QList<TagSpan>>("tags");
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("mask");
    // Bit n of the mask stands for bit n of the byte. The span runs from linear position 5 to 10,
    // so byte 0 gets bits 5 to 7 (0xE0) and byte 1 gets bits 0 to 2 (0x07).
    QTest::newRow("range across a byte boundary") << QList<TagSpan>{{0, 5, 1, 2}} << 0 << 0xE0;
    QTest::newRow("its second byte") << QList<TagSpan>{{0, 5, 1, 2}} << 1 << 0x07;
    // Positions 20 to 33 are covered, which includes 24 to 31, the whole of byte 3, although the
    // start and end bits are both partway through a byte.
    QTest::newRow("middle byte of a long range") << QList<TagSpan>{{2, 4, 4, 1}} << 3 << 0xFF;
    // The two spans hold four bits each, but bits 2 and 3 are in both. A sum of lengths would give
    // eight and call the byte full; the union has six, 0x3F.
    QTest::newRow("overlapping halves are not eight") << QList<TagSpan>{{0, 0, 0, 3}, {0, 2, 0, 5}} << 0 << 0x3F;
    QTest::newRow("a word") << QList<TagSpan>{{4, 0, 5, 7}} << 5 << 0xFF;
    QTest::newRow("another byte") << QList<TagSpan>{{4, 0, 5, 7}} << 6 << 0;
  }
  void coverage() {
    QFETCH(QList<TagSpan>, tags);
    QFETCH(int, byte);
    QFETCH(int, mask);
    QCOMPARE(int(CoveredBits(tags, byte)), mask);
    // The last argument chooses the question: false asks whether any bit of the byte is taken,
    // true whether all eight are. One mask therefore settles both answers, and the bit by bit loop
    // below must agree with it.
    QCOMPARE(IsByteTagged(tags, byte, false), mask != 0);
    QCOMPARE(IsByteTagged(tags, byte, true), mask == 0xFF);
    for (int bit = 0; bit < 8; ++bit) QCOMPARE(IsBitTagged(tags, byte, bit), bool((mask >> bit) & 1));
  }

  // Even without any tag a byte below 0 counts as taken, in both modes, so a position before the
  // area can't pass for a free one.
  void negativeByteIsTaken() {
    QVERIFY(IsByteTagged({}, -1, false));
    QVERIFY(IsByteTagged({}, -1, true));
  }

  void eightBoolTagsFillTheirByte() {
    QList<TagSpan> tags;
    for (int b = 0; b < 8; ++b) tags.append({3, b, 3, b});
    // Eight separate one-bit spans together fill the byte. Without the last, bits 0 to 6 remain
    // (0x7F), and the byte is no longer full.
    QVERIFY(IsByteTagged(tags, 3, true));
    tags.removeLast();
    QVERIFY(!IsByteTagged(tags, 3, true));
  }

  void offeredRows_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("typeBits");
    QTest::addColumn<bool>("showing");
    QTest::addColumn<QList<TagSpan>>("others");
    QTest::addColumn<QStringList>("keys");
    // Bytes 0, 2, 3 and 5 are free, but 0 and 5 stand alone. Only a run at least as long as the
    // type is offered, which leaves 2 and 3.
    QTest::newRow("16-bit, bytes 1 and 4 taken in 6")
        << 6 << 16 << false << QList<TagSpan>{{1, 0, 1, 7}, {4, 0, 4, 7}} << QStringList{"2", "3"};
    // All three bytes are listed although a word fills two, since it can start at byte 0 or at
    // byte 1.
    QTest::newRow("16-bit, a run of three") << 3 << 16 << false << QList<TagSpan>{} << QStringList{"0", "1", "2"};
    // One taken bit spoils byte 2 as a whole and splits the area into runs of two and three bytes,
    // both short of four.
    QTest::newRow("32-bit needs four") << 6 << 32 << false << QList<TagSpan>{{2, 0, 2, 0}} << QStringList{};
    QTest::newRow("64-bit in eight") << 8 << 64 << false << QList<TagSpan>{}
                                     << QStringList{"0", "1", "2", "3", "4", "5", "6", "7"};
    QTest::newRow("EMPTY lists taken bytes")
        << 3 << 0 << false << QList<TagSpan>{{1, 0, 1, 7}} << QStringList{"0", "1", "2"};
    QTest::newRow("byte type, a bit taken") << 2 << 8 << false << QList<TagSpan>{{0, 3, 0, 3}} << QStringList{"1"};
    // With the showing flag set, the bytes of other tags are listed as well, and free room no
    // longer decides.
    QTest::newRow("showing lists everything")
        << 2 << 16 << true << QList<TagSpan>{{0, 0, 1, 7}} << QStringList{"0", "1"};
    QTest::newRow("no area") << 0 << 8 << false << QList<TagSpan>{} << QStringList{};
    // For BOOL a byte row is followed by a row for each free bit. A byte with no free bit loses
    // its byte row too; a partly taken one keeps it, as the next case shows.
    QTest::newRow("BOOL: a full byte has no row")
        << 2 << 1 << false << QList<TagSpan>{{0, 0, 0, 7}} << (QStringList{"1"} + BitKeys(1, 0, 7));
    // A BOOL array across a byte boundary covers its bits in both bytes.
    QTest::newRow("BOOL: around an array over bytes 4 and 5")
        << 6 << 1 << false << QList<TagSpan>{{0, 0, 3, 7}, {4, 6, 5, 1}}
        << (QStringList{"4"} + BitKeys(4, 0, 5) + QStringList{"5"} + BitKeys(5, 2, 7));
  }
  void offeredRows() {
    QFETCH(int, length);
    QFETCH(int, typeBits);
    QFETCH(bool, showing);
    QFETCH(QList<TagSpan>, others);
    QFETCH(QStringList, keys);
    QCOMPARE(Keys(TagGridRows(length, typeBits, showing, others, std::nullopt)), keys);
  }

  // Why a type has no place: the area is smaller than the type, or other
  // tags hold every place wide enough; a tag in edit frees its own.
  void roomForType_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("typeBits");
    QTest::addColumn<QList<TagSpan>>("others");
    QTest::addColumn<std::optional<TagSpan>>("current");
    QTest::addColumn<int>("room");
    // A typed empty optional is needed because a cell's type must match its column's; std::nullopt
    // itself has another type.
    const std::optional<TagSpan> none;
    QTest::newRow("DINT in two bytes") << 2 << 32 << QList<TagSpan>{} << none << int(TagRoom::AreaTooSmall);
    // Freeing the edited tag's own bytes can't help here: two bytes never hold 32 bits, so the
    // answer is the small area and not the other tags.
    QTest::newRow("DINT in two bytes, editing the word there")
        << 2 << 32 << QList<TagSpan>{} << std::optional<TagSpan>(TagSpan{0, 0, 1, 7}) << int(TagRoom::AreaTooSmall);
    QTest::newRow("DINT in four bytes") << 4 << 32 << QList<TagSpan>{} << none << int(TagRoom::Fits);
    // Six bytes would be enough, but byte 2 leaves runs of two and three, so the cause is the
    // other tags.
    QTest::newRow("DINT in six, byte 2 taken")
        << 6 << 32 << QList<TagSpan>{{2, 0, 2, 0}} << none << int(TagRoom::Taken);
    QTest::newRow("BOOL, every bit taken") << 1 << 1 << QList<TagSpan>{{0, 0, 0, 7}} << none << int(TagRoom::Taken);
    QTest::newRow("BOOL, one bit free") << 1 << 1 << QList<TagSpan>{{0, 0, 0, 6}} << none << int(TagRoom::Fits);
    // All eight bits are covered, yet the edited tag's own bit 3 counts as free, and one bit is
    // all a BOOL needs.
    QTest::newRow("BOOL, its own bit in edit")
        << 1 << 1 << QList<TagSpan>{{0, 0, 0, 7}} << std::optional<TagSpan>(TagSpan{0, 3, 0, 3}) << int(TagRoom::Fits);
    // With no bytes at all nothing can be taken, so even a single bit reports the area as too
    // small.
    QTest::newRow("BOOL without bytes") << 0 << 1 << QList<TagSpan>{} << none << int(TagRoom::AreaTooSmall);
  }
  void roomForType() {
    QFETCH(int, length);
    QFETCH(int, typeBits);
    QFETCH(QList<TagSpan>, others);
    QFETCH(std::optional<TagSpan>, current);
    QFETCH(int, room);
    QCOMPARE(int(RoomForType(length, typeBits, others, current)), room);
  }

  // The tag on show or in edit gets its own positions offered, also where
  // another tag covers them too; what other tags cover beyond them stays taken.
  void ownPositionsOffered_data() {
    QTest::addColumn<int>("typeBits");
    QTest::addColumn<QList<TagSpan>>("others");
    QTest::addColumn<TagSpan>("current");
    QTest::addColumn<QStringList>("keys");
    // Byte 1 is freed although another tag also covers it. Bytes 0 to 3 then form one free run,
    // and a word may go anywhere in it.
    QTest::newRow("a word another tag shares byte 1 with")
        << 16 << QList<TagSpan>{{1, 0, 1, 7}} << TagSpan{0, 0, 1, 7} << QStringList{"0", "1", "2", "3"};
    QTest::newRow("a byte inside another tag's word")
        << 8 << QList<TagSpan>{{0, 0, 1, 7}} << TagSpan{1, 0, 1, 7} << QStringList{"1", "2", "3"};
    // Freeing bit 3 still leaves bit 5 to the other tag. Byte 0 is not whole, so an 8-bit type is
    // offered only bytes 1 to 3.
    QTest::newRow("a bit whose byte holds another's bit stays short of a byte")
        << 8 << QList<TagSpan>{{0, 5, 0, 5}} << TagSpan{0, 3, 0, 3} << QStringList{"1", "2", "3"};
    // Other tags cover the whole area. Only the tag's own bit comes back, and with it the row of
    // its byte.
    QTest::newRow("BOOL: own bit under another tag's byte")
        << 1 << QList<TagSpan>{{0, 0, 0, 7}, {1, 0, 3, 7}} << TagSpan{0, 3, 0, 3} << QStringList{"0", "0_3"};
  }
  void ownPositionsOffered() {
    QFETCH(int, typeBits);
    QFETCH(QList<TagSpan>, others);
    QFETCH(TagSpan, current);
    QFETCH(QStringList, keys);
    QCOMPARE(Keys(TagGridRows(4, typeBits, false, others, current)), keys);
  }

  void overlaps_data() {
    QTest::addColumn<TagSpan>("span");
    QTest::addColumn<QList<TagSpan>>("others");
    QTest::addColumn<std::optional<TagSpan>>("own");
    QTest::addColumn<bool>("refused");
    // A span is refused when it reaches a position another tag covers, unless the edited tag
    // already held that position. This word takes bytes 0 and 1 in the cases that use it.
    const QList<TagSpan> word{{0, 0, 1, 7}};
    QTest::newRow("a new tag apart") << TagSpan{2, 0, 2, 7} << word << std::optional<TagSpan>() << false;
    QTest::newRow("a new tag on a taken byte") << TagSpan{1, 0, 2, 7} << word << std::optional<TagSpan>() << true;
    // Byte 1 ends at linear position 15 and the bit lies at 16: touching is not overlapping.
    QTest::newRow("a bit next to a byte")
        << TagSpan{2, 0, 2, 0} << QList<TagSpan>{{1, 0, 1, 7}} << std::optional<TagSpan>() << false;
    QTest::newRow("an edited tag on the positions it shared")
        << TagSpan{1, 0, 1, 7} << word << std::optional<TagSpan>(TagSpan{1, 0, 1, 7}) << false;
    // Byte 1 was shared before and stays allowed; byte 0 is new to the tag and belongs to the
    // other, so the whole span is refused.
    QTest::newRow("an edited tag reaching further into the other")
        << TagSpan{0, 0, 1, 7} << word << std::optional<TagSpan>(TagSpan{1, 0, 1, 7}) << true;
    QTest::newRow("an edited tag moved onto another")
        << TagSpan{0, 0, 0, 7} << word << std::optional<TagSpan>(TagSpan{3, 0, 3, 7}) << true;
  }
  void overlaps() {
    QFETCH(TagSpan, span);
    QFETCH(QList<TagSpan>, others);
    QFETCH(std::optional<TagSpan>, own);
    QFETCH(bool, refused);
    QCOMPARE(OverlapsOtherTags(span, others, own), refused);
  }

  // Save is offered while the panel differs from the stored tag in any field.
  void panelDiffers_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::addColumn<std::optional<TagSpan>>("span");
    QTest::addColumn<int>("byteOrder");
    QTest::addColumn<std::optional<bool>>("asArray");
    QTest::addColumn<bool>("differs");
    // Fields are separated by @: name, type, start byte and bit, end byte and bit, one more field,
    // then the byte order. Longer texts go on with the array flag and the element count.
    const QString word = QStringLiteral("Speed@15@0@0@1@7@0@1");
    const std::optional<TagSpan> bytes01 = TagSpan{0, 0, 1, 7};
    const std::optional<bool> off;
    QTest::newRow("as stored") << word << "Speed" << 15 << bytes01 << 1 << off << false;
    QTest::newRow("the name") << word << "Speed2" << 15 << bytes01 << 1 << off << true;
    QTest::newRow("the name's case") << word << "speed" << 15 << bytes01 << 1 << off << true;
    // Types 15 and 8 are both 16 bits wide, so span and order agree and only the type code tells
    // the two apart.
    QTest::newRow("the type alone, same bytes") << word << "Speed" << 8 << bytes01 << 1 << off << true;
    QTest::newRow("the type, nothing selected") << word << "Speed" << 8 << std::optional<TagSpan>() << 1 << off << true;
    QTest::newRow("the bytes") << word << "Speed" << 15 << std::optional<TagSpan>(TagSpan{1, 0, 2, 7}) << 1 << off
                               << true;
    QTest::newRow("the byte order") << word << "Speed" << 15 << bytes01 << 0 << off << true;
    // The stored order is 7, while a 32-bit type has the orders 0 to 3. The panel can only show 3
    // for it, and that must not count as a change, or Save would be offered for an untouched tag.
    QTest::newRow("an order the options show as the last")
        << "Stamp@6@0@0@3@7@0@7"
        << "Stamp" << 6 << std::optional<TagSpan>(TagSpan{0, 0, 3, 7}) << 3 << off << false;
    const QString array = QStringLiteral("Flags@1@0@0@0@7@0@0@1@8@");
    const std::optional<TagSpan> byte0 = TagSpan{0, 0, 0, 7};
    // The array value has three states. True and false are compared with the stored flag; an empty
    // optional means arrays are switched off, and the flag is then left out of the comparison.
    QTest::newRow("the array flag") << array << "Flags" << 1 << byte0 << 0 << std::optional<bool>(false) << true;
    QTest::newRow("the array flag as stored")
        << array << "Flags" << 1 << byte0 << 0 << std::optional<bool>(true) << false;
    QTest::newRow("arrays switched off") << array << "Flags" << 1 << byte0 << 0 << off << false;
    QTest::newRow("a tag without array fields")
        << word << "Speed" << 15 << bytes01 << 1 << std::optional<bool>(true) << false;
    // With only name and type stored, there is no span or order to compare with, so an empty
    // selection and order 3 make no difference.
    QTest::newRow("a short tag: name and type only") << "Speed@15"
                                                     << "Speed" << 15 << std::optional<TagSpan>() << 3 << off << false;
  }
  void panelDiffers() {
    QFETCH(QString, stored);
    QFETCH(QString, name);
    QFETCH(int, type);
    QFETCH(std::optional<TagSpan>, span);
    QFETCH(int, byteOrder);
    QFETCH(std::optional<bool>, asArray);
    QFETCH(bool, differs);
    const TagPanel panel{name, type, span, byteOrder, asArray};
    // The split keeps empty parts, so each field stays at its fixed index even where a text ends
    // in @.
    QCOMPARE(TagPanelDiffers(panel, stored.split(QLatin1Char('@'))), differs);
  }

  void rowTexts() {
    QCOMPARE((TagGridRow{12, -1}).Text(), QStringLiteral("Byte 12   Addr. 12"));
    QCOMPARE((TagGridRow{12, 3}).Text(), QStringLiteral("        Bit 3"));
    QCOMPARE((TagGridRow{12, 3}).Key(), QStringLiteral("12_3"));
  }

  void selectionSpans_data() {
    QTest::addColumn<QList<TagGridRow>>("rows");
    QTest::addColumn<int>("typeBits");
    QTest::addColumn<TagSpan>("span");
    QTest::newRow("WORD on rows 4 and 5") << Bytes({4, 5}) << 16 << TagSpan{4, 0, 5, 7};
    // When several rows are selected for BOOL, a byte row at the end stands for its bit 0, so the
    // span stops at 5.0. The next case differs: a single byte row stands for all eight bits.
    QTest::newRow("BOOL on byte rows 4 and 5") << Bytes({4, 5}) << 1 << TagSpan{4, 0, 5, 0};
    QTest::newRow("one byte row, BOOL") << Bytes({5}) << 1 << TagSpan{5, 0, 5, 7};
    QTest::newRow("one byte row, BYTE") << Bytes({2}) << 8 << TagSpan{2, 0, 2, 7};
    QTest::newRow("INT on rows 2 and 3") << Bytes({2, 3}) << 16 << TagSpan{2, 0, 3, 7};
    QTest::newRow("bit rows 3_6 to 4_1") << QList<TagGridRow>{{3, 6}, {3, 7}, {4, 0}, {4, 1}} << 1
                                         << TagSpan{3, 6, 4, 1};
    QTest::newRow("bit row to byte row") << QList<TagGridRow>{{3, 6}, {4, -1}} << 1 << TagSpan{3, 6, 4, 0};
    QTest::newRow("bit 3 of byte 5") << QList<TagGridRow>{{5, 3}} << 1 << TagSpan{5, 3, 5, 3};
  }
  void selectionSpans() {
    QFETCH(QList<TagGridRow>, rows);
    QFETCH(int, typeBits);
    QFETCH(TagSpan, span);
    const auto got = SelectionSpan(rows, typeBits);
    // QVERIFY leaves the function on failure, so the optional is never dereferenced while empty.
    QVERIFY(got.has_value());
    QCOMPARE(*got, span);
    QVERIFY(!SelectionSpan({}, typeBits).has_value());
  }

  void runsOfAClick_data() {
    QTest::addColumn<QList<int>>("rowBytes");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QList<int>>("rows");
    const QList<int> eight{0, 1, 2, 3, 4, 5, 6, 7};
    // The clicked value and the result are row indexes, not byte numbers. Here the two coincide,
    // because the rows hold bytes 0 to 7 without a gap.
    QTest::newRow("WORD, byte 6") << eight << 6 << 2 << QList<int>{6, 7};
    // No byte follows the last row, so the run moves back by one to end there instead of coming
    // out short.
    QTest::newRow("WORD, last byte") << eight << 7 << 2 << QList<int>{6, 7};
    QTest::newRow("WORD, byte 0") << eight << 0 << 2 << QList<int>{0, 1};
    // Bytes 4 and 5 are missing, so row 4 holds byte 6. A run must consist of neighbouring bytes
    // and may not cross from row 3 to row 4.
    const QList<int> gap{0, 1, 2, 3, 6, 7, 8, 9};
    // Only bytes 2 and 3 are left before the gap, so the run of four moves back to start at byte
    // 0.
    QTest::newRow("DWORD, byte 2 ends its block") << gap << 2 << 4 << QList<int>{0, 1, 2, 3};
    QTest::newRow("DWORD, byte 6 starts a block") << gap << 4 << 4 << QList<int>{4, 5, 6, 7};
    // Where no full run exists, the clicked row alone is selected.
    QTest::newRow("a single row") << QList<int>{5} << 0 << 2 << QList<int>{0};
  }
  void runsOfAClick() {
    QFETCH(QList<int>, rowBytes);
    QFETCH(int, clicked);
    QFETCH(int, bytes);
    QFETCH(QList<int>, rows);
    QCOMPARE(RunSelection(rowBytes, clicked, bytes), rows);
  }

  // A stretched selection shaped as a click on its first row shapes it; an
  // array keeps the whole elements of its run of consecutive bytes.
  void shapedSelections_data() {
    QTest::addColumn<QList<int>>("rowBytes");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("asArray");
    QTest::addColumn<QList<int>>("rows");
    const QList<int> twelve{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    QTest::newRow("WORD over six rows") << twelve << QList<int>{0, 1, 2, 3, 4, 5} << 15 << false << QList<int>{0, 1};
    QTest::newRow("WORD array over six rows")
        << twelve << QList<int>{0, 1, 2, 3, 4, 5} << 15 << true << QList<int>{0, 1, 2, 3, 4, 5};
    // Five rows hold two whole words and one byte left over. Elements count from the first
    // selected row, so rows 3 to 6 stay and row 7 goes.
    QTest::newRow("WORD array over five rows")
        << twelve << QList<int>{3, 4, 5, 6, 7} << 15 << true << QList<int>{3, 4, 5, 6};
    // An array has at least one whole element, so a single row grows to two.
    QTest::newRow("WORD array of one row") << twelve << QList<int>{4} << 15 << true << QList<int>{4, 5};
    QTest::newRow("WORD from the last row") << twelve << QList<int>{11} << 15 << false << QList<int>{10, 11};
    QTest::newRow("DT array over nine rows")
        << twelve << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8} << 5 << true << QList<int>{0, 1, 2, 3, 4, 5, 6, 7};
    QTest::newRow("BYTE over three rows") << twelve << QList<int>{2, 3, 4} << 2 << false << QList<int>{2};
    QTest::newRow("BYTE array over three rows") << twelve << QList<int>{2, 3, 4} << 2 << true << QList<int>{2, 3, 4};
    QTest::newRow("BYTE from the last row") << QList<int>{0, 1, 5} << QList<int>{2} << 2 << false << QList<int>{2};
    // Rows left out for other tags end the run: the elements stop at the gap.
    QTest::newRow("INT array across a gap")
        << QList<int>{0, 1, 2, 3, 6, 7} << QList<int>{0, 1, 2, 3, 4, 5} << 8 << true << QList<int>{0, 1, 2, 3};
    // STRING is not cut to a run: its rows come back unchanged, even though it is no array here.
    QTest::newRow("STRING keeps its rows") << twelve << QList<int>{1, 2, 3} << 10 << false << QList<int>{1, 2, 3};
    QTest::newRow("nothing selected") << twelve << QList<int>{} << 15 << false << QList<int>{};
  }
  void shapedSelections() {
    QFETCH(QList<int>, rowBytes);
    QFETCH(QList<int>, selected);
    QFETCH(int, type);
    QFETCH(bool, asArray);
    QFETCH(QList<int>, rows);
    QCOMPARE(ShapedSelection(Bytes(rowBytes), selected, type, asArray), rows);
  }

  // A BOOL that is no array holds one bit: a byte row stands for the first
  // of its bits the grid offers, and of several bits the first stays, but
  // for a new tag, whose bits Add Bit Tag makes a BOOL each. An array of
  // BOOL keeps its rows.
  void boolSelections_data() {
    QTest::addColumn<QList<TagGridRow>>("grid");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<bool>("asArray");
    QTest::addColumn<bool>("bitTags");
    QTest::addColumn<QList<int>>("rows");
    // Byte 0 at row 0 with its bits at rows 1..8, byte 1 at row 9 with its
    // bits 2..7 at rows 10..15 (bits 0 and 1 are another tag's).
    QList<TagGridRow> grid{{0, -1}};
    // Bit b of byte 0 ends up at row b + 1, since row 0 is the byte itself. The row numbers in the
    // cases below rest on this order.
    for (int bit = 0; bit < 8; ++bit) grid.append({0, bit});
    grid.append({1, -1});
    for (int bit = 2; bit < 8; ++bit) grid.append({1, bit});
    QTest::newRow("two bits in edit: the first") << grid << QList<int>{2, 3} << false << false << QList<int>{2};
    QTest::newRow("two bits of a new tag") << grid << QList<int>{2, 3} << false << true << QList<int>{2, 3};
    QTest::newRow("a byte row: its first bit") << grid << QList<int>{0} << false << false << QList<int>{1};
    // Row 9 is byte 1. Its bits 0 and 1 have no rows, so the first one offered is bit 2 at row 10.
    QTest::newRow("a byte row: its first free bit") << grid << QList<int>{9} << false << false << QList<int>{10};
    // Row 0 resolves to row 1, which is selected already and is kept once; row 9 resolves to row
    // 10.
    QTest::newRow("a byte row and its first bit of a new tag")
        << grid << QList<int>{0, 1, 9} << false << true << QList<int>{1, 10};
    QTest::newRow("an array keeps its rows") << grid << QList<int>{0, 3, 9} << true << false << QList<int>{0, 3, 9};
  }
  void boolSelections() {
    QFETCH(QList<TagGridRow>, grid);
    QFETCH(QList<int>, selected);
    QFETCH(bool, asArray);
    QFETCH(bool, bitTags);
    QFETCH(QList<int>, rows);
    QCOMPARE(ShapedSelection(grid, selected, kTagTypeBool, asArray, bitTags), rows);
  }

  void arrayCounts_data() {
    QTest::addColumn<std::optional<TagSpan>>("span");
    QTest::addColumn<int>("typeBits");
    QTest::addColumn<int>("count");
    // Position 3.2 is linear bit 26 and 4.1 is bit 33. With both ends included that makes eight
    // elements, across a byte boundary.
    QTest::newRow("BOOL bits 3_2 to 4_1") << std::optional<TagSpan>(TagSpan{3, 2, 4, 1}) << 1 << 8;
    QTest::newRow("BYTE rows 0 to 3") << std::optional<TagSpan>(TagSpan{0, 0, 3, 7}) << 8 << 4;
    QTest::newRow("one WORD") << std::optional<TagSpan>(TagSpan{0, 0, 1, 7}) << 16 << 1;
    QTest::newRow("DWORD rows 0 to 7") << std::optional<TagSpan>(TagSpan{0, 0, 7, 7}) << 32 << 2;
    // A width of 0 must be answered before any division by the element size.
    QTest::newRow("EMPTY") << std::optional<TagSpan>(TagSpan{0, 0, 7, 7}) << 0 << 0;
    // Without a selection the count is 1, not 0.
    QTest::newRow("nothing selected") << std::optional<TagSpan>() << 1 << 1;
  }
  void arrayCounts() {
    QFETCH(std::optional<TagSpan>, span);
    QFETCH(int, typeBits);
    QFETCH(int, count);
    QCOMPARE(ArrayElementCount(span, typeBits), count);
  }

  void bitTagNamesByByteCount_data() {
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("kept");
    // A tag name has at most 32 characters, and the suffix is never cut: 27 + "_99_2" (5), 26 +
    // "_120_2" (6) and 25 + "_1000_2" (7) all make 32.
    QTest::newRow("below 100") << 99 << 27;
    QTest::newRow("from 100") << 120 << 26;
    QTest::newRow("from 1000") << 1000 << 25;
  }
  void bitTagNamesByByteCount() {
    QFETCH(int, byte);
    QFETCH(int, kept);
    const QString name = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");  // 30 characters
    const QString tag = BitTagName(name, byte, 2);
    QCOMPARE(tag, name.left(kept) + QStringLiteral("_%1_2").arg(byte));
    QVERIFY(tag.size() <= 32);
    // A name with room to spare keeps its whole text before the suffix.
    QCOMPARE(BitTagName(QStringLiteral("Valve"), 3, 5), QStringLiteral("Valve_3_5"));
  }

  void tagNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fault");
    // The fault is the key of the message to show. An empty cell stands for no fault and matches
    // the null string built from an empty optional below.
    QTest::newRow("fine") << "Speed"
                          << "";
    QTest::newRow("blank") << "Conveyor speed"
                           << "/Error/ErrSpaceInTagName";
    QTest::newRow("empty") << ""
                           << "/Error/ErrTagName";
    QTest::newRow("at sign") << "Speed@1"
                             << "/Error/ErrTagNameChars";
    QTest::newRow("comma") << "Speed,1"
                           << "/Error/ErrTagNameChars";
    QTest::newRow("semicolon") << "Speed;1"
                               << "/Error/ErrTagNameChars";
  }
  void tagNames() {
    QFETCH(QString, name);
    QFETCH(QString, fault);
    const auto got = TagNameFault(name);
    QCOMPARE(got ? QString::fromLatin1(*got) : QString(), fault);
  }

  void tagTexts() {
    TagDefinition speed{QStringLiteral("Speed"), 8, TagSpan{2, 0, 3, 7}, 1, false, false, QString()};
    // With arrays off, the flag and size fields are left empty but their separators stay, so the
    // text has eleven fields either way.
    QCOMPARE(TagText(speed), QStringLiteral("Speed@8@2@0@3@7@0@1@@@"));
    speed.arraysOn = true;
    speed.arraySize = QStringLiteral("1");
    QCOMPARE(TagText(speed), QStringLiteral("Speed@8@2@0@3@7@0@1@0@1@"));
    // The span is read from the third to the sixth field, so a text without the array fields is
    // enough.
    const auto span = SpanOfTagFields(QStringLiteral("Speed@8@2@0@3@7@0@1").split(QLatin1Char('@')));
    QVERIFY(span && *span == (TagSpan{2, 0, 3, 7}));
    // Two fields hold no positions, so the answer is an empty optional and not a span at byte 0.
    QVERIFY(!SpanOfTagFields({QStringLiteral("x"), QStringLiteral("1")}));
  }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included after it; otherwise the test slots can't be found.
QTEST_MAIN(TestTagRules)
#include "test_tagrules.moc"
