/*
 * Formats byte counts and keeps one status line redrawn in place on a terminal. Finished files add
 * to running totals under a mutex, and drawing turns those totals into a line of text, with a
 * pause between redraws. Messages take the same mutex, so a message and the bar do not mix.
 * Clearing switches drawing off for good, so it belongs after the last file.
 */
#include "batch/batch_progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace stravo::batch {
namespace {

constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
constexpr std::size_t kBarWidth = 24;

std::string Duration(double seconds) {
    // Rounded up, so 0.2 s left reads 0:01 and not 0:00; 3725 s reads 1:02:05.
    const auto whole = static_cast<long long>(std::ceil(seconds));
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    }
    return text;
}

}  // namespace

std::string ByteCount(std::uint64_t bytes) {
    static const char* const units[] = {"KB", "MB", "GB", "TB"};
    if (bytes < 1000) return std::to_string(bytes) + " B";
    double value = static_cast<double>(bytes) / 1000.0;
    std::size_t unit = 0;
    // From 999.95 on, one decimal would print as 1000.0, so 999950 bytes become 1.0 MB instead of
    // 1000.0 KB.
    while (value >= 999.95 && unit + 1 < std::size(units)) {
        value /= 1000.0;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

TBatchProgress::TBatchProgress(std::FILE* out, std::size_t files, std::uint64_t bytes)
    : out_(out), shown_(::isatty(::fileno(out)) != 0), files_(files), bytes_(bytes) {}

std::string TBatchProgress::Bar(std::size_t files, std::uint64_t bytes, double seconds) const {
    const double share = bytes_ > 0   ? static_cast<double>(bytes) / static_cast<double>(bytes_)
                         : files_ > 0 ? static_cast<double>(files) / static_cast<double>(files_)
                                      : 1.0;
    // The bytes done can pass the total, as standard input counts as 0 in it; uncapped, the
    // subtraction for the dots would wrap around.
    const auto filled =
        std::min(kBarWidth, static_cast<std::size_t>(share * static_cast<double>(kBarWidth)));
    std::string line = std::to_string(files) + '/' + std::to_string(files_) + " files [" +
                       std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "] " +
                       ByteCount(bytes) + " of " + ByteCount(bytes_);
    if (seconds > 0 && bytes > 0) {
        const double rate = static_cast<double>(bytes) / seconds;
        line += ", " + ByteCount(static_cast<std::uint64_t>(rate)) + "/s";
        if (bytes < bytes_) {
            line += ", " + Duration(static_cast<double>(bytes_ - bytes) / rate) + " left";
        }
    }
    return line;
}

void TBatchProgress::FileDone(std::uint64_t bytes) {
    const std::lock_guard lock(mutex_);
    ++filesDone_;
    bytesDone_ += bytes;
    // The last file is drawn whatever the time, so the bar does not stop short of the end.
    Draw(filesDone_ == files_);
}

// The caller holds mutex_: the totals and drawn_ are read here without locking.
void TBatchProgress::Draw(bool now) {
    if (!shown_) return;
    const auto time = std::chrono::steady_clock::now();
    if (!now && time - drawn_ < kRedrawEvery) return;
    drawn_ = time;
    drawing_ = true;
    const std::chrono::duration<double> seconds = time - start_;
    std::fprintf(out_, "\r%s\033[K", Bar(filesDone_, bytesDone_, seconds.count()).c_str());
    std::fflush(out_);
}

void TBatchProgress::Say(const std::string& line) {
    const std::lock_guard lock(mutex_);
    if (drawing_) std::fputs("\r\033[K", out_);
    std::fprintf(out_, "%s\n", line.c_str());
    if (drawing_) Draw(true);
    std::fflush(out_);
}

void TBatchProgress::Clear() {
    const std::lock_guard lock(mutex_);
    if (drawing_) std::fputs("\r\033[K", out_);
    drawing_ = false;
    shown_ = false;
    std::fflush(out_);
}

}  // namespace stravo::batch
