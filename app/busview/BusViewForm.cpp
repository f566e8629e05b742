/*
 * Builds one bus view window and ties together the helper objects that give it its behaviour. The
 * constructor makes the helpers, then controls and menus, and Form_Load brings a fresh view into
 * its starting state. The helpers share the view's state and reach one another through it as their
 * host, so Qt's signals and events enter here and are mostly passed on. Station pictures, bus
 * lines and the in-use string PicStrArray are kept under one station index. InstallBusView makes
 * the view known to the main window and the project workflow. Positions are held in twips and
 * become pixels when put on a widget.
 */
#include "busview/BusViewForm.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

#include "NodeGlyph.h"
#include "busview/BusCanvas.h"
#include "busview/BusGraphicInput.h"
#include "busview/BusViewClosing.h"
#include "busview/BusViewKeys.h"
#include "busview/BusViewLayout.h"
#include "busview/BusViewMenus.h"
#include "busview/LoadedProjectViews.h"
#include "busview/MasterStationPlacing.h"
#include "busview/ModuleCatalogList.h"
#include "busview/ModuleList.h"
#include "busview/ModuleListDrag.h"
#include "busview/ModuleListEvents.h"
#include "busview/ModulePopup.h"
#include "busview/MonitorMode.h"
#include "busview/OnlineCommands.h"
#include "busview/ProfibusMenu.h"
#include "busview/ScanConfiguration.h"
#include "busview/SlaveDialogLink.h"
#include "busview/SlaveStationPlacing.h"
#include "busview/StationArrangement.h"
#include "busview/StationClipboard.h"
#include "busview/StationEngine.h"
#include "busview/StationList.h"
#include "busview/StationListDrag.h"
#include "busview/StationListWidget.h"
#include "busview/StationMarks.h"
#include "busview/StationMoving.h"
#include "busview/StationPlacing.h"
#include "busview/StationPopup.h"
#include "busview/StationReplacing.h"
#include "busview/StationRows.h"
#include "busview/StationSelection.h"
#include "mainwindow/StationWindowSeam.h"
#include "online/MonitorModifyAddressesForMaster.h"
#include "online/MonitorModifyForSlave.h"
#include "project/OpenProject.h"
#include "project/ProjectLoading.h"
#include "project/ProjectWorkflow.h"
#include "services/AppGlobals.h"
#include "services/Conversions.h"
#include "services/CutText.h"
#include "services/ElidedLabel.h"
#include "services/ListViewHelpers.h"
#include "services/OutsideText.h"
#include "services/PbCore.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"
#include "services/WindowRegistry.h"

// ---------------------------------------------------------------- TwipsBox

void TwipsBox::Attach(QWidget* widget) {
  // The rectangle kept so far is applied to the new widget at once, so a box may be given its
  // place before or after it gets its widget.
  widget_ = widget;
  Set(left_, top_, width_, height_);
}

// Keeps the rectangle in twips and derives the pixel geometry from it on each call. Reading a
// position back therefore gives the twips that were set, not a value rounded to pixels and back.
void TwipsBox::Set(int left, int top, int width, int height) {
  left_ = left;
  top_ = top;
  // A window dragged very small can make a computed size negative; it is stored as 0, so Set(0, 0,
  // -30, 255) leaves a box 0 wide and 255 high.
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  if (widget_) widget_->setGeometry(TwipsToPixels(QRect(left_, top_, width_, height_)));
}

// Asks for the widget's own hidden flag and not for isVisible(), which is false as long as a
// parent is hidden. A box inside a view that is not shown yet thus still reports what was set for
// it. Without a widget the answer is false.
bool TwipsBox::Visible() const {
  return widget_ && !widget_->isHidden();
}

void TwipsBox::SetVisible(bool visible) {
  if (widget_) widget_->setVisible(visible);
}

// ---------------------------------------------------------------- helpers

