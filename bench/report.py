#!/usr/bin/env python3
"""Turns the figures of ravivozu_bench and drive.py into the README's performance section.

  report.py BENCH_JSON DRIVE_JSON [--update-readme README.md]

Prints the section (Markdown); with --update-readme also puts it between the README's
"<!-- bench:begin -->" and "<!-- bench:end -->" lines.
"""
import argparse
import json
import os
import platform
import re
import statistics
import subprocess
import sys
import textwrap

BEGIN, END = "<!-- bench:begin -->", "<!-- bench:end -->"
# A frame that changes at least this many of the 2000 cells is a step of a whole picture.
FULL_PICTURE_CELLS = 1000


def machine():
    model = "unknown processor"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    compiler = subprocess.run(["c++", "--version"], capture_output=True, text=True).stdout
    compiler = compiler.splitlines()[0] if compiler else "unknown compiler"
    # Other work on the machine meanwhile makes the CPU figures higher and noisier: said beside
    # them.
    load = os.getloadavg()[2]
    return (f"{model}, {os.cpu_count()} logical cores, Linux {platform.release()}, "
            f"{compiler}, Release build (-O3); the machine's load average over the last 15 "
            f"minutes was {load:.1f} when the report was made"
            + (" (shared with other work: the CPU figures are high and noisy)"
               if load > 1 else ""))


def benchmarks(path):
    """{name: the benchmark's entry} of Google Benchmark's JSON output."""
    with open(path) as f:
        data = json.load(f)
    return {b["name"]: b for b in data["benchmarks"] if b.get("run_type") != "aggregate"}


def pct(value):
    return f"{value:.2f}\u00a0%"  # kept on one line


def audio(reading):
    return sum(v for name, v in reading["threads"].items() if name.startswith("SDLAudio"))


def main_thread(reading):
    return max(reading["threads"].get(name, 0) for name in ("ravivozu", "ravivozu-vga"))


def cpu_cell(reading):
    """Total share of a core, with the audio thread's part."""
    return f"{pct(reading['total'])} ({pct(audio(reading))})"


def kib(n):
    return f"{n / 1024:.1f} KiB" if n < 1024 * 1024 else f"{n / 1024 / 1024:.2f} MiB"


def mb(n):
    return f"{n / 1e6:.2f} MB"


# The terminal's goals: bytes of a coder's whole run, a fade step's bytes over its limit, and
# the whole run's over the strict bound.
WHOLE_RUN_GOAL_MB = {"24-bit colour": 2, "256 colours": 1}
FADE_STEP_GOAL = 1.3
STRICT_GOAL = 1.6


def fade_steps(frames):
    full = [f for f in frames if f[2] >= FULL_PICTURE_CELLS]
    sizes = [f[1] for f in full]
    bounds = [f[3] for f in full]
    ratios = [f[1] / f[3] for f in full]
    return {
        "count": len(full),
        "min": min(sizes),
        "median": statistics.median(sizes),
        "max": max(sizes),
        "bound": statistics.median(bounds),
        "ratio": statistics.median(ratios),
        "first_bound": statistics.median(f[4] for f in full),
        "first_ratio": statistics.median(f[1] / f[4] for f in full),
        "per_cell": statistics.median(f[1] / f[2] for f in full),
        "all": sum(f[1] for f in frames),
    }


