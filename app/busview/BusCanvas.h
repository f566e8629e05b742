// The canvas of the bus graphic: the widget that holds the station pictures
// and paints the bus lines beneath them (2 px, solid).
#pragma once

#include <QWidget>

#include <functional>
#include <map>

struct BusLine;

class BusCanvas : public QWidget {
  Q_OBJECT

 public:
  using LineSource = std::function<const std::map<int, BusLine>&()>;
  BusCanvas(QWidget* parent, LineSource lines);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  LineSource lines_;
};
