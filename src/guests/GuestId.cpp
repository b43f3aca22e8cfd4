/*
 * Makes and recognises the ids and file names of guests' photos. IsGuestId checks only length and
 * alphabet, not whether an id was ever given out. The pattern in GuestIdFromFileName repeats both,
 * so it must change along with IdLength and Base32.
 */
#include "guests/GuestId.h"

#include <QRandomGenerator>
#include <QRegularExpression>

namespace velmora {

namespace {

constexpr int IdLength = 26; // 26 x 5 bits >= 128
constexpr char Base32[] = "abcdefghijklmnopqrstuvwxyz234567";

} // namespace

QString NewGuestId() {
    quint32 words[5];
    QRandomGenerator::system()->fillRange(words);
    QString id;
    id.reserve(IdLength);
    for (int i = 0; i < IdLength; ++i) {
        const int bit = i * 5;
        // Two neighbouring words are joined because five bits can straddle them: i = 6 takes bits
        // 30 to 34. The last character starts at bit 125, so words[4] is the highest read.
        const quint64 pair = quint64(words[bit / 32]) | quint64(words[bit / 32 + 1]) << 32;
        id += QLatin1Char(Base32[(pair >> (bit % 32)) & 31]);
    }
    return id;
}

bool IsGuestId(const QString& id) {
    if (id.size() != IdLength) return false;
    for (QChar c : id)
        if (!((c >= u'a' && c <= u'z') || (c >= u'2' && c <= u'7'))) return false;
    return true;
}

QString GuestBoothName(const QDateTime& received, const QString& id) {
    return QStringLiteral("Guest_%1_%2.jpg").arg(received.toString(QStringLiteral("yyyyMMdd_hhmmss")), id);
}

QString GuestIdFromFileName(const QString& fileName) {
    static const QRegularExpression name(QStringLiteral("^Guest_\\d{8}_\\d{6}_([a-z2-7]{26})[ .]"));
    const QRegularExpressionMatch m = name.match(fileName);
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace velmora
