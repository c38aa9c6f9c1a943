// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayList>
#include <QStringList>

#include <optional>
#include <vector>

struct CommandOption;

// What --version and --help tell of the program.
struct ProgramFacts
{
    const char *version;
    const char *copyright; // "Copyright (C) YEAR HOLDER"
    const char *bugAddress;
};

// The command line, "bioedit [OPTION...] [FILE...] [-- FILE...]", read from
// its bytes, so that every file's name is held exactly. It is read whole
// before the toolkit starts: --help, --version and an option that is not
// known are answered without a display. The toolkit takes its own options
// (commandoptions.h) from the arguments before "--"; after it, every
// argument is a file's name.
class CommandLine
{
public:
    CommandLine(int argc, char **argv);

    // For --help, --version or a mistake in the options, whichever comes
    // first: prints its text, as GNU programs do, and gives the exit status
    // (2 for a mistake). Otherwise, when there is no display to open, says
    // so and gives 1. None when the program is to run.
    std::optional<int> answerAlone(const ProgramFacts &facts) const;

    // The arguments that the toolkit may take its options from; it takes
    // them out.
    int &toolkitArgumentCount() { return toolkitCount; }
    char **toolkitArguments() { return toolkit.data(); }

    // The files to open, in order, each as a full path against the working
    // folder (resolvedPath).
    QStringList files() const;

private:
    enum class Answer { Help, Version, UnknownOption, MissingValue };
    struct FirstAnswer
    {
        Answer answer;
        QByteArray option;
    };

    static std::optional<FirstAnswer> answerTo(QByteArrayView argument, const CommandOption *known,
                                               bool valueFollows);
    bool lacksDisplay() const;
    QByteArray programName() const;
    void printHelp(const ProgramFacts &facts) const;
    void printMistake(const char *format) const;

    // The program, the arguments before "--", and a null pointer.
    std::vector<char *> toolkit;
    int toolkitCount = 0;
    QByteArrayList names;
    QByteArrayList toolkitOptionsGiven;
    std::optional<FirstAnswer> first;
};
