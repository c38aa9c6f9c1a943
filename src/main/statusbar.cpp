// SPDX-License-Identifier: GPL-3.0-or-later
#include "statusbar.h"

#include "counts.h"
#include "viewchld.h"

#include <Qsci/qsciscintilla.h>

#include <QLabel>
#include <QStatusBar>

namespace {

// The names of the control bytes 1 to 31, then 127's.
const char *const controlNames[] = {
    QT_TRANSLATE_NOOP("StatusBarTexts", "start of heading"),
    QT_TRANSLATE_NOOP("StatusBarTexts", "start of text"),
    QT_TRANSLATE_NOOP("StatusBarTexts", "end of text"),
    QT_TRANSLATE_NOOP("StatusBarTexts", "end of transmission"),
    QT_TRANSLATE_NOOP("StatusBarTexts", "enquiry"),
    QT_TRANSLATE_NOOP("StatusBarTexts", "acknowledge"),
    QT_TRANSLATE_NOOP("StatusBarTexts", "bell"),
    QT_TRANSLATE_NOOP("StatusBarTexts", "backspace"),
    QT_TRANSLATE_NOOP("StatusBarTexts", "tab"),
    QT_TRANSLATE_NOOP("StatusBarTexts", "line feed"),
    QT_TRANSLATE_NOOP("StatusBarTexts", "vertical tab"),
    QT_TRANSLATE_NOOP("StatusBarTexts", "form feed"),
    QT_TRANSLATE_NOOP("StatusBarTexts", "carriage return"),
    QT_TRANSLATE_NOOP("StatusBarTexts", "shift out"),
    QT_TRANSLATE_NOOP("StatusBarTexts", "shift in"),
    QT_TRANSLATE_NOOP("StatusBarTexts", "data link escape"),
    QT_TRANSLATE_NOOP("StatusBarTexts", "device control 1"),
    QT_TRANSLATE_NOOP("StatusBarTexts", "device control 2"),
    QT_TRANSLATE_NOOP("StatusBarTexts", "device control 3"),
    QT_TRANSLATE_NOOP("StatusBarTexts", "device control 4"),
    QT_TRANSLATE_NOOP("StatusBarTexts", "negative acknowledge"),
    QT_TRANSLATE_NOOP("StatusBarTexts", "synchronous idle"),
    QT_TRANSLATE_NOOP("StatusBarTexts", "end of transmission block"),
    QT_TRANSLATE_NOOP("StatusBarTexts", "cancel"),
    QT_TRANSLATE_NOOP("StatusBarTexts", "end of medium"),
    QT_TRANSLATE_NOOP("StatusBarTexts", "substitute"),
    QT_TRANSLATE_NOOP("StatusBarTexts", "escape"),
    QT_TRANSLATE_NOOP("StatusBarTexts", "file separator"),
    QT_TRANSLATE_NOOP("StatusBarTexts", "group separator"),
    QT_TRANSLATE_NOOP("StatusBarTexts", "record separator"),
    QT_TRANSLATE_NOOP("StatusBarTexts", "unit separator"),
};
// Kept out of the table, which is indexed by the byte less one and ends at 31. Like the table's
// entries it is only marked for translation here and translated where it is used.
constexpr const char *deleteName = QT_TRANSLATE_NOOP("StatusBarTexts", "delete");
constexpr int labelSpacing = 12;

// A byte beyond ASCII is named by its character where the encoding gives
// it one that shows: "byte 128 = 0x80, € in Windows-1252".
QString describeByte(unsigned char byte, const TextEncoding &encoding)
{
    // Two upper-case hex digits at least: 10 gives "byte 10 = 0x0A".
    const QString text = StatusBarTexts::tr("byte %1 = 0x%2")
                             .arg(byte)
                             .arg(QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0')));
    // The table has no entry for byte 0, so it must not get here: its index would be -1. Byte 9
    // takes entry 8, "tab".
    if (byte >= 1 && byte <= 31)
        return text + QStringLiteral(", ") + StatusBarTexts::tr(controlNames[byte - 1]);
    if (byte == 127)
        return text + QStringLiteral(", ") + StatusBarTexts::tr(deleteName);
    const char32_t character = encoding.characterOfByte(byte);
    // Byte 0 and the ASCII bytes from 32 to 126 end here with their numbers alone, as do higher
    // bytes whose character would show as nothing or as a blank.
    if (byte < 128 || !QChar::isPrint(character) || QChar::isSpace(character))
        return text;
    return text + StatusBarTexts::tr(", %1 in %2").arg(QString::fromUcs4(&character, 1), encoding.name());
}

// "Record file", or "Plain text, UTF-8, LF" with the text's encoding and the
// line break that most of its lines end with.
QString describeKind(const TextKind &kind)
{
    // A record file is described without its encoding and line break, even though the kind carries
    // both.
    if (kind.format == TextFormat::Records)
        return StatusBarTexts::tr("Record file");
    const QString encoding = kind.encoding.name();
    const QString lineBreak = kind.lineBreak == LineBreak::CrLf ? QStringLiteral("CR LF")
                              : kind.lineBreak == LineBreak::Cr ? QStringLiteral("CR")
                                                                : QStringLiteral("LF");
    return StatusBarTexts::tr("Plain text, %1, %2").arg(encoding, lineBreak);
}

QString placeText(bool records, long row, long rows)
{
    // Tested before the row is compared: an empty file would otherwise read "After record 0" when
    // the caret is on row 1.
    if (rows == 0)
        return StatusBarTexts::tr("Empty file");
    // The row past the last has no number of its own, so the last one's is shown: row 13 of 12
    // gives "After record 12".
    if (row > rows)
        return (records ? StatusBarTexts::tr("After record %1") : StatusBarTexts::tr("After line %1"))
            .arg(shownCount(rows));
    return (records ? StatusBarTexts::tr("Record %1 of %2") : StatusBarTexts::tr("Line %1 of %2"))
        .arg(shownCount(row), shownCount(rows));
}

QString columnText(long column)
{
    return StatusBarTexts::tr("Column %1").arg(shownCount(column));
}

// The text with each digit made the font's widest, as wide as any other
// number of as many digits.
QString widestDigits(const QLabel *label, QString text)
{
    const QFontMetrics metrics = label->fontMetrics();
    QChar widest = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit)
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(digit);
    for (QChar &character : text)
        if (character.isDigit())
            character = widest;
    return text;
}

// A label never narrower than it was since its width was last reset, nor
// than the given text needs.
void widenFor(QLabel *label, const QString &text)
{
    // The margins count because the minimum width is that of the whole label, not of its text
    // alone.
    const int width = label->fontMetrics().horizontalAdvance(widestDigits(label, text)) +
                      label->contentsMargins().left() + label->contentsMargins().right();
    // Only ever grows; showView() sets it back to 0 for the labels that follow the caret.
    label->setMinimumWidth(std::max(label->minimumWidth(), width));
}

void setText(QLabel *label, const QString &text)
{
    // The room is made from the text about to be shown, so the label is wide enough before it
    // changes.
    widenFor(label, text);
    label->setText(text);
}

} // namespace

