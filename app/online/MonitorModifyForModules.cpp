/*
 * Shows a module's process data in a modal dialog and keeps it current by polling the engine.
 * ShowModal creates the window, GetDataFromMainForm stores the module's address, polls once and
 * starts the timer, and each tick repeats the poll through MonitotModifyCyclic. A poll selects the
 * slave, asks for the module's byte counts and lets ReadDirection carry each non-empty direction
 * from the engine's transfer text into its grid and the state label. The engine calls depend on
 * that order, because the byte count query names no slave. A failing read stops the timer, while
 * an engine exception in the preparing calls only ends the current poll.
 */
#include "online/MonitorModifyForModules.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>

#include "mainwindow/StationWindowSeam.h"
#include "mainwindow/TreLLAN.h"
#include "online/ModuleMonitorValues.h"
#include "online/ModuleOutputEditor.h"
#include "online/MonitorTimerOwner.h"
#include "online/MonitorWindowParts.h"
#include "pbcore.h"
#include "services/Conversions.h"
#include "services/Help.h"
#include "services/OutsideText.h"
#include "services/PbCore.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"
#include "services/WindowRegistry.h"
#include "services/WindowTeardown.h"

namespace {

constexpr int kHelpWindow = 232;
constexpr int kCycleMs = 250;
constexpr int kGridRows = 246;  // the heading row and 245 value rows

constexpr MonitorGridColumn kColumns[] = {{"/ModuleProperty/Byte", 1500}, {"/ModuleProperty/Value", 1515}};

// ReadDirection treats a state other than these two as a diagnosis.
constexpr int32_t kSlaveStateFault = 0;
constexpr int32_t kSlaveStateOk = 1;
// Negative, yet not a failure for ReadDirection: the grid is emptied, the label says why and
// polling goes on.
constexpr int32_t kOutsideIoData = -17;

QString KeyText(const char* key) {
  return LngText(QLatin1String(key));
}

}  // namespace

// Registers a callback that blocks its caller until the monitor closes. The bus number comes last
// in both signatures, and the view's own window is passed on so that closeEvent can restart that
// window's timer.
void InstallModuleMonitor() {
  StationWindows().moduleMonitor = [](const QString& moduleName, int32_t slotNumber, int32_t slaveAddress,
                                      StationWindowView& view, int32_t pbNo) {
    MonitorModifyForModules::ShowModal(moduleName, slotNumber, slaveAddress, view.ViewWindow(), pbNo);
  };
}

MonitorModifyForModules::MonitorModifyForModules(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("MonitorModifyForModules"));
  // The window must live on the heap: it is destroyed when it closes, so no caller may touch it
  // after exec returns.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  // Controls come first, because Form_Load writes captions and list entries into them and ends by
  // calling ComboFormat_Click.
  BuildControls();
  WindowRegistry::Instance().Add(this);
  Form_Load();
}

MonitorModifyForModules::~MonitorModifyForModules() {
  DetachWindow(this);
  // Hiding the dialog as it goes takes the focus out of an open editor; the
  // editor stops watching first, so that nothing is written from a window
  // being torn down.
  delete editor_;
  // ComboFormat_Click tests this pointer before it uses the editor, so the deleted address must
  // not stay here.
  editor_ = nullptr;
  WindowRegistry::Instance().Remove(this);
}

