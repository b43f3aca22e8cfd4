#pragma once
// Authenticity of a downloaded update: the maker signs each release with minisign. The signature
// covers the file's BLAKE2b-512 hash, and a second signature covers that signature together with
// the trusted comment, which names the product, version and file the maker meant to release.

#include <QByteArray>
#include <QString>
#include <optional>

namespace velmora {

inline constexpr int MinisignKeyIdBytes = 8;
inline constexpr int MinisignPublicKeyBytes = 32;
inline constexpr int MinisignSignatureBytes = 64;
inline constexpr int MinisignFileLimit = 4096;    // a .minisig file is a few hundred bytes
inline constexpr int MinisignCommentLimit = 1024; // minisign's own limit per comment

struct MinisignKey {
    QByteArray keyId;     // 8 bytes, as stored (little-endian)
    QByteArray publicKey; // 32 bytes, Ed25519
};

// The "RW..." line of a minisign .pub file; nullopt for anything else.
std::optional<MinisignKey> ParseMinisignKey(const QString& text);
// The key id as minisign prints it (16 hex digits).
QString MinisignKeyIdText(const QByteArray& keyId);

// The maker's public key built into this program.
std::optional<MinisignKey> BuiltInUpdateKey();

struct Minisignature {
    QByteArray algorithm; // "ED" prehashed, "Ed" legacy
    QByteArray keyId;
    QByteArray signature;
    QByteArray trustedComment; // the text after "trusted comment: "
    QByteArray globalSignature;
};

// Reads a .minisig file strictly: four lines in minisign's order, canonical base64 of the exact
// sizes, comments within minisign's limit. nullopt with the reason in *why.
std::optional<Minisignature> ParseMinisignature(const QByteArray& text, QString* why = nullptr);

// What the maker signed: "product=P version=V file=NAME", then optionally " run=ARGS" to the end.
struct SignedRelease {
    QString product;
    QString version;
    QString file;
    QString runParameters;
};
std::optional<SignedRelease> ParseTrustedComment(const QByteArray& comment, QString* why = nullptr);

enum class SignatureCheck { Valid, Legacy, OtherKey, Mismatch, CommentMismatch, Unreadable };

// Checks the file read through fd from its start: the prehashed signature over its BLAKE2b-512
// hash, and the global signature over signature and trusted comment. The legacy form is refused:
// its algorithm label is not signed, so a prehashed signature relabelled as legacy would pass for
// a 64-byte file that holds the hash of any file the maker ever signed.
SignatureCheck VerifyMinisign(int fd, const Minisignature& signature, const MinisignKey& key);

} // namespace velmora
