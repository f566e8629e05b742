// Cell geometry, hit test and column scrolling of list views in report form
// (QTreeView / QTableView with one row per item and one column per sub-item),
// for in-place editors and drag and drop.
#pragma once

#include <QList>
#include <QRect>

#include <cstdint>

#include "services/Conversions.h"

class QAbstractItemView;
class QWidget;

// Which part of a cell ListView_GetSubItemRect gives.
inline constexpr int32_t kLvirBounds = 0;
inline constexpr int32_t kLvirIcon = 1;
inline constexpr int32_t kLvirLabel = 2;

// Rectangle of a cell (item = row, subItem = column, both 0-based) in the
// list view's own coordinates. With kLvirBounds sub-item 0 gives the whole
// row. False (rectangle unchanged) when there is no such cell.
bool ListView_GetSubItemRect(QAbstractItemView* listView, int32_t item, int32_t subItem, int32_t code, QRect& rect);

// Hit-test flags.
inline constexpr uint32_t kLvhtNowhere = 0x1;
inline constexpr uint32_t kLvhtOnItemLabel = 0x4;

struct LvHitTestInfo {
  int32_t x = 0;  // point in pixels, the list view's own coordinates
  int32_t y = 0;
  uint32_t flags = 0;
  int32_t item = 0;  // -1 when the point is on no item
  int32_t subItem = 0;
};

// x and y in twips relative to the list view; the record gets the point in
// pixels (rounded half to even) and the cell under it.
void HitTest(QAbstractItemView* listView, float x, float y, LvHitTestInfo& record, int twipsPerPixel = kTwipsPerPixel);

// A distance in twips as whole pixels, rounded half to even.
int32_t TwipsToHitTestPixels(double twips, int twipsPerPixel);

// Pixels to scroll so that a list starts at the right edge of `column`
// (1-based): the widths of columns 1 to `column`, each rounded to whole twips,
// in pixels rounded up. 0 for column 1 and for a column outside the list.
int32_t ColumnScrollPixels(const QList<double>& columnWidthsTwips, int32_t column, int twipsPerPixel);

// Scrolls the list view back to its left edge, then to the right edge of the
// column, without drawing the step between. The calling window is not used.
void LVScrollToColumn(QAbstractItemView* listView, int32_t column, QWidget* caller = nullptr,
                      int twipsPerPixel = kTwipsPerPixel);

// Widens each column of the list view whose header text does not fit its
// width in the header's font (with the margins, icon and sort indicator the
// style gives a header section). Never narrows a column: the design's widths
// stay where the text fits them.
void FitColumnsToHeaderTexts(QAbstractItemView* listView);
