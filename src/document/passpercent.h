// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <algorithm>

// The percent done of a task over `total` units that may measure them all
// before it works through them: once it has measured, measuring counts as
// the first tenth of the work.
class PassPercent
{
public:
    explicit PassPercent(qint64 total) : total(std::max<qint64>(total, 1)) {}

    int measured(qint64 done)
    {
        measureShare = measuringShare;
        return int(done * measureShare / total);
    }
    int worked(qint64 done) const { return int(measureShare + done * (100 - measureShare) / total); }

private:
    static constexpr int measuringShare = 10;

    qint64 total;
    int measureShare = 0;
};
