// The rules of the master properties dialog that need no window: the baud-rate
// table (list position, engine code, rate, hot-standby factor), the bus
// parameter text the engine takes, the range bounds of the bus-parameter and
// watchdog boxes, the station-address list and the dialog's position.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// One entry of the baud-rate list, by list position.
struct BaudRateEntry {
  int listIndex;
  int engineCode;         // PBMASTER_BAUD
  double kbit;            // rate in kbit/s
  int factorIndex;        // position of the rate's hot-standby watchdog factor
  const char* factorKey;  // settings key of that factor, below the root
  const char* listText;   // the entry's text in the list
};
inline constexpr int kBaudRateEntries = 10;
const std::array<BaudRateEntry, kBaudRateEntries>& BaudRateTable();

// -1 for a position outside the list.
int BaudCodeOfListIndex(int listIndex);
// The list position of an engine code; nullopt for a code the list cannot
// show (5 has no rate, 10 is 31.25 kbit/s, which the list does not offer).
std::optional<int> ListIndexOfBaudCode(int engineCode);
// 0 for no selection or a position outside the list.
double KBitOfListIndex(int listIndex);

// Bus profile codes.
enum BusProfile : int16_t { SingleMaster = 0, DPFMSMaster = 1, MultiMasterDP = 2, UserDefined = 3 };
// Whether the hot-standby box may be changed under a profile: it may be
// ticked under the profiles that allow hot standby, and a ticked box (a project
// file may hold hot standby under another profile) can always be unticked.
inline bool HotStandbyBoxOpen(int16_t profile, bool ticked) {
  return profile == SingleMaster || profile == UserDefined || ticked;
}

// Total target rotation time limit in bit times (equal is allowed).
inline constexpr int64_t kTotalTtrLimit = 16776960;

// The eleven fields of a bus parameter text, in field order.
enum BusParField : int {
  FieldTslot,
  FieldTsdrMin,
  FieldTsdrMax,
  FieldTqui,
  FieldTset,
  FieldGap,
  FieldRetryLimit,
  FieldHSA,
  FieldDeltaTtr,
  FieldTtr,
  FieldWatchdog,
  kBusParFields
};
// The engine takes the fields as numbers separated by blanks, commas and "@"
// and skips empty ones, so a field is sent as digits only: the whole number
// the text begins with (negative ones as 0); a text without a number keeps
// `fallback` (the field as last read), else 0.
QString BusParFieldDigits(const QString& text, const QString& fallback);
QString BuildBusParameterString(const std::array<QString, kBusParFields>& texts, const QStringList& lastRead);

// Whether a bus parameter SET of the page's fields would change what the
// engine holds: it compares the fields the SET keeps under `profile` (the
// user-defined profile keeps all but the Ttr, the DP/FMS and multi-master
// profiles the HSA and Delta Ttr, the single-master profile none), as whole
// numbers; any other profile, or a text of too few fields, compares them all.
bool BusParametersChange(const QString& page, const QString& held, int profile);

// The timing boxes of the user-defined profile whose ranges follow each
// other's values: the slot time lies above the largest station delay, the
// station delays around the idle time of the quiet and setup times, the quiet
// time below the smallest station delay.
struct TimingValues {
  double tslot = 0, tsdrMin = 0, tsdrMax = 0, tqui = 0, tset = 0;
};
struct ValueRange {
  double low = 0;
  double high = 0;
};
// The lowest largest station delay the quiet and setup times allow.
double TsdrMaxFloor(double tset, double tqui);
// The range of one of the timing fields (FieldTslot, FieldTsdrMin,
// FieldTsdrMax, FieldTqui, FieldTset) with the other fields' values.
ValueRange TimingRange(BusParField field, const TimingValues& values);
double& TimingValue(TimingValues& values, BusParField field);
// One field brought into its range by another field's value.
struct TimingFollow {
  BusParField field;
  double from;
  double to;
};
// Whether the range of timing field `field` depends on the value of `of`.
bool TimingRangeFollows(BusParField field, BusParField of);
// After the field `taken` took its value: every timing field whose range it
// reaches and that lies outside it is brought to the nearest end of it, and
// again for what that moves, until each lies within its range. The fields
// changed, each once, in the page's order; `taken` is never changed, nor a
// field no change reaches.
std::vector<TimingFollow> FollowTakenTiming(TimingValues& values, BusParField taken);

// Watchdog bounds in bit times at a list position: at least 10 ms, rounded
// up to a whole bit time; at most 650000 ms, or 2147483647 bit times at 6000
// and 12000 kbit/s. 0 for no selection.
int64_t WatchdogMinBitTimes(int listIndex);
int64_t WatchdogMaxBitTimes(int listIndex);
// The longest watchdog time the page takes, in ms.
inline constexpr double kWatchdogLongestMs = 650000.0;

// The next multiple of 10 at or above a time in ms (whole numbers).
int64_t UpToMultipleOf10(double value);
// The host-delay limit in ms: the largest multiple of 10 that, with the
// watchdog time (ms, raised to a multiple of 10), stays within the maximum of
// the rate.
int64_t HostDelayLimit(int listIndex, double watchdogMs);

// The text of a station address entry: a tab and the address right-aligned
// in eight characters.
QString AddressEntryText(int address);
// The addresses 0 to 125 a master may take on its bus, ascending: the free
// ones, and its own. `stations` is the engine's list (master first). A
// hot-standby master needs the address below its own free and never takes 0.
QList<int> OfferedMasterAddresses(const QList<int>& stations, int masterAddress, bool hotStandby);

// The dialog's position in twips over its bus view: centred on the view,
// which lies in the main window's client area right of the catalog panel and
// 480 twips below the main window's top; kept off the screen's top edge and
// 100 twips inside its right edge (a negative left stays).
QPoint MasterDialogPosition(const QPoint& mainTopLeft, int catalogLeft, int catalogWidth, const QRect& viewTwips,
                            const QSize& dialogTwips, int screenWidthTwips);
