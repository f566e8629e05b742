#include "online/NetworkScan.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include "dialogs/frmHelp.h"
#include "mainwindow/TreLLAN.h"
#include "online/NetworkScanCaller.h"
#include "online/NetworkscanProgressbar.h"
#include "online/ScanAdoption.h"
#include "online/ScanMatching.h"
#include "online/ScanReading.h"
#include "online/ScanTableEditing.h"
#include "services/AppGlobals.h"
#include "services/Conversions.h"
#include "services/CutText.h"
#include "services/Help.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"
#include "services/WindowRegistry.h"
#include "services/WindowTeardown.h"

namespace {

constexpr int kHelpContext = 250;
constexpr int kColumnWidths[NetworkScan::ColumnCount] = {580, 3600, 750, 750, 1600, 1800, 2600, 1700};

// Draws a row's mark as a box: ticked, empty or crossed, in the mark's colour.
class MarkDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem plain = option;
    plain.text.clear();
    QStyledItemDelegate::paint(painter, plain, index);
    const auto mark = static_cast<ScanMark>(index.data(NetworkScan::kMarkRole).toInt());
    if (mark == ScanMark::None) return;
    const QVariant color = index.data(Qt::ForegroundRole);
    const QColor pen = color.isValid() ? color.value<QBrush>().color() : option.palette.color(QPalette::Text);
    const int side = std::min({option.rect.width(), option.rect.height(), 14}) - 2;
    QRect box(0, 0, side, side);
    box.moveCenter(option.rect.center());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(QPen(pen, 1.5));
    painter->drawRect(box);
    const QRectF in = QRectF(box).adjusted(3, 3, -3, -3);
    if (mark == ScanMark::Selected) {
      painter->drawPolyline(QPolygonF(
          {QPointF(in.left(), in.center().y()), QPointF(in.center().x(), in.bottom()), QPointF(in.right(), in.top())}));
    } else if (mark == ScanMark::Fixed) {
      painter->drawLine(in.topLeft(), in.bottomRight());
      painter->drawLine(in.topRight(), in.bottomLeft());
    }
    painter->restore();
  }
};

// The window as the design draws it: the table over the row of buttons.
constexpr QSize kDesignSize(13800, 5820 + 375 + 60);
constexpr QRect kDesignTable(60, 60, 13560, 5640);
constexpr int kDesignButtonTop = 5820;

// The width the design gives a button, kept for the row's fitting.
constexpr const char* kDesignWidth = "trellanDesignWidth";

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, const QRect& twips) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(QLatin1String(name));
  button->setGeometry(TwipsToPixels(twips));
  button->setProperty(kDesignWidth, button->width());
  button->setAutoDefault(false);
  button->setDefault(false);
  return button;
}

// The row of buttons under the table: each as wide as the design made it, or
// as its caption needs where that is wider (the German captions are longer),
// the left group from the left margin on, the right group up to the right
// margin; `gap` pixels between two buttons.
void FitButtonRow(const QList<QPushButton*>& left, const QList<QPushButton*>& right, int leftMargin, int rightMargin,
                  int top, int gap) {
  const auto width = [](const QPushButton* button) {
    const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    const int caption = button->fontMetrics().horizontalAdvance(QString(button->text()).remove(QLatin1Char('&')));
    return std::max(button->property(kDesignWidth).toInt(), caption + 2 * margin);
  };
  int x = leftMargin;
  for (QPushButton* button : left) {
    button->setGeometry(x, top, width(button), button->height());
    x += button->width() + gap;
  }
  x = rightMargin;
  for (auto it = right.rbegin(); it != right.rend(); ++it) {
    x -= width(*it);
    (*it)->setGeometry(x, top, width(*it), (*it)->height());
    x -= gap;
  }
}

QString BlankBuffer() {
  return QString(PbCore::kCapacity, QLatin1Char(' '));
}

}  // namespace

QString NetworkScan::CfgBytesAsHex(const QString& byteList) {
  return ScanTable::CfgBytesAsHex(byteList);
}