void MonitorModifyForModules::BuildControls() {
  // A twip is 1/1440 inch, so at 96 dpi this is 257 by 517 pixels (3855 / 15 and 7755 / 15).
  setFixedSize(TwipsToPixels(QSize(3855, 7755)));
  const auto label = [this](const char* name, const QString& text, const QRect& twips) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QLatin1String(name));
    l->setGeometry(TwipsToPixels(twips));
    return l;
  };
  // The captions end where the lists begin; a longer translation grows to the left.
  lblFormat = label("lblFormat", QStringLiteral("Format: "), QRect(120, 180, 1250, 255));
  lblFormat->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  ComboFormat = new QComboBox(this);
  ComboFormat->setObjectName(QStringLiteral("ComboFormat"));
  ComboFormat->setGeometry(TwipsToPixels(QRect(1440, 120, 1575, 315)));
  lblStatus = label("lblStatus", QStringLiteral("Status:"), QRect(120, 600, 1250, 255));
  lblStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lblStatusValue = label("lblStatusValue", QString(), QRect(1440, 600, 1575, 285));

  const auto frame = [this](const char* name, const QString& caption, const QRect& twips) {
    auto* f = new QGroupBox(caption, this);
    f->setObjectName(QLatin1String(name));
    f->setGeometry(TwipsToPixels(twips));
    return f;
  };
  frmInput = frame("frmInput", QStringLiteral("Input"), QRect(120, 960, 3615, 3135));
  frmOutput = frame("frmOutput", QStringLiteral("Output"), QRect(120, 4080, 3615, 3135));
  const QRect gridTwips(120, 240, 3375, 2775);
  MSFlexGridIn = MakeMonitorGrid(frmInput, "MSFlexGridIn", kGridRows, 2);
  MSFlexGridIn->setGeometry(TwipsToPixels(gridTwips));
  MSFlexGridOut = MakeMonitorGrid(frmOutput, "MSFlexGridOut", kGridRows, 2);
  MSFlexGridOut->setGeometry(TwipsToPixels(gridTwips));
  for (QTableWidget* grid : {MSFlexGridIn, MSFlexGridOut}) {
    // The row height follows the font, with six pixels to spare, so that a larger font is not cut
    // off.
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    // The area beside the cells has the button face's colour.
    grid->viewport()->setBackgroundRole(QPalette::Button);
  }
  // As a child of the viewport the editor is positioned in the cells' coordinates and clipped to
  // the visible part of the grid.
  txtOut = new QLineEdit(MSFlexGridOut->viewport());
  txtOut->setObjectName(QStringLiteral("txtOut"));
  txtOut->setFrame(false);
  txtOut->hide();

  const auto button = [this](const char* name, const QString& caption, int left) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(TwipsToPixels(QRect(left, 7320, 975, 375)));
    // In a dialog, Enter presses an auto-default button; without this line, Enter in the grid or
    // the edit field could trigger OK and close the window.
    b->setAutoDefault(false);
    return b;
  };
  cmdOK = button("cmdOK", QStringLiteral("OK"), 120);
  cmdHelp = button("cmdHelp", QStringLiteral("Help"), 2760);
  ProgressBarModul = new QProgressBar(this);
  ProgressBarModul->setObjectName(QStringLiteral("ProgressBarModul"));
  ProgressBarModul->setRange(0, 100);
  ProgressBarModul->setTextVisible(false);
  ProgressBarModul->setGeometry(TwipsToPixels(QRect(1440, 7440, 1155, 120)));

  TimerModule = new QTimer(this);
  TimerModule->setObjectName(QStringLiteral("TimerModule"));
  // Only the interval is set here; ticks begin when GetDataFromMainForm has stored which module to
  // poll.
  TimerModule->setInterval(kCycleMs);

  connect(cmdOK, &QPushButton::clicked, this, &MonitorModifyForModules::cmdOK_Click);
  connect(cmdHelp, &QPushButton::clicked, this, &MonitorModifyForModules::cmdHelp_Click);
  connect(TimerModule, &QTimer::timeout, this, &MonitorModifyForModules::TimerModule_Timer);
  connect(ComboFormat, &QComboBox::currentIndexChanged, this, &MonitorModifyForModules::ComboFormat_Click);
  // Both signals are needed: a press on the cell that is already current changes no current cell,
  // and moving by keyboard presses none.
  connect(MSFlexGridIn, &QTableWidget::cellPressed, this, &MonitorModifyForModules::MSFlexGridIn_EnterCell);
  connect(MSFlexGridIn, &QTableWidget::currentCellChanged, this, &MonitorModifyForModules::MSFlexGridIn_EnterCell);
  // Created last, when the output grid and txtOut exist. Until then editor_ is null, which
  // ComboFormat_Click allows for.
  editor_ = new ModuleOutputEditor(*this);
}

