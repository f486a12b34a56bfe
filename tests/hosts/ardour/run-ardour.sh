#!/usr/bin/env bash
# Proves a plug-in works inside Ardour 7 itself, headless (ardour7-lua, "None (Dummy)" backend).
#
#   run-ardour.sh --type lv2|vst3|lua [--plugin ID] [--bundle PATH] --out DIR [options]
#
#   --type T          lv2, vst3 or lua (Ardour's own Lua DSP plug-ins)
#   --plugin ID       LV2: the URI. VST3: the name or class id (may be left out with --bundle: the
#                     plug-in found in that bundle is used). Lua: the name ("ACE Amplifier").
#   --bundle PATH     an LV2 or VST3 bundle to make visible to Ardour (linked into the private
#                     HOME; a VST3 bundle is scanned with ardour-vst3-scanner first, as Ardour's
#                     Lua session never scans)
#   --out DIR         results; emptied first if it was made by this script, else must be empty
#   --steps LIST      comma-separated, default all (automation only with --automate):
#                       session     new 48 kHz session, stereo track, the test WAV at 0
#                       load        add the plug-in to the track, report it loaded
#                       controls    list symbol=value of every input control right after load;
#                                   fail unless each equals Ardour's default for it
#                       export      render dry (no plug-in), at defaults, and after --set; check
#                                   the dry render equals the input, the others hold audio, and
#                                   the --set render differs from the default one
#                       reopen      save, reopen in a new process, the controls must read back
#                       automation  a Play-mode lane on --automate's control steps from one value
#                                   to another at --at; the render must change there
#                     (each step brings the ones it needs)
#   --base SYM=VALUE  a control to set after load, before the "default" render, so that the "set"
#                     render differs from it by --set alone (repeatable)
#   --set SYM=VALUE   a control to set after load, before the "set" render; it is saved with the
#                     session, so the later steps start from it (repeatable)
#   --automate SYM=FROM:TO   the automation step's control and its two values
#   --at SECONDS      where the automation steps (default: half the signal)
#   --render HOW      bounce (default: the track rendered through its processors with
#                     Track:bounce_range) or export (Session:simple_export of the master bus)
#   --seconds N       signal length (default 4); --signal mix|sine|noise (default mix)
#   --min-step-db X   least level change the automation step must make (default 1)
#   --no-default-check   report controls that differ from their default without failing
#   --timeout SECONDS    limit for every ardour7-lua run (default 120)
#   --attempts N         runs of a phase that crashed or hung before finishing (default 3)
#
# Environment: ARDOUR_LUA (default ardour7-lua), ARDOUR_VST3_SCANNER (default
# /usr/lib/ardour7/ardour-vst3-scanner), PYTHON (default python3).
# Exit status: 0 all requested steps passed, 1 a step failed, 2 usage error, 77 no ardour7-lua.
set -u

here=$(cd "$(dirname "$0")" && pwd)
ARDOUR_LUA=${ARDOUR_LUA:-ardour7-lua}
SCANNER=${ARDOUR_VST3_SCANNER:-/usr/lib/ardour7/ardour-vst3-scanner}
PYTHON=${PYTHON:-python3}
wavtool() { "$PYTHON" "$here/wavtool.py" "$@"; }

usage() { sed -n '2,/^set -u/{/^set -u/d;s/^# \{0,1\}//;p}' "$0"; exit 2; }
die() { echo "run-ardour: $*" >&2; exit 2; }

ptype="" pid="" bundle="" out="" steps="all" bases="" sets="" automate="" at="" render="bounce"
seconds=4 rate=48000 signal=mix min_step_db=1 default_check=1 timeout_s=120 attempts=3
while [ $# -gt 0 ]; do
    case $1 in
        --no-default-check|-h|--help) ;;
        --*) [ $# -ge 2 ] || die "$1 needs a value" ;;
    esac
    case $1 in
        --type) ptype=$2; shift ;;
        --plugin) pid=$2; shift ;;
        --bundle) bundle=$2; shift ;;
        --out) out=$2; shift ;;
        --steps) steps=$2; shift ;;
        --base) bases="${bases:+$bases;}$2"; shift ;;
        --set) sets="${sets:+$sets;}$2"; shift ;;
        --automate) automate=$2; shift ;;
        --at) at=$2; shift ;;
        --render) render=$2; shift ;;
        --seconds) seconds=$2; shift ;;
        --signal) signal=$2; shift ;;
        --min-step-db) min_step_db=$2; shift ;;
        --no-default-check) default_check=0 ;;
        --timeout) timeout_s=$2; shift ;;
        --attempts) attempts=$2; shift ;;
        -h|--help) usage ;;
        *) die "unknown argument $1 (--help lists them)" ;;
    esac
    shift
