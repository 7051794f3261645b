#!/usr/bin/env python3
"""Runs clang-tidy with the project's .clang-tidy on the program's C++ source
files and the tests' in a build tree (its compile_commands.json) and fails on
any finding. ui/, app/ and tests/ have a .clang-tidy of their own on top.

Generated files (moc, rcc, configured headers) live in the build tree and are
left out. The files run in parallel, one clang-tidy per core. A file found
clean is remembered under a key made of the clang-tidy version, the
.clang-tidy files above it, the file's compile command and the contents of
the file and of every header it includes (the build's own dependency record,
`ninja -t deps`), so that a later run checks again only what changed; a file
with findings is checked every time. The record lives in $TINKVELL_TIDY_CACHE, by default
${XDG_CACHE_HOME:-~/.cache}/tinkvell/clang-tidy.

Usage: check_tidy.py <build dir> [--jobs N] [--no-cache] [--only REGEX]
"""

import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent

# Folders at the top that hold no program code of their own.
NOT_PROGRAM = {"bench", "scripts", "resources", ".ci"}


def program_folders():
    """The program's own folders: those HeaderFilterRegex of the root .clang-tidy
    names (the pure libraries, ui/ and app/), plus the tests (tests/.clang-tidy
    checks only braces there). A top-level folder with C++ sources that the
    regex leaves out is an error, so a new library cannot slip past the checks."""
    config = (ROOT / ".clang-tidy").read_text()
    found = re.search(r"^HeaderFilterRegex:\s*'/\(([^)]*)\)/'", config, re.MULTILINE)
    if not found:
        sys.exit("check_tidy: .clang-tidy has no HeaderFilterRegex of the form '/(a|b|...)/'")
    folders = set(found.group(1).split("|"))
    for folder in sorted(ROOT.iterdir()):
        if (folder.is_dir() and not folder.name.startswith("build") and folder.name != "tests"
                and folder.name not in NOT_PROGRAM | folders
                and (folder / "CMakeLists.txt").exists()):
            sys.exit(f"check_tidy: {folder.name}/ is built but missing from HeaderFilterRegex "
                     "in .clang-tidy")
    return folders | {"tests"}


def tidy_program():
    for name in ("clang-tidy-14", "clang-tidy"):
        found = shutil.which(name)
        if found:
            return found
    sys.exit("check_tidy: clang-tidy is not installed (Debian package clang-tidy)")


def object_of(entry):
    """The object file an entry of compile_commands.json writes, relative to its directory."""
    words = shlex.split(entry["command"]) if "command" in entry else entry["arguments"]
    for i, word in enumerate(words[:-1]):
        if word == "-o":
            return words[i + 1]
    return None


def recorded_deps(build):
    """Object file -> the files it was compiled from, as the last build recorded them."""
    try:
        text = subprocess.run(["ninja", "-C", str(build), "-t", "deps"], check=True,
                              capture_output=True, text=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return {}
    deps, current = {}, None
    for line in text.splitlines():
        if line.startswith("    "):
            if current is not None:
                deps[current].append(line.strip())
        elif line.strip():
            target, _, state = line.partition(":")
            current = target if "(VALID)" in state else None
            if current is not None:
                deps[current] = []
    return deps


class ContentHashes:
    def __init__(self):
        self.known = {}

    def of(self, path):
        if path not in self.known:
            try:
                self.known[path] = hashlib.sha256(path.read_bytes()).hexdigest()
            except OSError:
                self.known[path] = "missing"
        return self.known[path]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", type=Path)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1)
    parser.add_argument("--no-cache", action="store_true")
    parser.add_argument("--only", default="", help="check only files whose path matches this")
    args = parser.parse_args()

    build = args.build.resolve()
    tidy = tidy_program()
    program_code = "(" + "|".join(sorted(program_folders())) + ")/"
    entries = json.loads((build / "compile_commands.json").read_text())
    sources = []
    for entry in entries:
        path = Path(entry["directory"], entry["file"]).resolve()
        if build in path.parents or ROOT not in path.parents:
            continue  # generated, or not the project's
        if any(part.startswith("build") for part in path.relative_to(ROOT).parts[:1]):
            continue  # another build tree inside the project
        relative = str(path.relative_to(ROOT))
        if not re.match(program_code, relative):
            continue  # benchmarks follow Google Benchmark's naming
        if re.search(args.only, relative):
            sources.append((path, entry))
    if not sources:
        sys.exit(f"check_tidy: no project sources in {build}/compile_commands.json")

    version = subprocess.run([tidy, "--version"], check=True, capture_output=True,
                             text=True).stdout
    def config_of(path):
        """The .clang-tidy files that apply to `path`, from the root down."""
        config = b""
        for folder in reversed([path.parent, *path.parent.parents]):
            if folder == ROOT or ROOT in folder.parents:
                file = folder / ".clang-tidy"
                if file.exists():
                    config += file.read_bytes() + b"\0"
        return config

    cache = Path(os.environ.get("TINKVELL_TIDY_CACHE") or
                 Path(os.environ.get("XDG_CACHE_HOME") or Path.home() / ".cache") /
                 "tinkvell" / "clang-tidy")
    deps = {} if args.no_cache else recorded_deps(build)
    hashes = ContentHashes()

    def key_of(path, entry):
        output = object_of(entry)
        files = deps.get(output) if output else None
        if not files:
            return None
        digest = hashlib.sha256()
        digest.update(version.encode())
        digest.update(config_of(path))
        # Paths inside the project count from its root, so a clone elsewhere finds the record.
        command = entry.get("command", " ".join(entry.get("arguments", [])))
        digest.update(command.replace(str(ROOT), "<root>").encode())
        for name in sorted(set(files)):
            file = Path(entry["directory"], name).resolve()
            digest.update(f"{str(file).replace(str(ROOT), '<root>')}\0{hashes.of(file)}\0".encode())
        return digest.hexdigest()

    to_check, clean_before = [], 0
    for path, entry in sources:
        key = key_of(path, entry)
        if key is not None and (cache / key).exists():
            clean_before += 1
        else:
            to_check.append((path, key))

    def check(item):
        path, _ = item
        # The compile commands are GCC's; clang passes over GCC-only warning flags.
        run = subprocess.run([tidy, "-p", str(build), "--quiet",
                              "--extra-arg=-Wno-unknown-warning-option", str(path)],
                             capture_output=True, text=True)
        return item, run.returncode, run.stdout

    started = time.monotonic()
    findings = []  # each finding once, even when several files include its header
    seen = set()
    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        for (path, key), status, output in pool.map(check, to_check):
            blocks = re.split(r"\n(?=\S[^\n]*:\d+:\d+: (?:warning|error): )", output.strip())
            own = [b for b in blocks if re.match(r"\S[^\n]*:\d+:\d+: (?:warning|error): ", b)]
            for block in own:
                if block not in seen:
                    seen.add(block)
                    findings.append(block)
            if status != 0 and not own:
                failed.append(f"{path}: clang-tidy exited with {status}\n{output}")
            if status == 0 and not own and key is not None:
                cache.mkdir(parents=True, exist_ok=True)
                (cache / key).touch()

    seconds = time.monotonic() - started
    print(f"clang-tidy: {len(to_check)} file(s) checked in {seconds:.0f} s, "
          f"{clean_before} unchanged since a clean check")
    for block in findings + failed:
        print(block)
    if findings or failed:
        print(f"clang-tidy: {len(findings)} finding(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
