/*
 * Creates a throwaway key pair in a temporary folder, signs data by running minisign on numbered
 * files there, and builds the trusted comment and the update page as plain text. Any failure ends
 * the test program through qFatal, so callers get a usable key and signature or nothing.
 */
#pragma once
// A maker's key pair made by the minisign program, releases signed as makers sign them, and update
// pages written as the maker writes them.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

struct TestMaker {
    QTemporaryDir dir;
    QString publicKey; // the RW... line of the .pub file

    TestMaker() {
        run({"-G", "-W", "-p", dir.filePath("key.pub"), "-s", dir.filePath("key.sec")});
        QFile pub(dir.filePath("key.pub"));
        if (!pub.open(QIODevice::ReadOnly)) qFatal("minisign wrote no public key");
        // The key is the last line, below a comment line; trimming first keeps the final newline
        // from making that last line empty.
        publicKey = QString::fromLatin1(pub.readAll().trimmed().split('\n').last());
    }

    // The .minisig of data with this trusted comment; legacy: minisign's old form, not prehashed.
    QByteArray sign(const QByteArray& data, const QByteArray& comment, bool legacy = false) const {
        // A new number for each call keeps an earlier signature from being read as this one's.
        const QString file = dir.filePath(QStringLiteral("signed-%1").arg(++signedCount_));
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size())
            qFatal("cannot write %s", qPrintable(file));
        // Closing flushes the data to disk before minisign reads it.
        f.close();
        QStringList args{"-S", "-s", dir.filePath("key.sec"), "-m", file, "-t", QString::fromUtf8(comment)};
        if (legacy) args << "-l";
        run(args);
        QFile sig(file + ".minisig");
        if (!sig.open(QIODevice::ReadOnly)) qFatal("minisign wrote no signature");
        return sig.readAll();
    }

    static QByteArray release(const QByteArray& version, const QByteArray& file, const QByteArray& run = {}) {
        // A null run leaves the field out, while an empty but non-null one still writes " run=".
        return "product=Velmora version=" + version + " file=" + file + (run.isNull() ? "" : " run=" + run);
    }

private:
    static void run(const QStringList& args) {
        QProcess minisign;
        minisign.start(QStringLiteral("minisign"), args);
        // With its input closed, minisign meets end of file at a prompt instead of waiting for an
        // answer.
        minisign.closeWriteChannel();
        if (!minisign.waitForFinished(30000) || minisign.exitCode() != 0)
            qFatal("minisign %s failed: %s", qPrintable(args.join(' ')),
                   minisign.readAllStandardError().constData());
    }
    mutable int signedCount_ = 0;
};

// Values are pasted in unescaped, so a caller passes them already fit for an HTML attribute.
inline QByteArray UpdatePage(const QByteArray& version, const QByteArray& download = "/files/Velmora.zip",
                             const QByteArray& extra = {}) {
    return "<html><head><title>Velmora</title>\n"
           "<meta name=\"mxProduct\" content=\"Velmora\">\n"
           "<meta name=\"mxClientSideName\" content=\"Velmora-" +
           version +
           ".zip\">\n"
           "<meta name=\"mxVersion\" content=\"" +
           version +
           "\">\n"
           "<meta name=\"mxDownload\" content=\"" +
           download +
           "\">\n"
           "<meta name=\"mxRunParameters\" content=\"--install &quot;quiet mode&quot;\">\n" +
           extra + "</head><body>Update</body></html>\n";
}
