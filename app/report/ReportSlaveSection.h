// The slave section of one bus of the project report: per slave a heading
// with its anchor, the slave's settings, its global module and its modules
// with their tags; and per slave a link cell in the bus's index.
#pragma once

#include <QString>

#include <pugixml.hpp>

#include "report/ReportRun.h"

class ReportSlaveSection {
 public:
  explicit ReportSlaveSection(ReportRun& run) : run_(run) {}

  // The tables of every Slave element of the Master element, in file order;
  // appends one link cell per slave to the run's ReportBusIndex. The empty
  // text for a master without slaves.
  QString GetSlaveData(const pugi::xml_node& master);

 private:
  QString SlaveBlock(const pugi::xml_node& slave);
  QString GlobalModuleBlock(const pugi::xml_node& slave);
  QString ModuleBlock(const pugi::xml_node& slave);
  QString TagTable(const pugi::xml_node& module);
  QString TagRow(const pugi::xml_node& tag);
  QString TagType(const pugi::xml_node& tag);
  QString TagByteOrder(const pugi::xml_node& tag);
  QString Anchor() const;

  ReportRun& run_;
};
