// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The texts that more than one part of the editor shows, translated in the
// "EditorMessages" context.
namespace EditorMessages {

QString textExceedsMemoCapacity();
// Typed or pasted text refused for its first character that has no byte;
// `what` is notTyped() or notPasted().
QString noByteFor(const QString &what, const QString &character);
QString notTyped();
QString notPasted();

} // namespace EditorMessages