done

case $ptype in lv2|vst3|lua) ;; *) die "--type must be lv2, vst3 or lua" ;; esac
case $render in bounce|export) ;; *) die "--render must be bounce or export" ;; esac
[ -n "$out" ] || die "--out DIR is required"
[ -n "$pid" ] || [ "$ptype" = vst3 -a -n "$bundle" ] || die "--plugin is required (or --bundle for a VST3)"
[ -z "$bundle" ] || [ -d "$bundle" ] || die "no bundle at $bundle"
if ! command -v "$ARDOUR_LUA" >/dev/null; then
    echo "run-ardour: $ARDOUR_LUA not found (Debian package ardour): skipped"
    exit 77
fi

# Steps and the ones they need.
if [ "$steps" = all ]; then
    steps=session,load,controls,export,reopen
    [ -n "$automate" ] && steps="$steps,automation"
fi
want() { case ",$steps," in *",$1,"*) return 0 ;; *) return 1 ;; esac; }
for s in ${steps//,/ }; do
    case $s in session|load|controls|export|reopen|automation) ;; *) die "unknown step $s" ;; esac
done
if want controls || want export || want reopen || want automation; then want load || steps="load,$steps"; fi
want session || steps="session,$steps"
if want automation; then
    [[ $automate =~ ^([^=]+)=([^:]+):(.+)$ ]] || die "the automation step needs --automate SYM=FROM:TO"
    auto_sym=${BASH_REMATCH[1]} auto_from=${BASH_REMATCH[2]} auto_to=${BASH_REMATCH[3]}
    [ -n "$at" ] || at=$(awk -v s="$seconds" 'BEGIN { print s / 2 }')
fi

# The output folder: only ever empty one this script made.
mkdir -p "$out" || die "cannot make $out"
out=$(cd "$out" && pwd)
if [ -e "$out/.ardour-harness" ]; then
    find "$out" -mindepth 1 -delete
elif [ -n "$(ls -A "$out")" ]; then
    die "$out is not empty and was not made by run-ardour.sh"
fi
touch "$out/.ardour-harness"
mkdir -p "$out/logs"

# A private HOME: Ardour keeps its configuration, plug-in cache and export presets there.
export HOME="$out/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$XDG_CONFIG_HOME/ardour7/export" "$HOME/.lv2" "$HOME/.vst3"
cp "$here/export/harness-float.format" "$here/export/harness-float.preset" "$XDG_CONFIG_HOME/ardour7/export/"

failed=0
fail() { echo "FAIL: $*"; failed=1; }
step_ok() { echo "ok: $*"; }
finish() {
    echo "timings (seconds per ardour7-lua run):"
    sed 's/^/  /' "$out/timings.txt" 2>/dev/null
    if [ "$failed" -eq 0 ]; then echo "ARDOUR HARNESS PASS ($steps)"; exit 0; fi
    echo "ARDOUR HARNESS FAIL (logs in $out/logs)"
    exit 1
}

