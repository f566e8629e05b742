// Installing GSD files: the file dialog, one file into the catalog folder, the
// replacement of an installed file and the device picture step.
#include "catalog/CatalogInstall.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <utility>

#include "catalog/CatalogBusView.h"
#include "catalog/CatalogFiles.h"
#include "catalog/CatalogInstallReport.h"
#include "catalog/CatalogRules.h"
#include "catalog/CatalogTreeBuilder.h"
#include "catalog/TreLLANCatalog.h"
#include "mainwindow/TreLLAN.h"
#include "project/ProjectLoading.h"
#include "project/ProjectWorkflow.h"
#include "services/AppGlobals.h"
#include "services/FileDialogs.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/TrellanXml.h"
#include "services/WindowRegistry.h"

namespace {

constexpr QChar kCR = QChar(13);

// The picture file filter of the picture dialog.
QString PictureFilter() {
  return QStringLiteral(
      "Bitmaps (*.bmp);;DIB (*.dib *.dip*);;Picture (*.jpg *.jpeg *.jp*);;GIF (*.gif);;TIFF (*.tif);;"
      "All Files (*)");
}

}  // namespace

void CatalogInstall::ToolsInstallNewGSD_Click(TreLLAN& main, int16_t multiSelection, const QString& gsdFileName) {
  host_.Attach(main);
  main.GsdInstall = false;
  if (state_.rebuilding) return;
  const QString folder = state_.InstallGSDDir.isEmpty() ? Globals().UserGSDPath : state_.InstallGSDDir;
  QString filter = QStringLiteral("GS* (*.gs*)");
  if (const auto text = Lng(QStringLiteral("/GSDFiles"))) filter = DialogFilter(*text);
  const QString title = LngText("/GSDFileToInstall");
  QStringList chosen;
  if (multiSelection != 0) {
    chosen = GetOpenFileNames(title, folder, filter, gsdFileName);
  } else {
    const QString one = GetOpenFileName(title, folder, filter, gsdFileName);
    if (!one.isEmpty()) chosen << one;
  }
  if (chosen.isEmpty()) {
    main.GsdInstall = false;
    return;
  }
  // Several files: what became of each is told once, at the end.
  GsdInstallReport report;
  if (chosen.size() > 1) state_.report = &report;
  int counter = 0;
  for (const QString& path : chosen) {
    const QFileInfo info(path);
    ++counter;
    InstallGSDFile(info.absolutePath(), info.fileName());
  }
  state_.report = nullptr;
  // The stations of an open project that use a file just installed show its
  // picture and texts at once, the picture chosen in the last step included;
  // then the user reads what the engine changed in the project to bring it in
  // line with the files installed, as a load tells it.
  const auto showInstalled = qScopeGuard([this] {
    ShowInstalledInBusViews();
    ShowCatalogChangeNotes();
  });
  if (!report.IsEmpty()) {
    const bool refused = report.Count(GsdInstallReport::Outcome::kRefused) > 0;
    MsgBox(report.Text(), refused || report.HasWarnings() ? MsgExclamation : MsgInformation,
           LngText("/InstallReport/Title"));
  }
  if (counter == 1 && main.GsdInstall) PictureStep();
}

void CatalogInstall::ShowInstalledInBusViews() {
  const QStringList names = std::exchange(installed_, {});
  if (names.isEmpty()) return;
  for (QWidget* window : WindowRegistry::Instance().Windows()) {
    auto* view = dynamic_cast<CatalogBusView*>(window);
    if (view == nullptr) continue;
    for (const QString& name : names) view->CatalogGsdInstalled(name);
    view->CatalogChanged();
  }
}

void CatalogInstall::TellSharedIdent(const QString& name) {
  PbCore& core = PbCore::Instance();
  if (core.PBCORE_SetCurrentGSD_GetTreeViewPath(name) < 0 || core.PBCORE_GetGSDProperty(5, QString()) != 1) return;
  const QString ident = core.TransferText();
  const QStringList others = OtherInstalledFilesWhere(state_.main->GSDPath, name, 5, ident, Qt::CaseSensitive);
  // The file installed stays the engine's current one (the picture step reads it).
  core.PBCORE_SetCurrentGSD_GetTreeViewPath(name);
  if (others.isEmpty()) return;
  // Master files of one model share one entry: the note says which entry
  // the catalog shows for them.
  // Each file has its entry, or the catalog shows fewer: it says which.
  const QStringList shown = FilesWithCatalogNodes(QStringList{name} + others);
  const QStringList shownBy = shown.size() > others.size() ? QStringList() : shown;
  const QString note = SharedIdentNote(ident, others, shownBy);
  if (state_.report != nullptr) {
    state_.report->Note(name, note);
  } else {
    MsgBox(name + kCR + kCR + note, MsgInformation, LngText("/InstallReport/Title"));
  }
}

