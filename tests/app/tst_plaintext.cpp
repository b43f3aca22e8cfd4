#include "ShowFolders.h"
#include "TestPaths.h"
#include "ui/LanguageMenu.h"
#include "ui/OperatorMessages.h"
#include "ui/ProjectController.h"
#include "ui/SourceLists.h"
#include "ui/StatusBarPanels.h"
#include "ui/TForm1.h"
#include "ui/commands/AboutWindow.h"
#include "ui/commands/WindowCommands.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QTreeView>
#include <functional>

using namespace velmora;

namespace {

// Markup Qt would take for rich text (the picture it names is opened), and a shortcut mark.
const QString Name = QStringLiteral("<img src=fifo> R&D");

// What the operator sees of a text, and whether it was read as plain text.
struct Shown {
    QString text;
    bool plain = false;
};

// A tooltip is read as rich text whenever it might be; ours always is, and escaped.
Shown fromToolTip(const QString& tip) {
    QTextDocument doc;
    doc.setHtml(tip);
    return {doc.toPlainText(), Qt::mightBeRichText(tip)};
}

// In a menu "&&" shows "&" and a lone "&" marks the letter after it.
Shown fromMenu(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i)
        shown += text[i] == u'&' && i + 1 < text.size() ? text[++i] : text[i];
    return {shown, true};
}

// Runs open() and closes the first modal dialog it brings up; the dialog's labels as they were.
Shown fromLabels(const QWidget* dialog) {
    Shown shown;
    shown.plain = true;
    for (const QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->text().isEmpty()) continue; // the icon
        shown.text += label->text() + u'\n';
        shown.plain = shown.plain && label->textFormat() == Qt::PlainText;
    }
    return shown;
}

Shown fromDialog(const std::function<void()>& open) {
    Shown shown;
    bool seen = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        poll.stop();
        seen = true;
        shown = fromLabels(dialog);
        dialog->done(QDialog::Rejected);
    });
    poll.start();
    open();
    if (!seen) shown.text = QStringLiteral("(no dialog)");
    return shown;
}

// Qt's colour dialog names its own fields; nothing from outside reaches them.
bool inColourDialog(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget())
        if (qobject_cast<const QColorDialog*>(widget)) return true;
    return false;
}

void copyEnglish(const QString& to) {
    QDir().mkpath(QFileInfo(to).path());
    QVERIFY(QFile::copy(checkoutPath(QStringLiteral("/data/Languages/English.lan")), to));
}

enum class Place {
    SourceList,
    LocationsTree,
    RefusedProjectName,
    UnreadableProject,
    ProjectNameDialog,
    LanguageMenu,
    Message,
    Confirmation,
    RetryQuestion,
    Notice,
};

} // namespace

// Names from outside reach the operator as they are, never as markup.
class TestPlainText : public QObject {
    Q_OBJECT

private slots:
    // Start-up may have words for the operator; the boxes under test are shown for real.
    void init() {
        messages::setSink([](messages::Kind, const QString&) { return false; });
    }
    void cleanup() { messages::setSink({}); }

