#!/usr/bin/env python3
"""Checks, at build time, every copy of what several languages must agree on
against its one source:

- the info panel's lines (cmake/info_panel.txt) in the C demo, the assembly
  demo, the end-to-end script and the renderer's --info (which calls the
  third text "Released", as the tools do everywhere, and prints numbers
  with %u);
- the sample rate and the frame length (QuavetteSampleRate and
  QuavetteFrameSamples in player/include/quavette.h) in the scripts that
  keep a copy.

    check_copies.py SOURCE_DIR STAMP

Exits 1 with a line for each copy that differs; writes STAMP when all agree.
"""
import ast
import re
import sys


def read(root, path):
    with open(root + "/" + path, encoding="utf-8") as f:
        return f.read()


def c_literals(text):
    """The C string literals of text, unescaped and joined."""
    return "".join(ast.literal_eval('"' + s + '"') for s in re.findall(r'"((?:[^"\\]|\\.)*)"', text))


def panel_table(root):
    lines = read(root, "cmake/info_panel.txt").splitlines()
    return "\n".join(line.replace("\\t", "\t") for line in lines)


def c_demo(root):
    text = read(root, "demo/demo_c.c")
    # The format: the string literals in a row from the panel's first line.
    run = re.search(r'(?:"(?:[^"\\]|\\.)*"\s*)*?" Load addr(?:[^"\\]|\\.)*"(?:\s*"(?:[^"\\]|\\.)*")*', text)
    return c_literals(run.group(0)) if run else None


def asm_demo(root):
    text = read(root, "demo/asm/show_tune_info.asm")
    block = re.search(r"^info_format:(.*?), 0\s*$", text, re.S | re.M)
    if not block:
        return None
    out = ""
    for line in block.group(1).splitlines():
        line = re.sub(r"^\s*(db)?\s*", "", line)
        for item in re.findall(r'"[^"]*"|\d+', line):
            out += item[1:-1] if item.startswith('"') else chr(int(item))
    return out


def e2e_script(root):
    text = read(root, "tests/e2e/run_e2e.py")
    body = re.search(r"def expected_info\(image\):.*?return \((.*?)\s%\s\(", text, re.S)
    if not body:
        return None
    return "".join(ast.literal_eval(s) for s in re.findall(r'"(?:[^"\\]|\\.)*"', body.group(1)))


def renderer(root):
    text = read(root, "tools/render/tune_info_text.cpp")
    body = re.search(r"std::string PanelText\(const TuneInfo &t\) \{(.*?)\n\}", text, re.S)
    return c_literals(body.group(1)) if body else None


def renderer_form(table):
    """The table as the renderer's code spells it: %u, the texts appended
    after their labels, the third one called Released, a final newline."""
    return table.replace("%d", "%u").replace("%s", "").replace(" Copyright :", " Released :") + "\n"


def constants(root):
    header = read(root, "player/include/quavette.h")
    rate = int(re.search(r"QuavetteSampleRate = (\d+)", header).group(1))
    frame = int(re.search(r"QuavetteFrameSamples = (\d+)", header).group(1))
    copies = [
        ("tests/play/play_test.py", r"^RATE = (\d+)$", rate),
        ("tests/e2e/run_e2e.py", r"^SECOND = (\d+) \* FRAME", rate),
        ("tests/e2e/run_e2e.py", r"^SEGMENT = (\d+) \* FRAME", frame),
        ("tune/tools/freq_table.py", r"^SAMPLE_RATE = (\d+)$", rate),
        ("tests/embed/same_as_render.py", r"count = seconds \* (\d+)$", rate),
    ]
    wrong = []
    for path, pattern, value in copies:
        found = re.search(pattern, read(root, path), re.M)
        if not found or int(found.group(1)) != value:
            wrong.append("%s: %s is %s, not %d as in player/include/quavette.h"
                         % (path, pattern, found.group(1) if found else "missing", value))
    return wrong


def main():
    root, stamp = sys.argv[1], sys.argv[2]
    table = panel_table(root)
    wrong = []
    for name, text, expected in [("demo/demo_c.c", c_demo(root), table),
                                 ("demo/asm/show_tune_info.asm", asm_demo(root), table),
                                 ("tests/e2e/run_e2e.py", e2e_script(root), table),
                                 ("tools/render/tune_info_text.cpp", renderer(root), renderer_form(table))]:
        if text != expected:
            wrong.append("%s: the info panel is %r, not %r as in cmake/info_panel.txt" % (name, text, expected))
    wrong += constants(root)
    for line in wrong:
        print("check_copies: " + line, file=sys.stderr)
    if wrong:
        return 1
    with open(stamp, "w") as f:
        f.write("checked\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
