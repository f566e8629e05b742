// Help topics and the About window as the main window opens them. The help
// viewer shows a topic (context number) of the current language's help
// pages; the About window names the program's and the engine's versions.
// Both can be replaced by the program's own windows (and by tests).
#pragma once

#include <functional>

class QWidget;

using HelpViewer = std::function<void(QWidget* owner, int contextId)>;
void SetHelpViewer(HelpViewer viewer);
void ShowHelpTopic(QWidget* owner, int contextId);

using AboutWindow = std::function<void(QWidget* owner)>;
void SetAboutWindow(AboutWindow window);
void ShowAboutWindow(QWidget* owner);

// The help windows the viewer opened are closed (the shut-down's first step).
void CloseHelpWindows();
