#pragma once
// A maker's key pair made for the test, and update pages written as the maker writes them.

#include <QByteArray>
#include <sodium.h>

struct TestMaker {
    QByteArray publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, 0);
    QByteArray secretKey = QByteArray(crypto_sign_SECRETKEYBYTES, 0);

    TestMaker() {
        if (sodium_init() < 0) qFatal("libsodium does not start");
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                            reinterpret_cast<unsigned char*>(secretKey.data()));
    }
    QByteArray sign(const QByteArray& data) const {
        QByteArray signature(crypto_sign_BYTES, 0);
        crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(data.constData()), data.size(),
                             reinterpret_cast<const unsigned char*>(secretKey.constData()));
        return signature;
    }
};

inline QByteArray UpdatePage(const QByteArray& version, const QByteArray& download = "/files/Velmora.zip",
                             const QByteArray& extra = {}) {
    return "<html><head><title>Velmora</title>\n"
           "<meta name=\"mxProduct\" content=\"Velmora\">\n"
           "<meta name=\"mxClientSideName\" content=\"Velmora-" +
           version +
           ".zip\">\n"
           "<meta name=\"mxVersion\" content=\"" +
           version +
           "\">\n"
           "<meta name=\"mxDownload\" content=\"" +
           download +
           "\">\n"
           "<meta name=\"mxRunParameters\" content=\"--install &quot;quiet mode&quot;\">\n" +
           extra + "</head><body>Update</body></html>\n";
}
