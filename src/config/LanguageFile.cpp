/*
 * Fills a table of numbered texts, named captions and messages from a language file, and builds
 * the combo box lists from that table. A language name is resolved to a path by FindLanguageFile,
 * ReadLanguageFile loads that path through IniFile, and the item functions then pick texts by
 * number. Padding must run once, after the numbered texts are set, because each run adds more
 * blanks. List order and length matter, since settings store item indexes.
 */
#include "LanguageFile.h"

#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace velmora {

namespace {

// The getters return references, so the fallback needs a static string; a temporary would dangle.
const QString& emptyText() {
    static const QString empty;
    return empty;
}

// Texts shown in captions that sit flush against a check box, tab edge or panel border.
constexpr int OneBlankBefore[] = {3,   5,   7,   16,  17,  19,  20,  27,  30,  31,  32,
                                  75,  76,  77,  78,  79,  81,  90,  105, 108, 111, 113,
                                  118, 119, 122, 123, 125, 133, 134, 139, 192, 196, 223};
constexpr int TwoBlanksAround[] = {4, 10, 91, 92, 94, 95, 96, 97, 98, 99, 242, 319, 323, 328, 329, 330, 331};

// Empty texts are padded as well, so a table that went through here no longer counts as isEmpty.
// None of the listed numbers lies in 250..274; setText would copy the padded form of such a text
// into the update table.
void pad(InterfaceTexts& texts) {
    for (int n : OneBlankBefore)
        texts.setText(n, u' ' + texts.text(n));
    for (int n : TwoBlanksAround)
        texts.setText(n, QStringLiteral("  ") + texts.text(n) + QStringLiteral("  "));
}

// Both ends are included. A missing text still adds an empty item, which keeps the later items at
// their indexes.
QStringList range(const InterfaceTexts& texts, int first, int last) {
    QStringList items;
    for (int n = first; n <= last; ++n)
        items << texts.text(n);
    return items;
}

} // namespace

const QString& InterfaceTexts::text(int n) const {
    return (n >= 1 && n <= Count) ? texts_[size_t(n - 1)] : emptyText();
}

const QString& InterfaceTexts::updateText(int k) const {
    return (k >= 0 && k < UpdateTextCount) ? updateTexts_[size_t(k)] : emptyText();
}

bool InterfaceTexts::isEmpty() const {
    return std::all_of(texts_.begin(), texts_.end(), [](const QString& s) { return s.isEmpty(); });
}

void InterfaceTexts::setText(int n, const QString& value) {
    if (n < 1 || n > Count) return;
    texts_[size_t(n - 1)] = value;
    // Text 250 maps to slot 0 and text 274 to slot 24; others fall outside and change the main
    // table only.
    const int k = n - FirstUpdateText;
    if (k >= 0 && k < UpdateTextCount) updateTexts_[size_t(k)] = value;
}

QString InterfaceTexts::caption(const QString& controlName) const {
    return captions_.value(controlName.toLower());
}

void InterfaceTexts::setCaption(const QString& controlName, const QString& value) {
    if (controlName.isEmpty()) return;
    if (value.isEmpty())
        captions_.remove(controlName.toLower());
    else
        captions_.insert(controlName.toLower(), value);
}

QString InterfaceTexts::message(const QString& key, const QString& english) const {
    return messages_.value(key.toLower(), english);
}

// Removing the entry on an empty value lets message fall back to its English text instead of
// showing nothing.
void InterfaceTexts::setMessage(const QString& key, const QString& value) {
    if (key.isEmpty()) return;
    if (value.isEmpty())
        messages_.remove(key.toLower());
    else
        messages_.insert(key.toLower(), value);
}

