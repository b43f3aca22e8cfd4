#pragma once
// The form a phone's page sends: the guest's name and the photo, as multipart form data.

#include <QByteArray>
#include <QHttpMultiPart>
#include <QNetworkRequest>

inline QHttpMultiPart* GuestUploadForm(const QByteArray& photo, const QByteArray& name) {
    auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart namePart;
    namePart.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"name\"");
    namePart.setBody(name);
    QHttpPart photoPart;
    photoPart.setHeader(QNetworkRequest::ContentDispositionHeader,
                        "form-data; name=\"photo\"; filename=\"IMG_0001.JPG\"");
    photoPart.setHeader(QNetworkRequest::ContentTypeHeader, "image/jpeg");
    photoPart.setBody(photo);
    form->append(namePart);
    form->append(photoPart);
    return form;
}
