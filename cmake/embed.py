"""embed.py NAME FOLDER OUTPUT: writes the C++ source that holds every file below a folder."""

import sys
from pathlib import Path

ESCAPES = [chr(byte) if 32 <= byte < 127 and chr(byte) not in '"\\?' else f"\\{byte:03o}" for byte in range(256)]
BYTES_PER_LINE = 4096


def literal(data):
    lines = (data[start : start + BYTES_PER_LINE] for start in range(0, len(data) or 1, BYTES_PER_LINE))
    text = "\n".join('"' + "".join(ESCAPES[byte] for byte in line) + '"' for line in lines)
    return f"{{{text}, {len(data)}}}"


def main(name, folder, output):
    files = sorted(path for path in Path(folder).rglob("*") if path.is_file())
    if not files:
        sys.exit(f"{folder} holds nothing to embed")
    entries = ",\n".join(
        f"{{{literal(path.relative_to(folder).as_posix().encode())}, {literal(path.read_bytes())}}}" for path in files
    )
    Path(output).write_text(
        f'#include "embedded/{name}.h"\n'
        f"static constexpr tavix::embedded::File files[] = {{\n{entries}\n}};\n"
        f"tavix::embedded::Files tavix::embedded::{name}() {{ return Files{{files}}; }}\n"
    )


main(*sys.argv[1:])
