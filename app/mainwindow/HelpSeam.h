// Help topics and the About window as the main window opens them. By default
// a topic (context number) opens in the program's help window and the About
// box names the program's and the engine's versions; the About window of the
// program and tests put their own in place.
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
