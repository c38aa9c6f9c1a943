#include "commandline.h"

#include "pathbytes.h"
#include "pathresolve.h"

#include <cstdio>

namespace {

const char helpText[] =
    "Usage: %s [options] [FILE...] [-- FILE...]\n"
    "Valdrenn Bio Editor: opens each FILE in a window of its own.\n"
    "\n"
    "Options:\n"
    "  -h, --help     Displays help on commandline options.\n"
    "  -v, --version  Displays version information.\n"
    "  --             Takes every argument after it as a FILE, also one that\n"
    "                 starts with \"-\".\n"
    "\n"
    "Arguments:\n"
    "  FILE           A file to open.\n"
    "\n"
    "The toolkit's own options, such as -style NAME and -reverse, go before --.\n";

bool isOption(const QByteArray &argument)
{
    return argument.size() > 1 && argument.startsWith('-');
}

} // namespace

CommandLine::CommandLine(int argc, char **argv)
{
    int at = 0;
    for (; at < argc && !(at > 0 && qstrcmp(argv[at], "--") == 0); ++at)
        toolkit.push_back(argv[at]);
    toolkitCount = int(toolkit.size());
    toolkit.push_back(nullptr);
    for (++at; at < argc; ++at)
        afterDashes.append(QByteArray(argv[at]));
}

QByteArray CommandLine::programName() const
{
    const QByteArray program = toolkitCount > 0 ? QByteArray(toolkit[0]) : QByteArray("bioedit");
    return program.mid(program.lastIndexOf('/') + 1);
}

std::optional<int> CommandLine::answerAlone(const char *version) const
{
    for (int at = 1; at < toolkitCount; ++at) {
        const QByteArrayView argument(toolkit[size_t(at)]);
        if (argument == "-h" || argument == "--help" || argument == "--help-all") {
            std::printf(helpText, programName().constData());
            return 0;
        }
        if (argument == "-v" || argument == "--version") {
            std::printf("%s %s\n", programName().constData(), version);
            return 0;
        }
    }
    return std::nullopt;
}

std::optional<QStringList> CommandLine::files() const
{
    QByteArrayList names;
    for (int at = 1; at < toolkitCount; ++at) {
        const QByteArray argument(toolkit[size_t(at)]);
        if (isOption(argument)) {
            std::fprintf(stderr, "%s: Unknown option '%s'.\n", programName().constData(), argument.constData());
            return std::nullopt;
        }
        names.append(argument);
    }
    names += afterDashes;
    QStringList files;
    for (const QByteArray &name : std::as_const(names))
        files.append(PathFromBytes(WithoutDots(AbsolutePath(name))));
    return files;
}
