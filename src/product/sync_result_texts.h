// The texts both programs show the user for a synchronisation's result: the Agent in its balloon, the Configurator in its status bar.
#pragma once

namespace horalink::product {

// Followed by the date and " в " and the time.
inline constexpr char kSyncSucceededText[] = "Время успешно синхронизировано ";
inline constexpr char kSyncFailedText[] = "Время не синхронизировано ";

}  // namespace horalink::product
