/*
 * Holds INI text as a list of lines plus a hash from section and key to a line's position, so
 * lookups are quick and unowned lines survive a rewrite. Text is decoded, split and classified by
 * parseLine, then indexed; the typed readers fetch a value through rawValue and fall back to the
 * caller's default when it does not parse. The typed writers turn their value into text and end in
 * writeString, the one place that edits lines after loading, and it must keep the hash in step
 * with them. Saving joins the raw lines again.
 */
#include "IniFile.h"

#include "platform/SafeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QStringDecoder>
#include <cmath>
#include <limits>

namespace velmora {

namespace {

bool isQuote(QChar c) {
    return c == u'"' || c == u'\'';
}

// Strips one matching pair of quotes at most, after trimming, so blanks inside the quotes survive.
// A lone quote mark or an unmatched pair stays part of the value.
QString unquoted(const QString& value) {
    const QString t = value.trimmed();
    if (t.size() >= 2 && isQuote(t.front()) && t.back() == t.front()) return t.mid(1, t.size() - 2);
    return t;
}

// Accepts ASCII digits only and refuses empty text, which keeps out the inner blanks and second
// signs that the Qt conversions might judge differently.
bool allDigits(QStringView s, int base) {
    if (s.isEmpty()) return false;
    for (QChar c : s) {
        const char16_t u = c.unicode();
        const bool dec = u >= u'0' && u <= u'9';
        const bool hex = (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (!(dec || (base == 16 && hex))) return false;
    }
    return true;
}

// Decimal with an optional sign, or 0x hex; "40.0", "12abc" and out-of-range values are rejected.
bool parseInteger(const QString& s, int* out) {
    qlonglong v = 0;
    bool ok = false;
    if (s.startsWith(u"0x", Qt::CaseInsensitive)) {
        const QStringView digits = QStringView(s).mid(2);
        // Sixteen hex digits fill 64 bits. A sign before 0x is refused too, since "-0x10" takes
        // the decimal branch and fails there on the x.
        if (!allDigits(digits, 16) || digits.size() > 16) return false;
        v = digits.toLongLong(&ok, 16);
    } else {
        // The sign is dropped for the digit check only; the conversion below sees the whole text.
        // "+-5" fails because "-5" is not all digits.
        const QStringView digits = (s.startsWith(u'-') || s.startsWith(u'+')) ? QStringView(s).mid(1) : s;
        if (!allDigits(digits, 10)) return false;
        v = QStringView(s).toLongLong(&ok, 10);
    }
    // The range is checked in 64 bits before narrowing: 0x7FFFFFFF passes, 0xFFFFFFFF (4294967295)
    // does not. *out stays untouched on failure.
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    *out = int(v);
    return true;
}

// The user's decimal separator first, then '.'; grouping is refused so "1.500" never reads as 1500.
bool parseReal(const QString& s, double* out) {
    // Under a German locale "4,5" succeeds in the first round, while "1.500" is refused there as
    // grouped and gives 1.5 in the second.
    for (QLocale loc : {QLocale(), QLocale::c()}) {
        loc.setNumberOptions(QLocale::RejectGroupSeparator);
        bool ok = false;
        const double v = loc.toDouble(s, &ok);
        if (ok && std::isfinite(v)) {
            *out = v;
            return true;
        }
    }
    return false;
}

// A value the reader would trim or unquote is written in quotes so it reads back unchanged; line
// breaks would split the line into keys of their own, so they become blanks.
QString storedValue(QString value) {
    // Breaks are replaced before the padding test, so a value ending in one now ends in a blank
    // and gets its quotes.
    value.replace(u'\r', u' ').replace(u'\n', u' ');
    const bool padded = value != value.trimmed();
    // A value that already has quotes gets a second pair, because unquoted removes just the outer
    // one. This test must match the one in unquoted.
    const bool quoted = value.size() >= 2 && isQuote(value.front()) && value.back() == value.front();
    return (padded || quoted) ? u'"' + value + u'"' : value;
}

} // namespace

// Sorts a line into section, key or other, and keeps the raw text in each case so that toText can
// return it unchanged. A line starting with '[' but lacking ']' is Other, even if it holds '='.
IniFile::Line IniFile::parseLine(const QString& raw) {
    Line line{raw, Kind::Other, {}, {}};
    const QString t = raw.trimmed();
    if (t.startsWith(u'[')) {
        const qsizetype close = t.indexOf(u']');
        if (close > 0) {
            line.kind = Kind::Section;
            line.name = t.mid(1, close - 1).trimmed();
        }
        return line;
    }
    // Comments are recognised at the start of a line only. A ';' further on belongs to the value,
    // as in the camera sources that use it as separator.
    if (t.startsWith(u';') || t.startsWith(u'#')) return line;
    const qsizetype eq = t.indexOf(u'=');
    // The first '=' splits the line: "a=b=c" is key a with value "b=c". Lines without '=' or
    // without a name before it are Other.
    if (eq <= 0) return line;
    line.name = t.left(eq).trimmed();
    if (line.name.isEmpty()) return line;
    line.kind = Kind::Key;
    line.value = t.mid(eq + 1);
    return line;
}

// Lines are split at '\n', so no parsed name contains it and two different section and key pairs
// cannot fold into the same entry.
QString IniFile::indexKey(const QString& section, const QString& key) {
    return section.toLower() + u'\n' + key.toLower();
}

// Sections that occur more than once act as one here, with the earliest line of a key winning.
// Needed after bulk loading only; writeString adjusts the index itself.
void IniFile::rebuildIndex() {
    index_.clear();
    QString section;
    bool inSection = false; // keys above the first header belong to no section
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.kind == Kind::Section) {
            section = line.name;
            inSection = true;
        } else if (inSection && line.kind == Kind::Key) {
            const QString key = indexKey(section, line.name);
            if (!index_.contains(key)) index_.insert(key, int(i)); // a repeated key reads as its first
        }
    }
}

