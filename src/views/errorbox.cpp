/*
 * Captions the error box with a name derived from the running program's file, so renaming that
 * file changes the caption.
 */
#include "errorbox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

QString TitleOfProgram(const QString &programPath)
{
    const QString name = QFileInfo(programPath).completeBaseName();
    // NOTE.v2.exe loses only its last suffix and becomes "Note.v2".
    return name.left(1) + name.mid(1).toLower();
}

QString ApplicationTitle()
{
    return TitleOfProgram(QCoreApplication::applicationFilePath());
}

void ShowErrorBox(QWidget *parent, const QString &message)
{
    QMessageBox::critical(parent, ApplicationTitle(), message + QLatin1Char('.'));
}
