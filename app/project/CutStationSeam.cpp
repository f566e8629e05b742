/*
 * Turns the bus views' two callbacks into one go-on-or-stop answer for the project workflow. The
 * callbacks and the remembered answer live in function statics, which the scope objects and
 * SettleWaitingCutStation share.
 */
#include "project/CutStationSeam.h"

#include <QChar>

#include "services/AppGlobals.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/TrellanXml.h"

namespace {

CutStationSeam& Seam() {
  static CutStationSeam seam;
  return seam;
}

// The scopes open now, and the answer that stands for them once given.
struct OnceState {
  int depth = 0;
  std::optional<bool> goOn;
};
OnceState& Once() {
  static OnceState state;
  return state;
}

bool AskAboutWaitingCut() {
  const std::optional<WaitingCutStation> cut = Seam().waiting ? Seam().waiting() : std::nullopt;
  if (!cut) return true;
  const QString text =
      LngText("/Question/CutStationWaiting")
          .arg(ReadableBeginning(cut->name), QString::number(cut->address), ReadableBeginning(cut->busTitle)) +
      QChar(13) + QChar(13) + LngText("/Question/CutStationPutBack");
  const int answer = MsgBox(text, MsgYesNoCancel | MsgExclamation, Globals().AppTitle);
  if (answer == MsgAnsNo) return true;
  // Any answer besides Yes and No stops the command, and the station keeps waiting.
  if (answer != MsgAnsYes) return false;
  // Without a putBack callback, Yes simply goes on.
  return !Seam().putBack || Seam().putBack();
}

}  // namespace

void SetCutStationSeam(CutStationSeam seam) {
  Seam() = std::move(seam);
}

bool SettleWaitingCutStation() {
  OnceState& once = Once();
  if (once.depth > 0 && once.goOn) return *once.goOn;
  const bool goOn = AskAboutWaitingCut();
  // Kept even when nothing waited or putting back failed, so later calls in the scope neither look
  // nor try again.
  if (once.depth > 0) once.goOn = goOn;
  return goOn;
}

CutStationQuestionOnce::CutStationQuestionOnce() {
  ++Once().depth;
}

CutStationQuestionOnce::~CutStationQuestionOnce() {
  // With two nested scopes, the inner end (2 to 1) keeps the answer; the outer (1 to 0) clears it.
  if (--Once().depth == 0) Once().goOn.reset();
}
