#!/usr/bin/env bash
# The executable's command line as a player or a script sees it: exit codes, messages, the
# headless summary, failed writes, the log, and that one seed always plays the same battle.
set -u
bin=$1
version=${2:-}
. "$(dirname "$0")/support/shell_checks.sh"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_STATE_HOME=$tmp/state  # the log of these runs is not the player's
fail=0
says() { # file, text: the message a case must print
  grep -qF -- "$2" "$1" || { echo "FAIL: expected \"$2\" in: $(cat "$1")"; fail=1; }
}

check "unknown flag" 2 "$bin" --no-such-flag
says "$tmp/err" "usage: skyrain"
# Bad command lines: each names what is wrong, and what a good value looks like.
while IFS='|' read -r what message args; do
  # shellcheck disable=SC2086
  check "$what" 2 "$bin" $args
  says "$tmp/err" "$message"
done <<'CASES'
missing value at the end|--frames needs a value|--frames
missing value before a flag|--data-dir needs a value|--data-dir --frames 30
bad number|expected a whole number from 0 to 100000000|--frames ten
huge level|expected a whole number from 0 to 100000|--headless --level 99999999999
negative level|expected a whole number from 0 to 100000|--level -1
infinite seconds|expected a number of seconds from 0 to 1000000|--seconds inf
huge seconds|expected a number of seconds from 0 to 1000000|--seconds 1e30
not a number of seconds|expected a number of seconds|--seconds nan
frames and seconds|--frames and --seconds both set a length|--frames 10 --seconds 10
playmode out of range|expected 0 or 1|--playmode 7
window too small|W from 160 to 16384|--window 10x10
value on a switch|--headless takes no value|--headless=1
unknown autopilot|expected expert or human|--autopilot=robot
empty autopilot|--autopilot needs a value after '='|--autopilot=
no battles|expected a whole number from 1 to 100000|--battles 0
replay with another battle|--battle does not go with --replay|--replay r.skyreplay --battle
replay with a seed|--seed does not go with --replay|--replay r.skyreplay --seed 3
CASES

# The report names the autopilot that flew: the expert unless told otherwise, none without one.
for persona in "--autopilot|\"expert\"" "--autopilot=expert|\"expert\"" "--autopilot=human|\"human\"" "--frames=2|null"; do
  flag=${persona%%|*}
  check "report of $flag" 0 "$bin" --headless --battle --frames 2 --data-dir "$tmp/p" $flag --report -
  says "$tmp/out" "\"autopilot\":${persona#*|}"
done

check "help" 0 "$bin" --help
says "$tmp/out" "--headless"
check "short help" 0 "$bin" -h
says "$tmp/out" "usage: skyrain"
check "version" 0 "$bin" --version
grep -qE "^skyrain [0-9]+\.[0-9]+" "$tmp/out" || { echo "FAIL: version line"; fail=1; }
if [ -n "$version" ] && [ "$(cat "$tmp/out")" != "skyrain $version" ]; then
  echo "FAIL: --version says $(cat "$tmp/out"), the package is $version"; fail=1
fi

# What the player asked to see must arrive, or the run says why it did not.
for flag in --help --version; do
  check "$flag to a full device" 1 sh -c "exec \"\$0\" $flag >/dev/full" "$bin"
  says "$tmp/err" "No space left on device"
done

check "headless frames" 0 "$bin" --headless --frames 120 --data-dir "$tmp/a"
says "$tmp/err" "skyrain headless: 120 frames"
[ -s "$tmp/out" ] && { echo "FAIL: standard output is for the report only: $(cat "$tmp/out")"; fail=1; }
[ -f "$tmp/a/fileData.json" ] || { echo "FAIL: no record written in the data dir"; fail=1; }
[ "$(stat -c %a "$tmp/a")" = 700 ] || { echo "FAIL: data dir mode $(stat -c %a "$tmp/a")"; fail=1; }
[ -e "$tmp/state/skyrain/skyrain.log" ] && { echo "FAIL: a run without warnings wrote a log"; fail=1; }

