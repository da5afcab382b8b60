#!/usr/bin/env python3
"""Writes a few small whiteboard files (TWX2: a ZIP of SVG pages) into the given folder."""
import sys
import zipfile
from pathlib import Path

PAGE = """<svg xmlns="http://www.w3.org/2000/svg" width="960pt" height="540pt">
<rect x="40" y="40" width="880" height="460" fill="none" stroke="#1e5aa8" stroke-width="4"/>
<polyline points="{points}" fill="none" stroke="#e06c1f" stroke-width="6"/>
</svg>
"""

def main() -> None:
    folder = Path(sys.argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    for n in range(1, 4):
        points = " ".join(f"{120 + i * 60},{300 - (i % 2) * 80 * n}" for i in range(12))
        with zipfile.ZipFile(folder / f"sample_{n}.twx2", "w", zipfile.ZIP_DEFLATED) as archive:
            archive.writestr("page_1.svg", PAGE.format(points=points))

if __name__ == "__main__":
    main()
