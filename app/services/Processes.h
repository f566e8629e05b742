// Looks at the machine's running processes by the name of their program file:
// the running-instance test of the start-up and the ending of this program's
// instances on the fatal path. The process list and the actions on processes
// go through a ProcessControl so that tests can give a list of their own.
#pragma once

#include <QString>

#include <sys/types.h>

#include <functional>
#include <memory>
#include <vector>

struct ProcessEntry {
  pid_t pid = 0;
  uid_t uid = 0;
  // File name of the program (no folder), as far as it can be read.
  QString fileName;
  // Full path of the program file; empty when it cannot be read (another
  // user's process).
  QString executable;
};

class ProcessControl {
 public:
  virtual ~ProcessControl() = default;
  // The running processes; an empty list when they cannot be read.
  virtual std::vector<ProcessEntry> List() = 0;
  virtual pid_t SelfPid() = 0;
  virtual uid_t SelfUid() = 0;
  // Full path of this program's file.
  virtual QString SelfExecutable() = 0;
  // Ends another process; false when it cannot be ended.
  virtual bool Terminate(pid_t pid) = 0;
  // Ends this process with a failure exit code; does not come back in the
  // real program.
  virtual void ExitSelf(int code) = 0;
};

// Reads /proc; terminates with SIGKILL; ends this process with _exit.
std::unique_ptr<ProcessControl> MakeSystemProcessControl();
void SetProcessControl(std::unique_ptr<ProcessControl> control);
ProcessControl& Processes();

// The name test: the process's file name, trimmed and lower-cased, contains
// the searched name lower-cased. A searched name of a Windows program file
// ("Trellan.exe") is taken without its ".exe", as program files here have none.
bool ProcessNameMatches(const QString& processFileName, const QString& searched);

// A process of this user whose program file is this program's own file (this
// process included).
bool IsOwnInstance(ProcessControl& control, const ProcessEntry& process);

// True when three or more running instances of this program (IsOwnInstance,
// this one included) pass the name test, false otherwise.
bool API_Functions_FindApp(const QString& name);

// Exit code of the program when the fatal path ends it.
inline constexpr int kFatalExitCode = 3;

// Ends every other running instance of this program (processes of this user
// whose program file is this program's file), then this process with a
// failure exit code.
void KillOwnInstances();
