#!/bin/sh
# Validates the desktop integration files as a packager would: the .desktop entry, the AppStream
# metainfo, the shared-mime-info entry (magic C9 DA and the *.tp2 pattern reach the database) and
# the manual pages; the licence is the same in LICENSE, the package's copyright file and the metainfo,
# and the metainfo names no web address (the project has no public home that would serve one).
# Usage: validate_files.sh <source folder packaging/linux> <metainfo file>
# Tools that are missing skip the test (77); scripts/test installs them.
set -u
src=$1
metainfo=$2
for tool in desktop-file-validate appstreamcli update-mime-database man; do
    command -v $tool >/dev/null 2>&1 || { echo "$tool missing: skipped"; exit 77; }
done
fail=0
desktop-file-validate "$src/org.kelvorn.Kelvorn.desktop" || fail=1
appstreamcli validate --no-net "$metainfo" || fail=1

work=$(mktemp -d /tmp/kvmime.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/mime/packages"
cp "$src/org.kelvorn.Kelvorn.mime.xml" "$work/mime/packages/org.kelvorn.Kelvorn.xml"
update-mime-database "$work/mime" 2>/dev/null || fail=1
grep -q '^50:application/x-tpm2-animation:\*\.tp2$' "$work/mime/globs2" ||
    { echo "FAIL: *.tp2 pattern missing from the mime database"; fail=1; }
# The magic file holds the big-endian 16-bit match: offset 0, length 2, bytes C9 DA.
od -An -c "$work/mime/magic" | tr -d ' \n' | grep -q '>0=\\0002311332' ||
    { echo "FAIL: magic C9 DA missing from the mime database"; fail=1; }

license=GPL-3.0-or-later
grep -q "<project_license>$license</project_license>" "$metainfo" ||
    { echo "FAIL: the metainfo does not declare $license"; fail=1; }
grep -q "^License: $license\$" "$src/copyright" && ! grep -q 'LicenseRef' "$src/copyright" ||
    { echo "FAIL: packaging/linux/copyright does not license every file under $license"; fail=1; }
cmp -s "$src/../../LICENSE" /usr/share/common-licenses/GPL-3 ||
    { echo "FAIL: LICENSE is not the text of the GNU GPL version 3"; fail=1; }
if grep -n -E 'https?://' "$metainfo"; then
    echo "FAIL: the metainfo names a web address"
    fail=1
fi

for page in "$src"/*.1; do
    out=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
    [ -z "$out" ] || { echo "FAIL: $page: $out"; fail=1; }
done
[ $fail -eq 0 ] && echo "desktop files ok"
exit $fail
