#!/usr/bin/env python3
"""Checks the winget manifest package.sh wrote against the MSIs it names.

Usage: check_winget.py MANIFEST_FOLDER DIST_FOLDER RELEASE_URL CUSTOM_SWITCHES

Every value the manifest states about an installer is read again from the
built package: the file's SHA-256, the ProductCode, UpgradeCode and
ProductVersion in its Property table, its architecture in the summary's
template. Prints each fault and exits 1 when there is one.
"""
import hashlib
import pathlib
import subprocess
import sys

import yaml

folder, dist, release_url, custom = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), sys.argv[3], sys.argv[4]
faults = []


def check(condition, message):
    if not condition:
        faults.append(message)


def msi_properties(msi):
    table = subprocess.run(["msiinfo", "export", str(msi), "Property"], check=True, capture_output=True, text=True).stdout
    rows = [line.rstrip("\r").split("\t", 1) for line in table.splitlines()[3:]]
    return {row[0]: row[1] for row in rows if len(row) == 2}


def msi_architecture(msi):
    summary = subprocess.run(["msiinfo", "suminfo", str(msi)], check=True, capture_output=True, text=True).stdout
    template = next(line.split(": ", 1)[1] for line in summary.splitlines() if line.startswith("Template: "))
    return {"x64": "x64", "Intel": "x86"}[template.split(";")[0]]


files = sorted(path.name for path in folder.iterdir())
identifier = folder.parent.name
version = folder.name
expected_files = sorted(f"{identifier}{suffix}.yaml" for suffix in ("", ".installer", ".locale.en-US", ".locale.ru-RU"))
check(files == expected_files, f"the manifest's files are {files}, expected {expected_files}")
manifests = {name: yaml.safe_load((folder / name).read_text(encoding="utf-8")) for name in files if name in expected_files}


def manifest(suffix):
    return manifests.get(f"{identifier}{suffix}.yaml", {})


kinds = {"": "version", ".installer": "installer", ".locale.en-US": "defaultLocale", ".locale.ru-RU": "locale"}
for suffix, kind in kinds.items():
    document = manifest(suffix)
    check(document.get("ManifestType") == kind, f"{suffix or 'version'}: ManifestType {document.get('ManifestType')}")
    manifest_version = tuple(int(part) for part in str(document.get("ManifestVersion", "0")).split("."))
    check(manifest_version >= (1, 6, 0), f"{suffix or 'version'}: ManifestVersion {document.get('ManifestVersion')} is below 1.6.0")
    check(document.get("PackageIdentifier") == identifier, f"{suffix or 'version'}: PackageIdentifier {document.get('PackageIdentifier')}")
    check(str(document.get("PackageVersion")) == version, f"{suffix or 'version'}: PackageVersion {document.get('PackageVersion')}")
check(manifest("").get("DefaultLocale") == "en-US", "the version file's DefaultLocale is not en-US")
check(manifest(".locale.en-US").get("PackageLocale") == "en-US", "the default locale is not en-US")
check(manifest(".locale.ru-RU").get("PackageLocale") == "ru-RU", "the second locale is not ru-RU")
for suffix in (".locale.en-US", ".locale.ru-RU"):
    notes = manifest(suffix).get("InstallationNotes", "")
    for prop in ("SERVER", "ALLOWEDSERVERS", "SYNCMETHOD", "W32TIME"):
        check(prop in notes, f"{suffix}: the installation notes do not name {prop}")

installer = manifest(".installer")
check(installer.get("InstallerType") == "msi", f"InstallerType {installer.get('InstallerType')}")
check(installer.get("Scope") == "machine", f"Scope {installer.get('Scope')}")
switches = installer.get("InstallerSwitches", {})
check("/quiet" in switches.get("Silent", "") or "/qn" in switches.get("Silent", ""), f"Silent switches {switches.get('Silent')}")
check(switches.get("Custom", "") == custom, f"Custom switches [{switches.get('Custom', '')}], expected [{custom}]")

msis = sorted(dist.glob("*.msi"))
listed = installer.get("Installers", [])
check(len(listed) == len(msis), f"{len(listed)} installers for the {len(msis)} MSIs in {dist}")
for entry in listed:
    name = str(entry.get("InstallerUrl", "")).rsplit("/", 1)[-1]
    msi = dist / name
    check(entry.get("InstallerUrl") == f"{release_url}/{name}", f"{name}: InstallerUrl {entry.get('InstallerUrl')}")
    if not msi.is_file():
        faults.append(f"the installer {name} is not in {dist}")
        continue
    properties = msi_properties(msi)
    digest = hashlib.sha256(msi.read_bytes()).hexdigest().upper()
    check(str(entry.get("InstallerSha256")) == digest, f"{name}: InstallerSha256 {entry.get('InstallerSha256')}, the file's is {digest}")
    check(entry.get("Architecture") == msi_architecture(msi), f"{name}: Architecture {entry.get('Architecture')}")
    check(entry.get("ProductCode") == properties["ProductCode"], f"{name}: ProductCode {entry.get('ProductCode')}, the MSI's {properties['ProductCode']}")
    check(properties["ProductVersion"] == version, f"{name}: the MSI's ProductVersion {properties['ProductVersion']} is not the manifest's {version}")
    entries = entry.get("AppsAndFeaturesEntries", [{}])
    check(len(entries) == 1, f"{name}: {len(entries)} AppsAndFeaturesEntries")
    apps = entries[0]
    check(apps.get("ProductCode") == properties["ProductCode"], f"{name}: AppsAndFeaturesEntries ProductCode {apps.get('ProductCode')}")
    check(apps.get("UpgradeCode") == properties["UpgradeCode"], f"{name}: UpgradeCode {apps.get('UpgradeCode')}, the MSI's {properties['UpgradeCode']}")
    check(str(apps.get("DisplayVersion")) == properties["ProductVersion"], f"{name}: DisplayVersion {apps.get('DisplayVersion')}")
    check(apps.get("DisplayName") == properties["ProductName"], f"{name}: DisplayName {apps.get('DisplayName')}")
    check(apps.get("Publisher") == properties["Manufacturer"], f"{name}: Publisher {apps.get('Publisher')}")

for fault in faults:
    print(f"winget manifest: {fault}")
sys.exit(1 if faults else 0)
