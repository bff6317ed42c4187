#!/usr/bin/python3
"""Writes kelvctl's bash completion from the program's own command table.

    make_completion.py KELVCTL OUTPUT

`KELVCTL --list-commands` prints one line per command: its path ("kelvctl macro export"), its
options ("-h,--help --json --layout=A|B --virtual-mouse[=FILE]"), its arguments ("[SLOT] FILE")
and its summary, separated by tabs. The first line's options, those of "kelvctl" itself, are
taken anywhere on the line. `KELVCTL --list-values` prints a line per argument that takes given
words: its command's path, its name and the words, separated by tabs. A command added to
kelvctl completes after the next build.
"""

import re
import shlex
import subprocess
import sys


def command_table(kelvctl):
    out = subprocess.run([kelvctl, "--list-commands"], check=True, stdout=subprocess.PIPE,
                         text=True).stdout
    table = []
    for line in out.splitlines():
        fields = line.split("\t")
        if len(fields) != 4 or not fields[0].startswith("kelvctl"):
            sys.exit(f"make_completion: unexpected line from --list-commands: {line!r}")
        path = fields[0].split()
        table.append((path, fields[1].split(), fields[2].split()))
    if not table or table[0][0] != ["kelvctl"]:
        sys.exit("make_completion: --list-commands does not start with kelvctl itself")
    return table


def argument_values(kelvctl):
    """{(path, argument): [words]} from --list-values."""
    out = subprocess.run([kelvctl, "--list-values"], check=True, stdout=subprocess.PIPE,
                         text=True).stdout
    values = {}
    for line in out.splitlines():
        fields = line.split("\t")
        if len(fields) < 3 or not fields[0].startswith("kelvctl"):
            sys.exit(f"make_completion: unexpected line from --list-values: {line!r}")
        values[(fields[0], fields[1])] = fields[2:]
    return values


def argument_table(key, args, values):
    """What each argument of the command at `key` completes to, by its place: lines of words, with
    "@file" for a file name. An optional argument may be left out, so its place also offers what
    the next one takes."""
    kinds = []
    for arg in args:
        name = re.sub(r"[\[\].]", "", arg)
        if name in ("FILE", "PATH", "DIR"):
            kinds.append(["@file"])
        else:
            kinds.append(list(values.get((key, name), [])))
    table = {}
    for i, arg in enumerate(args):
        offered = list(kinds[i])
        j = i
        while args[j].startswith("[") and j + 1 < len(args):
            j += 1
            offered += [w for w in kinds[j] if w not in offered]
        if offered:
            table[f"{key}|{i}"] = "\n".join(offered)
    return table


def value_kind(name):
    """What an option's value completes to, from the name its help gives the value: file names,
    folders, or the given words. Upper-case words name a value rather than being one ("PATH|N",
    "fixed=MS")."""
    words = name.split("|")
    if len(words) > 1:
        if any(w in ("FILE", "PATH") for w in words):
            return "@file"
        words = [re.sub(r"=[A-Z]+$", "=", w) for w in words if not re.fullmatch(r"[A-Z]+", w)]
        return " ".join(words) if words else "@none"
    if name in ("DIR", "FOLDER"):
        return "@dir"
    if name in ("FILE", "PATH"):
        return "@file"
    return "@none"


def tables(table, argument_words):
    """Keyed by a command's words: its subcommands, the option words offered (those that take a
    value also with "="), each option's value kind, the options whose value may be the next
    word, and what its arguments complete to by their place."""
    subs, opts, values, separate, files = {}, {}, {}, {}, {}
    for path, options, args in table:
        key = " ".join(path)
        files.update(argument_table(key, args, argument_words))
        if len(path) > 1:
            parent = " ".join(path[:-1])
            subs.setdefault(parent, []).append(path[-1])
        words = []
        for option in options:
            m = re.fullmatch(r"([-\w,]+?)(\[?=([^\]]*)\]?)?", option)
            if not m:
                sys.exit(f"make_completion: cannot read option {option!r}")
            names = m.group(1).split(",")
            optional = bool(m.group(2)) and m.group(2).startswith("[")
            for name in names:
                if not m.group(2):
                    words.append(name)
                    continue
                values[f"{key}|{name}"] = value_kind(m.group(3))
                if optional:
                    words.append(name)
                else:
                    separate[f"{key}|{name}"] = 1
                if name.startswith("--"):
                    words.append(name + "=")
        opts[key] = words
    # kelvctl's own options are offered after every command too: once.
    root = set(opts.get("kelvctl", []))
    for key in opts:
        if key != "kelvctl":
            opts[key] = [w for w in opts[key] if w not in root]
    return subs, opts, values, separate, files


