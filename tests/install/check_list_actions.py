#!/usr/bin/env python3
"""Checks what an MSI's allowed-servers actions make of the list, from its
InstallExecuteSequence and CustomAction tables (as msiinfo exports them), for
every combination of Installed, AdminUser, SERVER, ALLOWEDSERVERS and PORT
(none, 123, another):

- exactly one SetAllowedServers* action sets HoralinkAllowedServers, the
  value the Policy component writes: ALLOWEDSERVERS on a first install or an
  upgrade (Installed unset) by an administrator (AdminUser set) that gives
  SERVER or ALLOWEDSERVERS, the list already on the machine on every other
  run;
- in exactly the runs that give SERVER to such an install, AllowInstallServers
  runs the installed HoralinkService.exe (type 18) deferred, with the
  installer's own rights, after WriteRegistryValues has written that value
  and before InstallFinalize, failing the install when it fails, with the
  command line "--allow-servers PORT NAME...": PORT given, or 123; the names
  of SERVER as they are, split at blanks. That the program puts those names
  first on the list is the program's own test, and the install's under Wine.

The actions are run as the installer runs them: in sequence order, each
condition evaluated on the properties as the earlier actions left them,
each type-51 target formatted. Only bare names, NOT, AND, OR and parentheses
are understood in conditions (all these actions use).

Usage: check_list_actions.py SEQUENCE.idt CUSTOMACTION.idt PROPERTY.idt"""
import itertools
import re
import sys

PREVIOUS = "old.example:1123"
SERVERS = "a.example; b.example"
ALLOWED = "c.example;*"
PORTS = ["", "123", "1123"]
PROGRAM_ACTION = "AllowInstallServers"
PROGRAM_TYPE = 18 + 1024 + 2048  # file's exe, deferred, no impersonation; failure fails the install


def evaluate(condition, properties):
    words = re.findall(r"\(|\)|[A-Za-z_]+|\S+", condition)
    python = []
    for word in words:
        if word in ("(", ")"):
            python.append(word)
        elif word in ("NOT", "AND", "OR"):
            python.append(word.lower())
        elif re.fullmatch(r"[A-Za-z_][A-Za-z_0-9]*", word):
            python.append(str(bool(properties.get(word, ""))))
        else:
            raise ValueError(f"cannot evaluate {word!r} in {condition!r}")
    return eval(" ".join(python) or "True")


def formatted(text, properties):
    """[NAME] replaced by the property's value, once, as the installer formats a target."""
    return re.sub(r"\[([A-Za-z_][A-Za-z_0-9]*)\]", lambda m: properties.get(m.group(1), ""), text or "")


def rows_of(path):
    return [line.rstrip("\n").split("\t") for line in open(path, encoding="utf-8")][3:]


def expected(given):
    """The list the Policy component writes, and the program's command line or None."""
    making = not given["Installed"] and given["AdminUser"] and (given["SERVER"] or given["ALLOWEDSERVERS"])
    if not making:
        return PREVIOUS, None
    command = None
    if given["SERVER"]:
        command = ["--allow-servers", given["PORT"] or "123"] + given["SERVER"].split()
    return given["ALLOWEDSERVERS"], command


def main(sequence_path, actions_path, property_path):
    sequence = sorted(((int(row[2]), row[0], row[1]) for row in rows_of(sequence_path) if len(row) >= 3 and row[2]),
                      key=lambda step: step[0])
    actions = {row[0]: row for row in rows_of(actions_path)}
    place = {name: number for number, name, _ in sequence}
    defaults = {row[0]: row[1] for row in rows_of(property_path) if len(row) >= 2}
    problems = []
    if defaults.get("HoralinkServerPort") != "123":
        problems.append(f"HoralinkServerPort's default is {defaults.get('HoralinkServerPort')!r}, expected '123'")

    # The program's action: what it runs, when and with whose rights.
    program = actions.get(PROGRAM_ACTION)
    if program is None or PROGRAM_ACTION not in place:
        problems.append(f"{PROGRAM_ACTION} is not a scheduled custom action")
    else:
        if int(program[1]) != PROGRAM_TYPE or program[2] != "HoralinkService.exe":
            problems.append(f"{PROGRAM_ACTION} is type {program[1]} on {program[2]}, expected {PROGRAM_TYPE} "
                            "(the installed HoralinkService.exe, deferred, not impersonated, its failure fatal)")
        if not place.get("WriteRegistryValues", 1e9) < place[PROGRAM_ACTION] < place.get("InstallFinalize", -1):
            problems.append(f"{PROGRAM_ACTION} runs at {place[PROGRAM_ACTION]}, not between WriteRegistryValues "
                            "and InstallFinalize")
    # What sets the list's value runs after AppSearch has read the list kept,
    # and before WriteRegistryValues writes it.
    for name, row in actions.items():
        if row[2] == "HoralinkAllowedServers" and not (
                int(row[1]) == 51 and place.get("AppSearch", 1e9) < place.get(name, -1) < place.get("WriteRegistryValues", -1)):
            problems.append(f"{name} sets HoralinkAllowedServers, but not as a type-51 action between AppSearch "
                            "and WriteRegistryValues")

    for combination in itertools.product([False, True], [False, True], [False, True], [False, True], PORTS):
        given = dict(zip(["Installed", "AdminUser", "SERVER", "ALLOWEDSERVERS", "PORT"], combination))
        given.update(Installed="1" if given["Installed"] else "", AdminUser="1" if given["AdminUser"] else "",
                     SERVER=SERVERS if given["SERVER"] else "", ALLOWEDSERVERS=ALLOWED if given["ALLOWEDSERVERS"] else "")
        properties = dict(given, PreviousAllowedServers=PREVIOUS,
                          HoralinkServerPort=defaults.get("HoralinkServerPort", ""))
        setting, command = [], None
        for _, name, condition in sequence:
            row = actions.get(name)
            # Only what sets the list or the program's port, and the program.
            if row is None or not (name == PROGRAM_ACTION or
                                   (int(row[1]) == 51 and row[2] in ("HoralinkAllowedServers", "HoralinkServerPort"))):
                continue
            if not evaluate(condition, properties):
                continue
            if name == PROGRAM_ACTION:
                command = formatted(row[3], properties).split()
            else:
                properties[row[2]] = formatted(row[3], properties)
                if row[2] == "HoralinkAllowedServers":
                    setting.append(name)
        shown = " ".join(f"{key}={value!r}" for key, value in given.items())
        want_list, want_command = expected(given)
        made = properties.get("HoralinkAllowedServers", "")
        if len(setting) != 1 or made != want_list:
            problems.append(f"{shown}: {setting} make [{made}], expected one action making [{want_list}]")
        if command != want_command:
            problems.append(f"{shown}: {PROGRAM_ACTION} runs with {command}, expected {want_command}")
    for problem in problems:
        print(f"FAIL: {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], sys.argv[3]))
