/*
 * Looks up the help address, the update address and the signing key in [Support], falling back to
 * built-in values when the setting is blank.
 */
#include "config/SupportSettings.h"

#include "config/IniFile.h"

namespace velmora {

namespace {

// Trims the value, so a setting of nothing but spaces counts as not given in the three callers.
QString support(const IniFile& settings, const char* key) {
    return settings.readString(QLatin1String(SupportSection), QLatin1String(key)).trimmed();
}

} // namespace

QString HelpAddress(const IniFile& settings) {
    const QString address = support(settings, HelpAddressKey);
    return address.isEmpty() ? QString::fromLatin1(DefaultHelpAddress) : address;
}

QString UpdateAddress(const IniFile& settings) {
    const QString address = support(settings, UpdateAddressKey);
    return address.isEmpty() ? QString::fromLatin1(DefaultUpdateAddress) : address;
}

std::optional<MinisignKey> UpdateKey(const IniFile& settings) {
    const QString key = support(settings, UpdateKeyKey);
    return key.isEmpty() ? BuiltInUpdateKey() : ParseMinisignKey(key);
}

} // namespace velmora
