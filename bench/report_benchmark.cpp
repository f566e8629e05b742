// The project report of a plant of 1, 4 and 16 master systems (125 slaves
// each, 8 modules a slave with tags): writing the report file, the print
// preview of a report file (the time to its first page and to the last, the
// file read and cut on a thread of its own as the window does it) and
// printing it to a PDF file; then the preview window itself for 16 master
// systems whose comments are all 8192 (the text bound), 4096 and 2048
// characters long, from the Print preview command that writes the report as
// the window shows it, and Cancel in it while the report is written, read
// and laid out; and the memory the preview window of 16 master systems
// leaves after it was opened and closed five times. Each row gives the time, the pages, the
// peak resident memory of the run (peak_MB) and what the run added to the
// memory the process had before it (used_MB); the complexity line at the end
// of each table is the fit of the time to the number of master systems, and
// the growth table at the end sets each run's time and memory against the
// plant's size.
// Build and run (offscreen; the machine's load shows in the heading):
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTRELLAN_BUILD_BENCH=ON -DTRELLAN_BUILD_TESTS=OFF
//   cmake --build build-bench --target bench_report && build-bench/bin/bench_report
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "MaximalProject.h"
#include "PeakMemory.h"
#include "pbcore.h"
#include "report/PagedReport.h"
#include "report/PrintPreview.h"
#include "report/PrintProjectData.h"
#include "report/ReportChunks.h"
#include "report/ReportPageView.h"
#include "report/ReportPrinter.h"
#include "report/ReportStream.h"
#include "services/AppGlobals.h"
#include "services/HeapTuning.h"
#include "services/TrellanXml.h"

namespace {

// The preview's pieces, as the window cuts them.
constexpr qsizetype kChunkChars = 16 * 1024;

struct Plant {
  PrintProjectData::Context context;
  QString report;
};

// TRELLAN_REPORT_PLANT_DIR keeps the projects and reports (to try them in the
// program); else they go with the run.
QTemporaryDir& Scratch() {
  static QTemporaryDir dir(qEnvironmentVariableIsEmpty("TRELLAN_REPORT_PLANT_DIR")
                               ? QDir::tempPath() + QStringLiteral("/bench-report-XXXXXX")
                               : qEnvironmentVariable("TRELLAN_REPORT_PLANT_DIR") + QStringLiteral("/plants-XXXXXX"));
  dir.setAutoRemove(qEnvironmentVariableIsEmpty("TRELLAN_REPORT_PLANT_DIR"));
  return dir;
}

// The saved project and its report of `masters` master systems, every
// slave's comment `commentChars` long (words, or one unbroken word), made
// once. The engine lets go of the project after the save: the report reads
// the file.
const Plant& PlantOf(int masters, int commentChars = 0, bool unbroken = false) {
  static std::map<std::tuple<int, int, bool>, Plant> plants;
  const auto key = std::make_tuple(masters, commentChars, unbroken);
  auto it = plants.find(key);
  if (it != plants.end()) return it->second;
  const std::string folder = Scratch().path().toStdString() + "/plant" + std::to_string(masters) + "c" +
                             std::to_string(commentChars) + (unbroken ? "u" : "");
  Plant plant;
  plant.context.projectPath = QString::fromStdString(bench::SaveMaximalProject(
      TRELLAN_GSD_REAL_DIR, folder, masters, 100, bench::CommentOf(static_cast<size_t>(commentChars), unbroken)));
  plant.context.gsdPath = QString::fromStdString(folder + "/GSD");
  pb::ResetEngineForTests();
  plant.report = PrintProjectData::SaveProjectXMLDataInHTML(plant.context);
  ::malloc_trim(0);
  return plants.emplace(key, plant).first->second;
}

// One row of the growth table: a run's time and memory.
struct Growth {
  double seconds = 0;
  double usedMB = 0;
  double peakMB = 0;
};

// What was measured, by benchmark and number of master systems.
std::map<std::string, std::map<int, Growth>>& GrowthTable() {
  static std::map<std::string, std::map<int, Growth>> table;
  return table;
}

// The memory and the time of a run, from its construction (just before the
// timed loop) to Report.
class Memory {
 public:
  Memory() {
    ::malloc_trim(0);
    bench::ResetPeakMemory();
    base_ = bench::ResidentMemoryMB();
    clock_.start();
  }
  void Report(benchmark::State& state, const std::string& what) const {
    const double seconds = static_cast<double>(clock_.nsecsElapsed()) / 1e9;
    const double peak = bench::PeakMemoryMB();
    state.counters["peak_MB"] = peak;
    state.counters["used_MB"] = peak - base_;
    GrowthTable()[what][static_cast<int>(state.range(0))] = {seconds, peak - base_, peak};
  }

