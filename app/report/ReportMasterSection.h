// The master section of one bus of the project report: the master station,
// the master module and the bus parameter tables, as the saved file holds
// them.
#pragma once

#include <QString>

#include <pugixml.hpp>

#include "report/ReportRun.h"

class ReportMasterSection {
 public:
  explicit ReportMasterSection(ReportRun& run) : run_(run) {}

  // The three tables of the Master element (a missing element gives empty
  // cells). Sets the run's ReportMasterName and ReportBusName first.
  QString GetMasterData(const pugi::xml_node& master);

 private:
  QString Row(const QString& label, const QString& value) const;
  QString FixedRow(const char* labelCell, const QString& value) const;
  QString ProfileText(const QString& profile) const;
  QString DataRateText(const QString& code) const;

  ReportRun& run_;
};
