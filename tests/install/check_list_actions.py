#!/usr/bin/env python3
"""Checks which value of the allowed-servers list an MSI's four
SetAllowedServers* actions make, by evaluating their conditions (as msiinfo
exports InstallExecuteSequence and CustomAction) for every combination of
Installed, AdminUser, SERVER and ALLOWEDSERVERS: exactly one action runs;
SERVER and ALLOWEDSERVERS make the list only on a first install or an
upgrade (Installed unset) by an administrator (AdminUser set); every other
run keeps the list already on the machine.

Usage: check_list_actions.py SEQUENCE.idt CUSTOMACTION.idt"""
import itertools
import re
import sys

PROPERTIES = ["Installed", "AdminUser", "SERVER", "ALLOWEDSERVERS"]
KEPT = "[PreviousAllowedServers]"


def expected_target(values):
    if not (not values["Installed"] and values["AdminUser"]):
        return KEPT
    # SERVER goes on the list as the entry made from it (with PORT when not 123).
    given = [entry for property_name, entry in (("SERVER", "[HoralinkServerEntry]"),
                                                ("ALLOWEDSERVERS", "[ALLOWEDSERVERS]")) if values[property_name]]
    return ";".join(given) if given else KEPT


def evaluate(condition, values):
    """The condition's truth for property values; only bare names, NOT, AND,
    OR and parentheses are understood (all the list's actions use)."""
    words = re.findall(r"\(|\)|[A-Za-z_]+|\S+", condition)
    python = []
    for word in words:
        if word in ("(", ")"):
            python.append(word)
        elif word in ("NOT", "AND", "OR"):
            python.append(word.lower())
        elif word in values:
            python.append(str(values[word]))
        else:
            raise ValueError(f"cannot evaluate {word!r} in {condition!r}")
    return eval(" ".join(python) or "True")


def rows_of(path):
    return [line.rstrip("\n").split("\t") for line in open(path, encoding="utf-8")][3:]


def main(sequence_path, actions_path):
    conditions = {row[0]: row[1] for row in rows_of(sequence_path) if row[0].startswith("SetAllowedServers")}
    targets = {row[0]: (row[2], row[3]) for row in rows_of(actions_path) if row[0].startswith("SetAllowedServers")}
    problems = []
    if set(conditions) != set(targets) or len(conditions) != 4:
        problems.append(f"expected four scheduled SetAllowedServers actions: {sorted(conditions)} {sorted(targets)}")
    for name, (property_name, _) in targets.items():
        if property_name != "HoralinkAllowedServers":
            problems.append(f"{name} sets {property_name}")
    for combination in itertools.product([False, True], repeat=len(PROPERTIES)):
        values = dict(zip(PROPERTIES, combination))
        running = [name for name, condition in conditions.items() if evaluate(condition, values)]
        shown = " ".join(f"{name}={int(value)}" for name, value in values.items())
        made = [targets[name][1] for name in running if name in targets]
        if made != [expected_target(values)]:
            problems.append(f"{shown}: {running} make {made}, expected [{expected_target(values)}]")
    for problem in problems:
        print(f"FAIL: {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
