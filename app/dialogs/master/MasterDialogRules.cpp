/*
 * Works out the dialog's numbers and texts from its arguments and one constant table, keeping
 * nothing between calls. The rate lookups go by list position, and the watchdog and host-delay
 * limits build on them. Box texts become one "@"-joined parameter string, and two such strings can
 * be compared under a profile. For the timing boxes FollowTakenTiming drives the rest:
 * TimingRangeFollows tells it which ranges to look at, TimingRange gives their ends and
 * TimingValue the number to move.
 */
#include "dialogs/master/MasterDialogRules.h"

#include <QStringView>

#include <algorithm>
#include <cmath>
#include <limits>

#include "services/Conversions.h"

namespace {

// Rows must stay in listIndex order, because the lookups use the list position as array index.
// Engine codes are not positions: position 5 has code 6 and position 9 has code 11. factorIndex
// follows the rising rate, so 45.45 stands last in the list but has factor 2.
constexpr std::array<BaudRateEntry, kBaudRateEntries> kTable = {{
    {0, 0, 9.6, 0, "/HsbyWdFactor_BD_9K6", "     9,6 kBit/sec"},
    {1, 1, 19.2, 1, "/HsbyWdFactor_BD_19K2", "   19,2 kBit/sec"},
    {2, 2, 93.75, 3, "/HsbyWdFactor_BD_93K75", " 93,75 kBit/sec"},
    {3, 3, 187.5, 4, "/HsbyWdFactor_BD_187K5", " 187,5 kBit/sec"},
    {4, 4, 500, 5, "/HsbyWdFactor_BD_500K", "    500 kBit/sec"},
    {5, 6, 1500, 6, "/HsbyWdFactor_BD_1M5", "  1500 kBit/sec"},
    {6, 7, 3000, 7, "/HsbyWdFactor_BD_3M", "  3000 kBit/sec"},
    {7, 8, 6000, 8, "/HsbyWdFactor_BD_6M", "  6000 kBit/sec"},
    {8, 9, 12000, 9, "/HsbyWdFactor_BD_12M", "12000 kBit/sec"},
    {9, 11, 45.45, 2, "/HsbyWdFactor_BD_45K45", "45,45 kBit/sec"},
}};

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();

// Also turns away -1, the row of a list without a selection.
bool InList(int listIndex) {
  return listIndex >= 0 && listIndex < kBaudRateEntries;
}

// Whether a text begins with a number (after blanks), as the boxes are read.
bool HasLeadingNumber(const QString& text) {
  QStringView rest(text);
  while (!rest.isEmpty() &&
         (rest.front() == u' ' || rest.front() == u'\t' || rest.front() == u'\n' || rest.front() == u'\r'))
    rest = rest.mid(1);
  // One sign and one decimal point may precede the first digit: "-.5" counts as a number, "-" and
  // "abc" do not.
  if (!rest.isEmpty() && (rest.front() == u'+' || rest.front() == u'-')) rest = rest.mid(1);
  if (!rest.isEmpty() && rest.front() == u'.') rest = rest.mid(1);
  return !rest.isEmpty() && rest.front().isDigit();
}

}  // namespace

const std::array<BaudRateEntry, kBaudRateEntries>& BaudRateTable() {
  return kTable;
}

int BaudCodeOfListIndex(int listIndex) {
  return InList(listIndex) ? kTable[static_cast<size_t>(listIndex)].engineCode : -1;
}

std::optional<int> ListIndexOfBaudCode(int engineCode) {
  for (const BaudRateEntry& entry : kTable) {
    if (entry.engineCode == engineCode) return entry.listIndex;
  }
  return std::nullopt;
}

double KBitOfListIndex(int listIndex) {
  return InList(listIndex) ? kTable[static_cast<size_t>(listIndex)].kbit : 0.0;
}

QString BusParFieldDigits(const QString& text, const QString& fallback) {
  if (!HasLeadingNumber(text)) {
    // A fallback that is empty or holds anything but digits, such as "-1", gives "0", so the field
    // is never empty.
    bool digits = !fallback.isEmpty();
    for (QChar c : fallback) digits = digits && c.isDigit();
    return digits ? fallback : QStringLiteral("0");
  }
  // Clamping before the cast keeps the result within 0 to 2147483647: "-3" gives "0", and a number
  // too large gives the maximum.
  const double value = std::clamp(RoundHalfEven(LeadingNumber(text)), 0.0, static_cast<double>(kInt32Max));
  return QString::number(static_cast<int64_t>(value));
}

QString BuildBusParameterString(const std::array<QString, kBusParFields>& texts, const QStringList& lastRead) {
  QStringList fields;
  for (int i = 0; i < kBusParFields; ++i) {
    // A last reading with fewer fields leaves the fallback empty, so all eleven positions are
    // still filled and no later field shifts forward.
    const QString fallback = i < lastRead.size() ? lastRead.at(i).trimmed() : QString();
    fields.append(BusParFieldDigits(texts[static_cast<size_t>(i)], fallback));
  }
  return fields.join(QLatin1Char('@'));
}

