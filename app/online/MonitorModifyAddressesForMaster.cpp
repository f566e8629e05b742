/*
 * Runs the modal monitor window of one master, with a page each for the live list, the address
 * lines and the module's hardware data. ShowModal builds the window, GetDataFromMainForm fills it
 * and starts TimerAddr, and each tick then reads the address lines and the station states again.
 * The work on the grids lies in helper objects that hold a reference to the window and use its
 * controls and texts. An open cell editor pauses the cycle; closing it, a click on a tab or a
 * press beside the controls lets it run again. Grid rows count from 1 throughout, with row 0 as
 * the heading.
 */
#include "online/MonitorModifyAddressesForMaster.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

#include "mainwindow/TreLLAN.h"
#include "online/AddressGridEditors.h"
#include "online/AddressListFile.h"
#include "online/MemoryAddressGrid.h"
#include "online/MemoryLiveList.h"
#include "online/MonitorTimerOwner.h"
#include "online/MonitorWindowParts.h"
#include "pbcore.h"
#include "project/ProjectWorkflow.h"
#include "services/AppGlobals.h"
#include "services/Conversions.h"
#include "services/Help.h"
#include "services/OutsideText.h"
#include "services/PbCore.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"
#include "services/WindowRegistry.h"
#include "services/WindowTeardown.h"

namespace {

constexpr int kHelpWindow = 233;
constexpr int kHelpLiveList = 207;
constexpr int kHelpAddresses = 235;
constexpr int kHelpPageLiveList = 234;
constexpr int kHelpPageAddresses = 235;
constexpr int kHelpPageHardware = 237;
constexpr int kHelpOther = 117;

constexpr int kPageLiveList = 0;
constexpr int kPageAddresses = 1;
constexpr int kPageHardware = 2;

constexpr int kAddrGridRows = 33;  // the header row and 32 address lines
constexpr int kLiveGridRows = 127;
// Four ticks a second. MonitorCycleWatch calls an answer overdue after 2000 ms, so a silent module
// is noticed after about eight ticks.
constexpr int kCycleMs = 250;

// Identifiers of the master module's information.
constexpr int32_t MODINFO_BOOTLOADER_VERSION = 0;
constexpr int32_t MODINFO_SERIAL_NUMBER = 3;
constexpr int32_t MODINFO_FIELDBUS_TYPE = 5;
constexpr int32_t MODINFO_MODULE_VERSION = 6;
// The edition whose modules report no boot loader version asks for an
// identifier the engine does not know; the line then stays blank.
constexpr int32_t MODINFO_NONE = 8;

constexpr MonitorGridColumn kAddrColumns[] = {{"/MasterProperty/AddrHeader0", 1000},
                                              {"/MasterProperty/AddrHeader1", 1000},
                                              {"/MasterProperty/AddrHeader2", 1000},
                                              {"/MasterProperty/AddrHeader3", 1000},
                                              {"/MasterProperty/AddrHeader4", 3250}};
constexpr MonitorGridColumn kLiveColumns[] = {
    {"/MasterProperty/LiveListHeader0", 800},  {"/MasterProperty/LiveListHeader1", 800},
    {"/MasterProperty/LiveListHeader2", 1250}, {"/MasterProperty/LiveListHeader3", 1000},
    {"/MasterProperty/LiveListHeader4", 1200}, {"/MasterProperty/LiveListHeader5", 1200},
    {"/MasterProperty/LiveListHeader6", 1000}};

// The row height follows the grid's own font, with 6 pixels to spare, so a larger system font does
// not cut the text.
QTableWidget* MakeGrid(QWidget* parent, const char* name, int rows, int columns) {
  auto* grid = MakeMonitorGrid(parent, name, rows, columns);
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
  return grid;
}

QString KeyText(const char* key) {
  return LngText(QLatin1String(key));
}

}  // namespace

// The path is static and so outlives the window: a monitor opened later in the same run finds the
// address list file of the earlier one. It comes back by reference, so callers can change it in
// place.
QString& MonitorModifyAddressesForMaster::AddrFilePath() {
  static QString path;
  return path;
}

QString& MonitorModifyAddressesForMaster::AddrFileTitle() {
  static QString title;
  return title;
}

// The three helpers get the window before its controls exist, so their constructors must not touch
// a control. BuildControls has to come before Form_Load, which sets values on the finished
// controls.
MonitorModifyAddressesForMaster::MonitorModifyAddressesForMaster(QWidget* parent)
    : QDialog(parent),
      addressGrid_(std::make_unique<MemoryAddressGrid>(*this)),
      liveList_(std::make_unique<MemoryLiveList>(*this)),
      addressListFile_(std::make_unique<AddressListFile>(*this)) {
  setObjectName(QStringLiteral("MonitorModifyAddressesForMaster"));
  // Closing deletes the window, so ShowModal has nothing to free after exec().
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  BuildControls();
  WindowRegistry::Instance().Add(this);
  Form_Load();
}

