// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>

class QString;
class QWidget;

// The confirmation question: a question icon, captioned "Confirm", with "&Yes"
// and "&No", the given default button for Enter and No for Escape; closing
// it without choosing counts as No. Tells whether the user chose Yes.
bool askYesNo(QWidget *parent, const QString &text, QMessageBox::StandardButton defaultButton);
