"""A caller that never answers the door's position requests, on a pseudo-terminal drained at
5 kB/s: when its intro's prompt shows, over several runs started together. Prints JSON.

  door_silent.py <ravivozu> [runs]
"""
import json, os, subprocess, sys, tempfile

binary = sys.argv[1]
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 10
caller = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e",
                      "door_caller.py")
with tempfile.TemporaryDirectory() as work:
    started = []
    for n in range(runs):
        folder = os.path.join(work, str(n))
        os.mkdir(folder)
        out = os.path.join(work, "%d.json" % n)
        started.append((subprocess.Popen([sys.executable, caller, "--skip", "--no-answers",
                                          "--rate", "5000", "--out", out, "pty", folder,
                                          binary, "NOSOUND"]), out))
    prompts = []
    for process, out in started:
        if process.wait() != 0:
            sys.exit("a silent caller's run did not go as scripted")
        with open(out) as f:
            prompts.append(json.load(f)["marks"]["prompt"])
json.dump({"prompts": sorted(prompts)}, sys.stdout, indent=1)