def assoc(name, mapping):
    """A bash associative array, local to the completion function."""
    def text(value):
        return " ".join(value) if isinstance(value, list) else str(value)
    items = " ".join(f"[{shlex.quote(k)}]={shlex.quote(text(v))}" for k, v in sorted(mapping.items()))
    return f"    local -A {name}=({items})"


TEMPLATE = """\
# bash completion for kelvctl. Made at build time from `kelvctl --list-commands`: do not edit.

_kelvctl() {
    local cur prev words cword split
    _init_completion -s || return
@TABLES@
    # The command the words so far name, and how many of its arguments come before the word
    # completed; values given as separate words are skipped.
    local path=kelvctl i w place=0
    for ((i = 1; i < cword; i++)); do
        w=${words[i]}
        case $w in
        --) break ;;
        -*=*) ;;
        -*)
            if [[ -n ${separate["$path|$w"]-} || -n ${separate["kelvctl|$w"]-} ]]; then
                ((i++))
            fi
            ;;
        *)
            if [[ $place -eq 0 && " ${subs["$path"]-} " == *" $w "* ]]; then
                path="$path $w"
            else
                ((place++))
            fi
            ;;
        esac
    done

    # The value of an option: --opt=VALUE, or --opt VALUE where the value is required.
    local opt=""
    if [[ $split == true ]]; then
        opt=$prev
    elif [[ -n ${separate["$path|$prev"]-} || -n ${separate["kelvctl|$prev"]-} ]]; then
        opt=$prev
    fi
    if [[ -n $opt ]]; then
        local kind=${values["$path|$opt"]-${values["kelvctl|$opt"]-}}
        case $kind in
        @file) _filedir ;;
        @dir) _filedir -d ;;
        @none | "") ;;
        *) mapfile -t COMPREPLY < <(compgen -W "$kind" -- "$cur") ;;
        esac
        return
    fi

    if [[ $cur == -* ]]; then
        local candidates=${opts["$path"]-}
        [[ $path != kelvctl ]] && candidates+=" ${opts[kelvctl]-}"
        mapfile -t COMPREPLY < <(compgen -W "$candidates" -- "$cur")
        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace
        return
    fi
    if [[ -n ${subs["$path"]-} ]]; then
        mapfile -t COMPREPLY < <(compgen -W "${subs["$path"]}" -- "$cur")
        return
    fi
    local offered=${args["$path|$place"]-}
    [[ -z $offered ]] && return
    if [[ $'\\n'$offered$'\\n' == *$'\\n@file\\n'* ]]; then
        _filedir
    fi
    # Words may hold spaces (function names): matched ignoring case, and quoted for the line
    # unless the word was begun with a quote.
    local typed=${cur#[\\"\\']} word
    while IFS= read -r word; do
        [[ $word == @file ]] && continue
        [[ ${word,,} == "${typed,,}"* ]] || continue
        if [[ $typed == "$cur" ]]; then
            COMPREPLY+=("$(printf '%q' "$word")")
        else
            COMPREPLY+=("$word")
        fi
    done <<<"$offered"
} &&
    complete -F _kelvctl kelvctl
"""


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    subs, opts, values, separate, args = tables(command_table(sys.argv[1]),
                                                argument_values(sys.argv[1]))
    body = "\n".join([assoc("subs", subs), assoc("opts", opts), assoc("values", values),
                      assoc("separate", separate), assoc("args", args)])
    with open(sys.argv[2], "w") as f:
        f.write(TEMPLATE.replace("@TABLES@", body))


if __name__ == "__main__":
    main()
