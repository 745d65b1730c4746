#!/usr/bin/env python3
"""Checks the rights an MSI's MsiLockPermissionsEx table grants (its rows as
msiinfo exports them) against the package's File table: the install folder
belongs to the administrators, standard users may list it and read and run
what is in it, and add nothing to it; every file the package installs has
explicit rights, and none lets users write (each is a program: read and
execute); the machine's settings folder in
ProgramData belongs to the administrators, users list it and read what is in
it (Settings.ini inherits that), nothing more. Wine does not enforce rights,
so they are read.

Usage: check_sddl.py LOCKS.idt FILES.idt"""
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
FILE_GENERIC_READ = 0x120089
FILE_GENERIC_WRITE = 0x120116
READ_AND_EXECUTE = 0x1200A9
FULL_CONTROL = 0x1F01FF
NAMED_RIGHTS = {"FA": FULL_CONTROL, "FR": FILE_GENERIC_READ, "FX": READ_AND_EXECUTE, "FW": FILE_GENERIC_WRITE}
BIT_NAMES = {FILE_ADD_FILE: "FILE_ADD_FILE", FILE_ADD_SUBDIRECTORY: "FILE_ADD_SUBDIRECTORY",
             FILE_DELETE_CHILD: "FILE_DELETE_CHILD", DELETE: "DELETE", WRITE_DAC: "WRITE_DAC",
             WRITE_OWNER: "WRITE_OWNER"}
USERS = "BU"
TRUSTED = {"SY", "BA"}
# The folders with rights of their own: Directory keys.
INSTALL_FOLDER = "INSTALLDIR"
DATA_FOLDER = "DATADIR"


def parse(sddl):
    """Returns (flags of the DACL, [(ace type, ace flags, rights, trustee)], owner)."""
    match = re.fullmatch(r"(?:O:([A-Z]{2}|S(?:-\d+)+))?(?:G:(?:[A-Z]{2}|S(?:-\d+)+))?D:([A-Z]*)((?:\([^()]*\))+)", sddl)
    if not match:
        raise ValueError(f"not an SDDL of owner, group and DACL: {sddl}")
    owner = match.group(1)
    match = re.fullmatch(r"D:([A-Z]*)((?:\([^()]*\))+)", sddl[sddl.index("D:"):])
    aces = []
    for ace in re.findall(r"\(([^()]*)\)", match.group(2)):
        kind, flags, rights, _, _, trustee = ace.split(";")
        mask = int(rights, 16) if rights.lower().startswith("0x") else NAMED_RIGHTS[rights]
        aces.append((kind, {flags[i:i + 2] for i in range(0, len(flags), 2)}, mask, trustee))
    return match.group(1), aces, owner


def named(mask):
    return "|".join(name for bit, name in BIT_NAMES.items() if mask & bit)


def check(kind_of_object, sddl):
    """kind_of_object: "folder" (the install folder), "program" or "data folder"."""
    problems = []
    dacl_flags, aces, owner = parse(sddl)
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
    if kind_of_object in ("folder", "data folder") and owner not in TRUSTED:
        # A folder's owner may change its rights whatever they say, and one
        # left unnamed stays whoever made the folder (a user, where its
        # parent lets users make folders).
        problems.append(f"the folder's owner is {owner}, not SYSTEM or the administrators")
    if kind_of_object == "folder":
        # Every users' ACE, the folder's own and the inherited ones alike:
        # read and execute at most, so no user adds, deletes or renames
        # anything in the folder, nor gets more on what an administrator adds.
        for flags, mask in users:
            if mask & ~READ_AND_EXECUTE:
                problems.append(f"users get more than read and execute ({mask:#x} {named(mask)}) by {sorted(flags)}")
        needed = FILE_LIST_DIRECTORY | FILE_TRAVERSE
        if not any("IO" not in flags and mask & needed == needed for flags, mask in users):
            problems.append("users cannot list and traverse the folder")
    elif kind_of_object == "program":
        for flags, mask in users:
            if flags:
                problems.append("a program file's ACE must not be inherited further")
            if mask & ~READ_AND_EXECUTE:
                problems.append(f"users get more than read and execute on the program: {mask:#x} {named(mask)}")
        if not users:
            problems.append("users cannot run the program")
    else:
        for flags, mask in users:
            if mask & ~READ_AND_EXECUTE:
                problems.append(f"users get more than read and execute ({mask:#x} {named(mask)}) by {sorted(flags)}")
            # What files in it inherit: read only.
            if "OI" in flags and mask & ~FILE_GENERIC_READ:
                problems.append(f"files in the folder give users more than read ({mask:#x}) by {sorted(flags)}")
        needed = FILE_LIST_DIRECTORY | FILE_TRAVERSE
        if not any("IO" not in flags and mask & needed == needed for flags, mask in users):
            problems.append("users cannot list and traverse the folder")
        if not any("OI" in flags and mask & FILE_GENERIC_READ == FILE_GENERIC_READ for flags, mask in users):
            problems.append("users cannot read the files in the folder")
        for trustee in TRUSTED:
            if not any(t == trustee and {"OI", "CI"} <= flags and "IO" not in flags for _, flags, _, t in aces):
                problems.append(f"{trustee}'s full control is not inherited by all in the folder")
    return problems


def rows_of(path):
    return [line.rstrip("\n").split("\t") for line in open(path, encoding="utf-8")][3:]


def main(locks_path, files_path):
    locks = rows_of(locks_path)
    files = {row[0] for row in rows_of(files_path)}
    problems = []
    folders = sorted(row[1] for row in locks if row[2] == "CreateFolder")
    if folders != sorted([INSTALL_FOLDER, DATA_FOLDER]):
        problems.append(f"expected a folder row for {INSTALL_FOLDER} and one for {DATA_FOLDER}: {folders}")
    locked_files = {row[1] for row in locks if row[2] == "File"}
    if locked_files != files:
        problems.append(f"files without explicit rights: {sorted(files - locked_files)}; "
                        f"rows for no installed file: {sorted(locked_files - files)}")
    for row in locks:
        if row[2] == "CreateFolder":
            kind = "data folder" if row[1] == DATA_FOLDER else "folder"
        elif row[2] == "File":
            kind = "program"
        else:
            problems.append(f"{row[0]}: unexpected table {row[2]}")
            continue
        if len(row) > 4 and row[4]:
            problems.append(f"{row[0]}: the rights hold only under a condition: {row[4]}")
        problems += [f"{row[0]}: {problem}" for problem in check(kind, row[3])]
    for problem in problems:
        print(f"FAIL: {problem}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
