// Every Qt test program ends only once the threads Qt started for it have
// ended: Qt Test's watchdog, the global thread pool's threads (the raster
// engine paints large areas on them) and any other QThread.
//
// Qt ends a thread by waiting for it, but runs it detached: the wait returns
// before the thread's own exit cleanup, in which it lets go of its thread
// data. Qt Core's finalizer, which runs at exit before the leak check,
// deletes the key that this cleanup hangs on. A thread that a loaded machine
// holds back past that point never lets go, and the leak check reports its
// thread data (152 bytes allocated in Qt Core) in a program whose tests all
// passed. The program's own statics are destroyed first, once main has
// returned (the application, and with it the thread pool, is gone by then):
// waiting here closes that window however slow the machine is.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string ThreadName(const std::filesystem::path& task) {
  std::ifstream comm(task / "comm");
  std::string name;
  std::getline(comm, name);
  return name;
}

// The threads Qt started: a QThread names its thread (after its class or
// object name); the program's own threads keep the name of the program.
std::vector<std::string> QtThreads() {
  std::vector<std::string> found;
  const std::string program = ThreadName("/proc/self");
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    const std::string name = ThreadName(task.path());
    if (!name.empty() && name != program) found.push_back(name);
  }
  return found;
}

struct QtThreadsEnded {
  QtThreadsEnded() = default;
  QtThreadsEnded(const QtThreadsEnded&) = delete;
  QtThreadsEnded& operator=(const QtThreadsEnded&) = delete;
  ~QtThreadsEnded() {
    // A thread that has not ended in this time never will: say which.
    constexpr auto kLongest = std::chrono::seconds(30);
    const auto until = std::chrono::steady_clock::now() + kLongest;
    std::vector<std::string> left = QtThreads();
    while (!left.empty() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      left = QtThreads();
    }
    for (const std::string& name : left) std::fprintf(stderr, "Qt thread \"%s\" still runs at exit\n", name.c_str());
  }
};

const QtThreadsEnded g_qtThreadsEnded;

}  // namespace
