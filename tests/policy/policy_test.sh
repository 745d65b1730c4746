#!/usr/bin/env bash
# The group policy template and its English and Russian texts pass the
# structure check (check_policy.py), and the check refuses the faults that
# matter, each made in a copy: a string or presentation missing in one
# language, a presentation that shows another element, a policy writing
# under another key or another value name, a number stored as text, a
# setting missing, the wrong namespace, XML that is not well-formed.
# Usage: policy_test.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$1 work=$2
here=$(cd "$(dirname "$0")" && pwd)
policy=$source_dir/packaging/policy
header=$source_dir/src/time_service_link/time_service_protocol.h
rm -rf "$work"
mkdir -p "$work"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { python3 "$here/check_policy.py" "$1/Horalink.admx" "$1/en-US" "$1/ru-RU" "$header"; }

if out=$(check "$policy"); then
  echo "ok: Horalink.admx with en-US and ru-RU passes the structure check"
else
  fail "the shipped policy files fail the structure check: $out"
fi
# Well-formed to libxml2's parser too (xmllint, libxml2-utils), besides Python's in the check.
xmllint --noout "$policy/Horalink.admx" "$policy/en-US/Horalink.adml" "$policy/ru-RU/Horalink.adml" ||
  fail "xmllint finds the policy files not well-formed"


# Each fault: the file it is made in, the text replaced, its replacement.
faults=(
  'ru-RU/Horalink.adml|id="MaxCorrectionSeconds_Help"|id="MaxCorrectionSeconds_Hint"'
  'en-US/Horalink.adml|<presentation id="AllowedServers">|<presentation id="AllowedServerList">'
  'ru-RU/Horalink.adml|<textBox refId="AllowedServers">|<textBox refId="Servers">'
  'en-US/Horalink.adml|<decimalTextBox refId="MaxCorrectionSeconds" defaultValue="172800" spinStep="3600">Largest correction in seconds (0: no bound):</decimalTextBox>|<checkBox refId="MaxCorrectionSeconds">No bound</checkBox>'
  'Horalink.admx|key="SOFTWARE\Policies\Horalink"|key="SOFTWARE\Horalink"'
  'Horalink.admx|valueName="MaxCorrectionSeconds"|valueName="MaxCorrection"'
  'Horalink.admx|valueName="AllowLocalServers"|valueName="AllowLocalServer"'
  'Horalink.admx|minValue="0"|storeAsText="true" minValue="0"'
  'Horalink.admx|<text id="AllowedServers"|<text expandable="true" id="AllowedServers"'
  'Horalink.admx|class="Machine" displayName="$(string.AllowLocalServers)"|class="User" displayName="$(string.AllowLocalServers)"'
  'Horalink.admx|<parentCategory ref="Horalink"/>|<parentCategory ref="Windows"/>'
  'Horalink.admx|2006/07/PolicyDefinitions|2006/08/PolicyDefinitions'
  'ru-RU/Horalink.adml|</stringTable>|</stringTabl>'
)
for entry in "${faults[@]}"; do
  IFS='|' read -r file from to <<<"$entry"
  rm -rf "$work/copy"
  cp -r "$policy" "$work/copy"
  python3 - "$work/copy/$file" "$from" "$to" <<'PY'
import sys
path, old, new = sys.argv[1:]
text = open(path, encoding="utf-8").read()
if old not in text:
    sys.exit("the fault's text is not in " + path + ": " + old)
open(path, "w", encoding="utf-8").write(text.replace(old, new, 1))
PY
  if out=$(check "$work/copy"); then
    fail "check_policy.py accepts $file with [$from] made [$to]"
  else
    echo "refused, as it must be: $file [$from] -> [$to]: $(head -n1 <<<"$out")"
  fi
done
# A setting dropped whole: the AllowLocalServers policy removed from the template.
rm -rf "$work/copy"
cp -r "$policy" "$work/copy"
python3 - "$work/copy/Horalink.admx" <<'PY'
import re, sys
path = sys.argv[1]
text = open(path, encoding="utf-8").read()
open(path, "w", encoding="utf-8").write(re.sub(r'<policy name="AllowLocalServers".*?</policy>', "", text, flags=re.S))
PY
if check "$work/copy" >/dev/null; then fail "check_policy.py accepts a template without AllowLocalServers"; fi

[ "$failures" = 0 ] && echo "policy files: all checks passed"
exit "$failures"
