// The settings an elevated start of the Configurator carries on its command
// line: what the window showed comes back exactly, and anything else is
// refused whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "settings/carried_settings.h"

namespace horalink::settings {
namespace {

TEST(CarriedSettingsTest, WhatTheWindowShowedComesBackExactly) {
  const TCarriedSettings shown = {
      {"LastServer", "ntp.пример; time \"a\" b%20;x"},
      {"LastPort", "5123"},
      {"LastTimeOut", ""},
      {"SyncMinutes", "07"},
      {"LockPort", "0"},
      {"RegAllUsers", "1"},
      {"SyncMethod", "4"},
  };
  const std::string arguments = FormatCarriedSettings(shown);
  EXPECT_EQ(arguments.find('"'), std::string::npos);
  EXPECT_EQ(arguments.rfind("/save ", 0), 0u);
  // One word per setting: the command line's own quoting plays no part.
  EXPECT_EQ(std::count(arguments.begin(), arguments.end(), ' '), static_cast<long>(shown.size()));
  EXPECT_EQ(ParseCarriedSettings(arguments), shown);
  EXPECT_EQ(ParseCarriedSettings("/save"), TCarriedSettings {});
  EXPECT_EQ(ParseCarriedSettings("  /save   LastPort=1  "), (TCarriedSettings {{"LastPort", "1"}}));
}

TEST(CarriedSettingsTest, AnythingNotRightIsRefusedWhole) {
  const std::string long_text(kMaxCarriedValueBytes + 1, 'a');
  const char* const cases[] = {
      "",                                    // an ordinary start
      "/onstart",                            // not this switch
      "/SAVE LastPort=1",                    // the switch as written only
      "LastPort=1",                          // no switch
      "/save LastPort",                      // no value
      "/save DailyTimerInterval=20",         // a key the Configurator does not write
      "/save Unknown=1",                     // not a key at all
      "/save lastport=1",                    // a key as written only
      "/save LastPort=1 LastPort=2",         // twice
      "/save LastServer=a%0D%0ASyncMethod=4",  // a line break into the file
      "/save LastServer=%09x",               // a control character
      "/save LastServer=%C2%85",             // a C1 control character
      "/save LastServer=%FF",                // not UTF-8
      "/save LastServer=%C0%AF",             // overlong UTF-8
      "/save LastServer=%4",                 // a broken escape
      "/save LastServer=%G1",                // not hex
      "/save LastServer=a\"b",               // a character that is always escaped
      "/save LastServer=a/b",                // likewise
      "/save LastPort=12a",                  // an integer that is not digits
      "/save LastPort=-1",                   // nor signed
      "/save LastPort=1234567890",           // over nine digits
      "/save LockPort=2",                    // a boolean other than 0 or 1
      "/save LockPort=",                     // nor empty
      "/save SyncMethod=5",                  // a mode beyond the range
      "/save SyncMethod=",                   // no mode
  };
  for (const char* arguments : cases) {
    SCOPED_TRACE(arguments);
    EXPECT_EQ(ParseCarriedSettings(arguments), std::nullopt);
  }
  EXPECT_EQ(ParseCarriedSettings("/save LastServer=" + long_text), std::nullopt);
  EXPECT_NE(ParseCarriedSettings("/save LastServer=" + long_text.substr(1)), std::nullopt);
  EXPECT_EQ(ParseCarriedSettings("/save " + std::string(20000, 'x')), std::nullopt);
}

}  // namespace
}  // namespace horalink::settings
