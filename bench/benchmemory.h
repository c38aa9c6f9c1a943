// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The process's resident memory, for the benchmarks that tell what an
// operation takes of it, and the machine's, for those of a 1 GB file.

#include <fstream>
#include <malloc.h>
#include <string>

#include <QDir>
#include <QStorageInfo>
#include <QtGlobal>

#include <benchmark/benchmark.h>

// A field of /proc/self/status, in kB.
inline qint64 statusValueKb(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stoll(line.substr(prefix.size()));
    return 0;
}

// Resident memory when made, and the peak since, in MB. Memory freed before
// is given back first, so that reusing it counts.
class PeakMemory
{
public:
    PeakMemory()
    {
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        baseline = statusValueKb("VmRSS");
    }
    double beforeMb() const { return baseline / 1024.0; }
    double peakMb() const { return statusValueKb("VmHWM") / 1024.0; }
    double grownMb() const { return peakMb() - beforeMb(); }

private:
    qint64 baseline;
};

// What the machine can still give to programs, in bytes.
inline qint64 availableMemory()
{
    std::ifstream meminfo("/proc/meminfo");
    std::string field;
    std::string unit;
    qint64 kilobytes = 0;
    while (meminfo >> field >> kilobytes >> unit)
        if (field == "MemAvailable:")
            return kilobytes * 1024;
    return 0;
}

// A 1 GB file and its editor take about 2.3 GB; with less memory than this
// free the figures would measure the machine's paging. The files a benchmark
// writes for it (the file, the text it shows, a save's new file) need the
// disk room.
constexpr qint64 memoryForGigabyte = qint64(8) << 30;
constexpr qint64 diskForGigabyte = qint64(4) << 30;

// Skips a benchmark of a 1 GB file, saying why, where the machine has not
// the room for it; whether it did.
inline bool skippedWithoutRoomForGigabyte(benchmark::State &state)
{
    const char *missing = nullptr;
    if (availableMemory() < memoryForGigabyte)
        missing = "skipped: the 1 GB file needs 8 GB of free memory";
    else if (QStorageInfo(QDir::tempPath()).bytesAvailable() < diskForGigabyte)
        missing = "skipped: the 1 GB file needs 4 GB free in the temporary folder";
    if (!missing)
        return false;
    state.SkipWithError(missing);
    for (auto _ : state) {
    }
    return true;
}
