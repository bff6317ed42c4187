#!/usr/bin/python3
"""Checks of the Debian package that build_package.sh made and unpacked.

    check_package.py CHECK --out DIR --app-id ID --version V --source DIR [--cpack C --build DIR]

Each CHECK is one ctest test; they share the package of the fixture.
"""

import argparse
import gzip
import os
import re
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

ICON_SIZES = (48, 64, 128, 256, 512)


class Failed(Exception):
    pass


def expect(cond, message):
    if not cond:
        raise Failed(message)


def run(cmd, quiet=False, **kw):
    """Runs cmd and fails the check with its output when it fails."""
    proc = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kw)
    if not quiet or proc.returncode != 0:
        print(f"$ {' '.join(cmd)}\n{proc.stdout}", end="")
    expect(proc.returncode == 0, f"{os.path.basename(cmd[0])} exited with {proc.returncode}")
    return proc.stdout


def the_deb(out):
    debs = [f for f in os.listdir(out) if f.endswith(".deb")]
    expect(len(debs) == 1, f"expected one .deb in {out}, found {debs}")
    return os.path.join(out, debs[0])


def expected_files(a):
    files = [
        "usr/bin/kelv731x",
        "usr/bin/kelvctl",
        "usr/lib/udev/rules.d/70-kelv731x.rules",
        f"usr/share/applications/{a.app_id}.desktop",
        f"usr/share/metainfo/{a.app_id}.metainfo.xml",
        "usr/share/doc/kelv731x/copyright",
        "usr/share/doc/kelv731x/changelog.gz",
        "usr/share/doc/kelv731x/kelvctl-json.md",
        "usr/share/man/man1/kelv731x.1.gz",
        "usr/share/man/man1/kelvctl.1.gz",
        "usr/share/bash-completion/completions/kelvctl",
    ]
    files += [f"usr/share/icons/hicolor/{n}x{n}/apps/{a.app_id}.png" for n in ICON_SIZES]
    return files


def package_files(root):
    found = []
    for dirpath, _, names in os.walk(root):
        for name in names:
            found.append(os.path.relpath(os.path.join(dirpath, name), root))
    return sorted(found)


def desktop_entry(path):
    entry = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            key, sep, value = line.rstrip("\n").partition("=")
            if sep:
                entry[key] = value
    return entry


