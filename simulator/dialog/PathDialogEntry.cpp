// The entry the simulated router looks up in this library. The dialog is a
// widget, so it lives on the GUI thread whoever asks for it: the program asks
// from there (inside the engine's call lock), a host may ask from a thread of
// its own.
#include <QApplication>
#include <QMetaObject>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "PathSelectionDialog.h"
#include "zeppathdialog.h"

namespace {

int32_t RunHere(const std::vector<OfferedPath>& paths, int32_t preselected, int32_t* chosenId) {
  PathSelectionDialog dialog(paths, preselected, QApplication::activeWindow());
  if (dialog.exec() != QDialog::Accepted) return ZEP_PATH_DIALOG_CANCELLED;
  const std::optional<int32_t> id = dialog.ChosenId();
  if (!id) return ZEP_PATH_DIALOG_CANCELLED;
  *chosenId = *id;
  return ZEP_PATH_DIALOG_OK;
}

// What the asking thread and the GUI thread share while the dialog is handed
// over. Either side may be the last to let go of it.
struct Handover {
  enum class State { Waiting, Running, Done, Abandoned };
  std::mutex mutex;
  std::condition_variable changed;
  State state = State::Waiting;
  int32_t result = ZEP_PATH_DIALOG_CANCELLED;
  int32_t chosenId = 0;
};

int32_t RunOnGuiThread(QApplication* app, std::vector<OfferedPath> paths, int32_t preselected, int32_t* chosenId,
                       uint32_t guiWaitMs) {
  auto handover = std::make_shared<Handover>();
  const bool posted = QMetaObject::invokeMethod(
      app,
      [handover, paths = std::move(paths), preselected] {
        {
          std::lock_guard lock(handover->mutex);
          // The asker has given up: showing the dialog now would answer no one.
          if (handover->state == Handover::State::Abandoned) return;
          handover->state = Handover::State::Running;
        }
        handover->changed.notify_all();
        int32_t id = 0;
        const int32_t result = RunHere(paths, preselected, &id);
        {
          std::lock_guard lock(handover->mutex);
          handover->result = result;
          handover->chosenId = id;
          handover->state = Handover::State::Done;
        }
        handover->changed.notify_all();
      },
      Qt::QueuedConnection);
  if (!posted) return ZEP_PATH_DIALOG_NOT_SHOWN;

  std::unique_lock lock(handover->mutex);
  // The GUI thread may itself be blocked on something the asker holds (the
  // engine's call lock, say): a bounded wait for the dialog to start keeps
  // that from hanging both for ever. Once it shows, the user takes their time.
  const bool started = handover->changed.wait_for(lock, std::chrono::milliseconds(guiWaitMs),
                                                  [&handover] { return handover->state != Handover::State::Waiting; });
  if (!started) {
    handover->state = Handover::State::Abandoned;
    return ZEP_PATH_DIALOG_GUI_BUSY;
  }
  handover->changed.wait(lock, [&handover] { return handover->state == Handover::State::Done; });
  if (handover->result == ZEP_PATH_DIALOG_OK) *chosenId = handover->chosenId;
  return handover->result;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t ZepPathDialog_Run(const ZepDialogPath* paths, int32_t count,
                                                                            int32_t preselected, int32_t* chosenId,
                                                                            uint32_t guiWaitMs) {
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (app == nullptr || paths == nullptr || count <= 0 || chosenId == nullptr) return ZEP_PATH_DIALOG_NOT_SHOWN;
  std::vector<OfferedPath> offered;
  offered.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    offered.push_back(
        OfferedPath{paths[i].id, paths[i].type, QString::fromLatin1(paths[i].name != nullptr ? paths[i].name : "")});
  }
  if (QThread::currentThread() == app->thread()) return RunHere(offered, preselected, chosenId);
  return RunOnGuiThread(app, std::move(offered), preselected, chosenId, guiWaitMs);
}
