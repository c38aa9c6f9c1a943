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

} // namespace ViewMessages
