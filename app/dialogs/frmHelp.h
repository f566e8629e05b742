// The hover-help window: a small pale yellow window with one label. Its user
// (the network scan dialog) sets the label's text, then sizes, places and
// shows the window; it hides it again and never closes it.
#pragma once

#include <QWidget>

class QLabel;

class frmHelp : public QWidget {
  Q_OBJECT

 public:
  explicit frmHelp(QWidget* parent = nullptr);

  // Places the label one pixel from the left edge, at the top.
  void Form_Load();

  // The label's caption; the label sizes itself to it.
  void SetCaption(const QString& text);

  QLabel* Label1 = nullptr;
};
