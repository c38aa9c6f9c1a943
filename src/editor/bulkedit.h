// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Many replacements in the editor's text made as one step of its undo
// history, cheaply in time and memory.
//
// Scintilla records every change it makes with a copy of the text changed,
// some seventy bytes of its own for each, and takes about a microsecond for
// each change: a million replacements would cost it seconds and more memory
// than the text. Here they are made a stretch of the text at a time with
// Scintilla's recording off, and the step in its history is a mark of this
// program's own, which undo and redo through the editor take back and make
// again from a compact list of what was replaced.
//
// Such a step is taken back only by the editor's undo() and redo(): its
// keys for them are given to the window's commands.

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>

#include <map>
#include <vector>

class QsciScintilla;

// Replacements in ascending order of place, none overlapping another, each
// from `start` to `end` of the text as it is before any of them.
class ReplacementList
{
public:
    void add(qsizetype start, qsizetype end, QByteArrayView text);
    qsizetype size() const { return qsizetype(entries.size()); }
    bool isEmpty() const { return entries.empty(); }
    // Where a place in the text before the replacements is after them: a
    // place inside a replaced stretch goes to its start.
    qsizetype placeAfter(qsizetype place) const;

private:
    friend class BulkEdits;
    struct Entry
    {
        qsizetype start;
        qint32 oldLength;
        qint32 newLength;
    };
    std::vector<Entry> entries;
    QByteArray newTexts;
    // Filled as the replacements are made.
    QByteArray oldTexts;
};

class BulkEdits : public QObject
{
public:
    explicit BulkEdits(QsciScintilla *editor);

    // Makes the replacements as one undo step.
    void apply(ReplacementList replacements);
    void undo();
    void redo();
    // The document was replaced: no step of the old one comes back.
    void forget();

private:
    enum class Direction { Forward, Back };
    struct Step
    {
        ReplacementList replacements;
        bool undone = false;
    };

    void undoOrRedo(unsigned int message, Direction direction);
    void exchange(ReplacementList &replacements, Direction direction, bool keepOldTexts);
    void makeRoom(const ReplacementList &replacements, Direction direction);
    void tellOfChange(const ReplacementList &replacements, Direction direction);
    void replaceStretch(qsizetype start, qsizetype end, const QByteArray &text);
    void dropStepsBeyondRedo();
    void forgetHistory();

    QsciScintilla *editor;
    std::map<int, Step> steps;
    int nextToken = 1;
    int notifiedToken = 0;
};
