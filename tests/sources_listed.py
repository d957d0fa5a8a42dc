"""Every source git tracks is named in a CMakeLists.txt, which lists them one by one: a file left
out would be neither built nor run, and nothing else would say so.

  sources_listed.py <source directory>

The sources are the C++ files, the end-to-end scripts, the browser tests and the page's files.
Each must be named, outside a comment, in the CMakeLists.txt of its folder or of a folder above
it (or a file that one includes): by its name, also after a path, or without its extension (as
the test lists name them), or a fuzz target without "_fuzz". Prints each file left out; exits 1 if there is one, 77 where the sources are no
git checkout.
"""
import os
import re
import subprocess
import sys

SOURCES = ["*.cpp", "tests/e2e/*.sh", "tests/windows/*.sh", "tests/web/*.js", "pc/web/page/*"]
# Sourced or required by the scripts themselves, not run as tests.
HELPERS = ("tests/web/lib.js", "tests/web/support/")


def names(cmake_file, src):
    """The words of a CMakeLists.txt and of the files it includes, outside their comments, each
    without the path before it."""
    with open(cmake_file, encoding="utf-8") as f:
        text = re.sub(r"#[^\n]*", "", f.read())
    words = {word.rsplit("/", 1)[-1] for word in re.split(r"[\s()]+", text)}
    for included in re.findall(r"\binclude\(([^)\s]+)\)", text):
        path = os.path.join(os.path.dirname(cmake_file),
                            included.replace("${PROJECT_SOURCE_DIR}", src))
        if os.path.isfile(path):
            words |= names(path, src)
    return words


def main():
    src = sys.argv[1]
    if subprocess.run(["git", "-C", src, "rev-parse", "--git-dir"], capture_output=True).returncode:
        print("SKIP: %s is no git checkout" % src)
        return 77
    files = subprocess.run(["git", "-C", src, "ls-files", "--"] + SOURCES, capture_output=True,
                           text=True, check=True).stdout.split()
    listed = {}
    missing = []
    for path in files:
        if path.startswith(HELPERS):
            continue
        name = os.path.basename(path)
        stem = os.path.splitext(name)[0]
        wanted = {name, stem, re.sub(r"_fuzz$", "", stem)}
        folder, found = os.path.dirname(path), False
        while not found:
            cmake_file = os.path.join(src, folder, "CMakeLists.txt")
            if os.path.exists(cmake_file):
                found = bool(wanted & listed.setdefault(cmake_file, names(cmake_file, src)))
            if not folder:
                break
            folder = os.path.dirname(folder)
        if not found:
            missing.append(path)
    for path in missing:
        print("FAIL: %s is named in no CMakeLists.txt: list it with its folder's" % path)
    return 1 if missing else 0


sys.exit(main())
