// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The texts that more than one part of the main window shows, translated in
// the "MainMessages" context.
namespace MainMessages {

QString ok();
QString cancel();

} // namespace MainMessages
