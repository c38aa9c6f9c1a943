#pragma once

#include <QByteArrayList>
#include <QStringList>

#include <optional>
#include <vector>

// The command line, "bioedit [OPTION...] [FILE...] [-- FILE...]", read from
// its bytes, so that every file's name is held exactly. --help and
// --version are answered before the toolkit starts and need no display. The
// toolkit takes its own options (-style NAME, -reverse) from the arguments
// before "--"; after it, every argument is a file's name.
class CommandLine
{
public:
    CommandLine(int argc, char **argv);

    // For --help or --version: prints its text and gives the exit status;
    // none when the program is to run.
    std::optional<int> answerAlone(const char *version) const;

    // The arguments that the toolkit may take its options from; it takes
    // them out.
    int &toolkitArgumentCount() { return toolkitCount; }
    char **toolkitArguments() { return toolkit.data(); }

    // Once the toolkit has taken its options: the files to open, in order,
    // each as a full path against the working folder (ResolvedPath); none
    // after printing the error of an option that is not known.
    std::optional<QStringList> files() const;

private:
    QByteArray programName() const;

    // The program, the arguments before "--", and a null pointer.
    std::vector<char *> toolkit;
    int toolkitCount = 0;
    QByteArrayList afterDashes;
};
