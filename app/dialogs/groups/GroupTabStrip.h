// The tab strip of the group overview: a fixed set of 16 tabs, of which the
// shown ones stand side by side in rows of equal-width tabs, as many to a row
// as the strip is told. The page under the tabs is a child the owner places
// itself; the strip draws only the tabs and the frame around the page. A tab
// shows its title as written; a title too long for its tab is shortened
// with "..." and shows whole as the tab's tool tip.
#pragma once

#include <QString>
#include <QStyleOptionTab>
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
  // The title as written, and the caption made of it (every '&' shown).
  QString TabTitle(int tab) const;
  QString TabCaption(int tab) const;
  void SetTabTitle(int tab, const QString& title);
  // The caption as the tab draws it: shortened to the room the style leaves
  // for a caption inside the tab, so that neither end is clipped.
  QString ShownCaption(int tab) const;
  // The tool tip of a tab: its whole title where the caption is shortened,
  // else empty.
  QString TabToolTip(int tab) const;
  // The tab at a point of the strip, -1 for none.
  int TabAt(const QPoint& point) const;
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
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int RowHeight() const;
  QStyleOptionTab TabOption(int tab) const;
  // Position of a shown tab among the shown tabs, -1 for a hidden one.
  int Slot(int tab) const;
  // The shown tab next to `tab` in `step` direction, or `tab` at an end.
  int Neighbour(int tab, int step) const;

  // The width each title's caption needs, measured once per title and font:
  // a title may be as long as a project text can be, and every paint places
  // every tab.
  void MeasureCaption(int tab);
  std::array<QString, kTabs> titles_{};
  std::array<int, kTabs> captionWidths_{};
  std::array<bool, kTabs> visible_{};
  int tabsPerRow_ = 8;
  int current_ = 0;
};
