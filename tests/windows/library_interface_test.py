#!/usr/bin/env python3
"""What the shipped library shows a program: quavette.h's names and no others.

Reads the header's declarations itself and compares them with the global
names libquavette.a defines, the exports and imports of quavette.dll, the
import library's entries and the module-definition file.
"""

import argparse
import re
import subprocess
import sys

# A function declaration starts a line with its return type; data is an
# extern line. Comment lines start with "/*" or " *".
FUNCTION = re.compile(r"^(?!typedef\b)(?:const\s+)?\w+\s*\*?\s*(\w+)\s*\(", re.M)
DATA = re.compile(r"^extern\s+(?:\w+\s+)+(\w+)\s*;", re.M)


def header_names(path):
    text = open(path).read()
    return set(FUNCTION.findall(text)), set(DATA.findall(text))


def tool(*command):
    return subprocess.run(command, check=True, stdout=subprocess.PIPE, text=True).stdout


def archive_globals(nm, archive):
    names = set()
    for line in tool(nm, "-g", "--defined-only", archive).splitlines():
        parts = line.split()
        if len(parts) == 3:
            names.add(parts[2][1:] if parts[2].startswith("_") else parts[2])
    return names


def dll_table(objdump, dll):
    text = tool(objdump, "-p", dll)
    exports = set(re.findall(r"^\s*\[\s*\d+\]\s+(\w+)$", text, re.M))
    imports = set(name.upper() for name in re.findall(r"DLL Name: (\S+)", text))
    return exports, imports


def import_library_names(nm, implib):
    names = set()
    for line in tool(nm, "-g", "--defined-only", implib).splitlines():
        match = re.search(r" __imp__(\w+)$", line)
        if match:
            names.add(match.group(1))
    return names


def def_names(path):
    names, in_exports = set(), False
    for line in open(path):
        line = line.split(";")[0].strip()
        if line == "EXPORTS":
            in_exports = True
        elif in_exports and line:
            names.add(line.split()[0])
    return names


def main():
    parser = argparse.ArgumentParser()
    for option in ("header", "archive", "dll", "implib", "nm", "objdump"):
        parser.add_argument("--" + option, required=True)
    parser.add_argument("--def", dest="def_file", required=True)
    args = parser.parse_args()

    functions, data = header_names(args.header)
    wanted = functions | data
    failures = []

    def same(what, found):
        if found != wanted:
            failures.append("%s: missing %s, extra %s"
                            % (what, sorted(wanted - found) or "none", sorted(found - wanted) or "none"))

    if not {"PlayerOpen", "PlayerGetLevels", "PlayerRender"} <= functions or data != {"tune_info"}:
        failures.append("the header's declarations were not read: %s %s" % (sorted(functions), data))
    same("libquavette.a's global names", archive_globals(args.nm, args.archive))
    exports, imports = dll_table(args.objdump, args.dll)
    same("quavette.dll's exports", exports)
    same("the import library", import_library_names(args.nm, args.implib))
    same("quavette.def", def_names(args.def_file))
    if imports != {"KERNEL32.DLL", "WINMM.DLL"}:
        failures.append("quavette.dll imports from %s, not KERNEL32 and WINMM alone" % sorted(imports))

    for failure in failures:
        print(failure)
    print("library interface: %d names, %s" % (len(wanted), "FAILED" if failures else "as declared"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