void CatalogInstall::TellInstallWarning(const QString& name) {
  if (state_.installWarning.isEmpty()) return;
  // The engine's text says what the file lacks; the lead says what follows
  // from it and the way on.
  const QString lead = treeBuilder_.MakesMaster(name) ? LngText("/InstallReport/Contradiction")
                                                      : LngText("/InstallReport/NoMaster")
                                                            .arg(MenuCaption(QStringLiteral("/InstallNewGSD")),
                                                                 MenuCaption(QStringLiteral("/Tools")));
  const QString warning = lead + kCR + state_.installWarning;
  if (state_.report != nullptr) {
    state_.report->Warning(name, warning);
  } else {
    MsgBox(name + kCR + kCR + warning, MsgExclamation, LngText("/InstallReport/Title"));
  }
}

void CatalogInstall::InstallGSDFile(const QString& folder, const QString& name) {
  TreLLAN& main = *state_.main;
  main.GsdInstall = false;
  const QString source = folder + QLatin1Char('/') + name;
  const QString notInstalled = LngText("/Error/ErrFileNotInstalled");
  if (!PassesGsdNameRule(name) || !IsPlainBaseName(name)) {
    const QString reason = LngText("/Error/ErrFileIsNoGSDFile");
    TellRefusal(state_.report, name, reason, reason + kCR + kCR + name, MsgCritical, notInstalled);
    return;
  }
  if (name.contains(QLatin1Char('@'))) {
    const QString reason = LngText("/Error/ErrGSDFileNameAt");
    TellRefusal(state_.report, name, reason, reason + kCR + kCR + name, MsgCritical, notInstalled);
    return;
  }
  state_.GSDInstallDir = folder;
  state_.InstallGSDDir = folder;
  if (!AcceptGsdCutNames(source, name)) {
    if (state_.report != nullptr) state_.report->Refused(name, LngText("/InstallReport/NotWanted"));
    return;
  }
  // A GSD file is known by its name whatever the case of its letters (the
  // engine and the projects name it so): a file whose name differs from an
  // installed one's only in case replaces that one, under its name.
  const QString installedName = InstalledCatalogName(main.GSDPath, name);
  const QString catalogFile = main.GSDPath + QLatin1Char('/') + installedName;

  if (!QFileInfo::exists(catalogFile)) {
    if (!QFile::copy(source, catalogFile)) {
      // Not an existing file: the copy itself failed (unreadable source, a
      // catalog folder that cannot be written).
      QFile::remove(catalogFile);
      TellRefusal(state_.report, name, notInstalled, source + kCR + kCR + notInstalled, MsgCritical,
                  CopyGSDFileFailedTitle());
      return;
    }
    if (AddCatalogFileToTree(catalogFile, source)) {
      main.GsdInstall = true;
      installed_ << name;
      SetCatalogFileReadOnly(catalogFile);
      if (state_.report != nullptr) state_.report->Installed(name);
      TellInstallWarning(name);
      TellSharedIdent(name);
    } else {
      RemoveCatalogFile(catalogFile);
    }
    return;
  }

  // No keeps the installed file and ends the install of this file: no
  // picture question follows.
  if (AskReplaceCatalogFile(name) != MsgAnsYes) {
    SetCatalogFileReadOnly(catalogFile);
    if (state_.report != nullptr) state_.report->Kept(name);
    return;
  }
  PbCore& core = PbCore::Instance();
  const int32_t rc = core.PBCORE_DeInstall(installedName);
  if (rc == PBCORE_ERR_ENGINE_EXCEPTION) return;
  if (rc < 0) {
    if (state_.report != nullptr) {
      state_.report->Refused(name, DeInstallRefusal(rc));
    } else {
      // The user asked for an install: the refusal says so in its title.
      ShowDeInstallRefused(name, rc, LngText("/InstallReport/Title"));
    }
    SetCatalogFileReadOnly(catalogFile);
    return;
  }
  const QStringList masterModels = Find_Delete_Node(installedName);
  const bool replaced = ReplaceInstalledFile(source, catalogFile, installedName);
  // The master entry the old file stood for shows another file of its
  // model where the new file names another model or makes no master.
  for (const QString& model : masterModels) treeBuilder_.PlaceMastersOfModel(model);
  SetCatalogFileReadOnly(catalogFile);
  if (!replaced) return;
  if (state_.report != nullptr) state_.report->Replaced(name);
  installed_ << installedName;
  TellInstallWarning(installedName);
  TellSharedIdent(installedName);
}

bool CatalogInstall::AddCatalogFileToTree(const QString& catalogFile, const QString& chosenFile) {
  state_.TVNewDeviceNode = nullptr;
  const bool installed = treeBuilder_.FillIn_GSD_TreeView(catalogFile, state_.TVRootNode, chosenFile);
  if (state_.TVNewDeviceNode != nullptr) state_.tree->scrollToItem(state_.TVNewDeviceNode);
  return installed;
}

