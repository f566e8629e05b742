// The running-instance test and the ending of this program's instances, on
// process lists of the test's own.
#include <QtTest>

#include "services/Processes.h"

namespace {

// Stands in for the system's process list, so that counting and ending instances can be tested
// without touching real processes. The process itself is always pid 10 of user 500 with a fixed
// program file, and the lists in the tests are built around these values. Requests to end a
// process are only recorded.
class ListedProcesses : public ProcessControl {
 public:
  std::vector<ProcessEntry> processes;
  QList<pid_t> terminated;
  QList<int> exits;
  std::vector<ProcessEntry> List() override { return processes; }
  pid_t SelfPid() override { return 10; }
  uid_t SelfUid() override { return 500; }
  QString SelfExecutable() override { return QStringLiteral("/usr/lib/trellan/trellan"); }
  bool Terminate(pid_t pid) override {
    // Recorded before the answer is given, so a refused request shows up in the list too.
    terminated << pid;
    return pid != 13;  // one that cannot be ended is skipped
  }
  // Returns to its caller, unlike a real exit, so the test can look at the recorded codes
  // afterwards.
  void ExitSelf(int code) override { exits << code; }
};

ListedProcesses& Install(std::vector<ProcessEntry> processes) {
  auto control = std::make_unique<ListedProcesses>();
  ListedProcesses& ref = *control;
  ref.processes = std::move(processes);
  // Ownership passes on here. The returned reference is good only until the next SetProcessControl
  // call, whether from another Install or from cleanup.
  SetProcessControl(std::move(control));
  return ref;
}

ProcessEntry Named(pid_t pid, const char* name) {
  // The program file stays empty, as for a process whose file cannot be read.
  return {pid, 500, QString::fromLatin1(name), QString()};
}

// A copy of this program of this user.
ProcessEntry Own(pid_t pid) {
  return {pid, 500, QStringLiteral("trellan"), QStringLiteral("/usr/lib/trellan/trellan")};
}

}  // namespace

// Tests the name comparison, the count of running instances and the ending of them, then the real
// system list.
class ProcessesTest : public QObject {
  Q_OBJECT

 private slots:
  // Runs after each test and data row, so no list made for one test is left for the next.
  void cleanup() { SetProcessControl(nullptr); }

