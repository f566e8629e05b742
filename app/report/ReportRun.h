// What one run of the project report shares between the writer and its
// sections: the labels of the current language, the values the master section
// reads for the bus heading, the bus's index of slaves and the anchor counter.
//
// The report reads the saved project file, which is outside input: every text
// taken from it, or from a language document, goes into the document through
// Html(), never as markup.
#pragma once

#include <QHash>
#include <QString>

#include <functional>

#include <pugixml.hpp>

// The texts of the report's language keys ("/Print/Name" …). A key the
// language document lacks keeps the text it had in an earlier run (empty
// until it has once been loaded).
class ReportLabels {
 public:
  // Reads every key of the report; "/Print/HotStandby" only while the
  // hot-standby functions are enabled.
  void Load(bool hotStandbyEnabled);
  // The label of a key, as plain text.
  QString Text(const char* key) const;
  // Tests: set one label.
  void Set(const char* key, const QString& text);

 private:
  QHash<QString, QString> texts_;
};

// The label key (ReportLabels::Text) of a tag's byte order 0 to 3, named as
// the tag page names it; nullptr for another number.
const char* TagByteOrderLabel(int order);

struct ReportRun {
  explicit ReportRun(const ReportLabels& l, bool hotStandby) : labels(l), hotStandbyEnabled(hotStandby) {}

  const ReportLabels& labels;
  bool hotStandbyEnabled = false;
  // "PB_Name" and "Name" of the Master element of the bus being written.
  QString ReportBusName;
  QString ReportMasterName;
  // The bus's index table of links to its slaves (markup).
  QString ReportBusIndex;
  // Slaves written so far in the whole report: anchors stay unique when a
  // report holds several master systems.
  int anchorCount = 0;
  // Asked after each slave written, with the number of the bus's slaves
  // written so far: false ends the bus's slave section early (the run was
  // cancelled and its text is not used).
  std::function<bool(int slavesWritten)> slaveWritten;

  // A label as document text.
  QString L(const char* key) const;
};

// Text as HTML character data: <, >, &, and both quotes are written as
// references.
QString Html(const QString& text);

// A text of the project file as the report shows it: at most the length
// bound of every project text (PBCORE_TEXT_BOUND characters), as the program
// has it once it has loaded the file. A file written by hand may hold longer
// ones; only their beginning is read.
QString BoundedText(const char* utf8);

// The value of the value element `name` that `node` itself holds (its first
// child element of that name, never one of a deeper station or module): the
// text of its attribute Value, cut as BoundedText, whatever other attributes
// stand before it; an element without it gives the empty text. No such
// element, or no node, gives `defaultValue`.
QString GetNodeValue(const pugi::xml_node& node, const char* name, const QString& defaultValue);

// The groups set in a flag text: characters 1 to 8 stand for the groups 8
// down to 1, "1" marks a group as set. The set groups ascending, joined by
// ";"; "-" when none is set.
QString GetGroupAssignment(const QString& flags);

// The display text of a tag's type code as older project files stored it
// (the automation variant numbers); the "not specified" label for 0 and
// texts without a number, the empty text for a code not in the table.
QString GetVariantType(const QString& code, const ReportLabels& labels);
