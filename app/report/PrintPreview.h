// The report window: shows the project report as printed pages, or prints it
// without being shown. One window for the whole program, made on its first
// use; closing it destroys it, and the next call makes it again. One made
// for a print alone goes when the print has ended.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <optional>

class PagedReport;
class QAction;
class QProgressBar;
class QPushButton;
class QToolBar;
class ReportPageView;

class PrintPreview : public QWidget {
  Q_OBJECT

 public:
  ~PrintPreview() override;

  // The window while it exists, else nullptr.
  static PrintPreview* Instance();

  // Loads the report at HTML_Path; with myPrint prints it (the print dialog
  // first) from the shown window, or from a hidden one made for the print
  // and gone after it; else shows it modeless, centred on the screen. The preview's pages are laid out in the
  // background: the call returns before they are all there.
  static void GetDataFromMainForm(const QString& HTML_Path, bool myPrint);

  // The caption of the window from a language text: without its access-key
  // marks and without the dots of a menu entry that opens a window.
  // nullopt leaves the caption as it is (a text of three characters or fewer).
  static std::optional<QString> CaptionFromMenuText(QString text);

  QToolBar* Toolbar = nullptr;
  QAction* cmdPrint = nullptr;
  QAction* cmdZoomIn = nullptr;
  QAction* cmdZoomOut = nullptr;
  QAction* cmdFitWidth = nullptr;
  ReportPageView* WebBrowser = nullptr;
  // While the preview's pages are laid out (shown after a second).
  QProgressBar* LayoutProgress = nullptr;
  QPushButton* cmdCancel = nullptr;

  // The myPrint value of the latest call.
  bool PrintRequested = false;
  // The report shown (its file) and its pages so far.
  QString ReportPath() const { return reportPath_; }
  PagedReport* Report() const { return report_.get(); }
  int PageCount() const;

  // Characters of the report laid out as one piece (tests make it small).
  static qsizetype ChunkChars;

 private slots:
  void cmdPrint_Click();
  void cmdCancel_Click();

 private:
  PrintPreview();
  void Form_Load();
  void SetLanguage();
  // Loading has ended: a print call prints now.
  void DocumentComplete();
  // Lays out the pages of the report named last for the preview.
  void StartPreview();
  // Reads the report named last and prints it (the print dialog first).
  void PrintReport();

  static QPointer<PrintPreview>& Current();

  QString reportPath_;
  std::unique_ptr<PagedReport> report_;
};
