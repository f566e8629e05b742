// The tab strip of the group overview: a fixed set of 16 tabs, of which the
// shown ones stand side by side in rows of equal-width tabs, as many to a row
// as the strip is told. The page under the tabs is a child the owner places
// itself; the strip draws only the tabs and the frame around the page.
#pragma once

#include <QString>
#include <QWidget>

#include <array>

class GroupTabStrip : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTabs = 16;
  // Height of one row of tabs (twips): the full design height for a single
  // row, less where several rows share the room above the page.
  static constexpr int kSingleRowHeight = 520;
  static constexpr int kMultiRowHeight = 300;
  // Room (pixels) a tab keeps around its caption.
  static constexpr int kCaptionMargin = 24;

  explicit GroupTabStrip(QWidget* parent = nullptr);

  int Tabs() const { return kTabs; }
  int TabsPerRow() const { return tabsPerRow_; }
  void SetTabsPerRow(int tabs);
  // The current tab; setting another one reports the change (tabChanged).
  int Tab() const { return current_; }
  void SetTab(int tab);
  QString TabCaption(int tab) const;
  void SetTabCaption(int tab, const QString& caption);
  bool TabVisible(int tab) const;
  void SetTabVisible(int tab, bool visible);
  // The rows the shown tabs take, and where tab `tab` is drawn (an empty
  // rectangle for a hidden tab).
  int RowsShown() const;
  QRect TabRect(int tab) const;

  QSize sizeHint() const override;

 signals:
  // The current tab changed, by the user or in code; previous is the tab
  // that was current before.
  void tabChanged(int previous);
  // A key went down while the strip had the focus (before the strip moves
  // to a neighbouring tab on Left or Right).
  void keyDown(Qt::Key key, Qt::KeyboardModifiers modifiers);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int RowHeight() const;
  // Position of a shown tab among the shown tabs, -1 for a hidden one.
  int Slot(int tab) const;
  // The shown tab next to `tab` in `step` direction, or `tab` at an end.
  int Neighbour(int tab, int step) const;

  std::array<QString, kTabs> captions_{};
  std::array<bool, kTabs> visible_{};
  int tabsPerRow_ = 8;
  int current_ = 0;
};
