"""Bytes a door sends its caller over a whole coder's run: a socket door from a DOOR32.SYS,
read at once, with VGA and with NOVGA. Prints JSON.

  door_bytes.py <ravivozu> <keys>
"""
import json, os, subprocess, sys, tempfile

binary, keys = sys.argv[1], sys.argv[2]
caller = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e",
                      "door_caller.py")
with tempfile.TemporaryDirectory() as work:
    runs = {}
    for name, args in (("vga", ["NOSOUND"]), ("novga", ["NOSOUND", "NOVGA"])):
        folder = os.path.join(work, name)
        os.mkdir(folder)
        out = os.path.join(work, name + ".json")
        runs[name] = (subprocess.Popen([sys.executable, caller, "--keys", keys, "--out", out,
                                        "socket", folder, binary] + args), out)
    result = {}
    for name, (process, out) in runs.items():
        if process.wait() != 0:
            sys.exit("the %s door run did not go as scripted" % name)
        with open(out) as f:
            summary = json.load(f)
        result[name] = {"bytes": summary["bytes"], "seconds": summary["seconds"]}
json.dump(result, sys.stdout, indent=1)
