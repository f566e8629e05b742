// Saving the project through the engine: under its path, under a chosen name,
// and the command-line project whose folder does not exist yet.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QWidget>

#include "pbcore.h"
#include "project/CutStationSeam.h"
#include "project/OpenProject.h"
#include "project/ProjectBusView.h"
#include "project/ProjectHost.h"
#include "project/ProjectWorkflow.h"
#include "services/AppGlobals.h"
#include "services/FileDialogs.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/PbCore.h"
#include "services/PbCoreMarks.h"
#include "services/Pictures.h"
#include "services/Registry.h"
#include "services/TrellanXml.h"
#include "services/WindowRegistry.h"

namespace {

QString FileTitle(const QString& path) {
  return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

void WriteSavedStatus() {
  WriteStatus(ProjectGlobals().ConfigDownloaded ? StatusEvent::SavedOrDownloaded : StatusEvent::SavedNotDownloaded);
}

// A save puts its file first in the recent-file list: every window that shows
// the list (the main window's and each bus view's File menu) shows it so, not
// only the one the save was given in.
void RefreshMenusAfterSave(QWidget* caller) {
  ProjectHost* host = TheProjectHost();
  QWidget* main = host ? &host->Window() : nullptr;
  RefreshRecentFileMenu(caller);
  if (main != nullptr && main != caller) RefreshRecentFileMenu(main);
  for (QWidget* window : WindowRegistry::Instance().Windows())
    if (window != caller && window != main) RefreshRecentFileMenu(window);
}

// The engine reads "@" as the end of the path field: such a path would be
// saved somewhere else.
bool PathRefused(const QString& path) {
  if (!path.contains(QLatin1Char('@'))) return false;
  MsgBox(LngText("/Error/ErrProjectPathAt") + QChar(13) + path, MsgInformation, LngText("/Error/ErrorGeneral"));
  return true;
}

// The folder of a project whose file is still to be made (one named on the
// command line): created one level deep; a folder that exists is fine.
bool ProjectFolderReady() {
  const OpenProjectState& open = TheOpenProject();
  if (open.Exists() || open.Path().isEmpty()) return true;
  const QString folder = QFileInfo(open.Path()).path();
  if (QFileInfo(folder).isDir() || QDir().mkdir(folder)) return true;
  MsgBox(LngText("/ProjectPathCreation"), MsgOkOnly);
  return false;
}

// What a save under the project's path does with the file there, which
// another program may have changed, made read-only or removed since the
// project was loaded from it or last saved to it.
enum class OverFile { Write, OtherName, Cancel, Fatal };

// The file Save As has chosen and confirmed (asked to replace it, or found
// nothing there to lose) while the project is saved there: it was never this
// project's file, so no other program can have changed it under the project.
QString& TargetChosenBySaveAs() {
  static QString path;
  return path;
}

// The engine compares the file's bytes with those it last loaded or saved: a
// change that keeps the size and the time stamp's second is seen too.
OverFile WhatToDoWithTheFile(const QString& path) {
  // A save writes this path only where the file lies in its project's own
  // folder; elsewhere it makes that folder and writes nothing over the file.
  const QFileInfo info(path);
  if (info.dir().dirName() != info.completeBaseName()) return OverFile::Write;
  if (!info.exists()) return OverFile::Write;  // gone: nothing of it can be lost
  if (IsReadOnlyProjectFile(path)) {
    // Made read-only meanwhile: never replaced, as Save As never replaces a
    // read-only file.
    MsgBox(LngText("/Question/FileReadOnlyNotReplaced") + QChar(13) + path, MsgOkOnly);
    return OverFile::OtherName;
  }
  const int32_t rc = PbCore::Instance().PBCORE_ProjectFileChanged(path);
  if (rc == PBCORE_ERR_ENGINE_EXCEPTION) return OverFile::Fatal;
  if (rc == 0) return OverFile::Write;
  // Changed, or not readable to tell: the user decides.
  const QString cr(QChar(13));
  const int answer = MsgBox(
      LngText("/Question/FileChangedElsewhere") + cr + path + cr + cr + LngText("/Question/FileChangedOverwrite"),
      MsgYesNoCancel | MsgExclamation | MsgDefaultButton2, LngText("/Question/FileChangedTitle"));
  if (answer == MsgAnsYes) return OverFile::Write;
  return answer == MsgAnsNo ? OverFile::OtherName : OverFile::Cancel;
}

// The title the program shows for master system `number` (its bus view's
// caption); empty when the engine names none.
QString MasterSystemTitle(int32_t number) {
  PbCore& core = PbCore::Instance();
  if (core.PBCORE_GetSetMasterProperty(number, PBTITEL, PBCORE_PROPERTY_GET,
                                       QString(PbCore::kCapacity, QLatin1Char(' '))) < 0)
    return {};
  return core.TransferText().trimmed();
}

// The lines of one master system without a download database, named by the
// title its bus view shows (`engineName` where it has none): a master system
// that breaks rules lists its marks as its bus view shows them, what the
// user mends; another keeps the engine's reason (its records cannot be built).
QStringList MasterSystemWithoutDatabaseLines(int32_t pbNo, const QString& engineName, const QString& reason) {
  const QString title = ReadableBeginning(MasterSystemTitle(pbNo));
  const QString name = title.isEmpty() ? engineName : QStringLiteral("\"%1\"").arg(title);
  const std::vector<EngineMark> marks = MasterSystemMarks(PbCore::Instance(), pbNo);
  if (marks.empty()) return {QStringLiteral("%1: %2").arg(name, ReadableBeginning(reason))};
  // A master system may carry a mark on each of its stations: the message
  // shows the first ones, as a refused download does.
  constexpr int kMarkLines = 10;
  QStringList lines{QStringLiteral("%1: %2").arg(name, LngText("/Marks/SavedMarkedMasterSystem"))};
  for (const QString& mark : MarkReasonLines(marks, kMarkLines)) lines << QStringLiteral("    ") + mark;
  return lines;
}

// The engine's warning, one line per master system without a download
// database (`master system N "title": no download database is written: why`,
// without the title where it has none), as the user reads it: each master
// system by the title its bus view shows, with its marks, and what lets it be
// downloaded.
QString SavedWithoutDatabasesText() {
  PbCore& core = PbCore::Instance();
  core.PBCORE_GetExtErrorInfo(nullptr, nullptr, core.Transfer());
  const QString warning = core.TransferLength() > 0 ? core.TransferText() : QString();
  // The title may hold anything but a line break: the reason after it begins as the engine begins it.
  static const QRegularExpression line(
      QStringLiteral("^(master system (\\d+)(?: \".*?\")?): (no download database is written: .*)$"));
  QStringList lines;
  for (QString text : warning.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    if (text.startsWith(QLatin1String("PBCORE_SaveXML : "))) text = text.mid(17);
    text = text.trimmed();
    if (text.isEmpty()) continue;
    const QRegularExpressionMatch named = line.match(text);
    if (named.hasMatch())
      lines << MasterSystemWithoutDatabaseLines(named.captured(2).toInt(), named.captured(1), named.captured(3));
    else
      lines << ReadableBeginning(text);
  }
  const QChar cr(13);
  return LngText("/Marks/SavedWithoutDownloadDatabase") + cr + cr + lines.join(cr) + cr + cr +
         LngText("/Marks/SavedDownloadAfterMend");
}

}  // namespace

QString ProjectFileFailureText(const QString& sentence, const QString& path) {
  PbCore& core = PbCore::Instance();
  core.PBCORE_GetExtErrorInfo(nullptr, nullptr, core.Transfer());
  QString reason = core.TransferLength() > 0 ? core.TransferText() : QString();
  // The engine names the call that failed; the user needs the reason only.
  if (reason.startsWith(QLatin1String("PBCORE_SaveXML : "))) reason = reason.mid(17);
  return sentence + QChar(13) + QChar(13) + path + (reason.isEmpty() ? QString() : QChar(13) + reason);
}

bool IsReadOnlyProjectFile(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return true;
  return !(info.permissions() & QFileDevice::WriteOwner) || !info.isWritable();
}

bool SaveProjectPath(int16_t flag) {
  OpenProjectState& open = TheOpenProject();
  PbCore& core = PbCore::Instance();
  // The file under the project's path is looked at once: a name that Save
  // As chose was confirmed there.
  bool fileLookedAt = !open.Path().isEmpty() && open.Path() == TargetChosenBySaveAs();
  while (flag == -1 && !open.Path().isEmpty()) {
    bool failed = PathRefused(open.Path());
    if (!failed && !fileLookedAt && open.Exists()) {
      fileLookedAt = true;
      switch (WhatToDoWithTheFile(open.Path())) {
        case OverFile::Write:
          break;
        case OverFile::OtherName:
          failed = true;
          break;
        case OverFile::Cancel:
        case OverFile::Fatal:
          return false;
      }
    }
    if (!failed) {
      const ProjectHost* host = TheProjectHost();
      const QString text = open.Path() + QLatin1Char('@') + (host ? host->CatalogFolder() : QString()) +
                           QLatin1Char('@') + ProgramVersionText();
      const int32_t rc = core.PBCORE_SaveXML(text);
      if (rc == PBCORE_ERR_ENGINE_EXCEPTION) return false;
      if (rc >= 0) {
        const QString stored = core.TransferLength() >= 0 ? core.TransferText() : QString();
        // The file holds the whole project, also where a master system's
        // download database could not be built (a GSD file missing): the save
        // is done, and the user learns once which master systems cannot be
        // downloaded as they are.
        const QString warning = rc == PBCORE_SAVED_WITH_WARNING ? SavedWithoutDatabasesText() : QString();
        open.Saved(stored, AnyMasterInEngine());
        if (!warning.isEmpty()) MsgBox(warning, MsgInformation + MsgOkOnly, Globals().AppTitle);
        break;
      }
      MsgBox(ProjectFileFailureText(LngText("/Error/ErrFailtToSave"), open.Path()), MsgCritical,
             LngText("/Error/ErrorGeneral"));
      failed = true;
    }
    // Another name, or no save at all.
    if (failed && !SaveProjectAs(nullptr)) return false;
  }
  MoveToTopOfRecentFiles(open.Path());
  return true;
}

bool SaveProject(QWidget* caller) {
  // A station cut and not pasted would be missing from the file unseen.
  const CutStationQuestionOnce cutQuestion;
  if (!SettleWaitingCutStation()) return false;
  const OpenProjectState& open = TheOpenProject();
  bool saved = false;
  if (open.Path().isEmpty() || open.ReadOnly()) {
    saved = SaveProjectAs(caller);
  } else {
    if (!ProjectFolderReady()) return false;
    saved = SaveProjectPath(-1);
  }
  if (saved) RefreshMenusAfterSave(caller);
  HideBlankBusViews();
  // The status word tells a hosting program "saved" only after a save.
  if (saved) WriteSavedStatus();
  return saved;
}

namespace {

// Where the save dialog starts and the name it proposes.
struct SaveAsStart {
  QString folder;
  QString fileName;
};

// `afterSave`: the dialog answers a save that did not write the project's
// file (the user kept a file another program changed, or the save failed):
// it starts in that file's folder, where the user was.
SaveAsStart SaveAsDialogStart(const ProjectValues& project, const OpenProjectState& open, bool afterSave) {
  SaveAsStart start;
  if (open.Path().isEmpty()) {
    start.fileName = QStringLiteral("*.xml");
    if (project.LastProjectDir.isEmpty()) {
      start.folder = open.SaveFolder();
    } else {
      // The folder that holds the last chosen project's folder.
      start.folder = project.LastProjectDir.left(project.LastProjectDir.lastIndexOf(QLatin1Char('/')) + 1);
    }
    return start;
  }
  start.fileName = open.FileName();
  // A project lives in a folder of its own name: the dialog starts in the
  // folder that holds the project folders, so that the next project goes
  // beside this one rather than inside it.
  const QFileInfo file(open.Path());
  start.folder = file.path();
  if (!afterSave && file.dir().dirName() == file.completeBaseName()) start.folder = QFileInfo(start.folder).path();
  return start;
}

// Remembers the chosen project's folder and answers the existing file a save
// under the chosen name replaces; empty when there is none.
QString ExistingSaveTarget(ProjectValues& project, const QString& chosen, const QString& name) {
  if (chosen.size() >= 4) project.LastProjectDir = chosen.left(chosen.size() - 4);
  // The engine keeps a project in a folder of its own name.
  const QString stored = project.LastProjectDir + QLatin1Char('/') + name;
  if (TestPicturePath(stored)) return stored;
  if (TestPicturePath(chosen)) return chosen;
  return {};
}

int AskOverwrite(const QString& name) {
  QString boxTitle = LngText("/SaveAs");
  boxTitle.remove(QLatin1Char('@'));
  return MsgBox(LngText("/Question/FileExist") + QChar(13) + name, MsgYesNoCancel | MsgQuestion, boxTitle);
}

// The project takes the chosen path; with a calling window it is saved there
// at once (a failed save keeps the previous path). False when that failed.
bool SaveUnderChosenPath(QWidget* caller, const QString& chosen, bool replacesFile) {
  OpenProjectState& open = TheOpenProject();
  const QString previous = open.Path();
  open.Renaming(chosen);
  // Without a calling window the caller saves under the new path.
  if (caller != nullptr) {
    TargetChosenBySaveAs() = chosen;
    const bool saved = SaveProjectPath(-1);
    TargetChosenBySaveAs().clear();
    if (!saved) {
      open.Renaming(previous);
      return false;
    }
  }
  // The file can be written; the caption names it.
  open.SavedAs();
  RefreshMenusAfterSave(caller);
  if (!replacesFile && caller != nullptr) WriteSavedStatus();
  return true;
}

}  // namespace

bool SaveProjectAs(QWidget* caller) {
  // The Save As command (with a calling window) saves: a cut station is
  // named first. Without one, the save that follows asks.
  const CutStationQuestionOnce cutQuestion;
  if (caller != nullptr && !SettleWaitingCutStation()) return false;
  ProjectValues& project = ProjectGlobals();
  const OpenProjectState& open = TheOpenProject();
  QString proposed;
  for (;;) {
    QString title = LngText("/SaveProjectAS");
    title.remove(QLatin1Char('@'));
    title.remove(QLatin1Char('.'));
    const SaveAsStart start = SaveAsDialogStart(project, open, caller == nullptr);
    QString chosen = GetSaveFileName(title, start.folder, DialogFilter(LngText("/XMLFiles")),
                                     proposed.isEmpty() ? start.fileName : proposed, false);
    if (chosen.isEmpty()) return false;
    if (QFileInfo(chosen).suffix().isEmpty()) chosen += QStringLiteral(".xml");

    const QString name = FileTitle(chosen);
    // A quote would be taken for the end of the name wherever the path is
    // read back as a quoted text: refused, with the name as the user typed it.
    if (name.contains(QLatin1Char('"'))) {
      MsgBox(LngText("/Error/ErrProjectNameQuote") + QChar(13) + QChar(13) + name, MsgCritical);
      proposed = name;
      proposed.remove(QLatin1Char('"'));
      continue;
    }
    const QString target = ExistingSaveTarget(project, chosen, name);
    // A read-only file is never replaced: the user is told so, with no
    // question, and picks another name.
    if (!target.isEmpty() && IsReadOnlyProjectFile(target)) {
      MsgBox(LngText("/Question/FileReadOnlyNotReplaced") + QChar(13) + name, MsgOkOnly);
      proposed = (name.size() >= 4 ? name.left(name.size() - 4) : name) + QStringLiteral("a.xml");
      continue;
    }
    proposed.clear();
    if (!target.isEmpty()) {
      const int answer = AskOverwrite(name);
      if (answer == MsgAnsNo) continue;
      if (answer != MsgAnsYes) return false;
    }
    return SaveUnderChosenPath(caller, chosen, !target.isEmpty());
  }
}
