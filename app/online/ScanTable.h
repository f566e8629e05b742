// The network scan's table: one row per station found (and one further row
// per further module of a slave), numbered as the design numbers them, the
// heading row 0 and the data rows from 1. The selection marks of column 0 are
// states of the table's model (ScanMark), drawn as boxes; texts and colours
// of the other cells follow the scan's findings.
#pragma once

#include <QtCore/qnamespace.h>
#include <QString>

#include <cstdint>
#include <optional>

class QTableWidget;

// The selection mark of a table row.
enum class ScanMark {
  None = 0,        // a module row: no mark
  Selected = 1,    // adopted with the selected stations
  Unselected = 2,  // may be selected
  Fixed = 3,       // cannot be selected
};

// The table's columns, the item data role of the marks and the colours of
// the table's texts.
struct ScanTableNames {
  enum Column { ColMark = 0, ColState, ColAddress, ColIdent, ColModel, ColVendor, ColModule, ColGsd, ColumnCount };
  // Item data role that holds a row's ScanMark in column 0.
  static constexpr int kMarkRole = Qt::UserRole + 1;
  // Colours of the table's texts (0x00BBGGRR).
  static constexpr uint32_t kGreen = 0x006600;
  static constexpr uint32_t kGrey = 0x736F6E;
  static constexpr uint32_t kDarkRed = 0x000099;
  static constexpr uint32_t kRed = 0x0000FF;
  static constexpr uint32_t kBlue = 0xFF0000;
  static constexpr uint32_t kBlack = 0x000000;
};

class ScanTable : public ScanTableNames {
 public:
  // The table widget is the window's; this class reads and writes its cells.
  explicit ScanTable(QTableWidget* grid) : grid_(grid) {}

  // "0x10, 0x2A" for the configuration bytes "016@042@".
  static QString CfgBytesAsHex(const QString& byteList);

  QTableWidget* Grid() const { return grid_; }
  // Data rows (the widget's rows).
  int RowCount() const;

  ScanMark Mark(int row) const;
  void SetMark(int row, ScanMark mark, uint32_t color);
  QString CellText(int row, int column) const;
  void SetCell(int row, int column, const QString& text);
  // The cell's text colour (0x00BBGGRR), or nullopt for the table's default.
  std::optional<uint32_t> CellColor(int row, int column) const;
  void SetCellColor(int row, int column, std::optional<uint32_t> color);

  // The current row (heading 0) and column; 0 and -1 when there is none.
  int CurrentRow() const;
  int CurrentColumn() const;
  void SetCurrentCell(int row, int column);

  // Opens a row above the last when `GridRow` would reach past it.
  void CheckBounds(int GridRow);
  // Inserts an empty row directly below `row` and makes it current.
  void InsertRowBelow(int row);

 private:
  QTableWidget* grid_;
};
