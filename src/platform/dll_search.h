// Where the program looks for DLLs it loads by bare name.
#pragma once

namespace horalink::platform {

// Limits the search for DLLs loaded by bare name to the system folder, so a
// DLL planted beside the executable (an install folder where users may
// create files) never runs inside the program. Called first thing by each
// program. True when the search is limited; false where the system cannot
// (Windows Vista or 7 without the update that brought it) or on systems
// without DLLs.
bool RestrictDllSearchToSystemFolder();

}  // namespace horalink::platform
