#include "media/AviWriter.h"

namespace velmora {

// Placeholder until the writer lands: opens nothing.
struct AviWriter::Impl {};

AviWriter::AviWriter(QObject* parent) : QObject(parent), d(std::make_unique<Impl>()) {}
AviWriter::~AviWriter() = default;

bool AviWriter::open(const AviWriterOptions&, QString* error) {
    if (error) *error = QStringLiteral("unable to create AVI file");
    return false;
}
bool AviWriter::isOpen() const {
    return false;
}
bool AviWriter::push(const QImage&) {
    return false;
}
bool AviWriter::close(QString*) {
    return true;
}
qint64 AviWriter::framesOffered() const {
    return 0;
}
qint64 AviWriter::framesWritten() const {
    return 0;
}
qint64 AviWriter::framesDropped() const {
    return 0;
}

} // namespace velmora