IniFile IniFile::fromText(const QString& text) {
    IniFile ini;
    QStringView rest(text);
    // With the byte order mark left in, a header on the first line would not start with '[' and
    // its keys would belong to no section.
    if (rest.startsWith(QChar(0xFEFF))) rest = rest.mid(1);
    while (!rest.isEmpty()) {
        qsizetype nl = rest.indexOf(u'\n');
        QStringView raw = nl < 0 ? rest : rest.left(nl);
        // Text ending in a line break yields no extra empty line, so repeated loading and saving
        // does not make the file grow.
        rest = nl < 0 ? QStringView() : rest.mid(nl + 1);
        // CRLF input is accepted, but toText writes plain LF.
        if (raw.endsWith(u'\r')) raw.chop(1);
        ini.lines_.push_back(parseLine(raw.toString()));
    }
    ini.rebuildIndex();
    return ini;
}

QString IniFile::decode(const QByteArray& bytes) {
    QStringDecoder whole(QStringDecoder::Utf8);
    // The decoder works when its result is converted to QString, so hasError must be asked after
    // this statement.
    const QString text = whole.decode(bytes);
    if (!whole.hasError()) return text;
    QString mixed;
    mixed.reserve(bytes.size());
    qsizetype start = 0;
    while (start < bytes.size()) {
        // The byte 0x0A never occurs inside a multi-byte UTF-8 character, so cutting here cannot
        // split one.
        qsizetype end = bytes.indexOf('\n', start);
        end = end < 0 ? bytes.size() : end + 1;
        const QByteArrayView line(bytes.constData() + start, end - start);
        // A fresh decoder for each line keeps one line's error state from condemning the next.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString decoded = utf8.decode(line);
        mixed += utf8.hasError() ? QString::fromLatin1(line) : decoded;
        start = end;
    }
    return mixed;
}

// One byte over 4 MB gives 40.00001 tenths, rounded up to 41 and shown as 4.1.
QString IniFile::tooLarge(qint64 size) {
    constexpr double mb = 1024 * 1024;
    // Rounded up, so a file just over the limit never reads as the limit itself.
    return QStringLiteral("too large (%1 MB; the limit is %2 MB)")
        .arg(QString::number(std::ceil(double(size) * 10 / mb) / 10, 'f', 1))
        .arg(MaxFileSize / qint64(mb));
}

IniFile IniFile::load(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    if (file.size() > MaxFileSize) {
        if (error)
            *error = QStringLiteral("%1 is %2 and was not read.")
                         .arg(QDir::toNativeSeparators(path), tooLarge(file.size()));
        return {};
    }
    // The cap holds even if the file grows after the size check.
    return fromText(decode(file.read(MaxFileSize)));
}

int IniFile::findKey(const QString& section, const QString& key) const {
    return index_.value(indexKey(section, key), -1);
}