# Writes that fail are failures, with the system's reason.
check "report to a full disk" 1 "$bin" --headless --frames 2 --data-dir "$tmp/a" --report /dev/full
says "$tmp/err" "No space left on device"
check "report into a missing directory" 1 "$bin" --headless --frames 2 --data-dir "$tmp/a" --report "$tmp/no/such/r.json"
says "$tmp/err" "No such file or directory"
check "report to standard output" 0 "$bin" --headless --frames 2 --data-dir "$tmp/a" --report -
grep -q '"seed"' "$tmp/out" || { echo "FAIL: no report on standard output"; fail=1; }

# Files in odd states: a FIFO for a record must not hang the start, killed writers'
# temporaries go, a warning reaches the log.
mkdir -p "$tmp/f"
mkfifo "$tmp/f/fileData.json" "$tmp/f/fileData.json.bak" "$tmp/f/prefs.json"
touch "$tmp/f/fileData.json.tmp-999999-1"
check "FIFOs in place of the files" 0 timeout 60 "$bin" --headless --frames 30 --data-dir "$tmp/f"
says "$tmp/err" "not a regular file"
[ -e "$tmp/f/fileData.json.tmp-999999-1" ] && { echo "FAIL: a dead writer's temporary was left"; fail=1; }
says "$tmp/state/skyrain/skyrain.log" "not a regular file"

# Levels without limit: from the saturation level on a battle's population and threats stop
# growing, so a battle at the highest level (and every later start, which reads it back from
# the settings) plays at the saturation level's cost; the level number itself is kept.
check "a battle at level 100000" 0 timeout 60 "$bin" --headless --battle --playmode 1 --level 100000 --seconds 30 \
  --autopilot --data-dir "$tmp/l" --report "$tmp/l.json"
grep -q '"level":100000' "$tmp/l.json" || { echo "FAIL: the report does not keep the level number"; fail=1; }
check "the next start at the stored level" 0 timeout 60 "$bin" --headless --battle --playmode 1 --seconds 30 \
  --autopilot --data-dir "$tmp/l" --report "$tmp/l2.json"
grep -q '"level":100000' "$tmp/l2.json" || { echo "FAIL: the stored level was not played"; fail=1; }

# A record gone while its backup is there: the backup is restored as the record, and said.
check "first run" 0 "$bin" --headless --frames 30 --data-dir "$tmp/r"
cp "$tmp/r/fileData.json" "$tmp/r/fileData.json.bak"
rm "$tmp/r/fileData.json"
check "record missing, its backup there" 0 "$bin" --headless --battle --frames 30 --data-dir "$tmp/r"
says "$tmp/err" "restored it from the backup"
cmp -s "$tmp/r/fileData.json" "$tmp/r/fileData.json.bak" || { echo "FAIL: the record was not restored from the backup"; fail=1; }

# A run that could keep nothing of what it was meant to keep has failed, and says why.
touch "$tmp/not-a-dir"
check "data directory is a file" 1 "$bin" --headless --battle --level 2 --frames 30 --data-dir "$tmp/not-a-dir"
says "$tmp/err" "Not a directory"
says "$tmp/err" "could not be saved"
# Permissions are what root ignores: these run as an unprivileged user (nobody, as root).
if [ "$(id -u)" -ne 0 ]; then
  player=()
elif id nobody >/dev/null 2>&1 && command -v setpriv >/dev/null 2>&1; then
  player=(setpriv --reuid=nobody --regid="$(id -gn nobody)" --clear-groups)
  chmod 711 "$tmp"
else
  player=(none)
fi
if [ "${player[0]:-}" = none ]; then
  echo "skip: no unprivileged user to run the permission cases as"
