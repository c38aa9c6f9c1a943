// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QObject>

class QsciScintilla;

// Draws each escape of a record file's text, which saving turns into the
// byte it stands for, apart from the text around it: on a box in a tint of
// the text's own colour, so that it reads with any colour. Text that only
// looks like an escape stays plain.
//
// Only the lines in view are marked, again after each scroll, each edit and
// each change of the view's size, so that neither opening nor typing in a
// large file does more work.
class EscapeMarks : public QObject
{
    Q_OBJECT

public:
    explicit EscapeMarks(QsciScintilla *editor);

    void setShown(bool shown);
    void setColor(const QColor &textColor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct View
    {
        long firstLine = -1;
        long lines = 0;
        long xOffset = 0;
        bool operator==(const View &other) const
        {
            return firstLine == other.firstLine && lines == other.lines && xOffset == other.xOffset;
        }
        bool operator!=(const View &other) const { return !(*this == other); }
    };

    View currentView() const;
    void inserting(long position, long length);
    void deleting(long position, long length);
    void follow();
    void markView(const View &view);
    void markLines(long first, long last);
    void markLine(long line);

    QsciScintilla *editor;
    bool shown = false;
    View marked;
    // The stretch of the text that edits since the last marking put in or
    // closed up, where it is now: every edit moves it along as it moves the
    // text, so that after a change of many lines at once (Replace All, its
    // undo) all of them are marked again, not only the line it began on.
    long editedFrom = -1;
    long editedTo = -1;
};
