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
#include "services/PbCore.h"
#include "services/TrellanXml.h"
#include "services/ValidatingLineEdit.h"
#include "services/WindowHelpers.h"
#include "services/WindowRegistry.h"

namespace {

constexpr int kHelpWindow = 228;
constexpr int kHelpModules = 238;
constexpr int kHelpTags = 230;
constexpr int kHelpDiagnosis = 231;
constexpr int kHelpDpv1 = 272;

constexpr int kPageModules = 0;
constexpr int kPageTags = 1;
constexpr int kPageDiagnosis = 2;
constexpr int kPageDpv1 = 3;

constexpr int kCycleMs = 250;
constexpr int kDesignRows = 16;  // the heading row and 15 data rows

constexpr int32_t kGsdDpv1Slave = 12;
constexpr int32_t kSlaveDiagDetailed = 0;
constexpr int32_t kSlaveDiagSummary = 2;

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

QString KeyText(const char* key) {
  return LngText(QLatin1String(key));
}

}  // namespace

MonitorModifyForSlave::MonitorModifyForSlave(QWidget* parent)
    : QDialog(parent), rows_(std::make_unique<SlaveMonitorRows>(*this)) {
  setObjectName(QStringLiteral("MonitorModifyForSlave"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  BuildControls();
  WindowRegistry::Instance().Add(this);
  Form_Load();
}

MonitorModifyForSlave::~MonitorModifyForSlave() {
  // Hiding the dialog as it goes takes the focus out of an open editor; the
  // editors stop watching first, so that nothing is written from a window
  // being torn down.
  delete editors_;
  editors_ = nullptr;
  WindowRegistry::Instance().Remove(this);
}

void MonitorModifyForSlave::BuildControls() {
  setFixedSize(TwipsToPixels(QSize(9900, 7080)));
  MonitorModifyForSlaveTab = new QTabWidget(this);
  MonitorModifyForSlaveTab->setObjectName(QStringLiteral("MonitorModifyForSlaveTab"));
  MonitorModifyForSlaveTab->setGeometry(TwipsToPixels(QRect(120, 120, 9660, 6120)));
  const QStringList captions = {QStringLiteral("Module"), QStringLiteral("Tags"),
                                QStringLiteral("Diagnostic for Slave"), QStringLiteral("DPV1")};
  QList<QWidget*> pages;
  for (const QString& caption : captions) {
    auto* page = new QWidget();
    MonitorModifyForSlaveTab->addTab(page, caption);
    pages.append(page);
  }
  const auto frame = [](QWidget* page, const char* name, const QString& caption, const QRect& twips) {
    auto* f = new QGroupBox(caption, page);
    f->setObjectName(QLatin1String(name));
    f->setGeometry(TwipsToPixels(twips));
    return f;
  };
  const QRect upper(60, 60, 9420, 2760);
  const QRect lower(60, 2880, 9420, 2760);
  const QRect gridTwips(120, 300, 9180, 2340);
  frmInputModule = frame(pages[kPageModules], "frmInputModule", QStringLiteral("Input"), upper);
  frmOutputModule = frame(pages[kPageModules], "frmOutputModule", QStringLiteral("Output"), lower);
  frmInputTag = frame(pages[kPageTags], "frmInputTag", QStringLiteral("Input"), upper);
  frmOutputTag = frame(pages[kPageTags], "frmOutputTag", QStringLiteral("Output"), lower);
  frmSlaveDiagnostic = frame(pages[kPageDiagnosis], "frmSlaveDiagnostic", QStringLiteral("Slave diagnostic in detail"),
                             QRect(60, 60, 9420, 5200));
  MSFlexGridInputModule = MakeGrid(frmInputModule, "MSFlexGridInputModule", 5);
  MSFlexGridOutputModule = MakeGrid(frmOutputModule, "MSFlexGridOutputModule", 5);
  MSFlexGridInputTag = MakeGrid(frmInputTag, "MSFlexGridInputTag", 6);
  MSFlexGridOutputTag = MakeGrid(frmOutputTag, "MSFlexGridOutputTag", 6);
  for (QTableWidget* grid : {MSFlexGridInputModule, MSFlexGridOutputModule, MSFlexGridInputTag, MSFlexGridOutputTag})
    grid->setGeometry(TwipsToPixels(gridTwips));

  const auto editor = [](QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setFrame(false);
    e->hide();
    return e;
  };
  const auto formatList = [](QWidget* parent, const char* name) {
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->hide();
    return c;
  };
  txtInModule = editor(MSFlexGridInputModule->viewport(), "txtInModule");
  txtOutModule = editor(MSFlexGridOutputModule->viewport(), "txtOutModule");
  ComboInModule = formatList(MSFlexGridInputModule->viewport(), "ComboInModule");
  ComboOutModule = formatList(MSFlexGridOutputModule->viewport(), "ComboOutModule");
  txtInTag = editor(MSFlexGridInputTag->viewport(), "txtInTag");
  txtOutTag = editor(MSFlexGridOutputTag->viewport(), "txtOutTag");

  txtSlaveDiag = new QPlainTextEdit(frmSlaveDiagnostic);
  txtSlaveDiag->setObjectName(QStringLiteral("txtSlaveDiag"));
  txtSlaveDiag->setGeometry(TwipsToPixels(QRect(120, 300, 9180, 4780)));
  txtSlaveDiag->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtSlaveDiag->setLineWrapMode(QPlainTextEdit::NoWrap);
  QFont fixed(QStringLiteral("Courier New"));
  fixed.setStyleHint(QFont::Monospace);
  txtSlaveDiag->setFont(fixed);
  chkDetailDiagSlave = new QCheckBox(QStringLiteral("Details for Slave Diagnostic"), this);
  chkDetailDiagSlave->setObjectName(QStringLiteral("chkDetailDiagSlave"));
  chkDetailDiagSlave->setGeometry(TwipsToPixels(QRect(5400, 120, 4200, 300)));
  chkDetailDiagSlave->hide();

  // DP-V1 page.
  QWidget* dpv1 = pages[kPageDpv1];
  frmRead = frame(dpv1, "frmRead", QStringLiteral("Read Data"), QRect(60, 60, 9420, 2760));
  frmWrite = frame(dpv1, "frmWrite", QStringLiteral("Write Data"), QRect(60, 2880, 9420, 2760));
  const auto label = [](QWidget* parent, const char* name, const QString& text, int left, int top, int width) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(TwipsToPixels(QRect(left, top, width, 285)));
    return l;
  };
  const auto box = [](QWidget* parent, const char* name, int left, int top, int width) {
    auto* e = new ValidatingLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(TwipsToPixels(QRect(left, top, width, 315)));
    return e;
  };
  const auto button = [](QWidget* parent, const char* name, const QString& caption, const QRect& twips) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(TwipsToPixels(twips));
    b->setAutoDefault(false);
    return b;
  };
  lblSlotR = label(frmRead, "lblSlotR", QStringLiteral("Slot:"), 240, 420, 900);
  txtSlotR = box(frmRead, "txtSlotR", 1200, 390, 700);
  lblIndexR = label(frmRead, "lblIndexR", QStringLiteral("Index:"), 2100, 420, 900);
  TxtIndexR = box(frmRead, "TxtIndexR", 3060, 390, 700);
  lblReadLen = label(frmRead, "lblReadLen", QStringLiteral("Length:"), 3960, 420, 900);
  txtReadLen = box(frmRead, "txtReadLen", 4920, 390, 700);
  cmdRead = button(frmRead, "cmdRead", QStringLiteral("Read Data"), QRect(7800, 360, 1400, 375));
  lblDataR = label(frmRead, "lblDataR", QStringLiteral("Data:"), 240, 960, 900);
  LblHexR = label(frmRead, "LblHexR", QStringLiteral("(hex)"), 240, 1240, 900);
  txtDataRValue = new QPlainTextEdit(frmRead);
  txtDataRValue->setObjectName(QStringLiteral("txtDataRValue"));
  txtDataRValue->setGeometry(TwipsToPixels(QRect(1200, 930, 8000, 780)));
  txtDataRValue->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  txtDataRValue->setLineWrapMode(QPlainTextEdit::NoWrap);
  txtDataRValue->setBackgroundRole(QPalette::Button);
  txtDataRValue->viewport()->setBackgroundRole(QPalette::Button);
  lblStatusR = label(frmRead, "lblStatusR", QStringLiteral("Status"), 240, 1800, 900);
  lblStatusRValue = label(frmRead, "lblStatusRValue", QString(), 1200, 1800, 8000);
  LblSlotW = label(frmWrite, "LblSlotW", QStringLiteral("Slot:"), 240, 420, 900);
  txtSlotW = box(frmWrite, "txtSlotW", 1200, 390, 700);
  lblIndexW = label(frmWrite, "lblIndexW", QStringLiteral("Index:"), 2100, 420, 900);
  txtIndexW = box(frmWrite, "txtIndexW", 3060, 390, 700);
  lblWriteLen = label(frmWrite, "lblWriteLen", QStringLiteral("Length:"), 3960, 420, 900);
  txtWriteLen = box(frmWrite, "txtWriteLen", 4920, 390, 700);
  cmdWrite = button(frmWrite, "cmdWrite", QStringLiteral("Write Data"), QRect(7800, 360, 1400, 375));
  lblDataW = label(frmWrite, "lblDataW", QStringLiteral("Data:"), 240, 960, 900);
  lblHexW = label(frmWrite, "lblHexW", QStringLiteral("(hex)"), 240, 1240, 900);
  txtDataW = box(frmWrite, "txtDataW", 1200, 930, 8000);
  lblStatusW = label(frmWrite, "lblStatusW", QStringLiteral("Status"), 240, 1800, 900);
  lblStatusWValue = label(frmWrite, "lblStatusWValue", QString(), 1200, 1800, 8000);

  cmdOK = button(this, "cmdOK", QStringLiteral("OK"), QRect(120, 6480, 1215, 375));
  cmdHelp = button(this, "cmdHelp", QStringLiteral("Help"), QRect(8565, 6480, 1215, 375));
  ProgressBarSlave = new QProgressBar(this);
  ProgressBarSlave->setObjectName(QStringLiteral("ProgressBarSlave"));
  ProgressBarSlave->setRange(0, 100);
  ProgressBarSlave->setTextVisible(false);
  ProgressBarSlave->setGeometry(TwipsToPixels(QRect(6840, 6540, 1440, 255)));

  TimerSlave = new QTimer(this);
  TimerSlave->setObjectName(QStringLiteral("TimerSlave"));
  TimerSlave->setInterval(kCycleMs);

  connect(cmdOK, &QPushButton::clicked, this, &MonitorModifyForSlave::cmdOK_Click);
  // Help opens on the completed click only, once.
  connect(cmdHelp, &QPushButton::clicked, this, &MonitorModifyForSlave::cmdHelp_Click);
  connect(TimerSlave, &QTimer::timeout, this, &MonitorModifyForSlave::TimerSlave_Timer);
  connect(MonitorModifyForSlaveTab, &QTabWidget::currentChanged, this,
          &MonitorModifyForSlave::MonitorModifyForSlaveTab_Click);
  connect(chkDetailDiagSlave, &QCheckBox::clicked, this, &MonitorModifyForSlave::chkDetailDiagSlave_Click);
  connect(txtSlaveDiag, &QPlainTextEdit::textChanged, this, &MonitorModifyForSlave::txtSlaveDiag_Change);
  MonitorModifyForSlaveTab->tabBar()->installEventFilter(this);

  editors_ = new SlaveMonitorEditors(*this);
  dpv1_ = new SlaveMonitorDpv1(*this);
  const auto pressed = [this](QTableWidget* grid, bool module, bool input) {
    connect(grid, &QTableWidget::cellPressed, this, [this, module, input](int row, int col) {
      if (module)
        editors_->ModuleGridPressed(input, row + 1, col);
      else
        editors_->TagGridPressed(input, row + 1, col);
    });
    connect(grid->horizontalHeader(), &QHeaderView::sectionPressed, this, [this] { editors_->CloseAll(); });
    connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { editors_->CloseAll(); });
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { editors_->CloseAll(); });
  };
  pressed(MSFlexGridInputModule, true, true);
  pressed(MSFlexGridOutputModule, true, false);
  pressed(MSFlexGridInputTag, false, true);
  pressed(MSFlexGridOutputTag, false, false);
}

