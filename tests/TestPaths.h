#pragma once
// The checkout and the built programs, named by CTest at run time rather than compiled in, so a
// test's object file is the same in every clone and the compiler cache serves it.

#include <QString>
#include <QtGlobal>

inline QString checkoutPath(const QString& relative) {
    return qEnvironmentVariable("VELMORA_SOURCE_DIR") + relative;
}

inline QString programPath(const QString& name) {
    return qEnvironmentVariable("VELMORA_BIN_DIR") + QLatin1Char('/') + name;
}
