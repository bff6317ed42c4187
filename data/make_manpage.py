#!/usr/bin/python3
"""Writes a program's manual page with help2man from its own --help and --version.

    make_manpage.py PROGRAM OUTPUT.gz --name TEXT [--include FILE] [--commands]
                    [--help2man PATH]

--include names help2man sections written by hand (description, files, see also). With
--commands the page gets a COMMANDS section made from `PROGRAM --list-commands` and each
command's own --help, so every subcommand and its options are on the page as the program has
them. SOURCE_DATE_EPOCH, when set, dates the page (help2man reads it).
"""

import argparse
import gzip
import os
import re
import subprocess
import sys
import tempfile


def roff(text):
    """Plain text as roff: backslashes and hyphens escaped, no line starting as a request."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\n".join(("\\&" + line) if line.startswith((".", "'")) else line
                     for line in text.split("\n"))


def help_options(program, path):
    """(argument or option, description) pairs of `PROGRAM PATH... --help`."""
    out = subprocess.run([program, *path, "--help"], check=True, stdout=subprocess.PIPE,
                         text=True).stdout
    options, in_options = [], False
    for line in out.splitlines():
        if re.match(r"^\S.*:$", line):
            in_options = line.lower().startswith(("positionals", "options", "flags"))
            continue
        if not line.strip() or not line.startswith(" "):
            in_options = False
        if not in_options:
            continue
        m = re.match(r"^\s{1,6}(\S.*?)(?:\s{2,}(\S.*))?$", line)
        if m:
            options.append([m.group(1), m.group(2) or ""])
        elif options:
            options[-1][1] = (options[-1][1] + " " + line.strip()).strip()
    return options


def commands_section(program):
    listing = subprocess.run([program, "--list-commands"], check=True, stdout=subprocess.PIPE,
                             text=True).stdout
    parts = ["[COMMANDS]",
             "Each command also takes the options above anywhere on its line; \\fB" +
             roff(os.path.basename(program)) + "\\fR \\fICOMMAND\\fR \\fB\\-\\-help\\fR shows "
             "a command's own help."]
    for line in listing.splitlines():
        fields = line.split("\t")
        if len(fields) != 4:
            sys.exit(f"make_manpage: unexpected line from --list-commands: {line!r}")
        path = fields[0].split()[1:]
        if not path:
            continue
        words = ["\\fB" + roff(" ".join(path)) + "\\fR"]
        words += [roff(f"[{o}]") for o in fields[1].split() if o != "-h,--help"]
        if fields[2]:
            words.append("\\fI" + roff(fields[2]) + "\\fR")
        synopsis = " ".join(words)
        parts += [".TP", synopsis, roff(fields[3])]
        options = [(o, d) for o, d in help_options(program, path) if o != "-h,--help"]
        if options:
            parts.append(".RS")
            for option, description in options:
                parts += [".TP", "\\fB" + roff(option) + "\\fR", roff(description)]
            parts.append(".RE")
    return "\n".join(parts) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("program")
    ap.add_argument("output")
    ap.add_argument("--name", required=True, help="the NAME line's description")
    ap.add_argument("--include", help="help2man include file written by hand")
    ap.add_argument("--commands", action="store_true")
    ap.add_argument("--help2man", default="help2man")
    a = ap.parse_args()
    include = ""
    if a.include:
        with open(a.include) as f:
            include += f.read() + "\n"
    if a.commands:
        include += commands_section(a.program)
    with tempfile.TemporaryDirectory() as tmp:
        extra = os.path.join(tmp, "include.h2m")
        with open(extra, "w") as f:
            f.write(include)
        page = subprocess.run([a.help2man, "--no-info", "--section=1", f"--name={a.name}",
                               f"--include={extra}", a.program],
                              check=True, stdout=subprocess.PIPE).stdout
    # mtime 0 and no file name in the header: the same page gives the same bytes.
    with open(a.output, "wb") as f:
        with gzip.GzipFile(filename="", mode="wb", fileobj=f, compresslevel=9, mtime=0) as z:
            z.write(page)


if __name__ == "__main__":
    main()
