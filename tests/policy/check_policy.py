#!/usr/bin/env python3
"""Structure check of the group policy template (ADMX) and its language files
(ADML), in place of Microsoft's schema, which is not at hand: both are
well-formed XML in the policy definitions namespace; every string and
presentation the ADMX names is in every ADML; each presentation shows exactly
its policy's elements; categories and supportedOn references resolve; and
every policy writes, under the machine's group policy key, exactly the values
the time service reads, each of the type it reads (REG_SZ for the list,
REG_DWORD for the numbers), all four of them. The key and value names are
taken from the service's own header.

Usage: check_policy.py ADMX ADML_FOLDER... HEADER
Each ADML_FOLDER (en-US, ru-RU, ...) holds an .adml of the ADMX's name.
Prints each fault; exits 1 when there is one.
"""
import os
import re
import sys
import xml.etree.ElementTree as ET

NAMESPACE = "http://schemas.microsoft.com/GroupPolicy/2006/07/PolicyDefinitions"
NS = "{%s}" % NAMESPACE
# The presentation control that shows each kind of element.
CONTROL_OF_ELEMENT = {
    "text": {"textBox", "comboBox"},
    "decimal": {"decimalTextBox"},
    "longDecimal": {"longDecimalTextBox"},
    "boolean": {"checkBox"},
    "enum": {"dropdownList"},
    "list": {"listBox"},
    "multiText": {"multiTextBox"},
}

faults = []


def fault(text):
    faults.append(text)


def header_names(header):
    """The C++ header's `inline constexpr char kName[] = "..."` (or R"(...)") constants."""
    names = {}
    with open(header, encoding="utf-8") as f:
        for match in re.finditer(r'inline constexpr char (k\w+)\[\] = (?:R"\((.*?)\)"|"(.*?)");', f.read()):
            names[match.group(1)] = match.group(2) if match.group(2) is not None else match.group(3)
    return names


def parse(path, root_name):
    try:
        root = ET.parse(path).getroot()
    except (ET.ParseError, OSError) as e:
        fault("%s: not well-formed XML: %s" % (path, e))
        return None
    if root.tag != NS + root_name:
        fault("%s: the root is %s, expected %s in the namespace %s" % (path, root.tag, root_name, NAMESPACE))
        return None
    for attribute in ("revision", "schemaVersion"):
        if not re.fullmatch(r"\d+\.\d+", root.get(attribute, "")):
            fault("%s: %s is [%s], expected a version such as 1.0" % (path, attribute, root.get(attribute, "")))
    return root


def references(root, kind):
    """Every $(kind.id) named in an attribute anywhere under root."""
    found = set()
    for element in root.iter():
        for value in element.attrib.values():
            found.update(re.findall(r"\$\(%s\.([^)]*)\)" % kind, value))
    return found


def check_adml(path, admx_root, admx_elements):
    root = parse(path, "policyDefinitionResources")
    if root is None:
        return
    strings = {s.get("id") for s in root.iter(NS + "string")}
    presentations = {p.get("id"): p for p in root.iter(NS + "presentation")}
    for name in sorted(references(admx_root, "string") - strings):
        fault("%s: no string %s, which the ADMX names" % (path, name))
    for name in sorted(references(admx_root, "presentation") - set(presentations)):
        fault("%s: no presentation %s, which the ADMX names" % (path, name))
    for string in root.iter(NS + "string"):
        if not (string.text or "").strip():
            fault("%s: the string %s is empty" % (path, string.get("id")))
    # Each policy's presentation shows exactly its elements, each with the control for its kind.
    for policy in admx_root.iter(NS + "policy"):
        match = re.fullmatch(r"\$\(presentation\.([^)]*)\)", policy.get("presentation", ""))
        elements = admx_elements[policy.get("name")]
        if not match:
            if elements:
                fault("%s: the policy %s has elements but no presentation" % (path, policy.get("name")))
            continue
        presentation = presentations.get(match.group(1))
        if presentation is None:
            continue  # said above
        shown = {control.get("refId"): control.tag[len(NS):] for control in presentation if control.get("refId")}
        if set(shown) != set(elements):
            fault("%s: the presentation %s shows %s, the policy's elements are %s"
                  % (path, match.group(1), sorted(shown), sorted(elements)))
        for ref, control in shown.items():
            kind = elements.get(ref)
            if kind is not None and control not in CONTROL_OF_ELEMENT.get(kind, set()):
                fault("%s: the %s element %s is shown by a %s" % (path, kind, ref, control))


