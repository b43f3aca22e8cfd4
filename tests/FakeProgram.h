#pragma once
// Stand-ins for outside programs (ffmpeg) on a search path of the test's own.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>

namespace velmora::testing {

inline void WriteScript(const QString& path, const QByteArray& body) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body);
    f.close();
    QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
}

// PATH for the scope, restored even when a check ends the test early.
struct PathOverride {
    QByteArray saved = qgetenv("PATH");
    explicit PathOverride(const QString& path) { qputenv("PATH", path.toLocal8Bit()); }
    ~PathOverride() { qputenv("PATH", saved); }
};

} // namespace velmora::testing