// A dialog to the window system: owned by the main window it works over, it
// stays above that window and comes back with it; sized and minimised as a
// window of its own.
NetworkScan::NetworkScan(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("NetworkScan"));
  // The buttons' row ends the window, with the table's margin below it.
  resize(TwipsToPixels(kDesignSize));
  setWindowTitle(QStringLiteral("Devices connected to the network"));
  MSFlexGridNetworkScan = new QTableWidget(1, ColumnCount, this);
  MSFlexGridNetworkScan->setObjectName(QStringLiteral("MSFlexGridNetworkScan"));
  MSFlexGridNetworkScan->setGeometry(TwipsToPixels(kDesignTable));
  // Tab leaves the table for the next control, as from any other control;
  // the arrows move between the cells.
  MSFlexGridNetworkScan->setTabKeyNavigation(false);
  MSFlexGridNetworkScan->verticalHeader()->hide();
  MSFlexGridNetworkScan->setEditTriggers(QAbstractItemView::NoEditTriggers);
  MSFlexGridNetworkScan->setSelectionMode(QAbstractItemView::SingleSelection);
  MSFlexGridNetworkScan->setSelectionBehavior(QAbstractItemView::SelectItems);
  MSFlexGridNetworkScan->setItemDelegateForColumn(ColMark, new MarkDelegate(MSFlexGridNetworkScan));
  MSFlexGridNetworkScan->setMouseTracking(true);
  // Models and GSD file names come from GSD files: a cell too narrow shows
  // its text whole on hover. The window's own filter, installed after it,
  // sees the pointer first: where its hover help shows, no tool tip does.
  ShowReadableCells(MSFlexGridNetworkScan);
  MSFlexGridNetworkScan->viewport()->installEventFilter(this);
  for (int c = 0; c < ColumnCount; ++c) MSFlexGridNetworkScan->setColumnWidth(c, TwipsToPixels(kColumnWidths[c]));
  MSFlexGridNetworkScan->installEventFilter(this);
  connect(MSFlexGridNetworkScan, &QTableWidget::cellPressed, this,
          [this](int row, int column) { MSFlexGridNetworkScan_MouseDown(row + 1, column); });
  connect(MSFlexGridNetworkScan->horizontalHeader(), &QHeaderView::sectionPressed, this,
          [this](int column) { MSFlexGridNetworkScan_MouseDown(0, column); });
  BuildButtons();
  BuildLists();
  hoverHelp_ = new frmHelp(this);
  // It shows GSD module names: text from outside, never markup.
  hoverHelp_->Label1->setTextFormat(Qt::PlainText);
  hoverHelp_->hide();

  // The collaborators reach the window only through its ScanWindow side.
  ScanWindow& window = *this;
  table_ = std::make_unique<ScanTable>(MSFlexGridNetworkScan);
  reading_ = std::make_unique<ScanReading>(*table_, state_);
  matching_ = std::make_unique<ScanMatching>(*table_, state_);
  editing_ = std::make_unique<ScanTableEditing>(*table_, state_, window, *matching_,
                                                ScanTableEditing::Lists{ComboForModule, ComboForGSD});
  adoption_ = std::make_unique<ScanAdoption>(*table_, state_, window);
  connect(MSFlexGridNetworkScan, &QTableWidget::currentCellChanged, this,
          [this](int row, int) { editing_->CurrentRowChanged(row + 1); });
}

