// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A text held in two parts, as an editor holds its text on either side of
// the gap where it inserts: read where it lies, neither moved nor copied.

#include <QByteArray>
#include <QByteArrayView>

#include <algorithm>
#include <cstring>

struct SplitText
{
    QByteArrayView beforeGap;
    QByteArrayView afterGap;

    qsizetype size() const { return beforeGap.size() + afterGap.size(); }
    qsizetype gap() const { return beforeGap.size(); }

    unsigned char at(qsizetype position) const
    {
        return static_cast<unsigned char>(position < gap() ? beforeGap[position] : afterGap[position - gap()]);
    }

    // Copies the bytes from `from` to `to`, both within the text, to `out`.
    void copy(qsizetype from, qsizetype to, char *out) const
    {
        const qsizetype split = std::clamp(gap(), from, to);
        if (split > from)
            std::memcpy(out, beforeGap.data() + from, split - from);
        if (to > split)
            std::memcpy(out + (split - from), afterGap.data() + (split - gap()), to - split);
    }

    QByteArray bytes(qsizetype from, qsizetype to) const
    {
        QByteArray result(to - from, Qt::Uninitialized);
        copy(from, to, result.data());
        return result;
    }

    // The bytes from `from` to `to` where they lie, if they lie in one part.
    const char *contiguous(qsizetype from, qsizetype to) const
    {
        if (to <= gap())
            return beforeGap.data() + from;
        if (from >= gap())
            return afterGap.data() + (from - gap());
        return nullptr;
    }
};
