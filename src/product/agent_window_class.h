// The window class of the Agent's hidden tray window. The Configurator finds
// the Agents running in this session by it, to unload them.
#pragma once

namespace horalink::product {

inline constexpr char kAgentWindowClass[] = "HoralinkAgentTrayWindow";

}  // namespace horalink::product
