#include "mainbio.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("bioedit"));
    TfrmMain frmMain;
    frmMain.show();
    return application.exec();
}
