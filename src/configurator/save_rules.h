// When the Configurator's window writes what it shows: the settings, the
// schedule mode with the Agent's autostart value, and the time service's
// list of allowed servers; one row for each way the window can start.
#pragma once

namespace horalink::configurator {

enum class TStartKind {
  // The settings are this user's to write: portable, or an administrator's own start.
  Ordinary,
  // This user may not write them: an elevated start of the Configurator saves.
  NeedsAdministrator,
  // The elevated start that carries a user's values on its command line, for
  // an administrator to look at and save, or not.
  Carried,
};

struct TSaveRules {
  // Selecting a schedule mode stores it and sets the autostart value at once.
  bool ModeAppliedWhenSelected;
  // The save button stores the selected mode and sets the autostart value.
  bool ModeAppliedBySave;
  // Closing the window by any other way (close box, Alt+F4, WM_CLOSE), or
  // its destruction at the end of the session, writes the settings.
  bool SavedAsTheWindowCloses;
  // The save button starts the Configurator elevated with the values shown.
  bool SaveStartsElevated;
  // Each typed server is put to the administrator as a question of its own
  // (No by default) before it joins the list of allowed servers.
  bool AsksBeforeAllowingServer;
};

// The kind of start: whether this user may write the settings file, and
// whether the command line carried values.
TStartKind StartKindOf(bool settings_writable, bool carried);

TSaveRules SaveRulesOf(TStartKind kind);

}  // namespace horalink::configurator
