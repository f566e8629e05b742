/*
 * Turns the Master element of a saved project into one string of HTML: a heading and a two-column
 * table for the station, the module and the bus in turn. Element text is read raw; free text and
 * numbers go through Html before they reach a row, while coded values stay raw so that they can be
 * compared and replaced by words from the run. The row helpers only join strings. The result
 * depends on the run's language texts and its hot standby flag, and building it also leaves the
 * master and bus names in the run.
 */
#include "report/ReportMasterSection.h"

namespace {

// White rows lie on tables whose own bgcolor is #993333, so the table's colour can show only where
// no row covers it.
const QString kRowStart = QStringLiteral("<TR bgcolor=#FFFFFF>");

}  // namespace

// Both arguments go in as markup, unchanged, so a caller with text from the file must pass it
// through Html first. The label cell is built here, in bold.
QString ReportMasterSection::Row(const QString& label, const QString& value) const {
  return kRowStart + QStringLiteral("<TD><B>") + label + QStringLiteral("</B> </TD>") + QStringLiteral("<TD>") + value +
         QStringLiteral("</TD></TR>");
}

// Here the caller brings the whole first cell, its TD tags included, for labels that are the same
// in every language. The characters are taken as Latin-1.
QString ReportMasterSection::FixedRow(const char* labelCell, const QString& value) const {
  return kRowStart + QLatin1String(labelCell) + QStringLiteral("<TD>") + value + QStringLiteral("</TD></TR>");
}

// The code is compared as text, so "01" matches nothing. An unknown code gives an empty cell, and
// so does "4" while hot standby is not enabled in the run.
QString ReportMasterSection::ProfileText(const QString& profile) const {
  if (profile == QLatin1String("0")) return run_.L("SingleMaster");
  if (profile == QLatin1String("1")) return run_.L("DPFMSMaster");
  if (profile == QLatin1String("2")) return run_.L("MultiMasterDP");
  if (profile == QLatin1String("3")) return run_.L("UserDefined");
  if (profile == QLatin1String("4") && run_.hotStandbyEnabled) return run_.L("HotStandby");
  return QString();
}

// The code is the index into kRates, so the order of the entries is fixed by the file: "6" gives
// "1500 kbit/s", "5" meets the nullptr and gives the Reserved text, and "12" is past the end and
// gives an empty string. An entry may not be removed, only set to nullptr, or the later codes
// shift.
QString ReportMasterSection::DataRateText(const QString& code) const {
  static constexpr const char* kRates[] = {"9.6 kbit/s",  "19.2 kbit/s",  "93.75 kbit/s", "187.5 kbit/s",
                                           "500 kbit/s",  nullptr,        "1500 kbit/s",  "3000 kbit/s",
                                           "6000 kbit/s", "12000 kbit/s", "31.25 kbit/s", "45.45 kbit/s"};
  for (int i = 0; i < static_cast<int>(std::size(kRates)); ++i) {
    if (code != QString::number(i)) continue;
    return kRates[i] != nullptr ? QLatin1String(kRates[i]) : run_.L("Reserved");
  }
  return QString();
}

