// The engine's marks and reasons, typed. A master system that breaks a rule
// of its GSD files or of the bus (a rate, a group mode, a module, a length, a
// parameter byte, a memory range) carries a mark on the master or station
// concerned until a change mends it; the engine answers them per master
// system, each with its reason in English. A master system with a mark is
// neither downloaded nor does it initialise the module (-33), and a call that
// would break a rule is refused with its reason.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class PbCore;

// One mark: the station (kMasterMark for the master itself), the module
// (from 1, as GetSlaveModuleName counts; 0 the station as a whole) and the
// engine's reason.
struct EngineMark {
  static constexpr int32_t kMasterMark = -1;
  int32_t station = kMasterMark;
  int32_t moduleNo = 0;
  QString reason;

  bool operator==(const EngineMark&) const = default;
};

// The marks of master system pbNo (1..16), in the engine's order: the
// master's first, then the slaves' by address. Empty without marks and when
// the engine answers none (a number outside 1..16).
std::vector<EngineMark> MasterSystemMarks(PbCore& core, int32_t pbNo);

// The parameter a mark names (from 1, as the parameter list counts its rows:
// "…, parameter 2 \"Mode\": …"), or 0 for a mark of the station or module as
// a whole.
int32_t MarkedParameter(const EngineMark& mark);

// The engine's reason for the failure its last call left (empty when it
// gives none, or when that failure was a test's answer the engine never saw).
// Leaves the reason in the transfer buffer.
QString EngineFailureReason(PbCore& core);

// A mark's reason (or a load note that tells one) as the program tells it.
// The engine names its mends in its interface's terms (a call, a SET); where
// the windows mend the mark otherwise, the reason names their mend, in the
// dialogs' words, the one that keeps most first. Any other reason stands as
// the engine gives it. The engine cuts the names it quotes, so a reason is
// shown whole up to kMarkReasonLength characters; the program's mend always
// shows.
QString MarkReasonText(const QString& reason);
inline constexpr int kMarkReasonLength = 2000;

// A load note as the program shows it: a mark's reason it tells is in the
// program's words (as MarkReasonText), and the bus times a change writes are
// named by the master dialog's labels; the rest as the engine gives it.
QString LoadNoteText(const QString& note);

// The reasons of the marks, one a line, for a message or a tool tip: each as
// MarkReasonText tells it, at most `lines` of them and then a line that says
// how many more stand.
QStringList MarkReasonLines(const std::vector<EngineMark>& marks, int lines);

// The message that refuses to send master system pbNo to the module while it
// carries marks: `headKey` (a language text with %1 for the master system's
// title) and the marks' reasons below it. Empty when it carries none.
QString MarkedRefusalText(PbCore& core, int32_t pbNo, const QString& headKey);

// Shows that master system pbNo is not sent to the module while it carries
// marks (MarkedRefusalText, in a box titled by `titleKey`); true when it
// carries marks and the box was shown, false when there is nothing to refuse.
bool ShowMarkedRefusal(PbCore& core, int32_t pbNo, const QString& headKey, const QString& titleKey);
