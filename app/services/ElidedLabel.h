// A one-line label that shows as much of its text as fits and ends it with
// an ellipsis; text() keeps the whole text, and a cut text shows whole (as
// written) on hover unless the label has a tool tip of its own. It asks for no
// width of its own, so a long text never widens the panel it sits in.
#pragma once

#include <QLabel>

class ElidedLabel : public QLabel {
 public:
  using QLabel::QLabel;

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

  // The text as it shows in the label's present width.
  QString ShownText() const;
  // The width the whole text would need, margins and indent included.
  int WholeTextWidth() const;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect TextArea() const;
};
