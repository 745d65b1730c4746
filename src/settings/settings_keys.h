// The keys of Settings.ini in one table: each key's type, default, range,
// the programs that read it and the installer's property that writes it.
// Each program's typed read of a key (configurator::LastPort, agent::LastPort)
// is made from its row, so a form asks for agent::LastPort, not for a literal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/time_server_rules.h"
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

// What a key holds.
enum class TSettingType {
  Text,
  Integer,
  Boolean,  // an integer, 0 false, anything else true; the Configurator writes 1 or 0
};

// The programs that read a key, as flags.
inline constexpr unsigned kReadByConfigurator = 1;
inline constexpr unsigned kReadByAgent = 2;

// The values a key may hold, both ends included.
struct TIntegerRange {
  int32_t Min;
  int32_t Max;
};

// One key of the table.
struct TSettingRow {
  std::string_view Key;
  TSettingType Type;
  std::string_view Default;              // as the Configurator shows and writes it
  std::optional<TIntegerRange> Range;    // the values the programs and the installer accept for it
  unsigned ReadBy;                       // kReadByConfigurator, kReadByAgent
  std::string_view InstallerProperty;    // the MSI's public property that writes it, or empty
  // What the property's value is, in ASCII, for the MSI's refusal and the
  // README's table (both add the range): packaging/settings_properties.cpp.
  std::string_view InstallerText = "";
};

// The schedule modes that SyncMethod holds.
namespace sync_method {
inline constexpr int32_t kManual = 0;    // no schedule: by hand from the Configurator only
inline constexpr int32_t kInterval = 1;  // every MinutesTimerInterval seconds
inline constexpr int32_t kHourly = 2;    // every hour
inline constexpr int32_t kDaily = 3;     // once a day at SyncHours:SyncMinutes
inline constexpr int32_t kAtLogon = 4;   // once when started with /onstart at logon
}  // namespace sync_method

// Every key of the Settings section. The MSI's property checks
// (packaging/make-msi.sh) and the README's table of properties are made
// from it (packaging/settings_properties.cpp). LockPort has no property of
// its own: a PORT other than 123 also writes LockPort=0.
inline constexpr unsigned kReadByBoth = kReadByConfigurator | kReadByAgent;
inline constexpr TSettingRow kSettings[] = {
    // clang-format off
    // key                        type                    default      range         read by              property
    {keys::LastServer,           TSettingType::Text,    "127.0.0.1", std::nullopt,  kReadByBoth,         "SERVER",
     "the time server's name or address, or several separated by ; or blanks, tried in order"},
    {keys::LastPort,             TSettingType::Integer, "123",       {{1, 65535}},  kReadByBoth,         "PORT",
     "the time server's UDP port"},
    {keys::LastTimeOut,          TSettingType::Integer, "1000",      {{1, 9999}},   kReadByBoth,         "TIMEOUT",
     "the reply timeout in milliseconds"},
    {keys::MinutesTimerInterval, TSettingType::Integer, "600",       {{platform::kMinSecondsPerExchange, 99999}},
                                                                                    kReadByBoth,         "INTERVAL",
     "the seconds between syncs in mode 1"},
    {keys::SyncHours,            TSettingType::Integer, "0",         {{0, 23}},     kReadByBoth,         "SYNCHOURS",
     "the hour of the daily sync"},
    {keys::SyncMinutes,          TSettingType::Integer, "00",        {{0, 59}},     kReadByBoth,         "SYNCMINUTES",
     "the minute of the daily sync"},
    {keys::FlashInterval,        TSettingType::Integer, "5",         {{1, 99}},     kReadByBoth,         ""},
    {keys::LogStrQty,            TSettingType::Integer, "1000",      {{1, 99999}},  kReadByBoth,         ""},
    {keys::LockPort,             TSettingType::Boolean, "1",         std::nullopt,  kReadByConfigurator, ""},
    {keys::RegAllUsers,          TSettingType::Boolean, "1",         std::nullopt,  kReadByConfigurator, ""},
    {keys::ShowTrayIcon,         TSettingType::Boolean, "1",         {{0, 1}},      kReadByBoth,         "SHOWTRAYICON",
     "1 to show the Agent's tray icon and balloons, 0 to hide them"},
    {keys::Log,                  TSettingType::Boolean, "1",         std::nullopt,  kReadByBoth,         ""},
    {keys::SyncMethod,           TSettingType::Integer, "0",         {{sync_method::kManual, sync_method::kAtLogon}},
                                                                                    kReadByBoth,         "SYNCMETHOD",
     "the schedule: 0 by hand only, 1 every INTERVAL seconds, 2 every hour, 3 daily at SYNCHOURS:SYNCMINUTES, 4 at logon"},
    {keys::DailyTimerInterval,   TSettingType::Integer, "20",        std::nullopt,  kReadByAgent,        ""},
    // clang-format on
};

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

// The typed reads of the table's rows, made at compile time: a key not in
// the table, read by a program its row does not name, or read as a type it
// does not hold, does not compile.
namespace schema {

consteval const TSettingRow& Row(std::string_view key, unsigned reader) {
  for (const TSettingRow& row : kSettings) {
    if (row.Key != key) continue;
    if ((row.ReadBy & reader) == 0) throw "the key's row does not name this program as a reader";
    return row;
  }
  throw "the key is not in kSettings";
}

// The default's digits as a number (a default is written in decimal digits).
consteval int32_t DecimalValue(std::string_view digits) {
  if (digits.empty()) throw "an integer default is empty";
  int32_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') throw "an integer default is not decimal digits";
    value = value * 10 + (c - '0');
  }
  return value;
}

