"""The include rule of README.md's "Where things live", checked over the sources git tracks.

  include_rule.py <source directory>

The table's first column names folders, its last who may include them: folders in backticks, or
"anyone". A file's folder is the longest folder of the table its path starts with; a file may
include its own folder's headers, and another folder's where that folder's row names the file's
folder. The tests, tools and benchmarks include whatever they test or drive. Prints each include
that breaks the rule, and each C++ file whose folder the table lacks; exits 1 if there is one, 77
where the sources are no git checkout.
"""
import os
import re
import subprocess
import sys

FREE = ("tests/", "tools/", "bench/")


def table(readme):
    """{folder: the folders that may include it, or None for anyone}, from the README's table."""
    rules, inside = {}, False
    for line in readme.splitlines():
        if line.startswith("### Where things live"):
            inside = True
        elif inside and line.startswith("#"):
            break
        elif inside and line.startswith("| `"):
            cells = [cell.strip() for cell in line.strip("|").split("|")]
            who = cells[-1]
            allowed = None if who == "anyone" else set(re.findall(r"`([^`]+/)`", who))
            for folder in re.findall(r"`([^`]+/)`", cells[0]):
                rules[folder] = allowed
    return rules


def home(path, rules):
    """The table's folder of a path, or None."""
    found = [folder for folder in rules if path.startswith(folder)]
    return max(found, key=len) if found else None


def main():
    src = sys.argv[1]
    if subprocess.run(["git", "-C", src, "rev-parse", "--git-dir"], capture_output=True).returncode:
        print("SKIP: %s is no git checkout" % src)
        return 77
    with open(os.path.join(src, "README.md"), encoding="utf-8") as f:
        rules = table(f.read())
    if not rules:
        print("FAIL: no table under \"Where things live\" in README.md")
        return 1
    files = subprocess.run(["git", "-C", src, "ls-files", "*.cpp", "*.h"], capture_output=True,
                           text=True, check=True).stdout.split()
    include = r'^[[:space:]]*#[[:space:]]*include[[:space:]]+"'
    found = subprocess.run(["git", "-C", src, "grep", "-n", "-E", include, "--", "*.cpp", "*.h"],
                           capture_output=True, text=True).stdout
    broken = []
    for path in files:
        if home(path, rules) is None:
            broken.append("%s: its folder is not in README's \"Where things live\"" % path)
    for hit in found.splitlines():
        path, number, text = hit.split(":", 2)
        header = re.search(r'"([^"]+)"', text).group(1)
        includer, included = home(path, rules), home(header, rules)
        if "/" not in header or includer is None or includer.startswith(FREE):
            continue  # a header beside the file, or a file reported above, or a test's
        if included is None:
            broken.append("%s:%s: %s is in no folder of the table" % (path, number, header))
        elif included != includer and rules[included] is not None and \
                includer not in rules[included]:
            broken.append("%s:%s: %s may not include %s" % (path, number, includer, header))
    for line in broken:
        print("FAIL: " + line)
    return 1 if broken else 0


sys.exit(main())
