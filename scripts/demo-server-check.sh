#!/usr/bin/env bash
# Tells whether Pelorin's demo server listens on 127.0.0.1:PORT (the first
# argument, else PELORIN_DEMO_PORT, else 8461) by asking it /pelorin-demo,
# which only the demo server answers with its name.
#   exit 0: the demo server answers;
#   exit 1: nothing listens on the port;
#   exit 2: another program holds the port (said on stderr).
set -uo pipefail
port=${1:-${PELORIN_DEMO_PORT:-8461}}
identity=pelorin-demo-server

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
