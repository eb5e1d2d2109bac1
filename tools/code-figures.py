#!/usr/bin/env python3
"""Figures on the shape of the code, to compare before and after a restructuring.

Usage: code-figures.py [ROOT]

- App: methods and data members of rux::App (declarations in src/app/shell/App.hpp), and how
  many files include App.hpp.
- Parts of src/app: its folders and files, the include arrows between its files, the arrows
  between parts and any cycle among them, and references one part keeps to another's class
  (the shell, which builds and wires the parts, aside).
- Public data members of rux::Scene, and in how many places each shortcut action is matched.
- InputEvent::Get() uses per folder of src/.
- Public declarations of the installed SDK headers (cmake/Sdk.cmake) and how many carry a
  comment: one on the line above, or one at the end of the declaration's last line.
- The longest function bodies in src/ (lines from the opening to the closing brace).

The parsing is a plain brace count over the text with comments and strings blanked: good
enough for this code base's layout, not a C++ parser.
"""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def blank(text):
    """Comments and string/char literals replaced by spaces; line breaks kept."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif text.startswith('R"', i):
            m = re.match(r'R"([^(]*)\(', text[i:])
            end = text.find(")" + m.group(1) + '"', i) if m else -1
            j = n if end < 0 else end + len(m.group(1)) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * (j - i - 2) + c if j - i >= 2 else text[i:j])
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def sources(*folders, exts=(".cpp", ".hpp", ".h")):
    for folder in folders:
        for dirpath, _, files in os.walk(os.path.join(ROOT, folder)):
            for name in sorted(files):
                if name.endswith(exts):
                    yield os.path.join(dirpath, name)


def class_body(text, name):
    """(start, end) offsets of the body of `class name` in blanked text."""
    m = re.search(r"\b(class|struct)\s+" + name + r"\b[^;{]*\{", text)
    if not m:
        return None
    depth, i = 1, m.end()
    while depth and i < len(text):
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        i += 1
    return m.end(), i - 1


def member_statements(body):
    """Top-level statements of a class body: (text, offset of its last character)."""
    out, depth, start, paren = [], 0, 0, 0
    for i, c in enumerate(body):
        if c == "(":
            paren += 1
        elif c == ")":
            paren -= 1
        elif c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
            if depth == 0 and paren == 0:
                # A body closes a function (or a nested type, whose ';' follows).
                rest = body[i + 1:].lstrip()
                if not rest.startswith(";"):
                    out.append((body[start:i + 1], i))
                    start = i + 1
        elif c == ";" and depth == 0 and paren == 0:
            out.append((body[start:i + 1], i))
            start = i + 1
        elif c == ":" and depth == 0 and paren == 0:
            word = body[start:i].strip()
            if word in ("public", "private", "protected"):
                out.append((word + ":", i))
                start = i + 1
    return out


def is_function(statement):
    s = re.sub(r"\{.*\}", "", statement.strip(), flags=re.S)
    s = re.sub(r"=\s*(default|delete|0)\s*;?$", "", s.strip())
    return "(" in s and not re.match(r"^(using|friend|typedef|static_assert)\b", s) and \
        not re.search(r"=[^=]*\(", s.split("(")[0] + "(")


def app_figures():
    header = os.path.join(ROOT, "src/app/shell/App.hpp")
    if not os.path.exists(header):
        header = os.path.join(ROOT, "src/app/App.hpp")
    if not os.path.exists(header):
        return
    text = blank(read(header))
    span = class_body(text, "App")
    methods = fields = 0
    if span:
        for statement, _ in member_statements(text[span[0]:span[1]]):
            s = statement.strip()
            if s.endswith(":") or re.match(r"^(class|struct|enum|using|friend|typedef|static_assert)\b", s):
                continue
            if is_function(s):
                methods += 1
            else:
                fields += s.count(",") + 1 if "(" not in s and "{" not in s else 1
    including = [p for p in sources("src", "tests", "bench", "examples", "fuzz")
                 if re.search(r'#\s*include\s*"(app/(shell/)?)?App\.hpp"', read(p))]
    print(f"App: {methods} methods, {fields} data members, {len(including)} files include App.hpp")


def part_of(path):
    rel = os.path.relpath(path, os.path.join(ROOT, "src/app")).split(os.sep)
    return rel[0] if len(rel) > 1 else ""


def parts_figures():
    app = os.path.join(ROOT, "src/app")
    files = list(sources("src/app"))
    folders = sorted({part_of(p) for p in files} - {""})
    arrows, between = 0, {}
    for path in files:
        own = os.path.splitext(os.path.basename(path))[0] + ".hpp"
        for name in re.findall(r'^\s*#\s*include\s*"app/([^"]+)"', read(path), re.M):
            if os.path.basename(name) == own:
                continue
            arrows += 1
            target = name.split("/")[0] if "/" in name else ""
            if part_of(path) != target:
                between.setdefault(part_of(path), set()).add(target)
    cycles = []
    def walk(node, trail):
        for nxt in sorted(between.get(node, ())):
            if nxt in trail:
                cycle = trail[trail.index(nxt):] + [nxt]
                if sorted(cycle[:-1]) not in [sorted(c[:-1]) for c in cycles]:
                    cycles.append(cycle)
            else:
                walk(nxt, trail + [nxt])
    for start in sorted(between):
        walk(start, [start])
    print(f"src/app: {len(folders)} folders ({', '.join(folders) or 'none'}), {len(files)} files, "
          f"{arrows} include arrows between its files, "
          f"{sum(len(v) for v in between.values())} between parts, "
          + ("no cycle" if not cycles else "cycles: " + "; ".join(" -> ".join(c) for c in cycles)))
    # Classes by part, then reference or pointer members naming another part's class.
    owner = {}
    for path in files:
        if path.endswith(".hpp"):
            for name in re.findall(r"^(?:class|struct)\s+(\w+)[^;]*?\{", blank(read(path)), re.M):
                owner.setdefault(name, part_of(path))
    held = []
    for path in files:
        part = part_of(path)
        if part in ("shell", "") or not path.endswith(".hpp"):
            continue
        for cls in re.findall(r"^\s+(?:const\s+)?(\w+)\s*[&*]\s*\w+\s*;", blank(read(path)), re.M):
            if owner.get(cls) not in (None, part, "kit", "project", "shell"):
                held.append(f"{os.path.relpath(path, ROOT)}: {cls}&")
    print(f"References to sibling parts: {len(held)}" + "".join("\n  " + h for h in held))


def scene_figures():
    header = os.path.join(ROOT, "src/editor/Scene.hpp")
    if os.path.exists(header):
        text = blank(read(header))
        span = class_body(text, "Scene")
        fields, access = 0, "private"
        for statement, _ in member_statements(text[span[0]:span[1]]) if span else []:
            s = statement.strip()
            if s in ("public:", "private:", "protected:"):
                access = s[:-1]
                continue
            if access != "public" or re.match(r"^(class|struct|enum|using|friend|typedef|static_assert|static)\b", s):
                continue
            if not is_function(s) and "operator" not in s:
                fields += s.count(",") + 1 if "(" not in s and "{" not in s else 1
        print(f"Scene: {fields} public data members")
    matched = {}
    for path in sources("src/app", "src/editor", "src/panels", "src/env"):
        text = blank(read(path))
        for action in re.findall(r"(?:pressed\(|keys\[|Item\([^,\n]*,\s*|\.Add\(\s*)(?:ActionShortcut|A)::(\w+)", text):
            matched[action] = matched.get(action, 0) + 1
    most = sorted(matched.items(), key=lambda kv: (-kv[1], kv[0]))
    print("Shortcut actions matched in more than one place: " +
          (", ".join(f"{a} {n}" for a, n in most if n > 1) or "none"))


def input_figures():
    counts = {}
    for path in sources("src"):
        n = len(re.findall(r"InputEvent::Get\(\)", blank(read(path))))
        if n:
            folder = os.path.relpath(path, os.path.join(ROOT, "src")).split(os.sep)[0]
            files, uses = counts.get(folder, (0, 0))
            counts[folder] = (files + 1, uses + n)
    print("InputEvent::Get(): " + (", ".join(f"{k} {u} in {f} files" for k, (f, u) in sorted(counts.items())) or "none"))


def sdk_headers():
    cmake = read(os.path.join(ROOT, "cmake/Sdk.cmake"))
    m = re.search(r"set\(RUX_PUBLIC_LEVEL_HEADERS([^)]*)\)", cmake)
    names = m.group(1).split() if m else []
    return [os.path.join(ROOT, "src/level", n + ".hpp") for n in names] + \
        [os.path.join(ROOT, "include", n) for n in ("RUX.hpp", "Tessly.hpp")]


def documented(raw_lines, blank_lines, last_line, first_line):
    if raw_lines[last_line].find("//") > len(blank_lines[last_line].rstrip()) - 1 and \
            "//" in raw_lines[last_line][len(blank_lines[last_line].rstrip()):]:
        return True
    above = first_line - 1
    return above >= 0 and raw_lines[above].strip().startswith(("//", "/*", "*"))


def sdk_figures():
    total = commented = 0
    worst = []
    for path in sdk_headers():
        if not os.path.exists(path):
            continue
        raw = read(path)
        text = blank(raw)
        raw_lines, blank_lines = raw.split("\n"), text.split("\n")
        file_total = file_commented = 0
        # Every class or struct body, outermost first; public part only.
        for m in re.finditer(r"\b(class|struct)\s+(\w+)[^;{()]*\{", text):
            span = class_body(text[m.start():], m.group(2))
            if not span:
                continue
            base = m.start()
            access = "private" if m.group(1) == "class" else "public"
            offset = span[0]
            for statement, end in member_statements(text[base + span[0]:base + span[1]]):
                s = statement.strip()
                if s in ("public:", "private:", "protected:"):
                    access = s[:-1]
                    continue
                if access != "public" or not s or s.startswith(("friend", "static_assert")):
                    continue
                # Nested types count once, by their head.
                if re.match(r"^(class|struct|enum)\b", s) and "{" in s:
                    s = s.split("{")[0]
                start = base + span[0] + end - len(statement.rstrip()) + 1
                while text[start].isspace():
                    start += 1
                first = text.count("\n", 0, start)
                head_end = start + len(s) - 1 if "{" in statement and not is_function(s) else base + span[0] + end
                if "{" in statement and is_function(statement):
                    head_end = text.find("{", start)
                last = text.count("\n", 0, head_end)
                file_total += 1
                if documented(raw_lines, blank_lines, last, first):
                    file_commented += 1
        total += file_total
        commented += file_commented
        worst.append((file_total - file_commented, os.path.relpath(path, ROOT), file_commented, file_total))
    share = 100.0 * commented / total if total else 0.0
    print(f"SDK public declarations: {commented} of {total} documented ({share:.0f}%)")
    for missing, name, c, t in sorted(worst, reverse=True)[:5]:
        if missing:
            print(f"  {name}: {c} of {t}")


def function_lengths():
    found = []
    for path in sources("src", exts=(".cpp",)):
        text = blank(read(path))
        depth_kinds = []  # per open brace: is it a function body?
        starts = []
        i = 0
        for m in re.finditer(r"[{}]", text):
            if m.group() == "{":
                before = text[max(0, m.start() - 400):m.start()]
                in_function = any(depth_kinds)
                head = before.rstrip()
                is_fn = not in_function and (head.endswith(")") or re.search(r"\)\s*(const|override|noexcept|final|\s)*$", head)
                                             or re.search(r"\)\s*:\s*[^;{}]*$", before)) and \
                    not re.search(r"\b(namespace|class|struct|enum|union)\b[^;{}()]*$", before)
                is_fn = bool(is_fn) and not re.search(r"=\s*$", head)
                depth_kinds.append(is_fn)
                starts.append(m.start())
            elif depth_kinds:
                was_fn = depth_kinds.pop()
                start = starts.pop()
                if was_fn:
                    first = text.count("\n", 0, start)
                    last = text.count("\n", 0, m.start())
                    line_start = text.rfind("\n", 0, start) + 1
                    # The signature: the text since the end of the previous statement.
                    prev = max(text.rfind(";", 0, start), text.rfind("}", 0, start), text.rfind("{", 0, start))
                    sig = " ".join(text[prev + 1:start].split())
                    name = re.search(r"([\w:~<>]+)\s*\([^()]*(\([^()]*\)[^()]*)*\)[^()]*$", sig)
                    found.append((last - first + 1, os.path.relpath(path, ROOT), first + 1,
                                  name.group(1) if name else sig[:60]))
    found.sort(reverse=True)
    print("Longest functions (lines):")
    for n, path, line, name in found[:5]:
        print(f"  {n:4d} {name}  {path}:{line}")


if __name__ == "__main__":
    app_figures()
    parts_figures()
    scene_figures()
    input_figures()
    sdk_figures()
    function_lengths()