void MonitorModifyForModules::Form_Load() {
  HeartbeatValue = 0;
  HeartbeatFalling = 0;
  // While this is 0, MSFlexGridIn_EnterCell ignores cell changes, so setting up the grids does not
  // move the focus to OK.
  FormLoaded = 0;
  for (QWidget* w : std::initializer_list<QWidget*>{this, cmdOK, cmdHelp, ComboFormat, MSFlexGridIn, MSFlexGridOut})
    HelpService::SetHelpContextID(w, kHelpWindow);
  HelpService::InstallContextHelp(this);
  if (const TreLLAN* main = TreLLAN::Instance(); main != nullptr && !main->LogoPath.isEmpty())
    setWindowIcon(QIcon(main->LogoPath));

  // A key the language document lacks leaves the control with the caption BuildControls gave it.
  const auto caption = [](auto* control, const char* key) {
    if (const auto t = Lng(QLatin1String(key))) control->setText(*t);
  };
  caption(lblFormat, "/ModuleProperty/Format");
  caption(lblStatus, "/ModuleProperty/Status");
  if (const auto t = Lng(QStringLiteral("/ModuleProperty/FrmInput"))) frmInput->setTitle(*t);
  if (const auto t = Lng(QStringLiteral("/ModuleProperty/FrmOutput"))) frmOutput->setTitle(*t);
  caption(cmdOK, "/CmdOk");
  if (const auto t = Lng(QStringLiteral("/CmdHelp"))) cmdHelp->setText(GetMenuWithAlt(*t));

  StatusFaultText = KeyText("/Fault");
  StatusOkText = KeyText("/OK");
  StatusDiagText = KeyText("/Diag");
  OutsideIODataText = KeyText("/Error/ErrOutSideIOData");
  FormatNameHex = KeyText("/Hex");
  FormatNameBin = KeyText("/Bin");
  FormatNameBool = KeyText("/Bool");
  FormatNameDec = KeyText("/Dec");
  FormatNameReal = KeyText("/Real");
  FormatNameChar = KeyText("/Char");

  for (QTableWidget* grid : {MSFlexGridIn, MSFlexGridOut}) {
    SetMonitorGridHeadings(grid, kColumns, static_cast<int>(std::size(kColumns)), {1});
    // Leaves no cell current when the window opens.
    grid->setCurrentCell(-1, -1);
  }
  {
    // Filling the list would emit currentIndexChanged several times; the handler is called once by
    // hand after this block instead.
    const QSignalBlocker quiet(ComboFormat);
    ComboFormat->clear();
    // The order is binding: ValueFormat passes the list index to the engine as the value format,
    // so a name in another place would select the wrong format.
    ComboFormat->addItems(
        {FormatNameHex, FormatNameBin, FormatNameBool, FormatNameDec, FormatNameReal, FormatNameChar});
    ComboFormat->setCurrentIndex(VTYPE_HEX);
  }
  ComboFormat_Click();
  FormLoaded = 1;
}

// The Qt parent is the main window, not ParentForm, which is only remembered as the opener whose
// timer may have to be restarted.
void MonitorModifyForModules::ShowModal(const QString& ModuleName, int32_t SlotNumber, int32_t SlaveAddress,
                                        QWidget* ParentForm, int32_t PBNoValue) {
  auto* window = new MonitorModifyForModules(TreLLAN::Instance());
  window->GetDataFromMainForm(ModuleName, SlotNumber, SlaveAddress, ParentForm, PBNoValue);
  window->exec();
}

