/*
 * Builds the slave window, sets it up for one slave of one master system, and runs its refresh
 * cycle. GetDataForMonitorModify creates the window, SetUp picks the slave in PbCore and starts
 * the timer, and each timer tick goes through MonitorModifyCyclic to the rows and the diagnosis.
 * The row, editor and DP-V1 helpers work on the same grids_, dpv1Controls_ and state_, so the
 * controls have to be built before the helpers. When a diagnosis read fails in the cycle the timer
 * stops, and a lost link may close the window.
 */
#include "online/MonitorModifyForSlave.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include "mainwindow/TreLLAN.h"
#include "online/MemoryAddressGrid.h"
#include "online/MonitorModifyForModules.h"
#include "online/MonitorWindowParts.h"
#include "online/SlaveMonitorDpv1.h"
#include "online/SlaveMonitorEditors.h"
#include "online/SlaveMonitorRows.h"
#include "pbcore.h"
#include "services/Conversions.h"
#include "services/ErrorDef.h"
#include "services/Help.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/PbCore.h"
#include "services/TrellanXml.h"
#include "services/ValidatingLineEdit.h"
#include "services/WindowHelpers.h"
#include "services/WindowRegistry.h"
#include "services/WindowTeardown.h"

namespace {

constexpr int kHelpWindow = 228;
constexpr int kHelpModules = 238;
constexpr int kHelpTags = 230;
constexpr int kHelpDiagnosis = 231;
constexpr int kHelpDpv1 = 272;

// These are tab indexes. They have to match the order of the captions in BuildPages, the order of
// kTopics in cmdHelp_Click and the numbered tab texts read in SetLanguage.
constexpr int kPageModules = 0;
constexpr int kPageTags = 1;
constexpr int kPageDiagnosis = 2;
constexpr int kPageDpv1 = 3;

// At 250 ms the grids and the diagnosis are read up to four times a second.
constexpr int kCycleMs = 250;
constexpr int kDesignRows = 16;  // the heading row and 15 data rows

constexpr int32_t kGsdDpv1Slave = 12;
// These two values are what state_.DiagMode holds and what ReadDiagnosis passes to
// PBCORE_GetSlaveDiag as the mode.
constexpr int32_t kSlaveDiagDetailed = 0;
constexpr int32_t kSlaveDiagSummary = 2;

// There is one entry per column, so the number of entries must equal the column count given to
// MakeGrid: 5 here and 6 for the tags. The numbers of either table add up to 8250 (2750 + 1500 +
// 1000 + 2000 + 1000 here), less than the 9180 a grid is wide. OpenModuleMonitor relies on the
// module name being column 0.
constexpr MonitorGridColumn kModuleColumns[] = {{"/SlaveProperty/ModuleName", 2750},
                                                {"/SlaveProperty/Address", 1500},
                                                {"/SlaveProperty/Format", 1000},
                                                {"/SlaveProperty/Value", 2000},
                                                {"/SlaveProperty/Status", 1000}};
constexpr MonitorGridColumn kTagColumns[] = {{"/SlaveProperty/ModuleName", 1950}, {"/SlaveProperty/TagName", 2000},
                                             {"/SlaveProperty/TagAddress", 1000}, {"/SlaveProperty/Format", 1300},
                                             {"/SlaveProperty/Value", 1000},      {"/SlaveProperty/Status", 1000}};

QTableWidget* MakeGrid(QWidget* parent, const char* name, int columns) {
  return MakeMonitorGrid(parent, name, kDesignRows, columns);
}

// Serves texts that have no built-in wording to fall back on. Captions that do have one are set
// through Lng instead, whose result can be empty and then leaves the caption alone.
QString KeyText(const char* key) {
  return LngText(QLatin1String(key));
}

}  // namespace

// Form_Load works on the finished controls, so it comes after BuildControls. The window is not
// tied to a slave until SetUp has run.
MonitorModifyForSlave::MonitorModifyForSlave(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("MonitorModifyForSlave"));
  // The window deletes itself once closed, so it has to be created on the heap and must not be
  // touched after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  BuildControls();
  WindowRegistry::Instance().Add(this);
  Form_Load();
}

MonitorModifyForSlave::~MonitorModifyForSlave() {
  DetachWindow(this);
  // Hiding the dialog as it goes takes the focus out of an open editor; the
  // editors stop watching first, so that nothing is written from a window
  // being torn down.
  delete editors_;
  // MonitorModifyForSlaveTab_Click tests this pointer, so it must not keep pointing at the deleted
  // editors. The delete also has to happen in this body, because rows_, state_ and grids_, on
  // which the editors were built, are destroyed right after it.
  editors_ = nullptr;
  WindowRegistry::Instance().Remove(this);
}

namespace {

// Positions and sizes in the build methods are given in twips, relative to the parent widget, and
// are converted only when the geometry is set.
QGroupBox* Frame(QWidget* page, const char* name, const QString& caption, const QRect& twips) {
  auto* f = new QGroupBox(caption, page);
  f->setObjectName(QLatin1String(name));
  f->setGeometry(TwipsToPixels(twips));
  return f;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text, int left, int top, int width) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QLatin1String(name));
  l->setGeometry(TwipsToPixels(QRect(left, top, width, 285)));
  return l;
}

