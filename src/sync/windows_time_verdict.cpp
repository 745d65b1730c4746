// The verdict on Windows' time service and the words for it.
#include "sync/windows_time_verdict.h"

#include <algorithm>
#include <string_view>

#include "platform/ascii_case.h"
#include "product/product_info.h"
#include "product/windows_time_events.h"

namespace horalink::sync {

// Judges whether Windows' time service also steps this clock, and builds the warning about it.
// WindowsTimeEvent runs the chain: JudgeWindowsTime turns the state into a verdict,
// WindowsTimeServers makes the peer list readable, and WindowsTimeNotice turns both into the text,
// which is empty when there is nothing to log. A Type that is missing or unknown counts as Syncs,
// so doubt leads to a warning.
TWindowsTimeVerdict JudgeWindowsTime(const platform::TWindowsTimeState& state) {
  if (!state.Installed) return TWindowsTimeVerdict::Absent;
  // Tested before Type, so a disabled service of Type NT5DS is Idle, not Domain, and gives no
  // notice.
  if (state.Start == platform::TServiceStart::Disabled) return TWindowsTimeVerdict::Idle;
  if (!state.Type) return TWindowsTimeVerdict::Syncs;
  if (platform::SameIgnoringAsciiCase(*state.Type, "NoSync")) return TWindowsTimeVerdict::Idle;
  if (platform::SameIgnoringAsciiCase(*state.Type, "NT5DS")) return TWindowsTimeVerdict::Domain;
  // NTP, AllSync, and any value this program does not know: the service may sync.
  return TWindowsTimeVerdict::Syncs;
}

std::string WindowsTimeServers(const platform::TWindowsTimeState& state) {
  if (!state.NtpServer) return {};
  // Peers are separated by blanks; each may carry its mode flags after a comma.
  std::string servers;
  const std::string_view text = *state.NtpServer;
  size_t at = 0;
  while (at < text.size()) {
    // The last peer has no blank after it: find gives npos, and min cuts that to the text's end.
    // For "a,0x9 b" end is 5, then 7, and the hosts are "a" and "b". Two blanks in a row make an
    // empty peer, which is skipped below.
    const size_t end = std::min(text.find(' ', at), text.size());
    const std::string_view peer = text.substr(at, end - at);
    const std::string_view host = peer.substr(0, peer.find(','));
    if (!host.empty()) {
      if (!servers.empty()) servers += ", ";
      servers += host;
    }
    // Steps over the blank; after the last peer this is one past the size, which ends the loop.
    at = end + 1;
  }
  return servers;
}

std::string WindowsTimeNotice(TWindowsTimeVerdict verdict, const std::string& servers) {
  switch (verdict) {
    case TWindowsTimeVerdict::Absent:
    case TWindowsTimeVerdict::Idle:
      return {};
    // The comma WindowsTimeServers writes between hosts picks the plural, so the two must change
    // together.
    case TWindowsTimeVerdict::Syncs: {
      // "(сервер a)", or "(серверы a, b)" for several.
      const char* named = servers.find(',') == std::string::npos ? " (сервер " : " (серверы ";
      return "Служба времени Windows тоже синхронизирует часы этого компьютера" +
             (servers.empty() ? std::string() : named + servers + ")") +
             ". Две программы будут переводить часы по очереди, каждая по своему серверу. Администратор может "
             "передать синхронизацию " HORALINK_PRODUCT_NAME ": установить пакет с параметром W32TIME=nosync "
             "или выполнить команду \"w32tm /config /syncfromflags:NO /update\".";
    }
    case TWindowsTimeVerdict::Domain:
      return "Компьютер входит в домен, и служба времени Windows берет время у домена. Время членов домена "
             "лучше оставить домену: от точности часов зависит вход в сеть (Kerberos). Администратор домена "
             "может задать внешний источник времени на контроллере домена, а здесь выбрать режим "
             "\"Вручную из конфигуратора\".";
  }
  return {};
}

std::optional<platform::TEvent> WindowsTimeEvent(const platform::TWindowsTimeState& state) {
  const TWindowsTimeVerdict verdict = JudgeWindowsTime(state);
  const std::string servers = WindowsTimeServers(state);
  const std::string notice = WindowsTimeNotice(verdict, servers);
  if (notice.empty()) return std::nullopt;
  // A missing Type, judged as Syncs, goes into the event as an empty string.
  return product::events::WindowsTimeAlsoSyncs(state.Type.value_or(""), servers, notice);
}

}  // namespace horalink::sync
