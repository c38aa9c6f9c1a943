#include "commandline.h"

#include <QCommandLineParser>

QStringList FilesFromCommandLine(const QStringList &arguments, const QDir &workingFolder)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Valdrenn Bio Editor: opens each FILE in a window of its own."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("A file to open."), QStringLiteral("[FILE...]"));
    parser.process(arguments);

    QStringList files;
    for (const QString &name : parser.positionalArguments())
        files.append(QDir::cleanPath(workingFolder.absoluteFilePath(name)));
    return files;
}