MonitorModifyAddressesForMaster::~MonitorModifyAddressesForMaster() {
  DetachWindow(this);
  // The dialog hides itself as it goes, which takes the focus out of an open
  // editor; the editors stop watching first, so that nothing is committed
  // into the window while it is torn down.
  delete editors_;
  // Set to null because HideEditors, ResumeWhenIdle and the timer tick test this pointer before
  // they use the editors.
  editors_ = nullptr;
  // Undoes HookMouseWheel of Form_Load, as the next line undoes the registration made in the
  // constructor; neither may keep a pointer to a window that is gone.
  UnhookMouseWheel(this);
  WindowRegistry::Instance().Remove(this);
}

void MonitorModifyAddressesForMaster::BuildControls() {
  // Positions and sizes are given in twips, 1440 to the inch. At 96 dpi that is 15 to a pixel, so
  // the window measures 616 by 424 pixels.
  setFixedSize(TwipsToPixels(QSize(9240, 6360)));
  MonitorModifyAddrTab = new QTabWidget(this);
  MonitorModifyAddrTab->setObjectName(QStringLiteral("MonitorModifyAddrTab"));
  MonitorModifyAddrTab->setGeometry(TwipsToPixels(QRect(120, 120, 9000, 5400)));
  TabsTakeFocusOnClick(MonitorModifyAddrTab->tabBar());

  // Makes one tab page with its frame and stores the frame in the member passed by reference. The
  // tab has no caption yet; SetLanguage sets it later by page index.
  const auto page = [this](const char* frameName, QGroupBox*& frame) {
    auto* widget = new QWidget();
    frame = new QGroupBox(widget);
    frame->setObjectName(QLatin1String(frameName));
    frame->setGeometry(TwipsToPixels(QRect(60, 60, 8760, 4860)));
    MonitorModifyAddrTab->addTab(widget, QString());
    return frame;
  };
  // The order of these three calls gives the pages their indexes 0, 1 and 2, which must match
  // kPageLiveList, kPageAddresses and kPageHardware.
  page("frmLiveList", frmLiveList);
  page("frmAddresses", frmAddresses);
  page("frmHWInformation", frmHWInformation);
  const QRect gridTwips(120, 300, 8520, 4440);
  MSFlexGridLiveList = MakeGrid(frmLiveList, "MSFlexGridLiveList", kLiveGridRows, 7);
  MSFlexGridLiveList->setGeometry(TwipsToPixels(gridTwips));
  MSFlexGridAddr = MakeGrid(frmAddresses, "MSFlexGridAddr", kAddrGridRows, 5);
  MSFlexGridAddr->setGeometry(TwipsToPixels(gridTwips));
  BuildCellEditors();
  BuildInformationPage();
  BuildButtons();
  ConnectControls();
  // Comes last, so that the window handed over already has its grid, cell editors and buttons.
  editors_ = new AddressGridEditors(*this);
}

void MonitorModifyAddressesForMaster::BuildCellEditors() {
  // The in-place editors lie over the address grid's cells.
  QWidget* cells = MSFlexGridAddr->viewport();
  // As children of the viewport the editors are placed in the coordinates of the cells, without
  // the headings, and are clipped at the edge of the visible rows.
  ComboInOutPut = new QComboBox(cells);
  ComboInOutPut->setObjectName(QStringLiteral("ComboInOutPut"));
  ComboFormat = new QComboBox(cells);
  ComboFormat->setObjectName(QStringLiteral("ComboFormat"));
  txtStart = new QLineEdit(cells);
  txtStart->setObjectName(QStringLiteral("txtStart"));
  txtLength = new QLineEdit(cells);
  txtLength->setObjectName(QStringLiteral("txtLength"));
  txtChangeValue = new QLineEdit(cells);
  txtChangeValue->setObjectName(QStringLiteral("txtChangeValue"));
  // A child that is not hidden explicitly would appear together with the window, so the editors
  // are hidden here until a cell is edited.
  for (QWidget* editor :
       std::initializer_list<QWidget*>{ComboInOutPut, ComboFormat, txtStart, txtLength, txtChangeValue})
    editor->hide();
}