void MonitorModifyForSlave::AddHelp() {
  for (QWidget* w : std::initializer_list<QWidget*>{this, MonitorModifyForSlaveTab, cmdOK, cmdHelp})
    HelpService::SetHelpContextID(w, kHelpWindow);
  for (QWidget* w : std::initializer_list<QWidget*>{MSFlexGridInputModule, MSFlexGridOutputModule, txtInModule,
                                                    ComboInModule, txtOutModule, ComboOutModule})
    HelpService::SetHelpContextID(w, kHelpModules);
  for (QWidget* w : std::initializer_list<QWidget*>{MSFlexGridInputTag, txtInTag, MSFlexGridOutputTag, txtOutTag})
    HelpService::SetHelpContextID(w, kHelpTags);
  for (QWidget* w : std::initializer_list<QWidget*>{txtSlaveDiag, chkDetailDiagSlave})
    HelpService::SetHelpContextID(w, kHelpDiagnosis);
  for (QWidget* w :
       std::initializer_list<QWidget*>{txtSlotR, TxtIndexR, cmdRead, txtSlotW, txtIndexW, txtDataW, cmdWrite})
    HelpService::SetHelpContextID(w, kHelpDpv1);
  HelpService::InstallContextHelp(this);
}

void MonitorModifyForSlave::Form_Load() {
  AddHelp();
  if (const TreLLAN* main = TreLLAN::Instance(); main != nullptr && !main->LogoPath.isEmpty())
    setWindowIcon(QIcon(main->LogoPath));
  HeartbeatValue = 0;
  HeartbeatDown = 0;
  ProgressBarSlave->setValue(0);
  MonitorModifyForSlaveTab->setTabEnabled(kPageDpv1, false);
  PlaceOverMainWindow(this);
}