  void nameTest_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("searched");
    QTest::addColumn<bool>("matches");
    // The ".exe" of the searched name is dropped and case is ignored.
    QTest::newRow("same") << "trellan"
                          << "Trellan.exe" << true;
    QTest::newRow("upper case file") << "TRELLAN"
                                     << "Trellan.exe" << true;
    QTest::newRow("windows-style file") << "TRELLAN.EXE"
                                        << "Trellan.exe" << true;
    QTest::newRow("inside a longer name") << "old-trellan-2"
                                          << "Trellan.exe" << true;
    QTest::newRow("blanks around") << "  trellan "
                                   << "trellan.exe" << true;
    // The length of 10 is given so that the NUL becomes part of the string. The name ends there,
    // which leaves "xx" and no match.
    QTest::newRow("cut at NUL") << QString::fromLatin1("xx\0trellan", 10) << "Trellan.exe" << false;
    QTest::newRow("other") << "plantdesk2"
                           << "Trellan.exe" << false;
    QTest::newRow("edition name") << "Plantdesk2"
                                  << "Plantdesk2.exe" << true;
    // Without its ending the searched name is empty. Every text contains the empty one, so this
    // case must be refused explicitly.
    QTest::newRow("empty name") << "trellan"
                                << ".exe" << false;
  }
  void nameTest() {
    QFETCH(QString, file);
    QFETCH(QString, searched);
    QFETCH(bool, matches);
    QCOMPARE(ProcessNameMatches(file, searched), matches);
  }

  void moreThanTwoInstancesCount_data() {
    QTest::addColumn<int>("instances");
    QTest::addColumn<bool>("running");
    QTest::newRow("one") << 1 << false;
    // Two copies still do not count as running; the answer turns true at the third.
    QTest::newRow("two") << 2 << false;
    QTest::newRow("three") << 3 << true;
    QTest::newRow("five") << 5 << true;
  }
  void moreThanTwoInstancesCount() {
    QFETCH(int, instances);
    QFETCH(bool, running);
    std::vector<ProcessEntry> list = {Named(1, "systemd"), Named(2, "bash")};
    // The first copy is this process with pid 10 and the others get 101, 102 and so on; this
    // process counts as one of the instances.
    for (int i = 0; i < instances; ++i) list.push_back(Own(i == 0 ? 10 : 100 + i));
    list.push_back(Named(999, "plantdesk2"));
    Install(list);
    QCOMPARE(API_Functions_FindApp(QStringLiteral("Trellan.exe")), running);
  }

  void onlyThisUsersCopiesOfThisProgramFileCount() {
    std::vector<ProcessEntry> list = {
        Own(10),                                                 // this process
        Own(11),                                                 // a second copy of ours
        {20, 501, "trellan", "/usr/lib/trellan/trellan"},        // another user's copy
        {21, 502, "trellan", ""},                                // another user's, file unknown
        {22, 500, "mytrellan", "/home/me/bin/mytrellan"},        // the word inside another name
        {23, 500, "trellan-viewer", "/usr/bin/trellan-viewer"},  // another program
        {24, 500, "trellan", "/opt/old/trellan"},                // another program file
    };
    Install(list);
    // Only pids 10 and 11 share both the user and the program file, which makes two and is not
    // enough. Pid 12 below is the third.
    QVERIFY(!API_Functions_FindApp(QStringLiteral("Trellan.exe")));
    list.push_back(Own(12));
    Install(list);
    QVERIFY(API_Functions_FindApp(QStringLiteral("Trellan.exe")));
    // The edition's name still has to fit the program.
    QVERIFY(!API_Functions_FindApp(QStringLiteral("Plantdesk2.exe")));
  }

  void emptyListIsNoInstance() {
    Install({});
    QVERIFY(!API_Functions_FindApp(QStringLiteral("Trellan.exe")));
  }

  void killEndsOnlyThisUsersCopiesOfThisProgramFile() {
    ListedProcesses& control = Install({
        {10, 500, "trellan", "/usr/lib/trellan/trellan"},  // this process: ended last
        {11, 500, "trellan", "/usr/lib/trellan/trellan"},
        {12, 501, "trellan", "/usr/lib/trellan/trellan"},      // another user's
        {13, 500, "trellan", "/usr/lib/trellan/trellan"},      // cannot be ended
        {14, 500, "trellan", ""},                              // program file unknown
        {15, 500, "mytrellan", "/usr/lib/trellan/mytrellan"},  // name contains ours
        {16, 500, "trellan", "/usr/lib/trellan/trellan"},
    });
    KillOwnInstances();
    // Pid 13 refuses and 16 is still asked, so one failure does not stop the round. Pid 10 is
    // missing because this process ends through ExitSelf, and 14 is left alone because its program
    // file is unknown.
    QCOMPARE(control.terminated, (QList<pid_t>{11, 13, 16}));
    QCOMPARE(control.exits, QList<int>{kFatalExitCode});
    QVERIFY(kFatalExitCode != 0);
  }

  void systemListHoldsThisProcess() {
    // The real control is only asked for its list here; nothing is ended.
    SetProcessControl(MakeSystemProcessControl());
    ProcessControl& control = Processes();
    const auto list = control.List();
    const auto self =
        std::find_if(list.begin(), list.end(), [&](const ProcessEntry& p) { return p.pid == control.SelfPid(); });
    QVERIFY(self != list.end());
    // Both ways of finding the program file must give the same spelling, because instances are
    // recognised by comparing them.
    QCOMPARE(self->executable, control.SelfExecutable());
    QCOMPARE(self->uid, control.SelfUid());
    QCOMPARE(self->fileName, QFileInfo(control.SelfExecutable()).fileName());
  }
};

QTEST_MAIN(ProcessesTest)
#include "test_processes.moc"