void MonitorModifyAddressesForMaster::BuildInformationPage() {
  const auto info = [this](const char* caption, const char* value, int index, QLabel*& captionLabel,
                           QLabel*& valueLabel) {
    // Lines stand 480 twips apart: index 0 lies at 480 and index 5 at 2880, well inside the
    // frame's height of 4860.
    const int top = 480 + index * 480;
    captionLabel = new QLabel(frmHWInformation);
    captionLabel->setObjectName(QLatin1String(caption));
    captionLabel->setGeometry(TwipsToPixels(QRect(360, top, 3000, 285)));
    valueLabel = new QLabel(frmHWInformation);
    valueLabel->setObjectName(QLatin1String(value));
    valueLabel->setGeometry(TwipsToPixels(QRect(3480, top, 5000, 285)));
    valueLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  };
  info("lblModuleType", "lblModuleTypeValue", 0, lblModuleType, lblModuleTypeValue);
  info("lblFieldbusType", "lblFieldbusTypeValue", 1, lblFieldbusType, lblFieldbusTypeValue);
  info("lblVendor", "lblVendorValue", 2, lblVendor, lblVendorValue);
  info("lblSerialNo", "lblSerialNoValue", 3, lblSerialNo, lblSerialNoValue);
  info("lblBootLoaderVersion", "lblBootLoaderVersionValue", 4, lblBootLoaderVersion, lblBootLoaderVersionValue);
  info("lblModuleVersion", "lblModuleVersionValue", 5, lblModuleVersion, lblModuleVersionValue);
}

void MonitorModifyAddressesForMaster::BuildButtons() {
  const auto button = [this](const char* name, const QString& caption, int left, int width) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(TwipsToPixels(QRect(left, 5700, width, 375)));
    // In a dialog a push button is auto-default unless told otherwise, and Enter in a line edit
    // would then press one of them.
    b->setAutoDefault(false);
    return b;
  };
  cmdOK = button("cmdOK", QStringLiteral("OK"), 120, 975);
  cmdGetLiveList = button("cmdGetLiveList", QStringLiteral("Live list"), 3120, 1575);
  // Starts at the same place as the live list button. The two belong to different pages, and
  // MonitorModifyAddrTab_Click shows just the one whose page is open.
  cmdLoad = button("cmdLoad", QStringLiteral("Load..."), 3120, 975);
  cmdSave = button("cmdSave", QStringLiteral("Save"), 4200, 975);
  cmdSaveAs = button("cmdSaveAs", QStringLiteral("Save as..."), 5280, 975);
  cmdHelp = button("cmdHelp", QStringLiteral("Help"), 8145, 975);
  ProgressBarMaster = new QProgressBar(this);
  ProgressBarMaster->setObjectName(QStringLiteral("ProgressBarMaster"));
  ProgressBarMaster->setRange(0, 100);
  ProgressBarMaster->setTextVisible(false);
  ProgressBarMaster->setGeometry(TwipsToPixels(QRect(6480, 5760, 1440, 255)));
  ProgressBarMaster->installEventFilter(this);

  TimerAddr = new QTimer(this);
  TimerAddr->setObjectName(QStringLiteral("TimerAddr"));
  // Only the interval is set here. The timer starts at the end of GetDataFromMainForm, when the
  // texts and the lists that a tick uses are filled.
  TimerAddr->setInterval(kCycleMs);
}

void MonitorModifyAddressesForMaster::ConnectControls() {
  connect(cmdOK, &QPushButton::clicked, this, &MonitorModifyAddressesForMaster::cmdOK_Click);
  connect(cmdHelp, &QPushButton::clicked, this, &MonitorModifyAddressesForMaster::cmdHelp_Click);
  connect(cmdGetLiveList, &QPushButton::clicked, this, &MonitorModifyAddressesForMaster::cmdGetLiveList_Click);
  connect(cmdLoad, &QPushButton::clicked, this, &MonitorModifyAddressesForMaster::cmdLoad_Click);
  connect(cmdSave, &QPushButton::clicked, this, &MonitorModifyAddressesForMaster::cmdSave_Click);
  connect(cmdSaveAs, &QPushButton::clicked, this, &MonitorModifyAddressesForMaster::cmdSaveAs_Click);
  connect(TimerAddr, &QTimer::timeout, this, &MonitorModifyAddressesForMaster::TimerAddr_Timer);
  connect(MonitorModifyAddrTab, &QTabWidget::currentChanged, this,
          &MonitorModifyAddressesForMaster::MonitorModifyAddrTab_Click);
  // The filter catches clicks on the page that is already open, for which currentChanged stays
  // silent. A click that does change the page therefore runs MonitorModifyAddrTab_Click twice, and
  // that method has to bear being repeated.
  MonitorModifyAddrTab->tabBar()->installEventFilter(this);
  // The signal also comes when code moves the current cell, so CurrentRow and CurrentCol follow
  // SetCurrentAddrCell as well as the user.
  connect(MSFlexGridAddr, &QTableWidget::currentCellChanged, this,
          &MonitorModifyAddressesForMaster::MSFlexGridAddr_RowColChange);
  connect(MSFlexGridLiveList, &QTableWidget::cellClicked, this,
          &MonitorModifyAddressesForMaster::MSFlexGridLiveList_Click);
  connect(MSFlexGridLiveList->verticalScrollBar(), &QScrollBar::valueChanged, this,
          &MonitorModifyAddressesForMaster::MSFlexGridLiveList_Click);
  // textChanged, unlike textEdited, also fires when code fills the editor, so the handler runs for
  // a value that was merely put in to be edited.
  connect(txtChangeValue, &QLineEdit::textChanged, this, [this] { addressGrid_->txtChangeValue_Change(); });
}