void MonitorModifyForModules::GetDataFromMainForm(const QString& ModuleName, int32_t slotNumber, int32_t slaveAddress,
                                                  QWidget* parentForm, int32_t pbNoValue) {
  setWindowTitle(KeyText("/ModuleProperty/MMCaption") + QLatin1Char(' ') + ReadableBeginning(ModuleName));
  // The order matters: the caption decides the window's width, and the grids can share out free
  // width only after the frames have grown.
  WidenToCaption(this, {frmInput, frmOutput, MSFlexGridIn, MSFlexGridOut}, {cmdHelp});
  for (QTableWidget* grid : {MSFlexGridIn, MSFlexGridOut}) GiveFreeWidth(grid, {1});
  // Placed once the caption has given the window its final width.
  PlaceOverMainWindow(this);
  SlotNumber = slotNumber;
  SlaveAddress = slaveAddress;
  // Held in a QPointer, so it reads as null if the opener is destroyed first.
  ParentForm = parentForm;
  PBNoValue = pbNoValue;
  // The grids are filled before the window shows, in monitor mode or not.
  MonitotModifyCyclic();
  // Started after the first poll, so the timer runs even if that poll called StopPolling, and the
  // next tick in monitor mode tries again.
  TimerModule->start();
}

// An index outside the known formats, such as -1 for an empty list, falls back to hexadecimal.
int32_t MonitorModifyForModules::ValueFormat() const {
  const int index = ComboFormat->currentIndex();
  return index >= VTYPE_HEX && index <= VTYPE_STR ? index : VTYPE_HEX;
}

// ---------------------------------------------------------------- buttons

void MonitorModifyForModules::ComboFormat_Click() {
  // Whatever was typed into an open editor is dropped; the grids take the
  // format from the next poll on.
  if (editor_ != nullptr) editor_->Hide();
}

void MonitorModifyForModules::cmdOK_Click() {
  close();
}

void MonitorModifyForModules::cmdHelp_Click() {
  HelpService::Show(this, kHelpWindow);
}

void MonitorModifyForModules::MSFlexGridIn_EnterCell() {
  // The inputs are for reading only; the grid never keeps the focus.
  if (FormLoaded == 1) cmdOK->setFocus();
}

void MonitorModifyForModules::closeEvent(QCloseEvent* event) {
  // A close event can arrive more than once; the flag lets the opener's timer be restarted at most
  // once.
  if (!closed_) {
    closed_ = true;
    TimerModule->stop();
    const TreLLAN* main = TreLLAN::Instance();
    if (main != nullptr && main->MonitorModify) {
      // The opener may be gone or may not own a monitor timer; the cast then yields null and
      // nothing is restarted. A timer that is already running is left alone.
      if (auto* owner = dynamic_cast<MonitorTimerOwner*>(ParentForm.data()); owner && !owner->MonitorTimerEnabled())
        owner->EnableMonitorTimer();
    }
  }
  event->accept();
}

// ---------------------------------------------------------------- the cycle

void MonitorModifyForModules::TimerModule_Timer() {
  const TreLLAN* main = TreLLAN::Instance();
  // Leaving monitor mode only makes the ticks idle. The timer keeps running, so the values move
  // again as soon as the mode returns.
  if (!TimerModule->isActive() || main == nullptr || !main->MonitorModify) return;
  MonitotModifyCyclic();
}

void MonitorModifyForModules::MonitotModifyCyclic() {
  // Cleared first, so that a query that fills in nothing cannot leave the last poll's counts
  // standing.
  InputLength = 0;
  OutputLength = 0;
  // The heartbeat steps only with a fresh answer of the module; once one is
  // overdue no state word vouches for the values (see the end).
  const MonitorCycleWatch::Look look = cycleWatch_.Next();
  if (look == MonitorCycleWatch::Look::Fresh) {
    StepHeartbeat(HeartbeatValue, HeartbeatFalling);
    ProgressBarModul->setValue(HeartbeatValue);
  }

  PbCore& core = PbCore::Instance();
  if (core.PBCORE_SetActiveSlave(PBNoValue, SlaveAddress) == PBCORE_ERR_ENGINE_EXCEPTION) return;
  // A module the slave does not have leaves both counts at 0: nothing to read.
  if (core.PBCORE_AnalyzeModuleCfgData(SlotNumber + 1, &InputLength, &OutputLength) == PBCORE_ERR_ENGINE_EXCEPTION)
    return;
  // A direction without bytes is not read and its grid stays as it is. Output is read second, so
  // for a module with both directions its state is the one left in the label.
  if (InputLength != 0 && !ReadDirection(true)) return;
  if (OutputLength != 0 && !ReadDirection(false)) return;
  // Has to follow the reads, since each successful ReadDirection writes this label again.
  if (look == MonitorCycleWatch::Look::Overdue) lblStatusValue->setText(QString());
}

