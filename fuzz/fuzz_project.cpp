// Project files: any file the operator opens from the Projects menu.
#include "FuzzKit.h"
#include "config/AppSettings.h"
#include "config/IniFile.h"
#include "config/ProjectFile.h"

using namespace velmora;

// With a seed folder, writes the default settings twice: as a whole project and as one cut to its
// first 300 bytes, so the reader starts from both complete and broken text.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const QString seeds = fuzz::SeedFolder();
    if (seeds.isEmpty()) return 0;
    IniFile ini;
    WriteAppSettings(AppSettings{}, ini);
    fuzz::WriteSeed(seeds, QStringLiteral("project.mpr"), ini.toText().toUtf8());
    fuzz::WriteSeed(seeds, QStringLiteral("cut.mpr"), ini.toText().toUtf8().left(300));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The input goes through a file because the reader takes a path, not bytes.
    const QString path = fuzz::WriteInput(data, size, "mpr");
    const ProjectRead read = ReadProjectFile(path, AppSettings{});
    for (const ProjectFolder& f : read.folders)
        (void)ProjectFileName(f.path);
    (void)CheckProjectName(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