void NetworkScan::BuildButtons() {
  const int top = 5820;
  cmdSelectAll = MakeButton(this, "cmdSelectAll", QStringLiteral("Select all"), QRect(60, top, 1500, 375));
  cmdDeselectAll = MakeButton(this, "cmdDeselectAll", QStringLiteral("Deselect all"), QRect(1620, top, 1500, 375));
  cmdRescan = MakeButton(this, "cmdRescan", QStringLiteral("Rescan"), QRect(3180, top, 1500, 375));
  cmdAddress = MakeButton(this, "cmdAddress", QStringLiteral("Set slave address"), QRect(4740, top, 1800, 375));
  cmdAddress->setEnabled(false);
  cmdAdoptSelectedSlaves =
      MakeButton(this, "cmdAdoptSelectedSlaves", QStringLiteral("Adopt selected slaves"), QRect(8460, top, 2280, 375));
  cmdCancel = MakeButton(this, "cmdCancel", QStringLiteral("Cancel"), QRect(10800, top, 1380, 375));
  cmdHelp = MakeButton(this, "cmdHelp", QStringLiteral("Help"), QRect(12240, top, 1380, 375));
  setTabOrder(cmdSelectAll, cmdDeselectAll);
  setTabOrder(cmdDeselectAll, cmdRescan);
  setTabOrder(cmdRescan, cmdAddress);
  setTabOrder(cmdAddress, cmdAdoptSelectedSlaves);
  setTabOrder(cmdAdoptSelectedSlaves, cmdCancel);
  setTabOrder(cmdCancel, cmdHelp);
  connect(cmdSelectAll, &QPushButton::clicked, this, &NetworkScan::cmdSelectAll_Click);
  connect(cmdDeselectAll, &QPushButton::clicked, this, &NetworkScan::cmdDeselectAll_Click);
  connect(cmdHelp, &QPushButton::clicked, this, &NetworkScan::cmdHelp_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &NetworkScan::cmdCancel_Click);
  connect(cmdRescan, &QPushButton::clicked, this, &NetworkScan::cmdRescan_Click);
  connect(cmdAddress, &QPushButton::clicked, this, &NetworkScan::cmdAddress_Click);
  connect(cmdAdoptSelectedSlaves, &QPushButton::clicked, this, &NetworkScan::cmdAdoptSelectedSlaves_Click);
  // A key on a button acts as on the table (F5 scans again).
  for (QPushButton* button :
       {cmdSelectAll, cmdDeselectAll, cmdRescan, cmdAddress, cmdAdoptSelectedSlaves, cmdCancel, cmdHelp})
    button->installEventFilter(this);
}

void NetworkScan::BuildLists() {
  ComboForModule = new QComboBox(this);
  ComboForModule->setObjectName(QStringLiteral("ComboForModule"));
  ComboForGSD = new QComboBox(this);
  ComboForGSD->setObjectName(QStringLiteral("ComboForGSD"));
  // Their keys and focus are the in-place editors' of ScanTableEditing.
  for (QComboBox* list : {ComboForModule, ComboForGSD}) {
    list->hide();
    // Opening and closing a list changes what lies under the pointer.
    list->installEventFilter(this);
  }
  connect(ComboForModule, &QComboBox::activated, this, &NetworkScan::ComboForModule_Click);
  connect(ComboForGSD, &QComboBox::activated, this, &NetworkScan::ComboForGSD_Click);
}

NetworkScan::~NetworkScan() {
  // The table outlives the collaborators while the window goes.
  disconnect(MSFlexGridNetworkScan, nullptr, this, nullptr);
  DetachWindow(this);
  UnhookMouseWheel(this);
  if (registered_) WindowRegistry::Instance().Remove(this);
}

// ---------------------------------------------------------------- cells

ScanMark NetworkScan::Mark(int row) const {
  return table_->Mark(row);
}

void NetworkScan::SetMark(int row, ScanMark mark, uint32_t color) {
  table_->SetMark(row, mark, color);
}

QString NetworkScan::CellText(int row, int column) const {
  return table_->CellText(row, column);
}

std::optional<uint32_t> NetworkScan::CellColor(int row, int column) const {
  return table_->CellColor(row, column);
}

int NetworkScan::CurrentRow() const {
  return table_->CurrentRow();
}

int NetworkScan::CurrentColumn() const {
  return table_->CurrentColumn();
}

void NetworkScan::SetCurrentCell(int row, int column) {
  table_->SetCurrentCell(row, column);
}

// ---------------------------------------------------------------- opening

