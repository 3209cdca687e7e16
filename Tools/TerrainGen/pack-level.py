#!/usr/bin/env python3
"""Packs files into a zip archive as the engine reads it (a .zfa): each file at the archive's top, deflated,
in the order given, dated 1 January 2000 with no other time or owner, so that the same files make the same
archive byte for byte.

Usage: pack-level.py ARCHIVE FILE...
"""
import os
import sys
import zipfile


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__.strip().splitlines()[-1])
    with zipfile.ZipFile(sys.argv[1], "w") as archive:
        for path in sys.argv[2:]:
            entry = zipfile.ZipInfo(os.path.basename(path), date_time=(2000, 1, 1, 0, 0, 0))
            entry.compress_type = zipfile.ZIP_DEFLATED
            entry.external_attr = 0o644 << 16
            with open(path, "rb") as source:
                archive.writestr(entry, source.read())


if __name__ == "__main__":
    main()
