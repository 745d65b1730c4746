// The verdict on Windows' time service and the words for it.
#include "sync/windows_time_verdict.h"

#include "platform/ascii_case.h"

namespace horalink::sync {

TWindowsTimeVerdict JudgeWindowsTime(const platform::TWindowsTimeState& state) {
  if (!state.Installed) return TWindowsTimeVerdict::Absent;
  if (state.Start == platform::TServiceStart::Disabled) return TWindowsTimeVerdict::Idle;
  if (!state.Type) return TWindowsTimeVerdict::Syncs;
  if (platform::SameIgnoringAsciiCase(*state.Type, "NoSync")) return TWindowsTimeVerdict::Idle;
  if (platform::SameIgnoringAsciiCase(*state.Type, "NT5DS")) return TWindowsTimeVerdict::Domain;
  // NTP, AllSync, and any value this program does not know: the service may sync.
  return TWindowsTimeVerdict::Syncs;
}

std::string WindowsTimeNotice(TWindowsTimeVerdict verdict) {
  switch (verdict) {
    case TWindowsTimeVerdict::Absent:
    case TWindowsTimeVerdict::Idle:
      return {};
    case TWindowsTimeVerdict::Syncs:
      return "Служба времени Windows тоже синхронизирует часы этого компьютера, и две программы "
             "будут переводить их по очереди. Администратор может передать синхронизацию Horalink: "
             "установить пакет с параметром W32TIME=nosync или выполнить "
             "\"w32tm /config /syncfromflags:NO /update\".";
    case TWindowsTimeVerdict::Domain:
      return "Компьютер входит в домен, и служба времени Windows берет время у домена. Время членов "
             "домена лучше оставить домену: от него зависит вход в сеть (Kerberos). Администратор "
             "домена может задать внешний источник времени на контроллере домена, а Horalink здесь "
             "не включать.";
  }
  return {};
}

}  // namespace horalink::sync