def main(argv):
    if len(argv) < 4:
        print("usage: check_policy.py ADMX ADML_FOLDER... HEADER", file=sys.stderr)
        return 2
    admx, adml_folders, header = argv[1], argv[2:-1], argv[-1]
    names = header_names(header)
    key = names.get("kTimeServiceGroupPolicyKey")
    expected = {names.get("kAllowedServersValue"): "REG_SZ",
                names.get("kAllowLocalServersValue"): "REG_DWORD",
                names.get("kMaxCorrectionSecondsValue"): "REG_DWORD",
                names.get("kMaxUnconfirmedCorrectionSecondsValue"): "REG_DWORD"}
    if key is None or None in expected:
        print("%s: the group policy key or a value name is missing" % header, file=sys.stderr)
        return 2

    root = parse(admx, "policyDefinitions")
    if root is None:
        print("\n".join(faults))
        return 1
    targets = root.findall(NS + "policyNamespaces/" + NS + "target")
    if len(targets) != 1 or not targets[0].get("prefix") or not targets[0].get("namespace"):
        fault("%s: policyNamespaces needs one target with a prefix and a namespace" % admx)
    if root.find(NS + "resources") is None:
        fault("%s: no resources element" % admx)
    categories = {c.get("name") for c in root.iter(NS + "category")}
    supported = {d.get("name") for d in root.iter(NS + "definition")}

    written = {}  # value name -> registry type, as the policies write it
    admx_elements = {}  # policy name -> {element id: element kind}
    for policy in root.iter(NS + "policy"):
        name = policy.get("name")
        admx_elements[name] = {}
        if policy.get("class") != "Machine":
            fault("%s: the policy %s is of class %s, expected Machine (the service reads HKEY_LOCAL_MACHINE)"
                  % (admx, name, policy.get("class")))
        if policy.get("key") != key:
            fault("%s: the policy %s writes under [%s], the service reads [%s]" % (admx, name, policy.get("key"), key))
        parent = policy.find(NS + "parentCategory")
        if parent is None or parent.get("ref") not in categories:
            fault("%s: the policy %s has no category of this file" % (admx, name))
        if policy.find(NS + "supportedOn") is None or policy.find(NS + "supportedOn").get("ref") not in supported:
            fault("%s: the policy %s has no supportedOn definition of this file" % (admx, name))
        if policy.get("valueName"):
            # The policy's own value: a REG_DWORD when its enabled and disabled values are decimals.
            states = [policy.find(NS + state) for state in ("enabledValue", "disabledValue")]
            if any(s is None or s.find(NS + "decimal") is None for s in states):
                fault("%s: the policy %s's own value needs decimal enabled and disabled values" % (admx, name))
            written.setdefault(policy.get("valueName"), []).append("REG_DWORD")
        elements = policy.find(NS + "elements")
        for element in list(elements) if elements is not None else []:
            kind = element.tag[len(NS):]
            admx_elements[name][element.get("id")] = kind
            if element.get("key") not in (None, key):
                fault("%s: the element %s writes under [%s], the service reads [%s]"
                      % (admx, element.get("id"), element.get("key"), key))
            if kind == "text":
                value_type = "REG_EXPAND_SZ" if element.get("expandable") == "true" else "REG_SZ"
            elif kind == "decimal":
                value_type = "REG_SZ" if element.get("storeAsText") == "true" else "REG_DWORD"
            else:
                value_type = kind
            written.setdefault(element.get("valueName"), []).append(value_type)
    for value, value_type in expected.items():
        types = written.get(value, [])
        if len(types) != 1:
            fault("%s: the value %s is written by %d policy settings, expected one" % (admx, value, len(types)))
        elif types[0] != value_type:
            fault("%s: the value %s is written as %s, the service reads only %s" % (admx, value, types[0], value_type))
    for value in sorted(set(written) - set(expected), key=str):
        fault("%s: the value %s is one the service does not read" % (admx, value))

    stem = os.path.splitext(os.path.basename(admx))[0]
    for folder in adml_folders:
        check_adml(os.path.join(folder, stem + ".adml"), root, admx_elements)

    for text in faults:
        print(text)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
