// SPDX-License-Identifier: GPL-3.0-or-later
#include "gotodialog.h"
#include "ui_gotodialog.h"

#include "caretplace.h"
#include "counts.h"
#include "mainmessages.h"
#include "viewchld.h"

#include <Qsci/qsciscintilla.h>

#include <QPushButton>
#include <QRegularExpression>

// Whether rows are records or lines is settled here from the view's format; it picks the wording
// of the prompts and refusals and goes along when the caret is placed.
GoToDialog::GoToDialog(TfrmViewForm *view, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::GoToDialog>()), view(view),
      records(view->format() == TextFormat::Records)
{
    ui->setupUi(this);
    ui->buttons->button(QDialogButtonBox::Ok)->setText(MainMessages::ok());
    ui->buttons->button(QDialogButtonBox::Cancel)->setText(MainMessages::cancel());
    connect(ui->buttons, &QDialogButtonBox::accepted, this, &GoToDialog::accept);
    connect(ui->buttons, &QDialogButtonBox::rejected, this, &GoToDialog::reject);
    // The rows are counted once: the range shown and the check in refusal() both rest on this
    // count.
    const CaretPlace place = view->place();
    // An empty text still has its first row.
    rows = std::max(1L, place.rows);
    ui->prompt->setText(records ? tr("Go to record") : tr("Go to line"));
    ui->range->setText(
        (records ? tr("1 to %1, or record:column") : tr("1 to %1, or line:column")).arg(shownCount(rows)));
    ui->place->setText(QString::number(std::min(place.row, rows)));
    ui->place->selectAll();
}

GoToDialog::~GoToDialog() = default;

void GoToDialog::accept()
{
    // The column part is optional as a whole: "12" and " 12 : 5 " match, while "12:" and "-3" do
    // not.
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d+)\\s*(?::\\s*(\\d+)\\s*)?$"));
    const QRegularExpressionMatch typed = form.match(ui->place->text());
    bool rowIsNumber = false;
    // Starts true because a column left out is no error: it counts as 1. toLong() clears the flag
    // when the digits overflow a long, so such a number gets the message about the form, not one
    // about the range.
    bool columnIsNumber = true;
    const long row = typed.captured(1).toLong(&rowIsNumber);
    const long column = typed.hasCaptured(2) ? typed.captured(2).toLong(&columnIsNumber) : 1;
    const bool numbers = typed.hasMatch() && rowIsNumber && columnIsNumber;
    const QString refused = numbers ? refusal(row, column)
                                    : (records ? tr("Type a number from 1 to %1, or record:column.")
                                               : tr("Type a number from 1 to %1, or line:column."))
                                          .arg(shownCount(rows));
    // Returning before QDialog::accept() keeps the dialog open, with the text selected so that
    // typing replaces it.
    if (!refused.isEmpty()) {
        ui->message->setText(refused);
        ui->place->setFocus();
        ui->place->selectAll();
        return;
    }
    placeCaretAt(view->Memo1(), row, column, records);
    view->Memo1()->setFocus();
    QDialog::accept();
}

// An empty string means that the place exists. The row is checked first, since the columns are
// asked of that row: with 10 rows, "11:1" is refused for its row and its columns are never
// counted.
QString GoToDialog::refusal(long row, long column) const
{
    if (row < 1 || row > rows)
        return (records ? tr("There is no record %1: the records are 1 to %2.")
                        : tr("There is no line %1: the lines are 1 to %2."))
            .arg(shownCount(row), shownCount(rows));
    const long columns = columnsOf(view->Memo1(), row);
    if (column < 1 || column > columns)
        return (records ? tr("There is no column %1 in record %2: its columns are 1 to %3.")
                        : tr("There is no column %1 in line %2: its columns are 1 to %3."))
            .arg(shownCount(column), shownCount(row), shownCount(columns));
    return {};
}