ValidatingLineEdit* Box(QWidget* parent, const char* name, int left, int top, int width) {
  auto* e = new ValidatingLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  e->setGeometry(TwipsToPixels(QRect(left, top, width, 315)));
  return e;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, const QRect& twips) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QLatin1String(name));
  b->setGeometry(TwipsToPixels(twips));
  // In a dialog, Qt makes push buttons auto-default, and Return could then press one of them while
  // the user is finishing an entry in a field.
  b->setAutoDefault(false);
  return b;
}

// Starts hidden and without a frame, so that it can lie over a single grid cell once editing
// begins.
QLineEdit* CellEditor(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QLatin1String(name));
  e->setFrame(false);
  e->hide();
  return e;
}

QComboBox* FormatList(QWidget* parent, const char* name) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QLatin1String(name));
  c->hide();
  return c;
}

}  // namespace

// The order matters. The pages need the tab widget, the connections need all controls, and the
// helpers are given grids_ and dpv1Controls_ once these are filled. rows_ comes before editors_
// because the editors take a reference to it.
void MonitorModifyForSlave::BuildControls() {
  setFixedSize(TwipsToPixels(QSize(9900, 7080)));
  const QList<QWidget*> pages = BuildPages();
  BuildGridPages(pages[kPageModules], pages[kPageTags]);
  BuildDiagnosisPage(pages[kPageDiagnosis]);
  BuildDpv1Page(pages[kPageDpv1]);
  BuildButtons();
  ConnectControls();
  rows_ = std::make_unique<SlaveMonitorRows>(grids_, state_);
  // The editors get a callback for opening the module monitor, so the window keeps the slot lookup
  // and the modal call to itself in OpenModuleMonitor.
  editors_ = new SlaveMonitorEditors(this, grids_, state_, *rows_,
                                     [this](bool input, int row) { OpenModuleMonitor(input, row); });
  dpv1_ = new SlaveMonitorDpv1(this, dpv1Controls_, state_);
}

QList<QWidget*> MonitorModifyForSlave::BuildPages() {
  MonitorModifyForSlaveTab = new QTabWidget(this);
  MonitorModifyForSlaveTab->setObjectName(QStringLiteral("MonitorModifyForSlaveTab"));
  MonitorModifyForSlaveTab->setGeometry(TwipsToPixels(QRect(120, 120, 9660, 6120)));
  TabsTakeFocusOnClick(MonitorModifyForSlaveTab->tabBar());
  // These captions stand until SetLanguage finds translated ones. It looks for texts for the first
  // three pages only, so the last caption stays as written here.
  const QStringList captions = {QStringLiteral("Module"), QStringLiteral("Tags"),
                                QStringLiteral("Diagnostic for Slave"), QStringLiteral("DPV1")};
  QList<QWidget*> pages;
  for (const QString& caption : captions) {
    // The page has no parent yet; addTab makes it a child of the tab widget, which then owns it.
    auto* page = new QWidget();
    MonitorModifyForSlaveTab->addTab(page, caption);
    pages.append(page);
  }
  return pages;
}

void MonitorModifyForSlave::BuildGridPages(QWidget* modules, QWidget* tags) {
  // Both pages share this layout: the input frame ends at 60 + 2760 = 2820 and the output frame
  // starts at 2880, leaving a gap of 60.
  const QRect upper(60, 60, 9420, 2760);
  const QRect lower(60, 2880, 9420, 2760);
  frmInputModule = Frame(modules, "frmInputModule", QStringLiteral("Input"), upper);
  frmOutputModule = Frame(modules, "frmOutputModule", QStringLiteral("Output"), lower);
  frmInputTag = Frame(tags, "frmInputTag", QStringLiteral("Input"), upper);
  frmOutputTag = Frame(tags, "frmOutputTag", QStringLiteral("Output"), lower);
  SlaveMonitorGrids& g = grids_;
  g.MSFlexGridInputModule = MakeGrid(frmInputModule, "MSFlexGridInputModule", 5);
  g.MSFlexGridOutputModule = MakeGrid(frmOutputModule, "MSFlexGridOutputModule", 5);
  g.MSFlexGridInputTag = MakeGrid(frmInputTag, "MSFlexGridInputTag", 6);
  g.MSFlexGridOutputTag = MakeGrid(frmOutputTag, "MSFlexGridOutputTag", 6);
  for (QTableWidget* grid :
       {g.MSFlexGridInputModule, g.MSFlexGridOutputModule, g.MSFlexGridInputTag, g.MSFlexGridOutputTag})
    grid->setGeometry(TwipsToPixels(QRect(120, 300, 9180, 2340)));
  // The cell editors and format lists are children of the grid's viewport, not of the grid. Their
  // coordinates are therefore those of the cells, and they are clipped at the edge of the cell
  // area.
  g.txtInModule = CellEditor(g.MSFlexGridInputModule->viewport(), "txtInModule");
  g.txtOutModule = CellEditor(g.MSFlexGridOutputModule->viewport(), "txtOutModule");
  g.ComboInModule = FormatList(g.MSFlexGridInputModule->viewport(), "ComboInModule");
  g.ComboOutModule = FormatList(g.MSFlexGridOutputModule->viewport(), "ComboOutModule");
  g.txtInTag = CellEditor(g.MSFlexGridInputTag->viewport(), "txtInTag");
  g.txtOutTag = CellEditor(g.MSFlexGridOutputTag->viewport(), "txtOutTag");
}