// Builds the labels as children of the bar, which owns them, and lays them out once. They stay
// empty until showView() is given a window, apart from the message label, which follows the bar
// itself.
StatusBarTexts::StatusBarTexts(QStatusBar *bar)
    : QObject(bar), place(new QLabel(bar)), column(new QLabel(bar)), escape(new QLabel(bar)), message(new QLabel(bar)),
      kind(new QLabel(bar)),
      modified(new QLabel(bar)), readOnly(new QLabel(bar)), removed(new QLabel(bar)),
      zoom(new QLabel(bar))
{
    const std::pair<QLabel *, const char *> labels[] = {{place, "placeLabel"},
                                                        {column, "columnLabel"},
                                                        {escape, "escapeLabel"},
                                                        {message, "messageLabel"},
                                                        {kind, "kindLabel"},
                                                        {modified, "modifiedLabel"},
                                                        {readOnly, "readOnlyLabel"},
                                                        {removed, "removedLabel"},
                                                        {zoom, "zoomLabel"}};
    for (const auto &[label, name] : labels) {
        label->setObjectName(QLatin1String(name));
        // The space on the right separates a label from its neighbour; widenFor() adds it to the
        // width of the text.
        label->setContentsMargins(0, 0, labelSpacing, 0);
    }
    // The bar hides every part but its permanent ones while it shows a
    // message, which it draws left of them: all are permanent, the first
    // at its left end, and the message is drawn in a label of its own. A
    // progress added before stands after them.
    int index = 0;
    for (QLabel *label : {place, column, escape})
        bar->insertPermanentWidget(index++, label);
    // The stretch gives this label the spare width, which pushes the parts added after it to the
    // right end.
    bar->insertPermanentWidget(index, message, 1);
    // The signal also comes with an empty text when a message is taken away or times out, which
    // clears the label again.
    connect(bar, &QStatusBar::messageChanged, message, &QLabel::setText);
    bar->addPermanentWidget(zoom);
    bar->addPermanentWidget(kind);
    bar->addPermanentWidget(modified);
    bar->addPermanentWidget(readOnly);
    bar->addPermanentWidget(removed);
    // Room for these two is kept from the start, so that the parts beside them don't shift when
    // the words come and go. "Removed on disk" and the zoom have no such room kept.
    widenFor(modified, tr("Modified"));
    widenFor(readOnly, tr("Read-only"));
}

