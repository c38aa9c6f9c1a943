# SPDX-License-Identifier: GPL-3.0-or-later
# The program's own code converts between bytes and text only where it says
# how, and so do the benchmarks and the tests.
set(BIOEDIT_STRING_SAFETY QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY
    QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