void MonitorModifyForSlave::BuildDiagnosisPage(QWidget* page) {
  frmSlaveDiagnostic =
      Frame(page, "frmSlaveDiagnostic", QStringLiteral("Slave diagnostic in detail"), QRect(60, 60, 9420, 5200));
  txtSlaveDiag = new QPlainTextEdit(frmSlaveDiagnostic);
  txtSlaveDiag->setObjectName(QStringLiteral("txtSlaveDiag"));
  txtSlaveDiag->setGeometry(TwipsToPixels(QRect(120, 300, 9180, 4780)));
  txtSlaveDiag->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtSlaveDiag->setLineWrapMode(QPlainTextEdit::NoWrap);
  // A fixed-pitch font without line wrap keeps text that is aligned with spaces in its columns.
  // The style hint lets Qt pick another monospaced font where this one is not installed.
  QFont fixed(QStringLiteral("Courier New"));
  fixed.setStyleHint(QFont::Monospace);
  txtSlaveDiag->setFont(fixed);
  diagnosis_.Attach(txtSlaveDiag);
  // The check box belongs to the dialog, not to the page, and lies over the tab widget's top
  // strip, from 5400 to 9600 across. It is created after the tab widget and so is stacked above
  // it. Since it does not vanish with the page, MonitorModifyForSlaveTab_Click has to show and
  // hide it.
  chkDetailDiagSlave = new QCheckBox(QStringLiteral("Details for Slave Diagnostic"), this);
  chkDetailDiagSlave->setObjectName(QStringLiteral("chkDetailDiagSlave"));
  chkDetailDiagSlave->setGeometry(TwipsToPixels(QRect(5400, 120, 4200, 300)));
  chkDetailDiagSlave->hide();
}

void MonitorModifyForSlave::BuildDpv1Page(QWidget* page) {
  // Controls the DP-V1 helper works with go into dpv1Controls_. The frames and the fixed labels
  // stay members of the window, because only their texts change, in SetDpv1Language.
  SlaveMonitorDpv1Controls& d = dpv1Controls_;
  frmRead = Frame(page, "frmRead", QStringLiteral("Read Data"), QRect(60, 60, 9420, 2760));
  lblSlotR = Label(frmRead, "lblSlotR", QStringLiteral("Slot:"), 240, 420, 900);
  d.txtSlotR = Box(frmRead, "txtSlotR", 1200, 390, 700);
  lblIndexR = Label(frmRead, "lblIndexR", QStringLiteral("Index:"), 2100, 420, 900);
  d.TxtIndexR = Box(frmRead, "TxtIndexR", 3060, 390, 700);
  lblReadLen = Label(frmRead, "lblReadLen", QStringLiteral("Length:"), 3960, 420, 900);
  d.txtReadLen = Box(frmRead, "txtReadLen", 4920, 390, 700);
  d.cmdRead = Button(frmRead, "cmdRead", QStringLiteral("Read Data"), QRect(7800, 360, 1400, 375));
  lblDataR = Label(frmRead, "lblDataR", QStringLiteral("Data:"), 240, 960, 900);
  LblHexR = Label(frmRead, "LblHexR", QStringLiteral("(hex)"), 240, 1240, 900);
  d.txtDataRValue = new QPlainTextEdit(frmRead);
  d.txtDataRValue->setObjectName(QStringLiteral("txtDataRValue"));
  d.txtDataRValue->setGeometry(TwipsToPixels(QRect(1200, 930, 8000, 780)));
  d.txtDataRValue->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  d.txtDataRValue->setLineWrapMode(QPlainTextEdit::NoWrap);
  d.txtDataRValue->setBackgroundRole(QPalette::Button);
  // The text area is painted by the viewport, so the background role has to be set there as well
  // as on the edit itself.
  d.txtDataRValue->viewport()->setBackgroundRole(QPalette::Button);
  lblStatusR = Label(frmRead, "lblStatusR", QStringLiteral("Status"), 240, 1800, 900);
  d.lblStatusRValue = Label(frmRead, "lblStatusRValue", QString(), 1200, 1800, 8000);

  frmWrite = Frame(page, "frmWrite", QStringLiteral("Write Data"), QRect(60, 2880, 9420, 2760));
  LblSlotW = Label(frmWrite, "LblSlotW", QStringLiteral("Slot:"), 240, 420, 900);
  d.txtSlotW = Box(frmWrite, "txtSlotW", 1200, 390, 700);
  lblIndexW = Label(frmWrite, "lblIndexW", QStringLiteral("Index:"), 2100, 420, 900);
  d.txtIndexW = Box(frmWrite, "txtIndexW", 3060, 390, 700);
  lblWriteLen = Label(frmWrite, "lblWriteLen", QStringLiteral("Length:"), 3960, 420, 900);
  d.txtWriteLen = Box(frmWrite, "txtWriteLen", 4920, 390, 700);
  d.cmdWrite = Button(frmWrite, "cmdWrite", QStringLiteral("Write Data"), QRect(7800, 360, 1400, 375));
  lblDataW = Label(frmWrite, "lblDataW", QStringLiteral("Data:"), 240, 960, 900);
  lblHexW = Label(frmWrite, "lblHexW", QStringLiteral("(hex)"), 240, 1240, 900);
  d.txtDataW = Box(frmWrite, "txtDataW", 1200, 930, 8000);
  lblStatusW = Label(frmWrite, "lblStatusW", QStringLiteral("Status"), 240, 1800, 900);
  d.lblStatusWValue = Label(frmWrite, "lblStatusWValue", QString(), 1200, 1800, 8000);
}