# LV2: Ardour loads every bundle on LV2_PATH at each start (a large collection installed system-wide
# costs seconds per run), so LV2_PATH is the private ~/.lv2 alone, holding links to the data-only
# bundles (the LV2 vocabularies) and to the plug-in's bundle: --bundle, or the system bundle whose
# manifest names the URI (when none does, the system folders are searched as a whole).
export LV2_PATH="$HOME/.lv2"
for d in /usr/local/lib/lv2/*.lv2 /usr/lib/lv2/*.lv2; do
    [ -d "$d" ] && [ ! -e "$HOME/.lv2/$(basename "$d")" ] || continue
    compgen -G "$d/*.so" >/dev/null || ln -s "$d" "$HOME/.lv2/$(basename "$d")"
done
if [ "$ptype" = lv2 ] && [ -z "$bundle" ]; then
    manifest=$(grep -l -F "<$pid>" /usr/local/lib/lv2/*.lv2/manifest.ttl /usr/lib/lv2/*.lv2/manifest.ttl 2>/dev/null | head -n 1)
    if [ -n "$manifest" ]; then
        ln -s "$(dirname "$manifest")" "$HOME/.lv2/$(basename "$(dirname "$manifest")")" 2>/dev/null
    else
        LV2_PATH="$HOME/.lv2:/usr/local/lib/lv2:/usr/lib/lv2"
    fi
fi

# Make the bundle visible.
if [ -n "$bundle" ]; then
    bpath=$(cd "$bundle" && pwd)
    case $ptype in
        lv2) ln -s "$bpath" "$HOME/.lv2/$(basename "$bpath")" ;;
        vst3) ln -s "$bpath" "$HOME/.vst3/$(basename "$bpath")"
              [ -n "$pid" ] || pid="$HOME/.vst3/$(basename "$bpath")" ;;
        lua) die "--bundle is for LV2 and VST3 plug-ins" ;;
    esac
fi
if [ "$ptype" = vst3 ]; then
    # Ardour's Lua session reads the VST3 cache only: scan the bundles first.
    mapfile -t vst3s < <(find "$HOME/.vst3" /usr/local/lib/vst3 /usr/lib/vst3 -mindepth 1 -maxdepth 1 -name '*.vst3' 2>/dev/null)
    [ ${#vst3s[@]} -gt 0 ] || { fail "no VST3 bundle to scan (give --bundle)"; finish; }
    t0=$EPOCHREALTIME
    LD_LIBRARY_PATH="$(dirname "$SCANNER")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" \
        timeout -k 10 "$timeout_s" "$SCANNER" -f "${vst3s[@]}" </dev/null >"$out/logs/vst3-scan.log" 2>&1
    rc=$?
    echo "vst3-scan $(awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }') rc=$rc" >>"$out/timings.txt"
    grep -q 'Found Plugin' "$out/logs/vst3-scan.log" || { cat "$out/logs/vst3-scan.log"; fail "ardour-vst3-scanner found no plug-in (rc $rc)"; finish; }
    grep 'Found Plugin' "$out/logs/vst3-scan.log" | sed 's/^/  /'
fi

# One ardour7-lua run of a phase. A phase that crashed or hung before "HARNESS-DONE" is run again
# on a copy of the session as it was (Ardour 7.3 crashes now and then, see README); one that
# reported HARNESS-FAIL is not.
session="$out/session"
run_phase() {
    local phase=$1 n log rc t0 secs
    shift
    [ -d "$session" ] && rm -rf "$out/.session-before" && cp -a "$session" "$out/.session-before"
    for ((n = 1; n <= attempts; n++)); do
        log="$out/logs/$phase-$n.log"
        t0=$EPOCHREALTIME
        timeout -k 10 "$timeout_s" "$ARDOUR_LUA" "$here/harness.lua" "$phase" "$@" </dev/null >"$log" 2>&1
        rc=$?
        secs=$(awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.2f", b - a }')
        echo "$phase $secs rc=$rc attempt=$n" >>"$out/timings.txt"
        grep -E '^HARNESS(-LOADED| rendered| set| automation| defaults| not-default)' "$log" | sed 's/^/  /'
        if grep -q '^HARNESS-FAIL' "$log"; then
            sed -n '/^HARNESS known/,/^HARNESS-FAIL/p' "$log" | grep -v '^HARNESS-FAIL' | head -n 40
            grep '^HARNESS-FAIL' "$log"
            return 1
        fi
        if grep -q "^HARNESS-DONE $phase" "$log"; then
            [ "$rc" -eq 0 ] || echo "  note: ardour7-lua exited with status $rc after finishing $phase (a crash in Ardour's teardown), ignored"
            return 0
        fi
        if [ "$rc" -lt 124 ]; then
            tail -n 20 "$log"
            echo "ardour7-lua stopped (status $rc) before finishing $phase"
            return 1
        fi
        echo "  ardour7-lua died or hung (status $rc) before finishing $phase, attempt $n of $attempts"
        if [ -d "$out/.session-before" ]; then rm -rf "$session"; cp -a "$out/.session-before" "$session"; fi
        [ "$phase" = create ] && rm -rf "$session"
    done
    echo "$phase did not finish in $attempts attempts (logs: $out/logs/$phase-*.log)"
    return 1
}

# CONTROL lines of one tag in a log into symbol=value lines.
controls_of() { sed -n "s/^CONTROL \([^ ]*\) tag=$2 .*/\1/p" "$1"; }
last_log() { ls -t "$out/logs/$1"-*.log | head -n 1; }

