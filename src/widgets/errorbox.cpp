// SPDX-License-Identifier: GPL-3.0-or-later
#include "errorbox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

QString unknownErrorMessage()
{
    return QCoreApplication::translate("ErrorBox", "Unknown error");
}

namespace {

// The box breaks its text into lines between words only, and grows as wide
// as its widest word: a word of the message, such as a path, takes at most
// this part of the screen's width.
constexpr int widestWordPart = 2;

const QScreen *screenOf(const QWidget *parent)
{
    if (parent && parent->screen())
        return parent->screen();
    return QGuiApplication::primaryScreen();
}

} // namespace

QString titleOfProgram(const QString &programPath)
{
    const QString name = QFileInfo(programPath).completeBaseName();
    return name.left(1) + name.mid(1).toLower();
}

QString applicationTitle()
{
    return titleOfProgram(QCoreApplication::applicationFilePath());
}

QString fitWordsToWidth(const QString &message, const QFontMetrics &metrics, int width)
{
    const int budget = width / widestWordPart;
    QStringList words = message.split(QLatin1Char(' '));
    for (QString &word : words)
        if (metrics.horizontalAdvance(word) > budget)
            word = metrics.elidedText(word, Qt::ElideMiddle, budget);
    return words.join(QLatin1Char(' '));
}

void showErrorBox(QWidget *parent, const QString &message)
{
    QString shown = message + QLatin1Char('.');
    if (const QScreen *screen = screenOf(parent))
        shown = fitWordsToWidth(shown, QFontMetrics(QApplication::font("QMessageBox")),
                                screen->availableGeometry().width());
    QMessageBox::critical(parent, applicationTitle(), shown);
}
