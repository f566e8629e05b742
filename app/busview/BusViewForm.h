// The bus view: the child window of one master system. It shows the master
// and slave stations as station pictures on a scrolling canvas joined by bus
// lines, and below a splitter the station list, the module list of the
// selected slave and the module catalog of that slave's GSD file.
//
// Positions and sizes are kept in twips (TwipsBox) and converted when a
// widget's geometry is set. The station pictures and bus lines are arrays
// indexed by picture index; index 0 is never a station, and an index is never
// reused while the window is open.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "busview/StationRecords.h"
#include "catalog/CatalogBusView.h"
#include "mainwindow/BusViewSeam.h"
#include "mainwindow/StationWindowSeam.h"
#include "mainwindow/TreLLAN.h"
#include "online/MonitorTimerOwner.h"
#include "online/NetworkScanCaller.h"
#include "project/ProjectBusView.h"
#include "services/ElidedLabel.h"
#include "services/Languages.h"

class NodeGlyph;
class QAction;
class QLabel;
class QLineEdit;
class QMimeData;
class QMenu;
class QProgressBar;
class QScrollBar;
class QStatusBar;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class QAbstractItemView;
class BusCanvas;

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
  QString toolTip;
  // The picture file the station was given.
  QString picturePath;
};

class ModuleList;
class ModuleListEvents;
class ModuleListDrag;
class ModuleCatalogList;
class ModulePopup;
class MonitorMode;
class OnlineCommands;
class StationPlacing;
class MasterStationPlacing;
class SlaveStationPlacing;
class StationSelection;
class StationArrangement;
class BusViewLayout;
class BusViewClosing;
class ScanConfiguration;
class SlaveDialogLink;
class BusGraphicInput;
class StationMoving;
class StationPopup;
class ProfibusMenu;
class StationClipboard;
class StationList;
class StationListDrag;

