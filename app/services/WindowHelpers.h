// Small helpers of the windows: menu captions from language texts, the
// language of the system, control-array look-ups, the focus of tab controls,
// the trace text that the program does not keep and a window's busy state.
#pragma once

#include <QString>

#include <cstdint>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QWidget;
class QSize;
class QTabBar;
class QTreeView;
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

// A click on a tab gives the tab strip the keyboard focus, so that Left and
// Right turn the pages from then on (the strip turns them itself while it has
// the focus) instead of moving a text cursor or a grid cell of the page left
// behind. A page turned by a click or a key leaves the focus on the strip,
// whatever control the window's page change focused. Every window with tabs
// sets its strip up this way.
void TabsTakeFocusOnClick(QTabBar* tabs);
// Where a window's design gives the focus to a control on entering a page
// (the module dialog's OK on its tag page), the turn to that page leaves the
// focus there, on `control`, when the page change gave it; other pages keep
// the strip's rule. The strip must be set up by TabsTakeFocusOnClick.
void PageEntryKeepsFocus(QTabBar* tabs, int page, QWidget* control);

// Where a one-line label goes (pixels) for its place in twips: at least as
// high as a line of its font, so that descenders and underscores are not cut
// off, the extra height split above and below its place.
QRect LabelGeometry(const QLabel* label, const QRect& twips);

// Where a window of the wanted size (frame included: `decoration` is what the
// frame adds) goes inside the available area: the design's size where it
// fits, smaller where it does not, moved from `at` only as far as needed.
// Answers the geometry of the window's contents.
QRect FittedGeometry(const QSize& wanted, const QPoint& at, const QRect& available, const QSize& decoration);

// Places a child window's frame in its multiple-document area at `at`, with
// contents of the `wanted` size where the area holds them: the whole frame
// shows without the area's scroll bars. A frame that would run past the
// right or bottom edge keeps its place and shrinks to the room left, down to
// its smallest size; a place past the middle of the area, or one that leaves
// less room than that smallest size, starts again at its left or top edge.
// A frame placed while its area is not shown is fitted once the area shows.
void FitMdiFrame(QMdiSubWindow* frame, const QSize& wanted, const QPoint& at);

// The control that Tab (`next`) or Backtab moves to from `from` among the
// controls of `container` that Tab stops at, in the focus chain's order;
// nullptr when the move would leave the container (past its last or first
// stop), where Qt would go round the container again.
QWidget* NextTabStopWithin(const QWidget* container, const QWidget* from, bool next);

// A list shows its highlighted row in the highlight colour while it has the
// keyboard focus, and in a pale one otherwise: of several lists that each
// highlight a row, the one the keys go to stands out. A popup opened over it
// leaves it as it is.
void MarkFocusByHighlight(QWidget* list);

// The last column of a list keeps the width it has now where the list has
// room for it, and gives up the part that would run past the list's right
// edge down to what its caption and cells need: a horizontal scroll bar shows
// only where something would be out of view. It follows the list's size and
// the other columns' widths from now on.
void FitLastColumnToList(QTreeView* list);

// Cascades the shown child windows of the area (restoring maximised ones),
// each moved a title bar's height down and right of the one before and
// fitted as FitMdiFrame fits a frame; a cascade that reaches the area's edge
// starts again at its top left.
void CascadeMdiFrames(QMdiArea& area);

// Sizes a top-level window to the design's size where its screen's available
// area allows and places it inside that area (centred before its first show).
void FitToAvailableScreen(QWidget* window, const QSize& wanted);

// Trace texts of the error paths: the program keeps no trace log.
void WriteLogFile(const QString& text);

// The window a message box or file dialog belongs to: the active window, or,
// where that one is disabled (the main window while the scan window works
// over it), the window it owns that works meanwhile; none when there is
// neither. A box owned by a disabled window would take no input itself.
QWidget* DialogOwner();
// The program's main window (nullptr before it is loaded): the owner of a
// window that works over it, which stays above it and goes and comes back
// with it.
QWidget* MainWindow();

// Painting of a window is held back while a command changes several of its
// parts, and released on every way out of the command. A message box or
// dialog that the command opens meanwhile lets the window paint while it is
// up: the window must draw where a box was when the box closes, or the
// picture of the box stays on the screen under the next one.
class PaintingHeld {
 public:
  explicit PaintingHeld(QWidget* window);
  ~PaintingHeld();
  PaintingHeld(const PaintingHeld&) = delete;
  PaintingHeld& operator=(const PaintingHeld&) = delete;

 private:
  class ModalWatch;
  ModalWatch* watch_ = nullptr;
};

// While it lives the window draws nothing (as PaintingHeld holds it) and the
// pointer shows the wait cursor: a command that changes many of the window's
// parts at once.
class BusyWindow {
 public:
  explicit BusyWindow(QWidget* window);
  ~BusyWindow();
  BusyWindow(const BusyWindow&) = delete;
  BusyWindow& operator=(const BusyWindow&) = delete;

 private:
  PaintingHeld held_;
};

// The wait cursor for the length of a command, restored on every way out.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};
