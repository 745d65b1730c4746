#!/usr/bin/env python3
"""The events a program wrote, read from Wine's debug output
(WINEDEBUG=+eventlog,fixme+advapi): ReportEventW's stub line gives each
event's type and id, and the eventlog channel then prints its strings, one
line each, on the same thread. Prints one line per event:
LEVEL ID STRING|STRING|... (LEVEL information, warning or error), the id
followed by "+user" when the event was given a user SID.
Usage: wine_events.py STDERR_FILE
"""
import re
import sys

LEVELS = {0x0004: "information", 0x0002: "warning", 0x0001: "error", 0x0000: "information"}
REPORT = re.compile(r"^([0-9a-f]+):fixme:advapi:ReportEventW \([^,]*,0x([0-9a-f]+),0x[0-9a-f]+,0x([0-9a-f]+),([^,]*),")
STRING = re.compile(r'^([0-9a-f]+):(?:trace|warn|err):eventlog:ReportEventW L"(.*)"$')


def unescape(text):
    # Wine's debugstr_w: backslash escapes, \xHHHH or \HHHH for other characters.
    def one(match):
        escape = match.group(1)
        simple = {"\\": "\\", '"': '"', "n": "\n", "r": "\r", "t": "\t"}
        if escape in simple:
            return simple[escape]
        return chr(int(escape.lstrip("x"), 16))
    return re.sub(r'\\(x[0-9a-fA-F]{2,4}|[0-9a-fA-F]{4}|[\\"nrt])', one, text)


def main(path):
    events = []
    open_by_thread = {}
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            report = REPORT.match(line)
            if report:
                sid = report.group(4).strip()
                has_user = sid not in ("(nil)", "") and sid.strip("0") != ""
                event = [LEVELS.get(int(report.group(2), 16), "?"),
                         "%d%s" % (int(report.group(3), 16), "+user" if has_user else ""), []]
                events.append(event)
                open_by_thread[report.group(1)] = event
                continue
            string = STRING.match(line)
            if string and string.group(1) in open_by_thread:
                open_by_thread[string.group(1)][2].append(unescape(string.group(2)))
    for level, event_id, strings in events:
        print("%s %s %s" % (level, event_id, "|".join(strings)))


if __name__ == "__main__":
    main(sys.argv[1])
