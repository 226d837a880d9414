#!/bin/sh
# Checks a built Debian package as a packager and a user would: lintian finds no error, the declared
# dependencies name the Qt libraries and the window-system plug-ins, the package unpacked into a
# temporary root holds every desktop file (validated again there), and the installed programs start:
# kelvorn_tool --help, kelvorn_editor --version/--help/--settings-path without a display, and the
# editor under Xvfb with a fresh home, where its first start writes and opens the demo workspace,
# which then passes the installed kelvorn_tool check.
# Usage: check_package.sh kelvorn_<version>_<arch>.deb
set -u
deb=$(readlink -f "$1")
fail=0
note() { echo "FAIL: $*"; fail=1; }
work=$(mktemp -d /tmp/kvpkg.XXXXXX)
trap 'rm -rf "$work"' EXIT

echo "== lintian"
lintian --fail-on error --tag-display-limit 0 --display-info "$deb" >"$work/lintian.txt" 2>&1
rc=$?
grep -v 'running with root privileges' "$work/lintian.txt"
[ $rc -eq 0 ] || note "lintian reports errors"

echo "== dependencies"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for dep in libqt6widgets6 libqt6serialport6 libgif7 libzstd1 zlib1g qt6-qpa-plugins libqt6svg6 libc6; do
    echo "$depends" | grep -q "$dep" || note "Depends lacks $dep"
done

root=$work/root
dpkg-deb -x "$deb" "$root" || note "package does not unpack"
for f in usr/bin/kelvorn_editor usr/bin/kelvorn_tool \
    usr/share/applications/org.kelvorn.Kelvorn.desktop usr/share/metainfo/org.kelvorn.Kelvorn.metainfo.xml \
    usr/share/mime/packages/org.kelvorn.Kelvorn.xml usr/share/icons/hicolor/scalable/apps/org.kelvorn.Kelvorn.svg \
    usr/share/icons/hicolor/48x48/apps/org.kelvorn.Kelvorn.png usr/share/icons/hicolor/256x256/apps/org.kelvorn.Kelvorn.png \
    usr/share/man/man1/kelvorn_editor.1.gz usr/share/man/man1/kelvorn_tool.1.gz \
    usr/share/doc/kelvorn/copyright usr/share/doc/kelvorn/changelog.gz usr/share/doc/kelvorn/README.md; do
    [ -e "$root/$f" ] || note "$f missing from the package"
done
echo "== validators on the installed files"
desktop-file-validate "$root/usr/share/applications/org.kelvorn.Kelvorn.desktop" || note "desktop entry invalid"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.kelvorn.Kelvorn.metainfo.xml" || note "metainfo invalid"

echo "== installed programs without a display"
home=$work/home
mkdir -p "$home"
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$home" XDG_CONFIG_HOME="$home/config" \
    XDG_DATA_HOME="$home/data" TMPDIR="$work" "$@"; }
run "$root/usr/bin/kelvorn_tool" --help | grep -q '^Usage: kelvorn_tool' || note "kelvorn_tool --help"
[ "$(run "$root/usr/bin/kelvorn_editor" --version)" = "kelvorn_editor 1.4" ] || note "kelvorn_editor --version"
run "$root/usr/bin/kelvorn_editor" --help | grep -q '^Usage: kelvorn_editor' || note "kelvorn_editor --help"
settings=$(run "$root/usr/bin/kelvorn_editor" --settings-path)
echo "settings file: $settings"
case "$settings" in
"$root/usr/bin/kelvorn.ini" | "$home/config/kelvorn/kelvorn.ini") ;;
*) note "kelvorn_editor --settings-path printed '$settings'" ;;
esac

echo "== installed editor under Xvfb"
if command -v xvfb-run >/dev/null 2>&1 && command -v xwininfo >/dev/null 2>&1; then
    cat >"$work/inner.sh" <<'INNER'
#!/bin/sh
set -u
exe=$1 demo=$2
"$exe" &
pid=$!
i=0
until xwininfo -root -tree 2>/dev/null | grep -q '"Kelvorn v1.4"'; do
    i=$((i + 1))
    [ $i -gt 150 ] && { echo "FAIL: the installed editor showed no window"; kill $pid; exit 1; }
    sleep 0.1
done
i=0
until [ -f "$demo/_CONFIG_" ]; do
    i=$((i + 1))
    [ $i -gt 100 ] && { echo "FAIL: the first start wrote no demo workspace"; kill $pid; exit 1; }
    sleep 0.1
done
kill -TERM $pid
wait $pid || { echo "FAIL: the installed editor did not end cleanly"; exit 1; }
echo "installed editor ok"
INNER
    chmod +x "$work/inner.sh"
    env -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" TMPDIR="$work" \
        xvfb-run -a "$work/inner.sh" "$root/usr/bin/kelvorn_editor" "$home/data/kelvorn/demo" || fail=1
    # The demo the installed editor wrote passes the installed card check.
    run "$root/usr/bin/kelvorn_tool" check "$home/data/kelvorn/demo" >"$work/check.txt" ||
        { cat "$work/check.txt"; note "the demo workspace fails kelvorn_tool check"; }
else
    note "xvfb-run or xwininfo missing"
fi
[ $fail -eq 0 ] && echo "package ok: $deb"
exit $fail
