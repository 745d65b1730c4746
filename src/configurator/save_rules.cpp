// The Configurator's rules of saving, by kind of start.
#include "configurator/save_rules.h"

namespace horalink::configurator {

TStartKind StartKindOf(bool settings_writable, bool carried) {
  // A carried start that still may not write asks for an administrator again.
  if (!settings_writable) return TStartKind::NeedsAdministrator;
  return carried ? TStartKind::Carried : TStartKind::Ordinary;
}

TSaveRules SaveRulesOf(TStartKind kind) {
  switch (kind) {
    case TStartKind::Ordinary:
      return {.ModeAppliedWhenSelected = true,
              .ModeAppliedBySave = false,
              .SavedAsTheWindowCloses = true,
              .SaveStartsElevated = false,
              .AsksBeforeAllowingServer = false};
    case TStartKind::NeedsAdministrator:
      // The mode travels with the other values to the elevated start.
      return {.ModeAppliedWhenSelected = false,
              .ModeAppliedBySave = false,
              .SavedAsTheWindowCloses = false,
              .SaveStartsElevated = true,
              .AsksBeforeAllowingServer = false};
    case TStartKind::Carried:
      // What a user carried is theirs until the administrator presses the
      // save button: declining is closing the window, whichever way.
      return {.ModeAppliedWhenSelected = false,
              .ModeAppliedBySave = true,
              .SavedAsTheWindowCloses = false,
              .SaveStartsElevated = false,
              .AsksBeforeAllowingServer = true};
  }
  return SaveRulesOf(TStartKind::Carried);
}

}  // namespace horalink::configurator
