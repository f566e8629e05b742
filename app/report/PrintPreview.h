// The report window: shows the project report as printed pages, or prints it
// without being shown. One window for the whole program, made on its first
// use; closing it destroys it, and the next call makes it again.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QAction;
class QPrintPreviewWidget;
class QPrinter;
class QTextDocument;
class QToolBar;

class PrintPreview : public QWidget {
  Q_OBJECT

 public:
  ~PrintPreview() override;

  // The window while it exists, else nullptr.
  static PrintPreview* Instance();

  // Loads the report at HTML_Path; with myPrint prints it (the print dialog
  // first) and stays hidden unless it is already shown, else shows it
  // modeless, centred on the screen.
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
  QPrintPreviewWidget* WebBrowser = nullptr;

  // The myPrint value of the latest call.
  bool PrintRequested = false;
  // The report shown (its file) and its pages.
  QString ReportPath() const { return reportPath_; }
  QTextDocument* Document() const { return document_.get(); }
  int PageCount() const;

 private slots:
  void cmdPrint_Click();
  void WebBrowser_PaintRequested(QPrinter* printer);

 private:
  PrintPreview();
  void Form_Load();
  void SetLanguage();
  // Loading has ended: a print call prints now.
  void DocumentComplete();

  static QPointer<PrintPreview>& Current();

  QString reportPath_;
  std::unique_ptr<QTextDocument> document_;
};
