/*
 * Spreads the files of a batch over worker threads and gathers what became of them. Each worker
 * takes the next file number from a shared counter, runs the file, hands its report to an ordered
 * writer and passes a staged result to the commit queue. A file counts as done once, either in the
 * queue's callback or in the worker when nothing was staged. At the end the workers are joined
 * first, then the queue is drained, and then the failures are read.
 */
#include "batch/batch_run.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "batch/batch_progress.h"
#include "batch/commit_queue.h"
#include "batch/file_job.h"

namespace stravo::batch {
namespace {

// Results waiting to be put in place, per job: enough for one flush to serve many files.
constexpr std::size_t kWaitingPerJob = 64;
// Descriptors kept free for loading, writing and the rest.
constexpr rlim_t kSpareDescriptors = 64;

// The affinity mask counts the processors this process may run on, which can be fewer than the
// machine has; the hardware count serves when the mask cannot be read.
std::size_t Cores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        return static_cast<std::size_t>(std::max(CPU_COUNT(&set), 1));
    }
    return std::max(std::thread::hardware_concurrency(), 1U);
}

/// How many results may wait at a time: each holds two open files, and the soft limit on
/// them is raised to the hard one first.
std::size_t MostWaiting(std::size_t jobs) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return jobs;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    // Half the room, as each result holds two files: a limit of 1024 leaves 960, so 480 may wait,
    // but 4 jobs cap that at 256. A limit of 100 is too small to spare 64 from, so room is taken
    // as 64 and 32 may wait.
    const rlim_t room = limit.rlim_cur > kSpareDescriptors * 2 ? limit.rlim_cur - kSpareDescriptors
                                                               : kSpareDescriptors;
    return std::clamp<std::size_t>(static_cast<std::size_t>(room / 2), 1, jobs * kWaitingPerJob);
}

std::string Reason(const std::exception_ptr& failure) {
    // Rethrowing is the way to sort a stored exception by type. bad_alloc comes first because it
    // is itself a std::exception and the next handler would take it.
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return "not enough memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an unknown failure";
    }
}

/// Writes the reports of the files in the order they were named, each once those before
/// it are out.
class TOrderedReports {
  public:
    TOrderedReports(std::FILE* out, std::size_t files) : out_(out), reports_(files) {}
    void Put(std::size_t file, std::string report) {
        const std::lock_guard lock(mutex_);
        reports_[file] = std::move(report);
        // Stops at the first file without a report. If file 2 ends first it is kept; file 0 then
        // writes itself, and file 1 writes itself and 2. An empty string still counts as a report
        // and lets the later ones pass.
        for (; next_ < reports_.size() && reports_[next_]; ++next_) {
            std::fwrite(reports_[next_]->data(), 1, reports_[next_]->size(), out_);
            reports_[next_].reset();
        }
        std::fflush(out_);
    }

  private:
    std::FILE* out_;
    std::mutex mutex_;
    std::vector<std::optional<std::string>> reports_;
    std::size_t next_ = 0;
};

std::uint64_t SizeOf(const std::string& file) {
    struct stat info {};
    // Whatever has no size to rely on beforehand counts as 0 in the total; a file that cannot be
    // opened fails later, when it is loaded.
    if (file == "-" || ::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return static_cast<std::uint64_t>(info.st_size);
}

}  // namespace

TBatchOutcome RunBatch(const TBatchOptions& options, const TRecipe& recipe, std::FILE* out,
                       std::FILE* errors) {
    const std::vector<std::string>& files = options.files;
    std::vector<std::uint64_t> sizes(files.size());
    std::uint64_t total = 0;
    for (std::size_t i = 0; i < files.size(); ++i) total += sizes[i] = SizeOf(files[i]);
    TBatchOutcome outcome;
    outcome.files = files.size();
    outcome.bytes = total;
    const std::size_t jobs = std::min(files.size(), options.jobs > 0 ? options.jobs : Cores());
    TBatchProgress progress(errors, files.size(), total);
    TOrderedReports reports(out, files.size());
    std::atomic<std::size_t> failed{0};
    // Called from the workers and from the queue's thread alike, hence the atomic count; Say does
    // its own locking.
    const auto fail = [&](std::size_t file, const std::exception_ptr& failure) {
        ++failed;
        progress.Say("stravo-batch: " + (files[file] == "-" ? "standard input" : files[file]) +
                     ": " + Reason(failure));
    };
    std::optional<TCommitQueue> commits;
    if (options.Writes()) {
        commits.emplace(MostWaiting(jobs),
                        [&](std::size_t file, const std::exception_ptr& failure) {
                            if (failure) fail(file, failure);
                            progress.FileDone(sizes[file]);
                        });
    }
    // Standard input's result is written while the others run: nothing else goes there.
    const int stdoutFd = ::fileno(out);
    std::atomic<std::size_t> next{0};
    std::atomic<std::uint64_t> read{0};
    const auto work = [&] {
        for (std::size_t file = next++; file < files.size(); file = next++) {
            // Kept outside the try block, so that the loaded lines are freed before Add, which may
            // block for a while.
            std::optional<TStagedReplace> staged;
            std::string report;
            try {
                TLineList list;
                TFileResult result = RunFile(options, recipe, files[file], list, stdoutFd);
                staged = std::move(result.staged);
                if (files[file] == "-") {
                    // Its size was 0 until now. This worker alone writes the entry, and does so
                    // before the file is reported done.
                    sizes[file] = result.bytesRead;
                    read += result.bytesRead;
                }
                report = std::move(result.report);
            } catch (...) {
                fail(file, std::current_exception());
            }
            // Put also runs for a failed file, with an empty report; without it the reports of the
            // files after it would be held back.
            reports.Put(file, std::move(report));
            if (staged) {
                commits->Add(file, std::move(*staged));
            } else {
                progress.FileDone(sizes[file]);
            }
        }
    };
    std::vector<std::jthread> threads;
    // Starts at 1 because the calling thread is a worker too.
    for (std::size_t i = 1; i < jobs; ++i) threads.emplace_back(work);
    work();
    // Clearing joins the threads. Finish must wait for that, as a running worker may still add
    // results, and failures in committing are counted before Finish returns.
    threads.clear();
    if (commits) commits->Finish();
    progress.Clear();
    outcome.failed = failed;
    outcome.bytes += read;
    return outcome;
}

std::string SummaryLine(const TBatchOptions& options, const TBatchOutcome& outcome,
                        double seconds) {
    const std::size_t good = outcome.files - outcome.failed;
    std::string line = std::to_string(outcome.files) +
                       (outcome.files == 1 ? " file: " : " files: ") + std::to_string(good) +
                       (options.Writes() ? " saved" : " checked");
    if (outcome.failed > 0) line += ", " + std::to_string(outcome.failed) + " failed";
    char time[32];
    std::snprintf(time, sizeof time, " in %.2f s", seconds);
    return line + "; " + ByteCount(outcome.bytes) + time;
}

}  // namespace stravo::batch
