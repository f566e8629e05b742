// The main window. This is a minimal stand-in that the start-up window hands
// over to; the program's real main window takes its place.
#pragma once

#include <QMainWindow>

class TreLLAN : public QMainWindow {
  Q_OBJECT

 public:
  explicit TreLLAN(QWidget* parent = nullptr);
};
