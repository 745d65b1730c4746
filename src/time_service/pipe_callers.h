// What one caller of the time service's pipe may hold: its instances, how many for each user and for callers not yet named, and the answer to a caller it cannot name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "time_service/caller.h"
#include "time_service/request_handler.h"

namespace horalink::time_service {

// How many clients the pipe serves at once. All instances are made at start
// and the pipe allows no more, so a further instance cannot be made by anyone.
inline constexpr size_t kPipeInstances = 16;
// The most instances the clients of one user (by SID) hold at once, from
// connect to disconnect, whatever they send or do not send: a client beyond
// it is dropped at once. Enough for a user's programs asking together (the
// second then hears "busy") while one that has just closed is still being
// let go, not for one user to keep others out.
inline constexpr size_t kPipeInstancesPerUser = 6;
// Windows names a pipe client only once something has been read from it,
// so a client that has not written yet is nobody's: it has the request's
// deadline to write, and no cap on such clients is set, since every client
// passes through that state and a cap an attacker's silent clients filled
// would drop everyone else's at once. One user's named clients never hold
// every instance: the rest are other users' to use.
static_assert(kPipeInstancesPerUser < kPipeInstances);

// The reply to a request read from the pipe: a caller whose user could not
// be read (a client that connected anonymously) is refused with
// "unidentified" before anything else, and writes no event (a user's events
// name the user; one with no name would let anyone fill the log unlimited);
// any other caller gets the handler's reply.
std::string AnswerPipeRequest(TRequestHandler& handler, std::string_view request, const TCaller& caller);

}  // namespace horalink::time_service
