// The Configurator as a program: its title and windows on an application object.
#pragma once

#include "platform/services.h"
#include "product/product_info.h"
#include "ui/application.h"

namespace horalink::configurator {

// The application title: taskbar text and caption of the error boxes.
inline constexpr char kApplicationTitle[] = HORALINK_PRODUCT_NAME " v" HORALINK_VERSION;

// The command line that unloads the Agents of this session and ends, with no
// window and the settings untouched: what the Windows Installer package runs
// for the user who installs, upgrades or removes it, so that no running
// Agent holds its program file. Ends with 0 when every Agent ended within
// kUnloadAgentsWaitMs (or none ran), 1 when one still runs.
inline constexpr char kUnloadAgentsArgument[] = "/unloadagents";
inline constexpr int kUnloadAgentsWaitMs = 10000;

// Runs the Configurator on the application until it ends. When another
// Configurator of this session runs (and this one is not the elevated start
// that saves for it), brings that one to the front and returns at once.
// Otherwise sets the title,
// creates the main window (which loads the settings) and the hidden About
// window, runs the message loop, then destroys the windows (the main one
// writing the settings). Returns the exit code: kExitSettingsSaved when the
// settings were written, kExitSettingsNotSaved when not. Given exactly
// kUnloadAgentsArgument, unloads the Agents instead and shows nothing.
int RunProgram(ui::TApplication& application, const platform::TServices& services);

}  // namespace horalink::configurator
