#include "statusbar.h"

#include "viewchld.h"

#include <Qsci/qsciscintilla.h>

#include <QLabel>
#include <QLocale>
#include <QStatusBar>

namespace {

// The names of the control bytes 1 to 31, then 127's.
const char *const controlNames[] = {
    "start of heading", "start of text", "end of text", "end of transmission", "enquiry", "acknowledge", "bell",
    "backspace", "tab", "line feed", "vertical tab", "form feed", "carriage return", "shift out", "shift in",
    "data link escape", "device control 1", "device control 2", "device control 3", "device control 4",
    "negative acknowledge", "synchronous idle", "end of transmission block", "cancel", "end of medium",
    "substitute", "escape", "file separator", "group separator", "record separator", "unit separator",
};
constexpr const char *deleteName = "delete";
constexpr int labelSpacing = 12;

// Counts read as the English texts they are part of, whatever the locale.
QString count(long number)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(qlonglong(number));
}

QString describeByte(unsigned char byte)
{
    const QString text = QStringLiteral("byte %1 = 0x%2")
                             .arg(byte)
                             .arg(QString::number(byte, 16).toUpper().rightJustified(2, QLatin1Char('0')));
    if (byte >= 1 && byte <= 31)
        return text + QStringLiteral(", ") + QLatin1String(controlNames[byte - 1]);
    if (byte == 127)
        return text + QStringLiteral(", ") + QLatin1String(deleteName);
    return text;
}

} // namespace

StatusBarTexts::StatusBarTexts(QStatusBar *bar)
    : QObject(bar), place(new QLabel(bar)), column(new QLabel(bar)), escape(new QLabel(bar)), kind(new QLabel(bar)),
      modified(new QLabel(bar)), readOnly(new QLabel(bar))
{
    const std::pair<QLabel *, const char *> labels[] = {{place, "placeLabel"},
                                                        {column, "columnLabel"},
                                                        {escape, "escapeLabel"},
                                                        {kind, "kindLabel"},
                                                        {modified, "modifiedLabel"},
                                                        {readOnly, "readOnlyLabel"}};
    for (const auto &[label, name] : labels) {
        label->setObjectName(QLatin1String(name));
        label->setContentsMargins(0, 0, labelSpacing, 0);
        bar->addWidget(label);
    }
}

void StatusBarTexts::showView(TfrmViewForm *shown)
{
    if (shown == view)
        return;
    disconnect(following);
    view = shown;
    if (view)
        following = connect(view, &TfrmViewForm::placeChanged, this, &StatusBarTexts::refresh);
    refresh();
}

void StatusBarTexts::refresh()
{
    if (!view) {
        for (QLabel *label : {place, column, escape, kind, modified, readOnly})
            label->clear();
        return;
    }
    const CaretPlace caret = view->Place();
    const bool records = view->Format() == TextFormat::Records;
    place->setText(QStringLiteral("%1 %2 of %3")
                       .arg(records ? QStringLiteral("Record") : QStringLiteral("Line"), count(caret.row),
                            count(caret.rows)));
    column->setText(QStringLiteral("Column %1").arg(count(caret.column)));
    escape->setText(caret.escape ? describeByte(caret.escape->byte) : QString());
    kind->setText(records ? QStringLiteral("Record file") : QStringLiteral("Plain text"));
    modified->setText(view->Memo1()->isModified() ? QStringLiteral("Modified") : QString());
    readOnly->setText(view->IsReadOnly() ? QStringLiteral("Read-only") : QString());
}
