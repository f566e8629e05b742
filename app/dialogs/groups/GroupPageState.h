// The page on show in the group overview: which master system it shows, the
// master's SYNC and FREEZE boxes and the slave rows. The window owns it and
// lays it out; the page builder fills it and the writes read it.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <map>

class QCheckBox;
class QLabel;
class QWidget;

// Twips from the top of one slave row to the next.
inline constexpr int kGroupRowPitch = 240;

// The controls of one slave row of the page. A row whose slave could not be
// selected has none; a row whose device support could not be read has no
// SYNC or FREEZE box.
struct GroupSlaveRow {
  QLabel* lblSlaveName = nullptr;
  // The slave's station address, as the engine's address list gave it.
  QString tag;
  QCheckBox* chkSync = nullptr;
  QCheckBox* chkFreeze = nullptr;
  std::array<QCheckBox*, 8> chkGroup{};
};

struct GroupPageState {
  // The master system number of the page on show.
  QString PicAllTag;
  std::array<QCheckBox*, 8> chkS{};
  std::array<QCheckBox*, 8> chkF{};
  // The scrolled widget that holds the slave rows.
  QWidget* InnerPicSlave = nullptr;
  std::map<int, GroupSlaveRow> rows;
  int16_t SlaveRowCount = 0;

  // Slave row `index` (from 1); nullptr when it has no controls.
  const GroupSlaveRow* SlaveRow(int index) const {
    const auto it = rows.find(index);
    return it == rows.end() ? nullptr : &it->second;
  }
};

// What the page builder asks of the window around the rows.
class GroupPageLayout {
 public:
  // False while the window is still being opened.
  virtual bool IsLoaded() const = 0;
  // The column lines of the slave rows from `top` to `bottom` (twips).
  virtual void SetLines(int top, int bottom) = 0;
  virtual int LineBottom() const = 0;
  virtual void SetInnerHeight(int twips) = 0;
  virtual void ArrangeScrollBars() = 0;
  // The user clicked group box `k` (from 0) of slave row `index`.
  virtual void chkGroup_Click(int k, int index) = 0;

 protected:
  ~GroupPageLayout() = default;
};