namespace {

// The object name is the handle by which code without a pointer to the action finds it, so it must
// stay the same when a caption changes. The parent owns the action; the menu it is added to does
// not.
QAction* NamedAction(QObject* parent, const char* name, const QString& caption) {
  auto* action = new QAction(caption, parent);
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

// The menus of the bar and the station popup are made with a null parent. Qt then deletes none of
// them, and the destructor has to.
QMenu* NamedMenu(QWidget* parent, const char* name, const QString& caption) {
  auto* menu = new QMenu(caption, parent);
  menu->setObjectName(QString::fromLatin1(name));
  return menu;
}

// Narrows to single precision and writes at most seven significant digits without trailing zeros:
// 0.5 becomes "0.5" and one third becomes "0.3333333". The text always has a point as decimal
// sign, whatever the system's language.
QString SingleText(double value) {
  return QString::number(static_cast<float>(value), 'g', 7);
}

// The list views of the panel: report view, one row per item, no tree lines.
QTreeWidget* MakeList(QWidget* parent, const char* name, QTreeWidget* list = nullptr) {
  // A caller that needs a widget class of its own passes the list in, already created with its
  // parent; the parent argument is then not used.
  if (list == nullptr) list = new QTreeWidget(parent);
  list->setObjectName(QString::fromLatin1(name));
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  list->setAllColumnsShowFocus(true);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Names, comments and module designations come from project and GSD files,
  // and are often wider than their column.
  ShowReadableCells(list);
  // The station list and the module list share the panel with the catalog
  // tree beside it, each with a highlighted row.
  MarkFocusByHighlight(list);
  return list;
}

// The caption labels in front of the selected slave's name and catalog path
// take the width their text needs in this font: the design's widths were
// measured for a smaller one. The value label after a caption gives way to
// the right, as far as that needs, keeping the design's gap and its own right
// edge.
void FitCaptionLabel(QLabel* caption, QLabel* value, int valueLeftTwips) {
  // The caption is only ever widened here. After a switch to a language with a shorter word it
  // keeps the width it has.
  if (caption->sizeHint().width() > caption->width()) caption->resize(caption->sizeHint().width(), caption->height());
  const int left =
      std::max(TwipsToPixels(valueLeftTwips), caption->x() + caption->width() + TwipsToPixels(BusViewForm::kLabelGap));
  // The value label already starts where it should, so its geometry is left alone.
  if (left == value->x()) return;
  const int right = value->x() + value->width();
  // The left edge moves while the right edge stays. With the label at x 100 and 200 wide, the
  // right edge is 300; a new left edge of 130 leaves a width of 170. A caption reaching past the
  // right edge gives width 0, not a negative one.
  value->setGeometry(left, value->y(), std::max(right - left, 0), value->height());
}

// Empties the list and gives it new columns. The widths are in twips and are read by the caption's
// index, so there must be at least one width for each caption.
void SetColumns(QTreeWidget* list, const QStringList& captions, const QList<int>& widths) {
  list->clear();
  list->setColumnCount(static_cast<int>(captions.size()));
  list->setHeaderLabels(captions);
  for (int i = 0; i < captions.size(); ++i) list->setColumnWidth(i, TwipsToPixels(widths[i]));
}

}  // namespace

// ---------------------------------------------------------------- creation

BusViewForm::BusViewForm(QWidget* parent)
    : QWidget(parent),
      moduleList_(std::make_unique<ModuleList>(AsParts(), AsHost())),
      moduleEvents_(std::make_unique<ModuleListEvents>(AsParts(), AsHost())),
      moduleDrag_(std::make_unique<ModuleListDrag>(AsParts(), AsHost())),
      moduleCatalog_(std::make_unique<ModuleCatalogList>(AsParts(), AsHost())),
      modulePopup_(std::make_unique<ModulePopup>(AsParts(), AsHost())),
      monitor_(std::make_unique<MonitorMode>(AsParts(), AsHost())),
      online_(std::make_unique<OnlineCommands>(AsParts(), AsHost())),
      placing_(std::make_unique<StationPlacing>(AsParts(), AsHost())),
      masterPlacing_(std::make_unique<MasterStationPlacing>(AsParts(), AsHost())),
      slavePlacing_(std::make_unique<SlaveStationPlacing>(AsParts(), AsHost())),
      selection_(std::make_unique<StationSelection>(AsParts(), AsHost())),
      arrangement_(std::make_unique<StationArrangement>(AsParts(), AsHost())),
      layout_(std::make_unique<BusViewLayout>(AsParts(), AsHost())),
      closing_(std::make_unique<BusViewClosing>(AsParts(), AsHost())),
      slaveDialog_(std::make_unique<SlaveDialogLink>(AsParts(), AsHost())),
      input_(std::make_unique<BusGraphicInput>(AsParts(), AsHost())),
      moving_(std::make_unique<StationMoving>(AsParts(), AsHost())),
      popup_(std::make_unique<StationPopup>(AsParts(), AsHost())),
      profibusMenu_(std::make_unique<ProfibusMenu>(AsParts(), AsHost())),
      clipboard_(std::make_unique<StationClipboard>(AsParts(), AsHost())),
      scanConfiguration_(std::make_unique<ScanConfiguration>(AsParts(), AsHost())),
      stationList_(std::make_unique<StationList>(AsParts(), AsHost())),
      stationListDrag_(std::make_unique<StationListDrag>(AsParts(), AsHost())),
      marks_(std::make_unique<StationMarks>(AsParts(), AsHost())),
      replacing_(std::make_unique<StationReplacing>(AsParts(), AsHost())) {
  // The helpers in the initializer list received references to this view while none of its
  // controls existed. A helper's constructor may therefore store the references but must not touch
  // a widget or an action; those come with BuildControls and BuildMenus below.
  StationMarks::WatchEngineChanges();
  setObjectName(QStringLiteral("BusViewForm"));
  // An accepted close hides this widget but does not delete it. The object lives on, and the
  // unloaded flag set by Form_Unload lets a second close request through without asking again.
  setAttribute(Qt::WA_DeleteOnClose, false);
  // The design's inner area at opening: 11025 x 8910 twips.
  resize(TwipsToPixels(11025), TwipsToPixels(8910));
  setWindowTitle(InitialCaption());
  // From here on a walk over the open windows meets this view, although it is not set up yet. Such
  // walks have to test IsSetUp() first, as PasteOffered does before it looks at the clipboard.
  WindowRegistry::Instance().Add(this);
  // Controls come first, then menus, then Form_Load, which places the boxes and sets the check
  // marks and enabled states of actions made by the two calls.
  BuildControls();
  BuildMenus();
  // Creation: the window is loaded at once; a view without its caption keeps
  // out of sight.
  Form_Load();
  if (!IsSetUp()) hide();
  setWindowState(Qt::WindowNoState);
}

BusViewForm::~BusViewForm() {
  // Form_Unload has already taken a closed view out of the registry. A view deleted without being
  // closed is still listed, and the walks over the windows would find a dead pointer.
  WindowRegistry::Instance().Remove(this);
  // The canvas outlives the selection while the view is taken down.
  InnerProfibusFrameWidget->SetFocusHandler(nullptr);
  // The menus of the bar have no parent, so nobody else deletes them. The language menu is not in
  // the list because it belongs to MenuOption and goes with it; the station popup is not part of
  // the bar and is deleted on its own.
  qDeleteAll(menus_);
  delete ProfibusPicPopUp;
}

void BusViewForm::BuildControls() {
  BuildBusFrame();
  BuildListPanel();
  BuildStatusParts();
}

// The frame is the window through which the canvas is seen: canvas, scroll bars and corner box are
// all children of the frame, and scrolling shifts the canvas inside it. The sizes set here are the
// design's; PlaceBusFrame replaces most of them from the real window size.
void BusViewForm::BuildBusFrame() {
  ProfibusFrameWidget = new QWidget(this);
  ProfibusFrameWidget->setObjectName(QStringLiteral("ProfibusFrame"));
  ProfibusFrameWidget->setAutoFillBackground(true);
  ProfibusFrame.Attach(ProfibusFrameWidget);
  ProfibusFrame.Set(0, 0, 10935, 4095);

  // The canvas gets access to lines_ instead of a map of its own, so after a change to the lines a
  // repaint is enough. The return type must stay spelled out: without it the lambda would return a
  // copy of the map, not a reference to it.
  InnerProfibusFrameWidget =
      new BusCanvas(ProfibusFrameWidget, [this]() -> const std::map<int, BusLine>& { return lines_; });
  InnerProfibusFrame.Attach(InnerProfibusFrameWidget);
  InnerProfibusFrameWidget->SetDropHandlers(
      [this](const QString& data) { return InnerProfibusFrame_OLEDragOver(data); },
      [this](const QString& data, QPoint at) {
        // The drop point comes in canvas pixels, while station positions are calculated in twips,
        // so it is converted before it goes on.
        InnerProfibusFrame_OLEDragDrop(data, static_cast<float>(PixelsToTwips(at.x())),
                                       static_cast<float>(PixelsToTwips(at.y())));
      });
  InnerProfibusFrameWidget->SetInputHandlers([this](const KeyStroke& key) { InnerProfibusFrame_KeyDown(key); },
                                             [this](const KeyStroke& key) { InnerProfibusFrame_KeyUp(key); },
                                             [this](int button, int shift, float x, float y) {
                                               InnerProfibusFrame_MouseUp(static_cast<int16_t>(button),
                                                                          static_cast<int16_t>(shift), x, y);
                                             });
  // This handler uses selection_, which is destroyed before the canvas, a child widget deleted by
  // the QWidget base class. That is why the destructor takes the handler away first.
  InnerProfibusFrameWidget->SetFocusHandler([this] { selection_->CanvasFocusChanged(); });
  InnerProfibusFrame.Set(360, 240, 9375, 3255);

  HScroll1 = new QScrollBar(Qt::Horizontal, ProfibusFrameWidget);
  HScroll1->setObjectName(QStringLiteral("HScroll1"));
  HScroll1->setFocusPolicy(Qt::NoFocus);
  HScroll1Box.Attach(HScroll1);
  HScroll1Box.Set(0, 3840, 10695, 255);
  VScroll1 = new QScrollBar(Qt::Vertical, ProfibusFrameWidget);
  VScroll1->setObjectName(QStringLiteral("VScroll1"));
  VScroll1->setFocusPolicy(Qt::NoFocus);
  VScroll1Box.Attach(VScroll1);
  VScroll1Box.Set(10680, 0, 255, 3855);
  // A line edit serves as plain filler for the corner where the two scroll bars meet.
  // PlaceBusFrame removes its frame, disables it and clears it, so it takes no input.
  Text1 = new QLineEdit(ProfibusFrameWidget);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1Box.Attach(Text1);
  Text1Box.Set(10680, 3840, 255, 285);
  // Scrolling moves the canvas; the bars never keep the keyboard focus.
  connect(HScroll1, &QScrollBar::valueChanged, this, [this] { HScroll1_Change(); });
  connect(VScroll1, &QScrollBar::valueChanged, this, [this] { VScroll1_Change(); });
}

void BusViewForm::BuildListPanel() {
  auto* splitter = new QWidget(this);
  splitter->setObjectName(QStringLiteral("Splitbar1"));
  splitter->setCursor(Qt::SizeVerCursor);
  // The splitter is a bare widget without mouse handlers of its own. Its events reach the view
  // through eventFilter, which hands them to layout_.
  splitter->installEventFilter(this);
  Splitbar1.Attach(splitter);
  Splitbar1.Set(0, 4080, 10935, 135);

  auto* panel = new QWidget(this);
  panel->setObjectName(QStringLiteral("picListViewCollection"));
  picListViewCollection.Attach(panel);
  picListViewCollection.Set(0, 4200, 10935, 4500);

  // The station list needs its own widget class, so it is created here and MakeList only sets it
  // up like the others.
  MasterListView = MakeList(panel, "MasterListView", new StationListWidget(panel));
  MasterListViewBox.Attach(MasterListView);
  MasterListViewBox.Set(120, 405, 10695, 1455);
  SlaveModuleListView = MakeList(panel, "SlaveModuleListView");
  SlaveModuleListViewBox.Attach(SlaveModuleListView);
  SlaveModuleListViewBox.Set(120, 1920, 10695, 2415);
  // The module catalog opens over the whole window, not only the list area:
  // sized to a GSD file's modules it may need more room than the lists have.
  ModulesLvAsTv = MakeList(this, "ModulesLvAsTv");
  // The list is a sibling of the panel and created after it, so Qt stacks it above the panel and
  // it can cover the two lists.
  ModulesLvAsTv->setHeaderHidden(true);
  ModulesLvAsTvBox.Attach(ModulesLvAsTv);
  // Its coordinates count from the view and not from the panel: the panel's top at 4200 plus 2160
  // inside the panel gives 6360 twips.
  ModulesLvAsTvBox.Set(7200, 4200 + 2160, 2655, 1575);

  const auto label = [panel](const char* name, int l, int t, int w, int h, const QString& text) {
    auto* lbl = new QLabel(text, panel);
    lbl->setObjectName(QString::fromLatin1(name));
    lbl->setGeometry(LabelGeometry(lbl, QRect(l, t, w, h)));
    return lbl;
  };
  // The name and the path are no captions of ours: shown as plain text, and
  // what does not fit their room ends in an ellipsis, not in a cut letter.
  const auto valueLabel = [panel](const char* name, int l, int t, int w, int h, const QString& text) {
    auto* lbl = new ElidedLabel(text, panel);
    lbl->setObjectName(QString::fromLatin1(name));
    // By default a QLabel guesses from the text whether it is rich text. A station name read from
    // a file could look like it and would then be rendered instead of shown letter by letter.
    lbl->setTextFormat(Qt::PlainText);
    // A line of the font high: a name's underscores and descenders show.
    lbl->setGeometry(LabelGeometry(lbl, QRect(l, t, w, h)));
    return lbl;
  };
  // The texts given here are placeholders. FillMenu puts in the captions of the current language,
  // and ResetFreshViewState hides the four labels until a slave is to be shown.
  lblSlave = label("lblSlave", 120, 120, 495, 255, QStringLiteral("Slave:"));
  lblSlaveName = valueLabel("lblSlaveName", kSlaveNameLeft, 120, kSlaveNameWidth, 195, QStringLiteral("Slave Name"));
  lblTVP = label("lblTVP", kPathCaptionLeft, 120, 1095, 255, QString());
  lblTVPValue = valueLabel("lblTVPValue", kPathValueLeft, 120, kPathValueWidth, 255, QString());
}

// Creates the progress bar, the status bar and two timers. Setting an interval starts nothing:
// both timers stand still until something starts them.
void BusViewForm::BuildStatusParts() {
  ProgressBarMM = new QProgressBar(this);
  ProgressBarMM->setObjectName(QStringLiteral("ProgressBarMM"));
  ProgressBarMM->setTextVisible(false);
  ProgressBarMMBox.Attach(ProgressBarMM);
  ProgressBarMMBox.Set(120, 8760, 1155, 135);
  ProgressBarMM->hide();

  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
  StatusBar1->setSizeGripEnabled(false);
  StatusBar1Box.Attach(StatusBar1);
  StatusBar1Box.Set(0, 8715, 11025, 195);

  Timer_DblClick = new QTimer(this);
  Timer_DblClick->setObjectName(QStringLiteral("Timer_DblClick"));
  Timer_DblClick->setInterval(10);
  connect(Timer_DblClick, &QTimer::timeout, this, [this] { Timer_DblClick_Timer(); });
  TimerMonitor = new QTimer(this);
  TimerMonitor->setObjectName(QStringLiteral("TimerMonitor"));
  // Four ticks a second once the timer runs. EnableMonitorTimer starts it, and only while the view
  // is online.
  TimerMonitor->setInterval(250);
  connect(TimerMonitor, &QTimer::timeout, this, [this] { TimerMonitor_Timer(); });
}

void BusViewForm::BuildMenus() {
  // The menu bar that the main window shows while this view is active. The
  // commands behind the entries come with the bus view menus; here they exist
  // by name, so that the opening, the activation and the project workflow can
  // switch them.
  BuildFileMenu();
  BuildViewAndProfibusMenus();
  BuildTargetSystemMenu();
  BuildOptionMenu();
  MenuTools = NamedMenu(nullptr, "MenuTools", QStringLiteral("&Tools"));
  MenuToolsGSDViewer = NamedAction(this, "MenuToolsGSDViewer", QStringLiteral("GSD viewer"));
  MenuTools->addAction(MenuToolsGSDViewer);
  MenuWindows = NamedMenu(nullptr, "MenuWindows", QStringLiteral("&Window"));
  MenuHelp = NamedMenu(nullptr, "MenuHelp", QStringLiteral("&Help"));
  MenuHelp->addAction(NamedAction(this, "MenuHelpGettingStarted", QStringLiteral("&Getting started")));
  // This list is what the destructor deletes. A further menu made without a parent has to be added
  // here, or be deleted separately like the station popup.
  menus_ = {MenuFile, MenuView, MenuProfibus, MenuTargetSystem, MenuOption, MenuTools, MenuWindows, MenuHelp};

  // The station popup; its other commands come with the bus graphic.
  ProfibusPicPopUp = NamedMenu(nullptr, "ProfibusPicPopUp", QString());
  ProfibusPicPopUpArrangeIcons = NamedAction(this, "ProfibusPicPopUpArrangeIcons", QStringLiteral("Arrange icons"));
  connect(ProfibusPicPopUpArrangeIcons, &QAction::triggered, this, [this] { ProfibusPicPopUpArrangeIcons_Click(); });
  ProfibusPicPopUp->addAction(ProfibusPicPopUpArrangeIcons);
  modulePopup_->Build();
  moduleEvents_->Connect();
  stationList_->BuildPopup();
  // Connecting comes after building, because an action has to exist before its signal can be
  // connected.
  ConnectBusViewMenus(*this, *this);
  online_->Connect();
}

void BusViewForm::BuildFileMenu() {
  MenuFile = NamedMenu(nullptr, "MenuFile", QStringLiteral("&File"));
  MenuFile->addAction(NamedAction(this, "MenuFileNewProject", QStringLiteral("&New")));
  MenuFile->addAction(NamedAction(this, "MenuFileOpenProject", QStringLiteral("&Open...")));
  MenuFile->addAction(NamedAction(this, "MenuFileClose", QStringLiteral("&Close")));
  MenuFile->addAction(NamedAction(this, "MenuFileSave", QStringLiteral("&Save")));
  MenuFile->addAction(NamedAction(this, "MenuFileSaveAs", QStringLiteral("Save &as...")));
  MenuFile->addAction(NamedAction(this, "MenuFileOpenNewGSDPath", QStringLiteral("Open GSD folder...")));
  MenuFile->addAction(NamedAction(this, "MenuFilePrint", QStringLiteral("&Print...")));
  MenuFile->addAction(NamedAction(this, "MenuFilePrintPreview", QStringLiteral("Print pre&view")));
  QAction* line3 = MenuFile->addSeparator();
  line3->setObjectName(QStringLiteral("MenuFileLine3"));
  for (int n = 1; n <= 4; ++n) {
    // The number is part of the object name, so the name is set in a second step:
    // MenuFileLastFile1 to MenuFileLastFile4. The entries are empty and hidden at first; Form_Load
    // calls RefreshRecentFileMenu for them later.
    QAction* entry = NamedAction(this, "", QString());
    entry->setObjectName(QStringLiteral("MenuFileLastFile%1").arg(n));
    entry->setVisible(false);
    MenuFile->addAction(entry);
  }
  QAction* line4 = MenuFile->addSeparator();
  line4->setObjectName(QStringLiteral("MenuFileLine4"));
  MenuFile->addAction(NamedAction(this, "MenuFileExit", QStringLiteral("E&xit")));
}

// The three view entries are check marks for flags that the main window holds. LoadViewOptions
// sets them at opening and Form_Activate sets them again, since another view may have been used to
// change the flags in between.
void BusViewForm::BuildViewAndProfibusMenus() {
  MenuView = NamedMenu(nullptr, "MenuView", QStringLiteral("&View"));
  MenuViewToolbar = NamedAction(this, "MenuViewToolbar", QStringLiteral("&Toolbar"));
  MenuViewStatusbar = NamedAction(this, "MenuViewStatusbar", QStringLiteral("&Status bar"));
  MenuViewDeviceCatalog = NamedAction(this, "MenuViewDeviceCatalog", QStringLiteral("&Device catalog"));
  for (QAction* a : {MenuViewToolbar, MenuViewStatusbar, MenuViewDeviceCatalog}) {
    a->setCheckable(true);
    MenuView->addAction(a);
  }

  MenuProfibus = NamedMenu(nullptr, "MenuProfibus", QStringLiteral("P&rofibus"));
  MenuProfibus->addAction(NamedAction(this, "MenuProfibusNewMaster", QStringLiteral("New master system")));
  MenuProfibus->addSeparator()->setObjectName(QStringLiteral("MenuProfibusLine1"));
  MenuProfibus->addAction(NamedAction(this, "MenuProfibusObjectProperty", QStringLiteral("Properties...")));
  // The two overviews are kept as members because DisableProjectCommands switches them directly;
  // the other entries of this menu are reachable by object name.
  MenuProfibusGroupOverview = NamedAction(this, "MenuProfibusGroupOverview", QStringLiteral("Group overview..."));
  MenuProfibusDPRAddressOverview =
      NamedAction(this, "MenuProfibusDPRAddressOverview", QStringLiteral("Address overview..."));
  MenuProfibus->addAction(MenuProfibusGroupOverview);
  MenuProfibus->addAction(MenuProfibusDPRAddressOverview);
}

void BusViewForm::BuildTargetSystemMenu() {
  MenuTargetSystem = NamedMenu(nullptr, "MenuTargetSystem", QStringLiteral("&Online"));
  MenuTargetSystemDownloadConfiguration =
      NamedAction(this, "MenuTargetSystemDownloadConfiguration", QStringLiteral("Download configuration"));
  MenuTargetSystemMonitor = NamedAction(this, "MenuTargetSystemMonitor", QStringLiteral("Monitor mode"));
  MenuTargetSystemMonitor->setCheckable(true);
  MenuTargetSystemDriverSelection =
      NamedAction(this, "MenuTargetSystemDriverSelection", QStringLiteral("Interface selection..."));
  MenuTargetSystemScanNetwork = NamedAction(this, "MenuTargetSystemScanNetwork", QStringLiteral("Scan network..."));
  MenuTargetSystemSetSlaveAddr =
      NamedAction(this, "MenuTargetSystemSetSlaveAddr", QStringLiteral("Set slave address..."));
  MenuTargetSystemObjectPropertyOnline =
      NamedAction(this, "MenuTargetSystemObjectPropertyOnline", QStringLiteral("Online properties..."));
  MenuTargetSystem->addAction(MenuTargetSystemDownloadConfiguration);
  MenuTargetSystem->addAction(MenuTargetSystemMonitor);
  MenuTargetSystem->addAction(MenuTargetSystemDriverSelection);
  // The separator is kept as a member so that it can be shown or hidden together with the commands
  // it divides.
  MenuTargetSystemLine2 = MenuTargetSystem->addSeparator();
  MenuTargetSystemLine2->setObjectName(QStringLiteral("MenuTargetSystemLine2"));
  MenuTargetSystem->addAction(MenuTargetSystemScanNetwork);
  MenuTargetSystem->addAction(MenuTargetSystemSetSlaveAddr);
  MenuTargetSystem->addAction(MenuTargetSystemObjectPropertyOnline);
}

void BusViewForm::BuildOptionMenu() {
  MenuOption = NamedMenu(nullptr, "MenuOption", QStringLiteral("O&ptions"));
  MenuOptionLanguage = NamedMenu(MenuOption, "MenuOptionLanguage", QStringLiteral("&Language"));
  // A fixed number of entries is made in advance, without text and hidden; Form_Load has
  // SetLanguageToMenu deal with them.
  for (int n = 1; n <= kLanguageEntries; ++n) {
    QAction* entry = NamedAction(this, "", QString());
    entry->setObjectName(QStringLiteral("MenuOptionLanguage_%1").arg(n));
    entry->setCheckable(true);
    entry->setVisible(false);
    // n is captured by value, as the loop variable is gone by the time the user picks an entry.
    connect(entry, &QAction::triggered, this, [this, n] { SwitchLanguage(*this, n); });
    MenuOptionLanguage->addAction(entry);
    // The entries count from 1 and the array from 0: entry 1 lies in slot 0. LanguageMenuEntry
    // makes the same shift when it looks one up.
    MenuOptionLanguage_[static_cast<size_t>(n - 1)] = entry;
  }
  MenuOption->addMenu(MenuOptionLanguage);
  MenuOptionArrangeIconEverOn =
      NamedAction(this, "MenuOptionArrangeIconEverOn", QStringLiteral("Arrange icons always"));
  MenuOptionArrangeIconEverOn->setCheckable(true);
  MenuOption->addAction(MenuOptionArrangeIconEverOn);
}

// Gives both lists their columns and fills the station list with one row for each bus address,
// from 0 to kStationRows - 1. Row number and address are the same, and ListedStationName relies on
// it, so rows must not be removed, inserted or sorted; a station that goes away can only empty its
// row.
void BusViewForm::BuildLists() {
  SetColumns(SlaveModuleListView,
             {QStringLiteral("Slot"), QStringLiteral("Cfg-Data"), QStringLiteral("Order number/ Designation"),
              QStringLiteral("Input Address"), QStringLiteral("Output Address")},
             {1000, 2100, 3200, 1500, 1500});
  SetColumns(MasterListView,
             {QStringLiteral("Busaddress"), QStringLiteral("Type"), QStringLiteral("Name"), QStringLiteral("Vendor"),
              QStringLiteral("Comment")},
             {1000, 1500, 2100, 2100, 3400});
  FitLastColumnToList(SlaveModuleListView);
  FitLastColumnToList(MasterListView);
  QList<QTreeWidgetItem*> rows;
  rows.reserve(kStationRows);
  for (int address = 0; address < kStationRows; ++address)
    rows.append(new QTreeWidgetItem(QStringList{QString::number(address)}));
  // The rows are collected first and added in one call, so the list does not have to react to each
  // row separately.
  MasterListView->addTopLevelItems(rows);
  stationList_->Connect();
}

// ---------------------------------------------------------------- opening

void BusViewForm::Form_Load() {
  // The order of the steps matters: PlaceListPanel starts from the splitter that PlaceBusFrame has
  // placed, and FillMenu writes into column headers that only exist once PlaceListPanel has called
  // BuildLists. The main window may be missing, so each use of it is guarded.
  TreLLAN* main = TreLLAN::Instance();
  const int W = ScaleWidth();
  const int H = ScaleHeight();

  // 1. Hidden at the top left corner.
  hide();
  // The factory in InstallBusView creates the view without a parent. There is no frame then, the
  // cast gives null and the move is skipped.
  if (QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) frame->move(0, 0);

  LoadViewOptions();
  ResetFreshViewState();
  PlaceBusFrame(W, H);
  PlaceListPanel();

  // 15. Scroll bars, language and recent files.
  ArrangeScrollBars();
  SetLanguageToMenu(*this);
  // Replaces the English texts the menus and headers were built with. Run before BuildLists, its
  // header texts would be overwritten again by SetColumns.
  FillMenu(Globals().LanguageName);
  RefreshRecentFileMenu(this);
  if (main) RefreshRecentFileMenu(main);
  ChangeMenuOnline(false);
  // Runs last, so that the states it sets stand over whatever the calls above did to the same
  // commands.
  DisableProjectCommands();
}

void BusViewForm::LoadViewOptions() {
  TreLLAN* main = TreLLAN::Instance();
  // 2. No diagnosis state shown yet.
  StationDiagState.fill(0);
  // The whole array is zeroed first, then its first kStationRows entries are set to 3. The array
  // must have at least kStationRows entries, or this would write past its end.
  std::fill(StationDiagState.begin(), StationDiagState.begin() + kStationRows, 3);

  // 3. View options as the main window has them.
  for (QAction* a : {MenuViewToolbar, MenuViewStatusbar, MenuViewDeviceCatalog, MenuOptionArrangeIconEverOn})
    a->setChecked(true);
  // All four marks were set above, so the flags only need to clear them. Without a main window
  // everything stays switched on.
  if (main) {
    if (!main->Sel_Toolbar) MenuViewToolbar->setChecked(false);
    if (!main->Sel_Statusbar) MenuViewStatusbar->setChecked(false);
    if (!main->Sel_DeviceCatalog) MenuViewDeviceCatalog->setChecked(false);
    if (!main->Sel_ArrangeIcons) MenuOptionArrangeIconEverOn->setChecked(false);
  }

  // 4. Window icon.
  if (main) {
    if (const auto icon = Setting(QStringLiteral("BusViewIcon"))) setWindowIcon(QIcon(main->IconPath + *icon));
  }
  // For a widget without an icon of its own, Qt answers windowIcon() with one inherited from a
  // parent or the application. This icon is therefore used only where none of them has one.
  if (!Globals().BigIconHandle.isNull() && windowIcon().isNull()) setWindowIcon(Globals().BigIconHandle);
}

void BusViewForm::ResetFreshViewState() {
  // 5. State of a fresh view.
  NumberOfMaster = 0;
  numberOfSlaves = 0;
  CutNodeGlyph = false;
  CutPutBack = false;
  OldIndex = 0;
  IsOnlineFlag = false;
  // While this flag is set, the canvas runs no station command on a key. It has to start out
  // false, or the first key would be taken for one that came up during a command.
  KeyReentrant = false;
  SplitterMoved = false;
  HScrollPending = true;
  VScrollPending = true;
  ScrollCornerPlaced = false;
  // This flag belongs to the project and not to the view: opening any bus view ends the closing
  // state. While it is set, Form_QueryUnload lets a view go without a question.
  ProjectGlobals().ClosingProject = false;
  for (QLabel* l : std::initializer_list<QLabel*>{lblSlave, lblSlaveName, lblTVP, lblTVPValue}) l->hide();
}

void BusViewForm::PlaceBusFrame(int W, int H) {
  // 6. Bus frame: the upper half of the window, its proportions kept.
  ProfibusFrame.Set(ProfibusFrame.Left(), 0, W, H / 2);
  ProfibusFrameWidget->setBackgroundRole(QPalette::Button);
  // The shares below divide by both sizes, so a window without extent keeps its former tag.
  if (W > 0 && H > 0) {
    // Stores left, top, width and height as shares of the window, divided by slashes, so that the
    // proportions survive a change of size. With W 11025 and H 8910 the frame is 11025 wide and
    // 4455 high, which gives "0/0/1/0.5".
    ProfibusFrameTag = SingleText(double(ProfibusFrame.Left()) / W) + QLatin1Char('/') +
                       SingleText(double(ProfibusFrame.Top()) / H) + QLatin1Char('/') +
                       SingleText(double(ProfibusFrame.Width()) / W) + QLatin1Char('/') +
                       SingleText(double(ProfibusFrame.Height()) / H);
  }

  // 7. Splitter right below the frame.
  Splitbar1.Set(Splitbar1.Left(), ProfibusFrame.Top() + ProfibusFrame.Height(), Splitbar1.Width(), 50);
  // The splitter's share of the height, here from its top edge: 4455 of 8910 gives "0.5".
  if (H > 0) Splitbar1Tag = SingleText(double(Splitbar1.Top()) / H);

  // 8. Canvas as large as the frame.
  InnerProfibusFrame.Set(0, 0, ProfibusFrame.Width(), ProfibusFrame.Height());
  // The canvas is painted in the palette's Base colour, which is why SetCanvasColor changes that
  // role.
  InnerProfibusFrameWidget->setBackgroundRole(QPalette::Base);
  InnerProfibusFrameWidget->setAcceptDrops(true);
  InnerProfibusFrameWidget->show();

  // 9. Scroll bars and the corner box.
  HScroll1Box.SetHeight(255);
  VScroll1Box.SetWidth(255);
  Text1->setFrame(false);
  Text1->setEnabled(false);
  Text1->clear();
  Text1->setAutoFillBackground(true);
  Text1->setBackgroundRole(QPalette::Button);
  // As wide as the vertical bar and as high as the horizontal one, both 255 twips, so it fills the
  // corner exactly.
  Text1Box.Set(Text1Box.Left(), Text1Box.Top(), 255, 255);
  Text1->hide();
  // The canvas is a sibling of the bars and now as large as the whole frame. The bars and the
  // corner box have to lie above it, or it would cover them.
  HScroll1->raise();
  VScroll1->raise();
  Text1->raise();
}

// Needs the splitter's final position, so it must follow PlaceBusFrame. With the splitter at 4455
// and 50 high, the panel starts at 4505 twips.
void BusViewForm::PlaceListPanel() {
  // 11. List panel below the splitter.
  picListViewCollection.SetTop(Splitbar1.Top() + Splitbar1.Height());

  // 12.-14. The lists.
  BuildLists();
  // Both lists get the same place in the panel. They take turns there: the module list is hidden
  // below, and the station list is the one a fresh view starts with.
  SlaveModuleListViewBox.Move(80, 400);
  // The module list starts its drags itself, with the module's drag text.
  SlaveModuleListView->setDragEnabled(false);
  // Switching off Qt's own drag start does not affect dropping, so modules can still be dropped on
  // the list.
  SlaveModuleListView->setAcceptDrops(true);
  SlaveModuleListView->hide();
  MasterListViewBox.Move(80, 400);
  MasterListView->setDragEnabled(true);
  MasterListView->setAcceptDrops(true);
  ModulesLvAsTv->hide();
}

void BusViewForm::DisableProjectCommands() {
  // 16. Commands that need a project, a master or slaves start disabled.
  MenuProfibusGroupOverview->setEnabled(false);
  MenuProfibusDPRAddressOverview->setEnabled(false);
  // The overviews are allowed when the project already has a file. For a new project the path is
  // empty and they stay disabled.
  if (!TheOpenProject().Path().isEmpty()) {
    MenuProfibusGroupOverview->setEnabled(true);
    MenuProfibusDPRAddressOverview->setEnabled(true);
  }
  MenuTargetSystemDownloadConfiguration->setEnabled(false);
  MenuTargetSystemMonitor->setEnabled(false);
  MenuTargetSystemSetSlaveAddr->setEnabled(false);
  MenuTargetSystemObjectPropertyOnline->setEnabled(false);
  MenuTargetSystemDriverSelection->setVisible(true);
  MenuTargetSystemScanNetwork->setVisible(true);
  MenuTargetSystemLine2->setVisible(true);
  // The GSD viewer commands open the selected station's file: none is
  // selected yet.
  MenuToolsGSDViewer->setEnabled(false);
  EnableMenuItem(this, "ProfibusPicOpenGSDWithViewer", false);
}

// Brings the view up to date each time its frame becomes active. The view options are shared by
// all bus views through the main window, so the marks are read from there again. setChecked emits
// toggled but not triggered, so setting a mark does not count as the user choosing the command.
void BusViewForm::Form_Activate() {
  UpdateTargetSystemCommands();
  selection_->Reactivate();
  if (TreLLAN* main = TreLLAN::Instance()) {
    MenuViewToolbar->setChecked(main->Sel_Toolbar);
    MenuViewStatusbar->setChecked(main->Sel_Statusbar);
    MenuViewDeviceCatalog->setChecked(main->Sel_DeviceCatalog);
    MenuOptionArrangeIconEverOn->setChecked(main->Sel_ArrangeIcons);
  }
}

void BusViewForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Activation comes from the frame the main window puts the view in.
  if (activationHooked_) return;
  // A show without a frame leaves activationHooked_ false, and the next show tries again. With a
  // frame the connection is made once; a second one would run Form_Activate twice for each
  // activation.
  if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
    activationHooked_ = true;
    connect(frame, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
      // The signal also reports other changes, such as maximizing an active frame. Only the step
      // from not active to active counts.
      if (now.testFlag(Qt::WindowActive) && !before.testFlag(Qt::WindowActive)) Form_Activate();
    });
    // The area may have made the frame active before the view was shown
    // (a new project's only view): that activation counts as well.
    if (QMdiArea* area = frame->mdiArea(); area != nullptr && area->activeSubWindow() == frame) Form_Activate();
    // The design's smallest frame, unless the area the view sits in is
    // smaller still (a small screen, a large scale factor).
    QSize minimum = TwipsToPixels(QSize(8000, 2500));
    // boundedTo takes the smaller value for width and height separately: in an area wider than
    // 8000 twips but lower than 2500, only the height gives way.
    if (QMdiArea* area = frame->mdiArea()) minimum = minimum.boundedTo(area->viewport()->size());
    frame->setMinimumSize(minimum);
  }
}

