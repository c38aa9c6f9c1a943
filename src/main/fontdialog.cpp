// SPDX-License-Identifier: GPL-3.0-or-later
#include "fontdialog.h"

#include "mainlog.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QListView>
#include <QPushButton>
#include <QScopedValueRollback>

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

QIcon colorSwatch(const QColor &color)
{
    QPixmap swatch(16, 16);
    swatch.fill(color);
    return QIcon(swatch);
}

QStringList rowsOf(const QListView *list)
{
    QStringList rows;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        rows.append(list->model()->index(row, 0).data().toString());
    return rows;
}

// A style of this name, or its twin: fonts call the same slant italic or
// oblique.
bool hasStyleNamed(const QStringList &styles, const QString &name)
{
    const QString italic = QStringLiteral("Italic"), oblique = QStringLiteral("Oblique");
    return styles.contains(name) || styles.contains(QString(name).replace(italic, oblique)) ||
           styles.contains(QString(name).replace(oblique, italic));
}

// The family's style nearest to the one picked: the slant first, then the
// weight; of equally near ones the plainest name, as width variants such as
// "Condensed" add words to it.
QString nearestStyle(const QString &family, const QStringList &styles, int weight, bool slanted)
{
    const auto distance = [&](const QString &style) {
        const QFont font = QFontDatabase::font(family, style, 12);
        const int slant = (font.style() != QFont::StyleNormal) == slanted ? 0 : QFont::Black;
        return std::pair(slant + std::abs(font.weight() - weight), style.size());
    };
    return *std::min_element(styles.begin(), styles.end(),
                             [&](const QString &a, const QString &b) { return distance(a) < distance(b); });
}

// The toolkit's own German texts of this dialog give two pairs of its parts
// one Alt key each ("&Schriftart" and "&Schriftsystem", "&Größe" and
// "Durch&gestrichen"). The program's catalogue, asked before the toolkit's,
// holds these two texts of the dialog as well, so that its translations give
// each part a key of its own.
[[maybe_unused]] const char *const relettered[] = {QT_TRANSLATE_NOOP("QFontDialog", "Wr&iting System"),
                                                   QT_TRANSLATE_NOOP("QFontDialog", "Stri&keout")};

} // namespace

TFontDialog::TFontDialog(const QFont &font, const QColor &color, QWidget *parent)
    : QFontDialog(parent), confirmedFont(font), confirmedColor(color)
{
    setObjectName(QStringLiteral("FontDialog1"));
    setOption(QFontDialog::DontUseNativeDialog);
    // The button box is the toolkit's own part, not its interface: without
    // it the dialog offers the font alone.
    if (auto *buttons = findChild<QDialogButtonBox *>())
        addColorButton(buttons);
    else
        qCWarning(mainLog, "QFontDialog has no QDialogButtonBox in this Qt: the dialog offers no colour");
    connect(this, &QFontDialog::currentFontChanged, this, &TFontDialog::followStyle);
}

void TFontDialog::addColorButton(QDialogButtonBox *buttons)
{
    colorButton = buttons->addButton(tr("&Color..."), QDialogButtonBox::ActionRole);
    colorButton->setObjectName(QStringLiteral("colorButton"));
    connect(colorButton, &QPushButton::clicked, this, [this] {
        const QColor color =
            QColorDialog::getColor(pendingColor, this, tr("Color"), QColorDialog::DontUseNativeDialog);
        if (color.isValid())
            offerColor(color);
    });
}

bool TFontDialog::execute()
{
    picked = {confirmedFont.weight(), confirmedFont.style() != QFont::StyleNormal};
    shownFamily.clear();
    shownStyle = QFontDatabase::styleString(confirmedFont);
    setCurrentFont(confirmedFont);
    followStyle(currentFont());
    offerColor(confirmedColor);
    if (exec() != QDialog::Accepted)
        return false;
    confirmedFont = currentFont();
    confirmedColor = pendingColor;
    return true;
}

void TFontDialog::offerColor(const QColor &color)
{
    pendingColor = color;
    if (colorButton)
        colorButton->setIcon(colorSwatch(color));
}

// The style shown is the one picked, by the user or by the program, except
// where the toolkit found none of the name shown before in a new family and
// fell back to its first style: the family's style nearest to the one picked
// is shown then.
void TFontDialog::followStyle(const QFont &shown)
{
    if (choosingStyle)
        return;
    const QString family = shown.family();
    const QStringList styles = QFontDatabase::styles(family);
    if (styles.isEmpty())
        return;
    QListView *list = styleList(styles);
    if (!list) {
        static bool told = false;
        if (!std::exchange(told, true))
            qCWarning(mainLog, "QFontDialog shows no list of the styles of %s in this Qt: the toolkit chooses the style",
                      qUtf8Printable(family));
        return;
    }
    const bool fellBack =
        family != shownFamily && list->currentIndex().row() == 0 && !hasStyleNamed(styles, shownStyle);
    shownFamily = family;
    if (fellBack) {
        const QScopedValueRollback choosing(choosingStyle, true);
        const QString nearest = nearestStyle(family, styles, picked.weight, picked.slanted);
        list->setCurrentIndex(list->model()->index(int(styles.indexOf(nearest)), 0));
    } else {
        const QFont style = QFontDatabase::font(family, list->currentIndex().data().toString(), 12);
        picked = {style.weight(), style.style() != QFont::StyleNormal};
    }
    shownStyle = list->currentIndex().data().toString();
}

// The dialog's list that shows the family's styles, told by what it shows:
// the toolkit gives it no name.
QListView *TFontDialog::styleList(const QStringList &styles) const
{
    for (QListView *list : findChildren<QListView *>())
        if (rowsOf(list) == styles)
            return list;
    return nullptr;
}