def metainfo(a):
    return ET.parse(os.path.join(a.root, f"usr/share/metainfo/{a.app_id}.metainfo.xml")).getroot()


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    expect(head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", f"{path} is not a PNG")
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def man_text(a, program):
    """The page's text with the roff font changes and escapes taken out."""
    with gzip.open(os.path.join(a.root, f"usr/share/man/man1/{program}.1.gz"), "rt") as f:
        page = f.read()
    page = re.sub(r"\\f[BIRP]", "", page)
    return page.replace("\\-", "-").replace("\\&", "").replace("\\e", "\\")


def command_table(a):
    """kelvctl's commands as the unpacked program lists them: (words, option names)."""
    out = run([os.path.join(a.root, "usr/bin/kelvctl"), "--list-commands"], quiet=True)
    table = []
    for line in out.splitlines():
        path, options, _, _ = line.split("\t")
        names = [n for o in options.split() for n in re.split(r"[\[=]", o)[0].split(",")]
        table.append((path.split()[1:], names))
    expect(len(table) > 1, "kelvctl --list-commands lists no commands")
    return table


# --- checks ----------------------------------------------------------------------------------

def check_lintian(a):
    # Warnings and notes are printed for the record; errors fail.
    run(["lintian", "--fail-on", "error", "--display-info", the_deb(a.out)])


def check_desktop_entry(a):
    path = os.path.join(a.root, f"usr/share/applications/{a.app_id}.desktop")
    run(["desktop-file-validate", path])
    entry = desktop_entry(path)
    program = entry.get("Exec", "").split(" ")[0]
    expect(os.access(os.path.join(a.root, "usr/bin", program), os.X_OK),
           f"Exec={program} is not a program of the package")
    icon = entry.get("Icon")
    expect(icon == a.app_id, f"Icon={icon} is not the application id {a.app_id}")


def check_metainfo(a):
    run(["appstreamcli", "validate", "--no-net",
         os.path.join(a.root, f"usr/share/metainfo/{a.app_id}.metainfo.xml")])
    meta = metainfo(a)
    expect(meta.findtext("id") == a.app_id, f"<id> is {meta.findtext('id')}, not {a.app_id}")
    launchable = meta.findtext("launchable")
    expect(os.path.isfile(os.path.join(a.root, "usr/share/applications", launchable or "")),
           f"<launchable> {launchable} is not a desktop file of the package")
    # The mouse's USB IDs are bytes 2..5 of the embedded default image, big-endian.
    with open(os.path.join(a.source, "resources/embedded/KELV731xData.bin"), "rb") as f:
        image = f.read(6)
    want = f"usb:v{image[2]:02X}{image[3]:02X}p{image[4]:02X}{image[5]:02X}d*"
    aliases = [m.text for m in meta.iter("modalias")]
    expect(aliases == [want], f"modalias {aliases}, the default image's IDs give {want}")


def check_layout(a):
    want = sorted(expected_files(a))
    have = package_files(a.root)
    missing = sorted(set(want) - set(have))
    extra = sorted(set(have) - set(want))
    expect(not missing and not extra, f"missing: {missing}\nnot in the layout: {extra}")
    # udev applies uaccess in 73-seat-late.rules: the rule must come before it.
    for rule in os.listdir(os.path.join(a.root, "usr/lib/udev/rules.d")):
        expect(rule < "73-seat-late.rules", f"{rule} sorts after 73-seat-late.rules")
    for n in ICON_SIZES:
        path = os.path.join(a.root, f"usr/share/icons/hicolor/{n}x{n}/apps/{a.app_id}.png")
        expect(png_size(path) == (n, n), f"{path} is {png_size(path)}, not {n}x{n}")
    for program in ("kelv731x", "kelvctl"):
        path = os.path.join(a.root, "usr/bin", program)
        expect(os.access(path, os.X_OK), f"{path} is not executable")
        output = run([path, "--help"], env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
        expect("Usage" in output, f"{program} --help printed no usage")
    # The unpacked tool works on its own: a virtual mouse identifies itself.
    run([os.path.join(a.root, "usr/bin/kelvctl"), "--virtual-mouse", "info"])


def check_versions(a):
    deb = the_deb(a.out)
    control = run(["dpkg-deb", "--field", deb, "Version"]).strip()
    expect(control == a.version, f"package version {control}, project version {a.version}")
    releases = [r.get("version") for r in metainfo(a).iter("release")]
    expect(releases[:1] == [a.version], f"metainfo's newest release {releases[:1]}")
    with gzip.open(os.path.join(a.root, "usr/share/doc/kelv731x/changelog.gz"), "rt") as f:
        first = f.readline()
    expect(f"({a.version})" in first, f"changelog starts '{first.strip()}'")
    expect(os.path.basename(deb).startswith(f"kelv731x_{a.version}_"), f"file name {deb}")
    for program in ("kelv731x", "kelvctl"):
        said = run([os.path.join(a.root, "usr/bin", program), "--version"],
                   env=dict(os.environ, QT_QPA_PLATFORM="offscreen")).strip()
        expect(said == f"{program} {a.version}", f"{program} --version says '{said}'")
        title = [line for line in man_text(a, program).splitlines() if line.startswith(".TH")]
        expect(title and f'"{program} {a.version}"' in title[0], f"{program}.1 has {title}")


def check_manpages(a):
    """Every command and option the programs know is on their manual pages."""
    page = man_text(a, "kelvctl")
    missing = []
    for words, options in command_table(a):
        if words and " ".join(words) not in page:
            missing.append(" ".join(words))
        missing += [f"{' '.join(words)} {o}" for o in options if o not in page]
    expect(not missing, f"not on the kelvctl page: {missing}")
    app_help = run([os.path.join(a.root, "usr/bin/kelv731x"), "--help"], quiet=True,
                   env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    page = man_text(a, "kelv731x")
    options = set(re.findall(r"(?<![\w-])--?[a-z][\w-]*", app_help))
    missing = sorted(o for o in options if o not in page)
    expect(not missing, f"not on the kelv731x page: {missing}")
    for program in ("kelvctl", "kelv731x"):
        page = man_text(a, program)
        for section in ("EXIT STATUS", "EXAMPLES", "ENVIRONMENT", "FILES"):
            expect(f".SH \"{section}\"" in page or f".SH {section}" in page,
                   f"{program}.1 has no {section} section")
        check_option_lines(program, page)


# Options for tests, not for users: on each page in a section of their own.
TEST_OPTIONS = {
    "kelvctl": ["--sysfs-root", "--dev-root", "--virtual-vanish-after", "--virtual-refuse",
                "--virtual-garbage", "--virtual-hang-after", "--virtual-timeout-ms"],
    "kelv731x": ["--virtual-vanish-after", "--virtual-refuse", "--virtual-garbage",
                 "--virtual-hang-after", "--virtual-timeout-ms"],
}


def check_option_lines(program, page):
    """Each option's head holds the option alone, its text on the lines after it; the test
    options are in their section and nowhere else among the options."""
    page = re.sub(r"\\[,/]", "", page)
    lines = page.splitlines()
    # help2man makes a line it cannot split a hanging paragraph (.HP).
    heads = [lines[i + 1] for i, line in enumerate(lines[:-1]) if line in (".TP", ".HP")]
    run_on = [h for h in heads if h.startswith("-")
              and not re.fullmatch(r"-[-\w,]+(\[=[^ \]]+\]|=\S+| \S+)?", h)]
    expect(not run_on, f"{program}.1: option heads running into their text: {run_on}")
    test = re.search(r'^\.SS "Test options[^"]*"\n(.*?)^\.(SS|SH|PP|IP)\b', page, re.M | re.S)
    expect(test, f"{program}.1 has no test options section")
    options = page[page.index(".SH OPTIONS"):page.index(test.group(0))]
    for option in TEST_OPTIONS[program]:
        expect(re.search(rf"^{option}\b", test.group(1), re.M),
               f"{program}.1: {option} is not among the test options")
        expect(not re.search(rf"^{option}\b", options, re.M),
               f"{program}.1: {option} is among the user's options")


COMPLETE = r"""
source /usr/share/bash-completion/bash_completion
source "$1"
while IFS= read -r line; do
    COMP_LINE=$line
    COMP_POINT=${#line}
    read -ra COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _kelvctl kelvctl "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    (IFS=$'\t' && printf '%s\n' "${COMPREPLY[*]}")
done
"""


# Values the completion offers: (the line so far, words every one of which is offered).
COMPLETED_VALUES = [
    ("kelvctl set rate ", ["125", "250", "500", "1000"]),
    ("kelvctl set lighting ", ["off", "1", "5"]),
    ("kelvctl set dpi ", ["1", "8"]),
    ("kelvctl set dpi 2 ", ["400", "6000"]),
    ("kelvctl --device 2 set dpi-colour 1 na", ["navy"]),
    ("kelvctl set button ", ["1", "12"]),
    ("kelvctl set button 3 ", [r"Left\ Key", r"Middle\ Key"]),
    ("kelvctl set button 3 mid", [r"Middle\ Key"]),
    ('kelvctl set button 3 "Mid', ["Middle Key"]),
    ("kelvctl macro show ", ["0", "14", "31"]),
    ("kelvctl macro export 1 ", ["@file"]),
    ("kelvctl macro export ", ["0", "@file"]),
    ("kelvctl pointer set ", ["speed", "double-click", "wheel"]),
    ("kelvctl pointer set wheel ", ["1", "10"]),
    ("kelvctl get dpi ", ["1", "8"]),
    ("kelvctl get button ", ["1", "12"]),
    ("kelvctl get ", ["rate", "dpi-colour"]),
    ("kelvctl load ", ["@file"]),
    ("kelvctl --log ", ["@file"]),
    ("kelvctl --device ", ["@file"]),
    ("kelvctl help ", ["dump", "set"]),
]


def check_completion(a):
    """The installed completion offers every command and option of the installed kelvctl, and
    the values of their arguments."""
    queries, wanted = [], []
    for words, options in command_table(a):
        if words:  # the command's name, after its parent's words and its first letter
            queries.append(" ".join(["kelvctl"] + words[:-1] + [words[-1][0]]))
            wanted.append((f"command {' '.join(words)}", words[-1]))
        for option in options:
            if option.startswith("--"):
                queries.append(" ".join(["kelvctl"] + words + ["--"]))
                wanted.append((f"{' '.join(words)} {option}", option))
    # A file name stands for "file names are offered": the folder holds one.
    for line, words in COMPLETED_VALUES:
        for word in words:
            queries.append(line)
            wanted.append((f"{line!r} -> {word}", "completion-file" if word == "@file" else word))
    script = os.path.join(a.root, "usr/share/bash-completion/completions/kelvctl")
    folder = a.out + "-completion"
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    open(os.path.join(folder, "completion-file"), "w").close()
    proc = subprocess.run(["bash", "-c", COMPLETE, "complete", script], input="\n".join(queries)
                          + "\n", stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          cwd=folder)
    replies = proc.stdout.splitlines()
    expect(proc.returncode == 0 and len(replies) == len(queries), f"bash said:\n{proc.stdout}")
    split = [[w for w in reply.split("\t") if w] for reply in replies]
    missing = [what for (what, word), reply in zip(wanted, split)
               if word not in reply and word + "=" not in reply]
    expect(not missing, f"not completed: {missing}")
    twice = [query for query, reply in zip(queries, split) if len(reply) != len(set(reply))]
    expect(not twice, f"offered twice: {sorted(set(twice))}")


def check_install_remove(a):
    """dpkg installs the package into an empty root and removing it leaves nothing behind."""
    root = a.out + "-dpkg-root"
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(os.path.join(root, "var/lib/dpkg/info"))
    os.makedirs(os.path.join(root, "var/lib/dpkg/updates"))
    open(os.path.join(root, "var/lib/dpkg/status"), "w").close()
    # The empty root has none of the libraries, and no shell to run the maintainer scripts in:
    # they run outside it and, seeing DPKG_ROOT, leave this machine's udev alone.
    dpkg = ["dpkg", f"--root={root}", "--log=/dev/null", "--force-script-chrootless",
            "--force-not-root"]
    run(dpkg + ["--force-depends", "--install", the_deb(a.out)])
    installed = package_files(root)
    for path in expected_files(a):
        expect(path in installed, f"dpkg did not install {path}")
    run(dpkg + ["--purge", "kelv731x"])
    left = [p for p in package_files(root) if not p.startswith("var/lib/dpkg/")]
    expect(not left, f"left after removal: {left}")
    left_dirs = [d for d in os.listdir(root) if d != "var"]
    expect(not left_dirs, f"folders left after removal: {left_dirs}")


def check_reproducible(a):
    """A second package, made in a folder holding a stale staging tree, is the same file."""
    again = a.out + "-again"
    shutil.rmtree(again, ignore_errors=True)
    stale = os.path.join(again, "_CPack_Packages/Linux/DEB", f"kelv731x-{a.version}-Linux",
                         "usr/share/stale")
    os.makedirs(os.path.dirname(stale))
    open(stale, "w").close()
    # Without SOURCE_DATE_EPOCH from outside: the timestamps must still be the release's.
    env = {k: v for k, v in os.environ.items() if k != "SOURCE_DATE_EPOCH"}
    run([a.cpack, "--config", os.path.join(a.build, "CPackConfig.cmake"), "-G", "DEB",
         "-B", again], env=env)
    first, second = the_deb(a.out), the_deb(again)
    with open(first, "rb") as f1, open(second, "rb") as f2:
        if f1.read() == f2.read():
            return
    for deb in (first, second):
        run(["dpkg-deb", "--contents", deb])
    raise Failed(f"{first} and {second} differ")


CHECKS = {
    "lintian": check_lintian,
    "desktop_entry": check_desktop_entry,
    "metainfo": check_metainfo,
    "layout": check_layout,
    "versions": check_versions,
    "manpages": check_manpages,
    "completion": check_completion,
    "install_remove": check_install_remove,
    "reproducible": check_reproducible,
}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("check", choices=sorted(CHECKS))
    ap.add_argument("--out", required=True, help="folder build_package.sh made")
    ap.add_argument("--app-id", required=True)
    ap.add_argument("--version", required=True)
    ap.add_argument("--source", required=True, help="source root")
    ap.add_argument("--cpack")
    ap.add_argument("--build", help="build tree")
    a = ap.parse_args()
    a.root = os.path.join(a.out, "root")
    try:
        CHECKS[a.check](a)
    except Failed as e:
        print(f"package {a.check}: {e}")
        return 1
    print(f"package {a.check}: ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
