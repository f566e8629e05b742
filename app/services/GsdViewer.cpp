#include "services/GsdViewer.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include "services/AppGlobals.h"
#include "services/MessageBoxes.h"
#include "services/TrellanXml.h"

namespace {

GsdViewerLaunch RealLaunch() {
  return {
      [](const QString& program, const QStringList& arguments) { return QProcess::startDetached(program, arguments); },
      [](const QString& file) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); }};
}

GsdViewerLaunch& Launch() {
  static GsdViewerLaunch launch = RealLaunch();
  return launch;
}

QString RunnableProgram(const QString& setting) {
  const QString program = setting.trimmed();
  if (program.isEmpty()) return {};
  if (!program.contains(QLatin1Char('/'))) return QStandardPaths::findExecutable(program);
  const QFileInfo info(program);
  return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
}

}  // namespace

QString Find_GSD_Viewer() {
  // No setting is the normal case: the desktop's viewer takes the file.
  // An empty setting says the same.
  const auto setting = Setting(QStringLiteral("GSDViewer"));
  if (!setting || setting->trimmed().isEmpty()) return {};
  const QString program = RunnableProgram(*setting);
  if (program.isEmpty()) {
    if (const auto text = Lng(QStringLiteral("/Error/ErrRegQueryValue"))) MsgBox(*text, MsgOkOnly);
  }
  return program;
}

bool OpenGsdFileInViewer(const QString& file) {
  const QString viewer = Find_GSD_Viewer();
  bool shown = false;
  if (!viewer.isEmpty()) {
    shown = Launch().startProgram(viewer, file.isEmpty() ? QStringList{} : QStringList{file});
  } else if (!file.isEmpty()) {
    shown = Launch().openWithDesktop(file);
  } else {
    return false;
  }
  // A desktop without a viewer for the file type opens nothing: say so
  // rather than leave the command without an answer.
  if (!shown) {
    const QString text = LngText("/Error/ErrNoGsdViewer");
    // Titled with the program's title, as the catalog's other boxes are.
    const QString title = Globals().AppTitle.trimmed();
    MsgBox(viewer.isEmpty() ? text + QChar(13) + QChar(13) + file
                            : text + QChar(13) + QChar(13) + viewer + QChar(13) + file,
           MsgCritical, title.isEmpty() ? std::nullopt : std::optional<QString>(title));
  }
  return shown;
}

void SetGsdViewerLaunchForTests(GsdViewerLaunch launch) {
  Launch() = launch.startProgram && launch.openWithDesktop ? std::move(launch) : RealLaunch();
}