// A key with nothing after '=' gives an empty string, not nullopt, so readString returns empty
// text for it while the number readers use their default.
std::optional<QString> IniFile::rawValue(const QString& section, const QString& key) const {
    const int i = findKey(section, key);
    if (i < 0) return std::nullopt;
    return unquoted(lines_[size_t(i)].value);
}

bool IniFile::hasKey(const QString& section, const QString& key) const {
    return findKey(section, key) >= 0;
}

// Scans the lines because the hash has no order. Names keep the spelling of their first line.
QStringList IniFile::keys(const QString& section) const {
    QStringList found;
    QSet<QString> seen;
    bool inSection = false;
    for (const Line& line : lines_) {
        if (line.kind == Kind::Section)
            inSection = line.name.compare(section, Qt::CaseInsensitive) == 0;
        else if (inSection && line.kind == Kind::Key && !seen.contains(line.name.toLower())) {
            seen.insert(line.name.toLower());
            found << line.name;
        }
    }
    return found;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    const auto v = rawValue(section, key);
    return v ? v->left(MaxStringLength) : def;
}

int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    const auto v = rawValue(section, key);
    int result = def;
    return (v && parseInteger(*v, &result)) ? result : def;
}

double IniFile::readReal(const QString& section, const QString& key, double def) const {
    const auto v = rawValue(section, key);
    double result = def;
    return (v && parseReal(*v, &result)) ? result : def;
}

// Any non-zero integer is true. Words such as "yes" do not parse and give the default.
bool IniFile::readBool(const QString& section, const QString& key, bool def) const {
    return readInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    const QString stored = storedValue(value);
    const int found = findKey(section, key);
    if (found >= 0) {
        // Both fields must change together: value serves later reads, raw is what gets saved. The
        // position stays, so the index needs no change.
        Line& line = lines_[size_t(found)];
        line.value = stored;
        line.raw = line.name + u'=' + stored;
        return;
    }
    Line added{key + u'=' + stored, Kind::Key, key, stored};

    // New keys follow the last key of the section's first occurrence, or its header.
    qsizetype insertAt = -1;
    bool inSection = false;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.kind == Kind::Section) {
            if (inSection) break;
            inSection = line.name.compare(section, Qt::CaseInsensitive) == 0;
            if (inSection) insertAt = qsizetype(i) + 1;
        } else if (inSection && line.kind == Kind::Key) {
            // Going by the last key keeps a blank line before the next header in place: with
            // "[A]", "x=1", "", "[B]" the new key goes to position 2.
            insertAt = qsizetype(i) + 1;
        }
    }
    if (insertAt >= 0) {
        lines_.insert(lines_.begin() + insertAt, std::move(added));
        // Entries at or behind the gap move up by one. This comes before the new key is indexed,
        // or its own entry would be shifted as well.
        for (int& line : index_)
            if (line >= insertAt) ++line;
        index_.insert(indexKey(section, key), int(insertAt));
        return;
    }
    if (!lines_.empty() && !lines_.back().raw.trimmed().isEmpty()) lines_.push_back(parseLine(QString()));
    lines_.push_back(parseLine(u'[' + section + u']'));
    // The size before the push is the position the new line is about to take.
    index_.insert(indexKey(section, key), int(lines_.size()));
    lines_.push_back(std::move(added));
}

void IniFile::writeInteger(const QString& section, const QString& key, int value) {
    writeString(section, key, QString::number(value));
}

void IniFile::writeReal(const QString& section, const QString& key, double value) {
    // Grouping is left out because parseReal refuses it: 1234.5 must not be stored with a
    // thousands separator.
    QLocale loc;
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    // Fixed notation: a whole number is written without a decimal part, so integer readers accept it.
    writeString(section, key, loc.toString(value, 'f', QLocale::FloatingPointShortest));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QString IniFile::toText() const {
    QString text;
    for (const Line& line : lines_) {
        text += line.raw;
        text += u'\n';
    }
    return text;
}

bool IniFile::save(const QString& path, QString* error) const {
    auto fail = [&](const QString& why) {
        if (error) *error = QStringLiteral("Cannot write %1: %2").arg(QDir::toNativeSeparators(path), why);
        return false;
    };
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) return fail(QStringLiteral("the folder cannot be created"));
    // The output is UTF-8 throughout, so lines that were read as Latin-1 are converted by the
    // first save.
    return WriteFileSafely(path, toText().toUtf8(), error);
}

} // namespace velmora