void MonitorModifyAddressesForMaster::Form_Load() {
  for (QWidget* w : std::initializer_list<QWidget*>{this, cmdOK, cmdHelp, MonitorModifyAddrTab})
    HelpService::SetHelpContextID(w, kHelpWindow);
  for (QWidget* w : std::initializer_list<QWidget*>{cmdGetLiveList, MSFlexGridLiveList})
    HelpService::SetHelpContextID(w, kHelpLiveList);
  for (QWidget* w : std::initializer_list<QWidget*>{cmdLoad, cmdSave, cmdSaveAs, MSFlexGridAddr, ComboInOutPut,
                                                    txtStart, txtLength, ComboFormat, txtChangeValue})
    HelpService::SetHelpContextID(w, kHelpAddresses);
  HelpService::InstallContextHelp(this);
  if (const TreLLAN* main = TreLLAN::Instance(); main != nullptr && !main->LogoPath.isEmpty())
    setWindowIcon(QIcon(main->LogoPath));
  HeartbeatValue = 0;
  HeartbeatFalling = 0;
  ProgressBarMaster->setValue(HeartbeatValue);
  txtStart->setMaxLength(6);
  txtLength->setMaxLength(3);
  PlaceOverMainWindow(this);
  HookMouseWheel(this);
}

void MonitorModifyAddressesForMaster::ShowModal(int32_t pbNo, int32_t masterAddr, int16_t maIndex,
                                                QWidget* parentForm) {
  auto* window = new MonitorModifyAddressesForMaster(TreLLAN::Instance());
  if (window->GetDataFromMainForm(pbNo, masterAddr, maIndex, parentForm))
    window->exec();
  else
    delete window;
}

// Takes over the call's parameters and fills the window in a fixed order: texts first, then the
// station list, the hardware page, the live list, the choices of the combo boxes and the address
// list file. The cycle starts last, when there is something for it to refresh.
bool MonitorModifyAddressesForMaster::GetDataFromMainForm(int32_t pbNo, int32_t masterAddr, int16_t maIndex,
                                                          QWidget* parentForm) {
  PBNoValue = pbNo;
  MasterAddr = masterAddr;
  MAIndex = maIndex;
  ParentForm = parentForm;
  PbCore& core = PbCore::Instance();
  int32_t station = 0;
  // The engine's text is fetched right after the call that delivers it. The name is the part
  // before the first "@": "M1@2" gives "M1". When the call fails or delivers nothing, MasterName
  // keeps its value.
  if (core.PBCORE_GetMaster(PBNoValue, &station, QString()) >= 0 && core.TransferLength() > 0)
    MasterName = core.TransferText().section(QLatin1Char('@'), 0, 0);
  // Must run before the steps below: FormatNames, the two direction texts and FrmAddressesText are
  // loaded here and would otherwise enter the combo boxes and the frame title empty.
  SetLanguage();
  AddrFileReadOnly = false;
  // Cleared before the live list is read, because the test at the end of this method decides by it
  // whether the cycle starts.
  LiveListFailed = false;
  addressGrid_->EditStartText = QStringLiteral("XXX");
  {
    // Choosing the first page in code is no click of the user's.
    const QSignalBlocker quiet(MonitorModifyAddrTab);
    MonitorModifyAddrTab->setCurrentIndex(kPageLiveList);
  }
  cmdGetLiveList->setVisible(true);
  for (QPushButton* b : {cmdLoad, cmdSave, cmdSaveAs}) b->setVisible(false);

  SlaveAddrList.clear();
  const QStringList stations = GetPBAdressesSorted(PBNoValue);
  // With fewer than two stations the slave list stays empty. Otherwise the master is left out and
  // the sorted order kept: stations 1, 3 and 7 with master 1 give 3 and 7.
  if (stations.size() >= 2) {
    for (const QString& s : stations) {
      const int32_t address = static_cast<int32_t>(LeadingNumber(s));
      if (address != MasterAddr) SlaveAddrList.append(address);
    }
  }

  FillHardwareInformation();
  cmdGetLiveList_Click();
  if (TreLLAN* main = TreLLAN::Instance(); main != nullptr && main->StatusBar != nullptr)
    main->StatusBar->clearMessage();

  {
    // Filling a combo box and choosing an entry emit the same signals as a choice by the user;
    // they are held back until this block ends.
    const QSignalBlocker quietFormat(ComboFormat);
    const QSignalBlocker quietDirection(ComboInOutPut);
    ComboFormat->clear();
    for (const QString& name : FormatNames) ComboFormat->addItem(name);
    // The VTYPE code serves directly as the entry's index, so the entries must stand in the order
    // of these codes.
    ComboFormat->setCurrentIndex(VTYPE_HEX);
    ComboInOutPut->clear();
    ComboInOutPut->addItems({AddrListInputText, AddrListOutputText, QString()});
    // Entry 2 is the blank one added last: no direction is chosen yet.
    ComboInOutPut->setCurrentIndex(2);
  }
  ShowAddressListFile();
  if (LiveListFailed)
    TimerAddr->stop();
  else
    TimerAddr->start();
  return true;
}

