// Loading a project file: the catalog is made to match the project's catalog
// folder, the engine loads the file (with an offer to install a GSD file it
// lacks), one bus view per master system is built and the engine's load notes
// are shown.
#include "project/ProjectLoading.h"

#include "project/ChangeNotes.h"

#include <QApplication>
#include <QFileInfo>
#include <QStorageInfo>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <memory>

#include "pbcore.h"
#include "project/OpenProject.h"
#include "project/ProjectBusView.h"
#include "project/ProjectHost.h"
#include "project/ProjectWorkflow.h"
#include "services/AppGlobals.h"
#include "services/GsdFolders.h"
#include "services/Languages.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/PbCore.h"
#include "services/PbCoreMarks.h"
#include "services/Pictures.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"

namespace {

LoadedBusViewBuilder& Builder() {
  static LoadedBusViewBuilder builder;
  return builder;
}

LoadShowing*& Showing() {
  static LoadShowing* showing = nullptr;
  return showing;
}

LoadInfoWindow& InfoWindow() {
  static LoadInfoWindow window;
  return window;
}

// A project cannot hold more notes than this; a loop that never ends would
// hang the program, so the question stops here at the latest.
constexpr int kMaxLoadNotes = 100000;

// A catalog folder on a read-only disc, or on a volume that cannot be reached,
// is not built from directly: the user picks another folder.
bool UnusableCatalogVolume(const QString& folder) {
  const QStorageInfo storage(folder);
  if (!storage.isValid() || !storage.isReady()) return true;
  const QByteArray type = storage.fileSystemType().toLower();
  return type == "iso9660" || type == "udf";
}

// The hourglass and the held-back redrawing of a load; released at its end
// whichever way it ends. A box the load shows meanwhile (a refused file)
// lets the held window draw while it is up: what the window showed before,
// and the closed file dialog over it, would otherwise stay behind the box.
class LoadScreen {
 public:
  explicit LoadScreen(ProjectHost& host) : host_(host) {}
  ~LoadScreen() {
    Unlock();
    Pointer(false);
  }
  LoadScreen(const LoadScreen&) = delete;
  LoadScreen& operator=(const LoadScreen&) = delete;

  void Pointer(bool hourglass) {
    if (hourglass == hourglass_) return;
    hourglass_ = hourglass;
    if (hourglass)
      QApplication::setOverrideCursor(Qt::WaitCursor);
    else
      QApplication::restoreOverrideCursor();
  }
  void Lock(QWidget* window) {
    Unlock();
    locked_ = window;
    if (locked_) held_ = std::make_unique<PaintingHeld>(locked_);
  }
  void Unlock() {
    held_.reset();
    locked_ = nullptr;
  }
  void LockTree() { Lock(host_.CatalogTree()); }
  // Lets the held-back window draw while `draw` runs, then holds it back again.
  void DrawMeanwhile(const std::function<void()>& draw) {
    QWidget* window = locked_;
    Unlock();
    draw();
    if (window) Lock(window);
  }

 private:
  ProjectHost& host_;
  QWidget* locked_ = nullptr;
  std::unique_ptr<PaintingHeld> held_;
  bool hourglass_ = false;
};

// The engine's notes of the last load, in delivery order.
QStringList EngineLoadNotes() {
  QStringList notes;
  PbCore& core = PbCore::Instance();
  for (int n = 0; n < kMaxLoadNotes; ++n) {
    // Each note is the text alone: what stands after its end in the buffer
    // is not part of it.
    if (core.PBCORE_LoadXML_GetLoadInfo(QString(PbCore::kCapacity, QLatin1Char(' '))) != 0) break;
    notes.append(LoadNoteText(QString::fromLatin1(core.Transfer()->data)));
  }
  return notes;
}

void ShowLoadNotes(NotesOccasion occasion) {
  const QStringList notes = EngineLoadNotes();
  if (!notes.isEmpty() && InfoWindow()) InfoWindow()(notes, occasion);
}

enum class Step { FolderSwitch, EngineLoad, EngineLoadUnlocked, Finish, Return };

class ProjectLoader {
 public:
  ProjectLoader(ProjectHost& host, const QString& path) : host_(host), path_(path), screen_(host) {}

  int16_t Run() {
    typeTexts_.master = LngText("/Master");
    typeTexts_.slave = LngText("/Slave");
    Step step = Start();
    if (step == Step::FolderSwitch) step = FolderSwitch();
    if (step == Step::EngineLoad || step == Step::EngineLoadUnlocked) step = EngineLoad(step == Step::EngineLoad);
    if (step == Step::Return) return result_;
    Finish();
    return result_;
  }