bool NetworkScan::GetDataFromMainForm(int32_t PBNoValue, int32_t MasterAddr, int16_t MAIndex,
                                      NetworkScanCaller* ParentForm) {
  (void)MAIndex;
  SetScanHelpContext();
  state_.PBNo = PBNoValue;
  state_.MasterAddr = MasterAddr;
  state_.Caller = ParentForm;
  NetworkscanProgressbar* progress = WindowRegistry::Instance().First<NetworkscanProgressbar>();
  if (progress != nullptr) progress->UpdateProgressBar(95);
  PbCore& core = PbCore::Instance();
  int32_t station = 0;
  core.PBCORE_GetMaster(state_.PBNo, &station, BlankBuffer());
  cmdGetNetworkScan_Click(0);
  // The progress window may have been closed meanwhile: look it up again.
  progress = WindowRegistry::Instance().First<NetworkscanProgressbar>();
  if (progress != nullptr) progress->UpdateProgressBar(100);

  TreLLAN* main = TreLLAN::Instance();
  if (main != nullptr) {
    if (auto icon = Setting(QStringLiteral("BusViewIcon")); icon && !main->IconPath.isEmpty())
      setWindowIcon(QIcon(main->IconPath + *icon));
    const QRect m = main->frameGeometry();
    move(m.left() + (m.left() + m.width()) / 2 - width() / 2, m.top() + (m.top() + m.height()) / 2 - height() / 2);
  }
  HookMouseWheel(this);
  return true;
}

void NetworkScan::SetScanHelpContext() {
  for (QWidget* w :
       std::initializer_list<QWidget*>{this, MSFlexGridNetworkScan, ComboForModule, ComboForGSD, cmdSelectAll,
                                       cmdDeselectAll, cmdRescan, cmdAddress, cmdCancel, cmdHelp})
    HelpService::SetHelpContextID(w, kHelpContext);
}

void NetworkScan::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!registered_) {
    WindowRegistry::Instance().Add(this);
    registered_ = true;
  }
}

void NetworkScan::closeEvent(QCloseEvent* event) {
  if (!adoption_->Form_QueryUnload(false)) {
    event->ignore();
    return;
  }
  editing_->HideLists();
  if (hoverHelp_ != nullptr) hoverHelp_->hide();
  UnhookMouseWheel(this);
  QWidget::closeEvent(event);
  if (registered_) {
    WindowRegistry::Instance().Remove(this);
    registered_ = false;
  }
  if (TreLLAN* main = TreLLAN::Instance()) {
    main->setEnabled(true);
    main->activateWindow();
  }
}

void NetworkScan::mousePressEvent(QMouseEvent* event) {
  Form_MouseDown();
  QWidget::mousePressEvent(event);
}

// ---------------------------------------------------------------- matching, editing, adopting

void NetworkScan::ScanSelectedDevice(const QString& GsdFileName, int Row, int32_t IdentNumber) {
  matching_->ScanSelectedDevice(GsdFileName, Row, IdentNumber);
}
void NetworkScan::MSFlexGridInsertRow(int row) {
  table_->InsertRowBelow(row);
}
void NetworkScan::MSFlexGridNetworkScan_MouseDown(int row, int column) {
  editing_->MSFlexGridNetworkScan_MouseDown(row, column);
}
void NetworkScan::MSFlexGridNetworkScan_KeyDown(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  editing_->MSFlexGridNetworkScan_KeyDown(key, modifiers);
}
void NetworkScan::ComboForModule_Click() {
  editing_->ComboForModule_Click();
}
void NetworkScan::ComboForGSD_Click() {
  editing_->ComboForGSD_Click();
}
void NetworkScan::ComboForModule_KeyDown(Qt::Key key) {
  editing_->ComboForModule_KeyDown(key);
}
void NetworkScan::ComboForGSD_KeyDown(Qt::Key key) {
  editing_->ComboForGSD_KeyDown(key);
}
void NetworkScan::ComboForGSD_LostFocus() {
  editing_->ComboForGSD_LostFocus();
}
void NetworkScan::Form_MouseDown() {
  editing_->Form_MouseDown();
}
void NetworkScan::cmdAdoptSelectedSlaves_Click() {
  adoption_->cmdAdoptSelectedSlaves_Click();
}
void NetworkScan::cmdAddress_Click() {
  // The command acts on the station of the current row, never on another row.
  if (!editing_->IsSlaveRow(table_->CurrentRow())) return;
  adoption_->cmdAddress_Click();
}
void NetworkScan::cmdRescan_Click() {
  adoption_->cmdRescan_Click();
}
void NetworkScan::cmdCancel_Click() {
  adoption_->cmdCancel_Click();
}
QStringList NetworkScan::AdoptedStationStrings() const {
  return adoption_->AdoptedStationStrings();
}

