#!/bin/sh
# Start-up smoke test: the main window appears with its title, a second start exits 0 and leaves the
# first running, and SIGTERM closes the first in order (settings written).
# Usage: smoke.sh <path to kelvorn_editor>
set -u
command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run missing: skipped"; exit 77; }
command -v xwininfo >/dev/null 2>&1 || { echo "xwininfo missing: skipped"; exit 77; }

exe=$1
work=$(mktemp -d /tmp/kvsmoke.XXXXXX)
trap 'rm -rf "$work"' EXIT
# A copy in a folder without underscores keeps the settings file (kelvorn.ini) inside the test folder.
cp "$exe" "$work/kelvorn_editor"
mkdir -p "$work/home"

cat > "$work/inner.sh" <<'INNER'
#!/bin/sh
set -u
cd "$1"
export HOME="$1/home" TMPDIR="$1"
unset QT_QPA_PLATFORM
./kelvorn_editor &
first=$!
i=0
until xwininfo -root -tree 2>/dev/null | grep -q '"Kelvorn v1.4"'; do
    i=$((i + 1))
    [ $i -gt 100 ] && { echo "FAIL: main window with title Kelvorn v1.4 did not appear"; kill $first; exit 1; }
    sleep 0.1
done
./kelvorn_editor
rc=$?
[ $rc -eq 0 ] || { echo "FAIL: second start exited $rc"; kill $first; exit 1; }
kill -0 $first 2>/dev/null || { echo "FAIL: first instance ended after the second start"; exit 1; }
kill -TERM $first
wait $first
rc=$?
[ $rc -eq 0 ] || { echo "FAIL: first instance exited $rc after SIGTERM"; exit 1; }
grep -q '^Version=14' kelvorn.ini || { echo "FAIL: settings not written at close"; exit 1; }
echo "smoke ok"
INNER
chmod +x "$work/inner.sh"
xvfb-run -a "$work/inner.sh" "$work"