void StatusBarTexts::showView(TfrmViewForm *shown)
{
    // Showing the same window again must not reset the widths below, or the parts would move.
    if (shown == view)
        return;
    // Without this the window shown before would still call refresh() whenever its caret moves.
    // The connection is empty the first time, and disconnecting it then does nothing.
    disconnect(following);
    view = shown;
    // The widths were grown for the other window's number of lines. This comes before refresh(),
    // which widens them again for the new one.
    for (QLabel *label : {place, column})
        label->setMinimumWidth(0);
    if (view)
        following = connect(view, &TfrmViewForm::placeChanged, this, &StatusBarTexts::refresh);
    refresh();
}

// Reads everything afresh from the view, so one signal serves for any change. The kind and the
// state words are set even while the file is loading or was not loaded; only the caret's part
// depends on that.
void StatusBarTexts::refresh()
{
    if (!view) {
        clearPlace();
        kind->clear();
        modified->clear();
        readOnly->clear();
        removed->clear();
        zoom->clear();
        return;
    }
    kind->setText(describeKind(view->kind()));
    modified->setText(view->hasUnsavedChanges() ? tr("Modified") : QString());
    readOnly->setText(view->isReadOnly() ? tr("Read-only") : QString());
    removed->setText(view->isRemovedOnDisk() ? tr("Removed on disk") : QString());
    const int percent = view->zoomPercent();
    // At 100 percent nothing is shown. The last percent sign has no digit after it and so stays as
    // it is: 125 gives "Zoom 125%".
    zoom->setText(percent == 100 ? QString() : tr("Zoom %1%").arg(percent));
    // Asked before isLoaded(), so that a load still under way is not reported as one that failed.
    if (view->isLoading()) {
        clearPlace();
        place->setText(tr("Loading"));
    } else if (!view->isLoaded()) {
        // Empties the column and the escape too, which would otherwise still describe an earlier
        // caret.
        clearPlace();
        place->setText(tr("Not loaded: %1").arg(view->notLoadedReason()));
    } else {
        showPlace();
    }
}

// Needs a view that is set and loaded, which refresh() checks before it calls this.
void StatusBarTexts::showPlace()
{
    const CaretPlace caret = view->place();
    const bool records = view->format() == TextFormat::Records;
    // Room for the longest the texts can be, so that moving the caret
    // widens nothing.
    widenFor(place, placeText(records, caret.rows, caret.rows));
    // Four digits are reserved; a column from 10,000 on widens the label when it is reached, and
    // it then stays that wide for this window.
    widenFor(column, columnText(9999));
    setText(place, placeText(records, caret.row, caret.rows));
    // False on the row after the last line break, and for row 1 of an empty file, where column and
    // escape are left blank.
    const bool onALine = caret.row <= caret.rows;
    setText(column, onALine ? columnText(caret.column) : QString());
    // The byte is read only once the caret is known to have an escape. It is named in the encoding
    // of this view's text, so the same byte may show another character in another window.
    escape->setText(onALine && caret.escape ? describeByte(caret.escape->byte, view->kind().encoding) : QString());
}

// Leaves the minimum widths alone, so the parts stand where they did when the texts come back.
void StatusBarTexts::clearPlace()
{
    for (QLabel *label : {place, column, escape})
        label->clear();
}

