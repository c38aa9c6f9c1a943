// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every option the command line takes, with what --help says of it. The
// parser, --help and the manual page all hold to this one list, so that none
// of them names an option the others do not.

#include <array>

struct CommandOption
{
    // The toolkit's options are taken out of the arguments by the toolkit
    // when it starts; they are read here as well, so that an option that
    // nobody knows is told before any display is needed, and the value of
    // one is never taken for a file.
    enum Owner { Program, Toolkit };

    Owner owner;
    const char *shortName; // "-h", or nullptr
    const char *name;
    const char *value; // the name of the argument it takes, or nullptr
    const char *help;
};

inline constexpr std::array<CommandOption, 8> commandOptions{{
    {CommandOption::Program, "-h", "--help", nullptr, "display this help and exit"},
    {CommandOption::Program, "-v", "--version", nullptr, "output version information and exit"},
    {CommandOption::Toolkit, nullptr, "-display", "DISPLAY", "the X display to open"},
    {CommandOption::Toolkit, nullptr, "-platform", "NAME", "the toolkit's platform: xcb, wayland or offscreen"},
    {CommandOption::Toolkit, nullptr, "-reverse", nullptr, "lay windows out from right to left"},
    {CommandOption::Toolkit, nullptr, "-session", "ID", "restore the session ID (a session manager gives it)"},
    {CommandOption::Toolkit, nullptr, "-style", "NAME", "the widget style, such as Fusion"},
    {CommandOption::Toolkit, nullptr, "-stylesheet", "FILE", "a Qt style sheet for every window"},
}};

// After this argument every argument is a file's name.
inline constexpr char endOfOptions[] = "--";
