// The bus view: the child window of one master system. It shows the master
// and slave stations as station pictures on a scrolling canvas joined by bus
// lines, and below a splitter the station list, the module list of the
// selected slave and the module catalog of that slave's GSD file.
//
// The window's widgets and state are gathered in BusViewParts, which it hands
// with its operations (BusViewHost) to the collaborators that own its
// concerns; the collaborators never hold the window itself.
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

#include "busview/BusViewHost.h"
#include "busview/BusViewParts.h"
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
struct StationTypeTexts;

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
class StationMarks;
class StationReplacing;

class BusViewForm : public QWidget,
                    public BusViewWindow,
                    public ProjectBusView,
                    public MdiMenuProvider,
                    public LanguageMenuHost,
                    public CatalogBusView,
                    public MonitorTimerOwner,
                    public NetworkScanCaller,
                    public StationWindowView,
                    private BusViewParts,
                    private BusViewHost {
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

  // ---- The tests' seam ----
  // The view's widgets and state, which only its collaborators reach
  // otherwise: tests set up and read a view through this one door.
  BusViewParts& PartsForTests() { return *this; }
  const BusViewParts& PartsForTests() const { return *this; }

  // ---- BusViewWindow ----
  QString StrBusView() const override { return strBusView; }
  void SetPBNo(int16_t Number) override { pbNo = Number; }
  int16_t PBNo() const override { return static_cast<int16_t>(pbNo); }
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
  void MenuTargetSystemScanNetwork_Click() override;
  // A tick of TimerMonitor: one monitor cycle while the view is online.
  void TimerMonitor_Timer();
  MonitorMode& Monitor() const override { return *monitor_; }
  // MonitorTimerOwner: the cycle runs again after a monitor window's edit,
  // but only while the view is online.
  bool MonitorTimerEnabled() const override;
  void EnableMonitorTimer() override;
  // The canvas's background, a colour value of the design (0x00BBGGRR or a
  // system colour).
  void SetCanvasColor(uint32_t color) override;
  // Shows or hides the view's frame in the main window.
  void SetFrameVisible(bool visible);

  // ---- NetworkScanCaller: what the network scan reads of the view ----
  QList<PlacedStation> PlacedStations() const override;
  // The name the station list shows at `address` (its readable beginning):
  // for the master its own name, where its picture's record keeps the
  // design's "Master". Empty for an empty row.
  QString ListedStationName(int32_t address) const;
  // The scan's mark goes through the selection like any other.
  void SetActiveIndex(int16_t pictureIndex) override;
  QString ModuleListGsdFile() const override;
  QStringList ModuleListNames() const override;
  uint8_t ScanStartedMaster() const override { return TrellanInitiatedMaster; }
  void SetScanStartedMaster(uint8_t value) override { TrellanInitiatedMaster = value; }
  // The adopted stations of a network scan, added as the user would add them
  // from the catalog, with their modules: 1; 0 when one was refused and none
  // was adopted (ScanConfiguration).
  int32_t CreateBusConfiguration(const QStringList& TextArray, int16_t NumberOfStrings) override;

  // ---- ProjectBusView: the number of slave stations placed on this view ----
  int16_t NumberOfSlaves() const override { return numberOfSlaves; }
  void SetNumberOfSlaves(int16_t value) { numberOfSlaves = value; }
  void SetNumberOfMaster(uint8_t value) override { NumberOfMaster = value; }

  // ---- MdiMenuProvider, LanguageMenuHost ----
  QList<QMenu*> MdiMenus() const override { return menus_; }
  QAction* LanguageMenuEntry(int n) override;
  bool FillMenu(const QString& language) override;
  bool TakesLanguageSwitch() const override { return IsSetUp(); }
  void LanguageTextsRenewed() override;

  // ---- Public methods ----
  void SetMasterAddress(int32_t NewAddress) override { MasterBusAddr = NewAddress; }
  void ArrangeIcons(int16_t StartIndex = 2) override;
  void ArrangeScrollBars() override;
  void MoveInnerProfibusFrameToSlave(int32_t index) override;
  // A new view filled with master system n of a loaded project (its master
  // at `masterAddress`); false when the engine failed fatally.
  bool FillFromMasterSystem(TreLLAN& main, int16_t n, int32_t masterAddress, const NameAndFile& master,
                            const StationTypeTexts& typeTexts);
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
  NodeGlyph* LoadStation(int index) override;
  // Unloads the picture and the line of a picture index and frees the index
  // (it is never given to another station). The picture goes once the event that may be
  // running on it has returned.
  void UnloadStation(int index) override;
  // True when 1 <= index <= PicIndex and the index is in use.
  bool PictureInUse(int index) const override;
  StationPicture* Picture(int index) override;
  const StationPicture* Picture(int index) const override;
  BusLine* ProfibusLine(int index) override;
  NodeGlyph* NodeGlyphAt(int index) const override;
  // Gives a loaded picture its title and picture file, its record and tool
  // tip, the grey frame and a background colour.
  void DressStation(int index, const QString& title, const QString& pictureFile, const StationTag& tag,
                    const QString& name, uint32_t backColor) override;
  // The master's bus line, from the master picture (placed at X, Y) to the
  // right: shown, tagged, and the line that slaves hang from (LineX1 to LineY2).
  BusLine* LayMasterBusLine(int index, float X, float Y, int32_t address);
  // A slave's drop line: shown, hanging from the bus line at x and tagged.
  BusLine* LayDropLine(int index, double x, int32_t address);
  // Writes the station-list row of the station at `address` (a loaded
  // project's stations, a cut station's old row in its own view).
  void WriteStationRow(int32_t address, const QString& rowRecord, const QString& type, const QString& name,
                       const QString& vendor, const QString& comment);
  // ---- Station selection ----
  // The owner of the selected station: the only code that changes it, and
  // the one call that shows it everywhere.
  StationSelection& Selection() const override { return *selection_; }
  // The owner of the marks of the view's master system: the stations that
  // break a rule and are to be mended.
  StationMarks& Marks() const override { return *marks_; }
  // Makes a picture the selected station: its colour, the engine's current
  // slave, and the station list or the slave's module list with its name and
  // catalog path below the graphic.
  void ActiveNodeGlyph(int16_t Index) override;
  // A picture got the focus: selects it unless it was the last one selected,
  // gives the previous one its normal colour back and the keyboard to the
  // canvas (or to the station list while the user works there).
  void NodeGlyph_GotFocus(int16_t Index) override;
  // A click on a picture (also the project loader's selection of the master).
  void NodeGlyph_Click(int index) override;
  // A double click opens the properties of the station selected last, from
  // the double-click timer once the picture's own event has returned.
  void NodeGlyph_DblClick(int index);
  void Timer_DblClick_Timer();
  // The properties of the station on picture OldIndex: its dialog offline,
  // its monitor while this view is in monitor mode.
  void MenuProfibusObjectProperty_Click() override;
  // The Profibus menu opens: Object Property and New master system are
  // enabled where they have something to open.
  void MenuProfibus_Click();
  // A further master system with the first free number, in a new view.
  void MenuProfibusNewMaster_Click();

  // ---- Keys, mouse and dragging on the bus graphic ----
  // Key codes are virtual-key codes, Shift the modifier value (Shift 1, Ctrl
  // 2, Alt 4) compared as a whole; Button 1 left, 2 right.
  void InnerProfibusFrame_KeyDown(const KeyStroke& Key);
  void InnerProfibusFrame_KeyUp(const KeyStroke& Key) override;
  void NodeGlyph_KeyUp(int16_t Index, const KeyStroke& Key);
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
  int16_t GetNextDeviceIndex(int16_t Direction = 0) override;
  // Shows the station popup at the pointer; tests replace it to look at the
  // items instead.
  std::function<void(QMenu*)> PopupShower;
  void ShowPicPopUp() override;

  // ---- Station popup commands ----
  void ProfibusPicPopUpObjectProperty_Click() override;
  void ProfibusPicPopUpOnlineProperty_Click() override;
  // Delete, Copy and Cut act on the selected station; the station list acts
  // on a row's station (DeleteStation, the clipboard) and leaves the
  // selection where it is. Paste adds the station marked in any bus view at the
  // address of the selected slave (3 when the master is selected) or the
  // nearest free one, its picture at PastePosX/PastePosY. Delete, Cut and
  // Paste do nothing while monitor mode is on.
  void ProfibusPicPopUpDelete_Click() override;
  void ProfibusPicPopUpCopy_Click() override;
  void ProfibusPicPopUpCut_Click() override;
  void ProfibusPicPopUpPaste_Click() override;
  void DeleteStation(int16_t index) override;
  // The paste core for a given address (the station list's paste and drop):
  // 0 when the engine's clipboard slave was added to this master system and
  // its station built at PastePosX/PastePosY, 1 when not (the view is then
  // unchanged). The caller counts the slave in NumberOfSlaves first and takes
  // it back on 1; it also cleans up a cut source.
  int16_t CopySlaveToBusView(int16_t Address) override;
  // The station cut or copied here, as the other views' paste reads it.
  StationClipboard& Clipboard() override { return *clipboard_; }
  void ProfibusPicOpenGSDWithViewer_Click();
  void ProfibusPicPopUpScanNetwork_Click();
  void ProfibusPicPopUpOpenTVOnDevice_Click();
  // Replaces the selected station, whose GSD file is not installed, by the
  // device selected in the catalog, or names the master module selected
  // there for a master that lacks its file (StationReplacing); offered only
  // for such a station.
  void ProfibusPicPopUpReplace_Click();

  // ---- Adding stations from the device catalog ----
  // A catalog text ("Master@file@...", "Device@file@...@name") handed over by
  // the catalog's keys and popup: placed at the start of the bus line. A
  // BusAddress other than 1 is the address a network scan found.
  void GetDataFromTV(const QString& myTransferData, int16_t BusAddress = kChooseAddress) override;
  // The bus address of a hand-over that leaves the choice to the view: a
  // slave gets an address free on the bus near the selection, a master the
  // first one free on the bus from 1.
  static constexpr int16_t kChooseAddress = -1;
  // The canvas's answer to a drag over it: 1 (copy) for a catalog master
  // while the view has none and for a catalog device while it has one, else 0.
  int InnerProfibusFrame_OLEDragOver(const QString& data) const;
  // A drop of a catalog text on the canvas at X, Y (twips of the canvas): a
  // device dropped on a station whose GSD file is not installed replaces it.
  void InnerProfibusFrame_OLEDragDrop(const QString& data, float X, float Y);

  // ---- The module list of the selected slave and its module catalog ----
  // Empties the module list and fills it with the slots of the slave at
  // `address`, made the engine's current slave.
  void GetData_SlaveModuleListView(int32_t address, const QString& gsdFileName) override;
  // Module rows count from 1; positions are twips of the list.
  void SlaveModuleListView_ItemClick(int row);
  void SlaveModuleListView_MouseDown(int16_t Button, int16_t Shift, float X, float Y);
  void SlaveModuleListView_MouseUp(int16_t Button, int16_t Shift, float X, float Y);
  void SlaveModuleListView_DblClick();
  void SlaveModuleListView_KeyDown(const KeyStroke& Key);
  void SlaveModuleListView_KeyUp(const KeyStroke& Key);
  void SlaveModuleListView_LostFocus();
  void SlaveModuleListView_OLEStartDrag(QMimeData* Data, int* AllowedEffects) override;
  int SlaveModuleListView_OLEDragOver(const QString& text, int offered, int16_t Shift, float X, float Y,
                                      bool leaving) override;
  void SlaveModuleListView_OLEDragDrop(const QString& text, int16_t Shift, float X, float Y) override;
  void ModuleLVPopUpMenuCopy_Click();
  void ModuleLVPopUpMenuCut_Click();
  void ModuleLVPopUpMenuPaste_Click();
  void ModuleLVPopUpMenuDelete_Click();
  void ModuleLVPopUpMenuModules_Click();
  void ModuleLVPopUpMenuObjectProperty_Click() override;
  void ModuleLVPopUpMenuOnlineProperty_Click();
  void ModulesLvAsTv_DblClick() override;
  void ModulesLvAsTv_GotFocus() override;
  void ModulesLvAsTv_ItemClick(int row) override;
  void ModulesLvAsTv_MouseDown(int16_t Button, int16_t Shift, float X, float Y) override;
  void ModulesLvAsTv_LostFocus() override;
  // Shows the module popup at the pointer (or hands it to PopupShower).
  void ShowModulePopUp() override;
  ModuleList& Modules() const override { return *moduleList_; }

  // ---- Station list ----
  // X and Y are twips of the list.
  void MasterListView_ItemClick(QTreeWidgetItem* Item) override;
  void MasterListView_DblClick() override;
  void MasterListView_KeyDown(const KeyStroke& Key) override;
  void MasterListView_KeyUp(const KeyStroke& Key) override;
  void MasterListView_MouseDown(int16_t Button, int16_t Shift, float X, float Y) override;
  void MasterListView_MouseUp(int16_t Button, int16_t Shift, float X, float Y) override;
  void MasterListView_OLEStartDrag(QMimeData* Data, int* AllowedEffects) override;
  // Effect: 0 none, 1 copy, 2 move; left as it is for a text the list does
  // not know.
  void MasterListView_OLEDragOver(const QMimeData& Data, int* Effect, int16_t Shift, float X, float Y) override;
  void MasterListView_OLEDragDrop(const QMimeData& Data, int16_t Shift, float X, float Y) override;
  void MasterLVPopUpMenuCopy_Click();
  void MasterLVPopUpMenuCut_Click();
  void MasterLVPopUpMenuPaste_Click();
  void MasterLVPopUpMenuDelete_Click();
  void MasterLVPopUpMenuObjectProperty_Click();
  void MasterLVPopUpMenuOnlineProperty_Click();
  // Scrolls a list in report form so that row `Row` (from 1) is the top row.
  void LvwScrollToRow(QAbstractItemView* ListView, int32_t Row = 1);
  // Shows the station list's popup at the pointer (PopupShower in tests).
  void ShowMasterLVPopUp() override;

  // ---- StationWindowView: what a station's or module's window reaches ----
  QWidget* ViewWindow() override { return this; }
  QTreeWidget* ModuleListWidget() override { return SlaveModuleListView; }
  void ShowModulesAgain() override;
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
  void CatalogGsdInstalled(const QString& gsdFileName) override;
  void CatalogChanged() override;
  QWidget* CatalogControl(Control control) const override;
  // Repaints the bus lines after their values changed.
  void UpdateLines() override;
  // Widens or heightens the canvas, with a margin, where a new station's
  // extent (in twips) goes beyond it.
  void GrowInnerFrame(double neededWidth, double neededHeight) override;

  // ---- Controls ----
  // Where the design puts the selected slave's name and catalog path, and
  // the least room between a caption and the label beside it (twips).
  static constexpr int kSlaveNameLeft = 720;
  static constexpr int kSlaveNameWidth = 2370;
  static constexpr int kPathCaptionLeft = 3240;
  static constexpr int kPathValueLeft = 4440;
  static constexpr int kPathValueWidth = 5775;
  static constexpr int kLabelGap = 105;
  // The design's inner area, 11025 x 8910 twips: the size a new view opens with.
  QSize sizeHint() const override;

  // The window's inner size and outer height in twips.
  int ScaleWidth() const override;
  int ScaleHeight() const override;
  int OuterWidth() const;
  int OuterHeight() const override;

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
  bool focusNextPrevChild(bool next) override;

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
  void LeaveMonitorMode() override;
  // The dispatcher of every catalog text: adds the master or a slave at a
  // free address near the selection, then brings menus, toolbar, layout and
  // the status word up to date.
  void SetDragedDevicesToInnerProfibusFrame(const QString& Data, float X, float Y, int16_t BusAddress) override;
  // The master's steps; false when the master was refused.
  bool AddMasterStation(const QString& gsdFile, float X, float Y, int16_t BusAddress) override;
  // One catalog device as slave at `address`; every refusal lowers the slave
  // count that the caller raised.
  void AddSlaveToBusView(int32_t address, const QString& gsdFile, const QString& slaveName, float x, float y) override;
  // The address a new slave gets: the first one free on the bus from the
  // selected station upward, else downward. Nullopt when there is none or the
  // engine's address list cannot be read (the user has been told).
  std::optional<int16_t> FreeSlaveAddress();
  // Every picture in use but the one at `index` gets the normal colour.
  void ShowOthersUnselected(int index) override;
  // The Target System commands and download/monitor buttons for whether the
  // view holds a master and slaves.
  void UpdateTargetSystemCommands() override;

  QList<QMenu*> menus_;
  std::map<int, StationPicture> pictures_;
  std::map<int, BusLine> lines_;
  bool activationHooked_ = false;

  // ---- BusViewHost: what the collaborators reach of the window ----
  BusViewHost& AsHost() { return *this; }
  BusViewParts& AsParts() { return *this; }
  QWidget& Window() override { return *this; }
  ModulePopup& ModuleMenu() override { return *modulePopup_; }
  SlaveDialogLink& SlaveDialog() override { return *slaveDialog_; }
  ProfibusMenu& Profibus() override { return *profibusMenu_; }
  StationMoving& Moving() override { return *moving_; }
  StationWindowView& StationWindowsView() override { return *this; }
  NetworkScanCaller& ScanCaller() override { return *this; }
  // Tools > GSD viewer, for the station popup's entry.
  void MenuToolsGSDViewer_Click() override;

  // The collaborators that own the window's concerns.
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
  std::unique_ptr<StationMarks> marks_;
  std::unique_ptr<StationReplacing> replacing_;
};

// Makes new bus views for the main window's File > New (main.cpp installs it).
void InstallBusView();
// Adds a view to the main window's MDI area; returns the view's frame.
QWidget* AddBusViewToMainWindow(TreLLAN& main, BusViewForm* view);