void BusViewForm::mousePressEvent(QMouseEvent* event) {
  // A click on the window's own surface only repaints it.
  update();
  event->accept();
}

// The same size as the constructor's resize; the two numbers have to be changed together.
QSize BusViewForm::sizeHint() const {
  return TwipsToPixels(QSize(11025, 8910));
}

// The inner width in twips, worked out from the current pixel width on each call. OuterWidth
// measures the frame with its borders instead.
int BusViewForm::ScaleWidth() const {
  return PixelsToTwips(width());
}

int BusViewForm::ScaleHeight() const {
  return PixelsToTwips(height());
}

// Without a frame there is no border to count, and the result equals ScaleWidth.
int BusViewForm::OuterWidth() const {
  const QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
  return PixelsToTwips(frame ? frame->width() : width());
}

int BusViewForm::OuterHeight() const {
  const QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
  return PixelsToTwips(frame ? frame->height() : height());
}

// ---------------------------------------------------------------- captions

QAction* BusViewForm::LanguageMenuEntry(int n) {
  // n counts from 1: 1 gives slot 0, while 0 or anything above kLanguageEntries gives null, which
  // the caller has to expect.
  if (n < 1 || n > kLanguageEntries) return nullptr;
  return MenuOptionLanguage_[static_cast<size_t>(n - 1)];
}

