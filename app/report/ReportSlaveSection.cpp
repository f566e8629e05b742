/*
 * Turns the Slave elements of one master into HTML. GetSlaveData() walks them in file order and
 * joins three parts for each: the slave's own table, its global module, and its modules with their
 * tags. Alongside, it extends the bus index in the shared run with a link to each slave. Link and
 * target get their name from the run's anchor counter, so the link has to be written before
 * SlaveBlock() advances it. The row helpers insert what they are given unchanged, so values are
 * escaped before they reach them.
 */
#include "report/ReportSlaveSection.h"

namespace {

const QString kRowStart = QStringLiteral("<TR bgcolor=#FFFFFF>");

QString Row(const QString& label, const QString& value) {
  return kRowStart + QStringLiteral("<TD><B>") + label + QStringLiteral("</B> </TD>") + QStringLiteral("<TD>") + value +
         QStringLiteral("</TD></TR>");
}

// The value spans two columns, which makes these tables three wide, like the module caption with
// its colspan of 3.
QString WideRow(const QString& label, const QString& value) {
  return kRowStart + QStringLiteral("<TD><B>") + label + QStringLiteral("</B> </TD>") +
         QStringLiteral("<TD colspan = '2'>") + value + QStringLiteral("</TD></TR>");
}

// Gives plain text. A missing element and an empty one look the same here; where the difference
// matters, HasChild() is asked first.
QString Raw(const pugi::xml_node& node, const char* name) {
  return GetNodeValue(node, name, QString());
}

QString Value(const pugi::xml_node& node, const char* name) {
  return Html(Raw(node, name));
}

// Only a truly empty text becomes the dash; one made of blanks is shown as it is.
QString DashWhenEmpty(const QString& text) {
  return text.isEmpty() ? QStringLiteral("-") : Html(text);
}

bool HasChild(const pugi::xml_node& node, const char* name) {
  return static_cast<bool>(node.child(name));
}

}  // namespace

// Names run "Textmarke", "Textmarke1", "Textmarke2" and so on. Calling this does not advance the
// counter, so repeated calls for one slave agree.
QString ReportSlaveSection::Anchor() const {
  return run_.anchorCount == 0 ? QStringLiteral("Textmarke")
                               : QStringLiteral("Textmarke") + QString::number(run_.anchorCount);
}

QString ReportSlaveSection::GetSlaveData(const pugi::xml_node& master) {
  QString section;
  int written = 0;
  for (const pugi::xml_node& slave : master.children("Slave")) {
    const QString caption =
        run_.L("Address") + QLatin1Char(' ') + Value(slave, "Address") + QStringLiteral(", ") + Value(slave, "Name");
    // Each link ends by closing its table cell and opening another, ready for the next slave's
    // link.
    run_.ReportBusIndex += QStringLiteral("<FONT size=2><A href = '") + QStringLiteral("#") + Anchor() +
                           QStringLiteral("'>  ") + caption + QStringLiteral("</A></FONT>") +
                           QStringLiteral("</TD><TD>");
    section += SlaveBlock(slave);
    section += GlobalModuleBlock(slave);
    section += ModuleBlock(slave);
    // Asked only after all three parts of the slave are added, so an early end never leaves a
    // slave half written. The first call passes 1. The count starts anew with each master, unlike
    // the anchor counter.
    if (run_.slaveWritten && !run_.slaveWritten(++written)) break;
  }
  return section;
}