bool BusParametersChange(const QString& page, const QString& held, int profile) {
  const QStringList a = page.split(QLatin1Char('@'));
  const QStringList b = held.split(QLatin1Char('@'));
  // When either text is short, the profile is ignored and every position is compared; a position
  // one text lacks counts as empty.
  const bool complete = a.size() >= kBusParFields && b.size() >= kBusParFields;
  for (int field = 0; field < std::max(a.size(), b.size()); ++field) {
    bool kept = true;
    if (complete && field < kBusParFields) {
      switch (profile) {
        case SingleMaster:
          kept = false;
          break;
        case DPFMSMaster:
        case MultiMasterDP:
          kept = field == FieldHSA || field == FieldDeltaTtr;
          break;
        case UserDefined:
          kept = field != FieldTtr;
          break;
        default:
          break;
      }
    }
    if (!kept) continue;
    const QString x = field < a.size() ? a.at(field).trimmed() : QString();
    const QString y = field < b.size() ? b.at(field).trimmed() : QString();
    if (x == y) continue;
    const std::optional<double> nx = ParseNumber(x);
    const std::optional<double> ny = ParseNumber(y);
    // Texts that differ may still be equal as numbers, such as "07" and "7". If either one is not
    // a number, the difference counts as a change.
    if (!nx || !ny || *nx != *ny) return true;
  }
  return false;
}

// With tset 1 and tqui 0 the floor is 2 + 35 + 0 = 37. A sum that does not convert to int32 gives
// 0.
double TsdrMaxFloor(double tset, double tqui) {
  return ToInt32(2 * tset + 35 + tqui).value_or(0);
}

// Returns a reference, so that FollowTakenTiming can write through it. Any field other than the
// first four gives tset, so pass only timing fields.
double& TimingValue(TimingValues& values, BusParField field) {
  switch (field) {
    case FieldTslot:
      return values.tslot;
    case FieldTsdrMin:
      return values.tsdrMin;
    case FieldTsdrMax:
      return values.tsdrMax;
    case FieldTqui:
      return values.tqui;
    default:
      return values.tset;
  }
}

ValueRange TimingRange(BusParField field, const TimingValues& v) {
  switch (field) {
    case FieldTslot:
      return {v.tsdrMax + 15, 16383};
    case FieldTsdrMin: {
      // The last bound is one below the sum in TsdrMaxFloor: with tset 1 and tqui 0 the smallest
      // delay ends at 36 where the largest starts at 37.
      double high = std::min({255.0, v.tsdrMax - 1, 2 * v.tset + 34 + v.tqui});
      // The converted value can only lower the bound; one that int16 cannot hold leaves it as it
      // is.
      if (const std::optional<int16_t> rounded = ToInt16(v.tsdrMax - 1)) high = std::min(high, double(*rounded));
      return {11, high};
    }
    case FieldTsdrMax:
      // Above the smallest station delay as well.
      return {std::max(TsdrMaxFloor(v.tset, v.tqui), v.tsdrMin + 1), 1023};
    case FieldTqui:
      return {0, double(ToInt16(std::min(v.tsdrMin - 1, 31.0)).value_or(0))};
    default:
      return {1, 255};
  }
}

// Must mirror the inputs of TimingRange: a dependency added there but not here would leave a box
// outside its range without FollowTakenTiming looking at it.
bool TimingRangeFollows(BusParField field, BusParField of) {
  switch (field) {
    case FieldTslot:
      return of == FieldTsdrMax;
    case FieldTsdrMin:
      return of == FieldTsdrMax || of == FieldTset || of == FieldTqui;
    case FieldTsdrMax:
      return of == FieldTset || of == FieldTqui || of == FieldTsdrMin;
    case FieldTqui:
      return of == FieldTsdrMin;
    default:
      return false;
  }
}

// The caller stores the taken value in `values` first. Example: tslot 100, tsdrMin 11, tsdrMax 60,
// tqui 0, and tset taken as 80. The first pass raises tsdrMax to 195; tslot came before it in the
// order, so only the second pass lifts tslot to 210. Both moves are returned, tslot first.
std::vector<TimingFollow> FollowTakenTiming(TimingValues& values, BusParField taken) {
  static constexpr BusParField kOrder[] = {FieldTslot, FieldTsdrMin, FieldTsdrMax, FieldTqui, FieldTset};
  const TimingValues before = values;
  // The fields whose value changed: only a range one of them reaches is
  // looked at again (a value out of its range before, which nothing changed
  // here moves, stays as it was).
  std::vector<BusParField> changed{taken};
  // Captures `changed` by reference, so a field moved earlier in a pass already counts for the
  // fields after it.
  const auto reached = [&changed](BusParField field) {
    return std::any_of(changed.begin(), changed.end(),
                       [field](BusParField of) { return TimingRangeFollows(field, of); });
  };
  // Each pass can only narrow what the next asks; a few passes settle any
  // values the boxes take.
  for (int pass = 0; pass < 8; ++pass) {
    bool moved = false;
    for (BusParField field : kOrder) {
      if (field == taken || !reached(field)) continue;
      const ValueRange range = TimingRange(field, values);
      double& value = TimingValue(values, field);
      double to = value;
      if (to > range.high) to = range.high;
      // The low end is applied last and therefore wins where the other values push the high end
      // below it.
      if (to < range.low) to = range.low;
      if (to == value) continue;
      value = to;
      moved = true;
      if (std::find(changed.begin(), changed.end(), field) == changed.end()) changed.push_back(field);
    }
    if (!moved) break;
  }
  std::vector<TimingFollow> follows;
  TimingValues old = before;
  for (BusParField field : kOrder) {
    const double from = TimingValue(old, field);
    const double to = TimingValue(values, field);
    if (from != to) follows.push_back({field, from, to});
  }
  return follows;
}

