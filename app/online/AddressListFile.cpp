/*
 * Moves the lines of the monitor's address grid to and from an XML file. The current file is the
 * pair AddrFilePath() and AddrFileTitle() of MonitorModifyAddressesForMaster, which loading,
 * saving and resetting all work on. A load sets that pair, then the caption and buttons, and only
 * then parses and checks the document and fills the grid; a refused file clears the pair again. A
 * save asks for a name only while the path is empty, builds the document in memory and then writes
 * it. TimerAddr stands still while a dialog is open or cells are read or written, and has to run
 * again on leaving.
 */
#include "online/AddressListFile.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QPushButton>
#include <QSaveFile>
#include <QTableWidget>
#include <QTimer>

#include <pugixml.hpp>

#include <string>

#include "online/AddressListReading.h"
#include "online/MemoryAddressGrid.h"
#include "online/MonitorModifyAddressesForMaster.h"
#include "project/OpenProject.h"
#include "project/ProjectWorkflow.h"
#include "services/AppGlobals.h"
#include "services/FileDialogs.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"

namespace {

constexpr int kColDirection = 0;
constexpr int kColStart = 1;
constexpr int kColLength = 2;
constexpr int kColFormat = 3;

// An address list is a few kilobytes; anything much larger is no list of ours.
constexpr qint64 kMaxFileSize = 1024 * 1024;
// The list's elements stand two levels below the document element.
constexpr int kMaxDepth = 16;

// The file's name without its last four characters (its ".xml").
QString NameOfTitle(const QString& title) {
  // "plan.xml" gives "plan". The ending itself is not checked, and a title of four characters or
  // fewer gives an empty name.
  return title.size() > 4 ? title.left(title.size() - 4) : QString();
}

// Walks the document without recursion (a file may nest as deep as it
// likes): the number of elements of a name and the deepest level.
struct DocumentShape {
  int named = 0;
  // The document element counts as level 1, so root, list and line make a depth of 3.
  int depth = 0;
};
DocumentShape Shape(const pugi::xml_document& document, const std::string& name) {
  DocumentShape shape;
  int depth = 0;
  pugi::xml_node node = document.first_child();
  while (node) {
    if (node.type() == pugi::node_element) {
      if (name == node.name()) ++shape.named;
      shape.depth = std::max(shape.depth, depth + 1);
    }
    // The descent stops one step past the limit: elements down to level 18 are seen, which is
    // enough to report a depth above kMaxDepth. Names deeper than that go uncounted, but such a
    // document is refused for its depth anyway.
    if (node.first_child() && depth < kMaxDepth + 1) {
      node = node.first_child();
      ++depth;
      continue;
    }
    // Climbs until a node has a sibling still to visit. Arriving at the document itself means that
    // the whole tree has been walked.
    while (node && !node.next_sibling()) {
      node = node.parent();
      --depth;
      if (node == document) return shape;
    }
    if (node) node = node.next_sibling();
  }
  return shape;
}

}  // namespace

QString AddressListFile::RootName() {
  // The same name is written by BuildDocument and demanded by GetDataFromAddrXML, so a list saved
  // under one variant is refused under the other.
  return Globals().OemVariant == 100 ? QStringLiteral("RQ_PROFIBUS_CONFIGURATION_ADDR_LIST")
                                     : QStringLiteral("ZEP_PROFIBUS_CONFIGURATION_ADDR_LIST");
}

QString AddressListFile::DialogFolder() const {
  const OpenProjectState& project = TheOpenProject();
  if (!project.Path().isEmpty()) return QFileInfo(project.Path()).absolutePath();
  return project.SaveFolder();
}

void AddressListFile::SetCaption(const QString& name) {
  // Built from the bare FrmAddressesText each time, so names do not pile up in the caption.
  w_.frmAddresses->setTitle(w_.FrmAddressesText + QStringLiteral(" - ") + LiteralCaption(name));
}

// Returns the frame to the state without a current file. The grid's rows stay as they are, and the
// timer is left to the caller.
void AddressListFile::FailureReset() {
  w_.frmAddresses->setTitle(w_.FrmAddressesText);
  w_.cmdSave->setEnabled(false);
  w_.cmdSaveAs->setEnabled(false);
  MonitorModifyAddressesForMaster::AddrFilePath().clear();
  MonitorModifyAddressesForMaster::AddrFileTitle().clear();
}

void AddressListFile::OpeningSteps() {
  QString name = NameOfTitle(MonitorModifyAddressesForMaster::AddrFileTitle());
  if (IsReadOnlyProjectFile(MonitorModifyAddressesForMaster::AddrFilePath())) {
    w_.AddrFileReadOnly = true;
    name += QLatin1Char(' ') + w_.ReadOnlyText;
    w_.cmdSave->setEnabled(false);
  } else {
    w_.AddrFileReadOnly = false;
    w_.cmdSave->setEnabled(true);
  }
  // A write-protected list can still be saved under another name.
  w_.cmdSaveAs->setEnabled(true);
  SetCaption(name);
  // Has to come last: a refused file ends in FailureReset, whose disabled buttons and bare caption
  // would be undone by the steps above.
  GetDataFromAddrXML();
}

