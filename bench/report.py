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
    return (f"{model}, {os.cpu_count()} logical cores, Linux {platform.release()}, "
            f"{compiler}, Release build (-O3)")


def benchmarks(path):
    """{name: the benchmark's entry} of Google Benchmark's JSON output."""
    with open(path) as f:
        data = json.load(f)
    return {b["name"]: b for b in data["benchmarks"] if b.get("run_type") != "aggregate"}


def pct(value):
    return f"{value:.2f} %"


def audio(reading):
    return sum(v for name, v in reading["threads"].items() if name.startswith("SDLAudio"))


def main_thread(reading):
    return max(reading["threads"].get(name, 0) for name in ("ravivozu", "ravivozu-vga"))


def cpu_cell(reading):
    """Total share of a core, with the audio thread's part."""
    return f"{pct(reading['total'])} (audio thread {pct(audio(reading))})"


def kib(n):
    return f"{n / 1024:.1f} KiB" if n < 1024 * 1024 else f"{n / 1024 / 1024:.2f} MiB"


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
        "per_cell": statistics.median(f[1] / f[2] for f in full),
        "all": sum(f[1] for f in frames),
    }


def section(bench, drive):
    run, quiet, colour256 = (drive["whole_run"][k] for k in ("sound", "nosound", "256"))
    first = drive["first_frame"]
    fade = fade_steps(run["fade_frames"])
    fade256 = fade_steps(colour256["fade_frames"])
    window = drive.get("window") or {}

    rows = []

    def row(what, measured, note=""):
        rows.append(f"| {what} | {measured} | {note} |")

    for label, key in (("with NOSOUND", "nosound"), ("with the music", "sound")):
        f = first[key]
        row(f"Time to the first frame, terminal, {label}",
            f"{f['complete_ms']['median']:.1f} ms",
            f"median of {f['complete_ms']['n']} starts, {f['complete_ms']['min']:.1f}–"
            f"{f['complete_ms']['max']:.1f} ms; a bare process (printf) started and read the "
            f"same way: {first['bare_process_ms']['median']:.1f} ms")
    row("Time to the first picture (not black on black), terminal",
        f"{first['nosound']['visible_ms']['median']:.0f} ms",
        "the intro's own pacing: the blank page fades before its first picture")
    if window:
        row("Time to the window, ravivozu-vga", f"{window['sound']['to_window_ms']:.0f} ms",
            "from the start until the window is mapped (Xvfb)")
    for where, key in (("at the intro's prompt (animated, ~17 Hz)", "cpu_prompt"),
                       ("at the menu (nothing moves)", "cpu_menu"),
                       ("at the first question (the cursor blinks)", "cpu_question")):
        row(f"CPU waiting for a key {where}, terminal, NOSOUND", cpu_cell(quiet[key]),
            "goal: under 1 % of a core")
        row(f"CPU waiting for a key {where}, terminal, with the music", cpu_cell(run[key]), "")
        for label, wkey in (("NOSOUND", "nosound"), ("with the music", "sound")):
            if window:
                row(f"CPU waiting for a key {where}, window, {label}", cpu_cell(window[wkey][key]),
                    "Xvfb, software rendering")
    row("Bytes to the terminal, a coder's whole run (24-bit colour)",
        f"{kib(run['bytes'])} in {run['frames']} frames",
        f"intro {kib(run['phase_bytes']['intro'])}, prompt→menu "
        f"{kib(run['phase_bytes']['to_menu'])}, questions and exit "
        f"{kib(run['phase_bytes']['form_and_exit'])}; waits excluded: prompt "
        f"{kib(run['phase_bytes']['prompt'])}, menu {kib(run['phase_bytes']['menu'])}")
    row("Bytes to the terminal, the same run (256 colours)",
        f"{kib(colour256['bytes'])} in {colour256['frames']} frames", "")
    for label, f in (("24-bit colour", fade), ("256 colours", fade256)):
        row(f"Bytes per fade step of a whole picture ({label})",
            f"median {f['median']:.0f} B (min {f['min']}, max {f['max']}; {f['per_cell']:.1f} B "
            "per changed cell)",
            f"{f['count']} steps from the prompt to the menu; limit ≈ {f['bound']:.0f} B: "
            f"{f['ratio']:.1f}× the limit")
    for song in ("intro", "form"):
        b = bench.get(f"RenderPass/{song}")
        if b:
            row(f"Music rendering speed, {song} song", f"{b['x_realtime']:.1f}× real time",
                "one pass at 44.1 kHz (music_bench)")
    for case, label in (("song_playing", "a song playing"), ("no_song", "no song")):
        b = bench.get(f"AudioThread/{case}")
        if b:
            row(f"Audio thread's work per second of sound, {label}",
                pct(b["cpu_percent"]) + " of a core", "48 kHz, buffers of 1024 (music_bench)")
    row("Peak memory (max RSS), a coder's whole run, terminal",
        f"{run['max_rss_kib'] / 1024:.1f} MiB", f"NOSOUND: {quiet['max_rss_kib'] / 1024:.1f} MiB")

    micro = []
    for name, b in bench.items():
        if name.startswith(("RenderPass", "AudioThread")):
            continue
        counters = ", ".join(f"{k} {b[k]:.4g}" for k in sorted(b)
                             if k not in KNOWN_FIELDS and isinstance(b[k], (int, float)))
        micro.append(f"| `{name}` | {b['real_time']:.4g} {b['time_unit']} | {counters} |")

    lines = [
        BEGIN,
        "## Performance",
        "",
        f"Measured on {machine()}, by `bench/run.sh --update-readme`, which builds a Release "
        "build in `build/bench-release`, runs the micro-benchmarks (`ravivozu_bench`) and drives "
        "the real programs: `ravivozu` in a pseudo-terminal of 80×25 that answers nothing and "
        "draws instantly (`bench/drive.py`: a coder types the whole form of "
        "`tests/data/forms/coder.keys`), `ravivozu-vga` on Xvfb. The sound device is SDL's "
        "`dummy` driver, which takes samples at the real rate. CPU is the process's time on a "
        "processor per second of waiting (all threads, from /proc), as a share of one core.",
        "",
        "| figure | measured | notes |",
        "|---|---|---|",
        *rows,
        "",
        "Where the figures are far from their limits:",
        "",
        f"- **CPU while waiting**: the terminal program's own thread sleeps in `ppoll` until a "
        f"key comes ({pct(main_thread(quiet['cpu_menu']))} at the menu, "
        f"{pct(main_thread(quiet['cpu_prompt']))} for the prompt's animation), and with "
        f"NOSOUND the sound device is handed silence ({pct(audio(quiet['cpu_menu']))}). With "
        f"the music, the audio thread takes {pct(audio(run['cpu_menu']))}: `perf` puts about "
        "95 % of its samples in `OPL3_Generate` (libadplug's Nuked OPL3 core, every one of its "
        "18 channels at the chip's 49.7 kHz, then resampled), about twice what `AudioThread` "
        "measures filling buffers back to back. Under 1 % with a song "
        "playing takes a cheaper chip emulation (only the 9 channels an OPL2 has, or a "
        "table-driven core), at some cost in exactness.",
        *([f"- **The window while its picture moves** ({pct(window['nosound']['cpu_prompt']['total'])} "
           "at the prompt): nearly all of it is Mesa's llvmpipe threads, because the X server "
           "here has no GPU and every presented frame is two textured passes rasterised in "
           "software (the picture enlarged by a whole multiple into a target texture, then "
           "filtered to the window, 1440×1080 here); at the menu, where nothing moves, "
           f"{pct(window['nosound']['cpu_menu']['total'])}. With a GPU these passes cost the "
           "processor next to nothing; on software GL it would take enlarging in the "
           "rasteriser and handing the renderer one texture of the window's size (one pass, "
           "no target)."]
          if window else []),
        f"- **Time to the first frame** ({first['nosound']['complete_ms']['median']:.0f} ms, "
        f"{first['bare_process_ms']['median']:.0f} ms of it any process's start here): "
        "`strace` shows most of the rest spent loading the 55 shared libraries SDL2 brings "
        "(X11, Wayland, PulseAudio, D-Bus, …) and starting SDL's audio; the frame itself "
        "follows the terminal's takeover within half a millisecond. Closer takes loading SDL "
        "with `dlopen` only when a window or a sound device is wanted.",
        f"- **Bytes per fade step** ({fade['ratio']:.1f}× the limit): the limit counts each "
        "changed cell's glyph once and each colour once per frame; the writer names a colour "
        "again at every change of colour along a row (an `ESC[38;2;r;g;bm` of up to 19 bytes) "
        "and moves the cursor over unchanged cells. Getting closer takes shorter colour codes "
        "(the 256-colour codes are about half as long), writing short runs of unchanged cells "
        "instead of moving over them, and `ECH` (erase characters) for runs of blanks. Below "
        "the limit, a fade could cost a few hundred bytes whatever the picture: draw the page "
        "in the terminal's 16 palette colours and fade by redefining them (`OSC 4`, restored "
        "with `OSC 104`), where the terminal supports that.",
        "",
        "Micro-benchmarks (`build/bench-release/bench/ravivozu_bench`):",
        "",
        "| benchmark | time | counters |",
        "|---|---|---|",
        *micro,
        "",
        "To reproduce: `bench/run.sh` prints this section, `bench/run.sh --update-readme` also "
        "writes it here. It needs python3, and Xvfb and xdotool for the window (`./dev.sh test` "
        "installs them).",
        END,
    ]
    return "\n".join(lines) + "\n"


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
    args = parser.parse_args()
    with open(args.drive_json) as f:
        drive = json.load(f)
    text = section(benchmarks(args.bench_json), drive)
    sys.stdout.write(text)
    if args.update_readme:
        update_readme(args.update_readme, text)


if __name__ == "__main__":
    main()
