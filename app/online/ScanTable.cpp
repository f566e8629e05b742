/*
 * Keeps the scan table's data in a table widget: the text as item text, the mark and the raw text
 * colour under item data roles of their own. Callers count data rows from 1, with the heading as
 * row 0, so cell access subtracts one before it reaches the widget. The setters ignore a row
 * outside the table and create a missing item first, which the widget then owns; the getters
 * answer a missing item with an empty value.
 */
#include "online/ScanTable.h"

#include <QStringList>
#include <QTableWidget>

#include <algorithm>

#include "services/Conversions.h"

namespace {

// Holds the colour number beside the foreground brush, so that CellColor returns exactly what was
// set. It must differ from kMarkRole, because column 0 stores both.
constexpr int kColorRole = Qt::UserRole + 2;

}  // namespace

QString ScanTable::CfgBytesAsHex(const QString& byteList) {
  QStringList bytes;
  // The fields are decimal despite their leading zeros: "016@" gives 16 and so 0x10. Upper-casing
  // the digits also turns the prefix into "0X", which the last step reverts.
  for (const QString& field : byteList.split(QLatin1Char('@'), Qt::SkipEmptyParts))
    bytes << QStringLiteral("0x%1")
                 .arg(field.toUInt() & 0xFF, 2, 16, QLatin1Char('0'))
                 .toUpper()
                 .replace(QStringLiteral("0X"), QStringLiteral("0x"));
  return bytes.join(QStringLiteral(", "));
}

int ScanTable::RowCount() const {
  return grid_->rowCount();
}

ScanMark ScanTable::Mark(int row) const {
  const QTableWidgetItem* item = row >= 1 ? grid_->item(row - 1, ColMark) : nullptr;
  return item != nullptr ? static_cast<ScanMark>(item->data(kMarkRole).toInt()) : ScanMark::None;
}

void ScanTable::SetMark(int row, ScanMark mark, uint32_t color) {
  if (row < 1 || row > grid_->rowCount()) return;
  QTableWidgetItem* item = grid_->item(row - 1, ColMark);
  if (item == nullptr) {
    item = new QTableWidgetItem();
    grid_->setItem(row - 1, ColMark, item);
  }
  item->setData(kMarkRole, static_cast<int>(mark));
  SetCellColor(row, ColMark, color);
}

QString ScanTable::CellText(int row, int column) const {
  const QTableWidgetItem* item = row >= 1 ? grid_->item(row - 1, column) : nullptr;
  return item != nullptr ? item->text() : QString();
}

std::optional<uint32_t> ScanTable::CellColor(int row, int column) const {
  const QTableWidgetItem* item = row >= 1 ? grid_->item(row - 1, column) : nullptr;
  if (item == nullptr || !item->data(kColorRole).isValid()) return std::nullopt;
  return item->data(kColorRole).toUInt();
}

void ScanTable::SetCell(int row, int column, const QString& text) {
  if (row < 1 || row > grid_->rowCount()) return;
  QTableWidgetItem* item = grid_->item(row - 1, column);
  if (item == nullptr) {
    item = new QTableWidgetItem();
    grid_->setItem(row - 1, column, item);
  }
  item->setText(text);
}

void ScanTable::SetCellColor(int row, int column, std::optional<uint32_t> color) {
  if (row < 1 || row > grid_->rowCount()) return;
  QTableWidgetItem* item = grid_->item(row - 1, column);
  if (item == nullptr) {
    item = new QTableWidgetItem();
    grid_->setItem(row - 1, column, item);
  }
  if (color) {
    item->setData(kColorRole, *color);
    item->setForeground(DesignColor(*color));
  } else {
    // Invalid values clear both roles, which differs from black: 0 is a colour that was set.
    item->setData(kColorRole, QVariant());
    item->setData(Qt::ForegroundRole, QVariant());
  }
}

int ScanTable::CurrentRow() const {
  return grid_->currentRow() + 1;
}

int ScanTable::CurrentColumn() const {
  return grid_->currentColumn();
}

void ScanTable::SetCurrentCell(int row, int column) {
  if (row < 1 || row > grid_->rowCount()) return;
  grid_->setCurrentCell(row - 1, std::clamp(column, 0, ColumnCount - 1));
}

void ScanTable::CheckBounds(int GridRow) {
  // Rows count the heading as row 0, as the table's rows are numbered here.
  const int rows = grid_->rowCount() + 1;
  // With 5 data rows, `rows` is 6: row 4 fits, while row 5 inserts at widget index 4, so the
  // former last row moves down to row 6.
  if (GridRow + 1 >= rows) grid_->insertRow(std::max(0, GridRow - 1));
}

void ScanTable::InsertRowBelow(int row) {
  // The table's row `row` is the widget's row `row - 1`; the new row goes
  // right below it.
  const int at = std::clamp(row, 0, grid_->rowCount());
  // For row 3 the widget index is 3, which is data row 4.
  grid_->insertRow(at);
  SetCurrentCell(at + 1, std::max(CurrentColumn(), 0));
}
