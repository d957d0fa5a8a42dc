"""A caller that never answers the door's position requests, on a pseudo-terminal drained at
5 kB/s: when its intro's prompt shows, over several runs started together, without a key and
with the caller's key (Space) at 3 s, which the intro drops. Prints JSON.

  door_silent.py <ravivozu> [runs]
"""
import json, os, subprocess, sys, tempfile

binary = sys.argv[1]
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
caller = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e",
                      "door_caller.py")
with tempfile.TemporaryDirectory() as work:
    started = []
    for n in range(2 * runs):
        folder = os.path.join(work, str(n))
        os.mkdir(folder)
        out = os.path.join(work, "%d.json" % n)
        key = ["--poke", "3"] if n >= runs else []
        started.append((subprocess.Popen([sys.executable, caller, "--skip", "--no-answers"] +
                                         key + ["--rate", "5000", "--out", out, "pty", folder,
                                                binary, "NOSOUND"]), out))
    prompts = []
    for process, out in started:
        if process.wait() != 0:
            sys.exit("a silent caller's run did not go as scripted")
        with open(out) as f:
            prompts.append(json.load(f)["marks"]["prompt"])
json.dump({"prompts": sorted(prompts[:runs]), "after_key": sorted(prompts[runs:])}, sys.stdout,
          indent=1)
