// The About box: the splash picture and the versions of the program, of the
// link library and of the engine. Opened modally by Help > About of the main
// window and of every bus view; closing it destroys it.
#pragma once

#include <QDialog>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QLabel;
class QPushButton;

// What the box takes from the main window: its icon file, the program folder,
// and where it stands (twips), to place the box over it.
struct AboutContext {
  QString logoPath;
  QString appPath;
  QRect mainWindowTwips;
  QSize screenTwips;
  // The context of the running main window (an empty one without it).
  static AboutContext FromMainWindow();
};

// Where the box goes: vertically at (main top + main height) / 2 + main top −
// box height / 2, horizontally likewise, kept off the screen's top edge and
// 100 twips inside its bottom and right edges. A negative left stays.
QPoint AboutBoxPosition(const QRect& mainWindowTwips, const QSize& boxTwips, const QSize& screenTwips);

class AboutForm : public QDialog {
  Q_OBJECT

 public:
  explicit AboutForm(const AboutContext& context, QWidget* parent = nullptr);

  // Builds the box for the running main window, shows it modally and
  // destroys it when it closes.
  static void ShowModal(QWidget* owner);

  QLabel* Image1 = nullptr;
  QLabel* lblVersion = nullptr;
  QLabel* lblVersionValue = nullptr;
  QLabel* lblVersionQVMLINK = nullptr;
  QLabel* lvlQVMLINKVersionNumber = nullptr;
  QLabel* lblPbcoreVersion = nullptr;
  QLabel* lblPbcoreVersionValue = nullptr;
  QPushButton* cmdOK = nullptr;

  // Position of the box in twips after its load step.
  QPoint PositionTwips() const { return positionTwips_; }

 private slots:
  void cmdOK_Click();

 private:
  void Form_Load();
  QLabel* MakeLabel(const char* name, const QString& caption, const QRect& twips);

  AboutContext context_;
  QPoint positionTwips_;
};
