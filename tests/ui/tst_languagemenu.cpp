/*
 * Runs LanguageMenu against a temporary folder of small language files and checks which texts it
 * applies, what it tells the user and which entry ends up checked. The folder is written once,
 * while the two recording lists are emptied before every test function and data row. Messages
 * reach the test through a replaced sink, applied texts through the languageApplied signal. One
 * test starts from a stored name, the other triggers menu entries.
 */
#include "ui/LanguageMenu.h"
#include "ui/OperatorMessages.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

using namespace velmora;

namespace {

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Matches the end of the entry text, two spaces and then the name, so whatever precedes them does
// not matter. Returns null when no entry fits, and the callers use the result directly.
QAction* entry(QMenu& menu, const QString& name) {
    for (QAction* a : menu.actions())
        if (a->text().endsWith(QStringLiteral("  ") + name)) return a;
    return nullptr;
}

} // namespace

// The menu's languages and the stored language are found by one lookup, inside the Languages
// folder only, and a language that cannot be used never blanks the interface.
class TestLanguageMenu : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;
    QString folder_;
    QStringList told_;
    QStringList applied_; // name: text 1

private slots:
    void initTestCase() {
        folder_ = dir_.filePath(QStringLiteral("Languages"));
        QVERIFY(QDir().mkpath(folder_));
        writeFile(folder_ + QStringLiteral("/English.lan"), "[Interface]\n1=About English\n");
        writeFile(folder_ + QStringLiteral("/X.LAN"), "[Interface]\n1=About X\n");
        // The length is given because the bytes contain a zero: taken as a plain C string, the
        // array would stop after six of its ten bytes.
        writeFile(folder_ + QStringLiteral("/Broken.lan"),
                  QByteArray("\x7f\x45\x4c\x46\x02\x01\x00=\xff\n", 10));
        // Lies one level above the Languages folder, so "../outside" names a file that really
        // exists. The row for it therefore shows that the lookup refuses the path, not that a file
        // is absent.
        writeFile(dir_.filePath(QStringLiteral("outside.lan")), "[Interface]\n1=Outside\n");
    }

    void init() {
        told_.clear();
        applied_.clear();
        messages::setSink([this](messages::Kind, const QString& text) {
            told_ << text;
            return true;
        });
    }

    void storedLanguage_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("applied");
        QTest::addColumn<QString>("warning"); // empty: none
        QTest::newRow("found") << "English"
                               << "English: About English"
                               << "";
        QTest::newRow("upper-case extension") << "X"
                                              << "X: About X"
                                              << "";
        QTest::newRow("other letter case") << "x"
                                           << "X: About X"
                                           << "";
        QTest::newRow("missing") << "Klingon"
                                 << "English: About English"
                                 << "not found";
        QTest::newRow("path characters") << "../outside"
                                         << "English: About English"
                                         << "not found";
        QTest::newRow("no numbered text") << "Broken"
                                          << "English: About English"
                                          << "no interface texts";
    }
    // Connects before ListLanguages, because the stored language is applied during that call.
    // Exactly one application is expected even on fallback: "Klingon" gives a single "English:
    // About English" and a single message, which holds both the reason and the switch to English.
    void storedLanguage() {
        QFETCH(QString, stored);
        QFETCH(QString, applied);
        QFETCH(QString, warning);
        QMenu menu;
        LanguageMenu languages(&menu, nullptr);
        connect(&languages, &LanguageMenu::languageApplied, this,
                [this](const QString& name, const InterfaceTexts& texts) {
                    applied_ << name + ": " + texts.text(1);
                });
        languages.ListLanguages(folder_, stored);
        QCOMPARE(applied_, QStringList{applied});
        QCOMPARE(told_.size(), warning.isEmpty() ? 0 : 1);
        if (!warning.isEmpty()) {
            QVERIFY2(told_.first().contains(warning), qPrintable(told_.first()));
            QVERIFY(told_.first().contains(QStringLiteral("Switching to English")));
            QVERIFY(entry(menu, QStringLiteral("English"))->isChecked());
        }
    }

    void choosingFromTheMenu() {
        QMenu menu;
        LanguageMenu languages(&menu, nullptr);
        languages.ListLanguages(folder_, QStringLiteral("English"));
        // Connected only after listing, so the first application of English is not recorded and
        // applied_ starts with the choice made from the menu.
        connect(&languages, &LanguageMenu::languageApplied, this,
                [this](const QString& name, const InterfaceTexts& texts) {
                    applied_ << name + ": " + texts.text(1);
                });

        entry(menu, QStringLiteral("X"))->trigger(); // listed from X.LAN, so it loads from there
        QCOMPARE(applied_, QStringList{"X: About X"});
        QVERIFY(told_.isEmpty());

        entry(menu, QStringLiteral("Broken"))->trigger();
        QCOMPARE(applied_.size(), 1); // the texts shown stay
        QCOMPARE(told_.size(), 1);
        QVERIFY2(told_.first().contains(QStringLiteral("no interface texts")), qPrintable(told_.first()));
        // Triggering Broken must not leave the check mark on it: the mark has to agree with the
        // texts still shown, which are those of X.
        QVERIFY(entry(menu, QStringLiteral("X"))->isChecked());
    }
};

QTEST_MAIN(TestLanguageMenu)
#include "tst_languagemenu.moc"