def web_rows(web):
    """The browser page's rows of the table: (figure, measured, notes)."""
    sizes = web["sizes"]
    wasm, js = sizes["ravivozu.wasm"], sizes["ravivozu.js"]
    own = [v for name, v in sizes.items() if name not in ("ravivozu.wasm", "ravivozu.js")]
    first, picture = web["first_frame_ms"], web["first_picture_ms"]
    quiet, music = web["cpu"]["nosound"], web["cpu"]["sound"]
    run = web["whole_run"]
    audio = run.get("audio") or {}
    cpu = lambda c: (f"prompt {pct(c['prompt'])}, menu {pct(c['menu'])}, first question "
                     f"{pct(c['question'])}")
    return [
        ("Size of the browser page",
         f"wasm {kib(wasm['bytes'])} ({kib(wasm['gzip'])} gzip), js {kib(js['bytes'])} "
         f"({kib(js['gzip'])} gzip)",
         f"the page's own files (HTML, style, script, audio worklet and its chip module): "
         f"{kib(sum(v['bytes'] for v in own))} ({kib(sum(v['gzip'] for v in own))} gzip)"),
        ("Time from the click to the first frame, browser", f"{first['median']:.1f} ms",
         f"headless Chromium, NOSOUND, median of {first['n']} starts ({first['min']:.1f}–"
         f"{first['max']:.1f} ms); to the first picture: {picture['median']:.0f} ms, the "
         "intro's own pacing"),
        ("Main thread of the page while waiting for a key, NOSOUND", cpu(quiet),
         f"goal: at most 1 % at the still menu; Chromium's busy time of the page's thread over "
         f"{web['idle_seconds']:g} s"),
        ("Main thread of the page while waiting for a key, with the music", cpu(music),
         "goal: at most 5 % at the prompt, 3 % at a question; the chip sounds in the audio "
         "worklet's own thread and the canvas is drawn in a worker's (neither counted), the "
         "player's ticks run on the page's; "
         f"{music.get('underruns', 'no')} underruns over the three waits"),
        ("Audio underruns, a coder's whole run in the browser",
         f"{audio.get('underruns', 'no sound')}",
         f"{run['seconds']:.0f} s of run, {audio.get('played', 0)} frames played at "
         f"{audio.get('rate', 0)} Hz; an underrun is a 128-frame quantum the output found short"),
    ]


def web_note(web):
    quiet, music = web["cpu"]["nosound"], web["cpu"]["sound"]
    return (
        f"**The browser page's main thread** ({pct(music['prompt'])} at the animated prompt, "
        f"{pct(music['question'])} at a question, {pct(music['menu'])} at the still menu, with "
        "the music). The chip sounds in the audio worklet's own thread, from a module of its "
        "own there (`ravivozu-chip.wasm`, the same chip core), fed the register writes with the "
        "frames they fall on; the player's ticks stay with the program, a few tens of ns each, "
        "run in the waits a little ahead of what the output plays, so the music's times are the "
        "audio clock's as before, and the output reports how far it has played about five "
        "times a second. The canvas is handed to a worker of its own (`picture-drawer.js`), which "
        "enlarges what changed once a display refresh: the page's thread only takes the frame "
        "once the program sleeps and passes on the dots that changed, so the larger canvases of "
        "sharp scaling cost it nothing. A wait is one browser timer: the program's clock is the "
        "deadline of its last wait, behind the page's by what that wake came late, so lateness "
        "never adds up and a delay that ends just before a retrace is before it. What is left "
        "is the program's own waking: at the prompt two waits at every step and one to show it, "
        "at a question the field's marker and the cursor's blink, with the music the feeds of "
        "the output, about twenty a second. Lower would take the program in a worker of its "
        "own, the page's thread keeping only the keys and what the screen reader is told.")


