// The language file reader and the lists built from its texts.
#include "FuzzKit.h"
#include "config/LanguageFile.h"

#include <QFile>

using namespace velmora;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const QString seeds = fuzz::SeedFolder();
    if (seeds.isEmpty()) return 0;
    // The shipped English file, trimmed to its first lines so each run is quick to mutate.
    QFile english(QStringLiteral(VELMORA_LANGUAGES_DIR "/English.lan"));
    if (!english.open(QIODevice::ReadOnly)) std::abort();
    const QByteArray all = english.readAll();
    fuzz::WriteSeed(seeds, QStringLiteral("english.lan"), all.left(4000));
    fuzz::WriteSeed(seeds, QStringLiteral("small.lan"),
                    "[Captions]\n1=Eins\n2=\"Zwei\"\n[Messages]\nRetrySave=Nochmal\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = fuzz::WriteInput(data, size, "lan");
    QString error;
    const auto texts = ReadLanguageFile(path, &error);
    if (!texts) return 0;
    (void)EngineItems(*texts);
    (void)MaskItems(*texts);
    (void)FlyItems(*texts);
    (void)DynamicItems(*texts);
    for (int box = 1; box <= 6; ++box)
        (void)SceneItems(*texts, box);
    for (int n = 0; n <= InterfaceTexts::Count; ++n)
        (void)texts->text(n);
    (void)texts->message(QStringLiteral("RetrySave"), QStringLiteral("Retry"));
    return 0;
}
