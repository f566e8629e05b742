// The one question before the open project is replaced, closed or used from
// its file: whether to save its changes.
#include <QApplication>
#include <QWidget>

#include "pbcore.h"
#include "project/CutStationSeam.h"
#include "project/OpenProject.h"
#include "project/ProjectHost.h"
#include "project/ProjectWorkflow.h"
#include "services/AppGlobals.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/Registry.h"
#include "services/TrellanXml.h"
#include "services/WindowRegistry.h"

namespace {

// Asks the engine whether the project changed since its last load or save;
// a change is written to the status word. True when changed.
bool EngineReportsChanges() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const int32_t changed = ProjectDiffersFromFile();
  QApplication::restoreOverrideCursor();
  if (changed > 0) WriteStatus(StatusEvent::Edited);
  return changed > 0;
}

// The change test of the question; true when the project changed.
bool ChangeCheck() {
  TheOpenProject().ChangeTested(EngineReportsChanges());
  return TheOpenProject().Changed();
}

// The file of the open project holds master systems that are all gone.
bool EmptiedSinceItsFile() {
  const OpenProjectState& open = TheOpenProject();
  return open.Exists() && open.FileHoldsMasters() && !AnyMasterInEngine();
}

// Whether the question offers to save: the Save button follows the master
// systems, but a project whose every station was deleted differs from its
// file all the same, and saving it is what keeps the file in line.
bool SaveOffered() {
  const ProjectHost* host = TheProjectHost();
  return (host != nullptr && host->SaveButtonEnabled()) || EmptiedSinceItsFile();
}

// The save after a Yes: under the project's own file when it has a writable
// one, else under a name the user chooses.
struct SaveOutcome {
  bool saved = false;
  bool underItsFile = false;
};
SaveOutcome SaveStep(QWidget* caller) {
  const OpenProjectState& open = TheOpenProject();
  if (!open.Path().isEmpty() && !open.ReadOnly()) return {SaveProject(caller), true};
  return {SaveProjectAs(caller), false};
}

int AskClose(const QString& fileName) {
  return MsgBox(LngText("/Question/CloseProject") + QStringLiteral(": ") + fileName + QChar(13) +
                    LngText("/Question/ProjectSaved"),
                MsgYesNoCancel | MsgQuestion, Globals().AppTitle);
}

// Modes 4 and 5: offer to save, keep the windows.
int16_t OfferToSave(int16_t mode, QWidget* caller, const QString& fileName) {
  // Mode 4 goes on to replace the project: a station cut from it is named
  // first. Mode 5 keeps it open; its save asks.
  if (mode == 4 && !SettleWaitingCutStation()) return 1;
  if (!ChangeCheck()) return 6;
  const int answer = mode == 4 ? AskClose(fileName)
                               : MsgBox(fileName + QChar(13) + LngText("/Question/SaveChangedProject"),
                                        MsgYesNoCancel | MsgQuestion, Globals().AppTitle);
  if (answer == MsgAnsYes) {
    const SaveOutcome outcome = SaveStep(caller);
    // A save that did not take place keeps the caller from going on.
    if (!outcome.saved) return 1;
    if (outcome.underItsFile) return mode == 4 ? 4 : 0;
    return 0;
  }
  if (answer == MsgAnsNo) {
    EngineReportsChanges();
    return 7;
  }
  return 1;
}

// The answer that stands for the rest of a command (SaveQuestionOnce): -1
// outside a scope or before the first question of it.
struct OnceState {
  bool active = false;
  int16_t answer = -1;
};
OnceState& Once() {
  static OnceState state;
  return state;
}

}  // namespace

int32_t ProjectDiffersFromFile() {
  const int32_t changed = PbCore::Instance().PBCORE_Project_Changed();
  if (changed != 0) return changed;
  // The engine compares the project with the file it last loaded or saved,
  // whichever project that was: a new project built like the one saved
  // before would pass for unchanged, and closing it would lose it unasked.
  if (!TheOpenProject().Exists() && AnyMasterInEngine()) return 1;
  return EmptiedSinceItsFile() ? 1 : 0;
}

QString ProjectNameInQuestions() {
  const OpenProjectState& open = TheOpenProject();
  if (!open.Path().isEmpty()) return open.FileName();
  return LngText("/TrellanUntitled");
}

SaveQuestionOnce::SaveQuestionOnce() {
  Once() = OnceState{true, -1};
}

SaveQuestionOnce::~SaveQuestionOnce() {
  Once() = OnceState{};
}

int16_t AskSaveProject(int16_t mode, QWidget* caller) {
  // A close that saves asks about a cut station once, not again at its save.
  const CutStationQuestionOnce cutQuestion;
  const QString fileName = ProjectNameInQuestions();
  if (mode == 5 && Once().active) {
    if (Once().answer < 0) Once().answer = OfferToSave(mode, caller, fileName);
    return Once().answer;
  }
  if (mode == 4 || mode == 5) return OfferToSave(mode, caller, fileName);

  const bool saveEnabled = SaveOffered();
  int16_t result = AskSaveGoOn;
  if (mode == 1 || mode == 7) {
    if (WindowRegistry::Instance().Count() < 2) return AskSaveGoOn;
    if (saveEnabled) {
      if (TheOpenProject().FileToReopen().isEmpty()) {
        if (MsgBox(LngText("/Question/CloseOpenOther"), MsgYesNo | MsgQuestion, LngText("/Question/OpenNewProject")) !=
            MsgAnsYes)
          return AskSaveCancelled;
      }
      result = 1;
    }
  }

  // A station cut and not pasted is in no master system: the close would
  // lose it unseen. Put back, it is part of the change test that follows.
  if (!SettleWaitingCutStation()) return AskSaveCancelled;

  // The closing phase.
  if (ChangeCheck()) {
    if (saveEnabled) {
      const int answer = AskClose(fileName);
      if (answer == MsgAnsYes) {
        if (!SaveStep(caller).saved) return AskSaveCancelled;
      } else if (answer == MsgAnsNo) {
        result = AskSaveNotSaved;
      } else {
        return AskSaveCancelled;
      }
    } else if (mode == 1 || mode == 7) {
      if (MsgBox(fileName + QChar(13) + LngText("/Question/ProjectNotSaved"), MsgOkCancel | MsgQuestion,
                 Globals().AppTitle) != MsgAnsOk)
        return AskSaveCancelled;
      EngineReportsChanges();
    }
  }
  // The close leaves no project open, its path and caption included.
  CloseProjectWindows(-1);
  return result;
}
