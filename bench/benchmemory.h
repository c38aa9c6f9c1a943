// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The process's resident memory, for the benchmarks that tell what an
// operation takes of it.

#include <fstream>
#include <malloc.h>
#include <string>

#include <QtGlobal>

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