def section(bench, drive, door=None, web=None):
    run, quiet, colour256 = (drive["whole_run"][k] for k in ("sound", "nosound", "256"))
    first = drive["first_frame"]
    fade = fade_steps(run["fade_frames"])
    fade256 = fade_steps(colour256["fade_frames"])
    window = drive.get("window") or {}

    rows = []

    def row(what, measured, note=""):
        rows.append(f"| {what} | {measured} | {note} |")

    for label, key in (("NOSOUND", "nosound"), ("with the music", "sound")):
        f = first[key]["complete_ms"]
        row(f"Time to the first frame, terminal, {label}", f"{f['median']:.1f} ms",
            f"median of {f['n']} starts ({f['min']:.1f}–{f['max']:.1f} ms); a bare process "
            f"started and read the same way: {first['bare_process_ms']['median']:.1f} ms")
    row("Time to the first picture, terminal", f"{first['nosound']['visible_ms']['median']:.0f} ms",
        "the first frame not all black: the intro's own pacing")
    if window:
        row("Time to the window, ravivozu-vga", f"{window['sound']['to_window_ms']:.0f} ms",
            "until the window is mapped on Xvfb")
        for w, goal in ((window.get("nosound_small"), 3), (window["nosound"], 5)):
            if not w:
                continue
            size = w["size"].replace("x", "×")
            row(f"CPU of the window at the intro's prompt, {size}, NOSOUND",
                pct(w["cpu_prompt"]["total"]),
                f"goal: at most {goal} % (the whole process, every thread)")
        fades = window.get("fades") or {}
        spread = lambda f: f"{pct(f['min'])} / {pct(f['median'])}"
        for size, f in fades.items():
            if size == "xterm":
                continue
            row(f"CPU of the window during the fades, {size.replace('x', '×')}, NOSOUND",
                f"to the menu {spread(f['to_menu'])}; the intro's {spread(f['intro'])}; its "
                f"black first second {spread(f['first_second'])}",
                f"min / median of {f['to_menu']['n']} runs, load average "
                f"{window['load'][0]:.1f} after them; goal at 1440×1080: the fades at most 3 %, "
                "the first second at most 1 %; Xvfb's own drawing not counted")
        if (xterm := fades.get("xterm")) and window["nosound"]["size"] in fades:
            theirs = xterm["to_menu"]
            ours = fades[window["nosound"]["size"]]["to_menu"]
            row("CPU of xterm showing the same fade, terminal program, NOSOUND",
                f"{spread(theirs)}; the window at {window['nosound']['size'].replace('x', '×')} "
                f"{ours['median'] / theirs['median']:.2f}× that (by the mins "
                f"{ours['min'] / theirs['min']:.2f}×)",
                f"xterm 80×25 in its default font on the same Xvfb, from the prompt to the menu, "
                f"xterm's own process, min / median of {theirs['n']} runs taken in turn with the "
                "window's; goal: the window at most 1.5× it")
        if "max_rss_kib" in window["nosound"]:
            row("Peak memory (max RSS), the window",
                f"{window['nosound']['max_rss_kib'] / 1024:.1f} MiB",
                f"goal: at most 40 MB; with the music: "
                f"{window['sound']['max_rss_kib'] / 1024:.1f} MiB")
    phases = run["phase_bytes"]
    goal = lambda label: f"goal: at most {WHOLE_RUN_GOAL_MB[label]} MB"
    row("Bytes to the terminal, a coder's whole run, 24-bit colour",
        f"{mb(run['bytes'])} in {run['frames']} frames",
        f"{goal('24-bit colour')}; intro {kib(phases['intro'])}, prompt to menu "
        f"{kib(phases['to_menu'])}, questions and exit {kib(phases['form_and_exit'])}; the "
        f"waits: prompt {kib(phases['prompt'])}, menu {kib(phases['menu'])}")
    row("Bytes to the terminal, the same run, 256 colours",
        f"{mb(colour256['bytes'])} in {colour256['frames']} frames", goal("256 colours"))
    for label, r, term in (("24-bit colour", run, "xterm-256color: bce, rep"),
                           ("256 colours", colour256, "screen-256color: neither")):
        if r.get("strict_bound"):
            row(f"Bytes of the whole run over its strict bound, {label}",
                f"{r['bytes'] / r['strict_bound']:.2f}×",
                f"goal: at most {STRICT_GOAL:g}×; TERM={term}; the bound, "
                f"{mb(r['strict_bound'])}, reckoned from the frames the terminal shows: each "
                "changed glyph in its UTF-8 bytes (a run of one glyph once, then `REP` where the "
                "entry has it), a run of blanks at most one erase where it has `bce`, each colour "
                "named once a frame in its shortest form, a byte to reach each run of changes")
    if door:
        row("Bytes to a door's caller, a coder's whole run",
            f"{kib(door['vga']['bytes'])}; NOVGA: {kib(door['novga']['bytes'])}",
            "ANSI-BBS in code page 437 and 16 colours on a telnet socket, taken at once, a "
            "position request after each frame; to "
            f"CTerm (its font loaded, the fades as palette changes): {kib(door['cterm']['bytes'])}")
        if "silent" in door:
            prompts, keyed = door["silent"]["prompts"], door["silent"].get("after_key", [])
            row("A door's caller that never answers, the intro's prompt shown",
                f"{prompts[0]:.1f}–{prompts[-1]:.1f} s in {len(prompts)} runs" +
                (f"; with a key at 3 s: {keyed[0]:.1f}–{keyed[-1]:.1f} s in {len(keyed)}"
                 if keyed else ""),
                "a pseudo-terminal drained at 5 kB/s, the runs started together; without a key "
                "the first answer is waited for 100 s (a client may be drawing a board's "
                "screens), a key from the caller ends that wait")
    for label, f in (("24-bit colour", fade), ("256 colours", fade256)):
        goal = f"goal: at most {FADE_STEP_GOAL:g}× the limit; " if label == "24-bit colour" else ""
        # The goal was set against the limit as the figures were first reckoned.
        reckoned = (f"against that first reckoned (every changed glyph, each colour once in the "
                 f"24-bit form, about {f['first_bound']:.0f} B) {f['first_ratio']:.2f}×; "
                 if label == "24-bit colour" else "")
        row(f"Bytes per fade step of a whole picture, {label}",
            f"median {f['median']:.0f} B, {f['ratio']:.2f}× its limit ({f['min']}–{f['max']} B; "
            f"{f['per_cell']:.1f} B per changed cell)",
            f"{goal}limit about {f['bound']:.0f} B: every changed glyph, a run of blanks as one "
            f"erase, each colour named once in its shortest exact form; {reckoned}{f['count']} "
            "steps from the prompt to the menu")
    for song in ("intro", "form"):
        if b := bench.get(f"RenderPass/{song}"):
            row(f"Music rendering speed, {song} song", f"{b['x_realtime']:.1f}× real time",
                "one pass at 44.1 kHz (`RenderPass`)")
    for case, label in (("song_playing", "a song playing"), ("no_song", "no song")):
        if b := bench.get(f"AudioThread/{case}"):
            row(f"Audio work per second of sound, {label}", pct(b["cpu_percent"]) + " of a core",
                "48 kHz in buffers of 1024, filled back to back (`AudioThread`)")
    if web:
        for figure in web_rows(web):
            row(*figure)
    if songs := drive.get("song_memory"):
        row("Peak memory (max RSS), hscrender, a song to WAV",
            f"{songs['10s'] / 1024:.1f} MiB for 10 s, {songs['600s'] / 1024:.1f} MiB for 10 min",
            "the intro song, written to the file as it is rendered; goal: the same within 2 MB")
    row("Peak memory (max RSS), a coder's whole run, terminal",
        f"{run['max_rss_kib'] / 1024:.1f} MiB", f"NOSOUND: {quiet['max_rss_kib'] / 1024:.1f} MiB")

    hosts = [("terminal, NOSOUND", quiet), ("terminal, music", run)]
    if window:
        size = lambda w: w.get("size", "").replace("x", "×")
        hosts += [(f"window {size(w)}, {label}", w)
                  for w, label in ((window.get("nosound_small"), "NOSOUND"),
                                   (window["nosound"], "NOSOUND"), (window["sound"], "music"))
                  if w]
    cpu_rows = [
        "| waiting for a key | " + " | ".join(name for name, _ in hosts) + " |",
        "|---" * (len(hosts) + 1) + "|",
    ]
    for where, key in (("at the intro's prompt (animated)", "cpu_prompt"),
                       ("at the menu (nothing moves)", "cpu_menu"),
                       ("at the first question (the field's marker moves)", "cpu_question")):
        cpu_rows.append(f"| {where} | " + " | ".join(cpu_cell(h[key]) for _, h in hosts) + " |")

    micro = []
    for name, b in bench.items():
        if name.startswith(("RenderPass", "AudioThread")):
            continue
        counters = ", ".join(f"{k} {b[k]:.4g}" for k in sorted(b)
                             if k not in KNOWN_FIELDS and isinstance(b[k], (int, float)))
        micro.append(f"| `{name}` | {b['real_time']:.4g} {b['time_unit']} | {counters} |")

    notes = [
        f"**CPU while waiting.** The terminal program's own thread sleeps in `ppoll` until a key "
        f"comes ({pct(main_thread(quiet['cpu_menu']))} at the menu, "
        f"{pct(main_thread(quiet['cpu_prompt']))} for the prompt's animation), and with NOSOUND "
        f"no sound device is opened at all, so no audio thread runs "
        f"({pct(audio(quiet['cpu_menu']))}). With the music the audio thread takes "
        f"{pct(audio(run['cpu_menu']))}: `perf` puts about 95 % of its samples in "
        "`OPL3_Generate` (libadplug's Nuked OPL3 core, all 18 channels at the chip's 49.7 kHz, "
        "then resampled), about twice what `AudioThread` measures with buffers filled back to "
        "back. Under 1 % with a song playing would take a cheaper chip emulation (only the 9 "
        "channels an OPL2 has, or a table-driven core), at some cost in exactness.",
    ]
    if window:
        small, large = window.get("nosound_small") or window["nosound"], window["nosound"]
        fades = window.get("fades") or {}
        whole = bench.get("BM_WindowShowFrame/w:1440/h:1080/whole:1")
        cell = bench.get("BM_WindowShowFrame/w:1440/h:1080/whole:0")
        notes.append(
            f"**The window while its picture moves** ({pct(small['cpu_prompt']['total'])} at the "
            f"prompt at {small['size'].replace('x', '×')}, {pct(large['cpu_prompt']['total'])} at "
            f"{large['size'].replace('x', '×')}, "
            f"{pct(large['cpu_question']['total'])} at a question). Xvfb has no GPU: the GL "
            "driver would rasterise the scaled picture on the processor for every frame, so the "
            "window draws without it. Only the cells that differ from the frame shown are "
            "rasterised; the processor scales just their pixels into the window's own (the same "
            "sharp scaling and filtering as the textured passes, pixel for pixel) and hands only "
            "those rectangles to the X server through shared memory"
            + (f": {cell['real_time']:.0f} µs for the prompt's row of 21 cells, "
               f"{whole['real_time'] / 1000:.1f} ms for a whole picture at 1440×1080 "
               "(`BM_WindowShowFrame`)" if whole and cell else "")
            + ". Where the renderer has a GPU, the textured passes stay, fed only the changed "
            "cells. A still picture costs nothing; a fade step draws again only the cells whose "
            "shown colours it moves (about half of the menu's, four fifths of the page in the "
            "intro's white flashes), found by the colours each glyph's dots show, rasterised "
            "straight into the window's pixel layout. At a whole multiple across (720 or 1440 "
            "wide at 4:3) each row of the window's pixels is a row of dots repeated, or two rows "
            "mixed, read from the picture itself, and written past the caches: the window's "
            "pixels are read next by the X server, never by the program. Most of what is left "
            "is writing those pixels: at 1440×1080 a whole picture is 6.2 MB, and the intro's "
            "flashes change most of it at each of 70 retraces a second, about 430 MB/s; on this "
            "machine the stores alone of a whole frame take about 0.3 ms, about 2 % of a core "
            "at that rate. "
            + (f"The fades from the prompt to the menu: "
               f"{pct(fades[large['size']]['to_menu']['median'])} of a core (median), the "
               f"intro's {pct(fades[large['size']]['intro']['median'])}. "
               if large["size"] in fades else "")
            + "Less would take leaving the enlargement to the X server (XRender's scaled "
            "compositing of the 720×400 picture), whose filtering is not the exact one the "
            "picture is drawn with, and whose cost moves into the server.")
    notes += [
        f"**Time to the first frame** ({first['nosound']['complete_ms']['median']:.0f} ms, "
        f"{first['bare_process_ms']['median']:.0f} ms of it any process's start here). `strace` "
        "shows most of the rest spent loading the 55 shared libraries that SDL2 brings (X11, "
        "Wayland, PulseAudio, D-Bus, …) and, with the music, starting SDL's audio; the frame "
        "follows the "
        "terminal's takeover within half a millisecond. Closer would take loading SDL with "
        "`dlopen` only when a window or a sound device is wanted.",
        f"**Bytes to the terminal** ({mb(run['bytes'])} for a whole run in 24-bit colour, "
        f"{mb(colour256['bytes'])} in 256 colours; a fade step {fade['ratio']:.2f}× its limit). "
        "The writer sends only what shows (the foreground of a space is never named), names each "
        "colour in its shortest exact form (the palette's index where it holds the colour), "
        "erases runs of blanks (`ECH`) where the terminal erases in the current colour, takes "
        "the cursor the shortest way, and paints a frame either along the rows or a pen at a "
        "time, whichever is shorter: a fade step repaints every cell, so it goes a pen at a "
        "time, each colour named about once. What is left over the limit is the cursor's "
        "moves from one run of a colour to the next (3 or 4 bytes each), as the pictures "
        "change colour nearly cell by cell. Most of the rest is glyphs: a block character is "
        "3 bytes of UTF-8, sent once and repeated (`REP`) in a run where the terminal's "
        "terminfo entry has `rep` and the terminal's answer at the start shows it repeats "
        "(many terminals claim xterm's entry without repeating). Below the limit, a fade could "
        "cost a few hundred bytes whatever the picture: draw the "
        "page in the terminal's 16 palette colours and fade by redefining them (`OSC 4`, given "
        "back with `OSC 104`), where the terminal supports that.",
    ]

    if web:
        notes.append(web_note(web))

    lines = [
        BEGIN,
        "## Performance",
        "",
        *wrap(f"Measured on {machine()}. `bench/run.sh` builds a Release build in "
              "`build/bench-release`, runs the micro-benchmarks (`ravivozu_bench`) and drives the "
              "real programs (`bench/drive.py`): `ravivozu` in a pseudo-terminal of 80×25 that "
              "takes its output at once, where a coder types the whole form of "
              "`tests/data/forms/coder.keys`, and `ravivozu-vga` on Xvfb. The sound device is "
              "SDL's `dummy` driver, which takes samples at the real rate and plays them nowhere."),
        "",
        "| figure | measured | notes |",
        "|---|---|---|",
        *rows,
        "",
        *wrap("CPU while the program waits for a key, as a share of one core: every thread's "
              f"time on a processor (from /proc) over {drive.get('idle_seconds', 5):g} s, with "
              "the audio thread's part in brackets (goal: under 1 %):"),
        "",
        *cpu_rows,
        "",
        "Where the figures are far from their limits:",
        "",
        *[line for note in notes for line in wrap(note, "- ", "  ")],
        "",
        "Micro-benchmarks (`ravivozu_bench`):",
        "",
        "| benchmark | time | counters |",
        "|---|---|---|",
        *micro,
        "",
        *wrap("To reproduce: `bench/run.sh` prints this section, `bench/run.sh --update-readme` "
              "also writes it here. It needs python3, and Xvfb and xdotool for the window "
              "(`./dev.sh test` installs them)."),
        END,
    ]
    return "\n".join(lines) + "\n"