// Any key as the text stored (the Configurator shows numbers as they are).
consteval TTextSetting Text(std::string_view key, unsigned reader) {
  return {key, Row(key, reader).Default};
}

// An integer or boolean key as a number.
consteval TIntegerSetting Integer(std::string_view key, unsigned reader) {
  const TSettingRow& row = Row(key, reader);
  if (row.Type == TSettingType::Text) throw "a text key is read as an integer";
  return {key, DecimalValue(row.Default)};
}

consteval TBoolSetting Boolean(std::string_view key, unsigned reader) {
  const TSettingRow& row = Row(key, reader);
  if (row.Type != TSettingType::Boolean) throw "a key that is not boolean is read as a boolean";
  return {key, DecimalValue(row.Default) != 0};
}

}  // namespace schema

// How the Configurator reads each key (it writes them back as it shows them).
namespace configurator {
inline constexpr unsigned kReader = kReadByConfigurator;
inline constexpr TTextSetting LastServer = schema::Text(keys::LastServer, kReader);
inline constexpr TTextSetting LastPort = schema::Text(keys::LastPort, kReader);
inline constexpr TTextSetting LastTimeOut = schema::Text(keys::LastTimeOut, kReader);
inline constexpr TTextSetting MinutesTimerInterval = schema::Text(keys::MinutesTimerInterval, kReader);
inline constexpr TTextSetting SyncHours = schema::Text(keys::SyncHours, kReader);
inline constexpr TTextSetting SyncMinutes = schema::Text(keys::SyncMinutes, kReader);
inline constexpr TTextSetting FlashInterval = schema::Text(keys::FlashInterval, kReader);
inline constexpr TTextSetting LogStrQty = schema::Text(keys::LogStrQty, kReader);
inline constexpr TBoolSetting LockPort = schema::Boolean(keys::LockPort, kReader);
inline constexpr TBoolSetting RegAllUsers = schema::Boolean(keys::RegAllUsers, kReader);
inline constexpr TBoolSetting ShowTrayIcon = schema::Boolean(keys::ShowTrayIcon, kReader);
inline constexpr TBoolSetting Log = schema::Boolean(keys::Log, kReader);
inline constexpr TIntegerSetting SyncMethod = schema::Integer(keys::SyncMethod, kReader);
}  // namespace configurator

// How the Agent reads each key; it never writes. It reads no LockPort or
// RegAllUsers; Log says whether it writes its result log at all;
// ShowTrayIcon is a number to it (1 shows, 0 hides, others neither).
namespace agent {
inline constexpr unsigned kReader = kReadByAgent;
inline constexpr TTextSetting LastServer = schema::Text(keys::LastServer, kReader);
inline constexpr TIntegerSetting LastPort = schema::Integer(keys::LastPort, kReader);
inline constexpr TIntegerSetting LastTimeOut = schema::Integer(keys::LastTimeOut, kReader);
inline constexpr TIntegerSetting MinutesTimerInterval = schema::Integer(keys::MinutesTimerInterval, kReader);
inline constexpr TIntegerSetting SyncHours = schema::Integer(keys::SyncHours, kReader);
inline constexpr TIntegerSetting SyncMinutes = schema::Integer(keys::SyncMinutes, kReader);
inline constexpr TIntegerSetting FlashInterval = schema::Integer(keys::FlashInterval, kReader);
inline constexpr TIntegerSetting LogStrQty = schema::Integer(keys::LogStrQty, kReader);
inline constexpr TIntegerSetting ShowTrayIcon = schema::Integer(keys::ShowTrayIcon, kReader);
inline constexpr TIntegerSetting SyncMethod = schema::Integer(keys::SyncMethod, kReader);
inline constexpr TIntegerSetting DailyTimerInterval = schema::Integer(keys::DailyTimerInterval, kReader);
inline constexpr TBoolSetting Log = schema::Boolean(keys::Log, kReader);
}  // namespace agent

// The port's default is the standard one, which the layers below know as a
// number (the row holds it as the text the Configurator shows).
static_assert(agent::LastPort.Default == platform::kStandardNtpPort);

// The values a key may hold, from its row; none for text and for keys
// whose every value means something (the booleans).
constexpr std::optional<TIntegerRange> RangeOf(std::string_view key) {
  for (const TSettingRow& row : kSettings) {
    if (row.Key == key) return row.Range;
  }
  return std::nullopt;
}

// One read of a key of the Settings section with its type and default.
std::string Read(const TIniFile& ini, const TTextSetting& setting);
int32_t Read(const TIniFile& ini, const TIntegerSetting& setting);
bool Read(const TIniFile& ini, const TBoolSetting& setting);

// One write of a key of the Settings section.
void Write(TIniFile& ini, const TTextSetting& setting, std::string_view value);
void Write(TIniFile& ini, const TBoolSetting& setting, bool value);

}  // namespace horalink::settings