void MonitorModifyAddressesForMaster::ShowAddressListFile() {
  if (AddrFilePath().isEmpty()) {
    frmAddresses->setTitle(FrmAddressesText);
    cmdSave->setEnabled(false);
    cmdSaveAs->setEnabled(false);
    return;
  }
  addressListFile_->OpeningSteps();
}

void MonitorModifyAddressesForMaster::cmdLoad_Click() {
  addressListFile_->cmdLoad_Click();
}

void MonitorModifyAddressesForMaster::cmdSave_Click() {
  addressListFile_->cmdSave_Click();
}

void MonitorModifyAddressesForMaster::cmdSaveAs_Click() {
  addressListFile_->cmdSaveAs_Click();
}

// Fills the value labels once, when the window opens. A setting that is missing, or an engine call
// that delivers no text, leaves its label as it is, so one unknown value does not hinder the
// others.
void MonitorModifyAddressesForMaster::FillHardwareInformation() {
  PbCore& core = PbCore::Instance();
  const auto engineValue = [&core](QLabel* label, int32_t id) {
    if (core.PBCORE_GetModuleSpecVerInfo(id, QString()) > 0) SetPlainText(label, core.TransferText());
  };
  if (const auto t = Setting(QStringLiteral("ModuleType"))) lblModuleTypeValue->setText(*t);
  engineValue(lblFieldbusTypeValue, MODINFO_FIELDBUS_TYPE);
  if (const auto t = Setting(QStringLiteral("Vendor"))) lblVendorValue->setText(*t);
  engineValue(lblSerialNoValue, MODINFO_SERIAL_NUMBER);
  engineValue(lblBootLoaderVersionValue, Globals().OemVariant == 100 ? MODINFO_NONE : MODINFO_BOOTLOADER_VERSION);
  engineValue(lblModuleVersionValue, MODINFO_MODULE_VERSION);
}

