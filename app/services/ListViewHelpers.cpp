/*
 * Locates cells, tests hits, scrolls to columns and widens columns to their headers in tree and
 * table views. The view answers in viewport coordinates; ViewportOffset shifts them, so callers
 * work in the list view's own, header and frame included. Points and column widths are reckoned in
 * twips: a point is rounded half to even, a scroll distance up. Nothing is kept between calls, as
 * sizes are read anew from the view and its model.
 */
#include "services/ListViewHelpers.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QIcon>
#include <QPixmap>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTreeView>

#include <cmath>

namespace {

// Other kinds of view, and a null one, give nullptr: LVScrollToColumn then only returns to the
// left edge, and FitColumnsToHeaderTexts does nothing.
QHeaderView* ColumnHeader(QAbstractItemView* view) {
  if (auto* tree = qobject_cast<QTreeView*>(view)) return tree->header();
  if (auto* table = qobject_cast<QTableView*>(view)) return table->horizontalHeader();
  return nullptr;
}

// From the viewport's coordinates to the list view's own and back.
QPoint ViewportOffset(QAbstractItemView* view) {
  return view->viewport()->mapTo(view, QPoint(0, 0));
}

}  // namespace

bool ListView_GetSubItemRect(QAbstractItemView* listView, int32_t item, int32_t subItem, int32_t code, QRect& rect) {
  if (listView == nullptr || listView->model() == nullptr) return false;
  const QAbstractItemModel* model = listView->model();
  const QModelIndex root = listView->rootIndex();
  if (item < 0 || item >= model->rowCount(root) || subItem < 0 || subItem >= model->columnCount(root)) return false;
  QRect cell = listView->visualRect(model->index(item, subItem, root));
  // Any other code, the icon and label ones included, gives the cell's own rectangle.
  if (code == kLvirBounds && subItem == 0) {
    for (int c = 1; c < model->columnCount(root); ++c)
      cell = cell.united(listView->visualRect(model->index(item, c, root)));
  }
  // A cell the view does not lay out, such as one in a hidden column, has no valid rectangle. One
  // merely scrolled out of sight still counts.
  if (!cell.isValid()) return false;
  rect = cell.translated(ViewportOffset(listView));
  return true;
}

int32_t TwipsToHitTestPixels(double twips, int twipsPerPixel) {
  if (twipsPerPixel <= 0) return 0;
  // With 15 twips per pixel, 37.5 twips are 2.5 pixels and give 2, while 52.5 are 3.5 and give 4.
  return static_cast<int32_t>(RoundHalfEven(twips / twipsPerPixel));
}

void HitTest(QAbstractItemView* listView, float x, float y, LvHitTestInfo& record, int twipsPerPixel) {
  record.x = TwipsToHitTestPixels(x, twipsPerPixel);
  record.y = TwipsToHitTestPixels(y, twipsPerPixel);
  record.flags = 0;
  record.item = 0;
  record.subItem = 0;
  // A null view leaves flags and item at 0, unlike a miss, which sets item to -1; item 0 means the
  // first row only when flags says so.
  if (listView == nullptr) return;
  const QPoint inViewport = QPoint(record.x, record.y) - ViewportOffset(listView);
  // A point on the header or frame lies outside the viewport and counts as no item, whatever
  // indexAt would answer for it.
  const QModelIndex index =
      listView->viewport()->rect().contains(inViewport) ? listView->indexAt(inViewport) : QModelIndex();
  if (!index.isValid()) {
    record.flags = kLvhtNowhere;
    record.item = -1;
    record.subItem = -1;
    return;
  }
  record.flags = kLvhtOnItemLabel;
  record.item = index.row();
  record.subItem = index.column();
}

int32_t ColumnScrollPixels(const QList<double>& columnWidthsTwips, int32_t column, int twipsPerPixel) {
  if (column == 1 || column < 2 || column > columnWidthsTwips.size() || twipsPerPixel <= 0) return 0;
  int64_t total = 0;
  for (int32_t c = 0; c < column; ++c) total += static_cast<int64_t>(RoundHalfEven(columnWidthsTwips[c]));
  if (total <= 0) return 0;
  // Rounds up so that no strip of the column stays in view: widths of 1000 and 510 twips make
  // 1510, and at 15 per pixel that is 101 and not 100.
  const int64_t pixels = total % twipsPerPixel == 0 ? total / twipsPerPixel : total / twipsPerPixel + 1;
  return static_cast<int32_t>(pixels);
}

void LVScrollToColumn(QAbstractItemView* listView, int32_t column, QWidget* caller, int twipsPerPixel) {
  (void)caller;
  if (listView == nullptr) return;
  QHeaderView* header = ColumnHeader(listView);
  QList<double> widths;
  if (header != nullptr) {
    // Walks the columns in the order they stand on the screen, so moved ones are summed correctly;
    // hidden ones have size 0.
    for (int c = 0; c < header->count(); ++c)
      widths.append(static_cast<double>(header->sectionSize(header->logicalIndex(c))) * twipsPerPixel);
  }
  const int32_t pixels = ColumnScrollPixels(widths, column, twipsPerPixel);
  QScrollBar* bar = listView->horizontalScrollBar();
  // Both steps happen behind a frozen view: the list jumps to the column.
  listView->setUpdatesEnabled(false);
  // Stays here when the distance is 0. The bar limits what it is given to its range, so a column
  // near the end may not reach the left edge.
  bar->setValue(bar->minimum());
  if (pixels > 0) {
    // A view that scrolls by whole columns moves past the given ones.
    bar->setValue(listView->horizontalScrollMode() == QAbstractItemView::ScrollPerPixel ? pixels : column);
  }
  listView->setUpdatesEnabled(true);
}

void FitColumnsToHeaderTexts(QAbstractItemView* listView) {
  QHeaderView* header = ColumnHeader(listView);
  if (header == nullptr || header->model() == nullptr) return;
  const QAbstractItemModel* model = header->model();
  for (int column = 0; column < header->count(); ++column) {
    if (header->isSectionHidden(column)) continue;
    // What the style asks for the section's contents, without the header's
    // minimum section size, which would widen a short text's column too.
    QStyleOptionHeader option;
    option.initFrom(header);
    option.orientation = Qt::Horizontal;
    option.section = column;
    option.text = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    const QVariant icon = model->headerData(column, Qt::Horizontal, Qt::DecorationRole);
    option.icon = qvariant_cast<QIcon>(icon);
    if (option.icon.isNull()) option.icon = qvariant_cast<QPixmap>(icon);
    const QVariant font = model->headerData(column, Qt::Horizontal, Qt::FontRole);
    // A column with a font of its own is measured in that font, in place of the header's metrics
    // from initFrom.
    if (font.canConvert<QFont>()) option.fontMetrics = QFontMetrics(qvariant_cast<QFont>(font));
    // Room for the indicator on every section: any column may become the
    // sorted one.
    if (header->isSortIndicatorShown()) option.sortIndicator = QStyleOptionHeader::SortDown;
    const int needed = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
    if (needed > header->sectionSize(column)) header->resizeSection(column, needed);
  }
}
