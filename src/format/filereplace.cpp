#include "biofile.h"

#include <QFile>
#include <QSaveFile>


FileStamp ReplaceFileContent(const QString &path, qint64 size, const std::function<void(const ByteSink &)> &produce)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("Cannot create file %1").arg(path).toStdString());
    qint64 written = 0;
    bool failed = false;
    produce([&](QByteArrayView piece) {
        if (file.write(piece.data(), piece.size()) != piece.size())
            failed = true;
        written += piece.size();
    });
    if (failed || written != size || !file.commit())
        throw FileError("Stream write error");
    return StampOf(path);
}

FileStamp ReplaceFileContent(const QString &path, QByteArrayView content)
{
    return ReplaceFileContent(path, content.size(), [content](const ByteSink &sink) { sink(content); });
}