void MonitorModifyForSlave::BuildButtons() {
  // The OK button and the timer are kept in grids_, so that the helpers given grids_ can reach
  // them too.
  grids_.cmdOK = Button(this, "cmdOK", QStringLiteral("OK"), QRect(120, 6480, 1215, 375));
  cmdHelp = Button(this, "cmdHelp", QStringLiteral("Help"), QRect(8565, 6480, 1215, 375));
  ProgressBarSlave = new QProgressBar(this);
  ProgressBarSlave->setObjectName(QStringLiteral("ProgressBarSlave"));
  // The bar shows state_.HeartbeatValue directly, so 0 to 100 is the range in which a heartbeat
  // step is visible.
  ProgressBarSlave->setRange(0, 100);
  ProgressBarSlave->setTextVisible(false);
  ProgressBarSlave->setGeometry(TwipsToPixels(QRect(6840, 6540, 1440, 255)));
  grids_.TimerSlave = new QTimer(this);
  grids_.TimerSlave->setObjectName(QStringLiteral("TimerSlave"));
  // Only the interval is set here. SetUp starts the timer after the first reads, so no tick can
  // meet a window without a slave.
  grids_.TimerSlave->setInterval(kCycleMs);
}

// This runs before BuildControls has created editors_. The grid handlers capture the window and
// read editors_ only when a signal arrives, so they find the object made later.
void MonitorModifyForSlave::ConnectControls() {
  connect(grids_.cmdOK, &QPushButton::clicked, this, &MonitorModifyForSlave::cmdOK_Click);
  // Help opens on the completed click only, once.
  connect(cmdHelp, &QPushButton::clicked, this, &MonitorModifyForSlave::cmdHelp_Click);
  connect(grids_.TimerSlave, &QTimer::timeout, this, &MonitorModifyForSlave::TimerSlave_Timer);
  connect(MonitorModifyForSlaveTab, &QTabWidget::currentChanged, this,
          &MonitorModifyForSlave::MonitorModifyForSlaveTab_Click);
  // The clicked signal comes from the user's action only; setting the box from code would not run
  // the handler.
  connect(chkDetailDiagSlave, &QCheckBox::clicked, this, &MonitorModifyForSlave::chkDetailDiagSlave_Click);
  connect(txtSlaveDiag, &QPlainTextEdit::textChanged, this, &MonitorModifyForSlave::txtSlaveDiag_Change);
  MonitorModifyForSlaveTab->tabBar()->installEventFilter(this);
  // Qt counts data rows from 0, while the helpers count the heading as row 0. A press on the first
  // data row thus arrives as 0 and is passed on as 1.
  const auto pressed = [this](QTableWidget* grid, bool module, bool input) {
    connect(grid, &QTableWidget::cellPressed, this, [this, module, input](int row, int col) {
      if (module)
        editors_->ModuleGridPressed(input, row + 1, col);
      else
        editors_->TagGridPressed(input, row + 1, col);
    });
    // A press on the headings or a scroll in either direction closes an open editor, because the
    // cell it belongs to may no longer be where the editor was opened.
    connect(grid->horizontalHeader(), &QHeaderView::sectionPressed, this, [this] { editors_->CloseAll(); });
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { editors_->CloseAll(); });
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { editors_->CloseAll(); });
  };
  pressed(grids_.MSFlexGridInputModule, true, true);
  pressed(grids_.MSFlexGridOutputModule, true, false);
  pressed(grids_.MSFlexGridInputTag, false, true);
  pressed(grids_.MSFlexGridOutputTag, false, false);
}

