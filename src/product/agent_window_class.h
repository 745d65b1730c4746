// How the Configurator finds and unloads the Agents running in this session:
// the Agent's hidden tray window has this window class, and a WM_CLOSE posted
// to it ends that Agent exactly as its tray menu's exit command does.
#pragma once

namespace horalink::product {

inline constexpr char kAgentWindowClass[] = "HoralinkAgentTrayWindow";

}  // namespace horalink::product
