// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QCoreApplication;

// Shows the program's texts and the toolkit's own (dialogs, buttons) in the
// language of the user's locale where there is a translation, in English
// otherwise. The program's catalogues are looked for in "translations"
// beside the program, then in share/bioedit/translations beside its bin
// folder, as installed; the toolkit's where the toolkit keeps them.
void installTranslations(QCoreApplication &application);
