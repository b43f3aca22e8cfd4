#pragma once
// [Support] of the data folder's own settings file: where help and updates come from and which key
// a download must be signed with. A project file may hold the section too; it is never read there,
// since a project is anybody's file and these settings decide what the program runs.

#include "platform/UpdateSignature.h"

#include <QString>
#include <optional>

namespace velmora {

class IniFile;

inline constexpr const char* SupportSection = "Support";
inline constexpr const char* HelpAddressKey = "Help address";
inline constexpr const char* DefaultHelpAddress = "https://www.orvane.example/velmora/help";
inline constexpr const char* UpdateAddressKey = "Update address";
inline constexpr const char* UpdateKeyKey = "Update key";
inline constexpr const char* DefaultUpdateAddress = "https://www.orvane.example/velmora/update.html";

QString HelpAddress(const IniFile& settings);
QString UpdateAddress(const IniFile& settings);
// The key of "Update key" when one is given, else the built-in key. A key given but unreadable is
// no key (nullopt): never fall back to another one silently.
std::optional<MinisignKey> UpdateKey(const IniFile& settings);

} // namespace velmora