// Returns false only after it has stopped the timer; the caller then abandons the rest of the
// poll, and grid and label keep their contents.
bool MonitorModifyForModules::ReadDirection(bool input) {
  PbCore& core = PbCore::Instance();
  const int32_t moduleNo = SlotNumber + 1;
  int32_t base = 0;
  if (core.PBCORE_GetSetModuleDPRBase(moduleNo, input ? INPUT_DPR_GET : OUTPUT_DPR_GET, &base) < 0) {
    StopPolling();
    return false;
  }
  const int32_t format = ValueFormat();
  int32_t state = 0;
  // The call returns a result code and the slave's state; the values themselves are fetched below
  // from the core's transfer text.
  const int32_t rc = input ? core.PBCORE_GetModuleIOInStr(SlaveAddress, moduleNo, format, &state, BlankTransferText())
                           : core.PBCORE_GetModuleIOOutStr(SlaveAddress, moduleNo, format, &state, BlankTransferText());
  if (rc < 0 && rc != kOutsideIoData) {
    StopPolling();
    return false;
  }
  QTableWidget* grid = input ? MSFlexGridIn : MSFlexGridOut;
  QStringList values;
  if (state != kSlaveStateFault && rc != kOutsideIoData) {
    // A length of zero or less leaves the list empty, which clears the rows further down.
    const int32_t length = qMax(0, core.TransferLength());
    if (length > 0) values = ModuleValueList(core.TransferText(), length, format);
  } else if (state == kSlaveStateFault && rc != kOutsideIoData) {
    // A station that exchanges no data has no values: each shows so.
    const int32_t bytes = input ? InputLength : OutputLength;
    // A real takes four bytes, and a started group counts as a full one: 6 bytes give (6 + 3) / 4
    // = 2 rows as reals, but 6 rows in the other formats.
    values.fill(QLatin1String(kNoValueText), format == VTYPE_REAL ? (bytes + 3) / 4 : bytes);
  }
  // Only the rows that change are touched: the values, then the rows that
  // held values at the last poll.
  const int shown = qMin<int>(static_cast<int>(values.size()), grid->rowCount());
  for (int row = 1; row <= shown; ++row) {
    SetMonitorCell(grid, row, 0, QString::number(row));
    SetMonitorCell(grid, row, 1, values[row - 1]);
  }
  // Filled rows are contiguous from row 1, so the first empty number ends the work. When 8 bytes
  // change from hexadecimal to real, rows 1 and 2 are rewritten, rows 3 to 8 are cleared and row 9
  // stops the loop.
  for (int row = shown + 1; row <= grid->rowCount() && !MonitorCell(grid, row, 0).isEmpty(); ++row) {
    SetMonitorCell(grid, row, 0, QString());
    SetMonitorCell(grid, row, 1, QString());
  }

  QString text;
  QColor colour;
  // Tested before the state, so that an address outside the I/O data is reported as such whatever
  // state came with it.
  if (rc == kOutsideIoData) {
    text = OutsideIODataText;
    colour = QColor(192, 0, 0);
  } else if (state == kSlaveStateFault) {
    text = StatusFaultText;
    colour = QColor(192, 0, 0);
  } else if (state == kSlaveStateOk) {
    text = StatusOkText;
    colour = QColor(0, 128, 0);
  } else {
    text = StatusDiagText;
    colour = QColor(0, 0, 255);
  }
  lblStatusValue->setText(text);
  // Changing a copy of the label's own palette replaces the text colour and keeps its other
  // colours.
  QPalette palette = lblStatusValue->palette();
  palette.setColor(QPalette::WindowText, colour);
  lblStatusValue->setPalette(palette);
  return true;
}

void MonitorModifyForModules::StopPolling() {
  // Grids, bar and state keep what they show; a user action in the output
  // grid or the editor switches polling on again.
  TimerModule->stop();
}