// ---------------------------------------------------------------- texts and buttons

void NetworkScan::SetLanguage() {
  if (auto caption = Lng(QStringLiteral("/MasterProperty/NSCaption"))) setWindowTitle(*caption);
  for (int c = 0; c < ColumnCount; ++c) {
    QTableWidgetItem* heading = MSFlexGridNetworkScan->horizontalHeaderItem(c);
    if (heading == nullptr) {
      heading = new QTableWidgetItem();
      MSFlexGridNetworkScan->setHorizontalHeaderItem(c, heading);
    }
    if (auto text = Lng(QStringLiteral("/MasterProperty/NetworkScanHeader%1").arg(c))) heading->setText(*text);
    heading->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    MSFlexGridNetworkScan->setColumnWidth(c, TwipsToPixels(kColumnWidths[c]));
  }
  state_.ReadTexts();
  const std::pair<QPushButton*, const char*> buttons[] = {{cmdSelectAll, "/CmdSelectAll"},
                                                          {cmdDeselectAll, "/CmdDeselectAll"},
                                                          {cmdRescan, "/CmdRescan"},
                                                          {cmdAddress, "/CmdAddress"},
                                                          {cmdAdoptSelectedSlaves, "/CmdAdoptSelectedSlaves"},
                                                          {cmdCancel, "/CmdCancel"},
                                                          {cmdHelp, "/CmdHelp"}};
  for (const auto& [button, key] : buttons) {
    if (auto text = Lng(QLatin1String(key))) button->setText(GetMenuWithAlt(*text));
  }
  LayOut();
}

// The table takes what the window gains or loses beyond the design's size;
// the buttons keep their row below it, the right group at the right edge.
void NetworkScan::LayOut() {
  const QSize design = TwipsToPixels(kDesignSize);
  const int grow = width() - design.width();
  const int rise = height() - design.height();
  const QRect table = TwipsToPixels(kDesignTable);
  MSFlexGridNetworkScan->setGeometry(table.x(), table.y(), std::max(0, table.width() + grow),
                                     std::max(0, table.height() + rise));
  FitButtonRow({cmdSelectAll, cmdDeselectAll, cmdRescan, cmdAddress}, {cmdAdoptSelectedSlaves, cmdCancel, cmdHelp},
               TwipsToPixels(60), table.right() + 1 + grow, TwipsToPixels(kDesignButtonTop) + rise, TwipsToPixels(60));
}

void NetworkScan::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (MSFlexGridNetworkScan != nullptr && cmdHelp != nullptr) LayOut();
}

void NetworkScan::EnableAddressButton(bool enabled) {
  cmdAddress->setEnabled(enabled);
}

void NetworkScan::EnableButtons(bool enabled) {
  for (QPushButton* button : {cmdSelectAll, cmdDeselectAll, cmdRescan, cmdAdoptSelectedSlaves, cmdCancel, cmdHelp})
    button->setEnabled(enabled);
}

void NetworkScan::cmdSelectAll_Click() {
  const int rows = MSFlexGridNetworkScan->rowCount() + 1;
  for (int row = 1; row < rows - 1; ++row) {
    if (Mark(row) == ScanMark::Unselected) SetMark(row, ScanMark::Selected, kGreen);
  }
  MSFlexGridNetworkScan->setCurrentCell(rows - 2, ColMark);
}

void NetworkScan::cmdDeselectAll_Click() {
  const int rows = MSFlexGridNetworkScan->rowCount() + 1;
  for (int row = 1; row < rows - 1; ++row) {
    if (Mark(row) == ScanMark::Selected) SetMark(row, ScanMark::Unselected, kDarkRed);
  }
  MSFlexGridNetworkScan->setCurrentCell(rows - 2, ColMark);
}