void MonitorModifyForSlave::AddHelp() {
  for (QWidget* w : std::initializer_list<QWidget*>{this, MonitorModifyForSlaveTab, grids_.cmdOK, cmdHelp})
    HelpService::SetHelpContextID(w, kHelpWindow);
  for (QWidget* w :
       std::initializer_list<QWidget*>{grids_.MSFlexGridInputModule, grids_.MSFlexGridOutputModule, grids_.txtInModule,
                                       grids_.ComboInModule, grids_.txtOutModule, grids_.ComboOutModule})
    HelpService::SetHelpContextID(w, kHelpModules);
  for (QWidget* w : std::initializer_list<QWidget*>{grids_.MSFlexGridInputTag, grids_.txtInTag,
                                                    grids_.MSFlexGridOutputTag, grids_.txtOutTag})
    HelpService::SetHelpContextID(w, kHelpTags);
  for (QWidget* w : std::initializer_list<QWidget*>{txtSlaveDiag, chkDetailDiagSlave})
    HelpService::SetHelpContextID(w, kHelpDiagnosis);
  for (QWidget* w : std::initializer_list<QWidget*>{
           dpv1Controls_.txtSlotR, dpv1Controls_.TxtIndexR, dpv1Controls_.cmdRead, dpv1Controls_.txtSlotW,
           dpv1Controls_.txtIndexW, dpv1Controls_.txtDataW, dpv1Controls_.cmdWrite})
    HelpService::SetHelpContextID(w, kHelpDpv1);
  HelpService::InstallContextHelp(this);
}

void MonitorModifyForSlave::Form_Load() {
  AddHelp();
  if (const TreLLAN* main = TreLLAN::Instance(); main != nullptr && !main->LogoPath.isEmpty())
    setWindowIcon(QIcon(main->LogoPath));
  state_.HeartbeatValue = 0;
  state_.HeartbeatDown = 0;
  ProgressBarSlave->setValue(0);
  // The DP-V1 page stays closed until SetUp has asked whether the slave supports it and has it
  // activated.
  MonitorModifyForSlaveTab->setTabEnabled(kPageDpv1, false);
  PlaceOverMainWindow(this);
}

void MonitorModifyForSlave::GetDataForMonitorModify(const QString& SlaveName, const QString& adresse,
                                                    QWidget* ParentForm, int32_t PBNoVal) {
  // No owner is kept here. exec() deletes the window when it ends, because of the delete-on-close
  // attribute, so the pointer is not valid after the last line.
  auto* window = new MonitorModifyForSlave(TreLLAN::Instance());
  window->SetUp(SlaveName, adresse, ParentForm, PBNoVal);
  // The override cursor is taken off before the modal loop starts; otherwise it would stay over
  // the window for as long as that is open.
  QGuiApplication::restoreOverrideCursor();
  window->exec();
}

void MonitorModifyForSlave::SetUp(const QString& SlaveName, const QString& adresse, QWidget* parentForm,
                                  int32_t PBNoVal) {
  PbCore& core = PbCore::Instance();
  parentForm_ = parentForm;
  state_.PBNo = PBNoVal;
  // The address comes as text and is rounded to a whole number: " 7 " is trimmed and gives 7.
  state_.SlaveAddress = static_cast<int32_t>(std::nearbyint(LeadingNumber(adresse.trimmed())));
  // Row 0 is the heading in this numbering, so 1 is the first data row.
  state_.InModuleRow = state_.OutModuleRow = state_.InTagRow = state_.OutTagRow = 1;
  state_.DPV1Started = 0;
  setWindowTitle(KeyText("/SlaveProperty/MMCaption") + QStringLiteral(" (") + adresse.trimmed() + QStringLiteral(") ") +
                 ReadableBeginning(SlaveName));
  // A missing setting gives a text that is not "1", and then neither
  // MonitorModifyForSlaveTab_Click nor StopDPV1IfStarted makes a DP-V1 start or stop call.
  state_.DPV1Setting = Setting(QStringLiteral("DPV1_MC2")).value_or(QString());
  SetLanguage();
  // The format texts are read by SetLanguage, so the lists can be filled only after it. Signals
  // are blocked because clearing and filling a list changes its index, which would look like a
  // choice made by the user.
  for (QComboBox* list : {grids_.ComboOutModule, grids_.ComboInModule}) {
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(
        {state_.FormatHex, state_.FormatBin, state_.FormatBool, state_.FormatDec, state_.FormatReal, state_.FormatStr});
    list->setCurrentIndex(0);
  }
  // The property calls below name no slave, so the slave has to be selected first.
  core.PBCORE_SetActiveSlave(state_.PBNo, state_.SlaveAddress);
  // The name is used only if both the call and the transferred length report success; otherwise
  // the diagnosis box gets no designation.
  if (core.PBCORE_GetSetSlaveProperty(SLAVE_NAME, PBCORE_PROPERTY_GET, BlankTransferText()) >= 0 &&
      core.TransferLength() >= 0)
    diagnosis_.SetDesignation(core.TransferText());
  rows_->Walk();

  // Two answers must both be yes: the GSD property has to read "1" and DP-V1 has to be activated
  // for this slave. A slave that supports it but answers 0 to the second question keeps the page
  // disabled.
  bool dpv1 = false;
  if (core.PBCORE_GetGSDProperty(kGsdDpv1Slave, BlankTransferText()) >= 0 &&
      core.TransferText().trimmed() == QLatin1String("1")) {
    dpv1 = core.PBCORE_GetSetSlaveProperty(SLAVE_DPV1_ACTIVATE, PBCORE_PROPERTY_GET, BlankTransferText()) >= 0 &&
           LeadingNumber(core.TransferText()) == 1;
  }
  MonitorModifyForSlaveTab->setTabEnabled(kPageDpv1, dpv1);

  state_.DiagMode = kSlaveDiagSummary;
  // The first read is made outside the cycle, so an error here neither stops the timer nor reports
  // a lost link. The first tick repeats the read and deals with a lasting error.
  ReadDiagnosis(false);
  grids_.TimerSlave->start();
  {
    // With signals blocked, going to the first page does not run MonitorModifyForSlaveTab_Click.
    // That is why the check box is hidden by hand below.
    const QSignalBlocker quiet(MonitorModifyForSlaveTab);
    MonitorModifyForSlaveTab->setCurrentIndex(kPageModules);
  }
  chkDetailDiagSlave->hide();
}

