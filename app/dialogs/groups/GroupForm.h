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
#include <memory>

#include "dialogs/groups/GroupPageState.h"
#include "services/GridWheel.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;
class GroupTabStrip;
class GroupOverviewPage;
class GroupOverviewWrites;

class GroupForm : public QDialog, public MouseWheelTarget, private GroupPageLayout {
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

  // ---- Test seam: the controls and the window state, to look at and click ----
  struct Seam {
    GroupTabStrip* GroupviewTab;
    QScrollBar* VScroll1;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    const GroupPageState& page;
    std::array<int32_t, 18> TabPBNo;
    int16_t NumberOfTabs;
    int16_t TabRows;
    bool FormLoaded;
    bool GroupWriteResult;
    QRect PicAllTwips;
    int PicSlaveHeight;
    int InnerPicSlaveHeight;
    int InnerPicSlaveTop;
    int LineTop;
    int LineBottom;
  };
  Seam ForTests() const;

 public slots:
  void GroupviewTab_Click(int previousTab);
  void GroupviewTab_KeyDown(Qt::Key key, Qt::KeyboardModifiers modifiers);
  void VScroll1_Change();
  void VScroll1_Scroll();
  void cmdOK_Click();
  void cmdCancel_Click();
  void cmdHelp_Click();
  void chkS_Click(int k);
  void chkF_Click(int k);
  void chkGroup_Click(int k, int index) override;

  // The wheel over the slave rows (their names, boxes, empty part or scroll
  // bar) scrolls them: one row a notch, as on the program's grids; a turn
  // away from the user scrolls up. Elsewhere in the window it does nothing.
  void MouseWheel(int32_t MouseKeys, int32_t Rotation, int32_t Xpos, int32_t Ypos) override;

 protected:
  // Escape acts as Cancel; the close box too (closeEvent).
  void reject() override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // The scroll bar's own wheel steps (a tenth of the range) give way to the
  // rows' steps.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Form_Load();
  void BuildControls();
  void SetTabsOFGroupviewTab(int16_t n);
  void SetLanguage();
  void ArrangeScrollBars() override;
  void SetValuesForPBNo(int16_t PBNo);
  void LayOutPage();
  void PlaceWindow();
  // Removes the controls of rows 1 to SlaveRowCount.
  void RemoveSlaveRows();
  void SetInnerHeight(int twips) override;
  void SetLines(int top, int bottom) override;
  int LineBottom() const override { return lineBottom_; }
  bool IsLoaded() const override { return FormLoaded; }
  // Ends the window; a close that restores the engine's snapshot is Cancel.
  void Unload(int result);

  // ---- Controls ----
  // The master boxes (chkS, chkF) and the widget of the slave rows
  // (InnerPicSlave) are held by the page state.
  GroupTabStrip* GroupviewTab = nullptr;
  QWidget* PicAll = nullptr;
  QWidget* PicSlave = nullptr;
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
  // The column lines of the slave rows (LineV0 to LineV9).
  std::array<QWidget*, 10> LineV{};

  // ---- Window state ----
  std::array<int32_t, 18> TabPBNo{};
  int16_t NumberOfTabs = 0;
  int16_t TabRows = 0;
  bool FormLoaded = false;
  bool GroupWriteResult = false;
  GroupPageState state_;
  std::unique_ptr<GroupOverviewPage> page_;
  std::unique_ptr<GroupOverviewWrites> writes_;
  QRect picAll_;
  int picSlaveHeight_ = 4220;
  int innerHeight_ = 4095;
  int innerTop_ = 0;
  // What a fine wheel turned short of a notch, kept for its next turn.
  int wheelRest_ = 0;
  int lineTop_ = 0;
  int lineBottom_ = 0;
  bool unloading_ = false;
};
