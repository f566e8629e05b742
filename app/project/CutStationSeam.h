// A station cut in a bus view waits on the clipboard for its Paste: it is in
// no master system meanwhile, so a save writes the project without it and a
// close or an exit loses it. The bus views answer for it through this seam
// (they install it with their factory); the project workflow asks the user,
// by the station's name, before it saves, closes or exits without it.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

struct WaitingCutStation {
  QString name;         // as its picture showed it
  int32_t address = 0;  // where it was cut from
  QString busTitle;     // the title of the bus view it was cut from
};

struct CutStationSeam {
  // The cut station that waits for its Paste; nullopt when none.
  std::function<std::optional<WaitingCutStation>()> waiting;
  // Puts it back where it was; false (the user has been told) when the
  // engine did not take it back.
  std::function<bool()> putBack;
};
// Installs the bus views' side (an empty seam: none).
void SetCutStationSeam(CutStationSeam seam);

// Before a save, a close or an exit: while a cut station waits for its
// Paste, asks whether to put it back where it was (Yes) or to go on without
// it (No). True to go on: nothing waits, it is back, or the user goes on
// without it; false when the user cancelled or it could not be put back.
// Within a CutStationQuestionOnce scope the user is asked once: later calls
// answer what the user chose then.
bool SettleWaitingCutStation();

// One command, one question about the cut station (a close that saves asks
// it before the save question, not again at the save). Scopes nest: the
// outermost decides.
class CutStationQuestionOnce {
 public:
  CutStationQuestionOnce();
  ~CutStationQuestionOnce();
  CutStationQuestionOnce(const CutStationQuestionOnce&) = delete;
  CutStationQuestionOnce& operator=(const CutStationQuestionOnce&) = delete;
};
