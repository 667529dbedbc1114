#!/usr/bin/env python3
"""Checks that a build reads only what scripts/setup.sh installs.

A fresh Debian 12 machine has its base system and what the set-up installs
(its package list, with everything apt brings in for them). A header or a
library that the build reads from any other package works on a developer's
machine that happens to have it and fails on a fresh one. This script
takes the build's include folders, link libraries and compiler from CMake's
file API, and every header the compiler read from Ninja's dependency log,
finds the Debian package of each in dpkg's own lists, and fails when one
lies outside that closure or in no package at all. It reads local files
only: no network, about a second.

    checkpackages.py --build DIR --setup scripts/setup.sh [--without PKG ...]

--without leaves packages out of the set-up's list, to see that the check
notices them.
"""

import argparse
import glob
import json
import os
import re
import subprocess
import sys


def setup_packages(setup):
    out = subprocess.run(["bash", setup, "packages"], check=True, capture_output=True, text=True)
    return [p for p in out.stdout.split() if p]


def installed_packages():
    """name -> fields of every installed package (all architectures merged)."""
    fmt = "${binary:Package}\t${db:Status-Status}\t${Priority}\t${Essential}\t${Provides}\t" \
          "${Depends}\t${Pre-Depends}\t${Recommends}\n"
    out = subprocess.run(["dpkg-query", "-W", "-f", fmt], check=True, capture_output=True,
                         text=True).stdout
    packages = {}
    for line in out.splitlines():
        fields = line.split("\t")
        if len(fields) != 8 or fields[1] != "installed":
            continue
        name = fields[0].split(":")[0]
        entry = packages.setdefault(name, {"priority": fields[2], "essential": fields[3] == "yes",
                                           "provides": [], "depends": []})
        entry["provides"] += [bare(p) for p in fields[4].split(",") if p.strip()]
        for field in fields[5:8]:
            entry["depends"] += [[bare(a) for a in group.split("|")]
                                 for group in field.split(",") if group.strip()]
    return packages


def bare(relation):
    """'libfoo:any (>= 1.2)' -> 'libfoo'."""
    return re.sub(r"\s*\(.*\)", "", relation).strip().split(":")[0]


def closure(roots, packages):
    """What apt installs for roots here: Depends, Pre-Depends and Recommends,
    each group by its first alternative, as apt picks it."""
    providers = {}
    for name, entry in packages.items():
        for virtual in entry["provides"]:
            providers.setdefault(virtual, []).append(name)
    seen = set()
    todo = [r for r in roots if r in packages]
    while todo:
        name = todo.pop()
        if name in seen:
            continue
        seen.add(name)
        for group in packages[name]["depends"]:
            first = group[0]
            if first in packages:
                todo.append(first)
            else:
                todo += providers.get(first, [])
    return seen


def owners_of_paths():
    """path -> packages whose files list names it."""
    owners = {}
    for listing in glob.glob("/var/lib/dpkg/info/*.list"):
        name = os.path.basename(listing)[:-5].split(":")[0]
        with open(listing, encoding="utf-8", errors="surrogateescape") as f:
            for line in f:
                owners.setdefault(line.rstrip("\n"), set()).add(name)
    return owners


def aliases(path):
    """The names a file may be listed under: as given, resolved, and with
    Debian's merged /usr (a package may list /lib/x for /usr/lib/x)."""
    names = [os.path.normpath(path), os.path.realpath(path)]
    for name in list(names):
        for top in ("/usr/lib/", "/usr/bin/", "/usr/sbin/"):
            if name.startswith(top):
                names.append(name[4:])
            elif name.startswith(top[4:]):
                names.append("/usr" + name)
    return names


