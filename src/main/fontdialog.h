// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QFont>
#include <QFontDialog>

class QDialogButtonBox;
class QListView;
class QPushButton;

// The font dialog of Change View Font. A button beside its own offers a
// colour, which counts only when the dialog is confirmed. A family comes in
// its regular style unless the user picks another, which the next family
// keeps as near as it has it: the toolkit's dialog shows a family's first
// style when it has none of the name shown before, such as "Oblique" for
// DejaVu Sans Mono after "Regular".
class TFontDialog : public QFontDialog
{
    Q_OBJECT

public:
    TFontDialog(const QFont &font, const QColor &color, QWidget *parent = nullptr);

    // Runs the dialog from the font and colour chosen last; tells whether the
    // user chose them anew.
    bool execute();
    QFont chosenFont() const { return confirmedFont; }
    QColor chosenColor() const { return confirmedColor; }

private:
    struct Style
    {
        int weight;
        bool slanted;
    };

    void addColorButton(QDialogButtonBox *buttons);
    void offerColor(const QColor &color);
    void followStyle(const QFont &shown);
    QListView *styleList(const QStringList &styles) const;

    QPushButton *colorButton = nullptr;
    QFont confirmedFont;
    QColor confirmedColor;
    QColor pendingColor;
    QString shownFamily;
    QString shownStyle;
    Style picked{QFont::Normal, false};
    bool choosingStyle = false;
};
