// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "documenttext.h"

#include <memory>

class QsciScintilla;

// Loads straight into an editor: each text begun is a fresh document made
// for its exact length, with a little room to spare, filled without undo
// history, change notifications or painting, so that it is shown once it
// is whole; the editor then ends unmodified. A text that is not finished
// leaves the editor empty.
class EditorSink : public TextSink
{
public:
    explicit EditorSink(QsciScintilla *editor);
    ~EditorSink() override;
    EditorSink(const EditorSink &) = delete;
    EditorSink &operator=(const EditorSink &) = delete;

    // "Text exceeds memo capacity", for the reason given.
    qint64 capacity() const override;
    FileError tooLarge(const QString &reason) const override;
    bool needsStyles(qint64 longestLine) const override;

    void begin(qint64 length, bool styled) override;
    void setKind(const TextKind &kind) override;
    void append(QByteArrayView text) override;
    // "Text exceeds memo capacity" when the editor could not hold it all.
    void verify() const override;
    void finish() override;
    void clear() noexcept override;

private:
    class Quiet;

    QsciScintilla *editor;
    std::unique_ptr<Quiet> quiet;
};
