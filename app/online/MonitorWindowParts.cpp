#include "online/MonitorWindowParts.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QTableWidget>

#include "mainwindow/TreLLAN.h"
#include "pbcore.h"
#include "services/Conversions.h"
#include "services/CutText.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/PbCore.h"
#include "services/TrellanXml.h"

QTableWidget* MakeMonitorGrid(QWidget* parent, const char* name, int rows, int columns) {
  auto* grid = new QTableWidget(rows - 1, columns, parent);
  grid->setObjectName(QLatin1String(name));
  grid->verticalHeader()->hide();
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Station, module and tag names come from the project.
  ShowReadableCells(grid);
  grid->setSelectionMode(QAbstractItemView::SingleSelection);
  grid->setSelectionBehavior(QAbstractItemView::SelectItems);
  // Tab leaves the grid. With tab navigation on, hiding an in-place editor
  // (whose focus then goes on to the next child) stepped the current cell on
  // to the row's state cell, drawn white on the selection colour.
  grid->setTabKeyNavigation(false);
  grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignTop);
  grid->horizontalHeader()->setHighlightSections(false);
  // Refreshing a row does not pull the grid to it; the user scrolls.
  grid->setAutoScroll(false);
  grid->setWordWrap(false);
  return grid;
}

void SetMonitorGridHeadings(QTableWidget* grid, const MonitorGridColumn* columns, int count,
                            std::initializer_list<int> wide) {
  for (int col = 0; col < count; ++col) {
    if (const auto text = Lng(QLatin1String(columns[col].key))) {
      auto* header = new QTableWidgetItem(*text);
      header->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
      grid->setHorizontalHeaderItem(col, header);
    }
    // A heading longer than the design's width (a translation, a larger
    // font) widens its column rather than being cut.
    grid->setColumnWidth(col, qMax(TwipsToPixels(columns[col].width), grid->horizontalHeader()->sectionSizeHint(col)));
  }
  GiveFreeWidth(grid, wide);
}

void GiveFreeWidth(QTableWidget* grid, std::initializer_list<int> wide) {
  if (wide.size() == 0) return;
  // The grid's inside, less a vertical scroll bar: the grids hold more rows
  // than they show.
  const int inside =
      grid->width() - 2 * grid->frameWidth() - grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
  int used = 0;
  for (int col = 0; col < grid->columnCount(); ++col) used += grid->columnWidth(col);
  const int free = inside - used;
  if (free <= 0) return;
  const int share = free / static_cast<int>(wide.size());
  int rest = free - share * static_cast<int>(wide.size());
  for (int col : wide) {
    grid->setColumnWidth(col, grid->columnWidth(col) + share + rest);
    rest = 0;
  }
}

QString MonitorCell(const QTableWidget* grid, int row, int col) {
  const QTableWidgetItem* item = row >= 1 ? grid->item(row - 1, col) : nullptr;
  return item != nullptr ? item->text() : QString();
}

void SetMonitorCell(QTableWidget* grid, int row, int col, const QString& text) {
  if (row < 1 || row > grid->rowCount() || col < 0 || col >= grid->columnCount()) return;
  QTableWidgetItem* item = grid->item(row - 1, col);
  if (item == nullptr) {
    item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
    item->setToolTip(PlainToolTip(text));
    grid->setItem(row - 1, col, item);
  } else if (item->text() != text) {
    item->setText(text);
    item->setToolTip(PlainToolTip(text));
  }
}

void PlaceOverCell(QTableWidget* grid, QWidget* control, int row, int col) {
  QRect cell = grid->visualRect(grid->model()->index(row - 1, col));
  const int room = grid->viewport()->width() - cell.left();
  if (cell.width() > room) cell.setWidth(room);
  control->setFont(grid->font());
  control->setGeometry(cell);
}

