#include "ui/Skins.h"

#include <QApplication>
#include <QPalette>
#include <QTest>

using namespace velmora;

class SkinsTest : public QObject {
    Q_OBJECT
private slots:
    // A disabled button must still be read (which button is off, and why), yet look off: its text
    // stands out from the button face and the window, less than enabled text does.
    void disabledTextReadable_data() {
        QTest::addColumn<int>("skin");
        const QStringList names = SkinNames();
        for (int i = 0; i < names.size(); ++i)
            QTest::newRow(qPrintable(names.at(i))) << i;
    }
    void disabledTextReadable() {
        QFETCH(int, skin);
        ApplySkin(skin);
        const QPalette p = QApplication::palette();
        const QColor off = p.color(QPalette::Disabled, QPalette::ButtonText);
        const QColor face = p.color(QPalette::Active, QPalette::Button);
        QVERIFY2(ContrastRatio(off, face) >= 3.0, qPrintable(QString::number(ContrastRatio(off, face))));
        QVERIFY(ContrastRatio(off, p.color(QPalette::Active, QPalette::Window)) >= 3.0);
        QVERIFY(ContrastRatio(off, face) <
                ContrastRatio(p.color(QPalette::Active, QPalette::ButtonText), face));
    }

    void contrastRatioBounds() {
        QCOMPARE(ContrastRatio(Qt::black, Qt::white), 21.0);
        QCOMPARE(ContrastRatio(Qt::white, Qt::black), 21.0);
        QCOMPARE(ContrastRatio(QColor(90, 90, 90), QColor(90, 90, 90)), 1.0);
    }
};

QTEST_MAIN(SkinsTest)
#include "tst_skins.moc"
