#!/usr/bin/env python3
"""Builds the group's art into assets/: the pictures, the prompt frames and the font.
Run by hand after changing anything in tools/art, then commit the files it writes."""

import os
import sys

import font
import pictures
import prompt

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")


def write(name, data):
    with open(os.path.join(ASSETS, name), "wb") as f:
        f.write(data)


def main():
    intro = pictures.intro()
    for i, scheme in enumerate(pictures.INTRO_SCHEMES, 1):
        write("intro%d.bin" % i, intro.render(scheme))
    write("menu.bin", pictures.menu().render(pictures.MENU_SCHEME))
    write("form.bin", pictures.form().render(pictures.FORM_SCHEME))
    write("exit.bin", pictures.exit_screen().render(pictures.EXIT_SCHEME))
    write("prompt.bin", prompt.build())
    write("font.f16", font.build())


if __name__ == "__main__":
    sys.exit(main())
