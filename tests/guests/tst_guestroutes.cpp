/*
 * Table-driven checks of two pure functions, MatchGuestRoute and ChooseGuestLanguage. Each data
 * method fills a table of inputs and expected results, and Qt Test runs the method of the same
 * name once per row, where QFETCH reads the columns back by name and type. The route table has one
 * row for each kind of address that must match, then many near misses that must all come out as
 * None with an empty id. No state is shared between rows, so they can be reordered or extended
 * freely.
 */
#include "guests/GuestRoutes.h"

#include <QTest>

using namespace velmora;

class TestGuestRoutes : public QObject {
    Q_OBJECT

private slots:
    void routes_data() {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("id");
        // A plain int, because Qt Test checks the type of every streamed value against its column,
        // and the kind column is declared as int.
        const int None = GuestRoute::None;
        QTest::newRow("page") << QByteArray("GET") << QByteArray("/e/K7PX3QMR") << int(GuestRoute::Page)
                              << "";
        QTest::newRow("upload") << QByteArray("POST") << QByteArray("/e/K7PX3QMR/photos")
                                << int(GuestRoute::Upload) << "";
        QTest::newRow("status") << QByteArray("GET") << QByteArray("/e/K7PX3QMR/photos/a_b-9")
                                << int(GuestRoute::Status) << "a_b-9";
        QTest::newRow("where") << QByteArray("GET") << QByteArray("/e/K7PX3QMR/photos/x1/where.jpg")
                               << int(GuestRoute::Where) << "x1";
        QTest::newRow("wrong code") << QByteArray("GET") << QByteArray("/e/K7PX3QMS") << None << "";
        // One character short here and one too many in the next row: a comparison that stopped at
        // the shorter of the two strings would let one of them through.
        QTest::newRow("code prefix") << QByteArray("GET") << QByteArray("/e/K7PX3QM") << None << "";
        QTest::newRow("code longer") << QByteArray("GET") << QByteArray("/e/K7PX3QMRR") << None << "";
        QTest::newRow("code lower case") << QByteArray("GET") << QByteArray("/e/k7px3qmr") << None << "";
        QTest::newRow("no code") << QByteArray("GET") << QByteArray("/e/") << None << "";
        QTest::newRow("root") << QByteArray("GET") << QByteArray("/") << None << "";
        QTest::newRow("trailing slash") << QByteArray("GET") << QByteArray("/e/K7PX3QMR/") << None << "";
        QTest::newRow("dot dot") << QByteArray("GET") << QByteArray("/e/K7PX3QMR/../x") << None << "";
        QTest::newRow("dot dot in id")
            << QByteArray("GET") << QByteArray("/e/K7PX3QMR/photos/..") << None << "";
        QTest::newRow("encoded slash")
            << QByteArray("POST") << QByteArray("/e/K7PX3QMR%2Fphotos") << None << "";
        // %4B is the percent-encoded K, so this path would match if the code were decoded before
        // it is compared.
        QTest::newRow("encoded code") << QByteArray("GET") << QByteArray("/e/%4B7PX3QMR") << None << "";
        QTest::newRow("encoded id") << QByteArray("GET") << QByteArray("/e/K7PX3QMR/photos/a%2F..") << None
                                    << "";
        // All 65 characters are letters that an id may contain, so the length alone has to cause
        // the miss.
        QTest::newRow("id too long") << QByteArray("GET") << "/e/K7PX3QMR/photos/" + QByteArray(65, 'a')
                                     << None << "";
        QTest::newRow("beyond where")
            << QByteArray("GET") << QByteArray("/e/K7PX3QMR/photos/x1/where.jpg/x") << None << "";
        QTest::newRow("other picture")
            << QByteArray("GET") << QByteArray("/e/K7PX3QMR/photos/x1/what.jpg") << None << "";
        QTest::newRow("overlong") << QByteArray("GET") << "/e/K7PX3QMR" + QByteArray(600, '/') << None << "";
        // From here on the paths are good ones and only the method is wrong for them.
        QTest::newRow("POST page") << QByteArray("POST") << QByteArray("/e/K7PX3QMR") << None << "";
        QTest::newRow("GET upload") << QByteArray("GET") << QByteArray("/e/K7PX3QMR/photos") << None << "";
        QTest::newRow("PUT upload") << QByteArray("PUT") << QByteArray("/e/K7PX3QMR/photos") << None << "";
        QTest::newRow("HEAD page") << QByteArray("HEAD") << QByteArray("/e/K7PX3QMR") << None << "";
        QTest::newRow("DELETE status")
            << QByteArray("DELETE") << QByteArray("/e/K7PX3QMR/photos/x1") << None << "";
    }
    void routes() {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(int, kind);
        QFETCH(QString, id);
        // The id is compared for misses too, so a route of kind None must not carry a half-parsed
        // id.
        const GuestRoute route = MatchGuestRoute(method, path, "K7PX3QMR");
        QCOMPARE(int(route.kind), kind);
        QCOMPARE(route.id, id);
    }

    // With an empty code the path "/e/" would equal prefix plus code, so an unset code needs its
    // own refusal; SameEventCode must therefore call two empty strings different.
    void noCodeMatchesWhenNoneIsSet() {
        QCOMPARE(int(MatchGuestRoute("GET", "/e/", "").kind), int(GuestRoute::None));
        QVERIFY(!SameEventCode("", ""));
    }

    void language_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<bool>("german");
        QTest::newRow("none") << QByteArray() << false;
        QTest::newRow("de") << QByteArray("de") << true;
        QTest::newRow("de-AT first") << QByteArray("de-AT,de;q=0.9,en;q=0.8") << true;
        QTest::newRow("upper case") << QByteArray("DE-de") << true;
        QTest::newRow("en first") << QByteArray("en-US,en;q=0.9,de;q=0.8") << false;
        // Without a q value both weigh 1, so the order in the header decides.
        QTest::newRow("tie goes to the first") << QByteArray("de, en") << true;
        QTest::newRow("tie the other way") << QByteArray("en, de") << false;
        QTest::newRow("q ranks above order") << QByteArray("en;q=0.5, de;q=0.7") << true;
        // French is not on offer and is passed over; of the rest, German at 0.8 beats English at
        // 0.7.
        QTest::newRow("french, then german") << QByteArray("fr-FR,fr;q=0.9,de;q=0.8,en;q=0.7") << true;
        QTest::newRow("french only") << QByteArray("fr") << false;
        // In HTTP a q of 0 means "not acceptable", so naming German this way must not select it.
        QTest::newRow("german refused") << QByteArray("de;q=0") << false;
        QTest::newRow("dutch is not german") << QByteArray("dsb, nl") << false;
        // An unreadable q must not count as a wish for German, and the empty entries must do no
        // harm.
        QTest::newRow("garbage") << QByteArray(";;,,q=x,de;q=abc") << false;
    }
    void language() {
        QFETCH(QByteArray, header);
        QFETCH(bool, german);
        QCOMPARE(ChooseGuestLanguage(header) == GuestLanguage::German, german);
    }
};

// No application object is created, which is enough for functions that need no event loop.
QTEST_APPLESS_MAIN(TestGuestRoutes)
#include "tst_guestroutes.moc"
