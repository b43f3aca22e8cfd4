/*
 * Stores the analysed library as fixed-width text and reads it back: the brightness order, the
 * 256-entry brightness index, then the colour signatures. The text carries neither file names nor
 * a picture count, so libraryCount must be set before loading, and the text is checked against it.
 * Parsing works on local tables and copies them over only after the last line has passed, so a
 * rejected file leaves the library as it was.
 */
#include "LibraryIndex.h"

#include "platform/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>
#include <vector>

namespace velmora {

namespace {

// Pads to five characters, so 42 becomes three blanks and "42". A value above 99999 would take a
// sixth and shift the fields after it.
void appendField(QByteArray& out, int v) {
    char buf[16];
    const int len = std::snprintf(buf, sizeof buf, "%5d", v);
    out.append(buf, len);
}

// Characters [start, start + 5) of a line: optional blanks, then at least one digit, nothing else.
bool readField(const QByteArray& line, int start, int* value) {
    if (line.size() < start + 5) return false;
    int i = start;
    const int end = start + 5;
    while (i < end && line[i] == ' ')
        ++i;
    // Five blanks are not a zero.
    if (i == end) return false;
    int v = 0;
    for (; i < end; ++i) {
        const char c = line[i];
        // This refuses a minus sign too, so parsed values are never negative and the parser can
        // often test the upper bound alone. Five digits also cannot overflow an int.
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

} // namespace

QString LibraryIndexPath(const QString& dataFolder) {
    return QDir(dataFolder).filePath(QStringLiteral("Settings/library.dat"));
}

QByteArray FormatLibraryIndex(const LibraryTables& library) {
    const int n = library.libraryCount;
    QByteArray out;
    // The longest row has three fields and a line end, 3 * 5 + 2 = 17 bytes; shorter rows leave
    // some of this unused.
    out.reserve((10 * n + 256) * 17);
    for (int p = 1; p <= n; ++p) {
        appendField(out, library.sortedBrightness[p]);
        appendField(out, library.brightnessOrder[p]);
        out.append("\r\n");
    }
    for (int level = 0; level < 256; ++level) {
        appendField(out, library.brightnessIndex[level]);
        out.append("\r\n");
    }
    for (int k = 1; k <= n; ++k) {
        const Signature& s = library.pictures[k].signature;
        for (int m = 0; m < SignatureBlocks; ++m) {
            appendField(out, s.red[m]);
            appendField(out, s.green[m]);
            appendField(out, s.blue[m]);
            out.append("\r\n");
        }
    }
    return out;
}

bool ParseLibraryIndex(const QByteArray& text, LibraryTables& library, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const int n = library.libraryCount;
    if (n < 1 || n > MaxPictures) return fail(QStringLiteral("no library of %1 pictures to match").arg(n));

    QList<QByteArray> lines = text.split('\n');
    // The line end after the last row makes split() return one empty piece more. Only that one is
    // dropped; further blank lines count as surplus.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    // One order line and nine signature lines per picture plus 256 index lines: 2 pictures need
    // 276. The 10 assumes SignatureBlocks is 9, so both have to change together, here and in the
    // reserve above.
    const qsizetype expected = qsizetype(10) * n + 256;
    if (lines.size() != expected)
        return fail(QStringLiteral("%1 lines instead of %2").arg(lines.size()).arg(expected));
    // Accepts plain line feeds as well as the written line ends.
    for (QByteArray& line : lines)
        if (line.endsWith('\r')) line.chop(1);

    // Pictures and positions count from 1; entry 0 stays unused.
    std::vector<int> sorted(n + 1, 0), order(n + 1, 0), seen(n + 1, 0);
    std::array<int, 256> index{};
    std::vector<Signature> signatures(n + 1);
    auto bad = [&](qsizetype line, const char* what) {
        return fail(QStringLiteral("line %1: %2").arg(line + 1).arg(QLatin1String(what)));
    };
    qsizetype li = 0;
    for (int p = 1; p <= n; ++p, ++li) {
        if (!readField(lines[li], 0, &sorted[p]) || !readField(lines[li], 5, &order[p]))
            return bad(li, "not a number");
        if (sorted[p] > 25500) return bad(li, "brightness above 25500");
        if (p > 1 && sorted[p] < sorted[p - 1]) return bad(li, "brightness out of order");
        // Has to precede the next test, which uses the picture number as an index into seen.
        if (order[p] < 1 || order[p] > n) return bad(li, "picture outside the library");
        // With n entries, all within 1..n and none repeated, the order holds each picture exactly
        // once. For 3 pictures, the order 2, 3, 2 fails on its third line.
        if (seen[order[p]]++) return bad(li, "picture listed twice");
    }
    for (int level = 0; level < 256; ++level, ++li) {
        if (!readField(lines[li], 0, &index[level])) return bad(li, "not a number");
        // Zero is accepted here, unlike in the picture order.
        if (index[level] > n) return bad(li, "position outside the library");
    }
    for (int k = 1; k <= n; ++k) {
        for (int m = 0; m < SignatureBlocks; ++m, ++li) {
            Signature& s = signatures[k];
            if (!readField(lines[li], 0, &s.red[m]) || !readField(lines[li], 5, &s.green[m]) ||
                !readField(lines[li], 10, &s.blue[m]))
                return bad(li, "not a number");
            if (s.red[m] > 255 || s.green[m] > 255 || s.blue[m] > 255) return bad(li, "colour above 255");
        }
    }

    // Nothing can fail from here on. Of each picture only the signature is replaced; its other
    // fields stay.
    for (int p = 1; p <= n; ++p) {
        library.sortedBrightness[p] = sorted[p];
        library.brightnessOrder[p] = order[p];
    }
    library.brightnessIndex = index;
    for (int k = 1; k <= n; ++k)
        library.pictures[k].signature = signatures[k];
    return true;
}

// A file that exists but cannot be opened counts as Malformed, which AnalyseLibrary answers by
// deleting and rebuilding it. So does any existing file while libraryCount is still 0.
IndexLoad LoadLibraryIndex(const QString& path, LibraryTables& library, QString* error) {
    QFile file(path);
    if (!file.exists()) return IndexLoad::Missing;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return IndexLoad::Malformed;
    }
    // Far above the largest valid file (5000 pictures: about 0.8 MB).
    if (file.size() > 16 * 1024 * 1024) {
        if (error) *error = QStringLiteral("file too large");
        return IndexLoad::Malformed;
    }
    return ParseLibraryIndex(file.readAll(), library, error) ? IndexLoad::Loaded : IndexLoad::Malformed;
}

void SaveLibraryIndex(const QString& path, const LibraryTables& library) {
    // Creates the folder on the first save. Its result is not looked at; a folder that could not
    // be made shows up as a failed write, which throws.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QString error;
    if (!WriteFileSafely(path, FormatLibraryIndex(library), &error))
        throw std::runtime_error(error.toStdString());
}

} // namespace velmora
