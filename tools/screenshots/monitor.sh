#!/bin/sh
# Renders the monitor window offscreen into PNG files, one per visible tab of its page control.
#   tools/screenshots/monitor.sh [BUILD_DIR] [OUT_DIR]
set -eu
build=${1:-build}
out=${2:-$build/screenshots}
mkdir -p "$out"
cmake --build "$build" --target rq-screenshot >/dev/null
for tab in Intervall Motortest Control Scope; do
    QT_QPA_PLATFORM=offscreen DBUS_SESSION_BUS_ADDRESS=disabled: \
        "$build/tools/screenshots/rq-screenshot" monitor "$out/monitor-$tab.png" "$tab"
    echo "$out/monitor-$tab.png"
done
# The narrowest the window may be.
QT_QPA_PLATFORM=offscreen DBUS_SESSION_BUS_ADDRESS=disabled: \
    "$build/tools/screenshots/rq-screenshot" monitor "$out/monitor-narrow.png" Intervall 862
echo "$out/monitor-narrow.png"
# The chart running against the simulated controller, on both value pages.
for page in 0 1; do
    QT_QPA_PLATFORM=offscreen DBUS_SESSION_BUS_ADDRESS=disabled: \
        "$build/tools/screenshots/rq-screenshot" scope "$out/monitor-scope-page$page.png" 25 "$page"
    echo "$out/monitor-scope-page$page.png"
done
# The chart at full size with its "BACK" button.
QT_QPA_PLATFORM=offscreen DBUS_SESSION_BUS_ADDRESS=disabled: \
    "$build/tools/screenshots/rq-screenshot" scope "$out/monitor-scope-full.png" 60 0 full
echo "$out/monitor-scope-full.png"
