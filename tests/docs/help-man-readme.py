#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""--help, frgcat(1) and the README name the same flags and settings with the
same ranges, and frgcat(1)'s SYNOPSIS has the forms of --help's usage. The flags come from --help (its usage lines and its entries);
frgcat(1) must have an entry for each (OPTIONS, or ENVIRONMENT for a
setting's name) and the README a row in its "Flags and settings" tables,
each holding every "N to M" range --help gives. Whatever is missing is named
with where it goes, and a flag the man page or the README names that --help
does not is named too.

The service's settings file, where it explains a setting, gives its
ranges as --help does. The README's contents list names every section, and
every link within the README finds its section.

    help-man-readme.py FRGCAT MAN_PAGE README SETTINGS_FILE
"""
import re
import subprocess
import sys

FLAG = re.compile(r"(?<![\w-])(--[a-z][a-z-]*|-h)(?![\w-])")
SETTING = re.compile(r"\bFRGCAT_[A-Z_]+\b")
RANGE = re.compile(r"(-?\d+) to (\d+)")


def help_flags(text):
    """{flag: (settings, ranges)} from --help. An entry starts at a line
    indented two spaces with a flag and runs on over its deeper lines; a range
    belongs to the last flag before it given with a value ("--level N ... 0
    to 255"), else to the entry's own flag. A flag --help only mentions, or
    names in its usage lines, is one with no range of its own."""
    flags = {flag: ([], []) for flag in FLAG.findall(text)}
    entries = []
    for line in text.splitlines():
        if re.match(r"^  (--|-h)", line):
            head = re.split(r"(?<=\S)  +", line.strip(), maxsplit=1)[0]
            entries.append((FLAG.findall(head), SETTING.findall(head), [line]))
        elif entries and line.startswith("   ") and entries[-1][2]:
            entries[-1][2].append(line)
        elif entries:
            entries.append(([], [], []))
    for own, settings, lines in entries:
        if not own:
            continue
        body = " ".join(" ".join(lines).split())
        for flag in own:
            flags[flag][0].extend(settings)
        for found in RANGE.finditer(body):
            valued = re.findall(r"(--[a-z][a-z-]*),? [A-Z]", body[: found.start()])
            owner = valued[-1] if valued else own[0]
            flags.setdefault(owner, ([], []))[1].append(f"{found.group(1)} to {found.group(2)}")
    return flags


def roff_plain(text):
    text = re.sub(r"\\f[BIRP]|\\f\[[A-Z]*\]", "", text)
    text = text.replace("\\-", "-").replace("\\~", " ").replace("\\ ", " ").replace('"', "")
    text = re.sub(r"\\\(..|\\\[[a-z0-9]+\]", " ", text)
    return text


def man_entries(page):
    """{name: text} for each tagged paragraph (.TP) of the page: the names in
    its tag line, the text its paragraph holds."""
    entries = {}
    lines = page.splitlines()
    for i, line in enumerate(lines):
        if line != ".TP" or i + 1 >= len(lines):
            continue
        tag = roff_plain(lines[i + 1])
        body = []
        for follow in lines[i + 2:]:
            if re.match(r"^\.(TP|SH|SS|PP)\b", follow):
                break
            body.append(roff_plain(follow) if not follow.startswith(".\\\"") else "")
        text = " ".join(" ".join([tag] + body).split())
        for name in FLAG.findall(tag) + SETTING.findall(tag):
            entries.setdefault(name, text)
    return entries


def roff_words(line):
    """A request line of the page as it reads: .B and .I join their words
    with blanks, the alternating fonts (.BR, .RI ...) join theirs without."""
    request, _, rest = line.partition(" ")
    words = re.findall(r'"([^"]*)"|(\S+)', rest)
    words = [quoted or bare for quoted, bare in words]
    joined = " ".join(words) if request in (".B", ".I") else "".join(words)
    return roff_plain(joined)


def man_synopsis(page):
    """The lines of SYNOPSIS, each a form, as it reads, in lower case."""
    match = re.search(r"^\.SH SYNOPSIS\n(.*?)^\.SH ", page, re.S | re.M)
    forms = [[]]
    for line in (match.group(1) if match else "").splitlines():
        if line == ".br":
            forms.append([])
        else:
            forms[-1].append(roff_words(line) if line.startswith(".") else line)
    return [" ".join(" ".join(form).split()).lower() for form in forms if form]


def help_usage(text):
    """--help's usage lines, each a form, in lower case."""
    lines = [line for line in text.splitlines() if line.startswith(("Usage: frgcat", "       frgcat"))]
    return [" ".join(line.replace("Usage:", "").split()).lower() for line in lines]


def readme_rows(readme):
    """{flag: row} for the rows of the tables under "## Flags and settings"."""
    match = re.search(r"^## Flags and settings\n(.*?)(?=^## )", readme, re.S | re.M)
    if not match:
        return None
    rows = {}
    for line in match.group(1).splitlines():
        if not line.startswith("| `-"):
            continue
        first = line.split("|")[1]
        for flag in FLAG.findall(first):
            rows[flag] = " ".join(line.split())
    return rows


def settings_blocks(text):
    """{setting: its comment block} of the service's settings file: the
    comment lines above each #SETTING= line."""
    blocks, comment = {}, []
    for line in text.splitlines():
        found = re.match(r"^#(FRGCAT_[A-Z_]+)=", line)
        if found:
            blocks[found.group(1)] = " ".join(comment)
            comment = []
        elif line.startswith("#"):
            comment.append(line.lstrip("# "))
        else:
            comment = []
    return blocks


def readme_contents_faults(readme):
    """The sections missing from the contents list, and the links to a
    section that is not there, as GitHub makes a heading's anchor."""
    headings, fence = [], False
    for line in readme.splitlines():
        if line.startswith("```"):
            fence = not fence
        found = None if fence else re.match(r"^(##+) (.*)$", line)
        if found and found.group(2) != "Contents":
            headings.append(found.group(2))
    anchor = lambda title: re.sub(r"[^\w\- ]", "", title.replace("`", "").lower()).replace(" ", "-")
    anchors = {anchor(title) for title in headings}
    contents = re.search(r"^## Contents\n(.*?)^## ", readme, re.S | re.M)
    listed = set(re.findall(r"\(#([^)]+)\)", contents.group(1))) if contents else set()
    faults = [f'the README\'s contents list has no line for "{title}"' for title in headings
              if anchor(title) not in listed]
    faults += [f"the README links #{link}, which no heading makes" for link in
               sorted(set(re.findall(r"\]\(#([^)]+)\)", readme))) if link not in anchors]
    return faults


def main():
    frgcat, man_path, readme_path, defaults_path = sys.argv[1:5]
    shown = subprocess.run([frgcat, "--help"], capture_output=True, text=True, check=True).stdout
    flags = help_flags(shown)
    if len(flags) < 10 or "--port" not in flags:
        print(f"FAIL --help gave almost no flags: {sorted(flags)}")
        return 1
    page = open(man_path, encoding="utf-8").read()
    man = man_entries(page)
    rows = readme_rows(open(readme_path, encoding="utf-8").read())
    if rows is None:
        print('FAIL the README has no "## Flags and settings" section')
        return 1
    faults = []
    usage, synopsis = help_usage(shown), man_synopsis(page)
    faults += [f"frgcat(1)'s SYNOPSIS has no line for the form \"{form}\" of --help's usage" for form in usage
               if form not in synopsis]
    faults += [f"frgcat(1)'s SYNOPSIS line \"{form}\" is no form of --help's usage" for form in synopsis
               if form not in usage]
    for flag, (settings, ranges) in sorted(flags.items()):
        if flag not in man:
            faults.append(f"frgcat(1) has no entry for {flag}: add a .TP paragraph for it under OPTIONS")
        else:
            where = " ".join([man[flag]] + [man.get(s, "") for s in settings])
            faults += [f"frgcat(1)'s entry for {flag} does not give its range {r}, as --help does"
                       for r in ranges if r not in where]
        for setting in settings:
            if setting not in man:
                faults.append(f"frgcat(1) has no entry for {setting}: add a .TP paragraph for it under ENVIRONMENT")
        if flag not in rows:
            faults.append(f'the README has no row for {flag} in its "Flags and settings" tables')
        else:
            faults += [f"the README's row for {flag} does not give its range {r}, as --help does"
                       for r in ranges if r not in rows[flag]]
            faults += [f"the README's row for {flag} does not name {s}, as --help does"
                       for s in settings if s not in rows[flag]]
    faults += readme_contents_faults(open(readme_path, encoding="utf-8").read())
    defaults = settings_blocks(open(defaults_path, encoding="utf-8").read())
    for flag, (settings, ranges) in sorted(flags.items()):
        for setting in settings:
            if setting in defaults:
                faults += [f"{defaults_path} explains {setting} without its range {r}, as --help gives it"
                           for r in ranges if r not in defaults[setting]]
    faults += [f"frgcat(1) has an entry for {name}, which --help does not list"
               for name in sorted(man) if name.startswith("-") and name not in flags and name != "-h"]
    faults += [f'the README has a row for {flag} in "Flags and settings", which --help does not list'
               for flag in sorted(rows) if flag not in flags and flag != "-h"]
    for fault in faults:
        print("FAIL " + fault)
    if faults:
        return 1
    print(f"ok   --help, frgcat(1) and the README agree on {len(flags)} flags: {' '.join(sorted(flags))}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
