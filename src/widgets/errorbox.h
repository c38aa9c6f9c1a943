// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "fileerror.h"

#include <QString>

#include <exception>

class QFontMetrics;
class QWidget;

// The program file's name without folder and extension, its first letter as
// stored and the rest in lower case.
QString titleOfProgram(const QString &programPath);
QString applicationTitle();

// The message with each word (a run of characters without a space, such as
// a path) that is wider than half of `width` shortened in its middle to that.
QString fitWordsToWidth(const QString &message, const QFontMetrics &metrics, int width);

// "Unknown error": what the error box says of a failure that tells nothing.
QString unknownErrorMessage();

// The error box: the message with a full stop, captioned with the
// application's title. It never grows wider or taller than the screen: a
// word, such as a path, wider than half of it is shortened in its middle.
void showErrorBox(QWidget *parent, const QString &message);

// Runs a command or event handler at the boundary to Qt, so that no exception
// unwinds through Qt's frames: a failure is shown in the error box and the
// event loop goes on. Tells whether the command ran to its end.
template <typename Command>
bool runReportingErrors(QWidget *parent, Command &&command) noexcept
{
    try {
        command();
        return true;
    } catch (const FileError &error) {
        showErrorBox(parent, error.message());
    } catch (const std::exception &error) {
        showErrorBox(parent, QString::fromUtf8(error.what()));
    } catch (...) {
        showErrorBox(parent, unknownErrorMessage());
    }
    return false;
}
