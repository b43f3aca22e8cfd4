#pragma once
// INI text: case-blind sections and keys, values trimmed and unquoted, and every
// line the program does not own (comments, unknown keys, junk) kept as it stands on rewrite.

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace velmora {

class IniFile {
public:
    IniFile() = default;
    // An absent or unreadable file reads as empty. A file above MaxFileSize reads as empty too and
    // sets *error, so the caller can tell the operator and keep its defaults.
    static IniFile load(const QString& path, QString* error = nullptr);
    static IniFile fromText(const QString& text);
    // Each line on its own: a line that is valid UTF-8 is UTF-8, any other line a single-byte
    // code page (Latin-1), so one stray byte never turns the whole file's umlauts to mojibake.
    static QString decode(const QByteArray& bytes);

    QString readString(const QString& section, const QString& key, const QString& def = {}) const;
    int readInteger(const QString& section, const QString& key, int def) const;
    double readReal(const QString& section, const QString& key, double def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;
    bool hasKey(const QString& section, const QString& key) const;
    // The keys of a section in file order, each once (a repeated key reads as its first line).
    QStringList keys(const QString& section) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeReal(const QString& section, const QString& key, double value);
    void writeBool(const QString& section, const QString& key, bool value);

    QString toText() const;
    // Writes to a temporary file in the same folder and renames it over the old one, so a
    // failure never leaves a half-written file; creates a missing folder. False + message on failure.
    bool save(const QString& path, QString* error = nullptr) const;

    static constexpr int MaxStringLength = 2047;
    static constexpr qint64 MaxFileSize = 4 * 1024 * 1024;
    // "too large (5.1 MB; the limit is 4 MB)" for a file of `size` bytes.
    static QString tooLarge(qint64 size);

private:
    enum class Kind { Other, Section, Key };
    struct Line {
        QString raw;
        Kind kind = Kind::Other;
        QString name;  // section or key name, trimmed
        QString value; // key lines: the text after '=' as it stands
    };

    static Line parseLine(const QString& raw);
    static QString indexKey(const QString& section, const QString& key);
    void rebuildIndex();
    // Index of the key's line, or -1.
    int findKey(const QString& section, const QString& key) const;
    // The trimmed and unquoted value; nullopt when the key is absent.
    std::optional<QString> rawValue(const QString& section, const QString& key) const;

    std::vector<Line> lines_;
    // Section and key, folded to lower case, to the first line of that key: a reader of a
    // big section looks each key up once instead of scanning the file for every key.
    QHash<QString, int> index_;
};

} // namespace velmora
