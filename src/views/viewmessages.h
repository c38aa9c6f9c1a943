// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The texts that more than one part of the view layer shows, translated in
// the "ViewMessages" context.
namespace ViewMessages {

// The caption of a question.
QString confirm();
QString yes();
QString no();
QString unknownError();
QString textExceedsMemoCapacity();
// Typed or pasted text refused for its first character that has no byte;
// `what` is notTyped() or notPasted().
QString noByteFor(const QString &what, const QString &character);
QString notTyped();
QString notPasted();

} // namespace ViewMessages