    // One sweep over every window the program opens at start and on the menus: no label guesses.
    void everyLabelIsPlain() {
        QTemporaryDir data;
        testing::MakeShowFolders(data);
        TForm1 w(data.path());
        w.show();
        auto* commands = w.findChild<WindowCommands*>();
        QPointer<AboutWindow> about = commands->about()->ShowAbout();
        w.findChild<QPushButton*>(QStringLiteral("MosBtn"))->click(); // the floating settings
        QStringList guessing;
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* label = qobject_cast<QLabel*>(widget);
                label && label->textFormat() != Qt::PlainText && !inColourDialog(label))
                guessing << label->objectName() + QStringLiteral(" \"") + label->text() + u'"';
        QVERIFY2(guessing.isEmpty(), qPrintable(guessing.join(QStringLiteral(", "))));
        QVERIFY(w.findChildren<QLabel*>().size() > 50);
        if (about) about->close();
    }

    // The status panel names the photo on show; a one-line panel keeps a line break in view.
    void statusPanelKeepsANameOnOneLine() {
        QStatusBar bar;
        StatusBarPanels panels(&bar);
        panels.setStatus(QStringLiteral(" 2. two\nlines\u202e.jpg"));
        QCOMPARE(panels.statusPanel()->text(), QStringLiteral(" 2. two\\nlines\\u202e.jpg"));
    }

    void outsideTextIsShownAsItIs_data() {
        QTest::addColumn<Place>("place");
        QTest::newRow("source picture's tooltip") << Place::SourceList;
        QTest::newRow("folder's tooltip on the Locations tab") << Place::LocationsTree;
        QTest::newRow("refused project name") << Place::RefusedProjectName;
        QTest::newRow("project file that cannot be read") << Place::UnreadableProject;
        QTest::newRow("project name dialog") << Place::ProjectNameDialog;
        QTest::newRow("language menu") << Place::LanguageMenu;
        QTest::newRow("message box") << Place::Message;
        QTest::newRow("question box") << Place::Confirmation;
        QTest::newRow("retry question") << Place::RetryQuestion;
        QTest::newRow("notice beside the window") << Place::Notice;
    }
    void outsideTextIsShownAsItIs() {
        QFETCH(Place, place);
        QTemporaryDir data;
        testing::MakeShowFolders(data);
        const QString root = data.path();
        QFile::copy(root + QStringLiteral("/Sources/source.jpg"),
                    root + QStringLiteral("/Sources/") + Name + ".jpg");
        QVERIFY(QDir().mkpath(root + u'/' + Name));
        TForm1 w(root);
        auto* projects = w.findChild<ProjectController*>();

        Shown shown;
        messages::setSink({});
        switch (place) {
        case Place::SourceList: {
            auto* list = w.findChild<QListWidget*>(QStringLiteral("SourceBox"));
            QVERIFY(list);
            const auto items = list->findItems(Name + ".jpg", Qt::MatchExactly);
            QCOMPARE(items.size(), 1);
            shown = fromToolTip(items.first()->toolTip());
            break;
        }
        case Place::LocationsTree: {
            auto* tree = w.findChild<QTreeView*>(QStringLiteral("ShellTreeView"));
            auto* model = qobject_cast<QFileSystemModel*>(tree->model());
            QVERIFY(model);
            tree->setCurrentIndex(model->index(root + u'/' + Name));
            shown = fromToolTip(tree->toolTip());
            break;
        }
        case Place::RefusedProjectName:
            shown = fromDialog([&] { projects->acceptName(Name + QStringLiteral("/x")); });
            break;
        case Place::UnreadableProject:
            projects->chooseProject = [&](const QString&) {
                return root + u'/' + Name + QStringLiteral(".mpr");
            };
            shown = fromDialog([&] { projects->OpenProject(); });
            break;
        case Place::ProjectNameDialog:
            shown = fromDialog([&] { projects->askName(QStringLiteral("Save project"), Name, Name); });
            break;
        case Place::LanguageMenu: {
            copyEnglish(root + QStringLiteral("/Languages/") + Name + QStringLiteral(".lan"));
            QMenu menu;
            LanguageMenu languages(&menu, nullptr);
            languages.ListLanguages(root + QStringLiteral("/Languages"), Name);
            QCOMPARE(menu.actions().size(), 1);
            shown = fromMenu(menu.actions().first()->text());
            break;
        }
        case Place::Message:
            shown = fromDialog([&] { messages::warning(&w, Name); });
            break;
        case Place::Confirmation:
            shown = fromDialog([&] { messages::confirm(&w, Name); });
            break;
        case Place::RetryQuestion:
            shown = fromDialog(
                [&] { messages::retryOrQuit(&w, Name, QStringLiteral("Retry"), QStringLiteral("Quit")); });
            break;
        case Place::Notice: {
            messages::notice(&w, Name); // returns at once: the show goes on while it is shown
            auto* box = w.findChild<QMessageBox*>(QStringLiteral("NoticeBox"));
            QVERIFY(box);
            QVERIFY(!box->isModal());
            QVERIFY(!QApplication::activeModalWidget());
            shown = fromLabels(box);
            box->close();
            break;
        }
        }
        QVERIFY2(shown.text.contains(Name), qPrintable(shown.text));
        QVERIFY(shown.plain);
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestPlainText test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_plaintext.moc"