def reply_files(build):
    """Include folders, link libraries and the compiler from the file API."""
    reply = os.path.join(build, ".cmake", "api", "v1", "reply")
    indices = sorted(glob.glob(os.path.join(reply, "index-*.json")))
    if not indices:
        return ninja_files(build)
    with open(indices[-1]) as f:
        index = json.load(f)
    paths = set()
    for obj in index["objects"]:
        with open(os.path.join(reply, obj["jsonFile"])) as f:
            data = json.load(f)
        if obj["kind"] == "toolchains":
            for toolchain in data["toolchains"]:
                if "path" in toolchain["compiler"]:
                    paths.add(toolchain["compiler"]["path"])
        if obj["kind"] != "codemodel":
            continue
        for config in data["configurations"]:
            for target in config["targets"]:
                with open(os.path.join(reply, target["jsonFile"])) as f:
                    t = json.load(f)
                for group in t.get("compileGroups", []):
                    paths.update(i["path"] for i in group.get("includes", []))
                for fragment in t.get("link", {}).get("commandFragments", []):
                    if fragment["role"] == "libraries":
                        paths.update(libraries_of(fragment["fragment"]))
    return paths


def ninja_files(build):
    """The same from build.ninja, for a tree configured before its file API
    query was there (the query is read when CMake starts)."""
    paths = set()
    with open(os.path.join(build, "build.ninja"), encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line.startswith("INCLUDES = "):
                paths.update(re.findall(r"(?:-I|-isystem\s+)(/\S+)", line))
            elif line.startswith("LINK_LIBRARIES = "):
                paths.update(libraries_of(line[len("LINK_LIBRARIES = "):]))
    return paths


def libraries_of(fragment):
    """Full paths of a link fragment: a path, or -lname looked up where the
    linker would."""
    found = []
    for word in fragment.split():
        if word.startswith("-l"):
            for folder in ("/usr/lib/x86_64-linux-gnu", "/usr/lib", "/lib/x86_64-linux-gnu"):
                for suffix in (".so", ".a"):
                    candidate = os.path.join(folder, "lib" + word[2:] + suffix)
                    if os.path.exists(candidate):
                        found.append(candidate)
                        break
                else:
                    continue
                break
        elif word.startswith("/"):
            found.append(word)
    return found


def ninja_headers(build):
    """Every file that the compiler read, from Ninja's dependency log."""
    if not os.path.exists(os.path.join(build, ".ninja_deps")):
        return set()
    out = subprocess.run(["ninja", "-C", build, "-t", "deps"], check=True, capture_output=True,
                         text=True).stdout
    return {line.strip() for line in out.splitlines() if line.startswith("    ")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--setup", required=True)
    parser.add_argument("--without", action="append", default=[])
    args = parser.parse_args()

    build = os.path.realpath(args.build)
    source = os.path.realpath(os.path.join(os.path.dirname(args.setup), ".."))
    packages = installed_packages()
    wanted = [p for p in setup_packages(args.setup) if p not in args.without]
    base = [n for n, e in packages.items()
            if e["essential"] or e["priority"] in ("required", "important")]
    allowed = closure(wanted + base, packages)
    owners = owners_of_paths()

    outside = {}   # package -> paths
    unowned = []
    for path in sorted(reply_files(build) | ninja_headers(build)):
        if not os.path.isabs(path):
            path = os.path.join(build, path)
        real = os.path.realpath(path)
        # The project's own files and what the build makes.
        if any(real == top or real.startswith(top + "/") for top in (source, build)):
            continue
        names = aliases(path)
        found = set().union(*(owners.get(n, set()) for n in names))
        if not found:
            unowned.append(path)
        elif not found & allowed:
            for package in found:
                outside.setdefault(package, []).append(path)

    if not outside and not unowned:
        print(f"every header and library of {build} comes with {args.setup} "
              f"({len(wanted)} packages and the base system, {len(allowed)} in all)")
        return 0
    if outside:
        print(f"the build reads files of packages not installed by {args.setup}: "
              + " ".join(sorted(outside)))
        for package in sorted(outside):
            files = outside[package]
            print(f"  {package}: " + ", ".join(files[:3]) + (" …" if len(files) > 3 else ""))
    if unowned:
        print("the build reads files of no package (installed by hand?): "
              + ", ".join(unowned[:10]) + (" …" if len(unowned) > 10 else ""))
    return 1


if __name__ == "__main__":
    sys.exit(main())