void MonitorModifyForSlave::GetDataForMonitorModify(const QString& SlaveName, const QString& adresse,
                                                    QWidget* ParentForm, int32_t PBNoVal) {
  auto* window = new MonitorModifyForSlave(TreLLAN::Instance());
  window->SetUp(SlaveName, adresse, ParentForm, PBNoVal);
  QGuiApplication::restoreOverrideCursor();
  window->exec();
}

void MonitorModifyForSlave::SetUp(const QString& SlaveName, const QString& adresse, QWidget* parentForm,
                                  int32_t PBNoVal) {
  PbCore& core = PbCore::Instance();
  ParentForm = parentForm;
  PBNo = PBNoVal;
  SlaveAddress = static_cast<int32_t>(std::nearbyint(LeadingNumber(adresse.trimmed())));
  InModuleRow = OutModuleRow = InTagRow = OutTagRow = 1;
  DPV1Started = 0;
  setWindowTitle(KeyText("/SlaveProperty/MMCaption") + QStringLiteral(" (") + adresse.trimmed() + QStringLiteral(") ") +
                 SlaveName);
  DPV1Setting = Setting(QStringLiteral("DPV1_MC2")).value_or(QString());
  SetLanguage();
  for (QComboBox* list : {ComboOutModule, ComboInModule}) {
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems({FormatHex, FormatBin, FormatBool, FormatDec, FormatReal, FormatStr});
    list->setCurrentIndex(0);
  }
  core.PBCORE_SetActiveSlave(PBNo, SlaveAddress);
  rows_->Walk();

  bool dpv1 = false;
  if (core.PBCORE_GetGSDProperty(kGsdDpv1Slave, BlankTransferText()) >= 0 &&
      core.TransferText().trimmed() == QLatin1String("1")) {
    dpv1 = core.PBCORE_GetSetSlaveProperty(SLAVE_DPV1_ACTIVATE, PBCORE_PROPERTY_GET, BlankTransferText()) >= 0 &&
           LeadingNumber(core.TransferText()) == 1;
  }
  MonitorModifyForSlaveTab->setTabEnabled(kPageDpv1, dpv1);

  DiagMode = kSlaveDiagSummary;
  ReadDiagnosis(false);
  TimerSlave->start();
  {
    const QSignalBlocker quiet(MonitorModifyForSlaveTab);
    MonitorModifyForSlaveTab->setCurrentIndex(kPageModules);
  }
  chkDetailDiagSlave->hide();
}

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
  caption(cmdOK, "/CmdOk");
  if (const auto t = Lng(QStringLiteral("/CmdHelp"))) cmdHelp->setText(GetMenuWithAlt(*t));
  for (QTableWidget* grid : {MSFlexGridInputModule, MSFlexGridOutputModule}) {
    grid->clearContents();
    SetMonitorGridHeadings(grid, kModuleColumns, static_cast<int>(std::size(kModuleColumns)));
  }
  for (QTableWidget* grid : {MSFlexGridInputTag, MSFlexGridOutputTag})
    SetMonitorGridHeadings(grid, kTagColumns, static_cast<int>(std::size(kTagColumns)));
  title(frmRead, "/SlaveProperty/ReadData");
  caption(cmdRead, "/SlaveProperty/ReadData");
  title(frmWrite, "/SlaveProperty/WriteData");
  caption(cmdWrite, "/SlaveProperty/WriteData");
  for (QLabel* l : {lblSlotR, LblSlotW}) caption(l, "/SlaveProperty/Slot");
  for (QLabel* l : {lblIndexR, lblIndexW}) caption(l, "/SlaveProperty/Index");
  for (QLabel* l : {lblReadLen, lblWriteLen}) caption(l, "/SlaveProperty/LblLength");
  for (QLabel* l : {lblDataR, lblDataW}) caption(l, "/SlaveProperty/Data");
  for (QLabel* l : {LblHexR, lblHexW}) caption(l, "/SlaveProperty/Hex");
  if (const auto t = Lng(QStringLiteral("/SlaveProperty/Status"))) {
    lblStatusR->setText(*t + QLatin1Char(':'));
    lblStatusW->setText(*t + QLatin1Char(':'));
  }
  StatusTextFault = KeyText("/Fault");
  StatusTextOK = KeyText("/OK");
  StatusTextDiag = KeyText("/Diag");
  FormatHex = KeyText("/Hex");
  FormatBool = KeyText("/Bool");
  FormatBin = KeyText("/Bin");
  FormatDec = KeyText("/Dec");
  FormatReal = KeyText("/Real");
  FormatStr = KeyText("/Str");
  for (int i = 0; i < 16; ++i)
    TagTypeNames[static_cast<size_t>(i)] = LngText(QStringLiteral("/SlaveProperty/TagType%1").arg(i));
  StatusTextOutside = KeyText("/Error/ErrOutSideIOData");
}

