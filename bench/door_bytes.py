"""Bytes a door sends its caller over a whole coder's run: a socket door from a DOOR32.SYS,
read at once, with VGA, with NOVGA, and with VGA to a client that answers as CTerm (the font
loaded, the palette effects as redefined colours). Prints JSON.

  door_bytes.py <ravivozu> <keys>
"""
import json, os, subprocess, sys, tempfile

binary, keys = sys.argv[1], sys.argv[2]
caller = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e",
                      "door_caller.py")
with tempfile.TemporaryDirectory() as work:
    runs = {}
    for name, options, args in (("vga", [], ["NOSOUND"]), ("novga", [], ["NOSOUND", "NOVGA"]),
                                ("cterm", ["--cterm"], ["NOSOUND"])):
        folder = os.path.join(work, name)
        os.mkdir(folder)
        out = os.path.join(work, name + ".json")
        runs[name] = (subprocess.Popen([sys.executable, caller, "--keys", keys, "--out", out] +
                                       options + ["socket", folder, binary] + args), out)
    result = {}
    for name, (process, out) in runs.items():
        if process.wait() != 0:
            sys.exit("the %s door run did not go as scripted" % name)
        with open(out) as f:
            summary = json.load(f)
        result[name] = {"bytes": summary["bytes"], "seconds": summary["seconds"]}
json.dump(result, sys.stdout, indent=1)
