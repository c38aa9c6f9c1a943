// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <thread>

// What a test of "waits for nothing" checks is that an operation ends at
// all, not how fast: the bound is one that only a hang goes past, however
// loaded the machine is.
constexpr std::chrono::seconds hangBound{30};

// Runs `operation` on a thread of its own and gives its outcome, or nothing
// when it has not ended within the bound. A thread that hangs is left to the
// end of the process, so the operation takes what it uses by value.
inline std::optional<QString> outcomeWithinHangBound(std::function<QString()> operation)
{
    std::packaged_task<QString()> task(std::move(operation));
    std::future<QString> outcome = task.get_future();
    std::thread(std::move(task)).detach();
    if (outcome.wait_for(hangBound) != std::future_status::ready)
        return std::nullopt;
    return outcome.get();
}
