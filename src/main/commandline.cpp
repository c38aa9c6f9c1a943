// SPDX-License-Identifier: GPL-3.0-or-later
#include "commandline.h"

#include "commandoptions.h"
#include "pathbytes.h"
#include "pathresolve.h"

#include <cstdio>

namespace {

// Sorts a command line into toolkit arguments, file names and the first option that calls for an
// answer of its own, then prints that answer and gives its exit status. The constructor does all
// the parsing; the const methods work from what it stored. answerAlone picks the text and status
// from the stored answer, and files turns the stored names into paths. The table commandOptions
// drives both the parsing and the help, so a row added there reaches both.
const CommandOption *optionNamed(QByteArrayView argument)
{
    // The whole argument must match, so "-style=Fusion" finds nothing and counts as unknown. The
    // short name is tested for null before it is compared.
    for (const CommandOption &option : commandOptions)
        if (argument == option.name || (option.shortName && argument == option.shortName))
            return &option;
    return nullptr;
}

bool isOption(QByteArrayView argument)
{
    // A lone "-" and an empty argument are not options; they go among the file names.
    return argument.size() > 1 && argument.startsWith('-');
}

// "  -h, --help" or "  -style NAME", padded to the column of the texts.
void printOptionLine(const char *names, const char *help)
{
    // The names are padded to 20 characters but not cut: longer ones push their help text to the
    // right.
    std::printf("  %-20s %s\n", names, help);
}

void printOptions(CommandOption::Owner owner)
{
    for (const CommandOption &option : commandOptions) {
        if (option.owner != owner)
            continue;
        QByteArray names = option.shortName ? QByteArray(option.shortName) + ", " : QByteArray();
        names += option.name;
        if (option.value)
            names += QByteArray(" ") + option.value;
        printOptionLine(names.constData(), option.help);
    }
}

} // namespace

// What an option asks for alone, when it is the first that does: an option
// nobody knows, or one whose value is missing, is a mistake.
std::optional<CommandLine::FirstAnswer> CommandLine::answerTo(QByteArrayView argument, const CommandOption *known,
                                                              bool valueFollows)
{
    // This test comes first because the ones below read through the pointer.
    if (!known)
        return FirstAnswer{Answer::UnknownOption, argument.toByteArray()};
    if (known->value && !valueFollows)
        return FirstAnswer{Answer::MissingValue, argument.toByteArray()};
    if (qstrcmp(known->name, "--help") == 0)
        return FirstAnswer{Answer::Help, {}};
    if (qstrcmp(known->name, "--version") == 0)
        return FirstAnswer{Answer::Version, {}};
    return std::nullopt;
}

CommandLine::CommandLine(int argc, char **argv)
{
    int at = 0;
    // For "bioedit -style Fusion a -- -b" this stops at 4, with four arguments kept. Index 0 is
    // kept whatever it says, as it is the program's name.
    for (; at < argc && !(at > 0 && qstrcmp(argv[at], endOfOptions) == 0); ++at)
        toolkit.push_back(argv[at]);
    toolkitCount = int(toolkit.size());
    // Added after the count is taken, so the array ends in a null pointer as argv does, without
    // counting it.
    toolkit.push_back(nullptr);

    for (int option = 1; option < toolkitCount; ++option) {
        const QByteArrayView argument(toolkit[size_t(option)]);
        if (!isOption(argument)) {
            names.append(argument.toByteArray());
            continue;
        }
        const CommandOption *known = optionNamed(argument);
        // Later options cannot replace the first answer, but the loop goes on.
        if (!first)
            first = answerTo(argument, known, option + 1 < toolkitCount);
        if (known && known->owner == CommandOption::Toolkit)
            toolkitOptionsGiven.append(known->name);
        // Steps over the value even when it starts with "-": in "-style --help", "--help" is the
        // style. With the value missing, this ends the loop.
        if (known && known->value)
            ++option;
    }
    // Steps past "--" itself; a second "--" is a file's name. Without one, the index is already at
    // argc and nothing is read.
    for (++at; at < argc; ++at)
        names.append(QByteArray(argv[at]));
}

QByteArray CommandLine::programName() const
{
    // "/usr/bin/bioedit" gives "bioedit"; without a slash, lastIndexOf gives -1 and the whole text
    // stays.
    const QByteArray program = toolkitCount > 0 ? QByteArray(toolkit[0]) : QByteArray("bioedit");
    return program.mid(program.lastIndexOf('/') + 1);
}

// The toolkit aborts when it finds no display, with a page of its own; a
// shell without any is told so plainly. Where a display or a platform is
// named, the toolkit is left to open it.
bool CommandLine::lacksDisplay() const
{
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(name))
            return false;
    return !toolkitOptionsGiven.contains("-display") && !toolkitOptionsGiven.contains("-platform");
}

std::optional<int> CommandLine::answerAlone(const ProgramFacts &facts) const
{
    // An answer already found goes ahead of the display test, so --help works without a display.
    if (!first && lacksDisplay()) {
        std::fprintf(stderr, "%s: no display to open: DISPLAY and WAYLAND_DISPLAY are not set\n",
                     programName().constData());
        return 1;
    }
    if (!first)
        return std::nullopt;
    switch (first->answer) {
    case Answer::Help:
        printHelp(facts);
        return 0;
    case Answer::Version:
        std::printf("bioedit (Valdrenn Bio Editor) %s\n%s\n", facts.version, facts.copyright);
        std::printf("License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
                    "This is free software: you are free to change and redistribute it.\n"
                    "There is NO WARRANTY, to the extent permitted by law.\n");
        return 0;
    case Answer::UnknownOption:
        printMistake("%s: unknown option '%s'\n");
        return 2;
    case Answer::MissingValue:
        printMistake("%s: option '%s' requires an argument\n");
        return 2;
    }
    return std::nullopt;
}

void CommandLine::printHelp(const ProgramFacts &facts) const
{
    std::printf("Usage: %s [OPTION]... [FILE]... [-- FILE...]\n"
                "Valdrenn Bio Editor: opens each FILE in a window of its own, the last one\n"
                "in front.\n"
                "\nOptions:\n",
                programName().constData());
    printOptions(CommandOption::Program);
    printOptionLine(endOfOptions, "take every argument after it as a FILE, also one");
    printOptionLine("", "that starts with \"-\"");
    std::printf("\nOptions that the toolkit (Qt) takes:\n");
    printOptions(CommandOption::Toolkit);
    std::printf("\nExit status is 0 when the editor ends, 1 without a display, and 2 for a mistake\n"
                "in the options.\n"
                "\nReport bugs to: <%s>\n",
                facts.bugAddress);
}

void CommandLine::printMistake(const char *format) const
{
    const QByteArray program = programName();
    // Needs a stored answer, and a format with two %s: the program, then the option as typed.
    std::fprintf(stderr, format, program.constData(), first->option.constData());
    std::fprintf(stderr, "Try '%s --help' for more information.\n", program.constData());
}

QStringList CommandLine::files() const
{
    QStringList files;
    // The names stay bytes until the last step, which makes the QString.
    for (const QByteArray &name : std::as_const(names))
        files.append(pathFromBytes(withoutDots(absolutePath(name))));
    return files;
}