void NetworkScan::cmdHelp_Click() {
  HelpService::Show(this, kHelpContext);
}

void NetworkScan::BeginBusy() {
  EnableButtons(false);
  if (!busy_) QApplication::setOverrideCursor(Qt::WaitCursor);
  busy_ = true;
}

void NetworkScan::EndBusy() {
  if (busy_) QApplication::restoreOverrideCursor();
  busy_ = false;
  FitShortColumns();
  EnableButtons(true);
}

void NetworkScan::FitShortColumns() {
  // The address and ident columns are narrow by design; with the texts of a
  // larger font they would show only "0x0B...". They widen to their texts,
  // and the wide state column gives up what it does not need of its own.
  auto* view = static_cast<QAbstractItemView*>(MSFlexGridNetworkScan);
  const auto needed = [this, view](int column) {
    return std::max(view->sizeHintForColumn(column),
                    MSFlexGridNetworkScan->horizontalHeader()->sectionSizeHint(column));
  };
  int added = 0;
  for (int column : {int(ColAddress), int(ColIdent)}) {
    const int width = needed(column);
    if (width > MSFlexGridNetworkScan->columnWidth(column)) {
      added += width - MSFlexGridNetworkScan->columnWidth(column);
      MSFlexGridNetworkScan->setColumnWidth(column, width);
    }
  }
  const int stateWidth = MSFlexGridNetworkScan->columnWidth(ColState);
  const int spare = std::max(0, stateWidth - needed(ColState));
  if (added > 0 && spare > 0) MSFlexGridNetworkScan->setColumnWidth(ColState, stateWidth - std::min(added, spare));
}

// ---------------------------------------------------------------- the scan

void NetworkScan::cmdGetNetworkScan_Click(int16_t Attempt) {
  state_.ClearFindings();

  BeginBusy();
  MSFlexGridNetworkScan->clearContents();
  SetLanguage();
  MSFlexGridNetworkScan->viewport()->update();

  PbCore& core = PbCore::Instance();
  int32_t rc = core.PBCORE_GetFirstLLModuleInfo(BlankBuffer());
  if (rc == PBCORE_ERR_ENGINE_EXCEPTION) return;
  if (rc == PBCORE_ERR_NO_PATH) {
    MsgBox(LngText("/Error/ErrPathNotDefined"), MsgOkOnly | MsgCritical, LngText("/Error/ErrorGeneral"));
    // The scan is over: the buttons and the pointer come back, so that the
    // user can close the window or scan again.
    EndBusy();
    return;
  }
  if (rc <= 0) {
    if (Globals().OemVariant == 1 || Attempt >= kEmptyListRetries) {
      EndBusy();
      return;
    }
    QThread::msleep(kRetryPauseMs);
    cmdGetNetworkScan_Click(static_cast<int16_t>(Attempt + 1));
    return;
  }

  reading_->ReadRecords();
  EndBusy();
}

// ---------------------------------------------------------------- hover help and wheel

QString NetworkScan::HelpLines(const QString& text) {
  const qsizetype n = text.size();
  QStringList lines{text.left(94)};
  for (qsizetype k = 1; k <= n / 96; ++k) lines << (n >= k * 96 + 96 ? text.mid(k * 96, 94) : text.mid(k * 96));
  return lines.join(QStringLiteral("\r\n"));
}

void NetworkScan::MSFlexGridNetworkScan_MouseMove(int X, int Y) {
  if (X == lastX_ && Y == lastY_) return;
  lastX_ = X;
  lastY_ = Y;
  const int tableRow = MSFlexGridNetworkScan->rowAt(Y);
  const int column = MSFlexGridNetworkScan->columnAt(X);
  if (tableRow < 0) {
    DisplayHelp(QString());
    return;
  }
  const int row = tableRow + 1;
  if (column == ColModule && CellText(row, ColModule).size() > 1) {
    DisplayHelp(HelpLines(CellText(row, ColModule)));
  } else if (column == ColGsd && !state_.NoGSDFound.isEmpty() && CellText(row, ColGsd) == state_.NoGSDFound) {
    DisplayHelp(state_.ClickToInstall);
  } else {
    DisplayHelp(QString());
  }
}

