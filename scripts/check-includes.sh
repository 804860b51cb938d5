#!/usr/bin/env bash
# Checks the include direction: every quoted include of a source file points into its own folder
# or into a folder below it in the order written out here, never up or across. A failure names
# the file and the line.
#
# Usage: bash scripts/check-includes.sh [source root]   (default: this repository)
#
# Each line of the order names a folder and the folders directly below it; a folder may include
# everything that lies below those too. "platform/*" and "game/*" stand for every folder there;
# the game's folders form one layer. Test code (Name_test.cpp, *TestSupport.h and the headers in
# a testing/ folder) may also include the test peers in tests/peers; no other code may, and only
# test code includes test code of another file.
set -euo pipefail
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$root"

order='
platform/runtime:
platform/engine:    platform/runtime
platform/net:       platform/runtime
platform/kcp:       platform/runtime
platform/host:      platform/engine platform/net
platform/ui:        platform/engine
platform/sdk:       platform/engine
server:             platform/*
tests/peers:        server
backend/record:     platform/*
backend/transport:  backend/record
backend/tables:     backend/transport
backend/session:    backend/transport
backend/api:        backend/tables backend/session
game/*:             backend/api
apps:               game/* tests/peers
tests:              apps
bench:              apps
'

tops=()
for top in platform backend game server tests apps bench; do
  [ -d "$top" ] && tops+=("$top")
done
[ ${#tops[@]} -gt 0 ] || { echo "check-includes: no source folders under $root" >&2; exit 1; }

find "${tops[@]}" -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) | LC_ALL=C sort |
awk -v order="$order" '
function layer(path,   n, p) {
  n = split(path, p, "/")
  if (p[1] == "platform" || p[1] == "backend") return n >= 3 ? p[1] "/" p[2] : ""
  if (p[1] == "game") return n >= 3 ? "game/*" : ""
  if (p[1] == "tests") return (n >= 3 && p[2] == "peers") ? "tests/peers" : "tests"
  if (p[1] == "server" || p[1] == "apps" || p[1] == "bench") return p[1]
  return ""
}
function shown(l, path,   p) {
  if (l != "game/*") return l
  split(path, p, "/")
  return p[1] "/" p[2]
}
function isTestCode(path) { return path ~ /_test\.cpp$/ || path ~ /TestSupport\.h$/ || path ~ /(^|\/)testing\// }
function fail(file, line, text) { print file ":" line ": " text; ++failures }
BEGIN {
  nl = split(order, lines, "\n")
  for (i = 1; i <= nl; ++i) {
    if (lines[i] !~ /:/) continue
    name = lines[i]; sub(/:.*/, "", name)
    known[name] = 1
    rest[name] = lines[i]; sub(/^[^:]*:/, "", rest[name])
  }
  for (a in known) {
    below[a, a] = 1
    nd = split(rest[a], deps, " ")
    for (j = 1; j <= nd; ++j) {
      if (deps[j] ~ /\/\*$/ && deps[j] != "game/*") {
        prefix = substr(deps[j], 1, length(deps[j]) - 1)
        for (b in known) if (index(b, prefix) == 1) below[a, b] = 1
      } else if (deps[j] in known) {
        below[a, deps[j]] = 1
      } else {
        print "check-includes: the order names an unknown folder " deps[j] > "/dev/stderr"; exit 2
      }
    }
  }
  do {  # everything below a folder below is below too
    changed = 0
    for (a in known) for (b in known) if ((a, b) in below) for (c in known)
      if ((b, c) in below && !((a, c) in below)) { below[a, c] = 1; changed = 1 }
  } while (changed)
}
{
  file = $0
  from = layer(file)
  test = isTestCode(file) || from == "tests" || from == "tests/peers"
  if (!(from in known)) { fail(file, 1, "lies in a folder that has no place in the include order (scripts/check-includes.sh)"); next }
  line = 0
  while ((getline text < file) > 0) {
    ++line
    if (text !~ /^[ \t]*#[ \t]*include[ \t]*"/) continue
    target = text
    sub(/^[^"]*"/, "", target); sub(/".*$/, "", target)
    split(target, parts, "/")
    if (parts[1] !~ /^(platform|backend|game|server|tests|apps|bench)$/) continue  # a system or library header
    to = layer(target)
    if (!(to in known)) { fail(file, line, "includes " target ", which lies in no folder of the include order"); continue }
    if (!test && (isTestCode(target) || to == "tests/peers")) {
      fail(file, line, "includes the test code " target " from code that is not a test"); continue
    }
    if ((from, to) in below) continue
    if (isTestCode(file) && ("tests/peers", to) in below) continue
    if (to == from) continue
    fail(file, line, "includes " target ": " shown(to, target) " is not below " shown(from, file) " in the include order")
  }
  close(file)
}
END {
  if (failures) { print "check-includes: " failures " include(s) against the order" > "/dev/stderr"; exit 1 }
}'