 private:
  double base_ = 0;
  QElapsedTimer clock_;
};

// The table of each benchmark's time and memory against the size of the
// plant. "x size" compares the growth with the plant's: the growth of time
// (or of the memory the run added) from the smallest plant divided by the
// growth of the number of master systems; 1 or less is linear or better.
void PrintGrowthTable() {
  std::printf("\nGrowth with the plant (1, 4, 16 master systems of 125 slaves):\n");
  std::printf("%-8s %7s %9s %9s %7s %9s %9s %7s\n", "what", "masters", "time_s", "s/master", "x size", "used_MB",
              "peak_MB", "x size");
  for (const auto& [what, rows] : GrowthTable()) {
    const auto& [firstMasters, first] = *rows.begin();
    for (const auto& [masters, row] : rows) {
      const double size = static_cast<double>(masters) / firstMasters;
      std::printf("%-8s %7d %9.2f %9.3f %7.2f %9.1f %9.1f %7.2f\n", what.c_str(), masters, row.seconds,
                  row.seconds / masters, row.seconds / first.seconds / size, row.usedMB, row.peakMB,
                  row.usedMB / std::max(1.0, first.usedMB) / size);
    }
  }
}

double FileMB(const QString& path) {
  return static_cast<double>(QFileInfo(path).size()) / (1 << 20);
}

void BM_ReportWrite(benchmark::State& state) {
  const Plant& plant = PlantOf(static_cast<int>(state.range(0)));
  const Memory memory;
  for (auto _ : state) {
    if (PrintProjectData::SaveProjectXMLDataInHTML(plant.context).isEmpty()) state.SkipWithError("no report");
  }
  memory.Report(state, "write");
  const double projectMB = FileMB(plant.context.projectPath);
  state.counters["report_MB"] = FileMB(plant.report);
  state.counters["project_MB"] = projectMB;
  // Goal: the writing peaks at no more than twice the project file.
  state.counters["peak_x_project"] = state.counters["peak_MB"] / projectMB;
  state.counters["goal_x_project"] = 2;
  state.SetComplexityN(state.range(0));
}

// The preview as the window makes it of a report file: the file read and
// cut on a thread of its own, the pages laid out in the background as the
// pieces come while the event loop runs, the first page painted as soon as
// it is there.
void BM_ReportPreview(benchmark::State& state) {
  const Plant& plant = PlantOf(static_cast<int>(state.range(0)));
  const Memory memory;
  double firstPage = 0;
  int pages = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    QPrinter printer(QPrinter::HighResolution);
    ReportStream stream([&plant](ReportSink& sink) { return ReportChunks::Read(plant.report, sink); }, kChunkChars);
    PagedReport report(stream.Pieces(), PageGeometry::Of(printer));
    QEventLoop loop;
    QImage screen(800, 1130, QImage::Format_RGB32);
    QObject::connect(&report, &PagedReport::PagesAdded, &loop, [&] {
      if (firstPage > 0) return;
      screen.fill(Qt::white);
      QPainter painter(&screen);
      painter.scale(screen.width() / report.Geometry().page.width(), screen.width() / report.Geometry().page.width());
      report.PaintPage(painter, 0);
      firstPage = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    });
    QObject::connect(&report, &PagedReport::Finished, &loop, &QEventLoop::quit);
    report.Start();
    stream.Start();
    if (!report.IsComplete()) loop.exec();
    pages = report.PageCount();
  }
  memory.Report(state, "preview");
  state.counters["first_page_s"] = firstPage;
  state.counters["pages"] = pages;
  state.counters["report_MB"] = FileMB(plant.report);
  state.SetComplexityN(state.range(0));
}

