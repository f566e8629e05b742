// What the bus view window hands to the collaborators that own its concerns
// (placing, selection, layout, lists, monitor mode): its widgets and its
// shared state as plain structs, and BusViewHost, the window's operations.
// A collaborator holds these, never the window itself.
//
// Positions and sizes are kept in twips (TwipsBox) and converted when a
// widget's geometry is set. The station pictures and bus lines are indexed
// by picture index; index 0 is never a station, and an index is never given
// to another station while the window is open (a station that a failed
// command puts back takes its own again).
#pragma once

#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "busview/StationRecords.h"
#include "services/ElidedLabel.h"
#include "services/Languages.h"

class BusCanvas;
class ModuleCatalogList;
class ModuleList;
class ModuleListDrag;
class ModuleListEvents;
class ModulePopup;
class MonitorMode;
class NodeGlyph;
class OnlineCommands;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QProgressBar;
class QScrollBar;
class QStatusBar;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class StationClipboard;
class StationList;
class StationMoving;
class StationSelection;
class ProfibusMenu;
class SlaveDialogLink;

// A widget's geometry in twips, relative to its container.
class TwipsBox {
 public:
  explicit TwipsBox(QWidget* widget = nullptr) : widget_(widget) {}
  void Attach(QWidget* widget);
  QWidget* Widget() const { return widget_; }
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int v) { Set(v, top_, width_, height_); }
  void SetTop(int v) { Set(left_, v, width_, height_); }
  void SetWidth(int v) { Set(left_, top_, v, height_); }
  void SetHeight(int v) { Set(left_, top_, width_, v); }
  void Move(int left, int top) { Set(left, top, width_, height_); }
  void Set(int left, int top, int width, int height);
  bool Visible() const;
  void SetVisible(bool visible);

 private:
  QPointer<QWidget> widget_;
  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
};

// One segment of the bus graphic: the master's bus line or a slave's drop
// line. Painted by the canvas beneath the station pictures.
struct BusLine {
  double X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  uint32_t BorderColor = 0;
  int BorderWidth = 2;
  bool Visible = false;
  LineTag Tag;
};

// One loaded station picture with its container properties.
struct StationPicture {
  QPointer<NodeGlyph> glyph;
  TwipsBox box;
  std::optional<StationTag> tag;
  // The station's whole title, "(address) name", as its picture shows it on
  // hover (its readable beginning, for a name of megabytes).
  QString toolTip;

  // What the station's mark says (StationMarks::MendText): empty while it
  // carries none.
  QString mendText;

  // Every change of the station's name or address comes here: the picture
  // and each of its parts (the title cuts the name) get the whole title
  // exactly as written, as the picture shows its tool tips as plain text,
  // and below it what the station's mark says.
  void SetToolTip(int32_t address, const QString& name);
  // The station's mark: the mend mark on the picture while `text` is not
  // empty, and the text below the title in its tool tip.
  void ShowMendText(const QString& text);
  // The picture file the station was given.
  QString picturePath;
};

// The controls of a bus view (geometry in twips) and its menus. The menus'
// commands come with the bus view menus.
struct BusViewWidgets {
  QWidget* ProfibusFrameWidget = nullptr;
  BusCanvas* InnerProfibusFrameWidget = nullptr;
  TwipsBox ProfibusFrame, InnerProfibusFrame, Splitbar1, picListViewCollection, HScroll1Box, VScroll1Box, Text1Box,
      MasterListViewBox, SlaveModuleListViewBox, ModulesLvAsTvBox, ProgressBarMMBox, StatusBar1Box;
  // The proportions the frame and the splitter keep when the window is sized.
  QString ProfibusFrameTag;
  QString Splitbar1Tag;
  QScrollBar* HScroll1 = nullptr;
  QScrollBar* VScroll1 = nullptr;
  QLineEdit* Text1 = nullptr;
  QTreeWidget* MasterListView = nullptr;
  QTreeWidget* SlaveModuleListView = nullptr;
  QTreeWidget* ModulesLvAsTv = nullptr;
  QLabel* lblSlave = nullptr;
  ElidedLabel* lblSlaveName = nullptr;
  QLabel* lblTVP = nullptr;
  ElidedLabel* lblTVPValue = nullptr;
  QProgressBar* ProgressBarMM = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QTimer* Timer_DblClick = nullptr;
  QTimer* TimerMonitor = nullptr;

