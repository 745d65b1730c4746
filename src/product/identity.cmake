# The product's identity, each name written once: the product and the Agent
# as the user reads them, the programs' files, and the names under which
# Windows knows the service, its pipe, its machine settings and the Agent's
# autostart. The version is project()'s in the top CMakeLists.txt. The code
# reads them from product/product_info.h, the version resources from
# horalink_version_resource(), the packaging scripts from product.sh in the
# build tree; all three are made from these at configure time.
set(HORALINK_PRODUCT_NAME "${PROJECT_NAME}")
set(HORALINK_AGENT_NAME "Horalink Agent")

# The programs' executables, without ".exe"; also their CMake targets.
set(HORALINK_CONFIGURATOR_PROGRAM "Horalink")
set(HORALINK_AGENT_PROGRAM "HoralinkAgent")
set(HORALINK_SERVICE_PROGRAM "HoralinkService")

# The time service as the service manager knows it; its pipe has the
# service's name; its settings are the machine's, under HKEY_LOCAL_MACHINE.
set(HORALINK_TIME_SERVICE_NAME "HoralinkTimeService")
set(HORALINK_TIME_SERVICE_DISPLAY_NAME "Horalink Time Service")
set(HORALINK_TIME_SERVICE_PIPE_NAME "\\\\.\\pipe\\${HORALINK_TIME_SERVICE_NAME}")
set(HORALINK_MACHINE_KEY "SOFTWARE\\${HORALINK_PRODUCT_NAME}")

# The name of the Agent's autostart value under the Run keys. It is a name,
# not the version: it stays when the version changes, so that a newer
# Configurator and the uninstall find and delete the value an older one made.
set(HORALINK_AUTOSTART_VALUE "Horalink 1.0")
# The Run key, under the machine's or the user's root, that holds it, and the
# argument the value starts the Agent with in the at-logon mode.
set(HORALINK_AUTOSTART_RUN_KEY "Software\\Microsoft\\Windows\\CurrentVersion\\Run")
set(HORALINK_AT_LOGON_ARGUMENT "/onstart")

# Where an installed copy keeps its data. The package records its install
# folder in this value under the machine's key: a program whose own folder is
# that one is installed (machine settings in the common application data
# folder, each user's log in their local application data), any other copy is
# portable (both files beside the programs). Both data folders are named for
# the product.
set(HORALINK_INSTALL_FOLDER_VALUE "InstallFolder")
set(HORALINK_DATA_FOLDER_NAME "${HORALINK_PRODUCT_NAME}")

# The time service's events go to a log of their own, which only the
# service's account, the system and administrators may write, under a source
# of their own; the Agent keeps the source "Horalink" in the Application log.
set(HORALINK_SERVICE_EVENT_LOG "Horalink Time Service")
set(HORALINK_SERVICE_EVENT_SOURCE "${HORALINK_TIME_SERVICE_NAME}")
