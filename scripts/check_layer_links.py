#!/usr/bin/env python3
"""Checks the layer table of scripts/check_layers.sh against the libraries'
link graph of a configured build tree, and fails naming every pair of layers
where the two disagree.

For every layer with CMake targets of its own, the layers its targets link,
directly or through other targets, must be exactly the layers its row lets it
include: a row that allows more than is linked lets a file include headers of
a library it does not build on, and a link the row does not allow is a
dependency the include check never sees. Tests and benchmarks (rows "all")
and the rows of single files are left out.

The link graph is CMake's own (`cmake --graphviz`, which configures the tree
again); a target belongs to the layer of the folder whose CMakeLists.txt
creates it.

Usage: check_layer_links.py <build dir> [--root <project root>]
"""

import argparse
import re
import subprocess
import sys
import tempfile
from collections import deque
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent


def read_table(script):
    """(layer -> the words of its row, the pure layers) from check_layers.sh."""
    text = script.read_text()
    table = re.search(r"^LAYERS='\n(.*?)^'", text, re.S | re.M)
    pure = re.search(r"^PURE='([^']*)'", text, re.M)
    if not table or not pure:
        sys.exit(f"check_layer_links: no LAYERS or PURE table in {script}")
    rows = {}
    for line in table.group(1).splitlines():
        words = line.split()
        if words:
            rows[words[0]] = [w for w in words[1:] if w != "-"]
    return rows, pure.group(1).split()


def layer_of(path, layers):
    """The longest layer `path` (relative to the root) lies in, or None."""
    best = None
    for layer in layers:
        if (path == layer or path.startswith(layer + "/")) and (
                best is None or len(layer) > len(best)):
            best = layer
    return best


def target_folders(root):
    """Target name -> the folder (relative to the root) whose CMakeLists.txt creates it."""
    listed = subprocess.run(["git", "-C", str(root), "ls-files", "--cached", "--others",
                             "--exclude-standard", "CMakeLists.txt", "*/CMakeLists.txt"],
                            check=True, capture_output=True, text=True).stdout.split()
    creates = re.compile(r"\badd_(?:library|executable)\(\s*([A-Za-z0-9_.+-]+)")
    folders = {}
    for name in listed:
        folder = str(Path(name).parent)
        for target in creates.findall((root / name).read_text()):
            folders[target] = "" if folder == "." else folder
    return folders


def link_graph(build):
    """Target name -> the names of the targets it links directly."""
    with tempfile.TemporaryDirectory() as scratch:
        dot = Path(scratch) / "links.dot"
        run = subprocess.run(["cmake", f"--graphviz={dot}", str(build)],
                             capture_output=True, text=True)
        if run.returncode != 0 or not dot.exists():
            sys.stderr.write(run.stdout + run.stderr)
            sys.exit(f"check_layer_links: cannot configure {build} for its link graph")
        text = dot.read_text()
    names = dict(re.findall(r'^\s*"(node\d+)" \[ label = "([^"]*)"', text, re.M))
    links = {name: set() for name in names.values()}
    for source, target in re.findall(r'^\s*"(node\d+)" -> "(node\d+)"', text, re.M):
        links[names[source]].add(names[target])
    return links


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build", type=Path)
    parser.add_argument("--root", type=Path, default=ROOT)
    args = parser.parse_args()
    root = args.root.resolve()

    rows, pure = read_table(root / "scripts" / "check_layers.sh")
    folders = target_folders(root)
    links = link_graph(args.build.resolve())

    layer_targets = {}
    target_layer = {}
    for target, folder in folders.items():
        if target not in links:
            continue  # not configured in this tree (an option is off)
        layer = layer_of(folder, rows)
        if layer is not None:
            target_layer[target] = layer
            layer_targets.setdefault(layer, []).append(target)

    def is_file(layer):
        return "." in layer.rsplit("/", 1)[-1]

    faults = []
    for layer in sorted(layer_targets):
        row = rows[layer]
        if "all" in row:
            continue
        allowed = set()
        for word in row:
            if word == "pure":
                allowed.update(pure)
            elif not is_file(word):
                allowed.add(word)
        allowed.discard(layer)

        # Every layer the layer's targets reach, with the chain of links that reaches it.
        chain = {t: [t] for t in layer_targets[layer]}
        queue = deque(layer_targets[layer])
        while queue:
            current = queue.popleft()
            for linked in sorted(links.get(current, ())):
                if linked not in chain:
                    chain[linked] = chain[current] + [linked]
                    queue.append(linked)
        reached = {}
        for target, path in chain.items():
            other = target_layer.get(target)
            if other is not None and other != layer and other not in reached:
                reached[other] = path

        for other in sorted(set(reached) - allowed):
            faults.append(f"{layer} -> {other}: linked ({' -> '.join(reached[other])}), "
                          f"but the table does not let {layer} include {other}")
        for other in sorted(allowed - set(reached)):
            if other in layer_targets:
                what = f"no target of {layer} links {', '.join(sorted(layer_targets[other]))}"
            else:
                what = f"{other} has no target in this build"
            faults.append(f"{layer} -> {other}: the table lets {layer} include {other}, "
                          f"but {what}")

    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} pair(s) of layers where the table (scripts/check_layers.sh) "
              "and the link graph (CMakeLists.txt) disagree")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
