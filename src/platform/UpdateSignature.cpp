/*
 * Reads minisign keys and signature files, and checks a downloaded file against them with
 * libsodium. ParseMinisignature splits the signature file into its parts, VerifyMinisign checks
 * those against the open file and a key, and ParseTrustedComment breaks the comment into product,
 * version, file and run parameters. The parsers judge form only: what they return is proven to
 * come from the key's holder once VerifyMinisign has answered Valid. Refusals come back as
 * nullopt, with a reason in *why where the caller asked for one.
 */
#include "platform/UpdateSignature.h"

#include <QList>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <sodium.h>
#include <unistd.h>

namespace velmora {

namespace {

// The release key's public half; a maker's own build sets VELMORA_UPDATE_KEY when configuring.
#ifndef VELMORA_UPDATE_KEY
#define VELMORA_UPDATE_KEY "RWSadCMtXe8840MdxrT3of9k4ouCxLEYOtn0tgWpxftCdfRZNxXs7e6I"
#endif

// With the two-byte algorithm label, a key blob is 2 + 8 + 32 = 42 bytes or 56 base64 characters,
// and a signature blob 2 + 8 + 64 = 74 bytes or 100 characters.
constexpr int KeyBlobBytes = 2 + MinisignKeyIdBytes + MinisignPublicKeyBytes;
constexpr int SignatureBlobBytes = 2 + MinisignKeyIdBytes + MinisignSignatureBytes;

// sodium_init returns 1 when the library was already set up and -1 on failure, hence the test for
// >= 0. The static keeps the first answer for later calls.
bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

// Canonical base64 of exactly `bytes` bytes: anything that does not encode back the same is refused.
std::optional<QByteArray> strictBase64(const QByteArray& text, int bytes) {
    // Whole groups of three bytes, rounded up, make four characters each: 74 bytes give 76 / 3 =
    // 25 groups, so 100 characters.
    if (text.size() != (bytes + 2) / 3 * 4) return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    // Encoding back catches spare bits: 74 bytes end in a group of two, whose last character
    // carries two bits that belong to no byte. Without this, several texts would stand for the
    // same signature.
    if (!decoded || decoded.decoded.size() != bytes || decoded.decoded.toBase64() != text)
        return std::nullopt;
    return decoded.decoded;
}

// A comment is one line of printable text; tabs are minisign's own separator.
bool plainComment(const QByteArray& text) {
    if (text.size() > MinisignCommentLimit) return false;
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and be
    // refused as control characters.
    for (char c : text)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) return false;
    return true;
}

// Gives the text behind the prefix, which may be empty. A wrong prefix and an unprintable or
// overlong text both give nullopt, so the callers report them alike.
std::optional<QByteArray> commentAfter(const QByteArray& line, const char* prefix) {
    if (!line.startsWith(prefix)) return std::nullopt;
    const QByteArray text = line.mid(qsizetype(qstrlen(prefix)));
    if (!plainComment(text)) return std::nullopt;
    return text;
}

// libsodium gets no lengths for the signature and the key and reads 64 and 32 bytes, so both must
// have those sizes. ParseMinisignature yields signatures of that size, and VerifyMinisign checks
// the key.
bool verifyDetached(const QByteArray& signature, const unsigned char* message, size_t size,
                    const QByteArray& key) {
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()), message,
                                       size, reinterpret_cast<const unsigned char*>(key.constData())) == 0;
}

// BLAKE2b-512 of everything fd holds, read with pread so nobody's file offset matters.
std::optional<QByteArray> hashFile(int fd) {
    crypto_generichash_state state;
    // No key is mixed in, and the output length of 64 bytes has to match the one given to
    // crypto_generichash_final.
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
    QByteArray block(1 << 16, Qt::Uninitialized);
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, block.data(), size_t(block.size()), offset);
        // An interrupted read is repeated at the same offset. The offset grows by what was really
        // read, so short reads lose nothing.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(block.constData()),
                                  size_t(n));
        offset += n;
    }
    QByteArray hash(crypto_generichash_BYTES_MAX, Qt::Uninitialized);
    crypto_generichash_final(&state, reinterpret_cast<unsigned char*>(hash.data()), size_t(hash.size()));
    return hash;
}

} // namespace

std::optional<MinisignKey> ParseMinisignKey(const QString& text) {
    const auto blob = strictBase64(text.trimmed().toLatin1(), KeyBlobBytes);
    // The label of a public key is "Ed" even though the signatures accepted by VerifyMinisign
    // carry "ED".
    if (!blob || !blob->startsWith("Ed")) return std::nullopt;
    return MinisignKey{blob->mid(2, MinisignKeyIdBytes), blob->mid(2 + MinisignKeyIdBytes)};
}

QString MinisignKeyIdText(const QByteArray& keyId) {
    QByteArray reversed = keyId;
    // The id is stored with its lowest byte first, so it is turned round to print the highest byte
    // first.
    std::reverse(reversed.begin(), reversed.end());
    return QString::fromLatin1(reversed.toHex().toUpper());
}

std::optional<MinisignKey> BuiltInUpdateKey() {
    return ParseMinisignKey(QStringLiteral(VELMORA_UPDATE_KEY));
}