 private:
  Step Start() {
    if (path_.isEmpty()) {
      MsgBox(LngText("/Error/ErrNoFileToOpen"), MsgInformation, LngText("/Error/ErrorGeneral"));
      result_ = 1;
      return Step::Finish;
    }
    // The engine reads "@" as a field separator: such a path would name
    // another file.
    if (path_.contains(QLatin1Char('@'))) {
      MsgBox(LngText("/Error/ErrProjectPathAt") + QChar(13) + path_, MsgCritical, LngText("/Error/ErrLoadProjectFile"));
      result_ = 2;
      return Step::Finish;
    }
    TheOpenProject().LoadStarted(IsReadOnlyProjectFile(path_));
    return CatalogFolder();
  }

  Step CatalogFolder() {
    PbCore& core = PbCore::Instance();
    // The file opened replaces the project: what the engine still holds of
    // an earlier one (no window shows it) goes before the catalog changes,
    // so that the change does not bring a project in line that is closing.
    RemoveAllMasters();
    const int32_t rc = core.PBCORE_LoadXML_GSDPath(path_);
    if (rc == PBCORE_ERR_ENGINE_EXCEPTION) return Fatal();
    if (rc <= 0) {
      MsgBox(ProjectFileFailureText(LngText("/Error/ErrFailedToOpen"), path_), MsgCritical,
             LngText("/Error/ErrLoadProjectFile"));
      result_ = 2;
      return Step::Finish;
    }
    const QString folder = core.TransferText();
    if (folder.isEmpty()) {
      MsgBox(LngText("/Error/ErrNoGSDDirExistentInProjectXML"), MsgCritical, LngText("/Error/ErrLoadGSDFiles"));
      return Step::FolderSwitch;
    }
    if (!QFileInfo::exists(folder)) {
      MsgBox(LngText("/Error/ErrGSDDirNotExistent") + QChar(13) + folder, MsgCritical,
             LngText("/Error/ErrLoadGSDFiles"));
      return Step::FolderSwitch;
    }
    former_ = host_.CatalogFolder();
    // A project opened again after a catalog switch rebuilds the catalog in
    // any case.
    if (!TheOpenProject().FileToReopen().isEmpty()) host_.SetCatalogFolder(QString());
    if (host_.CatalogFolder() == folder) return Step::EngineLoad;
    const int32_t removed = core.PBCORE_DeInstallAll();
    if (removed == PBCORE_ERR_ENGINE_EXCEPTION) return Fatal();
    if (removed < 0) return Step::EngineLoad;
    if (UnusableCatalogVolume(folder)) return Step::FolderSwitch;
    host_.SetCatalogFolder(folder);
    host_.ShowCatalogFolderLabel();
    host_.SetPictureFolder(MoveBitmapDirectory(folder));
    screen_.Pointer(true);
    screen_.LockTree();
    if (!host_.InitializeTreeView(folder)) {
      MsgBox(LngText("/Error/ErrGSDPathNoGSDFiles") + QChar(13) + folder, MsgCritical,
             LngText("/Error/ErrLoadProjectFile"));
      screen_.Pointer(false);
      return Step::FolderSwitch;
    }
    screen_.Unlock();
    screen_.Pointer(false);
    return Step::EngineLoad;
  }

  Step FolderSwitch() {
    const AppGlobals& g = Globals();
    // A cancelled picker leaves the user's own catalog folder: the load goes
    // on with the catalog built from it.
    host_.SwitchCatalogFolderForProject();
    const QString chosen = host_.CatalogFolder();
    if (chosen.isEmpty()) {
      screen_.Unlock();
      screen_.Pointer(false);
      result_ = 1;
      host_.SetCatalogFolder(g.UserGSDPath);
      return Step::Return;
    }
    const int32_t last = PbCore::Instance().RetVal();
    if (last == PBCORE_ERR_ENGINE_EXCEPTION) return Fatal();
    if (last < 0) return Step::EngineLoad;
    screen_.Pointer(true);
    screen_.LockTree();
    if (!host_.InitializeTreeView(chosen)) {
      const QString cr(QChar(13));
      MsgBox(LngText("/Error/ErrGSDPathNoGSDFiles") + cr + chosen + cr + cr +
                 LngText("/Error/ErrTryOpenProjectWithSdtPath"),
             MsgCritical, LngText("/Error/ErrLoadProjectFile"));
      host_.InitializeTreeView(g.UserGSDPath);
      host_.SetCatalogFolder(former_);
      host_.ShowCatalogFolderLabel();
      screen_.Unlock();
      screen_.Pointer(false);
      return Step::EngineLoadUnlocked;
    }
    host_.ShowCatalogFolderLabel();
    screen_.Unlock();
    screen_.Pointer(false);
    return Step::EngineLoad;
  }