QString ReportSlaveSection::SlaveBlock(const pugi::xml_node& slave) {
  QString s = QStringLiteral("<CENTER><FONT size=5 color=#336699><B><a name ='") + Anchor() +
              QStringLiteral("'></a> ") + run_.L("Address") + QLatin1Char(' ') + Value(slave, "Address") +
              QStringLiteral(", ") + Value(slave, "Name");
  // Advanced once the target is written, so the next slave's link and target share a new name.
  ++run_.anchorCount;
  s += QStringLiteral("</B> </FONT>") + QStringLiteral("<P>") +
       QStringLiteral("<TABLE width=0% border=1 bgcolor=#336699>") + QStringLiteral("<TBODY>");

  // A watchdog value other than 0 or 1 (or none) is shown as unknown, never
  // as the previous slave's.
  const QString watchdog = Raw(slave, "WDogBit");
  const QString watchdogText = watchdog == QLatin1String("1")   ? run_.L("Yes")
                               : watchdog == QLatin1String("0") ? run_.L("No")
                                                                : QStringLiteral("-");
  s += Row(run_.L("Name"), Value(slave, "Name"));
  s += Row(run_.L("Comment"), DashWhenEmpty(Raw(slave, "Comment")));
  s += Row(run_.L("GSDFileName"), Value(slave, "GSDFileName"));
  s += Row(run_.L("ProfibusAddress"), Value(slave, "Address"));
  s += Row(run_.L("Watchdog"), watchdogText);
  // The result holds only digits, semicolons or a dash, so it needs no escaping.
  s += Row(run_.L("SlaveGroupAssignment"), GetGroupAssignment(Raw(slave, "Group_Ident")));
  s += QStringLiteral("</TR></TBODY></TABLE>") + QStringLiteral("<P>") + QStringLiteral("<HR width='50%'>") +
       QStringLiteral("</TR></TBODY></TABLE>") + QStringLiteral("<P>");
  return s;
}

QString ReportSlaveSection::GlobalModuleBlock(const pugi::xml_node& slave) {
  const pugi::xml_node global = slave.child("GlobalModule");
  // Without a GlobalModule element the node is null and the name comes back empty, so a missing
  // module and an unnamed one both take the slave's name. The table is written in either case.
  QString name = Raw(global, "Name");
  if (name.isEmpty()) name = Raw(slave, "Name");
  QString s = QStringLiteral("<CENTER><FONT size=5><FONT color=#336699><B>") + run_.L("GlobalModule") +
              QStringLiteral("</B> </FONT>") + QStringLiteral("<P>") +
              QStringLiteral("<TABLE width=0% border=1 bgcolor=#336699>") + QStringLiteral("<TBODY>");
  s += WideRow(run_.L("Name"), Html(name));
  s += WideRow(run_.L("UserParamData"), Value(global, "m_FinalUserPrmData"));
  s += QStringLiteral("</TR></TBODY></TABLE>") + QStringLiteral("<P>");
  return s;
}

QString ReportSlaveSection::ModuleBlock(const pugi::xml_node& slave) {
  QString s;
  // The heading appears once, and only when the slave has at least one module.
  if (HasChild(slave, "Module"))
    s += QStringLiteral("<CENTER><FONT size=5><FONT color=#339999><B>") + run_.L("ModuleAssignment") +
         QStringLiteral("</B> </FONT>");
  for (const pugi::xml_node& module : slave.children("Module")) {
    // A module without a name gets no table of its own, but its tags are still listed by
    // TagTable() below.
    if (!Raw(module, "Name").isEmpty()) {
      s += QStringLiteral("<P>") + QStringLiteral("<TABLE width=0% border=1 bgcolor=#339999  >") +
           QStringLiteral("<TBODY>") + kRowStart +
           QStringLiteral("<TD colspan = '3' align='center' ><FONT color=#800000><B> ") + run_.L("Module") +
           QStringLiteral("</B></FONT></TD>");
      s += WideRow(run_.L("Name"), Value(module, "Name"));
      s += WideRow(run_.L("ConfigData"), DashWhenEmpty(Raw(module, "CfgData")));
      s += WideRow(run_.L("UserParamData"), Value(module, "m_FinalUserPrmData"));
      const QString input = Raw(module, "InputDPRAddress");
      // Only an exact "-" leaves the row out. A module that lacks the element gives the empty
      // text, so its row is written with an empty value.
      if (input != QLatin1String("-")) s += WideRow(run_.L("InputDPRAddress"), Html(input));
      const QString output = Raw(module, "OutputDPRAddress");
      if (output != QLatin1String("-")) s += WideRow(run_.L("OutputDPRAddress"), Html(output));
      s += QStringLiteral("</TR></TBODY></TABLE>") + QStringLiteral("<P>");
    }
    s += TagTable(module);
  }
  return s;
}

