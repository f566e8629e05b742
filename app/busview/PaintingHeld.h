// Painting of a window is held back while a command changes several of its
// parts, and released on every way out of the command.
#pragma once

#include <QWidget>

class PaintingHeld {
 public:
  explicit PaintingHeld(QWidget* window) : window_(window), wasEnabled_(window->updatesEnabled()) {
    window_->setUpdatesEnabled(false);
  }
  ~PaintingHeld() {
    if (wasEnabled_) window_->setUpdatesEnabled(true);
  }
  PaintingHeld(const PaintingHeld&) = delete;
  PaintingHeld& operator=(const PaintingHeld&) = delete;

 private:
  QWidget* window_;
  bool wasEnabled_;
};