void AddressListFile::cmdLoad_Click() {
  w_.TimerAddr->stop();
  const QString path = GetOpenFileName(LngText("/OpenAddrList"), DialogFolder(), DialogFilter(LngText("/XMLFiles")),
                                       QStringLiteral("*.xml"));
  // The current file is replaced only after this point, so a cancelled dialog leaves it as it was.
  if (path.isEmpty()) {
    w_.TimerAddr->start();
    return;
  }
  MonitorModifyAddressesForMaster::AddrFilePath() = path;
  MonitorModifyAddressesForMaster::AddrFileTitle() = QFileInfo(path).fileName();
  OpeningSteps();
  // A refused file returns from GetDataFromAddrXML before the timer is started there; this start
  // covers that case.
  w_.TimerAddr->start();
}

void AddressListFile::cmdSaveAs_Click() {
  w_.TimerAddr->stop();
  OldAddrFilePath = MonitorModifyAddressesForMaster::AddrFilePath();
  // The empty path is what makes cmdSave_Click ask for a name. The title is kept, so after a
  // cancel it still fits the path put back from OldAddrFilePath.
  MonitorModifyAddressesForMaster::AddrFilePath().clear();
  cmdSave_Click();
}

void AddressListFile::cmdSave_Click() {
  w_.TimerAddr->stop();
  // A reference to the shared path: assigning to it changes the current file at once and ends the
  // loop below.
  QString& path = MonitorModifyAddressesForMaster::AddrFilePath();
  {
    const WaitCursor wait;
    // With a path already set the loop is skipped, and the file is written again without a
    // question.
    while (path.isEmpty()) {
      // The question before an existing file is replaced is ours, not the
      // dialog's: a read-only file gets no question at all.
      const QString chosen = GetSaveFileName(LngText("/SaveAddrList"), DialogFolder(),
                                             DialogFilter(LngText("/XMLFiles")), QStringLiteral("*.xml"), false);
      if (chosen.isEmpty()) {
        if (!OldAddrFilePath.isEmpty()) path = OldAddrFilePath;
        w_.TimerAddr->start();
        return;
      }
      const QFileInfo info(chosen);
      // A read-only file is never replaced: said so, with no question, and
      // the dialog comes again.
      if (info.exists() && info.isFile() && IsReadOnlyProjectFile(chosen)) {
        MsgBox(LngText("/Question/FileReadOnlyNotReplaced") + QLatin1Char('\r') + chosen);
        // The path is still empty here, so the loop shows the dialog once more.
        continue;
      }
      if (info.exists() && info.isFile() &&
          MsgBox(LngText("/Question/FileExist") + QLatin1Char('\r') + chosen, MsgYesNo | MsgQuestion,
                 LngText("/SaveAddrList")) != MsgAnsYes)
        continue;
      path = chosen;
      MonitorModifyAddressesForMaster::AddrFileTitle() = info.fileName();
      // The list now belongs to a file that can be written.
      w_.AddrFileReadOnly = false;
      SetCaption(NameOfTitle(MonitorModifyAddressesForMaster::AddrFileTitle()));
    }
  }
  // Built only after the loop, because the title chosen there goes into the document, and before
  // the timer runs again, so that the cells hold still while they are read.
  const QByteArray document = BuildDocument();
  w_.TimerAddr->start();

  // The old file stays whole until the new one is complete.
  QSaveFile out(path);
  // Each step runs only if the one before it succeeded. After a short write commit() is not
  // reached, and QSaveFile discards what it wrote.
  if (!out.open(QIODevice::WriteOnly) || out.write(document) != document.size() || !out.commit()) {
    MsgBox(LngText("/Error/ErrAddrXML") + QStringLiteral(": ") + path, MsgCritical | MsgOkOnly,
           LngText("/Error/ErrorGeneral"));
    return;
  }
  w_.EnableEditButtons(true);
}

