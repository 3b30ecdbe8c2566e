#!/bin/sh
# Prints every entry below a folder with its type and mode, and every file's content hash, in a
# stable order, so that two runs can be compared with diff.
set -eu
cd "$1"
find . -printf '%y %m %p\n' | LC_ALL=C sort
find . -type f -exec sha256sum {} + | LC_ALL=C sort -k2
