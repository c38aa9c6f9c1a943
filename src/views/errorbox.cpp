#include "errorbox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

QString ApplicationTitle()
{
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return name.left(1) + name.mid(1).toLower();
}

void ShowErrorBox(QWidget *parent, const QString &message)
{
    QMessageBox::critical(parent, ApplicationTitle(), message + QLatin1Char('.'));
}