// Puts the current language's texts on menus, column headers, labels and the words kept for
// station rows. A key the document lacks leaves the former text standing. Columns and labels are
// fitted after their texts are set, because their widths depend on them. The return value is false
// on every path and tells nothing.
bool BusViewForm::FillMenu(const QString& language) {
  // The texts come from the document loaded now, whatever language is named.
  (void)language;
  FillBusViewMenuCaptions(*this);
  const auto header = [](QTreeWidget* list, int column, const char* key) {
    if (const auto t = Lng(QString::fromLatin1(key))) list->headerItem()->setText(column, *t);
  };
  header(MasterListView, 0, "/Busaddress");
  header(MasterListView, 1, "/Type");
  header(MasterListView, 2, "/Name");
  header(MasterListView, 3, "/Vendor");
  header(MasterListView, 4, "/Comment");
  header(SlaveModuleListView, 0, "/Slot");
  header(SlaveModuleListView, 1, "/CfgData");
  header(SlaveModuleListView, 2, "/OrderNumber");
  header(SlaveModuleListView, 3, "/InputAddress");
  header(SlaveModuleListView, 4, "/OutputAddress");
  if (const auto t = Lng(QStringLiteral("/TreeViewPath"))) lblTVP->setText(*t);
  if (const auto t = Lng(QStringLiteral("/Slave"))) lblSlave->setText(*t + QLatin1Char(':'));
  FitColumnsToHeaderTexts(MasterListView);
  FitColumnsToHeaderTexts(SlaveModuleListView);
  FitCaptionLabel(lblSlave, lblSlaveName, kSlaveNameLeft);
  FitCaptionLabel(lblTVP, lblTVPValue, kPathValueLeft);
  selection_->FitSlaveLabels();
  // The former words are kept to see whether the language change touched them. If neither differs,
  // for instance because both keys are missing, the rows need no rewriting.
  const QString formerMaster = strMaster;
  const QString formerSlave = strSlave;
  if (const auto t = Lng(QStringLiteral("/Master"))) strMaster = *t;
  if (const auto t = Lng(QStringLiteral("/Slave"))) strSlave = *t;
  if (const auto t = Lng(QStringLiteral("/BusViewTitel"))) strBusView = *t;
  if (const auto t = Lng(QStringLiteral("/TrellanUntitled"))) StrTrellanUntitled = *t;
  // The kind cells of the station rows were written in the former language;
  // each row keeps its kind, so the cells follow a change of the kind texts.
  if (strMaster != formerMaster || strSlave != formerSlave) {
    for (int i = 0; i < MasterListView->topLevelItemCount(); ++i) {
      QTreeWidgetItem* row = MasterListView->topLevelItem(i);
      const RowKind kind = KindOfRow(row);
      // Rows of addresses without a station have an empty kind cell and must keep it. Column 1 is
      // the one headed Type.
      if (kind != RowKind::Free) row->setText(1, kind == RowKind::Master ? strMaster : strSlave);
    }
  }
  FillMainToolbarTips();
  return false;
}

