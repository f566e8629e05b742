// Small helpers of the windows: menu captions from language texts, the
// language of the system, control-array look-ups, the focus of tab controls,
// the trace text that the program does not keep and a window's busy state.
#pragma once

#include <QString>

#include <cstdint>

class QWidget;
class QSize;
class QRect;
class QPoint;

// The caption with every "@" (the language documents' access-key mark)
// replaced by "&".
QString GetMenuWithAlt(const QString& caption);

// Locale information of the system; 0x1001 gives the English name of the
// system's language ("German"). "" when there is none.
inline constexpr int32_t kLocaleEnglishLanguage = 0x1001;
QString GetSystemLocalInfo(int32_t type);

// The property that holds a control's index in its control array (a station
// picture "NodeGlyph" with Index 5). A control without it is no array element.
inline constexpr char kControlIndexProperty[] = "Index";
void SetControlIndex(QWidget* control, int index);

// True when the window has a control of that name (letter case ignored) whose
// control-array index is `index`.
bool ControlExists(const QWidget* window, const QString& name, int index);

// Gives the keyboard focus to the control (the tab control whose key handler
// saw left or right arrow). The window and the key code are not used.
void ChangeTab(QWidget* window, int keyCode, QWidget* control);

// Where a window of the wanted size (frame included: `decoration` is what the
// frame adds) goes inside the available area: the design's size where it
// fits, smaller where it does not, moved from `at` only as far as needed.
// Answers the geometry of the window's contents.
QRect FittedGeometry(const QSize& wanted, const QPoint& at, const QRect& available, const QSize& decoration);

// Sizes a top-level window to the design's size where its screen's available
// area allows and places it inside that area (centred before its first show).
void FitToAvailableScreen(QWidget* window, const QSize& wanted);

// Trace texts of the error paths: the program keeps no trace log.
void WriteLogFile(const QString& text);

// While it lives the window draws nothing and the pointer shows the wait
// cursor: a command that changes many of the window's parts at once.
class BusyWindow {
 public:
  explicit BusyWindow(QWidget* window);
  ~BusyWindow();
  BusyWindow(const BusyWindow&) = delete;
  BusyWindow& operator=(const BusyWindow&) = delete;

 private:
  QWidget* window_;
};

// The wait cursor for the length of a command, restored on every way out.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};
