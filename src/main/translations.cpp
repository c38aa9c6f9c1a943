// SPDX-License-Identifier: GPL-3.0-or-later
#include "translations.h"

#include "mainlog.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <functional>

namespace {

// Loads one translator for the toolkit and then one for the program, through a shared helper that
// takes the loading step as a function and keeps or drops the translator by its result. The
// program's comes second so that its texts win where both translate the same one.
QStringList programCatalogueFolders()
{
    const QDir program(QCoreApplication::applicationDirPath());
    return {program.filePath(QStringLiteral("translations")),
            program.filePath(QStringLiteral("../share/bioedit/translations"))};
}

// Installed last, a translator is asked first; one that has no catalogue is
// not installed.
void install(QCoreApplication &application, const std::function<bool(QTranslator &)> &load, const char *what)
{
    auto *translator = new QTranslator(&application);
    if (load(*translator)) {
        qCInfo(mainLog) << "texts of" << what << "from" << translator->filePath();
        application.installTranslator(translator);
    } else {
        qCInfo(mainLog) << "no texts of" << what << "for" << QLocale().uiLanguages();
        // The application, as parent, would otherwise hold the empty translator until it ends.
        delete translator;
    }
}

} // namespace

void installTranslations(QCoreApplication &application)
{
    const QLocale locale;
    install(
        application,
        [&](QTranslator &translator) {
            // Qt goes from the specific name to the general: for de_AT, qtbase_de_AT before
            // qtbase_de.
            return translator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                                   QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        },
        "the toolkit");
    install(
        application,
        [&](QTranslator &translator) {
            // The first folder with a fitting catalogue ends the search.
            for (const QString &folder : programCatalogueFolders())
                if (translator.load(locale, QStringLiteral("bioedit"), QStringLiteral("_"), folder))
                    return true;
            return false;
        },
        "the program");
}
