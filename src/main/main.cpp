#include "commandline.h"
#include "mainbio.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("bioedit"));
    QCoreApplication::setApplicationVersion(QStringLiteral(BIOEDIT_VERSION));
    const QStringList files = FilesFromCommandLine(QCoreApplication::arguments(), QDir::current());
    TfrmMain frmMain;
    frmMain.show();
    frmMain.OpenFiles(files);
    return application.exec();
}
