/*
 * Reads the process table from /proc and decides which entries are further copies of this program,
 * either to count them or to kill them. Callers reach the system through the one shared control
 * that Processes() hands out, so a replacement has to be set before the call that should use it.
 * Both the count and the kill take a fresh List() and pass each entry through IsOwnInstance; only
 * the count also tests the name.
 */
#include "services/Processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>
#include <csignal>

namespace {

QString TrimBlanks(const QString& text) {
  qsizetype start = 0;
  qsizetype end = text.size();
  while (start < end && text[start] == u' ') ++start;
  while (end > start && text[end - 1] == u' ') --end;
  return text.mid(start, end - start);
}

class SystemProcessControl : public ProcessControl {
 public:
  std::vector<ProcessEntry> List() override {
    std::vector<ProcessEntry> list;
    const QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
      bool ok = false;
      const pid_t pid = static_cast<pid_t>(entry.toInt(&ok));
      // /proc also holds folders that are no processes, such as "sys"; their names fail the
      // conversion.
      if (!ok || pid <= 0) continue;
      const QString base = QStringLiteral("/proc/") + entry;
      struct stat info {};
      if (::stat(QFile::encodeName(base).constData(), &info) != 0) continue;  // ended meanwhile
      ProcessEntry process;
      process.pid = pid;
      process.uid = info.st_uid;
      process.executable = QFileInfo(base + QStringLiteral("/exe")).symLinkTarget();
      if (!process.executable.isEmpty()) {
        process.fileName = QFileInfo(process.executable).fileName();
      } else {
        // Another user's process: its name is still public.
        QFile comm(base + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly)) process.fileName = QString::fromLocal8Bit(comm.readAll()).trimmed();
      }
      list.push_back(process);
    }
    return list;
  }
  pid_t SelfPid() override { return ::getpid(); }
  uid_t SelfUid() override { return ::getuid(); }
  QString SelfExecutable() override { return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(); }
  // True means the signal was sent; SIGKILL cannot be caught, so the target gets no chance to save
  // or clean up.
  bool Terminate(pid_t pid) override { return ::kill(pid, SIGKILL) == 0; }
  // _exit runs no atexit handlers or static destructors.
  void ExitSelf(int code) override { ::_exit(code); }
};

std::unique_ptr<ProcessControl>& Control() {
  static std::unique_ptr<ProcessControl> control;
  return control;
}

}  // namespace

std::unique_ptr<ProcessControl> MakeSystemProcessControl() {
  return std::make_unique<SystemProcessControl>();
}

void SetProcessControl(std::unique_ptr<ProcessControl> control) {
  Control() = std::move(control);
}

ProcessControl& Processes() {
  // Made on first use, and again after SetProcessControl was given null. Replacing the control
  // destroys the old one, so a reference kept from an earlier call dangles.
  if (!Control()) Control() = MakeSystemProcessControl();
  return *Control();
}

bool ProcessNameMatches(const QString& processFileName, const QString& searched) {
  QString name = searched.toLower();
  if (name.endsWith(QLatin1String(".exe"))) name.chop(4);
  // An empty text is contained in every name, so a search for "" or just ".exe" would otherwise
  // match every process.
  if (name.isEmpty()) return false;
  // Only the part before a first NUL character counts.
  const QString file = TrimBlanks(processFileName.section(QChar(0), 0, 0)).toLower();
  return file.contains(name);
}

bool IsOwnInstance(ProcessControl& control, const ProcessEntry& process) {
  const QString own = control.SelfExecutable();
  // Unreadable program paths are empty too: without the first test, an unreadable own path would
  // equal them, and KillOwnInstances would end unrelated processes of this user.
  return !own.isEmpty() && process.uid == control.SelfUid() && process.executable == own;
}

bool API_Functions_FindApp(const QString& name) {
  ProcessControl& control = Processes();
  int count = 0;
  for (const ProcessEntry& process : control.List()) {
    // Another user's instance, or any program that merely has the word in its
    // name, must not keep this user from starting.
    if (!IsOwnInstance(control, process) || !ProcessNameMatches(process.fileName, name)) continue;
    // This process is in the list as well: with two instances the count stops at 2 and the answer
    // is false, the third makes it true.
    if (++count > 2) return true;
  }
  return false;
}

void KillOwnInstances() {
  ProcessControl& control = Processes();
  const pid_t self = control.SelfPid();
  // Skipping itself lets the loop reach the remaining copies and leaves the exit code to ExitSelf.
  for (const ProcessEntry& process : control.List()) {
    // Never by a part of a name: only this user's copies of this very file.
    if (process.pid == self || !IsOwnInstance(control, process)) continue;
    control.Terminate(process.pid);
  }
  control.ExitSelf(kFatalExitCode);
}
