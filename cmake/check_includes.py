"""Fails when a source file includes a folder that its own folder may not use."""

import argparse
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'#\s*include\s*"(desktop/linux|desktop/memory|[^/"]+)/')
GENERATED = "embedded"


def faults(source, allowed):
    for number, line in enumerate(source.read_text(encoding="utf-8").splitlines(), 1):
        found = INCLUDE.match(line)
        if found and found[1] not in allowed:
            yield f"{source}:{number}: error: {found[1]}/ is not below this folder (see src/CMakeLists.txt)"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--allow", nargs="+", required=True)
    parser.add_argument("--sources", nargs="*", type=Path, required=True)
    arguments = parser.parse_args()
    allowed = {*arguments.allow, GENERATED}
    report = [fault for source in arguments.sources for fault in faults(source, allowed)]
    sys.exit("\n".join(report) or None)


main()
