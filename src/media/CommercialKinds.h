#pragma once
// Which files the commercials list holds and how each is played. Extensions are compared without
// regard to case: an "AD.JPG" is a still like "ad.jpg".

#include <QString>
#include <QStringList>

namespace velmora {

enum class CommercialKind { Still, Video, Unknown };

// Lower-case extensions, without the dot, of the files the commercials list takes.
const QStringList& CommercialExtensions();
CommercialKind CommercialKindOf(const QString& path);

} // namespace velmora