QString MonitorModifyForSlave::FormatName(int32_t code) const {
  const QString* names[] = {&FormatHex, &FormatBin, &FormatBool, &FormatDec, &FormatReal, &FormatStr};
  return code >= 0 && code < 6 ? *names[code] : QString();
}

int32_t MonitorModifyForSlave::FormatCode(const QString& name) const {
  for (int32_t code = 0; code < 6; ++code)
    if (name == FormatName(code)) return code;
  return -1;
}

QString MonitorModifyForSlave::Cell(const QTableWidget* grid, int row, int col) {
  return MonitorCell(grid, row, col);
}

void MonitorModifyForSlave::SetCell(QTableWidget* grid, int row, int col, const QString& text) {
  SetMonitorCell(grid, row, col, text);
}

int MonitorModifyForSlave::Rows(const QTableWidget* grid) {
  return grid->rowCount() + 1;
}

// ---------------------------------------------------------------- pages, buttons

void MonitorModifyForSlave::MonitorModifyForSlaveTab_Click() {
  for (QWidget* w : std::initializer_list<QWidget*>{txtInModule, txtOutModule, ComboOutModule, ComboInModule})
    w->hide();
  if (!TimerSlave->isActive() && !CommunicationLost) TimerSlave->start();
  const int page = MonitorModifyForSlaveTab->currentIndex();
  chkDetailDiagSlave->setVisible(page == kPageDiagnosis);
  if (DPV1Setting == QLatin1String("1")) {
    if (page == kPageDpv1) {
      PbCore::Instance().PBCORE_DPV1Start();
      DPV1Started = 1;
    } else if (DPV1Started == 1) {
      PbCore::Instance().PBCORE_DPV1Stop();
      DPV1Started = 0;
    }
  }
}

