/*
 * Checks the texts, the HTML and the content policy of the page guests open on their phones. Texts
 * are read from a language folder, put into the page together with a nonce, and the same nonce
 * appears in the policy that lets the page's own script and style run.
 */
#include "config/LanguageFile.h"
#include "guests/GuestPage.h"

#include <QTest>

using namespace velmora;

namespace {

// Kept by hand: a text missing from this list is neither compared between languages nor tested for
// escaping.
QList<QString GuestPageTexts::*> Fields() {
    return {&GuestPageTexts::title,    &GuestPageTexts::intro,    &GuestPageTexts::take,
            &GuestPageTexts::choose,   &GuestPageTexts::name,     &GuestPageTexts::send,
            &GuestPageTexts::sending,  &GuestPageTexts::queued,   &GuestPageTexts::waiting,
            &GuestPageTexts::place,    &GuestPageTexts::wait,     &GuestPageTexts::approved,
            &GuestPageTexts::rejected, &GuestPageTexts::onWall,   &GuestPageTexts::where,
            &GuestPageTexts::tooLarge, &GuestPageTexts::tooOften, &GuestPageTexts::notAPicture,
            &GuestPageTexts::failed};
}

} // namespace

class TestGuestPage : public QObject {
    Q_OBJECT

private slots:
    // German guests read German everywhere on the page, place markers kept.
    void germanTranslatesEveryText() {
        const QString folder = QString::fromLocal8Bit(qgetenv("VELMORA_SOURCE_DIR")) + "/data/Languages";
        const GuestPageTexts english = GuestPageTexts::read(folder, "English");
        const GuestPageTexts german = GuestPageTexts::read(folder, "Deutsch");
        const GuestPageTexts builtIn = GuestPageTexts::english();
        for (QString GuestPageTexts::*field : Fields()) {
            QVERIFY(!(english.*field).isEmpty());
            QCOMPARE(english.*field, builtIn.*field);
            QVERIFY2(german.*field != english.*field, qPrintable(german.*field));
            // A translation that drops a marker would lose the number meant for it.
            for (const char* marker : {"%1", "%2"})
                QCOMPARE((german.*field).contains(marker), (english.*field).contains(marker));
        }
        // An unknown language gives the built-in English instead of empty texts.
        QCOMPARE(GuestPageTexts::read(folder, "Missing").title, builtIn.title);
    }

    // A language file is outside text too: whatever it holds stays text in the page.
    void everyTextIsEscaped() {
        GuestPageTexts texts;
        // Closes an attribute, opens a tag and holds an entity that is already escaped.
        for (QString GuestPageTexts::*field : Fields())
            texts.*field = QStringLiteral("\"><script>alert(1)</script><b x='&amp;");
        const QByteArray page = GuestPageHtml(texts, "en", "bm9uY2U=");
        // The one script left is the page's own.
        QCOMPARE(page.count("<script"), 1);
        QVERIFY(!page.contains("<b "));
        QVERIFY(!page.contains("\">\""));
        // The ampersand is escaped again, so "&amp;" is shown literally. 19 fields and the
        // repeated title make 20.
        QCOMPARE(page.count("&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;&lt;b x='&amp;amp;"),
                 qsizetype(Fields().size() + 1)); // the title twice
    }

    void policyAllowsOnlyTheNonce() {
        QCOMPARE(GuestContentPolicy(), QByteArray("default-src 'self'; base-uri 'none'; form-action 'self'; "
                                                  "frame-ancestors 'none'"));
        const QByteArray policy = GuestContentPolicy("bm9uY2U=");
        QVERIFY(policy.contains("script-src 'nonce-bm9uY2U='; style-src 'nonce-bm9uY2U='"));
        QVERIFY(!policy.contains("unsafe"));
        QVERIFY(GuestNonce() != GuestNonce());
        // 16 random bytes, 128 bits, before the Base64 encoding.
        QCOMPARE(QByteArray::fromBase64(GuestNonce()).size(), 16);
    }
};

QTEST_APPLESS_MAIN(TestGuestPage)
#include "tst_guestpage.moc"