void BusViewForm::LanguageTextsRenewed() {
  // The catalog path is made of the main window's catalog captions, which
  // the switch renews after this view's own.
  selection_->ShowSlaveLabelsAgain();
}

// ---------------------------------------------------------------- pictures

NodeGlyph* BusViewForm::LoadStation(int index) {
  // A picture that is already loaded is handed back as it is: connecting its signals again would
  // run each handler twice. Loading does not mark the number in PicStrArray, so PictureInUse stays
  // false until the caller has done that.
  StationPicture& picture = pictures_[index];
  if (picture.glyph) return picture.glyph;
  auto* glyph = new NodeGlyph(InnerProfibusFrameWidget);
  glyph->setObjectName(QStringLiteral("NodeGlyph%1").arg(index));
  picture.glyph = glyph;
  picture.box.Attach(glyph);
  picture.box.Set(480, 960, kPictureWidth, kPictureHeight);
  // The picture stays hidden at its starting place until the caller has dressed and placed it.
  glyph->hide();
  // A fresh line replaces whatever was kept under this index.
  lines_[index] = BusLine{};
  // This and the following connections all name the view as receiver. That is what lets
  // UnloadStation cut them with a single disconnect.
  connect(glyph, &NodeGlyph::Click, this, [this, index] { NodeGlyph_Click(index); });
  // The canvas is the graphic's keyboard stop (its keys act on the selected
  // station, Ctrl+D steps through them): a picture that Tab could reach
  // would hand the focus straight back to it, and Tab would never leave the
  // graphic. A picture takes the focus from a click.
  glyph->setFocusPolicy(Qt::ClickFocus);
  connect(glyph, &NodeGlyph::GotFocus, this,
          [this, index](Qt::FocusReason reason) { selection_->PictureTookFocus(static_cast<int16_t>(index), reason); });
  connect(glyph, &NodeGlyph::DblClick, this, [this, index] { NodeGlyph_DblClick(index); });
  const auto at = static_cast<int16_t>(index);
  // A key on the picture acts when it comes up, as its press decided: each
  // picture knows the keys that went down on it.
  auto keys = std::make_shared<PressedKeys>();
  // The two lambdas share one PressedKeys object through the shared pointer. It lives as long as
  // the connections and goes with them, so keys held on one picture never mix with those of
  // another.
  connect(glyph, &NodeGlyph::KeyPressed, this, [keys](const QKeyEvent& press) { keys->Press(press); });
  connect(glyph, &NodeGlyph::KeyReleased, this,
          [this, at, keys](const QKeyEvent& release) { NodeGlyph_KeyUp(at, keys->Release(release)); });
  connect(glyph, &NodeGlyph::MouseDown, this, [this, at](int button, int shift, float x, float y) {
    NodeGlyph_MouseDown(at, static_cast<int16_t>(button), static_cast<int16_t>(shift), x, y);
  });
  connect(glyph, &NodeGlyph::MouseUp, this, [this, at](int button, int shift, float x, float y) {
    NodeGlyph_MouseUp(at, static_cast<int16_t>(button), static_cast<int16_t>(shift), x, y);
  });
  connect(glyph, &NodeGlyph::OLEStartDrag, this,
          [this, at](QMimeData* data, int* allowed) { NodeGlyph_OLEStartDrag(at, data, allowed); });
  return glyph;
}

// Takes a station's picture, its line and its in-use mark away. Indexes count from 1, so 0 and
// below are ignored, and unloading a number without a picture does no harm.
void BusViewForm::UnloadStation(int index) {
  if (index <= 0) return;
  if (const auto found = pictures_.find(index); found != pictures_.end()) {
    if (found->second.glyph) {
      // What reaches the picture until it goes (the focus a closing popup
      // gives back to it) no longer speaks for a station.
      found->second.glyph->disconnect(this);
      found->second.glyph->hide();
      // The request can come from a key on this very picture, and then its signal is still
      // running. An immediate delete would pull the object away under it, so the deletion waits
      // for the event loop.
      found->second.glyph->deleteLater();
    }
    pictures_.erase(found);
  }
  lines_.erase(index);
  // The mark is cleared but the string keeps its length, so the other stations keep their numbers:
  // unloading 2 turns "1111" into "1011". Gaps are normal, and walks up to PicIndex have to ask
  // PictureInUse.
  if (index <= PicStrArray.size()) PicStrArray[index - 1] = QLatin1Char('0');
  InnerProfibusFrameWidget->update();
}

// Index n is read from position n - 1. With PicIndex 3 and PicStrArray "101", 1 and 3 are in use,
// 2 is not, and 0 and 4 fail the range tests before the string is read.
bool BusViewForm::PictureInUse(int index) const {
  return index >= 1 && index <= PicIndex && index <= PicStrArray.size() &&
         PicStrArray.at(index - 1) == QLatin1Char('1');
}

// Looks the picture up with find, so asking for an unknown index does not create an entry. An
// entry whose glyph is gone counts as no picture. The pointer must not be kept across
// UnloadStation, which erases the entry.
StationPicture* BusViewForm::Picture(int index) {
  const auto it = pictures_.find(index);
  return it == pictures_.end() || !it->second.glyph ? nullptr : &it->second;
}

