// The INI reader and the settings and selections read from it.
#include "FuzzKit.h"
#include "config/AppSettings.h"
#include "config/IniFile.h"

using namespace velmora;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const QString seeds = fuzz::SeedFolder();
    if (seeds.isEmpty()) return 0;
    IniFile ini = IniFile::fromText(QString());
    WriteAppSettings(AppSettings{}, ini);
    // This seed is saved and read back instead of taken from toText(), so it holds the bytes that
    // save() puts on disk. A failed save or open aborts the run.
    const QString path = fuzz::InputFile("ini");
    if (!ini.save(path)) std::abort();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) std::abort();
    fuzz::WriteSeed(seeds, QStringLiteral("settings.ini"), f.readAll());
    fuzz::WriteSeed(seeds, QStringLiteral("small.ini"),
                    "[Settings]\r\nSourceView=1\r\nLanguage=Deutsch\r\n[Scenario]\r\nSources=0120\r\n"
                    "Commercials=101\r\n[Timers]\r\nVideo=60\r\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString path = fuzz::WriteInput(data, size, "ini");
    QString error;
    const IniFile ini = IniFile::load(path, &error);
    const AppSettings settings = ReadAppSettings(ini, AppSettings{});
    // The two counts come out as 0/0, 3/1 and 40/20, since the half is rounded down, so one pair
    // of selections meets none, few and many entries.
    for (int count : {0, 3, 40})
        (void)RestoreSelection(settings.scenario.sources, settings.scenario.commercials, count, count / 2);
    // Each value found in these sections is tried as a colour, whatever its key is for, so plain
    // numbers and names reach the colour parser too.
    for (const char* section : {"Settings", "Colours", "Scenario", "Camera"})
        for (const QString& key : ini.keys(QLatin1String(section)))
            (void)ColourFromText(ini.readString(QLatin1String(section), key));
    // Saving keeps every line the program does not own; the rewrite must cope with any of them.
    IniFile rewritten = ini;
    WriteAppSettings(settings, rewritten);
    (void)IniFile::fromText(rewritten.toText());
    return 0;
}
