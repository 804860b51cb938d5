#!/usr/bin/env bash
# Test of check-includes.sh: it passes on this tree, and on a copy of the tree it fails on each
# planted include that points up or across, naming the file and the line; an include that
# points down passes.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
check="$here/check-includes.sh"
failures=0

if ! out=$(bash "$check" "$root" 2>&1); then
  echo "FAIL: the tree itself does not pass:"; echo "$out"; failures=$((failures + 1))
fi

copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
for top in platform backend game server tests apps bench; do
  [ -d "$root/$top" ] && cp -r "$root/$top" "$copy/"
done

# file that gets the include | the included path | expected: "pass" or a text of the failure
cases='
platform/runtime/Clock.h|backend/record/BrivoObject.h|platform/runtime in the include order
platform/net/UdpSocket.h|platform/engine/Engine.h|platform/engine is not below platform/net
backend/transport/Transport.h|backend/session/BrivoCommunicator.h|backend/session is not below backend/transport
backend/tables/BrivoTable.h|backend/session/SharedPrefs.h|backend/session is not below backend/tables
backend/record/BrivoObject.h|game/app/EventController.h|game/app is not below backend/record
backend/transport/KcpTransport.cpp|tests/peers/KcpPeer.h|from code that is not a test
backend/record/BrivoObject.h|backend/transport/testing/RecordingTracker.h|from code that is not a test
tests/peers/KcpPeer.h|backend/record/BrivoObject.h|backend/record is not below tests/peers
backend/transport/Transport_test.cpp|backend/api/BrivoApi.h|backend/api is not below backend/transport
apps/brivo_decode.cpp|tests/ClientEvents.h|tests is not below apps
backend/transport/KcpTransport_test.cpp|tests/peers/KcpPeer.h|pass
backend/api/BrivoApi.h|platform/ui/Popup.h|pass
game/app/EventController.h|backend/transport/BrivoClient.h|pass
'
while IFS='|' read -r file include expected; do
  [ -n "$file" ] || continue
  [ -f "$copy/$file" ] || { echo "FAIL: $file is missing from the tree"; failures=$((failures + 1)); continue; }
  cp "$copy/$file" "$copy/$file.orig"
  echo "#include \"$include\"" >>"$copy/$file"
  line=$(wc -l <"$copy/$file")
  rc=0
  out=$(bash "$check" "$copy" 2>&1) || rc=$?
  mv "$copy/$file.orig" "$copy/$file"
  if [ "$expected" = pass ]; then
    [ $rc -eq 0 ] || { echo "FAIL: $file including $include was refused:"; echo "$out"; failures=$((failures + 1)); }
  elif [ $rc -eq 0 ]; then
    echo "FAIL: $file including $include passed"; failures=$((failures + 1))
  elif ! grep -qF "$file:$line: includes" <<<"$out" || ! grep -qF "$expected" <<<"$out"; then
    echo "FAIL: $file including $include: expected \"$file:$line: ... $expected\", got:"; echo "$out"
    failures=$((failures + 1))
  fi
done <<<"$cases"

# A source file in a folder that the order does not know is refused too.
mkdir -p "$copy/platform/unknown" && echo '#pragma once' >"$copy/platform/unknown/Thing.h"
if bash "$check" "$copy" >/dev/null 2>&1; then
  echo "FAIL: a folder outside the order passed"; failures=$((failures + 1))
fi

[ $failures -eq 0 ] && echo "check-includes: all cases passed"
exit $((failures > 0))
