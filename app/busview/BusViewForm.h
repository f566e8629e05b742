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
#include <map>
#include <optional>

#include "busview/StationRecords.h"
#include "mainwindow/BusViewSeam.h"
#include "mainwindow/ProjectBusView.h"
#include "mainwindow/TreLLAN.h"
#include "services/Languages.h"

class NodeGlyph;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QScrollBar;
class QStatusBar;
class QTimer;
class QTreeWidget;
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

class BusViewForm : public QWidget,
                    public BusViewWindow,
                    public ProjectBusView,
                    public MdiMenuProvider,
                    public LanguageMenuHost {
  Q_OBJECT

 public:
  static constexpr int kPictureWidth = 1280;
  static constexpr int kPictureHeight = 1130;
  static constexpr int kStationRows = 126;
  // The caption a view has until its creator names it.
  static QString InitialCaption() { return QString(15, QLatin1Char(' ')); }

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

  // ---- ProjectBusView: the number of slave stations placed on this view ----
  int16_t NumberOfSlaves() const override { return numberOfSlaves_; }
  void SetNumberOfSlaves(int16_t value) { numberOfSlaves_ = value; }
  void SetNumberOfMaster(uint8_t value) override { NumberOfMaster = value; }

  // ---- MdiMenuProvider, LanguageMenuHost ----
  QList<QMenu*> MdiMenus() const override { return menus_; }
  QAction* LanguageMenuEntry(int n) override;
  bool FillMenu(const QString& language) override;
  bool TakesLanguageSwitch() const override { return IsSetUp(); }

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
  // True when 1 <= index <= PicIndex and the index is in use.
  bool PictureInUse(int index) const;
  StationPicture* Picture(int index);
  const StationPicture* Picture(int index) const;
  BusLine* ProfibusLine(int index);
  NodeGlyph* NodeGlyphAt(int index) const;
  // Selects the station of a picture (the station selection proper comes with
  // the bus graphic; here the selected index and, for a slave, the engine's
  // current slave are set).
  void NodeGlyph_Click(int index);
  // Repaints the bus lines after their values changed.
  void UpdateLines();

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
  QLabel* lblSlaveName = nullptr;
  QLabel* lblTVP = nullptr;
  QLabel* lblTVPValue = nullptr;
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
  void BuildMenus();
  void BuildLists();
  void LeaveMonitorMode();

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
};

// Makes new bus views for the main window's File > New (main.cpp installs it).
void InstallBusView();
// Adds a view to the main window's MDI area; returns the view's frame.
QWidget* AddBusViewToMainWindow(TreLLAN& main, BusViewForm* view);
