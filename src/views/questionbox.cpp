// SPDX-License-Identifier: GPL-3.0-or-later
#include "questionbox.h"

#include "viewmessages.h"

#include <QPushButton>

bool askYesNo(QWidget *parent, const QString &text, QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(QMessageBox::Question, ViewMessages::confirm(), text, QMessageBox::Yes | QMessageBox::No, parent);
    // Only the labels change; the buttons keep their roles and the values that exec() returns.
    box.button(QMessageBox::Yes)->setText(ViewMessages::yes());
    box.button(QMessageBox::No)->setText(ViewMessages::no());
    box.setDefaultButton(defaultButton);
    // Closing the window counts as pressing this button, so exec() then returns No.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