QByteArray AddressListFile::BuildDocument() const {
  pugi::xml_document document;
  // pugixml writes a declaration of its own only when the document has none; this one also names
  // the encoding.
  pugi::xml_node declaration = document.append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "utf-8";
  pugi::xml_node root = document.append_child(RootName().toUtf8().constData());
  pugi::xml_node list = root.append_child("ADDR_LIST_NAME");
  list.append_attribute("Name") = MonitorModifyAddressesForMaster::AddrFileTitle().toUtf8().constData();
  // Rows are numbered from 1, and AddrRows() is taken as one past the last.
  for (int row = 1; row < w_.AddrRows(); ++row) {
    const QString direction = w_.AddrCell(row, kColDirection);
    // A row without a direction is unused. LineNo keeps the gaps: with rows 1 and 3 filled, the
    // file holds the numbers 1 and 3 and loads into the same rows.
    if (direction.isEmpty()) continue;
    pugi::xml_node line = list.append_child("LINE");
    line.append_attribute("LineNo") = row;
    if (direction == w_.AddrListInputText)
      line.append_attribute("DPRType") = "0";
    else if (direction == w_.AddrListOutputText)
      line.append_attribute("DPRType") = "1";
    line.append_attribute("StartAddr") = w_.AddrCell(row, kColStart).toUtf8().constData();
    line.append_attribute("Length") = w_.AddrCell(row, kColLength).toUtf8().constData();
    // Stored as the name the cell shows, which changes with the language; that is why the reader
    // is given the format names of all language documents.
    line.append_attribute("Format") = w_.AddrCell(row, kColFormat).toUtf8().constData();
  }
  // pugixml may hand over the text in several pieces, so each one is appended.
  struct Collect : pugi::xml_writer {
    QByteArray bytes;
    void write(const void* data, size_t size) override {
      bytes.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
    }
  } out;
  document.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
  return out.bytes;
}

// Three gates stand before the first change to the grid: the file can be read and parsed, its
// shape is that of a list, and ReadAddressList leaves nothing unread. A refusal at any of them
// shows a message and calls FailureReset.
void AddressListFile::GetDataFromAddrXML() {
  const QString path = MonitorModifyAddressesForMaster::AddrFilePath();
  pugi::xml_document document;
  // Each refusal says why: the file cannot be read, is too large for an
  // address list, or is no XML document (the parser's reason and where).
  QString refused;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    refused = LngText("/Error/ErrFailedToOpenAddrFile") + QChar(13) + file.errorString();
  } else if (file.size() > kMaxFileSize) {
    // Checked before readAll, so an oversized file is not brought into memory. The message gets
    // the limit as 1024 (in KB) and the file's size in bytes.
    refused = LngText("/Error/ErrAddrFileTooLarge").arg(kMaxFileSize / 1024).arg(file.size());
  } else {
    const QByteArray bytes = file.readAll();
    const pugi::xml_parse_result parsed = document.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()));
    // The read error is asked for first: a file cut short would mostly fail to parse too, and the
    // message should name the real cause.
    if (file.error() != QFileDevice::NoError)
      refused = LngText("/Error/ErrFailedToOpenAddrFile") + QChar(13) + file.errorString();
    else if (!parsed)
      refused = LngText("/Error/ErrAddrFileNotXml") + QChar(13) +
                XmlFailureReason(XmlDocument::ParseFailure(bytes, parsed.status, parsed.offset));
  }
  if (!refused.isEmpty()) {
    MsgBox(refused, MsgInformation | MsgOkOnly, LngText("/Error/ErrorGeneral"));
    FailureReset();
    return;
  }
  const std::string root = RootName().toStdString();
  const DocumentShape shape = Shape(document, root);
  // The root name must occur once in the whole document and be its outermost element, which
  // ReadAddressList takes for granted.
  if (shape.named != 1 || root != document.document_element().name() || shape.depth > kMaxDepth) {
    MsgBox(LngText("/Error/ErrNoAddrFile"), MsgCritical | MsgOkOnly, LngText("/Error/ErrorGeneral"));
    FailureReset();
    return;
  }

  // A file is taken whole or not at all: the grid keeps what it held.
  const QStringList formats(w_.FormatNames.begin(), w_.FormatNames.end());
  const AddressListContent content = ReadAddressList(document, root, KnownFormatNames(formats));
  if (!content.unread.isEmpty()) {
    MsgBox(UnreadListMessage(content.unread), MsgCritical | MsgOkOnly, LngText("/Error/ErrorGeneral"));
    FailureReset();
    return;
  }

  w_.MSFlexGridAddr->clearContents();
  w_.SetLanguage();
  // cmdLoad_Click has stopped the timer already, but OpeningSteps can also be called without that.
  w_.TimerAddr->stop();
  // With 20 rows in the table AddrRows() is 21, so a line for row 25 sets the row count to 25,
  // while one for row 20 leaves it alone.
  for (const AddressListLine& line : content.lines) {
    // The grid grows to every line of the file, so that a Save writes back
    // all it read.
    if (line.row > w_.AddrRows() - 1) w_.MSFlexGridAddr->setRowCount(line.row);
    w_.SetAddrCell(line.row, kColDirection, line.output ? w_.AddrListOutputText : w_.AddrListInputText);
    w_.SetAddrCell(line.row, kColStart, line.start);
    w_.SetAddrCell(line.row, kColLength, line.length);
    w_.SetAddrCell(line.row, kColFormat, line.format);
    // Called once the row's four cells are in place.
    w_.AddressGrid().GetDataFromHardware(line.row);
  }
  w_.TimerAddr->start();
}
