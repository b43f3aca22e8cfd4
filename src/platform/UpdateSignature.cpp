#include "platform/UpdateSignature.h"

#include <QFile>
#include <sodium.h>

namespace velmora {

namespace {

// The release key's public half; a maker's own build sets VELMORA_UPDATE_KEY when configuring.
#ifndef VELMORA_UPDATE_KEY
#define VELMORA_UPDATE_KEY "087de3cfa23e4b9798a4842a3dc6f737f99cbda4c0cf6d8a0e6ce98fa9e08dba"
#endif

bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

QByteArray BuiltInUpdateKey() {
    return ParseUpdateKey(QStringLiteral(VELMORA_UPDATE_KEY)).value_or(QByteArray());
}

std::optional<QByteArray> ParseUpdateKey(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() != UpdateKeyBytes * 2) return std::nullopt;
    for (QChar c : t)
        if (!c.isDigit() && !(c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')))
            return std::nullopt;
    return QByteArray::fromHex(t.toLatin1());
}

SignatureCheck VerifyFileSignature(const QString& path, const QByteArray& signature,
                                   const QByteArray& publicKey) {
    if (signature.size() != UpdateSignatureBytes || publicKey.size() != UpdateKeyBytes || !sodiumReady())
        return SignatureCheck::Malformed;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return SignatureCheck::Unreadable;
    const qint64 size = file.size();
    static const unsigned char empty = 0;
    const uchar* data = size > 0 ? file.map(0, size) : &empty;
    if (!data) return SignatureCheck::Unreadable;
    const int rc = crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                               data, static_cast<unsigned long long>(size),
                                               reinterpret_cast<const unsigned char*>(publicKey.constData()));
    return rc == 0 ? SignatureCheck::Valid : SignatureCheck::Mismatch;
}

} // namespace velmora