// Each m_InputTagList or m_OutputTagList element is itself one tag, so a module with three inputs
// holds three such elements. A module with neither adds nothing to the report.
QString ReportSlaveSection::TagTable(const pugi::xml_node& module) {
  const bool inputs = HasChild(module, "m_InputTagList");
  const bool outputs = HasChild(module, "m_OutputTagList");
  if (!inputs && !outputs) return QString();

  // The text begins with a cell, so a row must already be open where it is inserted. It names five
  // columns, the four keys and Format, in the order in which TagRow() fills them.
  const auto heading = [this](const char* title) {
    QString h = QStringLiteral("<TD colspan = '5' color=#800000 ") + QStringLiteral("align= 'center'><B>") +
                QLatin1String(title) + QStringLiteral("</B> </TD>") + kRowStart;
    for (const char* key : {"Name", "VariantTyp", "StartPos", "EndPos"})
      h += QStringLiteral("<TD><B>") + run_.L(key) + QStringLiteral("</B></TD>");
    h += QStringLiteral("<TD><B>") + run_.L("Format") + QStringLiteral("</B></TD></TR>");
    return h;
  };

  QString s = QStringLiteral("<P>") + QStringLiteral("<TABLE width=0% border=1 bgcolor=#339999 >") +
              QStringLiteral("<TBODY>") + kRowStart;
  if (inputs) {
    s += heading("Input-Tags");
    for (const pugi::xml_node& tag : module.children("m_InputTagList")) s += TagRow(tag);
    s += kRowStart;
  }
  if (outputs) {
    s += heading("Output-Tags");
    for (const pugi::xml_node& tag : module.children("m_OutputTagList")) s += TagRow(tag);
  }
  s += QStringLiteral("</TBODY></TABLE>") + QStringLiteral("<P>");
  return s;
}

QString ReportSlaveSection::TagRow(const pugi::xml_node& tag) {
  QString row = kRowStart;
  // The cells go in unescaped, as Value(), TagType() and TagByteOrder() already return document
  // text. The row has no end tag: HTML closes it at the next row or at the end of the table body.
  for (const QString& cell :
       {Value(tag, "Name"), TagType(tag), Value(tag, "StartPos"), Value(tag, "EndPos"), TagByteOrder(tag)})
    row += QStringLiteral("<TD>") + cell + QStringLiteral("</TD>");
  return row;
}

// The presence of typeName decides, not its content: an empty one reads as not specified and the
// variant number is not consulted.
QString ReportSlaveSection::TagType(const pugi::xml_node& tag) {
  // The engine stores the type by its name; older files kept a variant number.
  if (HasChild(tag, "typeName")) {
    const QString name = Raw(tag, "typeName");
    if (name.isEmpty() || name == QLatin1String("EMPTY")) return run_.L("NotSpecified");
    return Html(name);
  }
  return Html(GetVariantType(Raw(tag, "VariantTyp"), run_.labels));
}

// Format takes precedence over hbf whenever the element exists, even if it is empty. Without it,
// an hbf of "0" gives order 0, and any other value or none gives order 1.
QString ReportSlaveSection::TagByteOrder(const pugi::xml_node& tag) {
  // Each order named as the tag page names it; a number the page has no
  // order for is shown as the file holds it.
  if (HasChild(tag, "Format")) {
    const QString format = Raw(tag, "Format");
    // Compared as text, so "1" finds its label while "01" is shown as it stands. The loop stays
    // within 0 to 3, for which TagByteOrderLabel() has a key and does not return nullptr.
    for (int order = 0; order < 4; ++order)
      if (format == QString::number(order)) return run_.L(TagByteOrderLabel(order));
    return Html(format);
  }
  // An older file's high-byte-first flag: Motorola or Intel.
  return run_.L(TagByteOrderLabel(Raw(tag, "hbf") == QLatin1String("0") ? 0 : 1));
}
