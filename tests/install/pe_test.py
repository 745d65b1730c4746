#!/usr/bin/env python3
"""The shipped programs of the win64 and win32 trees, read as files, without
running them (every machine can do this, whatever its kernel runs): each is a
PE image of its tree's machine (x86-64 or i386); the Configurator and the
Agent are GUI programs that carry the programs' manifest
(src/ui/win32/horalink.manifest) as resource 1 of type RT_MANIFEST; and
every DLL a program imports is one of Windows' own, so that the programs run
from a folder holding nothing else (no MinGW runtime DLL).

Usage: pe_test.py SOURCE_DIR WIN64_BUILD_DIR WIN32_BUILD_DIR
"""
import os
import struct
import sys

MACHINES = {0x8664: "x86-64", 0x014C: "i386"}
SUBSYSTEM_GUI = 2
RT_MANIFEST = 24
# Windows' own DLLs a program of this kind may import; a name outside this
# list is most likely a compiler runtime that is not on a user's PC.
SYSTEM_DLLS = {
    "advapi32.dll", "comctl32.dll", "comdlg32.dll", "crypt32.dll", "gdi32.dll", "iphlpapi.dll",
    "kernel32.dll", "msvcrt.dll", "ntdll.dll", "ole32.dll", "oleaut32.dll", "secur32.dll",
    "shell32.dll", "shlwapi.dll", "user32.dll", "userenv.dll", "uxtheme.dll", "version.dll",
    "winmm.dll", "ws2_32.dll", "wtsapi32.dll",
}


class Image:
    """A PE file's headers, sections, imports and resources."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        if self.data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", self.data, 0x3C)[0]
        if self.data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        self.machine, sections, _, _, _, optional_size, _ = struct.unpack_from("<HHIIIHH", self.data, pe + 4)
        optional = pe + 24
        magic = struct.unpack_from("<H", self.data, optional)[0]
        if magic not in (0x10B, 0x20B):
            raise ValueError(f"unknown optional header magic {magic:#x}")
        self.pe32_plus = magic == 0x20B
        self.subsystem = struct.unpack_from("<H", self.data, optional + 68)[0]
        directories = optional + (112 if self.pe32_plus else 96)
        self.directory = [struct.unpack_from("<II", self.data, directories + 8 * i) for i in range(16)]
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            _, virtual_size, address, raw_size, raw_offset = struct.unpack_from("<8sIIII", self.data, table + 40 * i)
            self.sections.append((address, max(virtual_size, raw_size), raw_offset))

    def offset(self, rva):
        for address, size, raw in self.sections:
            if address <= rva < address + size:
                return raw + rva - address
        raise ValueError(f"RVA {rva:#x} is in no section")

    def c_string(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def imports(self):
        rva, size = self.directory[1]
        names = []
        if not rva:
            return names
        at = self.offset(rva)
        while True:
            descriptor = struct.unpack_from("<IIIII", self.data, at)
            if descriptor == (0, 0, 0, 0, 0):
                return names
            names.append(self.c_string(descriptor[3]))
            at += 20

    def resources(self, type_id):
        """The data of every resource of type_id, as {name id: bytes}."""
        root_rva, _ = self.directory[2]
        if not root_rva:
            return {}
        root = self.offset(root_rva)

        def entries(directory):
            named, numbered = struct.unpack_from("<HH", self.data, directory + 12)
            for i in range(named + numbered):
                name, target = struct.unpack_from("<II", self.data, directory + 16 + 8 * i)
                yield name, target

        found = {}
        for type_name, type_target in entries(root):
            if type_name != type_id or not type_target & 0x80000000:
                continue
            for name, name_target in entries(root + (type_target & 0x7FFFFFFF)):
                for _, language_target in entries(root + (name_target & 0x7FFFFFFF)):
                    data_rva, data_size = struct.unpack_from("<II", self.data, root + language_target)
                    start = self.offset(data_rva)
                    found[name] = self.data[start:start + data_size]
        return found


def main():
    source_dir, win64, win32 = sys.argv[1:4]
    with open(os.path.join(source_dir, "src/ui/win32/horalink.manifest"), "rb") as f:
        manifest = f.read()
    failures = []
    trees = (("win64", win64, 0x8664), ("win32", win32, 0x014C))
    # program, GUI with the manifest
    programs = (("Horalink.exe", True), ("HoralinkAgent.exe", True), ("HoralinkService.exe", False))
    for tree_name, tree, machine in trees:
        for program, gui in programs:
            path = os.path.join(tree, "bin", program)
            where = f"{tree_name}/{program}"
            try:
                image = Image(path)
            except (OSError, ValueError) as error:
                failures.append(f"{where}: not a PE image: {error}")
                continue
            if image.machine != machine:
                failures.append(f"{where}: machine {MACHINES.get(image.machine, hex(image.machine))}, "
                                f"expected {MACHINES[machine]}")
            if image.pe32_plus != (machine == 0x8664):
                failures.append(f"{where}: {'PE32+' if image.pe32_plus else 'PE32'} optional header "
                                f"for a {MACHINES[machine]} program")
            foreign = sorted(dll for dll in image.imports() if dll.lower() not in SYSTEM_DLLS)
            if foreign:
                failures.append(f"{where}: imports DLLs that are not Windows' own: {', '.join(foreign)}")
            if not image.imports():
                failures.append(f"{where}: imports nothing (its import table was not read)")
            if gui:
                if image.subsystem != SUBSYSTEM_GUI:
                    failures.append(f"{where}: subsystem {image.subsystem}, expected {SUBSYSTEM_GUI} (Windows GUI)")
                embedded = image.resources(RT_MANIFEST)
                if list(embedded) != [1]:
                    failures.append(f"{where}: manifest resources {sorted(embedded)}, expected [1]")
                elif embedded[1] != manifest:
                    failures.append(f"{where}: its manifest differs from src/ui/win32/horalink.manifest")
            print(f"{where}: {MACHINES.get(image.machine, hex(image.machine))}, subsystem {image.subsystem}, "
                  f"imports {' '.join(sorted(image.imports()))}")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
