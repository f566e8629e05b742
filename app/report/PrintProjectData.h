// The project report: one HTML document, next to the project file, that
// describes every master system as the project file last saved it. The
// report reads the file from disk, never the engine, so changes made since
// the last save do not appear in it.
#pragma once

#include <QString>

#include <functional>

#include <pugixml.hpp>

#include "report/ReportRun.h"
#include "report/ReportSink.h"

class PrintProjectData {
 public:
  struct Context {
    QString projectPath;  // the saved project file
    QString gsdPath;      // the catalog folder named in the head
    bool hotStandbyEnabled = false;
  };

  // The report of a project file: the file's folder and base name with
  // ".html" ("Line1.xml" gives "Line1.html").
  static QString ReportPathFor(const QString& projectPath);

  // The whole document of a project document whose root has been checked.
  // A run with a slaveWritten hook that answers false gives part of it.
  static QString BuildReport(const pugi::xml_document& document, const Context& context, const ReportLabels& labels,
                             const std::function<bool()>& goOn = {});

  // The saved file of the open project, as the report shows it.
  static Context OpenProject();

  // Writes the report of the open project (its saved file) and answers its
  // path; the empty text when there is nothing to report (no project file,
  // a file that cannot be read or is no project file, a file that another
  // program changed while it was read, a report that cannot be written: each
  // but the first with its message, and the old report left as it was).
  static QString SaveProjectXMLDataInHTML();
  static QString SaveProjectXMLDataInHTML(const Context& context);

  // Writes the report of a project file with `labels`, on any thread, and
  // hands its text on to `sink` as it goes, each part once it is in the file.
  // The file takes the place of the old report only when it is complete: a
  // run that fails or is cancelled leaves the old report as it was. Shows no
  // message (TellUser does, on the program's thread).
  static ReportOutcome Write(const Context& context, const ReportLabels& labels, ReportSink& sink);
  // The message of a run's outcome, if it has one.
  static void TellUser(ReportOutcome outcome, const QString& projectPath, const QString& reportPath);

  // The labels of the current language, reloaded by every report.
  static ReportLabels& Labels();

  // Tests: called with the count written after each master system that a
  // report written a master system at a time has written; nullptr for none.
  static void SetMasterSystemWrittenForTests(std::function<void(int written)> hook);
};