// A caption is replaced only if a text for its key is found; otherwise the wording given when the
// control was built stays.
void MonitorModifyForSlave::SetLanguage() {
  for (int page = 0; page < 3; ++page) {
    if (const auto t = Lng(QStringLiteral("/SlaveProperty/MMTab%1").arg(page)))
      MonitorModifyForSlaveTab->setTabText(page, *t);
  }
  const auto title = [](QGroupBox* frame, const char* key) {
    if (const auto t = Lng(QLatin1String(key))) frame->setTitle(*t);
  };
  const auto caption = [](auto* control, const char* key) {
    if (const auto t = Lng(QLatin1String(key))) control->setText(*t);
  };
  title(frmInputModule, "/SlaveProperty/FrmInput");
  title(frmInputTag, "/SlaveProperty/FrmInput");
  title(frmOutputModule, "/SlaveProperty/FrmOutput");
  title(frmOutputTag, "/SlaveProperty/FrmOutput");
  title(frmSlaveDiagnostic, "/SlaveProperty/FrmSlaveDiagnostic");
  caption(chkDetailDiagSlave, "/SlaveProperty/ChkDetailDiagSlave");
  caption(grids_.cmdOK, "/CmdOk");
  if (const auto t = Lng(QStringLiteral("/CmdHelp"))) cmdHelp->setText(GetMenuWithAlt(*t));
  for (QTableWidget* grid : {grids_.MSFlexGridInputModule, grids_.MSFlexGridOutputModule}) {
    grid->clearContents();
    SetMonitorGridHeadings(grid, kModuleColumns, static_cast<int>(std::size(kModuleColumns)), {0, 3});
  }
  for (QTableWidget* grid : {grids_.MSFlexGridInputTag, grids_.MSFlexGridOutputTag})
    SetMonitorGridHeadings(grid, kTagColumns, static_cast<int>(std::size(kTagColumns)), {1, 4});
  SetDpv1Language();
  // SetUp builds the format lists from the texts read here, so this has to be done before
  // SetLanguage returns.
  ReadStateTexts();
}

void MonitorModifyForSlave::SetDpv1Language() {
  const auto title = [](QGroupBox* frame, const char* key) {
    if (const auto t = Lng(QLatin1String(key))) frame->setTitle(*t);
  };
  const auto caption = [](auto* control, const char* key) {
    if (const auto t = Lng(QLatin1String(key))) control->setText(*t);
  };
  title(frmRead, "/SlaveProperty/ReadData");
  caption(dpv1Controls_.cmdRead, "/SlaveProperty/ReadData");
  title(frmWrite, "/SlaveProperty/WriteData");
  caption(dpv1Controls_.cmdWrite, "/SlaveProperty/WriteData");
  for (QLabel* l : {lblSlotR, LblSlotW}) caption(l, "/SlaveProperty/Slot");
  for (QLabel* l : {lblIndexR, lblIndexW}) caption(l, "/SlaveProperty/Index");
  for (QLabel* l : {lblReadLen, lblWriteLen}) caption(l, "/SlaveProperty/LblLength");
  for (QLabel* l : {lblDataR, lblDataW}) caption(l, "/SlaveProperty/Data");
  for (QLabel* l : {LblHexR, lblHexW}) caption(l, "/SlaveProperty/Hex");
  if (const auto t = Lng(QStringLiteral("/SlaveProperty/Status"))) {
    lblStatusR->setText(*t + QLatin1Char(':'));
    lblStatusW->setText(*t + QLatin1Char(':'));
  }
}

void MonitorModifyForSlave::ReadStateTexts() {
  state_.StatusTextFault = KeyText("/Fault");
  state_.StatusTextOK = KeyText("/OK");
  state_.StatusTextDiag = KeyText("/Diag");
  state_.FormatHex = KeyText("/Hex");
  state_.FormatBool = KeyText("/Bool");
  state_.FormatBin = KeyText("/Bin");
  state_.FormatDec = KeyText("/Dec");
  state_.FormatReal = KeyText("/Real");
  state_.FormatStr = KeyText("/Str");
  // The index is part of the key, so entry 0 takes TagType0 and entry 15 takes TagType15.
  // TagTypeNames needs at least 16 places.
  for (int i = 0; i < 16; ++i)
    state_.TagTypeNames[static_cast<size_t>(i)] = LngText(QStringLiteral("/SlaveProperty/TagType%1").arg(i));
  state_.StatusTextOutside = KeyText("/Error/ErrOutSideIOData");
}

