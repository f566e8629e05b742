// The command line a hosting program starts the program with: fields separated
// by "@" (project file, two memory offsets of master system 1, three set-up
// fields for the engine, hot standby, switch-over time, monitor-mode variant).
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

struct StartCommandLine {
  // The text after the program name; empty: no fields at all.
  QString text;
  QStringList fields;

  QString ProjectToOpen;
  // Field 5, whenever the line has six or more fields.
  std::optional<int16_t> OemVariant;
  int16_t CmdHotStandby = -1;
  int16_t CmdSwitchoverTime = 300;
  int16_t CmdMonitorMode = 0;

  // Not empty when a field cannot be taken (field 5 no number, a number that
  // does not fit in 16 bits): the start fails with this description.
  QString failure;

  int FieldCount() const { return static_cast<int>(fields.size()); }
  // Field i, empty when the line has fewer fields.
  QString Field(int i) const { return i < fields.size() ? fields[i] : QString(); }
};

// Splits and reads the command line text.
StartCommandLine ParseCommandLine(const QString& text);

// The command line text of this run: the arguments after the program name
// (Qt's own options already taken out), joined by one blank; or the text a
// test has put in its place.
QString ProgramCommandLineText();
void SetCommandLineTextForTests(std::optional<QString> text);

// The engine's set-up text: the link library's name, "?" and the data folder,
// then "@" and fields 3, 4 and 5 when a project is named and the line has at
// least six fields.
QString BuildSetupString(const QString& interfaceDllName, const QString& dataFolder, const StartCommandLine& line);

// The hosting program's window that BuildSetupString hands to the engine
// (field 4, read as the engine reads it: a leading decimal number); 0 when
// the set-up text names none.
int32_t HostWindowOf(const StartCommandLine& line);

// A data folder whose path would change how the engine reads the set-up text.
bool DataFolderUsableInSetup(const QString& dataFolder);
