#!/bin/bash
# Fails when a log written by the suites under $1 (test-logs) holds a secret that the
# suite recorded in its secrets.txt, or an Authorization / Bearer value.
root="$1"
shopt -s nullglob
suites=("$root"/*/secrets.txt)
if [ ${#suites[@]} -eq 0 ]; then
  echo "no suite logs under $root (run the account and analytics tests first)"
  exit 1
fi
status=0
for secrets in "${suites[@]}"; do
  dir=$(dirname "$secrets")
  suite=$(basename "$dir")
  if ! grep -qs "suite $suite started" "$dir"/*.log; then
    echo "FAIL: $suite wrote no log"
    status=1
  fi
  count=0
  while IFS= read -r secret; do
    [ -z "$secret" ] && continue
    count=$((count + 1))
    # Every suite's secrets against every suite's logs; the secret itself is not printed.
    hits=$(grep -rlF --exclude=secrets.txt -- "$secret" "$root")
    if [ -n "$hits" ]; then
      echo "FAIL: secret #$count of $suite appears in: $hits"
      status=1
    fi
  done < "$secrets"
  echo "$suite: $count secrets checked"
done
if grep -rniE --exclude=secrets.txt 'authorization *[:=] *[^ ]|bearer +[A-Za-z0-9._~+/=-]{8,}' "$root"; then
  echo "FAIL: an Authorization or Bearer value appears in a log"
  status=1
fi
exit $status