QString MonitorModifyForSlave::Cell(const QTableWidget* grid, int row, int col) {
  return MonitorCell(grid, row, col);
}

void MonitorModifyForSlave::SetCell(QTableWidget* grid, int row, int col, const QString& text) {
  SetMonitorCell(grid, row, col, text);
}

int MonitorModifyForSlave::Rows(const QTableWidget* grid) {
  // Adds the heading, which Qt does not count: 15 data rows give 16.
  return grid->rowCount() + 1;
}

// ---------------------------------------------------------------- pages, buttons

void MonitorModifyForSlave::MonitorModifyForSlaveTab_Click() {
  // editors_ is null until BuildControls has made it and again once the destructor has deleted it.
  if (editors_ != nullptr) editors_->CloseModuleControls();
  // Changing the page restarts a refresh that a failed read has stopped, but not after the link
  // was reported lost.
  if (!grids_.TimerSlave->isActive() && !state_.CommunicationLost) grids_.TimerSlave->start();
  const int page = MonitorModifyForSlaveTab->currentIndex();
  chkDetailDiagSlave->setVisible(page == kPageDiagnosis);
  // DP-V1 access is open only while its page is shown. Going from page 0 to 3 starts it and sets
  // the flag, going on to page 1 stops it and clears the flag, and a further change to page 2
  // finds the flag at 0 and calls nothing.
  if (state_.DPV1Setting == QLatin1String("1")) {
    if (page == kPageDpv1) {
      PbCore::Instance().PBCORE_DPV1Start();
      state_.DPV1Started = 1;
    } else if (state_.DPV1Started == 1) {
      PbCore::Instance().PBCORE_DPV1Stop();
      state_.DPV1Started = 0;
    }
  }
}

void MonitorModifyForSlave::cmdHelp_Click() {
  static constexpr int kTopics[] = {kHelpModules, kHelpTags, kHelpDiagnosis, kHelpDpv1};
  const int page = MonitorModifyForSlaveTab->currentIndex();
  // The page index picks the topic, so page 2 opens 231. With no current page the index is -1 and
  // the topic of the whole window is shown.
  HelpService::Show(this, page >= 0 && page < 4 ? kTopics[page] : kHelpWindow);
}

void MonitorModifyForSlave::StopDPV1IfStarted() {
  if (state_.DPV1Setting == QLatin1String("1") && state_.DPV1Started == 1) PbCore::Instance().PBCORE_DPV1Stop();
}

void MonitorModifyForSlave::cmdOK_Click() {
  StopDPV1IfStarted();
  close();
}

void MonitorModifyForSlave::closeEvent(QCloseEvent* event) {
  // A window can receive more than one close event; the flag lets the leaving steps run only for
  // the first.
  if (!closed_) {
    closed_ = true;
    grids_.TimerSlave->stop();
    // parentForm_ is a QPointer and turns null if the bus view has been deleted in the meantime.
    if (parentForm_) {
      const TreLLAN* main = TreLLAN::Instance();
      // The bus view's timer is found by its object name, so renaming it there would break this
      // link without a compile error. Whether it runs afterwards depends on monitor mode alone,
      // not on its state before.
      if (auto* timer = parentForm_->findChild<QTimer*>(QStringLiteral("TimerMonitor"))) {
        if (main != nullptr && main->MonitorModify)
          timer->start();
        else
          timer->stop();
      }
      StopDPV1IfStarted();
    }
  }
  event->accept();
}

bool MonitorModifyForSlave::eventFilter(QObject* watched, QEvent* event) {
  if (watched == MonitorModifyForSlaveTab->tabBar()) {
    if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      // The arrows put the focus on the tab control and are then its own:
      // they turn the page.
      if (key == Qt::Key_Left || key == Qt::Key_Right)
        ChangeTab(this, key == Qt::Key_Left ? 37 : 39, MonitorModifyForSlaveTab);
    } else if (event->type() == QEvent::MouseButtonRelease) {
      // A click on the current tab also restarts a stopped refresh.
      QTimer::singleShot(0, this, [this] {
        // The check waits until the mouse release has been handled. Because the window is the
        // context object, the call is dropped if the window is destroyed first.
        if (!grids_.TimerSlave->isActive() && !state_.CommunicationLost) grids_.TimerSlave->start();
      });
    }
  }
  return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the cycle

void MonitorModifyForSlave::TimerSlave_Timer() {
  const TreLLAN* main = TreLLAN::Instance();
  // A tick with monitor mode off is skipped but leaves the timer running, so the refresh resumes
  // by itself when the mode is on again.
  if (!grids_.TimerSlave->isActive() || main == nullptr || !main->MonitorModify) return;
  MonitorModifyCyclic();
}

