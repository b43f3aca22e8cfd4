#pragma once
// A desk that takes what starts like a JPEG (FF D8) and refuses the rest, as the real one does by
// the first bytes, and notes how each upload arrived. Statuses and crops are set by the test.

#include "guests/GuestDesk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <mutex>

struct FakeDesk : velmora::GuestDesk {
    struct Seen {
        velmora::GuestUpload upload;
        QString spoolName;
        QFile::Permissions permissions;
        QByteArray content;
    };

    explicit FakeDesk(QString keep) : keepFolder(std::move(keep)) { QDir().mkpath(keepFolder); }

    Accepted accept(const velmora::GuestUpload& upload) override {
        QFile file(upload.spoolFile);
        file.open(QIODevice::ReadOnly);
        Seen seen{upload, QFileInfo(upload.spoolFile).fileName(), file.permissions(), file.readAll()};
        file.close();
        std::lock_guard lock(mutex);
        seenUploads << seen;
        if (!seen.content.startsWith("\xff\xd8")) {
            QFile::remove(upload.spoolFile);
            return {Refusal::NotAPicture, {}};
        }
        const QString id = QStringLiteral("p%1x").arg(seenUploads.size());
        QFile::rename(upload.spoolFile, keepFolder + "/" + id + ".jpg");
        return {Refusal::None, id};
    }
    std::optional<velmora::GuestPhotoStatus> status(const QString& id) const override {
        std::lock_guard lock(mutex);
        if (!statuses.contains(id)) return std::nullopt;
        return statuses.value(id);
    }
    QByteArray whereJpeg(const QString& id) const override {
        std::lock_guard lock(mutex);
        return crops.value(id);
    }

    QList<Seen> uploads() const {
        std::lock_guard lock(mutex);
        return seenUploads;
    }

    QString keepFolder;
    mutable std::mutex mutex;
    QList<Seen> seenUploads;
    QHash<QString, velmora::GuestPhotoStatus> statuses;
    QHash<QString, QByteArray> crops;
};
