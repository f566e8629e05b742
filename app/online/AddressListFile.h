// The memory monitor's address-list file: the lines of the address grid
// (direction, start, length and format of each range) in a small XML file of
// their own. The file last loaded or saved stays the current one for the rest
// of the run and is shown again whenever the monitor opens.
//
// A file is outside input: a document that is not an address list, or one
// with any part the grid cannot show and a Save would not write back, is
// refused before the grid changes, naming what it could not take; files are
// written whole.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

class MonitorModifyAddressesForMaster;

class AddressListFile {
 public:
  explicit AddressListFile(MonitorModifyAddressesForMaster& window) : w_(window) {}

  void cmdLoad_Click();
  void cmdSave_Click();
  void cmdSaveAs_Click();

  // Shows the current file (AddrFilePath) as the window opens: its name in
  // the frame's caption, Save by its write protection, its lines in the grid.
  void OpeningSteps();
  // Reads the current file into the grid.
  void GetDataFromAddrXML();

  // The document element of the running edition.
  static QString RootName();
  // The document of the grid's lines.
  QByteArray BuildDocument() const;

  // The highest line number a file may name.
  static constexpr int32_t kMaxLineNo = 32767;

 private:
  void FailureReset();
  void SetCaption(const QString& name);
  // The dialogs' start folder: the project's, else the default project folder.
  QString DialogFolder() const;

  MonitorModifyAddressesForMaster& w_;
  QString OldAddrFilePath;
};
