#!/bin/bash
# CTerm clients that take the bytes at once but draw them at 2400 and 4800 bps (240 and 480
# bytes a second), answering position requests only once they have drawn up to them, started
# directly and with 20 KB of a board's screens still to draw in front of the door. However long
# a frame takes them, the door waits for their answers: the door's bytes not yet drawn are
# never more than the largest frame and 1 KB, no font goes to them, and Right at the menu shows
# within one frame's drawing time; the credits stand on their screen for the door's five-second
# hold before it ends, counted from when they are drawn, not sent. A connection that never answers (nc) is waited for as long
# as one that may be drawing a board's screens, then gets the picture of the moment (the intro's
# prompt) and is paced by the line alone; its caller's key ends that wait at once, and the run
# goes on as on any fast line. So does a terminal in line mode (nc in a shell's terminal), whose
# answers come only with the caller's Enter.
. "$(dirname "$0")/common.bash"
. "$(dirname "$0")/door_lib.bash"
fault_scratch

pids=() names=()
for rate in 240 480; do
    door_call "draw-$rate" --cterm --skip --menu-right --draw-rate $rate socket "$bin" NOSOUND &
    pids+=($!) names+=("draw-$rate")
    door_call "board-$rate" --cterm --skip --menu-right --draw-rate $rate --backlog 20000 \
        socket "$bin" NOSOUND &
    pids+=($!) names+=("board-$rate")
done
door_call silent --skip --no-answers socket "$bin" NOSOUND &
pids+=($!) names+=(silent)
door_call silent-key --skip --no-answers --poke 3 socket "$bin" NOSOUND &
pids+=($!) names+=(silent-key)
door_call line-mode --line-mode --poke 3 --term-at-menu socket "$bin" NOSOUND &
pids+=($!) names+=(line-mode)
for i in "${!pids[@]}"; do wait "${pids[$i]}" || fail "${names[$i]}: the run did not go as scripted"; done

for name in draw-240 board-240 draw-480 board-480; do
    door_check $name 0 -
    python3 - "$work/$name.json" >"$work/$name.figures" <<'PY' || fail "$name: $(cat "$work/$name.figures")"
import json, sys
d = json.load(open(sys.argv[1]))
most, frame, c = d["behind"]["most"], d["largest_frame"], d["cterm"]
right = d["marks"]["right shown"] - d["marks"]["right"]
held = d["seconds"] - d["marks"]["credits"]
rate = 240 if "240" in sys.argv[1] else 480
print(most, frame, round(right, 2), c["fonts"], round(held, 2))
sys.exit(most > frame + 1024 + 64 or c["fonts"] != 0 or c["palette"] < 1 or right > frame / rate
         or held < 4.5)
PY
    read -r most frame right fonts held <"$work/$name.figures"
    echo "ok: $name: at most $most bytes of the door's behind (largest frame $frame), no font," \
        "Right shown after $right s, the credits drawn $held s before the door ended"
done
door_check silent 0 -
prompt=$(door_field silent marks | python3 -c 'import ast, sys; print(ast.literal_eval(sys.stdin.read())["prompt"])')
awk -v p="$prompt" 'BEGIN { exit !(p > 99 && p < 110) }' || fail "silent: the prompt showed at $prompt s"
echo "ok: a connection that never answers: waited for, then the prompt at $prompt s"
door_check silent-key 0 -
prompt=$(door_field silent-key marks | python3 -c 'import ast, sys; print(ast.literal_eval(sys.stdin.read())["prompt"])')
awk -v p="$prompt" 'BEGIN { exit !(p > 3 && p < 15) }' || fail "silent-key: the prompt showed at $prompt s"
door_field silent-key screen | grep -F "Quitting ya' back to DOS" >/dev/null ||
    fail "silent-key's screen: $(door_field silent-key screen)"
echo "ok: a connection that never answers, its caller's key at 3 s: the prompt at $prompt s, the run whole"
marks=$(door_field line-mode marks)
python3 -c 'import ast, sys; m = ast.literal_eval(sys.argv[1]); print(round(m["prompt"], 2), round(m["menu"] - m["prompt"], 2)); sys.exit(not (m["prompt"] < 15 and m["menu"] - m["prompt"] < 10))' "$marks" >"$work/line-mode.figures" ||
    fail "line-mode: $marks"
read -r prompt menu <"$work/line-mode.figures"
echo "ok: a terminal in line mode, Enter at 3 s: the prompt at $prompt s, the menu $menu s after the next Enter"
