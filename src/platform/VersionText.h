#pragma once

#include <QString>

namespace velmora {

inline constexpr const char* InstalledVersion = "4.1.0.101";

// "major.minor.release.build" -> "v<major>.<minor> build <build>"; missing parts read as 0.
QString VersionText(const QString& version = QString::fromLatin1(InstalledVersion));

} // namespace velmora
