// The outside program that shows GSD files. The settings document names it
// ("/TRELLAN/MENU/STANDARD/GSDViewer": a program name found on the search
// path, or a full path); without that setting a GSD file opens in the
// desktop's default viewer for its type.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The viewer program's full path, or "" when none is set (no element, or an
// empty one). A setting that names no program that can be run shows
// "/Error/ErrRegQueryValue" and answers "".
QString Find_GSD_Viewer();

// Opens a GSD file: with Find_GSD_Viewer's program, which gets the file as its
// one argument (no shell reads the name), else in the desktop's default
// viewer. An empty file starts the program without an argument and opens
// nothing without one. False when nothing could be started.
bool OpenGsdFileInViewer(const QString& file);

// Tests: how programs are started and files opened.
struct GsdViewerLaunch {
  std::function<bool(const QString& program, const QStringList& arguments)> startProgram;
  std::function<bool(const QString& file)> openWithDesktop;
};
void SetGsdViewerLaunchForTests(GsdViewerLaunch launch);