bool CatalogInstall::ReplaceInstalledFile(const QString& source, const QString& catalogFile, const QString& name) {
  const auto install = [this, &catalogFile, &source] { return AddCatalogFileToTree(catalogFile, source); };
  // The user chose the catalog file itself: it is installed again as it is,
  // and never deleted, since it is the only copy.
  if (QFileInfo(source).absoluteFilePath() == QFileInfo(catalogFile).absoluteFilePath()) return install();

  // The old file stays under a backup name until the new one is installed;
  // every failure puts it back and installs it again.
  const QString backup = catalogFile + QStringLiteral(".replaced");
  SetCatalogFileWritable(catalogFile);
  QFile::remove(backup);
  const auto copyFailed = [this, &name] {
    const QString reason = LngText("/Error/ErrFileNotFound");
    TellRefusal(state_.report, name, reason, reason, MsgInformation, LngText("/Error/ErrorGeneral"));
  };
  if (!QFile::rename(catalogFile, backup)) {
    copyFailed();
    install();
    return false;
  }
  const auto restore = [&] {
    RemoveCatalogFile(catalogFile);
    QFile::rename(backup, catalogFile);
    // The old file comes back; its own refusal (it was installed before) is
    // not the outcome of this install.
    GsdInstallReport* report = std::exchange(state_.report, nullptr);
    install();
    state_.report = report;
  };
  if (!QFile::copy(source, catalogFile)) {
    copyFailed();
    restore();
    return false;
  }
  if (!install()) {
    restore();
    return false;
  }
  RemoveCatalogFile(backup);
  return true;
}

namespace {

// The GSD file a catalog node was made from ("Device@name", "Master@name@
// vendor"); empty for a folder or a module.
QString FileOfNode(const QTreeWidgetItem& node) {
  const QStringList fields = SplitTag(node.data(0, kRoleTag).toString());
  if (fields.size() < 2 || (fields[0] != kTagDevice && fields[0] != kTagMaster)) return {};
  return fields[1];
}

}  // namespace

bool CatalogInstall::HasCatalogNode(const QString& name) const {
  return !FilesWithCatalogNodes({name}).isEmpty();
}

QStringList CatalogInstall::FilesWithCatalogNodes(const QStringList& names) const {
  QStringList found;
  for (QTreeWidgetItemIterator it(state_.tree); *it != nullptr; ++it) {
    const QString file = FileOfNode(**it);
    if (!file.isEmpty() && names.contains(file, Qt::CaseInsensitive) && !found.contains(file, Qt::CaseInsensitive))
      found << file;
  }
  return found;
}

QStringList CatalogInstall::Find_Delete_Node(const QString& name) {
  // Every node the file made goes, its master node too, and with them the
  // vendor and category folders they leave empty: the revised file may name
  // another model, vendor or family, and the tree shows what it names alone.
  const QString tag = kTagDevice + QLatin1Char('@') + name;
  const auto madeByFile = [&tag, &name](const QString& nodeTag) {
    if (nodeTag == tag) return true;
    const QStringList fields = SplitTag(nodeTag);
    return fields.size() >= 2 && fields[0] == kTagMaster && fields[1] == name;
  };
  QList<QTreeWidgetItem*> matches;
  QList<QTreeWidgetItem*> pending;
  for (int i = 0; i < state_.tree->topLevelItemCount(); ++i) pending << state_.tree->topLevelItem(i);
  while (!pending.isEmpty()) {
    QTreeWidgetItem* node = pending.takeFirst();
    if (madeByFile(node->data(0, kRoleTag).toString())) {
      matches << node;
      continue;  // its children go with it
    }
    for (int i = 0; i < node->childCount(); ++i) pending << node->child(i);
  }
  QStringList masterModels;
  for (const QTreeWidgetItem* node : matches)
    if (SplitTag(node->data(0, kRoleTag).toString()).value(0) == kTagMaster) masterModels << node->text(0);
  for (QTreeWidgetItem* node : matches) treeBuilder_.DeleteNodeAndEmptyParents(node);
  return masterModels;
}

void CatalogInstall::PictureStep() {
  TreLLAN& main = *state_.main;
  PbCore& core = PbCore::Instance();
  const int32_t rc = core.PBCORE_GetGSDProperty(7, QString());
  if (rc == PBCORE_ERR_ENGINE_EXCEPTION) return;
  QString pictureName = rc == 1 && core.TransferLength() >= 0 ? core.TransferText() : QString();
  // The name comes from the GSD file: only a plain base name leads the dialog.
  if (!IsPlainBaseName(pictureName)) pictureName.clear();
  if (pictureName.isEmpty()) return;
  if (MsgBox(LngText("/Question/PictureGSD"), MsgYesNo | MsgQuestion, LngText("/Question/PictureGSDTitle")) !=
      MsgAnsYes)
    return;
  const QStringList pictures = GetOpenFileNames(LngText("/SelectBitmap"), state_.GSDInstallDir, PictureFilter(),
                                                pictureName + QStringLiteral(".*"));
  if (pictures.isEmpty()) return;
  const bool several = pictures.size() > 1;
  for (const QString& picture : pictures) {
    const QString target = main.TrellanBitmapPath + QLatin1Char('/') + QFileInfo(picture).fileName();
    // Several pictures replace files of the same names; one picture keeps an
    // existing file.
    const bool copied = several ? CopyReplacing(picture, target) : QFile::copy(picture, target);
    if (!copied) MsgBox(LngText("/Error/ErrFileAlreadyExist"), MsgInformation, LngText("/Error/ErrorGeneral"));
  }
}