const StationPicture* BusViewForm::Picture(int index) const {
  const auto it = pictures_.find(index);
  return it == pictures_.end() || !it->second.glyph ? nullptr : &it->second;
}

BusLine* BusViewForm::ProfibusLine(int index) {
  const auto it = lines_.find(index);
  return it == lines_.end() ? nullptr : &it->second;
}

NodeGlyph* BusViewForm::NodeGlyphAt(int index) const {
  const StationPicture* picture = Picture(index);
  return picture ? picture->glyph.data() : nullptr;
}

void BusViewForm::DressStation(int index, const QString& title, const QString& pictureFile, const StationTag& tag,
                               const QString& name, uint32_t backColor) {
  // LoadStation must have run for this index, as the picture is used without a further test. The
  // tag stored here is the station's identity for other code: drag text, PlacedStations and the
  // stepping from station to station read it.
  StationPicture* picture = Picture(index);
  NodeGlyph* glyph = picture->glyph;
  glyph->ShowProfibusPicture(title, pictureFile);
  picture->picturePath = pictureFile;
  picture->tag = tag;
  picture->SetToolTip(tag.address, name);
  glyph->BorderColor(kGreyFrame);
  glyph->setBackColor(backColor);
  marks_->ShowOnPicture(index);
}

void BusViewForm::UpdateLines() {
  InnerProfibusFrameWidget->update();
}

// Makes the canvas larger when a station needs room, never smaller. The margin is added only when
// it grows: with 11025 wide, a need of 12000 gives 13500, while a need of 11025 changes nothing.
// The scroll bars are not adjusted here.
void BusViewForm::GrowInnerFrame(double neededWidth, double neededHeight) {
  constexpr int kWidthMargin = 1500;
  constexpr int kHeightMargin = 500;
  TwipsBox& canvas = InnerProfibusFrame;
  if (neededWidth > canvas.Width()) canvas.SetWidth(static_cast<int>(neededWidth) + kWidthMargin);
  if (neededHeight > canvas.Height()) canvas.SetHeight(static_cast<int>(neededHeight) + kHeightMargin);
}

// ---------------------------------------------------------------- commands

void BusViewForm::ShowNewViewParts() {
  MasterListView->show();
  picListViewCollection.SetVisible(true);
  ProfibusFrame.SetVisible(true);
  InnerProfibusFrame.SetVisible(true);
  Splitbar1.SetVisible(true);
  StatusBar1->show();
  // The view hid itself as a placeholder; showing its frame alone would
  // leave an empty frame.
  show();
}

bool BusViewForm::focusNextPrevChild(bool next) {
  // Tab runs through the view's controls and past its last one (Backtab past
  // its first) on to the device catalog: Qt alone would keep it inside the
  // view, and the catalog could not be reached without the mouse.
  const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
  if (QWidget* stop = NextTabStopWithin(this, focusWidget(), next)) {
    stop->setFocus(reason);
    return true;
  }
  if (TreLLAN* main = TreLLAN::Instance();
      main != nullptr && main->GSDTreeView != nullptr && main->GSDTreeView->isVisible()) {
    main->GSDTreeView->setFocus(reason);
    return true;
  }
  // Reached when the view has no further stop and the device catalog is hidden or missing. Qt's
  // own order then decides.
  return QWidget::focusNextPrevChild(next);
}

void BusViewForm::HideModuleCatalog() {
  moduleCatalog_->PutAway();
}

void BusViewForm::MenuFilePrint_Click() {
  BusViewMenus::MenuFilePrint_Click(*this);
}

void BusViewForm::MenuFilePrintPreview_Click() {
  BusViewMenus::MenuFilePrintPreview_Click(*this);
}

void BusViewForm::MenuTargetSystemDownloadConfiguration_Click() {
  online_->MenuTargetSystemDownloadConfiguration_Click();
}

void BusViewForm::MenuTargetSystemScanNetwork_Click() {
  online_->MenuTargetSystemScanNetwork_Click();
}

void BusViewForm::TimerMonitor_Timer() {
  monitor_->TimerMonitor_Timer();
}

bool BusViewForm::MonitorTimerEnabled() const {
  return TimerMonitor->isActive();
}

void BusViewForm::EnableMonitorTimer() {
  // Starting a running timer would begin its interval anew, and frequent calls could keep it from
  // ever firing. A view that is offline does not start it.
  if (IsOnlineFlag && !TimerMonitor->isActive()) TimerMonitor->start();
}

void BusViewForm::SetCanvasColor(uint32_t color) {
  // Works on a copy of the canvas's own palette, so its other colours stay. Base is the role the
  // canvas uses as background, and Window is set alike so that both agree.
  QPalette palette = InnerProfibusFrameWidget->palette();
  palette.setColor(QPalette::Base, DesignColor(color));
  palette.setColor(QPalette::Window, DesignColor(color));
  InnerProfibusFrameWidget->setPalette(palette);
  InnerProfibusFrameWidget->setAutoFillBackground(true);
  InnerProfibusFrameWidget->update();
}

// Lists the stations in the order of their picture numbers, not of their bus addresses. Unused
// numbers and pictures without a tag are left out; the master is included like any other station.
QList<NetworkScanCaller::PlacedStation> BusViewForm::PlacedStations() const {
  QList<PlacedStation> stations;
  for (int j = 1; j <= PicIndex; ++j) {
    const StationPicture* picture = PictureInUse(j) ? Picture(j) : nullptr;
    if (picture != nullptr && picture->tag) stations.append({j, picture->tag->gsdFile, picture->tag->address});
  }
  return stations;
}

// The address serves directly as row number, as BuildLists made the rows. An address beyond the
// last row gives a null item and so an empty name; a negative one is caught before the list is
// asked.
QString BusViewForm::ListedStationName(int32_t address) const {
  const QTreeWidgetItem* row =
      MasterListView != nullptr && address >= 0 ? MasterListView->topLevelItem(address) : nullptr;
  return row != nullptr ? row->text(2) : QString();
}

int32_t BusViewForm::CreateBusConfiguration(const QStringList& TextArray, int16_t NumberOfStrings) {
  return scanConfiguration_->CreateBusConfiguration(TextArray, NumberOfStrings);
}

// The file name travels with the list as a dynamic property. If it was never set, the result is an
// empty string.
QString BusViewForm::ModuleListGsdFile() const {
  return SlaveModuleListView->property("Tag").toString();
}

// Column 2 holds the order number or designation. The names come in row order, one for each row,
// also where a cell is empty.
QStringList BusViewForm::ModuleListNames() const {
  QStringList names;
  for (int i = 0; i < SlaveModuleListView->topLevelItemCount(); ++i)
    names << SlaveModuleListView->topLevelItem(i)->text(2);
  return names;
}

// Works on the MDI frame where there is one, since hiding only the view would leave its empty
// frame standing. Without a frame the view itself is switched.
void BusViewForm::SetFrameVisible(bool visible) {
  QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
  (frame != nullptr ? frame : this)->setVisible(visible);
}

// ---------------------------------------------------------------- factory

QWidget* AddBusViewToMainWindow(TreLLAN& main, BusViewForm* view) {
  // The area wraps the view in a QMdiSubWindow and returns that frame, not the view. From then on
  // it is the view's parent, which showEvent and the outer sizes look for.
  return main.MdiArea->addSubWindow(view);
}

// Hands the main window, the project workflow and the station windows the functions they call
// without knowing this class. It has to run before the first bus view is to be opened.
void InstallBusView() {
  // The view is created without a parent; it gets one when AddBusViewToMainWindow puts it into the
  // MDI area.
  SetBusViewFactory([](TreLLAN&) -> QWidget* { return new BusViewForm(); });
  SetCutStationSeam({&StationClipboard::WaitingCut, &StationClipboard::PutBackPendingCut});
  SetLoadedBusViewBuilder([](int16_t n, const StationTypeTexts& typeTexts) {
    // The main window is dereferenced without a test, so a project can only be built into views
    // once that window exists.
    return BuildBusViewOfMasterSystem(*TreLLAN::Instance(), n, typeTexts);
  });
  // The master's memory monitor is the master's online properties.
  StationWindows().masterMonitor = [](int32_t pbNo, int32_t masterAddress, int16_t masterIndex,
                                      StationWindowView& view) {
    MonitorModifyAddressesForMaster::ShowModal(pbNo, masterAddress, masterIndex, view.ViewWindow());
  };
  StationWindows().slaveProperties = [](const QString& gsdFile, int16_t address, int16_t, int16_t index,
                                        StationWindowView& view, bool changeable) {
    view.ShowSlaveProperties(gsdFile, address, index, changeable);
  };
  StationWindows().slaveMonitor = [](const QString& name, const QString& address, StationWindowView& view,
                                     int32_t pbNo) {
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    MonitorModifyForSlave::GetDataForMonitorModify(name, address, view.ViewWindow(), pbNo);
  };
}

// From here on most methods only pass a call to the helper in charge. They are still needed:
// helpers know the view as their host and reach each other through these methods, so changing one
// affects its callers in other helpers too.
QList<CatalogBusView::ModuleRow> BusViewForm::CatalogModuleRows() const {
  return moduleList_->CatalogModuleRows();
}

void BusViewForm::CatalogClearModuleList() {
  moduleList_->CatalogClearModuleList();
}

void BusViewForm::CatalogFillModuleList(int32_t slaveAddress, const QString& gsdFileName) {
  moduleList_->CatalogFillModuleList(slaveAddress, gsdFileName);
}

void BusViewForm::CatalogShowModuleList() {
  moduleList_->CatalogShowModuleList();
}

void BusViewForm::CatalogScrollModuleRow(int row) {
  moduleList_->CatalogScrollModuleRow(row);
}

void BusViewForm::CatalogGsdInstalled(const QString& gsdFileName) {
  ShowInstalledGsdFile(*this, *this, gsdFileName);
}

void BusViewForm::CatalogChanged() {
  selection_->CatalogChanged();
}

void BusViewForm::GetData_SlaveModuleListView(int32_t address, const QString& gsdFileName) {
  moduleList_->GetData_SlaveModuleListView(address, gsdFileName);
}

