#!/usr/bin/env bash
# Tells whether Pelorin's demo server listens on 127.0.0.1:PORT (the first
# argument, else PELORIN_DEMO_PORT, else 8461) by asking it /pelorin-demo,
# which only the demo server answers with its name.
#   exit 0: the demo server answers;
#   exit 1: nothing listens on the port;
#   exit 2: another program holds the port (said on stderr); another user's
#           program is not even asked.
set -uo pipefail
port=${1:-${PELORIN_DEMO_PORT:-8461}}
identity=pelorin-demo-server

# A listener of another user that would take a connection to 127.0.0.1:PORT
# (on 127.x.x.x, 0.0.0.0, ::, ::1 or ::ffff:127.x.x.x), from the system's
# socket tables: it gets no byte.
other=$(awk -v port="$(printf '%04X' "$port")" -v me="$(id -u)" '
  FNR > 1 && $4 == "0A" {
    n = split($2, at, ":")
    a = at[1]
    loop = a ~ /^......7F$/ || a == "00000000" || a ~ /^0+$/ ||
           a == "00000000000000000000000001000000" || a ~ /^0000000000000000FFFF0000......7F$/
    if (at[n] == port && loop && $8 != me) found = 1
  }
  END { print found ? 1 : 0 }' /proc/net/tcp /proc/net/tcp6 2>/dev/null)
if [ "$other" = 1 ]; then
  echo "Port $port on 127.0.0.1 is held by another user's program; it was not asked." \
    "Choose another port with PELORIN_DEMO_PORT (and the same port in the [HOSTS] section" \
    "of pelorin.Ini)." >&2
  exit 2
fi

if ! { exec 3<>"/dev/tcp/127.0.0.1/$port"; } 2>/dev/null; then
  exit 1
fi
printf 'GET /pelorin-demo HTTP/1.0\r\nHost: 127.0.0.1:%s\r\nConnection: close\r\n\r\n' \
  "$port" >&3 2>/dev/null
# A program that never answers (or never closes) is given 3 s.
reply=$(timeout 3 head -c 4096 <&3 2>/dev/null | tr -d '\0')
exec 3<&-

status=${reply%%$'\r\n'*}
body=${reply#*$'\r\n\r\n'}
if [[ $status == "HTTP/1."[01]" 200 "* && $body == "$identity" ]]; then
  exit 0
fi
echo "Port $port on 127.0.0.1 is held by another program, not Pelorin's demo server." \
  "Stop that program or choose another port with PELORIN_DEMO_PORT (and the same port in" \
  "the [HOSTS] section of pelorin.Ini)." >&2
exit 2