std::optional<InterfaceTexts> ReadLanguageFile(const QString& path, QString* error) {
    auto refuse = [&](const QString& why) -> std::optional<InterfaceTexts> {
        if (error) *error = why;
        return std::nullopt;
    };
    // IniFile reads an unreadable file as empty; that must not pass for a language of blank texts.
    QFile probe(path);
    if (!QFileInfo(path).isFile() || !probe.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("%1 was not found").arg(QDir::toNativeSeparators(path)));
    probe.close();

    QString tooLarge;
    const IniFile ini = IniFile::load(path, &tooLarge);
    // This message is the only sign of an oversized file, since load returns an empty IniFile for
    // it.
    if (!tooLarge.isEmpty()) return refuse(tooLarge);
    InterfaceTexts texts;
    const QString section = QStringLiteral("Interface");
    bool anyText = false;
    for (int n = 1; n <= InterfaceTexts::Count; ++n) {
        const QString key = QString::number(n);
        // Counts keys, not contents: a single numbered key with a blank value is enough for the
        // file to be accepted.
        anyText = anyText || ini.hasKey(section, key);
        texts.setText(n, ini.readString(section, key));
    }
    if (!anyText)
        return refuse(QStringLiteral("%1 holds no interface texts").arg(QDir::toNativeSeparators(path)));
    // Values arrive trimmed unless the file quotes them, so the blanks are added here. Captions
    // and messages are read afterwards and stay unpadded.
    pad(texts);
    const QString captions = QStringLiteral("Captions");
    for (const QString& name : ini.keys(captions))
        texts.setCaption(name, ini.readString(captions, name));
    const QString messages = QStringLiteral("Messages");
    for (const QString& name : ini.keys(messages))
        texts.setMessage(name, ini.readString(messages, name));
    return texts;
}

QStringList ListLanguageNames(const QString& folder) {
    const QDir dir(folder);
    // QDir matches name filters without regard to case unless told otherwise, so "X.LAN" is listed
    // too.
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.lan")}, QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    QStringList names;
    // completeBaseName cuts at the last dot, so "a.b.lan" gives "a.b" and FindLanguageFile can
    // rebuild the file name from it.
    for (const QFileInfo& file : files)
        names << file.completeBaseName();
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

QString FindLanguageFile(const QString& folder, const QString& name) {
    // A separator in the name could lead out of the folder, so such names are refused before a
    // path is built.
    if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\') || name == u".." || name == u".")
        return {};
    const QString wanted = name + QStringLiteral(".lan");
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(wanted)).isFile()) return dir.filePath(wanted);
    // Sorting makes the choice repeatable when several files differ from the wanted name in case
    // only.
    const QStringList files =
        dir.entryList({QStringLiteral("*.lan")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& file : files)
        if (file.compare(wanted, Qt::CaseInsensitive) == 0) return dir.filePath(file);
    return {};
}

QString LanguageMenuCaption(int number, const QString& name) {
    return QString::number(number) + QStringLiteral(".  ") + name;
}

QStringList EngineItems(const InterfaceTexts& texts) {
    return range(texts, 175, 178);
}

// Text 245 lies apart from the run 180..187 and comes last, giving nine items for the mask range
// 0..8.
QStringList MaskItems(const InterfaceTexts& texts) {
    return range(texts, 180, 187) << texts.text(245);
}

QStringList FlyItems(const InterfaceTexts& texts) {
    return range(texts, 188, 191);
}

// The path is the outer loop, so an item's index is 2 + (path - 213) * 10 + (movement - 201).
// Movement 203 with path 214 is item 14, and text 219 closes the list at index 62.
QStringList DynamicItems(const InterfaceTexts& texts) {
    QStringList items = range(texts, 211, 212);
    for (int path = 213; path <= 218; ++path)
        for (int movement = 201; movement <= 210; ++movement)
            items << texts.text(movement) + QStringLiteral(" - ") + texts.text(path);
    items << texts.text(219);
    return items;
}

// Each list's length has to agree with its entry in ranges::sceneBoxes: box 6 has three items for
// 0..2, and box 3 shares the four engine items for 0..3.
QStringList SceneItems(const InterfaceTexts& texts, int box) {
    switch (box) {
    case 1:
        return range(texts, 300, 301);
    case 2:
        return range(texts, 302, 303);
    case 3:
        return EngineItems(texts);
    case 4:
        return range(texts, 304, 305);
    case 5:
        return range(texts, 306, 307);
    case 6:
        return range(texts, 308, 310);
    default:
        return {};
    }
}

} // namespace velmora