void MonitorModifyAddressesForMaster::SetLanguage() {
  // A key without a text in the language file leaves the control's caption alone, so the buttons
  // fall back on the English words given in BuildButtons.
  const auto caption = [](auto* control, const char* key) {
    if (const auto t = Lng(QLatin1String(key))) control->setText(*t);
  };
  if (const auto t = Lng(QStringLiteral("/MasterProperty/MMCaption"))) setWindowTitle(*t);
  for (int page = 0; page < 3; ++page) {
    if (const auto t = Lng(QStringLiteral("/MasterProperty/MMTab%1").arg(page)))
      MonitorModifyAddrTab->setTabText(page, *t);
  }
  caption(cmdOK, "/CmdOk");
  if (const auto t = Lng(QStringLiteral("/Help"))) cmdHelp->setText(GetMenuWithAlt(*t));
  caption(cmdSave, "/MasterProperty/CmdSave");
  caption(cmdSaveAs, "/MasterProperty/CmdSaveAs");
  caption(cmdLoad, "/MasterProperty/CmdLoad");
  // Measures the captions of the three file buttons, so it has to follow the lines that set them.
  FitFileButtons();
  caption(cmdGetLiveList, "/MasterProperty/CmdGetLiveList");
  if (const auto t = Lng(QStringLiteral("/MasterProperty/FrmLiveList"))) frmLiveList->setTitle(*t);
  // Kept as a text instead of being set on the frame at once: ShowAddressListFile uses it as the
  // title while no list file is chosen.
  FrmAddressesText = KeyText("/MasterProperty/FrmAddresses");
  if (const auto t = Lng(QStringLiteral("/MasterProperty/FrmHWInformation"))) frmHWInformation->setTitle(*t);
  caption(lblModuleType, "/MasterProperty/LblModuleType");
  caption(lblFieldbusType, "/MasterProperty/LblFieldbusType");
  caption(lblVendor, "/MasterProperty/LblVendor");
  caption(lblSerialNo, "/MasterProperty/LblSerialNo");
  caption(lblBootLoaderVersion, "/MasterProperty/LblBootLoaderVersion");
  caption(lblModuleVersion, "/MasterProperty/LblModuleVersion");
  ReadOnlyText = KeyText("/ReadOnly");
  SetMonitorGridHeadings(MSFlexGridAddr, kAddrColumns, static_cast<int>(std::size(kAddrColumns)), {4});
  SetMonitorGridHeadings(MSFlexGridLiveList, kLiveColumns, static_cast<int>(std::size(kLiveColumns)), {2});
  FaultText = KeyText("/Fault");
  OKText = KeyText("/OK");
  DiagText = KeyText("/Diag");
  // The order is that of the VTYPE codes, since FormatNames fills the format box and a code
  // selects its entry there. A new format must be added at the same place in both.
  static constexpr const char* kFormatKeys[] = {"/Hex", "/Bin", "/Bool", "/Dec", "/Real", "/Str"};
  for (size_t i = 0; i < FormatNames.size(); ++i) FormatNames[i] = KeyText(kFormatKeys[i]);
  SlaveText = KeyText("/Slave");
  MasterText = KeyText("/Master");
  AddrListInputText = KeyText("/MasterProperty/AddrListInput");
  AddrListOutputText = KeyText("/MasterProperty/AddrListOutput");
  OutsideIODataText = KeyText("/Error/ErrAddrOutsideIOData");
}

void MonitorModifyAddressesForMaster::FitFileButtons() {
  // Each as wide as the design made it, or as its caption needs where that
  // is wider (the German captions are longer), side by side from the first
  // one's place; the progress bar takes what is left before Help. The
  // caption is the tool tip as well, whole at any font.
  const int gap = TwipsToPixels(105);
  int x = TwipsToPixels(3120);
  for (QPushButton* button : {cmdLoad, cmdSave, cmdSaveAs}) {
    // The "&" marks the shortcut letter and is not drawn, so it must not count in the width or
    // show in the tool tip.
    const QString caption = QString(button->text()).remove(QLatin1Char('&'));
    const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    // At 15 twips a pixel the least width is 65 pixels. With short captions the first button
    // starts at 208 and the next at 208 + 65 + 7 = 280, which is its designed place of 4200 twips.
    const int width = std::max(TwipsToPixels(975), button->fontMetrics().horizontalAdvance(caption) + 2 * margin);
    button->setGeometry(x, button->y(), width, button->height());
    button->setToolTip(PlainToolTip(caption));
    x += width + gap;
  }
  const QRect bar = ProgressBarMaster->geometry();
  // The bar starts at its designed place or after the last button, whichever lies further right.
  // With short captions x ends at 424, so it stays at 432 and is 543 - 7 - 432 = 104 pixels wide.
  // When wide captions leave no room, its width becomes 0, not negative.
  const int left = std::max(TwipsToPixels(6480), x);
  ProgressBarMaster->setGeometry(left, bar.y(), std::max(cmdHelp->x() - gap - left, 0), bar.height());
}

// ---------------------------------------------------------------- cells

QString MonitorModifyAddressesForMaster::AddrCell(int row, int col) const {
  return MonitorCell(MSFlexGridAddr, row, col);
}

void MonitorModifyAddressesForMaster::SetAddrCell(int row, int col, const QString& text) {
  SetMonitorCell(MSFlexGridAddr, row, col, text);
}

// Counts the heading row, which the table widget's rowCount() leaves out: 32 lines give 33. Loops
// therefore run from 1 while the row is less than this value.
int MonitorModifyAddressesForMaster::AddrRows() const {
  return MSFlexGridAddr->rowCount() + 1;
}