QString ReportMasterSection::GetMasterData(const pugi::xml_node& master) {
  const auto raw = [&master](const char* name) { return GetNodeValue(master, name, QString()); };
  const auto value = [&raw](const char* name) { return Html(raw(name)); };

  // Kept unescaped in the run; the rows below apply Html where the names are written out.
  run_.ReportMasterName = raw("Name");
  run_.ReportBusName = raw("PB_Name");
  const QString comment = raw("Comment");

  QString s;
  // The master station.
  s += QStringLiteral("<HR width='100%'>");
  // Only the inner, coloured FONT is closed after the heading. CENTER and the FONT of size 5 stay
  // open over the table that follows, and Cutter carries them into a new piece through Context.
  s += QStringLiteral("<CENTER><FONT size=5><FONT color=#993333><B>") + run_.L("MasterProperties") +
       QStringLiteral("</B> </FONT>");
  // Cutter's zeroWidth pattern looks for the width written as 0%, and takes it out so that the
  // columns fit their content; a plain 0 would not match.
  s += QStringLiteral("<P>") + QStringLiteral("<TABLE width=0% border=1 bgcolor=#993333 >") + QStringLiteral("<TBODY>");
  s += Row(run_.L("Name"), Html(run_.ReportMasterName));
  s += Row(run_.L("Comment"), comment.isEmpty() ? QStringLiteral("-") : Html(comment));
  s += Row(run_.L("TitelOfNetwork"), Html(run_.ReportBusName));
  s += Row(run_.L("ProfibusAddress"), value("mRecord_TS"));
  s += Row(run_.L("GSDFileName"), value("GSDFileName"));
  s += Row(run_.L("IdentNo"), value("IdentNumber"));
  s += QStringLiteral("</TR></TBODY></TABLE>") + QStringLiteral("<P>");

  // The master module.
  const QString wordMode = raw("WordAddr_Mode");
  const QString storage = raw("Motorola__Format");
  s += QStringLiteral("<HR width='50%'>");
  s += QStringLiteral("<CENTER><FONT size=5><FONT color=#993333><B>") + run_.L("ZEPMasterModuleProperties") +
       QStringLiteral("</B></FONT>");
  s += QStringLiteral("<P>") + QStringLiteral("<TABLE width=0% border=1 bgColor= #993333>") + QStringLiteral("<TBODY>");
  // Any code other than "0" and "1", a missing one included, leaves the cell empty rather than
  // naming a mode that the file does not hold.
  s += Row(run_.L("AdressingMode"), wordMode == QLatin1String("0")   ? run_.L("Byte")
                                    : wordMode == QLatin1String("1") ? run_.L("Word")
                                                                     : QString());
  s += Row(run_.L("Format"), storage == QLatin1String("0")   ? run_.L("Motorola")
                             : storage == QLatin1String("1") ? run_.L("Intel")
                                                             : QString());
  s += Row(run_.L("DualPortedRamSizeInput"), value("Adressing_Size_Inp"));
  s += Row(run_.L("DualPortedRamSizeOutput"), value("Adressing_Size_Outp"));
  s += FixedRow("<TD><B>DPR-Type</B> </TD>", value("Dual_Port_Ram_Type"));
  s += Row(run_.L("PathID"), value("lPathId"));
  s += Row(run_.L("SerialNo"), value("SerialNumber"));
  s += Row(run_.L("SNRValid"), value("SNRValid"));
  s += QStringLiteral("</TR></TBODY></TABLE><BR>");

  // The bus parameters.
  s += QStringLiteral("<HR width='50%'>");
  s += QStringLiteral("<CENTER><FONT size=5><FONT color=#993333><B>") + run_.L("ProfibusProperties") +
       QStringLiteral("</B> </FONT>");
  // The size 5 of the headings is still open here, so this table sets its own; the innermost size
  // is the one Context keeps.
  s += QStringLiteral("<P>") + QStringLiteral("<CENTER><FONT size=3>") +
       QStringLiteral("<TABLE width=0% border=1 bgcolor=#993333>") + QStringLiteral("<TBODY>");
  s += Row(run_.L("Profile"), ProfileText(raw("Profile")));
  s += Row(run_.L("DataRate"), DataRateText(raw("mRecord_Data_rate")));
  struct Fixed {
    const char* cell;
    const char* element;
  };
  // Label cell and element name side by side, in the order the rows are printed. A misspelt
  // element name would not fail, it would just leave its cell empty.
  static constexpr Fixed kTimes[] = {{"<TD><B>TSlot:</B> </TD>", "mRecord_Tsl"},
                                     {"<TD><B>TSDR_Min:</B> </TD>", "mRecord_MinTSDR"},
                                     {"<TD><B>TSDR_Max:</B> </TD>", "mRecord_MaxTSDR"},
                                     {"<TD><B>TQuit:</B> </TD>", "mRecord_TQui"},
                                     {"<TD><B>TSet:</B> </TD>", "mRecord_TSet"},
                                     {"<TD><B>G:</B> </TD>", "mRecord_G"},
                                     {"<TD><B>HSA:</B> </TD>", "mRecord_HSA"},
                                     {"<TD><B>Max Retry Limit:</B> </TD>", "mRecord_Max_retry_limit"},
                                     {"<TD><B>Delta_TTR:</B> </TD>", "mRecord_Delta_TTR"},
                                     {"<TD><B>TTR:</B> </TD>", "mRecord_TTR"},
                                     {"<TD><B>TID1:</B> </TD>", "mRecord_TID1"},
                                     {"<TD><B>TID2:</B> </TD>", "mRecord_TID2"}};
  for (const Fixed& time : kTimes) s += FixedRow(time.cell, value(time.element));
  // Unlike the mode rows above, this one has no empty case: whatever is not exactly "1", a missing
  // element too, reads as No.
  s += FixedRow("<TD><B>Repeater:</B> </TD>", raw("Repeater") == QLatin1String("1") ? run_.L("Yes") : run_.L("No"));
  // An empty row that sets the group assignments apart from the bus times.
  s += kRowStart + QStringLiteral("<TD><B></B> </TD>") + QStringLiteral("<TD></TD></TR>");
  s += QStringLiteral("<TR bgcolor=#FFFFFF> ") + QStringLiteral("<TD><B>") + run_.L("GroupSync") +
       QStringLiteral("</B> </TD>") + QStringLiteral("<TD>") + GetGroupAssignment(raw("mRecord_Group_Sync")) +
       QStringLiteral("</TD></TR>");
  s += Row(run_.L("GroupFreeze"), GetGroupAssignment(raw("mRecord_Group_Freeze")));
  s += QStringLiteral("</TR></TBODY></TABLE><BR>") + QStringLiteral("<P>") + QStringLiteral("<HR width='100%'>");
  return s;
}
