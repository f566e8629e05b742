// The catalog folder switch: another folder of GSD files for the catalog,
// directly when no master is open, and with the open project's GSD files and
// pictures copied along, the project saved and opened again otherwise.
#include "catalog/CatalogFolderSwitch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>

#include "catalog/CatalogBusView.h"
#include "catalog/CatalogFiles.h"
#include "catalog/CatalogRules.h"
#include "catalog/CatalogTreeBuilder.h"
#include "catalog/TreLLANCatalog.h"
#include "mainwindow/TreLLAN.h"
#include "project/OpenProject.h"
#include "project/ProjectLoading.h"
#include "project/ProjectWorkflow.h"
#include "services/AppGlobals.h"
#include "services/FileDialogs.h"
#include "services/FolderPicker.h"
#include "services/GsdFolders.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/Pictures.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"
#include "services/WindowRegistry.h"

void CatalogFolderSwitch::MenuFileOpenNewGSDPath_Click(TreLLAN& main) {
  host_.Attach(main);
  if (state_.rebuilding) return;
  AppGlobals& g = Globals();
  const QString oldFolder = main.GSDPath;
  const QString oldBitmaps = main.TrellanBitmapPath;
  // The picker offers no new folder while a project is being opened, and
  // clears that flag.
  QString chosen =
      BrowseDirectoryOnly_BrowseForFolder(&main, LngText("/SelectDirectory"), g.UserGSDPath, main.OpenProject);
  // A cancelled picker changes nothing: the tree keeps showing the folder
  // that the engine's GSD library was built from. A project that waits for a
  // catalog folder (its own cannot be used) goes on with the user's own.
  if (chosen.isEmpty()) {
    if (main.ExistingGSDPath == 1) main.GSDPath = g.UserGSDPath;
    return;
  }
  while (chosen.size() > 1 && chosen.endsWith(QLatin1Char('/'))) chosen.chop(1);
  if (chosen == main.GSDPath) return;
  main.GSDPath = chosen;

  if (!SearchForAnyMaster()) {
    main.TrellanBitmapPath = MoveBitmapDirectory(main.GSDPath);
    {
      const BusyWindow busy(state_.tree);
      const QString masterGsd = Setting(QStringLiteral("MasterGSDName")).value_or(QString());
      if (!masterGsd.isEmpty() && IsPlainBaseName(masterGsd))
        CopyGSDFilesInUserGSDPath(masterGsd, chosen, main.GSDPath, main.SystemGSDPath);
      if (main.GSDPath != oldFolder) {
        if (PbCore::Instance().PBCORE_DeInstallAll() == PBCORE_ERR_ENGINE_EXCEPTION) return;
      }
      treeBuilder_.InitializeTreeView(main, chosen);
    }
    main.ShowCatalogFolderLabel();
    // The catalog was emptied and filled again: what the engine changed in
    // an open project to match it is told as a load tells it.
    ShowCatalogChangeInBusViews();
    ShowCatalogChangeNotes();
    return;
  }

  // The project road.
  const OpenProjectState& project = TheOpenProject();
  if (project.Path().isEmpty()) {
    MsgBox(LngText("/Error/ErrProjectSaveFirst"), MsgOkOnly, g.AppTitle);
    SaveProject(&main);
    if (project.Path().isEmpty()) {
      main.GSDPath = oldFolder;
      return;
    }
  }
  // The copies need a folder that exists and can be written (a read-only
  // medium, a missing or unreachable folder cannot take them).
  const QFileInfo target(chosen);
  if (!target.isDir() || !target.isWritable()) {
    MsgBox(LngText("/Question/ProjectDataCantBeCopied"), MsgOkOnly, LngText("/Question/ProjectDataCantBeCopiedTitel"));
    main.GSDPath = oldFolder;
    return;
  }
  if (CopyGSDFilesToNewDirectory(oldFolder)) {
    main.GSDPath = oldFolder;
    main.TrellanBitmapPath = oldBitmaps;
    return;
  }
  const QString reopen = project.FileToReopen();
  if (reopen.isEmpty()) {
    // The save did not give a file naming the new folder: the project stays
    // open as it is, with the folder it was saved with.
    main.GSDPath = oldFolder;
    main.TrellanBitmapPath = oldBitmaps;
    return;
  }
  // The engine holds no master systems any more: the windows go without a
  // save question, so nothing can write the emptied project over its file.
  CloseProjectWindows(-1);
  main.OpenProjectWithPath(reopen);
}

