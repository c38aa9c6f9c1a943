#pragma once

#include <QString>

// The texts that more than one part of the main window shows, translated in
// the "MainMessages" context.
namespace MainMessages {

QString ok();
QString cancel();

} // namespace MainMessages
