// The library index file, read against a library of the size the first byte says.
#include "FuzzKit.h"
#include "engine/LibraryIndex.h"

using namespace velmora;

namespace {

LibraryTables& Tables() {
    // The seed writer and each input share this one object, so entries filled by an earlier input
    // are still there for the next.
    static LibraryTables tables; // large: allocated once
    return tables;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const QString seeds = fuzz::SeedFolder();
    if (seeds.isEmpty()) return 0;
    for (int count : {1, 3, 12}) {
        LibraryTables& t = Tables();
        t.libraryCount = count;
        for (int i = 1; i <= count; ++i) {
            // The tables are filled from index 1. For count = 3 the order is 3, 2, 1 and the
            // sorted brightness 8500, 17000, 25500, ascending.
            t.brightnessOrder[i] = count + 1 - i;
            t.sortedBrightness[i] = 25500 * i / count;
            Signature& sig = t.pictures[i].signature;
            for (int k = 0; k < SignatureBlocks; ++k) {
                sig.red[k] = (i * 37 + k * 11) % 256;
                sig.green[k] = (i * 5 + k * 90) % 256;
                sig.blue[k] = (i * 71 + k) % 256;
            }
        }
        // The size byte the harness takes off again. The counts are below 40, so its remainder
        // gives back the same count.
        QByteArray bytes(1, char(count));
        fuzz::WriteSeed(seeds, QStringLiteral("index%1.dat").arg(count), bytes + FormatLibraryIndex(t));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    LibraryTables& t = Tables();
    // Keeps the size within 0 to 39: a byte of 40 gives 0, 255 gives 15.
    t.libraryCount = data[0] % 40; // 0 included: an empty library
    const QByteArray text(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QString error;
    (void)ParseLibraryIndex(text, t, &error);
    // The file leaves out the size byte too, and is loaded into the tables as the parse above left
    // them.
    const QString path = fuzz::WriteInput(data + 1, size - 1, "dat");
    (void)LoadLibraryIndex(path, t, &error);
    return 0;
}
