/*
 * Checks an update page from the command line and, when a folder is given, downloads and verifies
 * the offered file. The address and key come from the options or from a settings file, and an
 * UpdateClient then works in two stages, page first and file second. Both stages wait in the same
 * local event loop, and a failure in either leaves its text in one shared string that is tested
 * after the wait. The download depends on the info read by the first stage, so the stages cannot
 * change places.
 */
#include "cli/UpdateCheckCommand.h"

#include "cli/CommandKit.h"
#include "config/IniFile.h"
#include "config/SupportSettings.h"
#include "platform/UpdateClient.h"
#include "platform/VersionText.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

namespace velmora {

namespace {

void declare(CommandArguments& cl) {
    cl.add({QStringLiteral("address"), QStringLiteral("The update page (http or https)."),
            QStringLiteral("URL")});
    cl.add({QStringLiteral("key"),
            QStringLiteral("The maker's minisign public key: the RW... line of its .pub file."),
            QStringLiteral("PUBKEY")});
    cl.add({QStringLiteral("settings"),
            QStringLiteral("Take the address and key from [Support] of this settings file instead."),
            QStringLiteral("INI")});
    cl.add({QStringLiteral("download"),
            QStringLiteral("Fetch and verify the offered file into DIR; it is never run."),
            QStringLiteral("DIR")});
}

// The colon is added only when there is a detail, so a failure without one does not end in a
// dangling ": ".
QString failureLine(UpdateClient::Failure failure, const QString& detail) {
    const QString text = QLatin1String(UpdateClient::failureWords(failure, detail).second);
    return detail.isEmpty() ? text : text + QStringLiteral(": ") + detail;
}

} // namespace

int RunUpdateCommand(const QStringList& args) {
    CommandArguments cl(QStringLiteral("update"),
                        QStringLiteral("Checks the maker's update page: prints \"offered: VERSION\" or \"no "
                                       "update\"; with --download fetches and verifies the file and prints "
                                       "\"verified: PATH\"."));
    declare(cl);
    // A code of 0 or more ends the command with that code; a negative one means carry on.
    if (const int code = cl.parse(args); code >= 0) return code;
    const QString settings = cl.value(QStringLiteral("settings"));
    const QString folder = cl.value(QStringLiteral("download"));
    const bool fromSettings = cl.isSet(QStringLiteral("settings"));

    QString address;
    std::optional<MinisignKey> key;
    if (fromSettings) {
        if (cl.isSet(QStringLiteral("address")) || cl.isSet(QStringLiteral("key")))
            return cl.usage(QStringLiteral("--settings takes the place of --address and --key."));
        if (!QFileInfo(settings).isFile())
            return cl.fail(ExitUsage, QStringLiteral("no settings file %1").arg(settings));
        const IniFile ini = IniFile::load(settings);
        address = UpdateAddress(ini);
        key = UpdateKey(ini);
        // A key that cannot be used stops only a download. A plain check from the settings file
        // goes on with no key.
        if (!key && !folder.isEmpty())
            return cl.fail(
                ExitFailed,
                QStringLiteral("the update key in %1 is not a valid minisign public key").arg(settings));
    } else {
        if (!cl.isSet(QStringLiteral("address")))
            return cl.usage(QStringLiteral("--address or --settings is required."));
        address = cl.value(QStringLiteral("address"));
        if (cl.isSet(QStringLiteral("key"))) {
            key = ParseMinisignKey(cl.value(QStringLiteral("key")));
            if (!key) return cl.usage(QStringLiteral("--key needs the RW... line of a minisign public key."));
        } else if (!folder.isEmpty()) {
            return cl.usage(QStringLiteral("--download needs --key."));
        }
    }

    UpdateClient client;
    client.setInstalledVersion(QString::fromLatin1(InstalledVersion));
    client.setPublicKey(key);
    QEventLoop loop;
    QString failed;
    // An empty string means success to the tests after each wait, so this has to store some text
    // before it ends the loop.
    const auto failure = [&](UpdateClient::Failure f, const QString& detail) {
        failed = failureLine(f, detail);
        loop.quit();
    };
    QObject::connect(&client, &UpdateClient::infoRead, &loop, &QEventLoop::quit);
    QObject::connect(&client, &UpdateClient::checkFailed, &loop, failure);
    client.fetchInfo(QUrl(address));
    // The request may already have ended inside fetchInfo. Its quit() would then have come before
    // exec(), where it has no effect, and the loop would wait for a signal that is already past.
    if (client.busy()) loop.exec();
    if (!failed.isEmpty()) return cl.fail(ExitFailed, failed);

    QTextStream out(stdout);
    const UpdateInfo& info = client.info();
    // Nothing newer still counts as success, so a script has to read the printed line, not the
    // exit code.
    if (!IsNewerVersion(info.version, QString::fromLatin1(InstalledVersion))) {
        out << "no update" << Qt::endl;
        return ExitDone;
    }
    out << "offered: " << info.version << Qt::endl;
    if (folder.isEmpty()) return ExitDone;

    const QUrl file = client.downloadAddress();
    if (file.isEmpty()) return cl.fail(ExitFailed, failureLine(UpdateClient::Failure::BadAddress, {}));
    if (!QDir().mkpath(folder))
        return cl.fail(ExitFailed, QStringLiteral("cannot create the folder %1").arg(folder));
    // Checked in a private folder of its own, which goes with the command.
    QTemporaryDir work;
    if (!work.isValid()) return cl.fail(ExitFailed, work.errorString());
    client.setWorkFolder(work.filePath(QStringLiteral("updates")));
    QString name = file.fileName();
    // An address ending in a slash has no file name, and ".." would point out of the folder. Both
    // become "update", while a path ending in /setup.exe keeps "setup.exe".
    if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) name = QStringLiteral("update");
    QObject::connect(&client, &UpdateClient::downloadVerified, &loop, &QEventLoop::quit);
    QObject::connect(&client, &UpdateClient::downloadFailed, &loop, failure);
    client.download(info.download, QDir(folder).absoluteFilePath(name));
    if (client.busy()) loop.exec();
    if (!failed.isEmpty()) return cl.fail(ExitFailed, failed);
    out << "verified: " << client.verifiedUpdate().target << Qt::endl;
    return ExitDone;
}

} // namespace velmora
