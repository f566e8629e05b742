// The heap keeps what a large project's pieces freed for the next piece:
// taking the same memory again touches no fresh pages.
#include <sys/resource.h>

#include <QtTest>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "services/HeapTuning.h"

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

}  // namespace

class HeapTuningTest : public QObject {
  Q_OBJECT

 private slots:
  void memoryOfOnePieceServesTheNext() {
#if !defined(__GLIBC__)
    QSKIP("the heap of this C library is not tuned");
#endif
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer brings a heap of its own and holds freed blocks back on
    // purpose; the C library's heap, which the program tunes, is not in use.
    QSKIP("built with AddressSanitizer: the C library's heap is not in use");
#endif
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
};

QTEST_MAIN(HeapTuningTest)
#include "test_heaptuning.moc"