def wrap(text, first="", rest=""):
    return textwrap.wrap(text, 100, initial_indent=first, subsequent_indent=rest,
                         break_on_hyphens=False, break_long_words=False)


KNOWN_FIELDS = {"name", "family_index", "per_family_instance_index", "run_name", "run_type",
                "repetitions", "repetition_index", "threads", "iterations", "real_time",
                "cpu_time", "time_unit", "error_occurred", "error_message"}


def update_readme(path, text):
    with open(path, encoding="utf-8") as f:
        readme = f.read()
    if BEGIN in readme and END in readme:
        pattern = re.escape(BEGIN) + r".*?" + re.escape(END) + r"\n?"
        readme = re.sub(pattern, lambda _: text, readme, count=1, flags=re.S)
    elif "\n## Licence" in readme:
        readme = readme.replace("\n## Licence", "\n" + text + "\n## Licence", 1)
    else:
        readme = readme.rstrip("\n") + "\n\n" + text
    with open(path, "w", encoding="utf-8") as f:
        f.write(readme)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bench_json")
    parser.add_argument("drive_json")
    parser.add_argument("--update-readme", metavar="README")
    parser.add_argument("--door", metavar="DOOR_JSON")
    parser.add_argument("--door-silent", metavar="DOOR_SILENT_JSON")
    parser.add_argument("--web", metavar="WEB_JSON")
    args = parser.parse_args()
    with open(args.drive_json) as f:
        drive = json.load(f)
    door = None
    if args.door:
        with open(args.door) as f:
            door = json.load(f)
        if args.door_silent:
            with open(args.door_silent) as f:
                door["silent"] = json.load(f)
    web = None
    if args.web:
        with open(args.web) as f:
            web = json.load(f)
    text = section(benchmarks(args.bench_json), drive, door, web)
    sys.stdout.write(text)
    if args.update_readme:
        update_readme(args.update_readme, text)


if __name__ == "__main__":
    main()