QString MonitorModifyAddressesForMaster::LiveCell(int row, int col) const {
  return MonitorCell(MSFlexGridLiveList, row, col);
}

void MonitorModifyAddressesForMaster::SetLiveCell(int row, int col, const QString& text) {
  SetMonitorCell(MSFlexGridLiveList, row, col, text);
}

int MonitorModifyAddressesForMaster::LiveRows() const {
  return MSFlexGridLiveList->rowCount() + 1;
}

void MonitorModifyAddressesForMaster::PlaceEditor(QWidget* editor, int row, int col) {
  PlaceOverCell(MSFlexGridAddr, editor, row, col);
}

void MonitorModifyAddressesForMaster::SetCurrentAddrCell(int row, int col) {
  // Row 0 is the heading and cannot be current; a row outside the grid is ignored. Row 1 of this
  // window is row 0 of the table widget.
  if (row < 1 || row >= AddrRows()) return;
  MSFlexGridAddr->setCurrentCell(row - 1, col);
}

void MonitorModifyAddressesForMaster::MSFlexGridAddr_RowColChange() {
  if (inRowColChange_) return;
  inRowColChange_ = true;
  const int row = MSFlexGridAddr->currentRow() + 1;
  const int col = MSFlexGridAddr->currentColumn();
  // Without a current cell the widget reports -1, which makes row 0 here; the last valid position
  // is then kept.
  if (row >= 1 && col >= 0 && (row != CurrentRow || col != CurrentCol)) {
    CurrentRow = static_cast<int16_t>(row);
    CurrentCol = static_cast<int16_t>(col);
  }
  inRowColChange_ = false;
}

void MonitorModifyAddressesForMaster::ResumeWhenIdle() {
  // Waits for the event loop, so that a move from one cell editor to the next is finished first.
  // If another editor is open by then, the cycle stays paused. With the window as context, the
  // call is dropped when the window is destroyed before it runs.
  QTimer::singleShot(0, this, [this] {
    if (editors_ == nullptr || editors_->Editing()) return;
    if (!TimerAddr->isActive()) TimerAddr->start();
    EnableEditButtons(true);
  });
}

void MonitorModifyAddressesForMaster::HideEditors() {
  if (editors_ != nullptr) editors_->HideAllQuietly();
}

// ---------------------------------------------------------------- pages, buttons

void MonitorModifyAddressesForMaster::MonitorModifyAddrTab_Click() {
  // Comes before EnableEditButtons, which moves the focus to OK: an editor still open would take
  // that as being left.
  editors_->HideAllQuietly();
  TimerAddr->start();
  EnableEditButtons(true);
  ProgressBarMaster->show();
  const int page = MonitorModifyAddrTab->currentIndex();
  cmdGetLiveList->setVisible(page == kPageLiveList);
  for (QPushButton* b : {cmdLoad, cmdSave, cmdSaveAs}) b->setVisible(page == kPageAddresses);
  if (page == kPageAddresses) {
    // Coming to the address page puts the remembered position back on the first line; the grid's
    // own current cell is not moved.
    CurrentRow = 1;
    CurrentCol = 0;
  }
}

// Locks the buttons during an edit and, with Enable true, also brings monitoring back: it gives OK
// the focus and starts this window's timer and that of the parent form if they stand still.
// Callers that pass true must have closed the cell editors before.
void MonitorModifyAddressesForMaster::EnableEditButtons(bool Enable) {
  for (QPushButton* b : {cmdHelp, cmdLoad, cmdOK, cmdSaveAs}) b->setEnabled(Enable);
  if (Enable) {
    if (cmdOK->isVisible()) cmdOK->setFocus();
    if (!TimerAddr->isActive()) TimerAddr->start();
    // The cast gives null when there is no parent form or when it has no monitor timer, and
    // nothing is resumed then.
    if (auto* owner = dynamic_cast<MonitorTimerOwner*>(ParentForm.data()); owner && !owner->MonitorTimerEnabled())
      owner->EnableMonitorTimer();
  }
  // Save needs a named file that may be written, so it stays disabled without one even when the
  // other buttons are enabled.
  if (AddrFileTitle().isEmpty() || AddrFileReadOnly)
    cmdSave->setEnabled(false);
  else
    cmdSave->setEnabled(Enable);
}

void MonitorModifyAddressesForMaster::cmdOK_Click() {
  close();
}

void MonitorModifyAddressesForMaster::cmdHelp_Click() {
  int topic = kHelpOther;
  switch (MonitorModifyAddrTab->currentIndex()) {
    case kPageLiveList:
      topic = kHelpPageLiveList;
      break;
    case kPageAddresses:
      topic = kHelpPageAddresses;
      break;
    case kPageHardware:
      topic = kHelpPageHardware;
      break;
    default:
      break;
  }
  HelpService::Show(this, topic);
}