void MonitorModifyForSlave::cmdHelp_Click() {
  static constexpr int kTopics[] = {kHelpModules, kHelpTags, kHelpDiagnosis, kHelpDpv1};
  const int page = MonitorModifyForSlaveTab->currentIndex();
  HelpService::Show(this, page >= 0 && page < 4 ? kTopics[page] : kHelpWindow);
}

void MonitorModifyForSlave::StopDPV1IfStarted() {
  if (DPV1Setting == QLatin1String("1") && DPV1Started == 1) PbCore::Instance().PBCORE_DPV1Stop();
}

void MonitorModifyForSlave::cmdOK_Click() {
  StopDPV1IfStarted();
  close();
}

void MonitorModifyForSlave::closeEvent(QCloseEvent* event) {
  if (!closed_) {
    closed_ = true;
    TimerSlave->stop();
    if (ParentForm) {
      const TreLLAN* main = TreLLAN::Instance();
      if (auto* timer = ParentForm->findChild<QTimer*>(QStringLiteral("TimerMonitor"))) {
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
      if (key == Qt::Key_Left || key == Qt::Key_Right) {
        ChangeTab(this, key == Qt::Key_Left ? 37 : 39, MonitorModifyForSlaveTab);
        return true;
      }
    } else if (event->type() == QEvent::MouseButtonRelease) {
      // A click on the current tab also restarts a stopped refresh.
      QTimer::singleShot(0, this, [this] {
        if (!TimerSlave->isActive() && !CommunicationLost) TimerSlave->start();
      });
    }
  }
  return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the cycle

void MonitorModifyForSlave::TimerSlave_Timer() {
  const TreLLAN* main = TreLLAN::Instance();
  if (!TimerSlave->isActive() || main == nullptr || !main->MonitorModify) return;
  MonitorModifyCyclic();
}

void MonitorModifyForSlave::MonitorModifyCyclic() {
  // The heartbeat steps only with a fresh answer of the module; once an answer
  // is overdue the rows are not current and lose their state words. The
  // diagnosis read runs at every tick: it is how a lost link is found.
  const MonitorCycleWatch::Look look = cycleWatch_.Next();
  if (look == MonitorCycleWatch::Look::Fresh) {
    StepHeartbeat(HeartbeatValue, HeartbeatDown);
    ProgressBarSlave->setValue(HeartbeatValue);
  }
  if (look == MonitorCycleWatch::Look::Overdue) {
    rows_->ShowNotCurrent();
  } else {
    PbCore::Instance().PBCORE_SetActiveSlave(PBNo, SlaveAddress);
    if (MonitorModifyForSlaveTab->currentIndex() != kPageDpv1) rows_->Refresh();
  }
  ReadDiagnosis(true);
}

void MonitorModifyForSlave::ReadDiagnosis(bool inCycle) {
  PbCore& core = PbCore::Instance();
  int32_t mode = DiagMode;
  const int32_t rc = core.PBCORE_GetSlaveDiag(SlaveAddress, &mode, BlankTransferText());
  if (rc > 0) {
    if (core.TransferLength() >= 0) DiagText = core.TransferText();
    txtSlaveDiag->setPlainText(DiagText);
  } else if (rc < 0 && inCycle) {
    TimerSlave->stop();
    ReportCommunicationLoss(rc);
  }
}

void MonitorModifyForSlave::ReportCommunicationLoss(int32_t code) {
  // The link to the master module is gone. A bus view whose own monitor cycle
  // runs reports it and closes its monitor windows; without one the window
  // reports it itself, once, and closes.
  if (CommunicationLost || (code != -8 && code != -10)) return;
  const QTimer* busCycle = ParentForm ? ParentForm->findChild<QTimer*>(QStringLiteral("TimerMonitor")) : nullptr;
  if (busCycle != nullptr && busCycle->isActive()) return;
  CommunicationLost = true;
  QTimer::singleShot(0, this, [this] {
    const QString text = ErrorDef_ErrMessage_GetExtErrInfo();
    MsgBox(text, MsgCritical, KeyText("/Error/ErrMonitorModifyMode"));
    close();
  });
}

void MonitorModifyForSlave::chkDetailDiagSlave_Click() {
  DiagMode = chkDetailDiagSlave->isChecked() ? kSlaveDiagDetailed : kSlaveDiagSummary;
}

void MonitorModifyForSlave::txtSlaveDiag_Change() {
  if (restoringDiag_ || txtSlaveDiag->toPlainText() == DiagText) return;
  restoringDiag_ = true;
  txtSlaveDiag->setPlainText(DiagText);
  restoringDiag_ = false;
}

// ---------------------------------------------------------------- module monitor

void MonitorModifyForSlave::OpenModuleMonitor(bool input, int row) {
  const int32_t slot = input ? rows_->ModuleOfInRow(row) : rows_->ModuleOfOutRow(row);
  if (slot < 0) return;
  QTableWidget* grid = input ? MSFlexGridInputModule : MSFlexGridOutputModule;
  // The refresh goes on; the module monitor switches it on again when it closes.
  MonitorModifyForModules::ShowModal(Cell(grid, row, 0), slot, SlaveAddress, this, PBNo);
  if (TimerSlave->isActive()) cmdOK->setFocus();
}

bool MonitorModifyForSlave::MonitorTimerEnabled() const {
  return TimerSlave->isActive();
}

void MonitorModifyForSlave::EnableMonitorTimer() {
  if (!TimerSlave->isActive() && !CommunicationLost) TimerSlave->start();
}