// The module list's work is divided: moduleEvents_ takes clicks, keys and loss of focus,
// moduleDrag_ takes dragging and dropping, and modulePopup_ the commands.
void BusViewForm::SlaveModuleListView_ItemClick(int row) {
  moduleEvents_->SlaveModuleListView_ItemClick(row);
}

void BusViewForm::SlaveModuleListView_MouseDown(int16_t Button, int16_t Shift, float X, float Y) {
  moduleEvents_->SlaveModuleListView_MouseDown(Button, Shift, X, Y);
}

void BusViewForm::SlaveModuleListView_MouseUp(int16_t Button, int16_t Shift, float X, float Y) {
  moduleEvents_->SlaveModuleListView_MouseUp(Button, Shift, X, Y);
}

void BusViewForm::SlaveModuleListView_DblClick() {
  moduleEvents_->SlaveModuleListView_DblClick();
}

void BusViewForm::SlaveModuleListView_KeyDown(const KeyStroke& Key) {
  moduleEvents_->SlaveModuleListView_KeyDown(Key);
}

void BusViewForm::SlaveModuleListView_KeyUp(const KeyStroke& Key) {
  moduleEvents_->SlaveModuleListView_KeyUp(Key);
}

void BusViewForm::SlaveModuleListView_LostFocus() {
  moduleEvents_->SlaveModuleListView_LostFocus();
}

void BusViewForm::SlaveModuleListView_OLEStartDrag(QMimeData* Data, int* AllowedEffects) {
  moduleDrag_->SlaveModuleListView_OLEStartDrag(Data, AllowedEffects);
}

void BusViewForm::SlaveModuleListView_OLEDragDrop(const QString& text, int16_t Shift, float X, float Y) {
  moduleDrag_->SlaveModuleListView_OLEDragDrop(text, Shift, X, Y);
}

void BusViewForm::ModuleLVPopUpMenuCopy_Click() {
  modulePopup_->ModuleLVPopUpMenuCopy_Click();
}

void BusViewForm::ModuleLVPopUpMenuCut_Click() {
  modulePopup_->ModuleLVPopUpMenuCut_Click();
}

void BusViewForm::ModuleLVPopUpMenuPaste_Click() {
  modulePopup_->ModuleLVPopUpMenuPaste_Click();
}

void BusViewForm::ModuleLVPopUpMenuDelete_Click() {
  modulePopup_->ModuleLVPopUpMenuDelete_Click();
}

void BusViewForm::ModuleLVPopUpMenuModules_Click() {
  modulePopup_->ModuleLVPopUpMenuModules_Click();
}

void BusViewForm::ModuleLVPopUpMenuObjectProperty_Click() {
  modulePopup_->ModuleLVPopUpMenuObjectProperty_Click();
}

void BusViewForm::ModuleLVPopUpMenuOnlineProperty_Click() {
  modulePopup_->ModuleLVPopUpMenuOnlineProperty_Click();
}

void BusViewForm::ModulesLvAsTv_DblClick() {
  moduleCatalog_->ModulesLvAsTv_DblClick();
}

void BusViewForm::ModulesLvAsTv_GotFocus() {
  moduleCatalog_->ModulesLvAsTv_GotFocus();
}

void BusViewForm::ModulesLvAsTv_ItemClick(int row) {
  moduleCatalog_->ModulesLvAsTv_ItemClick(row);
}

void BusViewForm::ModulesLvAsTv_MouseDown(int16_t Button, int16_t Shift, float X, float Y) {
  moduleCatalog_->ModulesLvAsTv_MouseDown(Button, Shift, X, Y);
}

void BusViewForm::ModulesLvAsTv_LostFocus() {
  moduleCatalog_->ModulesLvAsTv_LostFocus();
}

int BusViewForm::SlaveModuleListView_OLEDragOver(const QString& text, int offered, int16_t Shift, float X, float Y,
                                                 bool leaving) {
  return moduleDrag_->SlaveModuleListView_OLEDragOver(text, offered, Shift, X, Y, leaving);
}

void BusViewForm::ShowModulePopUp() {
  // A function set in PopupShower gets the menu instead of the screen. Otherwise exec opens it at
  // the mouse pointer and returns only when the menu has closed, so code after the call runs after
  // the chosen command.
  if (PopupShower)
    PopupShower(ModuleLVPopUpMenu);
  else
    ModuleLVPopUpMenu->exec(QCursor::pos());
}

void BusViewForm::SetMonitorCommandEnabled(bool enabled) {
  monitor_->SetMonitorCommandEnabled(enabled);
}

void BusViewForm::MenuTargetSystemMonitor_Click() {
  monitor_->MenuTargetSystemMonitor_Click();
}

// Form_Unload calls this for a view that is still online when it goes, while Form_QueryUnload
// takes the way of the menu command.
void BusViewForm::LeaveMonitorMode() {
  monitor_->LeaveMonitorMode();
}

void BusViewForm::GetDataFromTV(const QString& myTransferData, int16_t BusAddress) {
  placing_->GetDataFromTV(myTransferData, BusAddress);
}

// Must agree with InnerProfibusFrame_OLEDragDrop: what is refused here is never dropped. Data
// starting with "Master@" gets 1 when the master's file is missing, although the view has its
// master already; everything else is judged by placing_.
int BusViewForm::InnerProfibusFrame_OLEDragOver(const QString& data) const {
  // A master module is taken also where the view's master lacks its file.
  if (data.startsWith(QLatin1String("Master@")) && replacing_->MasterFileMissing()) return 1;
  return placing_->InnerProfibusFrame_OLEDragOver(data);
}

void BusViewForm::InnerProfibusFrame_OLEDragDrop(const QString& data, float X, float Y) {
  // Replacing a station is tried first, and a drop it takes must not place a second station as
  // well. In monitor mode this step is skipped and the drop goes straight to placing_.
  if (!MonitorModeOn() && replacing_->TakeDrop(data, X, Y)) return;
  placing_->InnerProfibusFrame_OLEDragDrop(data, X, Y);
}

std::optional<int16_t> BusViewForm::FreeSlaveAddress() {
  return placing_->FreeSlaveAddress();
}

void BusViewForm::SetDragedDevicesToInnerProfibusFrame(const QString& Data, float X, float Y, int16_t BusAddress) {
  placing_->SetDragedDevicesToInnerProfibusFrame(Data, X, Y, BusAddress);
}

void BusViewForm::UpdateTargetSystemCommands() {
  placing_->UpdateTargetSystemCommands();
}

CatalogBusView::State BusViewForm::CatalogState() const {
  return placing_->CatalogState();
}

QString BusViewForm::CatalogStationRecord(int16_t pictureIndex) const {
  return placing_->CatalogStationRecord(pictureIndex);
}

QWidget* BusViewForm::CatalogControl(Control control) const {
  return placing_->CatalogControl(control);
}

BusLine* BusViewForm::LayMasterBusLine(int index, float X, float Y, int32_t address) {
  return masterPlacing_->LayMasterBusLine(index, X, Y, address);
}

bool BusViewForm::AddMasterStation(const QString& gsdFile, float X, float Y, int16_t BusAddress) {
  return masterPlacing_->AddMasterStation(gsdFile, X, Y, BusAddress);
}

BusLine* BusViewForm::LayDropLine(int index, double x, int32_t address) {
  return slavePlacing_->LayDropLine(index, x, address);
}

void BusViewForm::AddSlaveToBusView(int32_t address, const QString& gsdFile, const QString& slaveName, float x,
                                    float y) {
  slavePlacing_->AddSlaveToBusView(address, gsdFile, slaveName, x, y);
}

void BusViewForm::SetActiveIndex(int16_t pictureIndex) {
  selection_->Select(pictureIndex);
}

void BusViewForm::ActiveNodeGlyph(int16_t Index) {
  selection_->ActiveNodeGlyph(Index);
}

void BusViewForm::ShowOthersUnselected(int index) {
  selection_->ShowOthersUnselected(index);
}

// A focus event is not the only way here. BusGraphicInput calls it for a press on a picture, for a
// key on it and when stepping through the stations, so it may run again for a station that is
// already selected.
void BusViewForm::NodeGlyph_GotFocus(int16_t Index) {
  selection_->NodeGlyph_GotFocus(Index);
}

void BusViewForm::NodeGlyph_Click(int index) {
  selection_->NodeGlyph_Click(index);
}

void BusViewForm::NodeGlyph_DblClick(int index) {
  selection_->NodeGlyph_DblClick(index);
}

void BusViewForm::Timer_DblClick_Timer() {
  selection_->Timer_DblClick_Timer();
}

void BusViewForm::MenuProfibusObjectProperty_Click() {
  profibusMenu_->MenuProfibusObjectProperty_Click();
}

void BusViewForm::MenuProfibus_Click() {
  profibusMenu_->MenuProfibus_Click();
}

void BusViewForm::MenuProfibusNewMaster_Click() {
  profibusMenu_->MenuProfibusNewMaster_Click();
}

void BusViewForm::ArrangeIcons(int16_t StartIndex) {
  arrangement_->ArrangeIcons(StartIndex);
}

void BusViewForm::ProfibusPicPopUpArrangeIcons_Click() {
  arrangement_->ProfibusPicPopUpArrangeIcons_Click();
}

// The constructor's resize comes before any control exists. Qt holds back the resize event of a
// widget that has not been shown, so the layout first runs when the controls are there.
void BusViewForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layout_->Form_Resize();
}

void BusViewForm::Form_Resize() {
  layout_->Form_Resize();
}

// The layout sees the event first; true from it means the event is used up and goes no further.
// Otherwise the base class decides.
bool BusViewForm::eventFilter(QObject* watched, QEvent* event) {
  return layout_->eventFilter(watched, event) || QWidget::eventFilter(watched, event);
}

void BusViewForm::Splitbar1_MouseDown(int Button, float Y) {
  layout_->Splitbar1_MouseDown(Button, Y);
}

void BusViewForm::Splitbar1_MouseUp(int Button, float Y) {
  layout_->Splitbar1_MouseUp(Button, Y);
}

