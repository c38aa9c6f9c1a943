// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// How a document reaches its text, which lies elsewhere (in the editor of
// its window): a load fills a sink piece by piece, a save reads the text
// where it lies, in its two parts (splittext.h), so that neither ever holds
// a copy of the whole text.

#include "fileerror.h"
#include "splittext.h"
#include "textcodec.h"

#include <QByteArrayView>

// Where a load puts the text it decodes. A load begins a text of the exact
// length it measured, appends it in pieces and finishes it; a text that was
// begun and not finished is cleared.
class TextSink
{
public:
    virtual ~TextSink() = default;

    // The most bytes of text it holds, and the failure that a longer text
    // is, for the reason given.
    virtual qint64 capacity() const = 0;
    virtual FileError tooLarge(const QString &reason) const = 0;
    // Whether a text with a line this long must be held with its styles.
    virtual bool needsStyles(qint64 longestLine) const = 0;

    // Starts an empty text with room for `length` bytes; throws
    // std::bad_alloc when there is no memory for it.
    virtual void begin(qint64 length, bool styled) = 0;
    // How the text's bytes are held; may be told again as the load learns more.
    virtual void setKind(const TextKind &kind) = 0;
    virtual void append(QByteArrayView text) = 0;
    // Throws when not all that was appended could be held.
    virtual void verify() const = 0;
    // The text is whole, and counts as the one last saved.
    virtual void finish() = 0;
    // Leaves the text empty, as unmodified as a new one.
    virtual void clear() noexcept = 0;
};
