// What the memory monitor takes from an address-list file. A file is taken
// whole or not at all: every element, attribute and text of it must be one
// the grid shows and a later Save writes back, or the file is refused with
// each part it could not take named. Whatever is left out of a list that is
// loaded would otherwise be lost at the next Save without a word.
#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace pugi {
class xml_document;
}

// One line of the file as the grid shows it.
struct AddressListLine {
  int row = 0;  // the grid row, 1 to 32767
  bool output = false;
  QString start;
  QString length;  // a length above 128 reads as "128"
  QString format;
};

struct AddressListContent {
  std::vector<AddressListLine> lines;  // in file order
  // What the grid cannot take, each part named (empty when the file is read
  // whole).
  QStringList unread;
};

// Reads a parsed document whose element `root` is the document element.
// `formats` are the names a format cell may hold (those of every language);
// an empty format passes, as a line saved before its format was chosen.
AddressListContent ReadAddressList(const pugi::xml_document& document, const std::string& root,
                                   const QStringList& formats);

// The value format names of every language document in the program's
// language folder, and those of the running language.
QStringList KnownFormatNames(const QStringList& current);

// The message of a refused file: what was not read, at most a screenful,
// each part cut readably.
QString UnreadListMessage(const QStringList& unread);