class BusViewForm : public QWidget,
                    public BusViewWindow,
                    public ProjectBusView,
                    public MdiMenuProvider,
                    public LanguageMenuHost,
                    public CatalogBusView,
                    public MonitorTimerOwner,
                    public NetworkScanCaller,
                    public StationWindowView {
  Q_OBJECT

 public:
  static constexpr int kPictureWidth = 1280;
  static constexpr int kPictureHeight = 1130;
  static constexpr int kStationRows = 126;
  // The caption a view has until its creator names it.
  static QString InitialCaption() { return kBlankBusViewCaption; }

  // Creation runs the opening at once; the view stays hidden until shown.
  explicit BusViewForm(QWidget* parent = nullptr);
  ~BusViewForm() override;

  // ---- Public values other windows read and write ----
  uint8_t TrellanInitiatedMaster = 0;
  uint8_t NumberOfMaster = 0;
  int32_t MasterBusAddr = 0;
  int16_t MasterIndex = 0;
  int16_t ActiveIndex = 0;
  int32_t PicIndex = 0;
  QString PicStrArray;
  int16_t SlaveModuleLVItemInd = 0;
  int16_t MasterLVItemInd = 0;
  int16_t CutCopySlaveIndex = 0;
  int16_t SelectedIndex = 0;
  int16_t OldIndex = 0;
  bool KeyReentrant = false;
  double LineY1 = 0;
  double LineY2 = 0;
  double LineX1 = 0;
  double LineX2 = 0;
  bool CutNodeGlyph = false;
  bool IsOnlineFlag = false;
  bool SetMaster = false;
  QString StrTrellanUntitled;

  // ---- BusViewWindow ----
  QString StrBusView() const override { return strBusView_; }
  void SetPBNo(int16_t Number) override { pbNo_ = Number; }
  int16_t PBNo() const override { return static_cast<int16_t>(pbNo_); }
  bool IsSetUp() const override { return windowTitle() != InitialCaption(); }
  bool HoldsMaster() const override { return NumberOfMaster != 0; }
  bool IsOnline() const override { return IsOnlineFlag; }
  void MenuTargetSystemMonitor_Click() override;
  void SetMonitorCommandEnabled(bool enabled) override;
  void ShowNewViewParts() override;
  void HideModuleCatalog() override;
  void MenuFilePrint_Click() override;
  void MenuFilePrintPreview_Click() override;
  void MenuTargetSystemDownloadConfiguration_Click() override;

  // ---- Monitor mode ----
  // Online > Scan network (also the station popup's entry).
  void MenuTargetSystemScanNetwork_Click();
  // A tick of TimerMonitor: one monitor cycle while the view is online.
  void TimerMonitor_Timer();
  MonitorMode& Monitor() const { return *monitor_; }
  // MonitorTimerOwner: the cycle runs again after a monitor window's edit,
  // but only while the view is online.
  bool MonitorTimerEnabled() const override;
  void EnableMonitorTimer() override;
  // The canvas's background, a colour value of the design (0x00BBGGRR or a
  // system colour).
  void SetCanvasColor(uint32_t color);
  // Shows or hides the view's frame in the main window.
  void SetFrameVisible(bool visible);

  // ---- NetworkScanCaller: what the network scan reads of the view ----
  QList<PlacedStation> PlacedStations() const override;
  void SetActiveIndex(int16_t pictureIndex) override { ActiveIndex = pictureIndex; }
  QString ModuleListGsdFile() const override;
  QStringList ModuleListNames() const override;
  uint8_t ScanStartedMaster() const override { return TrellanInitiatedMaster; }
  void SetScanStartedMaster(uint8_t value) override { TrellanInitiatedMaster = value; }
  // The adopted stations of a network scan, added as the user would add them
  // from the catalog, with their modules. Always 1.
  int32_t CreateBusConfiguration(const QStringList& TextArray, int16_t NumberOfStrings) override;

  // ---- ProjectBusView: the number of slave stations placed on this view ----
  int16_t NumberOfSlaves() const override { return numberOfSlaves_; }
  void SetNumberOfSlaves(int16_t value) { numberOfSlaves_ = value; }
  void SetNumberOfMaster(uint8_t value) override { NumberOfMaster = value; }

  // ---- MdiMenuProvider, LanguageMenuHost ----
  QList<QMenu*> MdiMenus() const override { return menus_; }
  QAction* LanguageMenuEntry(int n) override;
  bool FillMenu(const QString& language) override;
  bool TakesLanguageSwitch() const override { return IsSetUp(); }
  void LanguageTextsRenewed() override;

  // ---- Public methods ----
  void SetMasterAddress(int32_t NewAddress) { MasterBusAddr = NewAddress; }
  void ArrangeIcons(int16_t StartIndex = 2);
  void ArrangeScrollBars();
  void MoveInnerProfibusFrameToSlave(int32_t index);
  // Each time the view becomes the active child window.
  void Form_Activate();
  // The close request: true when the window may unload.
  bool Form_QueryUnload();
  void Form_Unload();
  // File > Close: the save question; false when it was cancelled.
  bool MenuFileClose_Click();

  // ---- Station pictures and bus lines ----
  // Loads the picture and the line of a picture index (a new NodeGlyph in the
  // canvas and an empty, hidden line).
  NodeGlyph* LoadStation(int index);
  // Unloads the picture and the line of a picture index and frees the index
  // (it is never given again). The picture goes once the event that may be
  // running on it has returned.
  void UnloadStation(int index);
  // True when 1 <= index <= PicIndex and the index is in use.
  bool PictureInUse(int index) const;
  StationPicture* Picture(int index);
  const StationPicture* Picture(int index) const;
  BusLine* ProfibusLine(int index);
  NodeGlyph* NodeGlyphAt(int index) const;
  // Gives a loaded picture its title and picture file, its record and tool
  // tip, the grey frame and a background colour.
  void DressStation(int index, const QString& title, const QString& pictureFile, const StationTag& tag,
                    const QString& toolTip, uint32_t backColor);
  // The master's bus line, from the master picture (placed at X, Y) to the
  // right: shown, tagged, and the line that slaves hang from (LineX1 to LineY2).
  BusLine* LayMasterBusLine(int index, float X, float Y, int32_t address);
  // A slave's drop line: shown, hanging from the bus line at x and tagged.
  BusLine* LayDropLine(int index, double x, int32_t address);
  // ---- Station selection ----
  // Makes a picture the selected station: its colour, the engine's current
  // slave, and the station list or the slave's module list with its name and
  // catalog path below the graphic.
  void ActiveNodeGlyph(int16_t Index);
  // A picture got the focus: selects it unless it was the last one selected,
  // gives the previous one its normal colour back and the keyboard to the
  // canvas (or to the station list while the user works there).
  void NodeGlyph_GotFocus(int16_t Index);
  // A click on a picture (also the project loader's selection of the master).
  void NodeGlyph_Click(int index);
  // A double click opens the properties of the station selected last, from
  // the double-click timer once the picture's own event has returned.
  void NodeGlyph_DblClick(int index);
  void Timer_DblClick_Timer();
  // The properties of the station on picture OldIndex: its dialog offline,
  // its monitor while this view is in monitor mode.
  void MenuProfibusObjectProperty_Click();
  // The Profibus menu opens: Object Property and New master system are
  // enabled where they have something to open.
  void MenuProfibus_Click();
  // A further master system with the first free number, in a new view.
  void MenuProfibusNewMaster_Click();

  // ---- Keys, mouse and dragging on the bus graphic ----
  // Where the next pasted station picture goes (twips of the canvas).
  double PastePosX = 0;
  float PastePosY = 0;
  // Where, inside the picture, the left button last went down on a station
  // picture (twips); 0 when no move is to follow.
  double GlyphMouseDownX = 0;
  float GlyphMouseDownY = 0;
  // Key codes are virtual-key codes, Shift the modifier value (Shift 1, Ctrl
  // 2, Alt 4) compared as a whole; Button 1 left, 2 right.
  void InnerProfibusFrame_KeyDown(int16_t KeyCode, int16_t Shift);
  void InnerProfibusFrame_KeyUp(int16_t KeyCode, int16_t Shift);
  void NodeGlyph_KeyUp(int16_t Index, int16_t KeyCode, int16_t Shift);
  void NodeGlyph_MouseDown(int16_t Index, int16_t Button, int16_t Shift, float X, float Y);
  // Moves the picture by the distance the left button was dragged, makes a
  // slave the current slave, selects the station and, for the right button,
  // opens the station popup.
  void NodeGlyph_MouseUp(int16_t Index, int16_t Button, int16_t Shift, float X, float Y);
  // The right click on the empty canvas: the popup with Paste when a station
  // is marked in some bus view.
  void InnerProfibusFrame_MouseUp(int16_t Button, int16_t Shift, float X, float Y);
  void NodeGlyph_OLEStartDrag(int16_t Index, QMimeData* Data, int* AllowedEffects);
  // The picture index of the next (Direction 0) or previous station in
  // address order: from the highest the next wraps to the lowest, from the
  // lowest the previous stays there. 0 when there is none.
  int16_t GetNextDeviceIndex(int16_t Direction = 0);
  // Shows the station popup at the pointer; tests replace it to look at the
  // items instead.
  std::function<void(QMenu*)> PopupShower;
  void ShowPicPopUp();

  // ---- Station popup commands ----
  void ProfibusPicPopUpObjectProperty_Click();
  void ProfibusPicPopUpOnlineProperty_Click();
  // Delete, Copy and Cut act on the station of picture ActiveIndex; other
  // windows (the station list) select the station first (NodeGlyph_GotFocus)
  // and then call them. Paste adds the station marked in any bus view at the
  // address of the selected slave (3 when the master is selected) or the
  // nearest free one, its picture at PastePosX/PastePosY. Delete, Cut and
  // Paste do nothing while monitor mode is on.
  void ProfibusPicPopUpDelete_Click();
  void ProfibusPicPopUpCopy_Click();
  void ProfibusPicPopUpCut_Click();
  void ProfibusPicPopUpPaste_Click();
  // The paste core for a given address (the station list's paste and drop):
  // 0 when the engine's clipboard slave was added to this master system and
  // its station built at PastePosX/PastePosY, 1 when not (the view is then
  // unchanged). The caller counts the slave in NumberOfSlaves first and takes
  // it back on 1; it also cleans up a cut source.
  int16_t CopySlaveToBusView(int16_t Address);
  void ProfibusPicOpenGSDWithViewer_Click();
  void ProfibusPicPopUpScanNetwork_Click();
  void ProfibusPicPopUpOpenTVOnDevice_Click();

  // ---- Adding stations from the device catalog ----
  // A catalog text ("Master@file@...", "Device@file@...@name") handed over by
  // the catalog's keys and popup: placed at the start of the bus line. A
  // BusAddress other than 1 is the address a network scan found.
  void GetDataFromTV(const QString& myTransferData, int16_t BusAddress = kChooseAddress);
  // The bus address of a hand-over that leaves the choice to the view: a
  // slave gets a free address near the selection, a master the address 1.
  static constexpr int16_t kChooseAddress = -1;
  // The most slaves this view's master system takes (one fewer below a
  // hot-standby master, whose partner holds an address).
  int16_t MaxSlaves = 125;
  // The canvas's answer to a drag over it: 1 (copy) for a catalog master
  // while the view has none and for a catalog device while it has one, else 0.
  int InnerProfibusFrame_OLEDragOver(const QString& data) const;
  // A drop of a catalog text on the canvas at X, Y (twips of the canvas).
  void InnerProfibusFrame_OLEDragDrop(const QString& data, float X, float Y);
  // Whether this view's master runs as hot-standby master (1) or not (0); the
  // address below such a master is kept free for its partner.
  int16_t HotStandbyActive = 0;

  // ---- The module list of the selected slave and its module catalog ----
  // Empties the module list and fills it with the slots of the slave at
  // `address`, made the engine's current slave.
  void GetData_SlaveModuleListView(int32_t address, const QString& gsdFileName);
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
  QMenu* ModuleLVPopUpMenu = nullptr;
  // Module rows count from 1; positions are twips of the list.
  void SlaveModuleListView_ItemClick(int row);
  void SlaveModuleListView_MouseDown(int16_t Button, int16_t Shift, float X, float Y);
  void SlaveModuleListView_MouseUp(int16_t Button, int16_t Shift, float X, float Y);
  void SlaveModuleListView_DblClick();
  void SlaveModuleListView_KeyDown(int16_t KeyCode, int16_t Shift);
  void SlaveModuleListView_KeyUp(int16_t KeyCode, int16_t Shift);
  void SlaveModuleListView_LostFocus();
  void SlaveModuleListView_OLEStartDrag(QMimeData* Data, int* AllowedEffects);
  int SlaveModuleListView_OLEDragOver(const QString& text, int offered, int16_t Shift, float X, float Y, bool leaving);
  void SlaveModuleListView_OLEDragDrop(const QString& text, int16_t Shift, float X, float Y);
  void ModuleLVPopUpMenuCopy_Click();
  void ModuleLVPopUpMenuCut_Click();
  void ModuleLVPopUpMenuPaste_Click();
  void ModuleLVPopUpMenuDelete_Click();
  void ModuleLVPopUpMenuModules_Click();
  void ModuleLVPopUpMenuObjectProperty_Click();
  void ModuleLVPopUpMenuOnlineProperty_Click();
  void ModulesLvAsTv_DblClick();
  void ModulesLvAsTv_GotFocus();
  void ModulesLvAsTv_ItemClick(int row);
  void ModulesLvAsTv_MouseDown(int16_t Button, int16_t Shift, float X, float Y);
  void ModulesLvAsTv_LostFocus();
  // Shows the module popup at the pointer (or hands it to PopupShower).
  void ShowModulePopUp();
  ModuleList& Modules() const { return *moduleList_; }

  // ---- Station list ----
  // The row the list's commands act on (the last row clicked, or the selected
  // row for the Enter, Delete and Ctrl keys); null until then.
  QTreeWidgetItem* MasterLVItem = nullptr;
  // The row marked by the list's Cut or Copy, or the row pasted into last;
  // a paste is offered only while it is set.
  QTreeWidgetItem* MasterLVCutCopyItem = nullptr;
  QMenu* MasterLVPopUpMenu = nullptr;
  // X and Y are twips of the list.
  void MasterListView_ItemClick(QTreeWidgetItem* Item);
  void MasterListView_DblClick();
  void MasterListView_KeyDown(int16_t KeyCode, int16_t Shift);
  void MasterListView_KeyUp(int16_t KeyCode, int16_t Shift);
  void MasterListView_MouseDown(int16_t Button, int16_t Shift, float X, float Y);
  void MasterListView_MouseUp(int16_t Button, int16_t Shift, float X, float Y);
  void MasterListView_OLEStartDrag(QMimeData* Data, int* AllowedEffects);
  // Effect: 0 none, 1 copy, 2 move; left as it is for a text the list does
  // not know.
  void MasterListView_OLEDragOver(const QMimeData& Data, int* Effect, int16_t Shift, float X, float Y);
  void MasterListView_OLEDragDrop(const QMimeData& Data, int16_t Shift, float X, float Y);
  void MasterLVPopUpMenuCopy_Click();
  void MasterLVPopUpMenuCut_Click();
  void MasterLVPopUpMenuPaste_Click();
  void MasterLVPopUpMenuDelete_Click();
  void MasterLVPopUpMenuObjectProperty_Click();
  void MasterLVPopUpMenuOnlineProperty_Click();
  // Scrolls a list in report form so that row `Row` (from 1) is the top row.
  void LvwScrollToRow(QAbstractItemView* ListView, int32_t Row = 1);
  // Shows the station list's popup at the pointer (PopupShower in tests).
  void ShowMasterLVPopUp();

  // ---- StationWindowView: what a station's or module's window reaches ----
  QWidget* ViewWindow() override { return this; }
  QTreeWidget* ModuleListWidget() override { return SlaveModuleListView; }
  void ShowSlaveProperties(const QString& gsdFile, int16_t address, int16_t index, bool changeable) override;

  // ---- CatalogBusView ----
  State CatalogState() const override;
  void CatalogSetNumberOfMaster(uint8_t value) override { NumberOfMaster = value; }
  QString CatalogStationRecord(int16_t pictureIndex) const override;
  void CatalogAddStation(const QString& transferText) override { GetDataFromTV(transferText); }
  QList<ModuleRow> CatalogModuleRows() const override;
  void CatalogClearModuleList() override;
  void CatalogFillModuleList(int32_t slaveAddress, const QString& gsdFileName) override;
  void CatalogShowModuleList() override;
  void CatalogScrollModuleRow(int row) override;
  QWidget* CatalogControl(Control control) const override;
  // Repaints the bus lines after their values changed.
  void UpdateLines();
  // Widens or heightens the canvas, with a margin, where a new station's
  // extent (in twips) goes beyond it.
  void GrowInnerFrame(double neededWidth, double neededHeight);

  // ---- Controls (geometry in twips) ----
  QWidget* ProfibusFrameWidget = nullptr;
  BusCanvas* InnerProfibusFrameWidget = nullptr;
  TwipsBox ProfibusFrame, InnerProfibusFrame, Splitbar1, picListViewCollection, HScroll1Box, VScroll1Box, Text1Box,
      MasterListViewBox, SlaveModuleListViewBox, ModulesLvAsTvBox, ProgressBarMMBox, StatusBar1Box;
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
  // Where the design puts the selected slave's name and catalog path, and
  // the least room between a caption and the label beside it (twips).
  static constexpr int kSlaveNameLeft = 720;
  static constexpr int kSlaveNameWidth = 2370;
  static constexpr int kPathValueLeft = 4440;
  static constexpr int kPathValueWidth = 5775;
  static constexpr int kLabelGap = 105;
  QProgressBar* ProgressBarMM = nullptr;
  QStatusBar* StatusBar1 = nullptr;
  QTimer* Timer_DblClick = nullptr;
  QTimer* TimerMonitor = nullptr;

  // ---- Menus (their commands come with the bus view menus) ----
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

  // ---- State other Parts of the view read ----
  std::array<int32_t, 513> StationDiagState{};
  int16_t OpenChildCount = 0;
  bool SplitterMoved = false;
  float SplitterDelta = 0;
  bool HScrollPending = true;
  bool VScrollPending = true;
  bool ScrollCornerPlaced = false;

  // The design's inner area, 11025 x 8910 twips: the size a new view opens with.
  QSize sizeHint() const override;

  // The window's inner size and outer height in twips.
  int ScaleWidth() const;
  int ScaleHeight() const;
  int OuterWidth() const;
  int OuterHeight() const;

  // ---- Handlers ----
  void Form_Resize();
  void Splitbar1_MouseDown(int Button, float Y);
  void Splitbar1_MouseUp(int Button, float Y);
  void HScroll1_Change();
  void VScroll1_Change();
  void ProfibusPicPopUpArrangeIcons_Click();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Form_Load();
  void BuildControls();
  void BuildBusFrame();
  void BuildListPanel();
  void BuildStatusParts();
  void BuildMenus();
  void BuildFileMenu();
  void BuildViewAndProfibusMenus();
  void BuildTargetSystemMenu();
  void BuildOptionMenu();
  void BuildLists();
  // The opening's steps.
  void LoadViewOptions();
  void ResetFreshViewState();
  // The bus frame, splitter, canvas and scroll bars in a window of W x H twips.
  void PlaceBusFrame(int W, int H);
  void PlaceListPanel();
  // Commands that need a project, a master or slaves start disabled.
  void DisableProjectCommands();
  void LeaveMonitorMode();
  // The dispatcher of every catalog text: adds the master or a slave at a
  // free address near the selection, then brings menus, toolbar, layout and
  // the status word up to date.
  void SetDragedDevicesToInnerProfibusFrame(const QString& Data, float X, float Y, int16_t BusAddress);
  // The master's steps; false when the master was refused.
  bool AddMasterStation(const QString& gsdFile, float X, float Y, int16_t BusAddress);
  // One catalog device as slave at `address`; every refusal lowers the slave
  // count that the caller raised.
  void AddSlaveToBusView(int32_t address, const QString& gsdFile, const QString& slaveName, float x, float y);
  // The address a new slave gets: the first free one from the selected
  // station upward, else downward, else 0. Nullopt when the engine's address
  // list cannot be read (the user has been told).
  std::optional<int16_t> FreeSlaveAddress();
  // Every picture in use but the one at `index` gets the normal colour.
  void ShowOthersUnselected(int index);
  // The Target System commands and download/monitor buttons for whether the
  // view holds a master and slaves.
  void UpdateTargetSystemCommands();

  int32_t pbNo_ = 0;
  int16_t numberOfSlaves_ = 0;
  QString strBusView_;
  QString strMaster_;
  QString strSlave_;
  QList<QMenu*> menus_;
  std::map<int, StationPicture> pictures_;
  std::map<int, BusLine> lines_;
  bool activationHooked_ = false;
  bool inResize_ = false;
  bool unloaded_ = false;
  // True while the double-click's command runs: a tick of the timer meanwhile
  // (from the command's modal dialog) must not run it again.
  bool inDblClickCommand_ = false;

  // The collaborators that own the window's concerns.
  friend class ModuleList;
  friend class ModuleListEvents;
  friend class ModuleListDrag;
  friend class ModuleCatalogList;
  friend class ModulePopup;
  friend class MonitorMode;
  friend class OnlineCommands;
  friend class StationPlacing;
  friend class MasterStationPlacing;
  friend class SlaveStationPlacing;
  friend class StationSelection;
  friend class StationArrangement;
  friend class BusViewLayout;
  friend class BusViewClosing;
  friend class BusGraphicInput;
  friend class StationMoving;
  friend class StationPopup;
  friend class ProfibusMenu;
  friend class StationClipboard;
  friend class ScanConfiguration;
  friend class StationList;
  friend class StationListDrag;
  friend class SlaveDialogLink;
  std::unique_ptr<ModuleList> moduleList_;
  std::unique_ptr<ModuleListEvents> moduleEvents_;
  std::unique_ptr<ModuleListDrag> moduleDrag_;
  std::unique_ptr<ModuleCatalogList> moduleCatalog_;
  std::unique_ptr<ModulePopup> modulePopup_;
  std::unique_ptr<MonitorMode> monitor_;
  std::unique_ptr<OnlineCommands> online_;
  std::unique_ptr<StationPlacing> placing_;
  std::unique_ptr<MasterStationPlacing> masterPlacing_;
  std::unique_ptr<SlaveStationPlacing> slavePlacing_;
  std::unique_ptr<StationSelection> selection_;
  std::unique_ptr<StationArrangement> arrangement_;
  std::unique_ptr<BusViewLayout> layout_;
  std::unique_ptr<BusViewClosing> closing_;
  std::unique_ptr<SlaveDialogLink> slaveDialog_;
  std::unique_ptr<BusGraphicInput> input_;
  std::unique_ptr<StationMoving> moving_;
  std::unique_ptr<StationPopup> popup_;
  std::unique_ptr<ProfibusMenu> profibusMenu_;
  std::unique_ptr<StationClipboard> clipboard_;
  std::unique_ptr<ScanConfiguration> scanConfiguration_;
  std::unique_ptr<StationList> stationList_;
  std::unique_ptr<StationListDrag> stationListDrag_;
};

// Makes new bus views for the main window's File > New (main.cpp installs it).
void InstallBusView();
// Adds a view to the main window's MDI area; returns the view's frame.
QWidget* AddBusViewToMainWindow(TreLLAN& main, BusViewForm* view);
