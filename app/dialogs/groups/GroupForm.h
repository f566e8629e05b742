// The group overview: the SYNC and FREEZE groups of every master system of
// the project, one tab per master system. The page of a tab shows the
// master's eight SYNC and eight FREEZE groups and, one row per slave in
// address order, whether the slave's device supports SYNC and FREEZE and its
// membership of groups 1 to 8. Every change of a box goes to the engine at
// once; OK keeps the changes, Cancel and the close box have the engine put
// back the groups it saved when the window was opened.
#pragma once

#include <QDialog>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;
class GroupTabStrip;
class GroupOverviewPage;
class GroupOverviewWrites;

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

class GroupForm : public QDialog {
  Q_OBJECT

 public:
  explicit GroupForm(QWidget* parent = nullptr);
  ~GroupForm() override;

  // The Profibus menu's command: the engine saves the group settings, then
  // the window is shown modally and destroyed when it closes.
  static void ShowModal(QWidget* parent);

  // How the tabs of master systems with these title lengths fall into rows:
  // the strip's tabs per row and the page layout's number of rows (0 when
  // the titles need no layout of the table, which leaves the page as built).
  struct TabLayout {
    int tabsPerRow = 8;
    int tabRows = 0;
  };
  static TabLayout WorkOutTabRows(const QList<int>& titleLengths);

  // The scroll range of the slave rows for the height of the rows and of
  // their window (twips).
  struct ScrollRange {
    int maximum = 0;
    int smallStep = 1;
    int largeStep = 1;
  };
  static ScrollRange ScrollRangeFor(int innerHeight, int windowHeight);

  // Where the window goes (twips): below the main window's top, right of the
  // device catalog, kept on the screen.
  static QPoint Placement(const QRect& mainTwips, int catalogRight, const QSize& windowTwips, const QSize& screenTwips);

  // ---- Controls ----
  GroupTabStrip* GroupviewTab = nullptr;
  QWidget* PicAll = nullptr;
  QWidget* PicSlave = nullptr;
  QWidget* InnerPicSlave = nullptr;
  QScrollBar* VScroll1 = nullptr;
  QPushButton* cmdOK = nullptr;
  QPushButton* cmdCancel = nullptr;
  QPushButton* cmdHelp = nullptr;
  QLabel* lblGroup = nullptr;
  QLabel* lblGroup_SF = nullptr;
  QLabel* lblSlave = nullptr;
  QLabel* lblSlave_SF = nullptr;
  QLabel* lblSyncSlave = nullptr;
  QLabel* lblSyncGroup = nullptr;
  QLabel* lblFreezeSlave = nullptr;
  QLabel* lblFreezeGroup = nullptr;
  std::array<QLabel*, 8> lblGroupNo{};
  std::array<QCheckBox*, 8> chkS{};
  std::array<QCheckBox*, 8> chkF{};
  // The column lines of the slave rows (LineV0 to LineV9).
  std::array<QWidget*, 10> LineV{};

  // ---- Window state ----
  std::array<int32_t, 18> TabPBNo{};
  int16_t NumberOfTabs = 0;
  int16_t TabRows = 0;
  bool FormLoaded = false;
  int16_t SlaveRowCount = 0;
  bool GroupWriteResult = false;
  // The master system number of the page on show.
  QString PicAllTag;

  // Slave row `index` (from 1) of the page; nullptr when it has no controls.
  const GroupSlaveRow* SlaveRow(int index) const;
  // Geometry in twips, as last set: the page on the tab strip and the
  // heights of the slave window parts.
  QRect PicAllTwips() const { return picAll_; }
  int PicSlaveHeight() const { return picSlaveHeight_; }
  int InnerPicSlaveHeight() const { return innerHeight_; }
  int InnerPicSlaveTop() const { return innerTop_; }
  // The extent of the column lines (twips): Y1 of LineV0, Y2 of each line.
  int LineTop() const { return lineTop_; }
  int LineBottom() const { return lineBottom_; }

 public slots:
  void GroupviewTab_Click(int previousTab);
  void GroupviewTab_KeyDown(int keyCode, int shift);
  void VScroll1_Change();
  void VScroll1_Scroll();
  void cmdOK_Click();
  void cmdCancel_Click();
  void cmdHelp_Click();
  void chkS_Click(int k);
  void chkF_Click(int k);
  void chkGroup_Click(int k, int index);

 protected:
  // Escape acts as Cancel; the close box too (closeEvent).
  void reject() override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Form_Load();
  void BuildControls();
  void SetTabsOFGroupviewTab(int16_t n);
  void SetLanguage();
  void ArrangeScrollBars();
  void SetValuesForPBNo(int16_t PBNo);
  void LayOutPage();
  void PlaceWindow();
  // Removes the controls of rows 1 to SlaveRowCount.
  void RemoveSlaveRows();
  void SetInnerHeight(int twips);
  void SetLines(int top, int bottom);
  // Ends the window; a close that restores the engine's snapshot is Cancel.
  void Unload(int result);

  friend class GroupOverviewPage;
  friend class GroupOverviewWrites;
  std::unique_ptr<GroupOverviewPage> page_;
  std::unique_ptr<GroupOverviewWrites> writes_;
  std::map<int, GroupSlaveRow> rows_;
  QRect picAll_;
  int picSlaveHeight_ = 4220;
  int innerHeight_ = 4095;
  int innerTop_ = 0;
  int lineTop_ = 0;
  int lineBottom_ = 0;
  bool unloading_ = false;
};
