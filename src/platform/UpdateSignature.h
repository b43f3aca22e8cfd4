#pragma once
// Authenticity of a downloaded update: an Ed25519 detached signature (64 bytes, as the maker's
// signing tool writes it) checked against the maker's public key.

#include <QByteArray>
#include <QString>
#include <optional>

namespace velmora {

inline constexpr int UpdateKeyBytes = 32;
inline constexpr int UpdateSignatureBytes = 64;

// The maker's public key built into this program.
QByteArray BuiltInUpdateKey();

// A public key written as 64 hexadecimal digits; nullopt for anything else.
std::optional<QByteArray> ParseUpdateKey(const QString& text);

enum class SignatureCheck { Valid, Malformed, Mismatch, Unreadable };

// Checks the whole file against the signature; the file is mapped, not read into memory.
SignatureCheck VerifyFileSignature(const QString& path, const QByteArray& signature,
                                   const QByteArray& publicKey);

} // namespace velmora
