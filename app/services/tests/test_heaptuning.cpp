// The heap keeps what a large project's pieces freed for the next piece:
// taking the same memory again touches no fresh pages. What worker threads
// took and freed goes back to the system all the same, whichever thread
// frees it.
#include <sys/resource.h>

#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "services/HeapTuning.h"

// Only glibc's heap is tuned; the sanitizer brings a heap of its own and holds
// freed blocks back on purpose, so under it the C library's heap is not in use.
#if !defined(__GLIBC__)
#define SKIP_UNLESS_THE_HEAP_IS_TUNED() QSKIP("the heap of this C library is not tuned")
#elif defined(__SANITIZE_ADDRESS__)
#define SKIP_UNLESS_THE_HEAP_IS_TUNED() QSKIP("built with AddressSanitizer: the C library's heap is not in use")
#else
#define SKIP_UNLESS_THE_HEAP_IS_TUNED() (void)0
#endif

namespace {

long FreshPages() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Blocks of the size a parser takes its memory in, touched as it fills them.
struct Piece {
  std::vector<std::unique_ptr<char[]>> blocks;
  void Take(int count, size_t size) {
    for (int i = 0; i < count; ++i) {
      blocks.emplace_back(new char[size]);
      std::memset(blocks.back().get(), 1, size);
    }
  }
};

// The resident memory of the process, in MB.
double ResidentMB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      double kb = 0;
      status >> kb;
      return kb / 1024.0;
    }
    status.ignore(1 << 12, '\n');
  }
  return 0;
}

// 48 MB in blocks of the size a report's layout takes, touched.
constexpr int kSmallBlocks = 400000;
std::vector<char*> TakeSmallBlocks() {
  std::vector<char*> blocks;
  blocks.reserve(kSmallBlocks);
  for (int i = 0; i < kSmallBlocks; ++i) {
    blocks.push_back(static_cast<char*>(std::malloc(120)));
    std::memset(blocks.back(), 1, 120);
  }
  return blocks;
}

void FreeBlocks(std::vector<char*>& blocks) {
  for (char* block : blocks) std::free(block);
  blocks.clear();
  blocks.shrink_to_fit();
}

// What is resident above `before` once the C library has given back all it
// can be asked to from this thread.
double KeptAbove(double before) {
  GiveFreedHeapBack();
  return ResidentMB() - before;
}

}  // namespace

class HeapTuningTest : public QObject {
  Q_OBJECT

 private slots:
  void memoryOfOnePieceServesTheNext() {
    SKIP_UNLESS_THE_HEAP_IS_TUNED();
    KeepFreedHeapForReuse();
    constexpr int kBlocks = 320;  // 10 MB in the parser's 32 KB blocks
    constexpr size_t kBlockSize = 32 << 10;
    {
      Piece first;
      first.Take(kBlocks, kBlockSize);
    }
    const long before = FreshPages();
    {
      Piece second;
      second.Take(kBlocks, kBlockSize);
    }
    // Untuned, the freed 10 MB go back to the system and all 2560 pages come
    // fresh again; a few pages of bookkeeping may.
    QVERIFY2(FreshPages() - before < 200, qPrintable(QString::number(FreshPages() - before)));
  }

  // A worker thread's layout takes and frees tens of megabytes in its own
  // arena; the top of that arena goes back only from the thread itself, and
  // with the heap tuned to keep it, only when the thread hands it back as
  // its work ends. Afterwards no trim from another thread can.
  void memoryAWorkerFreedGoesBackWhenItsWorkEnds() {
    SKIP_UNLESS_THE_HEAP_IS_TUNED();
    KeepFreedHeapForReuse();
    const double before = ResidentMB();
    std::thread worker([] {
      std::vector<char*> blocks = TakeSmallBlocks();
      FreeBlocks(blocks);
      GiveThreadHeapBack();
    });
    worker.join();
    const double kept = KeptAbove(before);
    QVERIFY2(kept < 12, qPrintable(QStringLiteral("%1 MB kept").arg(kept)));
  }

  // The text of a report is made on a thread that has ended by the time the
  // window closes and frees it: freed while a HeapGivenBackAsFreed lives, it
  // goes back to the system from that thread's arena.
  void memoryOfAnEndedThreadGoesBackWhenFreedElsewhere() {
    SKIP_UNLESS_THE_HEAP_IS_TUNED();
    KeepFreedHeapForReuse();
    const double before = ResidentMB();
    std::vector<char*> blocks;
    std::thread maker([&blocks] {
      blocks = TakeSmallBlocks();
      GiveThreadHeapBack();
    });
    maker.join();
    QVERIFY(ResidentMB() - before > 40);
    {
      const HeapGivenBackAsFreed givenBack;
      FreeBlocks(blocks);
    }
    const double kept = KeptAbove(before);
    QVERIFY2(kept < 12, qPrintable(QStringLiteral("%1 MB kept").arg(kept)));
  }
};

QTEST_MAIN(HeapTuningTest)
#include "test_heaptuning.moc"
