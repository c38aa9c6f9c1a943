#include "gotodialog.h"
#include "ui_gotodialog.h"

#include "caretplace.h"
#include "counts.h"
#include "viewchld.h"

#include <Qsci/qsciscintilla.h>

#include <QPushButton>
#include <QRegularExpression>

GoToDialog::GoToDialog(TfrmViewForm *view, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::GoToDialog>()), view(view),
      records(view->Format() == TextFormat::Records)
{
    ui->setupUi(this);
    ui->buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    ui->buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    connect(ui->buttons, &QDialogButtonBox::accepted, this, &GoToDialog::accept);
    connect(ui->buttons, &QDialogButtonBox::rejected, this, &GoToDialog::reject);
    const CaretPlace place = view->Place();
    // An empty text still has its first row.
    rows = std::max(1L, place.rows);
    ui->prompt->setText(records ? QStringLiteral("Go to record") : QStringLiteral("Go to line"));
    ui->range->setText(QStringLiteral("1 to %1, or %2:column").arg(EnglishCount(rows), rowKind()));
    ui->place->setText(QString::number(std::min(place.row, rows)));
    ui->place->selectAll();
}

GoToDialog::~GoToDialog() = default;

void GoToDialog::accept()
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d+)\\s*(?::\\s*(\\d+)\\s*)?$"));
    const QRegularExpressionMatch typed = form.match(ui->place->text());
    bool rowIsNumber = false;
    bool columnIsNumber = true;
    const long row = typed.captured(1).toLong(&rowIsNumber);
    const long column = typed.hasCaptured(2) ? typed.captured(2).toLong(&columnIsNumber) : 1;
    const bool numbers = typed.hasMatch() && rowIsNumber && columnIsNumber;
    const QString refused = numbers ? refusal(row, column)
                                    : QStringLiteral("Type a number from 1 to %1, or %2:column.")
                                          .arg(EnglishCount(rows), rowKind());
    if (!refused.isEmpty()) {
        ui->message->setText(refused);
        ui->place->setFocus();
        ui->place->selectAll();
        return;
    }
    PlaceCaretAt(view->Memo1(), row, column, records);
    view->Memo1()->setFocus();
    QDialog::accept();
}

QString GoToDialog::rowKind() const
{
    return records ? QStringLiteral("record") : QStringLiteral("line");
}

QString GoToDialog::refusal(long row, long column) const
{
    const QString kind = rowKind();
    if (row < 1 || row > rows)
        return QStringLiteral("There is no %1 %2: the %1s are 1 to %3.")
            .arg(kind, EnglishCount(row), EnglishCount(rows));
    const long columns = ColumnsOf(view->Memo1(), row);
    if (column < 1 || column > columns)
        return QStringLiteral("There is no column %1 in %2 %3: its columns are 1 to %4.")
            .arg(EnglishCount(column), kind, EnglishCount(row), EnglishCount(columns));
    return {};
}