// Mouse and keys both end up here: the arrow keys only set the bar's value, and the bar's signal
// does the rest. Setting the value it already has sends no signal.
void BusViewForm::HScroll1_Change() {
  layout_->HScroll1_Change();
}

void BusViewForm::VScroll1_Change() {
  layout_->VScroll1_Change();
}

void BusViewForm::ArrangeScrollBars() {
  layout_->ArrangeScrollBars();
}

void BusViewForm::MoveInnerProfibusFrameToSlave(int32_t index) {
  layout_->MoveInnerProfibusFrameToSlave(index);
}

// After the call the event is either accepted or ignored. A refusal, such as a cancelled save
// question, leaves it ignored, and Qt keeps the window open.
void BusViewForm::closeEvent(QCloseEvent* event) {
  closing_->closeEvent(event);
}

// False means the user cancelled the save question; the project is then still open and nothing was
// reset.
bool BusViewForm::MenuFileClose_Click() {
  return closing_->MenuFileClose_Click();
}

// This does more than ask. Before it returns true it may have left monitor mode, removed the
// master system from the project, or saved the project and closed its windows, so it must not be
// called just to find out whether closing is possible.
bool BusViewForm::Form_QueryUnload() {
  return closing_->Form_QueryUnload();
}

// Takes effect once. A second call finds the unloaded flag set and returns, so the main window's
// count of bus views is not lowered twice.
void BusViewForm::Form_Unload() {
  closing_->Form_Unload();
}

// Scrolling, changing the focus and opening the properties happen when the key goes down. Stepping
// through stations and the commands to delete, copy, cut and paste wait for the release.
void BusViewForm::InnerProfibusFrame_KeyDown(const KeyStroke& Key) {
  input_->InnerProfibusFrame_KeyDown(Key);
}

void BusViewForm::InnerProfibusFrame_KeyUp(const KeyStroke& Key) {
  input_->InnerProfibusFrame_KeyUp(Key);
}

void BusViewForm::NodeGlyph_KeyUp(int16_t Index, const KeyStroke& Key) {
  input_->NodeGlyph_KeyUp(Index, Key);
}

void BusViewForm::NodeGlyph_MouseDown(int16_t Index, int16_t Button, int16_t Shift, float X, float Y) {
  input_->NodeGlyph_MouseDown(Index, Button, Shift, X, Y);
}

// Press and release go to different helpers. The press in input_ selects the station and shows or
// hides popup entries for a master or a slave; the release in popup_ builds on that.
void BusViewForm::NodeGlyph_MouseUp(int16_t Index, int16_t Button, int16_t Shift, float X, float Y) {
  popup_->NodeGlyph_MouseUp(Index, Button, Shift, X, Y);
}

void BusViewForm::InnerProfibusFrame_MouseUp(int16_t Button, int16_t Shift, float X, float Y) {
  input_->InnerProfibusFrame_MouseUp(Button, Shift, X, Y);
}

void BusViewForm::NodeGlyph_OLEStartDrag(int16_t Index, QMimeData* Data, int* AllowedEffects) {
  input_->NodeGlyph_OLEStartDrag(Index, Data, AllowedEffects);
}

// Direction 0 steps to the next address and wraps around; any other value steps back and stops at
// the first. With stations at 2, 5 and 9, forward from 9 leads to 2, and back from 2 stays at 2.
// The result is a picture index, not an address, and 0 means there is none.
int16_t BusViewForm::GetNextDeviceIndex(int16_t Direction) {
  return input_->GetNextDeviceIndex(Direction);
}

void BusViewForm::ProfibusPicPopUpObjectProperty_Click() {
  popup_->ProfibusPicPopUpObjectProperty_Click();
}

void BusViewForm::ProfibusPicPopUpOnlineProperty_Click() {
  popup_->ProfibusPicPopUpOnlineProperty_Click();
}

// Acts on the selected station, whatever picture the event came from. A caller that means a
// certain picture has to select it first, as NodeGlyph_KeyUp does, or use DeleteStation with its
// index.
void BusViewForm::ProfibusPicPopUpDelete_Click() {
  popup_->DeleteStation(selection_->Selected());
}

void BusViewForm::DeleteStation(int16_t index) {
  popup_->DeleteStation(index);
}

void BusViewForm::ProfibusPicPopUpCopy_Click() {
  clipboard_->Copy(selection_->Selected());
}

void BusViewForm::ProfibusPicPopUpCut_Click() {
  clipboard_->Cut(selection_->Selected());
}

// Takes no position: the caller sets PastePosX and PastePosY beforehand. A right click stores the
// mouse position there, the canvas's paste key the fixed point 3500, 1500.
void BusViewForm::ProfibusPicPopUpPaste_Click() {
  clipboard_->Paste();
}

int16_t BusViewForm::CopySlaveToBusView(int16_t Address) {
  return clipboard_->CopySlaveToBusView(Address);
}

void BusViewForm::ProfibusPicOpenGSDWithViewer_Click() {
  popup_->ProfibusPicOpenGSDWithViewer_Click();
}

void BusViewForm::ProfibusPicPopUpScanNetwork_Click() {
  popup_->ProfibusPicPopUpScanNetwork_Click();
}

void BusViewForm::ProfibusPicPopUpOpenTVOnDevice_Click() {
  popup_->ProfibusPicPopUpOpenTVOnDevice_Click();
}

void BusViewForm::ProfibusPicPopUpReplace_Click() {
  replacing_->ReplaceBySelectedDevice(selection_->Selected());
}

// The popup is shown as it stands. Which entries are visible has to be settled before the call, as
// InnerProfibusFrame_MouseUp does for the empty canvas.
void BusViewForm::ShowPicPopUp() {
  if (PopupShower)
    PopupShower(ProfibusPicPopUp);
  else
    ProfibusPicPopUp->exec(QCursor::pos());
}

void BusViewForm::MenuToolsGSDViewer_Click() {
  BusViewMenus::MenuToolsGSDViewer_Click(*this);
}

bool BusViewForm::FillFromMasterSystem(TreLLAN& main, int16_t n, int32_t masterAddress, const NameAndFile& master,
                                       const StationTypeTexts& typeTexts) {
  // When filling fails, the marks are left as they are and the caller learns it from false. They
  // are renewed only once the stations they belong to are in the view.
  if (!FillViewOfMasterSystem(main, *this, *this, n, masterAddress, master, typeTexts)) return false;
  marks_->Renew();
  return true;
}

// The leading colons in the body choose the free function, which takes the view as an extra
// argument. Without them the compiler would find this method itself under the name.
void BusViewForm::WriteStationRow(int32_t address, const QString& rowRecord, const QString& type, const QString& name,
                                  const QString& vendor, const QString& comment) {
  ::WriteStationRow(*this, address, rowRecord, type, name, vendor, comment);
}

void BusViewForm::ShowModulesAgain() {
  moduleList_->ShowHeldAgain();
}

void BusViewForm::ShowSlaveProperties(const QString& gsdFile, int16_t address, int16_t index, bool changeable) {
  slaveDialog_->Open(gsdFile, address, index, changeable);
}

// ---------------------------------------------------------------- station list

void BusViewForm::MasterListView_ItemClick(QTreeWidgetItem* Item) {
  stationList_->MasterListView_ItemClick(Item);
}

void BusViewForm::MasterListView_DblClick() {
  stationList_->MasterListView_DblClick();
}

void BusViewForm::MasterListView_KeyDown(const KeyStroke& Key) {
  stationList_->MasterListView_KeyDown(Key);
}

void BusViewForm::MasterListView_KeyUp(const KeyStroke& Key) {
  stationList_->MasterListView_KeyUp(Key);
}

void BusViewForm::MasterListView_MouseDown(int16_t Button, int16_t Shift, float X, float Y) {
  stationList_->MasterListView_MouseDown(Button, Shift, X, Y);
}

void BusViewForm::MasterListView_MouseUp(int16_t Button, int16_t Shift, float X, float Y) {
  stationList_->MasterListView_MouseUp(Button, Shift, X, Y);
}

void BusViewForm::MasterListView_OLEStartDrag(QMimeData* Data, int* AllowedEffects) {
  stationListDrag_->MasterListView_OLEStartDrag(Data, AllowedEffects);
}

// Effect is an in-out value: the answer whether the list takes the data goes back through the
// pointer. Unlike the canvas, which gets only the text of a drag, the list receives the whole mime
// data.
void BusViewForm::MasterListView_OLEDragOver(const QMimeData& Data, int* Effect, int16_t Shift, float X, float Y) {
  stationListDrag_->MasterListView_OLEDragOver(Data, Effect, Shift, X, Y);
}

void BusViewForm::MasterListView_OLEDragDrop(const QMimeData& Data, int16_t Shift, float X, float Y) {
  stationListDrag_->MasterListView_OLEDragDrop(Data, Shift, X, Y);
}

void BusViewForm::MasterLVPopUpMenuCopy_Click() {
  stationList_->MasterLVPopUpMenuCopy_Click();
}

void BusViewForm::MasterLVPopUpMenuCut_Click() {
  stationList_->MasterLVPopUpMenuCut_Click();
}

void BusViewForm::MasterLVPopUpMenuPaste_Click() {
  stationList_->MasterLVPopUpMenuPaste_Click();
}

void BusViewForm::MasterLVPopUpMenuDelete_Click() {
  stationList_->MasterLVPopUpMenuDelete_Click();
}

void BusViewForm::MasterLVPopUpMenuObjectProperty_Click() {
  stationList_->MasterLVPopUpMenuObjectProperty_Click();
}

void BusViewForm::MasterLVPopUpMenuOnlineProperty_Click() {
  stationList_->MasterLVPopUpMenuOnlineProperty_Click();
}

void BusViewForm::LvwScrollToRow(QAbstractItemView* ListView, int32_t Row) {
  stationList_->LvwScrollToRow(ListView, Row);
}

void BusViewForm::ShowMasterLVPopUp() {
  if (PopupShower)
    PopupShower(MasterLVPopUpMenu);
  else
    MasterLVPopUpMenu->exec(QCursor::pos());
}
