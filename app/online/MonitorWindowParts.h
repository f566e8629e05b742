// What the monitor windows share: their grids (row 0 is the heading row, rows
// 1 and up the data rows), an in-place control laid over a cell, the place
// they open at over the main window, and the heartbeat bar.
#pragma once

#include <QString>

#include <cstdint>
#include <initializer_list>

class QTableWidget;
class QWidget;

// Value formats of the engine's process-data texts, in the order of the
// format lists.
enum ValueFormatCode : int32_t {
  VTYPE_HEX = 0,
  VTYPE_BIN = 1,
  VTYPE_BOOL = 2,
  VTYPE_DEZ = 3,
  VTYPE_REAL = 4,
  VTYPE_STR = 5,
};

// A grid column: its heading's language key and its width in twips.
struct MonitorGridColumn {
  const char* key;
  int width;
};

// A read-only grid of `rows` rows (the heading row included), left-aligned
// headings, no row numbers, one cell selected at a time.
QTableWidget* MakeMonitorGrid(QWidget* parent, const char* name, int rows, int columns);
// Heading texts (a key missing from the language document keeps the heading)
// and widths. The design's widths are where the columns start, widened where
// a heading would be cut; the columns
// named in `wide` (values and names) then share the width the others leave
// free in the grid.
void SetMonitorGridHeadings(QTableWidget* grid, const MonitorGridColumn* columns, int count,
                            std::initializer_list<int> wide = {});
// Shares the grid's width that the columns leave free among the `wide` ones.
void GiveFreeWidth(QTableWidget* grid, std::initializer_list<int> wide);

// Cells by row number: row 1 is the first data row. A cell shows its whole
// text as its tool tip.
QString MonitorCell(const QTableWidget* grid, int row, int col);
void SetMonitorCell(QTableWidget* grid, int row, int col, const QString& text);

// Lays a control over a cell, cut at the grid's right edge.
void PlaceOverCell(QTableWidget* grid, QWidget* control, int row, int col);

// The width a window needs to show its caption whole: the text in the title
// font and the title bar's icon and buttons.
int CaptionWidth(const QString& caption);
// Widens a window of fixed size to its caption, within the screen, to at
// most the width of twice kTypedNameLength average characters; a caption
// still longer is cut there with "…". The controls in `stretch` grow by the
// same width, those in `shift` move right.
void WidenToCaption(QWidget* window, std::initializer_list<QWidget*> stretch,
                    std::initializer_list<QWidget*> shift = {});

// Centres a monitor window over the main window, kept on the screen.
void PlaceOverMainWindow(QWidget* window);

// One step of a monitor window's heartbeat bar: up by 8 to 96, then down by
// 8 to 0, and again.
void StepHeartbeat(int32_t& value, int16_t& falling);

// The engine reads a text up to its first NUL: a character write that holds
// a byte 0 goes as the same bytes in hexadecimal, so that no byte after it is
// lost. `format` is changed to the format the text is sent in.
QString EngineWriteText(const QString& text, int32_t& format);

// The engine reads answer into a buffer of blanks.
const QString& BlankTransferText();

// What a monitor shows in place of a value of a station that exchanges no
// data with the master: what the images hold at its addresses is no value of
// the bus.
inline constexpr const char* kNoValueText = "----";

// Asked before an output of module `moduleNo` of the station is written:
// false when the engine's last look at the bus says that the station
// exchanges no data with the master (absent, faulty, not parameterised, the
// master stopped). Nothing written then would reach it, and it would get it
// unasked when it comes back.
bool StationExchangesData(int32_t slaveAddress, int32_t moduleNo);
// Tells the user that a write was refused for that reason.
void TellNoDataExchange(int32_t slaveAddress);
