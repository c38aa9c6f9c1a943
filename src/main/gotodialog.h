// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <memory>

class TfrmViewForm;
namespace Ui {
class GoToDialog;
}

// Asks for a record of a record file, or a line of a plain file, and puts
// the caret at its start; "row:column" puts it at that column. A number out
// of range is refused with a message, and the dialog stays open for another.
class GoToDialog : public QDialog
{
    Q_OBJECT

public:
    GoToDialog(TfrmViewForm *view, QWidget *parent = nullptr);
    ~GoToDialog() override;

    void accept() override;

private:
    QString refusal(long row, long column) const;

    std::unique_ptr<Ui::GoToDialog> ui;
    TfrmViewForm *view;
    bool records;
    long rows;
};
