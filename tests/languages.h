// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program's catalogue and the toolkit's for a language, installed while
// an InstalledLanguage lives, as the program installs them at its start.

#include "steps.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <QtTest>

#include <memory>
#include <vector>

class InstalledLanguage
{
public:
    InstalledLanguage() = default;
    InstalledLanguage(const InstalledLanguage &) = delete;
    InstalledLanguage &operator=(const InstalledLanguage &) = delete;
    ~InstalledLanguage()
    {
        for (const std::unique_ptr<QTranslator> &translator : translators)
            QCoreApplication::removeTranslator(translator.get());
    }

    // A language such as "de"; none for English, which no catalogue holds.
    [[nodiscard]] bool install(const QString &language)
    {
        if (language.isEmpty())
            return true;
        const std::pair<QString, QString> catalogues[] = {
            {QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)},
            {QStringLiteral("bioedit_") + language, QStringLiteral(BIOEDIT_TRANSLATIONS)}};
        for (const auto &[name, folder] : catalogues) {
            auto translator = std::make_unique<QTranslator>();
            if (!translator->load(name, folder))
                return FAIL_STEP(qPrintable(QStringLiteral("no catalogue %1 in %2").arg(name, folder)));
            QCoreApplication::installTranslator(translator.get());
            translators.push_back(std::move(translator));
        }
        return true;
    }

private:
    std::vector<std::unique_ptr<QTranslator>> translators;
};