int64_t WatchdogMinBitTimes(int listIndex) {
  if (!InList(listIndex)) return 0;
  // The small subtraction keeps floating-point noise from lifting an exact product by a whole bit
  // time: 19.2 gives 192, while 93.75 gives 937.5 and so 938.
  return static_cast<int64_t>(std::ceil(10.0 * KBitOfListIndex(listIndex) - 1e-9));
}

int64_t WatchdogMaxBitTimes(int listIndex) {
  if (!InList(listIndex)) return 0;
  // At 6000 kbit/s, 650000 ms would be 3900000000 bit times, more than int32 holds; 3000 kbit/s
  // still fits with 1950000000.
  if (listIndex == 7 || listIndex == 8) return kInt32Max;
  return static_cast<int64_t>(RoundHalfEven(kWatchdogLongestMs * KBitOfListIndex(listIndex)));
}

// Rounds to a whole number first, then raises: 13 gives 20 and 20 stays. The remainder of a
// negative number is negative in C++, so -13 gives -10.
int64_t UpToMultipleOf10(double value) {
  const auto whole = static_cast<int64_t>(RoundHalfEven(value));
  const int64_t rest = whole % 10;
  if (rest == 0) return whole;
  return rest > 0 ? whole + (10 - rest) : whole - rest;
}

// At position 7 the maximum is 2147483647 / 6000, about 357913 ms; a watchdog of 123 ms counts as
// 130, which leaves 357780. The result is negative when the watchdog alone exceeds the maximum, so
// callers must test for 0 or less.
int64_t HostDelayLimit(int listIndex, double watchdogMs) {
  const double rate = KBitOfListIndex(listIndex);
  if (rate <= 0) return 0;
  const double limit =
      static_cast<double>(WatchdogMaxBitTimes(listIndex)) / rate - static_cast<double>(UpToMultipleOf10(watchdogMs));
  // The largest multiple of 10 not above the limit.
  return static_cast<int64_t>(std::floor(limit / 10.0)) * 10;
}

QString AddressEntryText(int address) {
  return QLatin1Char('\t') + QString::number(address).rightJustified(8, QLatin1Char(' '));
}

QList<int> OfferedMasterAddresses(const QList<int>& stations, int masterAddress, bool hotStandby) {
  std::array<bool, 127> used{};
  if (hotStandby) used[0] = true;
  for (int address : stations) {
    if (address >= 0 && address <= 126) used[static_cast<size_t>(address)] = true;
    // Each other station also blocks the address above it. With stations 3 and 5, master 3 and hot
    // standby, 5 and 6 drop out but 4 stays, since the master would leave 3.
    if (hotStandby && address != masterAddress && address + 1 >= 0 && address + 1 <= 126)
      used[static_cast<size_t>(address + 1)] = true;
  }
  QList<int> offered;
  for (int address = 0; address <= 125; ++address) {
    if (!used[static_cast<size_t>(address)] || address == masterAddress) offered.append(address);
  }
  // Reached only for an own address outside 0 to 125, such as 126; it is still offered, and the
  // sort puts it in its place.
  if (!offered.contains(masterAddress)) {
    offered.append(masterAddress);
    std::sort(offered.begin(), offered.end());
  }
  return offered;
}

QPoint MasterDialogPosition(const QPoint& mainTopLeft, int catalogLeft, int catalogWidth, const QRect& viewTwips,
                            const QSize& dialogTwips, int screenWidthTwips) {
  int top = mainTopLeft.y() + 480 + viewTwips.top() + viewTwips.height() / 2 - dialogTwips.height() / 2;
  if (top < 0) top = 0;
  int left =
      mainTopLeft.x() + catalogLeft + catalogWidth + viewTwips.left() + viewTwips.width() / 2 - dialogTwips.width() / 2;
  // A dialog 9000 wide at left 8000 on a screen of 15360 would end at 17000, so it moves to 6260.
  if (left + dialogTwips.width() > screenWidthTwips) left = screenWidthTwips - dialogTwips.width() - 100;
  return {left, top};
}
