/*
 * Answers no for every line length and sets nothing up.
 */
#include "longlines.h"

bool needsLongLineLayout(long long)
{
    return false;
}

void useLayoutFor(QsciScintilla *, long long)
{
}