bool CatalogFolderSwitch::CopyGSDFilesToNewDirectory(const QString& oldFolder) {
  TreLLAN& main = *state_.main;
  TheOpenProject().ReopenAfterCatalogSwitch(QString());
  const int answer =
      MsgBox(LngText("/Question/CopyProjectData"), MsgYesNo | MsgQuestion, LngText("/Question/CopyProjectDataTitel"));
  if (answer == MsgAnsNo) return true;
  if (answer != MsgAnsYes) return false;
  if (QFileInfo(main.GSDPath).isDir()) main.TrellanBitmapPath = MoveBitmapDirectory(main.GSDPath);
  const QString pictureSource = oldFolder + QStringLiteral("/Bitmap");

  PbCore& core = PbCore::Instance();
  int32_t n = core.PBCORE_GetFirstProjectGSDName(QString());
  if (n == PBCORE_ERR_ENGINE_EXCEPTION) return false;
  while (n > 0) {
    const QStringList fields = core.TransferText().split(QLatin1Char('@'));
    const QString gsdName = fields.value(0);
    const QString picture = fields.value(1);
    // Names from the project: plain base names only, each inside its folder.
    if (IsPlainBaseName(gsdName)) {
      const QString from = oldFolder + QLatin1Char('/') + gsdName;
      const QString to = main.GSDPath + QLatin1Char('/') + gsdName;
      if (TestPicturePath(from)) {
        SetCatalogFileWritable(to);
        if (!QFileInfo::exists(to)) {
          QFile::copy(from, to);
        } else if (AskReplaceCatalogFile(gsdName) == MsgAnsYes) {
          CopyReplacing(from, to);
        }
      }
      SetCatalogFileReadOnly(to);
      SetCatalogFileReadOnly(from);
    }
    if (IsPlainBaseName(picture)) {
      for (const char* extension : {".bmp", ".dib"}) {
        const QString pictureName = picture + QLatin1String(extension);
        const QString from = pictureSource + QLatin1Char('/') + pictureName;
        const QString to = main.TrellanBitmapPath + QLatin1Char('/') + pictureName;
        if (TestPicturePath(from)) {
          CopyReplacing(from, to);
          SetCatalogFileReadOnly(to);
          SetCatalogFileReadOnly(from);
        }
      }
    }
    n = core.PBCORE_GetNextProjectGSDName(QString());
    if (n == PBCORE_ERR_ENGINE_EXCEPTION) return false;
  }

  MsgBox(LngText("/Error/ErrProjectSaveFirst"), MsgOkOnly, Globals().AppTitle);
  SaveProject(&main);
  const QString path = TheOpenProject().Path();
  // Only a file that now names the new folder may be opened again; a failed
  // save leaves the project in the engine and its windows as they are.
  if (path.isEmpty() || core.PBCORE_LoadXML_GSDPath(path) != 1 ||
      QDir::cleanPath(core.TransferText()) != QDir::cleanPath(main.GSDPath))
    return false;
  TheOpenProject().ReopenAfterCatalogSwitch(path);

  const QList<QWidget*> windows = WindowRegistry::Instance().Windows();
  for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
    auto* view = dynamic_cast<CatalogBusView*>(*it);
    if (view == nullptr || view->CatalogState().NumberOfMaster != 1) continue;
    const int32_t rc = core.PBCORE_RemMaster(view->CatalogState().PBNo);
    if (rc == PBCORE_ERR_ENGINE_EXCEPTION) return false;
    if (rc >= 0) view->CatalogSetNumberOfMaster(0);
  }
  return false;
}