void MonitorModifyForSlave::MonitorModifyCyclic() {
  // The heartbeat steps only with a fresh answer of the module; once an answer
  // is overdue the rows are not current and lose their state words. The
  // diagnosis read runs at every tick: it is how a lost link is found.
  const MonitorCycleWatch::Look look = cycleWatch_.Next();
  // An answer that is neither fresh nor overdue leaves the progress bar where it is, while the
  // rows are still refreshed below.
  if (look == MonitorCycleWatch::Look::Fresh) {
    StepHeartbeat(state_.HeartbeatValue, state_.HeartbeatDown);
    ProgressBarSlave->setValue(state_.HeartbeatValue);
  }
  if (look == MonitorCycleWatch::Look::Overdue) {
    rows_->ShowNotCurrent();
  } else {
    // PbCore is a single shared instance, so the slave is selected anew at each refresh instead of
    // relying on the choice made in SetUp.
    PbCore::Instance().PBCORE_SetActiveSlave(state_.PBNo, state_.SlaveAddress);
    // The grids cannot be seen while the DP-V1 page is open, so reading their rows is left out
    // there.
    if (MonitorModifyForSlaveTab->currentIndex() != kPageDpv1) rows_->Refresh();
  }
  ReadDiagnosis(true);
}

void MonitorModifyForSlave::ReadDiagnosis(bool inCycle) {
  PbCore& core = PbCore::Instance();
  // The call gets a pointer to a copy, so whatever it may write there does not change the mode
  // chosen by the check box.
  int32_t mode = state_.DiagMode;
  const int32_t rc = core.PBCORE_GetSlaveDiag(state_.SlaveAddress, &mode, BlankTransferText());
  // A positive result shows the diagnosis; if its length is negative, the last text is shown
  // again. Zero changes nothing. A negative result in the cycle stops the timer: -8 may then be
  // reported as a lost link, while -5, say, only pauses the refresh until a page change or a click
  // on the tabs restarts it.
  if (rc > 0) {
    if (core.TransferLength() >= 0) state_.DiagText = core.TransferText();
    diagnosis_.Show(state_.DiagText);
  } else if (rc < 0 && inCycle) {
    grids_.TimerSlave->stop();
    ReportCommunicationLoss(rc);
  }
}

void MonitorModifyForSlave::ReportCommunicationLoss(int32_t code) {
  // The link to the master module is gone. A bus view whose own monitor cycle
  // runs reports it and closes its monitor windows; without one the window
  // reports it itself, once, and closes.
  if (state_.CommunicationLost || (code != -8 && code != -10)) return;
  const QTimer* busCycle = parentForm_ ? parentForm_->findChild<QTimer*>(QStringLiteral("TimerMonitor")) : nullptr;
  if (busCycle != nullptr && busCycle->isActive()) return;
  // Set before the message appears, so that neither a click on the tabs nor EnableMonitorTimer can
  // restart the refresh, and no second report is queued while the first is open.
  state_.CommunicationLost = true;
  // The message box runs its own event loop and close() ends the window, so both wait until the
  // current timer tick has returned.
  QTimer::singleShot(0, this, [this] {
    const QString text = ErrorDef_ErrMessage_GetExtErrInfo();
    MsgBox(text, MsgCritical, KeyText("/Error/ErrMonitorModifyMode"));
    close();
  });
}

void MonitorModifyForSlave::chkDetailDiagSlave_Click() {
  // Nothing is read here. The next tick passes the new mode to the diagnosis read, so the text
  // follows after at most about 250 ms while the refresh runs.
  state_.DiagMode = chkDetailDiagSlave->isChecked() ? kSlaveDiagDetailed : kSlaveDiagSummary;
}

void MonitorModifyForSlave::txtSlaveDiag_Change() {
  // The signal comes for every change of the text, including those made when diagnosis_ shows a
  // new one.
  diagnosis_.TextChanged();
}

// ---------------------------------------------------------------- module monitor

void MonitorModifyForSlave::OpenModuleMonitor(bool input, int row) {
  // The row is counted with the heading as row 0. A negative slot means that the row has no module
  // to open, and the request is dropped.
  const int32_t slot = input ? rows_->ModuleOfInRow(row) : rows_->ModuleOfOutRow(row);
  if (slot < 0) return;
  QTableWidget* grid = input ? grids_.MSFlexGridInputModule : grids_.MSFlexGridOutputModule;
  // The refresh goes on; the module monitor switches it on again when it closes.
  MonitorModifyForModules::ShowModal(Cell(grid, row, 0), slot, state_.SlaveAddress, this, state_.PBNo);
  // This is reached only after the modal module monitor has closed. If the refresh is running by
  // then, the focus goes to OK.
  if (grids_.TimerSlave->isActive()) grids_.cmdOK->setFocus();
}

bool MonitorModifyForSlave::MonitorTimerEnabled() const {
  return grids_.TimerSlave->isActive();
}

void MonitorModifyForSlave::EnableMonitorTimer() {
  // Calling start() on a running QTimer would begin its interval afresh and delay the next tick,
  // hence the check. After a lost link the request is ignored, because the window is about to
  // close.
  if (!grids_.TimerSlave->isActive() && !state_.CommunicationLost) grids_.TimerSlave->start();
}
