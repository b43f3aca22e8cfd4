#pragma once
// The guest's page: one small HTML page for a phone, everything inline (the event network may
// have no internet), its texts HTML-escaped, its script and style allowed by a nonce alone.

#include <QByteArray>
#include <QString>

namespace velmora {

class InterfaceTexts;

struct GuestPageTexts {
    QString title, intro, take, choose, name, send, sending, queued, waiting, place, wait, approved, rejected,
        onWall, where, tooLarge, tooOften, notAPicture, failed;

    // From a language's "Messages"; English for what it does not give.
    static GuestPageTexts from(const InterfaceTexts& texts);
    static GuestPageTexts english();
    // From the language file named name in folder; English when it cannot be read.
    static GuestPageTexts read(const QString& folder, const QString& name);
};

// lang: the page's language tag ("en", "de"); nonce: fresh for every answer.
QByteArray GuestPageHtml(const GuestPageTexts& texts, const QByteArray& lang, const QByteArray& nonce);

// Content-Security-Policy for every answer; with a nonce, inline script and style carrying it run.
QByteArray GuestContentPolicy(const QByteArray& nonce = {});

// 16 random bytes, base64.
QByteArray GuestNonce();

} // namespace velmora