void MonitorModifyAddressesForMaster::Form_MouseDown() {
  // A press beside the controls closes the editor without committing it;
  // closed first, so that the focus going to OK is no leaving of it.
  HideEditors();
  EnableEditButtons(true);
}

void MonitorModifyAddressesForMaster::mousePressEvent(QMouseEvent* event) {
  Form_MouseDown();
  QDialog::mousePressEvent(event);
}

void MonitorModifyAddressesForMaster::keyPressEvent(QKeyEvent* event) {
  // Escape only hides an in-place editor, which takes the key itself. With
  // none open it must not close the window: that would drop the address
  // lines the user has not saved.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Scrolls the grid that has the focus, whichever of the two the pointer is over; with the focus
// elsewhere the wheel does nothing here.
void MonitorModifyAddressesForMaster::MouseWheel(int32_t MouseKeys, int32_t Rotation, int32_t Xpos, int32_t Ypos) {
  QWidget* focus = focusWidget();
  for (QTableWidget* grid : {MSFlexGridAddr, MSFlexGridLiveList}) {
    if (focus == grid) ScrollFlexGridByWheel(grid, MouseKeys, Rotation, Xpos, Ypos);
  }
}

bool MonitorModifyAddressesForMaster::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ProgressBarMaster && event->type() == QEvent::MouseButtonPress) {
    Form_MouseDown();
  } else if (watched == MonitorModifyAddrTab->tabBar() && event->type() == QEvent::MouseButtonRelease) {
    // A click on the tab strip also closes the editors and resumes the
    // cycle when the page stays the same.
    QTimer::singleShot(0, this, &MonitorModifyAddressesForMaster::MonitorModifyAddrTab_Click);
  }
  // The event is passed on in both cases, so the tab bar still handles its own click. The slot
  // above is deferred for that reason: it runs after the tab bar has settled which page is
  // current.
  return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the cycle

void MonitorModifyAddressesForMaster::TimerAddr_Timer() {
  const TreLLAN* main = TreLLAN::Instance();
  // While monitor mode is off the tick does nothing but the timer keeps running, so reading goes
  // on by itself once the mode returns.
  if (!TimerAddr->isActive() || main == nullptr || !main->MonitorModify) return;
  // The cycle pauses while a cell is edited, whoever switched the timer on:
  // the line under the editor must not change under the user's eyes.
  if (editors_ != nullptr && editors_->Editing()) {
    TimerAddr->stop();
    return;
  }
  MonitorModifyCyclic();
}

void MonitorModifyAddressesForMaster::MonitorModifyCyclic() {
  // The heartbeat steps only with a fresh answer of the module; once an answer
  // is overdue the live list's stations lose their state words.
  const MonitorCycleWatch::Look look = cycleWatch_.Next();
  if (look == MonitorCycleWatch::Look::Fresh) {
    StepHeartbeat(HeartbeatValue, HeartbeatFalling);
    ProgressBarMaster->setValue(HeartbeatValue);
  }

  // Every line is read at each tick, whichever page is open.
  for (int row = 1; row < AddrRows(); ++row) {
    if (!addressGrid_->IsEmptyLine(row)) {
      addressGrid_->GetDataFromHardware(row);
      addressGrid_->EditStartText = QStringLiteral("XXX");
    } else {
      for (int col = 1; col <= 4; ++col) {
        // Only cells that still hold text are written, which spares the grid needless changes four
        // times a second. Column 0 is not touched.
        if (!AddrCell(row, col).isEmpty()) SetAddrCell(row, col, QString());
      }
    }
  }

  // A station whose diagnosis the engine cannot deliver any more stops the
  // cycle until the user resumes it.
  if (!liveList_->RefreshStates(look != MonitorCycleWatch::Look::Overdue)) TimerAddr->stop();
}

void MonitorModifyAddressesForMaster::cmdGetLiveList_Click() {
  liveList_->Read();
}

// Serves both a click on a station and scrolling the list. Either one resumes a cycle that stopped
// because a station could not be read.
void MonitorModifyAddressesForMaster::MSFlexGridLiveList_Click() {
  cmdOK->setEnabled(true);
  cmdHelp->setEnabled(true);
  cmdOK->setFocus();
  // Starting a running QTimer would begin its interval anew, and steady scrolling could then hold
  // back the next tick; hence the test.
  if (!TimerAddr->isActive()) TimerAddr->start();
}