  QMenu* MenuFile = nullptr;
  QMenu* MenuView = nullptr;
  QMenu* MenuProfibus = nullptr;
  QMenu* MenuTargetSystem = nullptr;
  QMenu* MenuOption = nullptr;
  QMenu* MenuOptionLanguage = nullptr;
  QMenu* MenuTools = nullptr;
  QMenu* MenuWindows = nullptr;
  QMenu* MenuHelp = nullptr;
  QMenu* ProfibusPicPopUp = nullptr;
  QMenu* ModuleLVPopUpMenu = nullptr;
  QMenu* MasterLVPopUpMenu = nullptr;
  QAction* MenuViewToolbar = nullptr;
  QAction* MenuViewStatusbar = nullptr;
  QAction* MenuViewDeviceCatalog = nullptr;
  QAction* MenuOptionArrangeIconEverOn = nullptr;
  QAction* MenuProfibusGroupOverview = nullptr;
  QAction* MenuProfibusDPRAddressOverview = nullptr;
  QAction* MenuTargetSystemDownloadConfiguration = nullptr;
  QAction* MenuTargetSystemMonitor = nullptr;
  QAction* MenuTargetSystemDriverSelection = nullptr;
  QAction* MenuTargetSystemLine2 = nullptr;
  QAction* MenuTargetSystemScanNetwork = nullptr;
  QAction* MenuTargetSystemSetSlaveAddr = nullptr;
  QAction* MenuTargetSystemObjectPropertyOnline = nullptr;
  QAction* MenuToolsGSDViewer = nullptr;
  QAction* ProfibusPicPopUpArrangeIcons = nullptr;
  std::array<QAction*, kLanguageEntries> MenuOptionLanguage_{};
};

// The state of a bus view that its collaborators share.
struct BusViewValues {
  // ---- The master system ----
  int32_t pbNo = 0;
  // The master system's title as the engine holds it; the caption shows its
  // readable beginning (see ShowBusTitle).
  QString busTitle;
  int16_t PBNo() const { return static_cast<int16_t>(pbNo); }
  // The slave stations placed on this view.
  int16_t numberOfSlaves = 0;
  uint8_t TrellanInitiatedMaster = 0;
  uint8_t NumberOfMaster = 0;
  int32_t MasterBusAddr = 0;
  int16_t MasterIndex = 0;
  // The most slaves this view's master system takes (one fewer below a
  // hot-standby master, whose partner holds an address).
  int16_t MaxSlaves = 125;
  // Whether this view's master runs as hot-standby master (1) or not (0); the
  // address below such a master is kept free for its partner.
  int16_t HotStandbyActive = 0;
  bool IsOnlineFlag = false;
  bool SetMaster = false;
  // The captions of the view and of the station kinds, from the language.
  QString strBusView;
  QString strMaster;
  QString strSlave;
  QString StrTrellanUntitled;

  // ---- Station pictures and the selection ----
  int16_t ActiveIndex = 0;
  int32_t PicIndex = 0;
  QString PicStrArray;
  int16_t SlaveModuleLVItemInd = 0;
  int16_t MasterLVItemInd = 0;
  int16_t CutCopySlaveIndex = 0;
  int16_t SelectedIndex = 0;
  int16_t OldIndex = 0;
  bool KeyReentrant = false;
  bool CutNodeGlyph = false;
  // The station of CutCopySlaveIndex was cut, and a paste that refused it put
  // it back where it was: it stands there again and stays on the clipboard,
  // so that the next paste moves it (StationClipboard).
  bool CutPutBack = false;
  // The master's bus line, from which slaves hang.
  double LineY1 = 0;
  double LineY2 = 0;
  double LineX1 = 0;
  double LineX2 = 0;
  // Where the next pasted station picture goes (twips of the canvas).
  double PastePosX = 0;
  float PastePosY = 0;
  // Where, inside the picture, the left button last went down on a station
  // picture (twips); 0 when no move is to follow.
  double GlyphMouseDownX = 0;
  float GlyphMouseDownY = 0;
  // True while the double-click's command runs: a tick of the timer meanwhile
  // (from the command's modal dialog) must not run it again.
  bool inDblClickCommand = false;

  // ---- The module list of the selected slave and its module catalog ----
  // The module-list row worked on, by its slot number.
  std::optional<int> SlaveModuleLVItem;
  // The module catalog row picked last (from 1); 0 for none.
  int16_t ModulesLvAsTvItem = 0;
  // The module-list row to bring back to the top after the next rebuild; 0 for none.
  int16_t SlaveModuleLVTopRow = 0;
  // True while the selected slave is not a modular station: its modules are
  // not edited.
  bool ModuleListLocked = false;
  // Where the right button was last released on the module list (twips of
  // the list): the module catalog opens there.
  float ModuleListPasteX = 0;
  float ModuleListPasteY = 0;

  // ---- Station list ----
  // The row the list's commands act on (the last row clicked, or the selected
  // row for the Enter, Delete and Ctrl keys); null until then.
  QTreeWidgetItem* MasterLVItem = nullptr;
  // The row marked by the list's Cut or Copy, or the row pasted into last;
  // a paste is offered only while it is set.
  QTreeWidgetItem* MasterLVCutCopyItem = nullptr;

  // ---- Monitor mode and layout ----
  std::array<int32_t, 513> StationDiagState{};
  int16_t OpenChildCount = 0;
  bool SplitterMoved = false;
  float SplitterDelta = 0;
  bool HScrollPending = true;
  bool VScrollPending = true;
  bool ScrollCornerPlaced = false;
  bool inResize = false;
  bool unloaded = false;
};

// The widgets and the state of one bus view, as its collaborators share them.
struct BusViewParts : BusViewWidgets, BusViewValues {};
