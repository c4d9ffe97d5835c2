#!/usr/bin/env python3
"""Gives a font a family name of its own.

  own_font_family.py SOURCE.ttf OUTPUT.ttf FAMILY

The system may hold a font of the same family (Debian's Material Icons, even as WOFF2, or Noto):
under the shared name the system's face was picked in place of the one the application ships, and
a WOFF2 face is decompressed each time it is opened.
"""
import sys

from fontTools.ttLib import TTFont


def own_family(font, family):
    """Renames the family, full and PostScript names of an open font, keeping its style."""
    style = font["name"].getDebugName(2) or "Regular"
    names = {1: family, 16: family, 3: f"{family} {style}",
             4: family if style == "Regular" else f"{family} {style}",
             6: f"{family}-{style}".replace(" ", "")}
    for record in font["name"].names:
        if record.nameID in names:
            record.string = names[record.nameID]


def main(source, output, family):
    font = TTFont(source)
    own_family(font, family)
    font.save(output)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
