# Starts a private PostgreSQL 15 server for the tests in a temporary folder
# and stops it when the calling script ends. Sets `work` (the folder), `port`
# and exports SSTKEZ_TEST_PG (its connection string). Source it from the
# repository's root.
work=$(mktemp -d /tmp/sstkez-pg.XXXXXX)
chmod 755 "$work"
stop_test_server() { scripts/pg.sh stop "$work/data"; rm -rf "$work"; }
trap stop_test_server EXIT
# A free port of our own: try a few in case one is taken.
SSTKEZ_TEST_PG=
for _ in 1 2 3 4 5; do
  port=${SSTKEZ_PG_PORT:-$((20000 + RANDOM % 20000))}
  if SSTKEZ_TEST_PG=$(scripts/pg.sh start "$work/data" "$port"); then break; fi
  SSTKEZ_TEST_PG=
done
[ -n "$SSTKEZ_TEST_PG" ] || { echo "PostgreSQL test server did not start" >&2; exit 1; }
export SSTKEZ_TEST_PG