# A render: the export wrote PATH.wav itself; a bounce left one mono file per channel.
collect() {
    local log=$1 name=$2 line left right
    line=$(grep "^HARNESS rendered file=$out/$name.wav " "$log" | tail -n 1)
    [ -n "$line" ] || { fail "no render of $name"; return 1; }
    if [[ $line == *" via=bounce "* ]]; then
        left=${line#* left=}; left=${left% right=*}
        right=${line#* right=}; right=${right% t=*}
        wavtool join "$left" "$right" "$out/$name.wav" >/dev/null || { fail "cannot join the bounce of $name"; return 1; }
    fi
    [ -f "$out/$name.wav" ] || { fail "no $name.wav"; return 1; }
}

frames=$(awk -v s="$seconds" -v r="$rate" 'BEGIN { printf "%d", s * r + 0.5 }')

# 1. session, track, test signal
run_phase create dir="$session" name=harness rate="$rate" seconds="$seconds" render="$render" || { fail "session"; finish; }
log=$(last_log create)
src_l=$(sed -n 's/^HARNESS source channel=0 path=//p' "$log")
src_r=$(sed -n 's/^HARNESS source channel=1 path=//p' "$log")
wavtool make "$out/input.wav" --seconds "$seconds" --rate "$rate" --kind "$signal" >"$out/logs/input.txt" || { fail "cannot make the test signal"; finish; }
wavtool fill "$out/input.wav" "$src_l" "$src_r" >>"$out/logs/input.txt" || { fail "cannot write the test signal into the region"; finish; }
rm -rf "$session/peaks"
step_ok "session at $rate Hz, stereo track with $seconds s of '$signal' at 0 ($(grep -o 'corr=.*' "$out/logs/input.txt"))"
want load || finish

# 2-4. plug-in, controls, renders
args=(dir="$session" name=harness ptype="$ptype" pid="$pid" render="$render")
want export && args+=(dry="$out/dry" default="$out/default" out="$out/set")
[ -n "$bases" ] && args+=(base="$bases")
[ -n "$sets" ] && args+=(set="$sets")
run_phase plugin "${args[@]}" || { fail "load"; finish; }
log=$(last_log plugin)
step_ok "load: $(sed -n 's/^HARNESS-LOADED //p' "$log")"
for tag in instantiated loaded after-run saved; do
    controls_of "$log" "$tag" >"$out/controls-$tag.txt"
done
if want controls; then
    echo "controls right after load (symbol=value):"
    sed 's/^/  /' "$out/controls-loaded.txt"
    [ -s "$out/controls-loaded.txt" ] || fail "the plug-in shows no input controls"
    mismatches=$(sed -n 's/^HARNESS defaults mismatches=//p' "$log")
    if [ "$mismatches" != 0 ] && [ "$default_check" -eq 1 ]; then
        fail "$mismatches controls do not hold their default after load"
    else
        step_ok "controls: $(wc -l <"$out/controls-loaded.txt") input controls, $mismatches differ from the default"
    fi
fi
if want export; then
    for name in dry default set; do collect "$log" "$name"; done
    if [ -f "$out/dry.wav" ]; then
        wavtool null "$out/input.wav" "$out/dry.wav" || fail "without the plug-in the render is not the input"
    fi
    for name in default set; do
        [ -f "$out/$name.wav" ] && { wavtool has-audio "$out/$name.wav" --frames "$frames" || fail "$name.wav"; }
    done
    if [ -n "$sets" ] && [ -f "$out/set.wav" ] && [ -f "$out/default.wav" ]; then
        wavtool differ "$out/default.wav" "$out/set.wav" || fail "setting $sets changed nothing audible"
    fi
    echo "levels (dBFS) and L/R correlation:"
    for name in input dry default set; do
        [ -f "$out/$name.wav" ] || continue
        wavtool measure "$out/$name.wav" >"$out/$name.measure.txt"
        awk -v n="$name" -F= '
            /^rms_l_dbfs/ { l = $2 } /^rms_r_dbfs/ { r = $2 } /^rms_diff_dbfs/ { d = $2 } /^corr/ { c = $2 }
            END { printf "  %-8s L %7s  R %7s  L-R %7s  corr %s\n", n, l, r, d, c }' "$out/$name.measure.txt"
    done
fi

# 5. reopen
if want reopen; then
    run_phase controls dir="$session" name=harness render="$render" || { fail "reopen"; finish; }
    controls_of "$(last_log controls)" reopened >"$out/controls-reopened.txt"
    if wavtool compare-controls "$out/controls-saved.txt" "$out/controls-reopened.txt"; then
        step_ok "reopen: the controls read back as saved"
    else
        fail "the controls changed across save and reopen"
    fi
fi

# 6. automation
if want automation; then
    run_phase automate dir="$session" name=harness sym="$auto_sym" from="$auto_from" to="$auto_to" at="$at" \
        out="$out/automation" render="$render" || { fail "automation"; finish; }
    if collect "$(last_log automate)" automation; then
        wavtool step "$out/automation.wav" --at "$at" --min-db "$min_step_db" >"$out/automation.measure.txt"
        rc=$?
        grep -E '^(delta|ok|FAIL)' "$out/automation.measure.txt" | sed 's/^/  /'
        [ $rc -eq 0 ] && step_ok "automation: $auto_sym $auto_from -> $auto_to at $at s is heard" || fail "the automation step is not heard"
    fi
fi
finish
