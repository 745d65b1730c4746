#!/usr/bin/env python3
"""Checks the rights an MSI's MsiLockPermissionsEx table grants (its rows as
msiinfo exports them): standard users may add files to the install folder
and modify the files made there later, and nothing more; the programs and
the time service stay read-and-execute for them. Wine does not enforce rights, so they are read."""
import re
import sys

# Access bits (winnt.h): file and directory rights, standard rights.
FILE_LIST_DIRECTORY = 0x1
FILE_ADD_FILE = 0x2  # also FILE_WRITE_DATA on a file
FILE_ADD_SUBDIRECTORY = 0x4  # also FILE_APPEND_DATA on a file
FILE_TRAVERSE = 0x20
FILE_DELETE_CHILD = 0x40
DELETE = 0x10000
WRITE_DAC = 0x40000
WRITE_OWNER = 0x80000
READ_AND_EXECUTE = 0x1200A9
FULL_CONTROL = 0x1F01FF
NAMED_RIGHTS = {"FA": FULL_CONTROL, "FR": 0x120089, "FX": READ_AND_EXECUTE, "FW": 0x120116}
USERS = "BU"
# Every executable the package installs (the File table's keys).
PROGRAMS = ["Horalink.exe", "HoralinkAgent.exe", "HoralinkService.exe"]
TRUSTED = {"SY", "BA"}


def parse(sddl):
    """Returns (flags of the DACL, [(ace type, ace flags, rights, trustee)])."""
    match = re.fullmatch(r"D:([A-Z]*)((?:\([^()]*\))+)", sddl)
    if not match:
        raise ValueError(f"not a DACL-only SDDL: {sddl}")
    aces = []
    for ace in re.findall(r"\(([^()]*)\)", match.group(2)):
        kind, flags, rights, _, _, trustee = ace.split(";")
        mask = int(rights, 16) if rights.lower().startswith("0x") else NAMED_RIGHTS[rights]
        aces.append((kind, {flags[i:i + 2] for i in range(0, len(flags), 2)}, mask, trustee))
    return match.group(1), aces


def check(row_name, table, sddl):
    problems = []
    dacl_flags, aces = parse(sddl)
    if "P" not in dacl_flags:
        problems.append("rights are inherited from the parent (no P flag)")
    for kind, flags, mask, trustee in aces:
        if kind != "A":
            problems.append(f"unexpected ACE type {kind}")
        if trustee not in TRUSTED | {USERS}:
            problems.append(f"unexpected trustee {trustee}")
        if trustee in TRUSTED and mask != FULL_CONTROL:
            problems.append(f"{trustee} lacks full control")
    users = [(flags, mask) for kind, flags, mask, trustee in aces if trustee == USERS]
    forbidden = FILE_DELETE_CHILD | WRITE_DAC | WRITE_OWNER
    if table == "CreateFolder":
        on_folder = [mask for flags, mask in users if "IO" not in flags]
        on_new_files = [(flags, mask) for flags, mask in users if "IO" in flags]
        if len(on_folder) != 1:
            problems.append("users need exactly one ACE on the folder itself")
        for mask in on_folder:
            needed = FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_ADD_FILE
            if mask & needed != needed:
                problems.append("users cannot list the folder and add files to it")
            if mask & (forbidden | DELETE | FILE_ADD_SUBDIRECTORY):
                problems.append(f"users get more than listing and adding files on the folder: {mask:#x}")
        if len(on_new_files) != 1:
            problems.append("users need exactly one inherited ACE for new files")
        for flags, mask in on_new_files:
            if flags != {"OI", "IO"}:
                problems.append(f"the new files' ACE must reach files only, not subfolders: {sorted(flags)}")
            if mask & (DELETE | FILE_ADD_FILE) != DELETE | FILE_ADD_FILE:
                problems.append("users cannot replace or delete the files made in the folder")
            if mask & forbidden:
                problems.append(f"users may change the rights of new files: {mask:#x}")
    elif table == "File":
        for flags, mask in users:
            if flags:
                problems.append("a program file's ACE must not be inherited further")
            if mask & ~READ_AND_EXECUTE:
                problems.append(f"users get more than read and execute on the program: {mask:#x}")
        if not users:
            problems.append("users cannot run the program")
    else:
        problems.append(f"unexpected table {table}")
    return [f"{row_name}: {problem}" for problem in problems]


def main(path):
    rows = [line.rstrip("\n").split("\t") for line in open(path, encoding="utf-8")][3:]
    tables = {row[2]: row for row in rows}
    locked_files = sorted(row[1] for row in rows if row[2] == "File")
    problems = []
    if set(tables) != {"CreateFolder", "File"} or locked_files != PROGRAMS:
        problems.append(f"expected the folder and the programs {PROGRAMS}, got {[row[:3] for row in rows]}")
    for row in rows:
        problems += check(row[0], row[2], row[3])
    for problem in problems:
        print(f"FAIL: {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
