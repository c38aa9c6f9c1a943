#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>

#include <stdexcept>

// A failure the user is told about: what() is the message as the user reads it
// (UTF-8, no closing full stop).
class FileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A record file is a run of records, each a run of non-zero bytes ended by one
// 0 byte, and a closing 0 byte. A line shows its record with every byte
// outside 32..126 as a decimal escape such as "<10>", and a "<" that would
// otherwise start an escape as "<60>", so that lines turn back into the
// same bytes. A line holds no 0, CR or LF byte.
QByteArrayList ReadBioLines(const QString &path);
void WriteBioLines(const QString &path, const QByteArrayList &lines);

// The same conversions without a file.
QByteArrayList BioLinesFromBytes(QByteArrayView bytes);
QByteArray BioBytesFromLines(const QByteArrayList &lines);

// The whole content of a file; any failure to open or read it gives
// "Cannot open file <path>".
QByteArray ReadWholeFile(const QString &path);

// Replaces the content of the file at path. The new content goes to a
// temporary file that is renamed over the old one, so that a failure leaves
// the old file exactly as it was.
void ReplaceFileContent(const QString &path, QByteArrayView content);
