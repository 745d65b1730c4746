// The keys of Settings.ini with the type and default each program reads them
// with, kept in one place: a form asks for agent::LastPort, not for a literal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "settings/ini_file.h"

namespace horalink::settings {

// The one section every key lives in.
inline constexpr std::string_view kSection = "Settings";

// The key names.
namespace keys {
inline constexpr std::string_view LastServer = "LastServer";
inline constexpr std::string_view LastPort = "LastPort";
inline constexpr std::string_view LastTimeOut = "LastTimeOut";
inline constexpr std::string_view MinutesTimerInterval = "MinutesTimerInterval";
inline constexpr std::string_view SyncHours = "SyncHours";
inline constexpr std::string_view SyncMinutes = "SyncMinutes";
inline constexpr std::string_view FlashInterval = "FlashInterval";
inline constexpr std::string_view LogStrQty = "LogStrQty";
inline constexpr std::string_view LockPort = "LockPort";
inline constexpr std::string_view RegAllUsers = "RegAllUsers";
inline constexpr std::string_view ShowTrayIcon = "ShowTrayIcon";
inline constexpr std::string_view Log = "Log";
inline constexpr std::string_view SyncMethod = "SyncMethod";
inline constexpr std::string_view DailyTimerInterval = "DailyTimerInterval";
}  // namespace keys

// A key read as text, with its default.
struct TTextSetting {
  std::string_view Key;
  std::string_view Default;
};

// A key read as an integer, with its default.
struct TIntegerSetting {
  std::string_view Key;
  int32_t Default;
};

// A key read as a boolean, with its default.
struct TBoolSetting {
  std::string_view Key;
  bool Default;
};

// The schedule modes that SyncMethod holds.
namespace sync_method {
inline constexpr int32_t kManual = 0;    // no schedule: by hand from the Configurator only
inline constexpr int32_t kInterval = 1;  // every MinutesTimerInterval seconds
inline constexpr int32_t kHourly = 2;    // every hour
inline constexpr int32_t kDaily = 3;     // once a day at SyncHours:SyncMinutes
inline constexpr int32_t kAtLogon = 4;   // once when started with /onstart at logon
}  // namespace sync_method

// How the Configurator reads each key (it writes them back as it shows them).
namespace configurator {
inline constexpr TTextSetting LastServer {keys::LastServer, "127.0.0.1"};
inline constexpr TTextSetting LastPort {keys::LastPort, "123"};
inline constexpr TTextSetting LastTimeOut {keys::LastTimeOut, "1000"};
inline constexpr TTextSetting MinutesTimerInterval {keys::MinutesTimerInterval, "600"};
inline constexpr TTextSetting SyncHours {keys::SyncHours, "0"};
inline constexpr TTextSetting SyncMinutes {keys::SyncMinutes, "00"};
inline constexpr TTextSetting FlashInterval {keys::FlashInterval, "5"};
inline constexpr TTextSetting LogStrQty {keys::LogStrQty, "1000"};
inline constexpr TBoolSetting LockPort {keys::LockPort, true};
inline constexpr TBoolSetting RegAllUsers {keys::RegAllUsers, true};
inline constexpr TBoolSetting ShowTrayIcon {keys::ShowTrayIcon, true};
inline constexpr TBoolSetting Log {keys::Log, true};
inline constexpr TIntegerSetting SyncMethod {keys::SyncMethod, sync_method::kManual};
}  // namespace configurator

// How the Agent reads each key; it never writes. It reads no LockPort or
// RegAllUsers; Log says whether it writes its result log at all.
namespace agent {
inline constexpr TTextSetting LastServer {keys::LastServer, "127.0.0.1"};
inline constexpr TIntegerSetting LastPort {keys::LastPort, 123};
inline constexpr TIntegerSetting LastTimeOut {keys::LastTimeOut, 1000};
inline constexpr TIntegerSetting MinutesTimerInterval {keys::MinutesTimerInterval, 600};
inline constexpr TIntegerSetting SyncHours {keys::SyncHours, 0};
inline constexpr TIntegerSetting SyncMinutes {keys::SyncMinutes, 0};
inline constexpr TIntegerSetting FlashInterval {keys::FlashInterval, 5};
inline constexpr TIntegerSetting LogStrQty {keys::LogStrQty, 1000};
inline constexpr TIntegerSetting ShowTrayIcon {keys::ShowTrayIcon, 1};
inline constexpr TIntegerSetting SyncMethod {keys::SyncMethod, sync_method::kManual};
inline constexpr TIntegerSetting DailyTimerInterval {keys::DailyTimerInterval, 20};
inline constexpr TBoolSetting Log {keys::Log, true};
}  // namespace agent

// One read of a key of the Settings section with its type and default.
std::string Read(const TIniFile& ini, const TTextSetting& setting);
int32_t Read(const TIniFile& ini, const TIntegerSetting& setting);
bool Read(const TIniFile& ini, const TBoolSetting& setting);

// One write of a key of the Settings section.
void Write(TIniFile& ini, const TTextSetting& setting, std::string_view value);
void Write(TIniFile& ini, const TBoolSetting& setting, bool value);

}  // namespace horalink::settings
