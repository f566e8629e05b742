// The main window as the project workflow reaches it (ProjectHost): its
// catalog, its toolbar, and the showing of the open project, which it keeps
// in line by listening: the caption names the project as OpenProjectState
// says, and the save commands follow whether its file can be written.
#pragma once

#include "mainwindow/TreLLAN.h"
#include "project/ProjectHost.h"

// The main window's caption for a project's title: the program's title,
// " - " and the project's title, one form for every way the project came.
QString ProjectCaptionText(const QString& title);

// The caption for the project of the file `fileName` while it opens, as File
// > Open shows it once the file has loaded: the name less its extension, with
// the read-only mark.
QString OpenedProjectTitle(const QString& fileName, bool readOnly);

class MainWindowProject : public ProjectHost {
 public:
  explicit MainWindowProject(TreLLAN& main);
  ~MainWindowProject() override;
  MainWindowProject(const MainWindowProject&) = delete;
  MainWindowProject& operator=(const MainWindowProject&) = delete;

  // The caption that names the open project.
  QString Caption(const OpenProjectState& project) const;

  QWidget& Window() override;
  QWidget* ActiveChildWindow() const override;
  QString CatalogFolder() const override;
  void SetCatalogFolder(const QString& folder) override;
  void SetPictureFolder(const QString& folder) override;
  void ShowCatalogFolderLabel() override;
  QWidget* CatalogTree() override;
  bool InitializeTreeView(const QString& folder) override;
  void SwitchCatalogFolderForProject() override;
  void ProjectFileLoaded() override;
  void RedrawAfterLoad() override;
  void SetProjectButtonsEnabled(bool enabled) override;
  bool SaveButtonEnabled() const override;
  void ShowOpenProject(const OpenProjectState& project) override;

 private:
  TreLLAN& main_;
  // Whether the save commands were last set for a read-only file.
  bool shownReadOnly_ = false;
};