namespace {

// Window managers draw captions in a bold face of about the program's size;
// icon, three buttons and the band's margins take about 140 pixels.
constexpr int kTitleBarExtras = 140;

QFontMetrics CaptionMetrics() {
  QFont font = QApplication::font();
  font.setBold(true);
  return QFontMetrics(font);
}

}  // namespace

int CaptionWidth(const QString& caption) {
  return CaptionMetrics().horizontalAdvance(caption) + kTitleBarExtras;
}

void WidenToCaption(QWidget* window, std::initializer_list<QWidget*> stretch, std::initializer_list<QWidget*> shift) {
  const QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
  const int screenWidth = screen != nullptr ? screen->availableGeometry().width() : window->width();
  // A caption that names a long text of the project ends in "…" where it
  // is twice as long as a name is typed: the window keeps a width that
  // suits what it shows.
  const int widest =
      std::max(window->width(),
               std::min(screenWidth, CaptionMetrics().averageCharWidth() * 2 * kTypedNameLength + kTitleBarExtras));
  if (CaptionWidth(window->windowTitle()) > widest)
    window->setWindowTitle(
        CaptionMetrics().elidedText(window->windowTitle(), Qt::ElideRight, widest - kTitleBarExtras));
  const int wanted = std::min(CaptionWidth(window->windowTitle()), widest);
  const int more = wanted - window->width();
  if (more <= 0) return;
  window->setFixedWidth(wanted);
  for (QWidget* w : stretch) w->resize(w->width() + more, w->height());
  for (QWidget* w : shift) w->move(w->x() + more, w->y());
  if (screen != nullptr && window->x() + wanted > screen->availableGeometry().right())
    window->move(std::max(screen->availableGeometry().left(), screen->availableGeometry().right() - wanted),
                 window->y());
}

void PlaceOverMainWindow(QWidget* window) {
  const TreLLAN* main = TreLLAN::Instance();
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (main == nullptr || screen == nullptr) return;
  const QRect m = main->frameGeometry();
  const QRect s = screen->geometry();
  int top = (m.top() + m.height()) / 2 + m.top() - window->height() / 2;
  if (top < 0) top = 0;
  if (top + window->height() > s.height()) top = s.height() - TwipsToPixels(1500);
  int left = (m.left() + m.width()) / 2 + m.left() - window->width() / 2;
  if (left + window->width() > s.width()) left = s.width() - window->width() - TwipsToPixels(100);
  window->move(left, top);
}

const QString& BlankTransferText() {
  static const QString blank(PbCore::kCapacity, QLatin1Char(' '));
  return blank;
}

bool StationExchangesData(int32_t slaveAddress, int32_t moduleNo) {
  PbCore& core = PbCore::Instance();
  int32_t state = PBCORE_SLAVE_STATE_FAULT;
  const int32_t rc = core.PBCORE_GetModuleIOOutStr(slaveAddress, moduleNo, VTYPE_HEX, &state, BlankTransferText());
  // Other failures are the write's own to report.
  return rc < 0 || state != PBCORE_SLAVE_STATE_FAULT;
}

void TellNoDataExchange(int32_t slaveAddress) {
  MsgBox(LngText("/Error/ErrNoDataExchange").arg(slaveAddress), MsgExclamation, LngText("/Error/ErrorGeneral"));
}

void StepHeartbeat(int32_t& value, int16_t& falling) {
  if (falling == 0) {
    value += 8;
    if (value >= 96) falling = 1;
  } else {
    value -= 8;
    if (value <= 0) falling = 0;
  }
}

QString EngineWriteText(const QString& text, int32_t& format) {
  if (format != VTYPE_STR || !text.contains(QChar(0))) return text;
  QStringList bytes;
  for (const QChar c : text) bytes.append(QStringLiteral("0x%1").arg(c.unicode() & 0xFF, 2, 16, QLatin1Char('0')));
  format = VTYPE_HEX;
  return bytes.join(QLatin1Char(';'));
}