// Printing to a PDF file, the print dialog answered at once.
void BM_ReportPrintPdf(benchmark::State& state) {
  const Plant& plant = PlantOf(static_cast<int>(state.range(0)));
  const QString pdf = Scratch().filePath(QStringLiteral("report.pdf"));
  ReportPrinter::SetPrintDialogHandler([&pdf](QPrinter& printer, QWidget*) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    return true;
  });
  const Memory memory;
  for (auto _ : state) {
    const std::optional<QString> text = ReportChunks::ReadHtml(plant.report);
    if (!text || !ReportPrinter::Print(ReportChunks::Split(*text, kChunkChars), QString(), nullptr))
      state.SkipWithError("not printed");
  }
  memory.Report(state, "print");
  state.counters["pdf_MB"] = FileMB(pdf);
  state.SetComplexityN(state.range(0));
  ReportPrinter::SetPrintDialogHandler(nullptr);
}

// Seconds since a clock started.
double Seconds(const QElapsedTimer& clock) {
  return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

// Turns the event loop until `done` holds, looking every millisecond.
void RunUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

// Closes the preview window as the user does, and lets it go.
void CloseWindow(PrintPreview* window) {
  window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What the user waits for in the print preview window itself (run
// offscreen) of 16 master systems whose slaves' comments are all of one
// length: from the Print preview command (the report written as the window
// shows it) to the progress showing, to the first page shown in the window,
// to the report written and to the last page laid out, with the peak
// resident memory and the resident memory once the window is closed.
// Arguments: the comment's length, and 1 for one unbroken word.
void BM_PreviewWindowComments(benchmark::State& state) {
  const int chars = static_cast<int>(state.range(0));
  const Plant& plant = PlantOf(bench::kMasters, chars, state.range(1) != 0);
  ::malloc_trim(0);
  bench::ResetPeakMemory();
  const double base = bench::ResidentMemoryMB();
  double progressShown = 0, written = 0, firstShown = 0, whole = 0, closed = 0;
  int pages = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    PrintPreview::WriteAndShow(plant.context, false);
    PrintPreview* window = PrintPreview::Instance();
    PagedReport* paged = window->Report();
    ReportStream* stream = window->Stream();
    QObject::connect(paged, &PagedReport::PagesAdded, window, [&] {
      if (firstShown > 0) return;
      // The first page painted in the window, as the user sees it.
      window->WebBrowser->viewport()->repaint();
      firstShown = Seconds(clock);
    });
    RunUntil([&] {
      if (progressShown == 0 && window->LayoutProgress->isVisible()) progressShown = Seconds(clock);
      if (written == 0 && stream->HasEnded()) written = Seconds(clock);
      return paged->IsComplete();
    });
    whole = Seconds(clock);
    pages = window->PageCount();
    CloseWindow(window);
    closed = bench::ResidentMemoryMB();
  }
  state.counters["peak_MB"] = bench::PeakMemoryMB();
  state.counters["used_MB"] = bench::PeakMemoryMB() - base;
  state.counters["progress_s"] = progressShown;
  state.counters["first_page_s"] = firstShown;
  state.counters["written_s"] = written;
  state.counters["whole_s"] = whole;
  state.counters["pages"] = pages;
  state.counters["rss_closed_MB"] = closed;
  state.counters["report_MB"] = FileMB(plant.report);
}

// Cancel in the preview window of 16 master systems of comments at the
// bound, in each phase: while the report is written (the Print preview
// command), while a written report is read and cut, and while the pages are
// laid out once the report is whole. How long until the last thread has
// stopped, and the resident memory before the preview, at the cancel, after
// it and once the window is closed.
void BM_PreviewWindowCancel(benchmark::State& state) {
  const Plant& plant = PlantOf(bench::kMasters, PBCORE_TEXT_BOUND, false);
  const int phase = static_cast<int>(state.range(0));
  double before = 0, during = 0, after = 0, closed = 0, stopMs = 0, at = 0;
  for (auto _ : state) {
    ::malloc_trim(0);
    before = bench::ResidentMemoryMB();
    if (phase == 1) {
      PrintPreview::GetDataFromMainForm(plant.report, false);
    } else {
      PrintPreview::WriteAndShow(plant.context, false);
    }
    PrintPreview* window = PrintPreview::Instance();
    PagedReport* paged = window->Report();
    ReportStream* stream = window->Stream();
    // Writing or reading: a third of the way. Laying out: a third of the
    // pieces of the whole report.
    RunUntil([&] {
      if (phase < 2) return stream->HasEnded() || stream->Done() >= 1.0 / 3;
      return stream->HasEnded() && paged->ChunksLaidOut() * 3 >= paged->ChunkCount();
    });
    at = phase < 2 ? stream->Done() : static_cast<double>(paged->ChunksLaidOut()) / paged->ChunkCount();
    during = bench::ResidentMemoryMB();
    QElapsedTimer clock;
    clock.start();
    window->cmdCancel->click();
    RunUntil([&] { return stream->HasEnded() && !paged->IsWorking(); });
    stopMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    after = bench::ResidentMemoryMB();
    CloseWindow(window);
    closed = bench::ResidentMemoryMB();
  }
  state.SetLabel(phase == 0 ? "writing" : phase == 1 ? "reading" : "laying out");
  state.counters["cancelled_at"] = at;
  state.counters["rss_before_MB"] = before;
  state.counters["rss_at_cancel_MB"] = during;
  state.counters["rss_after_MB"] = after;
  state.counters["rss_closed_MB"] = closed;
  state.counters["stopped_ms"] = stopMs;
}

// The preview window of 16 master systems of 125 slaves opened, laid out
// whole, its first page shown, and closed, five times in one run, as the
// user does it: the resident memory before the first opening and after each
// closing (rss_0_MB, rss_1_MB ...), and what the fifth closing left above the
// first (kept_MB). The closed window gives its memory back, so the figures
// stay level instead of climbing with each opening.
void BM_PreviewWindowReopened(benchmark::State& state) {
  const Plant& plant = PlantOf(bench::kMasters);
  constexpr int kCycles = 5;
  std::vector<double> closed;
  for (auto _ : state) {
    // The heap as it is before the first preview, not the plant's making.
    ::malloc_trim(0);
    closed.push_back(bench::ResidentMemoryMB());
    for (int cycle = 0; cycle < kCycles; ++cycle) {
      PrintPreview::WriteAndShow(plant.context, false);
      PrintPreview* window = PrintPreview::Instance();
      PagedReport* paged = window->Report();
      bool shown = false;
      QObject::connect(paged, &PagedReport::PagesAdded, window, [&] {
        if (shown) return;
        window->WebBrowser->viewport()->repaint();
        shown = true;
      });
      RunUntil([&] { return paged->IsComplete(); });
      CloseWindow(window);
      RunUntil([] { return PrintPreview::Instance() == nullptr; });
      closed.push_back(bench::ResidentMemoryMB());
    }
  }
  for (size_t i = 0; i < closed.size(); ++i) state.counters["rss_" + std::to_string(i) + "_MB"] = closed[i];
  state.counters["kept_MB"] = closed.back() - closed[1];
}

// Each figure at 1, 4 and 16 master systems, once each (a run of the largest
// plant takes seconds), with its growth against the plant's size.
void PlantSizes(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(1)->Arg(4)->Arg(16)->Complexity(benchmark::oN);
}

BENCHMARK(BM_ReportWrite)->Apply(PlantSizes);
BENCHMARK(BM_ReportPreview)->Apply(PlantSizes);
BENCHMARK(BM_ReportPrintPdf)->Apply(PlantSizes);
BENCHMARK(BM_PreviewWindowComments)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Args({PBCORE_TEXT_BOUND, 0})
    ->Args({PBCORE_TEXT_BOUND, 1})
    ->Args({4096, 0})
    ->Args({2048, 0});
BENCHMARK(BM_PreviewWindowCancel)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(0)->Arg(1)->Arg(2);
BENCHMARK(BM_PreviewWindowReopened)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The heap as the program sets it up.
  KeepFreedHeapForReuse();
  QApplication app(argc, argv);
  // The report's labels come from the language texts, as in the program.
  Globals().XmlRoot = QStringLiteral("/TRELLAN");
  LanguageDoc().Load(QStringLiteral(TRELLAN_BIN_DIR "/XML/Language/English.xml"));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  PrintGrowthTable();
  benchmark::Shutdown();
  return 0;
}