void NetworkScan::RefreshHoverHelp() {
  // An open list covers its cell and the rows below it: no hover help over it.
  if (ComboForModule->isVisible() || ComboForGSD->isVisible()) {
    DisplayHelp(QString());
    return;
  }
  QWidget* viewport = MSFlexGridNetworkScan->viewport();
  const QPoint at = viewport->mapFromGlobal(QCursor::pos());
  if (!isVisible() || !viewport->rect().contains(at)) {
    DisplayHelp(QString());
    return;
  }
  // The pointer has not moved, but the cell under it may hold another text.
  lastX_ = lastY_ = -1;
  MSFlexGridNetworkScan_MouseMove(at.x(), at.y());
}

QRect NetworkScan::HelpGeometry(QPoint pointer, QSize size, const QRect& screen) {
  // Below the pointer, its left edge just left of it, as long as the screen
  // has room: a long text moves left and, at the bottom, above the pointer.
  QRect place(QPoint(pointer.x() - 2, pointer.y() + 18), size);
  if (screen.isEmpty()) return place;
  if (place.right() > screen.right()) place.moveRight(screen.right());
  if (place.left() < screen.left()) place.moveLeft(screen.left());
  if (place.bottom() > screen.bottom()) place.moveBottom(pointer.y() - 2);
  if (place.top() < screen.top()) place.moveTop(screen.top());
  return place;
}

frmHelp* NetworkScan::HoverHelp() const {
  return hoverHelp_;
}

void NetworkScan::DisplayHelp(const QString& Help) {
  if (helpBusy_ || hoverHelp_ == nullptr) return;
  helpBusy_ = true;
  hoverHelp_->hide();
  if (!Help.isEmpty()) {
    hoverHelp_->SetCaption(QString());
    hoverHelp_->SetCaption(Help);
    const QPoint pointer = QCursor::pos();
    const QScreen* screen = QGuiApplication::screenAt(pointer);
    if (screen == nullptr) screen = this->screen();
    hoverHelp_->setGeometry(HelpGeometry(pointer,
                                         QSize(hoverHelp_->Label1->width() + 4, hoverHelp_->Label1->height() + 2),
                                         screen != nullptr ? screen->availableGeometry() : QRect()));
    hoverHelp_->show();
    hoverHelp_->raise();
  }
  helpBusy_ = false;
}

void NetworkScan::MouseWheel(int32_t MouseKeys, int32_t Rotation, int32_t Xpos, int32_t Ypos) {
  if (focusWidget() == MSFlexGridNetworkScan)
    ScrollFlexGridByWheel(MSFlexGridNetworkScan, MouseKeys, Rotation, Xpos, Ypos);
}

bool NetworkScan::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress &&
      (watched == MSFlexGridNetworkScan || qobject_cast<QPushButton*>(watched) != nullptr)) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_F5) {
      MSFlexGridNetworkScan_KeyDown(Qt::Key_F5, key->modifiers());
      return true;
    }
  }
  if ((watched == ComboForModule || watched == ComboForGSD) &&
      (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
    // After the choice has been applied (a file chosen evaluates the row
    // again once the list has gone).
    QTimer::singleShot(0, this, &NetworkScan::RefreshHoverHelp);
  }
  if (watched == MSFlexGridNetworkScan->viewport()) {
    if (event->type() == QEvent::MouseMove) {
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      MSFlexGridNetworkScan_MouseMove(at.x(), at.y());
    } else if (event->type() == QEvent::Leave) {
      // Leaving the table takes the hover help with it.
      DisplayHelp(QString());
      lastX_ = lastY_ = -1;
    } else if (event->type() == QEvent::ToolTip && hoverHelp_ != nullptr && hoverHelp_->isVisible()) {
      // The hover help shows the cell's text already.
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