else
  mine() { mkdir -p "$@"; [ ${#player[@]} -eq 0 ] || chown "$(id -u nobody):$(id -g nobody)" "$@"; }
  mine "$tmp/p" "$tmp/p/state" "$tmp/p/ro"
  chmod 555 "$tmp/p/ro"
  check "read-only data directory" 1 env XDG_STATE_HOME="$tmp/p/state" "${player[@]}" "$bin" --headless --battle \
    --level 2 --frames 30 --data-dir "$tmp/p/ro"
  says "$tmp/err" "Permission denied"
  says "$tmp/err" "could not be saved"
  # A record the player's game may not read is never replaced unread: the menu's save sets it
  # aside untouched and writes the progress where the next start reads it.
  mine "$tmp/p/u"
  check "first run as the player" 0 env XDG_STATE_HOME="$tmp/p/state" "${player[@]}" "$bin" --headless --frames 30 \
    --data-dir "$tmp/p/u"
  chmod 000 "$tmp/p/u/fileData.json"
  check "unreadable record" 0 env XDG_STATE_HOME="$tmp/p/state" "${player[@]}" "$bin" --headless --frames 30 \
    --data-dir "$tmp/p/u"
  says "$tmp/err" "Permission denied"
  says "$tmp/err" "kept it untouched as"
  kept=$(ls "$tmp/p/u" | grep -c '^fileData.json.unreadable-')
  [ "$kept" = 1 ] || { echo "FAIL: the unreadable record was not kept aside ($(ls "$tmp/p/u"))"; fail=1; }
  [ "$(stat -c %a "$tmp/p/u/fileData.json")" = 600 ] || { echo "FAIL: the new record is not 600"; fail=1; }
  check "the start after" 0 env XDG_STATE_HOME="$tmp/p/state" "${player[@]}" "$bin" --headless --frames 30 \
    --data-dir "$tmp/p/u"
  grep -q "cannot read" "$tmp/err" && { echo "FAIL: the next start still cannot read its record: $(cat "$tmp/err")"; fail=1; }
fi

for run in 1 2; do
  check "seeded battle $run" 0 "$bin" --headless --battle --seconds 20 --seed 4242 --autopilot \
    --data-dir "$tmp/d$run" --report "$tmp/report$run.json"
done
if ! cmp -s "$tmp/report1.json" "$tmp/report2.json"; then
  echo "FAIL: the same seed gave different reports"; diff "$tmp/report1.json" "$tmp/report2.json"; fail=1
else
  echo "ok: same seed, same report"
fi
# The seeded battle's replay plays it again without the autopilot: the same report. Files
# that are no replay are refused with what is wrong with them.
replay=$(ls "$tmp"/d1/replays/battle-*.skyreplay 2>/dev/null | head -1)
if [ -z "$replay" ]; then
  echo "FAIL: the battle kept no replay"; fail=1
else
  check "replay of the seeded battle" 0 "$bin" --headless --replay "$replay" --data-dir "$tmp/d1" --report "$tmp/replayed.json"
  cmp -s "$tmp/report1.json" "$tmp/replayed.json" || { echo "FAIL: the replay gave another report"; fail=1; }
  cp "$replay" "$tmp/damaged.skyreplay"
  printf '\x55' | dd of="$tmp/damaged.skyreplay" bs=1 seek=200 conv=notrunc 2>/dev/null
  check "damaged replay" 1 "$bin" --headless --replay "$tmp/damaged.skyreplay" --data-dir "$tmp/d1"
  says "$tmp/err" "checksum does not match"
fi
: > "$tmp/empty.skyreplay"
check "empty replay" 1 "$bin" --headless --replay "$tmp/empty.skyreplay"
says "$tmp/err" "is empty"
check "missing replay" 1 "$bin" --headless --replay "$tmp/none.skyreplay"
says "$tmp/err" "does not exist"
check "another seed" 0 "$bin" --headless --battle --seconds 20 --seed 77 --autopilot \
  --data-dir "$tmp/d3" --report "$tmp/report3.json"
cmp -s "$tmp/report1.json" "$tmp/report3.json" && { echo "FAIL: different seeds gave the same report"; fail=1; }
exit $fail
