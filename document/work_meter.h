#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace stravo {

/// Ends long work that was asked to stop; the work changes nothing.
class TWorkCancelled : public std::exception {
  public:
    const char* what() const noexcept override;
};

/// Watches long work: loops that take every row or piece of a file tell it, every few
/// thousand rows or a piece, how far they have come, and learn whether to stop.
class TWorkMeter {
  public:
    TWorkMeter() = default;
    TWorkMeter(const TWorkMeter&) = delete;
    TWorkMeter& operator=(const TWorkMeter&) = delete;
    virtual ~TWorkMeter();

    /// `done` of `total` units are done; true once the work should stop.
    virtual bool Report(std::uint64_t done, std::uint64_t total) = 0;
    /// The work begins (`waiting`) or ends a wait for another save of the file `path`;
    /// meanwhile it checks in with Report. Nothing by default.
    virtual void NoteWaitForSave(const std::string& path, bool waiting);
};

/// How many rows a loop takes between two check-ins: few enough that a stop is heard soon,
/// enough that the check costs nothing next to the rows.
inline constexpr std::uint32_t kRowsPerCheckIn = 4096;

/// Tells `meter`, when there is one, how far the work has come; throws TWorkCancelled when
/// it should stop.
inline void CheckIn(TWorkMeter* meter, std::uint64_t done, std::uint64_t total) {
    if (meter != nullptr && meter->Report(done, total)) throw TWorkCancelled();
}

}  // namespace stravo
