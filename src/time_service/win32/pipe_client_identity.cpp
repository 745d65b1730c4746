// The pipe client's process id from the pipe, and its user SID from its token, read while impersonating it.
#include "time_service/win32/pipe_client_identity.h"

#include <sddl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/text_win32.h"

namespace horalink::time_service {
namespace {

// The token's user as SID text; empty when it cannot be read.
std::string TokenUserSid(HANDLE token) {
  DWORD bytes = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &bytes);
  if (bytes == 0) return {};
  std::vector<BYTE> buffer(bytes);
  if (!GetTokenInformation(token, TokenUser, buffer.data(), bytes, &bytes)) return {};
  wchar_t* text = nullptr;
  if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) return {};
  const std::string sid = platform::win32::WideToUtf8(text);
  LocalFree(text);
  return sid;
}

}  // namespace

TCaller IdentifyPipeClient(HANDLE pipe) {
  TCaller caller;
  ULONG process_id = 0;
  if (GetNamedPipeClientProcessId(pipe, &process_id)) caller.ProcessId = process_id;
  if (!ImpersonateNamedPipeClient(pipe)) return caller;
  HANDLE token = nullptr;
  // Opened with the service's own rights (OpenAsSelf), only to query.
  const BOOL opened = OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token);
  // The service must never go on as its client: a thread that cannot go
  // back to the service's identity ends the service (its failure actions
  // start it again).
  if (!RevertToSelf()) std::abort();
  if (opened) {
    caller.UserSid = TokenUserSid(token);
    CloseHandle(token);
  }
  return caller;
}

}  // namespace horalink::time_service