std::optional<Minisignature> ParseMinisignature(const QByteArray& text, QString* why) {
    auto refuse = [why](const char* reason) -> std::optional<Minisignature> {
        if (why) *why = QString::fromLatin1(reason);
        return std::nullopt;
    };
    if (text.size() > MinisignFileLimit) return refuse("the signature file is too large");
    QList<QByteArray> lines = text.split('\n');
    // One final line break is allowed. A further blank line makes five lines and is refused below.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast(); // the final line break
    if (lines.size() != 4) return refuse("the signature file does not hold four lines");
    for (QByteArray& line : lines)
        if (line.endsWith('\r')) line.chop(1);

    // This comment is checked for form and then dropped, since neither signature covers it.
    if (!commentAfter(lines[0], "untrusted comment: ")) return refuse("no untrusted comment line");
    const auto blob = strictBase64(lines[1], SignatureBlobBytes);
    if (!blob) return refuse("the signature line is not a minisign signature");
    const auto trusted = commentAfter(lines[2], "trusted comment: ");
    if (!trusted) return refuse("no trusted comment line");
    const auto global = strictBase64(lines[3], MinisignSignatureBytes);
    if (!global) return refuse("the global signature line is not a signature");

    Minisignature s;
    s.algorithm = blob->left(2);
    // The legacy label passes here so that VerifyMinisign can answer Legacy instead of the file
    // looking malformed.
    if (s.algorithm != "ED" && s.algorithm != "Ed") return refuse("unknown signature algorithm");
    s.keyId = blob->mid(2, MinisignKeyIdBytes);
    s.signature = blob->mid(2 + MinisignKeyIdBytes);
    s.trustedComment = *trusted;
    s.globalSignature = *global;
    return s;
}

std::optional<SignedRelease> ParseTrustedComment(const QByteArray& comment, QString* why) {
    auto refuse = [why](const QString& reason) -> std::optional<SignedRelease> {
        if (why) *why = reason;
        return std::nullopt;
    };
    // Stateless makes a character cut off at the end an error; otherwise the decoder would wait
    // for more bytes and report none.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(comment);
    if (utf8.hasError()) return refuse(QStringLiteral("the trusted comment is not UTF-8"));

    SignedRelease r;
    QString rest = text;
    // The first three fields in order, each up to the next blank.
    const std::pair<const char*, QString*> fields[] = {
        {"product=", &r.product}, {"version=", &r.version}, {"file=", &r.file}};
    // For "product=P version=4.2 file=a.zip", the first round takes "P" and leaves " version=4.2
    // file=a.zip". The blank stays in rest, so each field after the first must find exactly one
    // before its name. A value therefore cannot hold a blank itself.
    for (const auto& [name, value] : fields) {
        if (value != &r.product) {
            if (!rest.startsWith(QLatin1Char(' ')))
                return refuse(QStringLiteral("the trusted comment has no %1").arg(QLatin1String(name)));
            rest = rest.mid(1);
        }
        if (!rest.startsWith(QLatin1String(name)))
            return refuse(QStringLiteral("the trusted comment has no %1").arg(QLatin1String(name)));
        const qsizetype end = rest.indexOf(QLatin1Char(' '));
        *value = rest.mid(qsizetype(qstrlen(name)), end < 0 ? -1 : end - qsizetype(qstrlen(name)));
        rest = end < 0 ? QString() : rest.mid(end);
        if (value->isEmpty() || value->contains(QLatin1Char('\t')))
            return refuse(QStringLiteral("the trusted comment's %1 is empty").arg(QLatin1String(name)));
    }
    if (!rest.isEmpty()) {
        if (!rest.startsWith(QLatin1String(" run=")))
            return refuse(
                QStringLiteral("the trusted comment holds more than product, version, file and run"));
        // Skips the five characters of " run=" and takes all that follows, blanks included. An
        // empty run value is accepted.
        r.runParameters = rest.mid(5);
    }
    // With a separator, or as "." or "..", the text would name a path or a folder and not a plain
    // file.
    if (r.file == QLatin1String(".") || r.file == QLatin1String("..") || r.file.contains(QLatin1Char('/')) ||
        r.file.contains(QLatin1Char('\\')))
        return refuse(QStringLiteral("the trusted comment's file is not a file name"));
    return r;
}

SignatureCheck VerifyMinisign(int fd, const Minisignature& signature, const MinisignKey& key) {
    // The key length is checked before libsodium reads from its pointer. A library that cannot
    // start also counts as Mismatch, so nothing passes unchecked.
    if (!sodiumReady() || key.publicKey.size() != MinisignPublicKeyBytes) return SignatureCheck::Mismatch;
    if (signature.algorithm != "ED") return SignatureCheck::Legacy;
    // The id is only a label that spares hashing the file for a key that cannot fit; the proof is
    // the signature check below.
    if (signature.keyId != key.keyId) return SignatureCheck::OtherKey;
    const auto hash = hashFile(fd);
    if (!hash) return SignatureCheck::Unreadable;
    if (!verifyDetached(signature.signature, reinterpret_cast<const unsigned char*>(hash->constData()),
                        size_t(hash->size()), key.publicKey))
        return SignatureCheck::Mismatch;
    // The second signature is made over the 64 signature bytes followed directly by the comment's
    // raw bytes. CommentMismatch thus means the file matched but the comment is not the one signed
    // with it.
    const QByteArray global = signature.signature + signature.trustedComment;
    if (!verifyDetached(signature.globalSignature, reinterpret_cast<const unsigned char*>(global.constData()),
                        size_t(global.size()), key.publicKey))
        return SignatureCheck::CommentMismatch;
    return SignatureCheck::Valid;
}

} // namespace velmora
