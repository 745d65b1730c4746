// No DLLs on POSIX systems: nothing to limit.
#include "platform/dll_search.h"

namespace horalink::platform {

bool RestrictDllSearchToSystemFolder() { return false; }

}  // namespace horalink::platform