  Step EngineLoad(bool lockMain) {
    if (lockMain) screen_.Lock(&host_.Window());
    screen_.Pointer(true);
    // A station whose GSD file the catalog lacks opens marked, with a load
    // note naming the file: nothing here waits for the file.
    const int32_t rc = PbCore::Instance().PBCORE_LoadXML(path_);
    if (rc == PBCORE_ERR_ENGINE_EXCEPTION) return Fatal();
    if (rc < 0) {
      MsgBox(ProjectFileFailureText(LngText("/Error/ErrFailedToOpen"), path_), MsgCritical,
             LngText("/Error/ErrLoadProjectFile"));
      result_ = 2;
      return Step::Finish;
    }
    return BuildViews();
  }

  Step BuildViews() {
    // Every station looks its picture up in the same few folders, and every
    // view would renew the captions of all views made before it.
    const PictureLookupScope pictures;
    const LanguageSwitchBatch languages;
    QList<QWidget*> built;
    bool shown = false;
    const int16_t masters = Globals().MaxMasters;
    for (int16_t n = 1; n <= masters; ++n) {
      if (!Builder()) break;
      const LoadedBusView view = Builder()(n, typeTexts_);
      if (view.view != nullptr) built.append(view.view);
      if (view.outcome == LoadedBusView::Built && !shown && Showing() != nullptr) {
        // The project shows with its first view while the others are built.
        shown = true;
        screen_.DrawMeanwhile([] { Showing()->FirstViewBuilt(); });
      }
      if (view.outcome == LoadedBusView::EndLoad) {
        // Half a project is no project: everything this load made goes again.
        for (QWidget* window : built) UnloadWindow(window);
        RemoveAllMasters();
        // The views built so far enabled the project commands; with them gone
        // the commands follow what is left open.
        SearchForAnyMaster();
        if (shown && Showing() != nullptr) Showing()->LoadFailedAfterShowing();
        result_ = 2;
        return Step::Finish;
      }
    }
    TheOpenProject().Loaded(AnyMasterInEngine());
    SearchForAnyMaster();
    result_ = 0;
    return Step::Finish;
  }

  void Finish() {
    host_.ProjectFileLoaded();
    screen_.Unlock();
    screen_.Pointer(false);
    ShowLoadNotes(NotesOccasion::ProjectLoad);
  }

  Step Fatal() {
    // The fatal path has ended the program; nothing more is done here.
    result_ = 2;
    return Step::Return;
  }

  // The load's notes are the load's: no change shows them meanwhile.
  ChangeNotesHeld notesHeld_;
  ProjectHost& host_;
  QString path_;
  LoadScreen screen_;
  StationTypeTexts typeTexts_;
  QString former_;
  int16_t result_ = 0;
};

}  // namespace

void SetLoadedBusViewBuilder(LoadedBusViewBuilder builder) {
  Builder() = std::move(builder);
}

void SetLoadShowing(LoadShowing* showing) {
  Showing() = showing;
}

void SetLoadInfoWindow(LoadInfoWindow window) {
  InfoWindow() = std::move(window);
}

void ShowCatalogChangeNotes() {
  ShowLoadNotes(NotesOccasion::CatalogChange);
}

void DropChangeNotes() {
  (void)EngineLoadNotes();
}

bool ShowChangeNotes() {
  const QStringList notes = EngineLoadNotes();
  if (notes.isEmpty()) return false;
  if (InfoWindow()) InfoWindow()(notes, NotesOccasion::Change);
  return true;
}

int16_t OpenLoadedXMLProject(int16_t mode) {
  (void)mode;
  ProjectValues& project = ProjectGlobals();
  // A second request while a load runs is refused; the running load keeps
  // its guard.
  if (project.ProjectLoading) return 0;
  ProjectHost* host = TheProjectHost();
  if (host == nullptr) return 1;
  project.ProjectLoading = true;
  int16_t result = 0;
  {
    // The loader gives the window its drawing back when it goes.
    ProjectLoader loader(*host, TheOpenProject().Path());
    result = loader.Run();
  }
  project.ProjectLoading = false;
  TheOpenProject().LoadEnded();
  host->RedrawAfterLoad();
  return result;
}
