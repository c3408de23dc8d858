#!/usr/bin/env bash
# scripts/phonedb on message and call-log databases that sqlite3 writes with rows deleted (secure
# deletion off): every row, live and deleted, one line each, and the file left as it was.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
command -v sqlite3 >/dev/null || { echo "skipped: sqlite3 is missing (scripts/setup installs it)" >&2; exit 77; }
phonedb="$DRAVOLIN_SOURCE/scripts/phonedb"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export TZ=UTC

sqlite3 "$work/mmssms.db" >/dev/null <<'SQL'
PRAGMA secure_delete=OFF;
CREATE TABLE sms (_id INTEGER PRIMARY KEY, thread_id INTEGER, address TEXT, date INTEGER, type INTEGER, body TEXT);
INSERT INTO sms VALUES (1, 1, '10086', 1700000000000, 1, 'balance 12.50');
INSERT INTO sms VALUES (2, 1, '10010', 1700000100000, 2, 'a line	with a tab');
INSERT INTO sms VALUES (3, 1, '95588', 1700000200000, 1, 'code 1234');
INSERT INTO sms VALUES (4, 1, '13800000000', 1700000300000, 3, 'draft');
DELETE FROM sms WHERE _id = 2;
SQL
before="$(sha256sum "$work/mmssms.db")"
out="$("$phonedb" sms "$work/mmssms.db")"
echo "$out"
expected='#state	#	type	address	date	body
deleted	1	sent	10010	2023-11-14 22:15:00	a line\twith a tab
live	2	inbox	10086	2023-11-14 22:13:20	balance 12.50
live	3	inbox	95588	2023-11-14 22:16:40	code 1234
live	4	draft	13800000000	2023-11-14 22:18:20	draft
rows 4, deleted 1'
[ "$out" = "$expected" ] || fail "phonedb sms printed something else"
[ "$(sha256sum "$work/mmssms.db")" = "$before" ] || fail "phonedb changed the database"

sqlite3 "$work/contacts2.db" >/dev/null <<'SQL'
PRAGMA secure_delete=OFF;
CREATE TABLE calls (_id INTEGER PRIMARY KEY AUTOINCREMENT, number TEXT, date INTEGER, duration INTEGER, type INTEGER, name TEXT);
INSERT INTO calls (number, date, duration, type, name) VALUES ('13800000001', 1700000000000, 75, 1, 'Alice');
INSERT INTO calls (number, date, duration, type, name) VALUES ('13800000002', 1700000100000, 59, 3, 'Bob');
INSERT INTO calls (number, date, duration, type, name) VALUES ('13800000003', 1700000200000, 5, 4, 'Voicemail');
DELETE FROM calls WHERE _id IN (2, 3);
SQL
out="$("$phonedb" calls "$work/contacts2.db")"
echo "$out"
# The freed voicemail (type 4) is no call and stays out.
expected='#state	#	type	number	name	date	duration
deleted	1	missed	13800000002	Bob	2023-11-14 22:15:00	59s
live	2	incoming	13800000001	Alice	2023-11-14 22:13:20	1m15s
rows 2, deleted 1'
[ "$out" = "$expected" ] || fail "phonedb calls printed something else"

# A copy cut to half its size: the rows of the pages that are there, after a line that says so.
{
  echo "PRAGMA page_size=1024;"
  echo "CREATE TABLE sms (_id INTEGER PRIMARY KEY, thread_id INTEGER, address TEXT, date INTEGER, type INTEGER, body TEXT);"
  for i in $(seq 100 179); do
    echo "INSERT INTO sms VALUES ($i, 1, '13900000$i', 17000000${i}000, 1, 'message $i with a body of some length to fill the pages');"
  done
} | sqlite3 "$work/long.db"
head -c $(( $(stat -c %s "$work/long.db") / 2 )) "$work/long.db" >"$work/half.db"
out="$("$phonedb" sms "$work/half.db")" || fail "phonedb refused the copy cut short"
echo "$out" | head -3
pages=$(( $(stat -c %s "$work/long.db") / 1024 ))
[ "$(echo "$out" | head -1)" = "#incomplete copy: $((pages / 2)) of $pages pages, the rows of the pages that are there" ] ||
  fail "phonedb did not say that the copy is incomplete"
listed=$(echo "$out" | grep -c '^live	')
[ "$listed" -gt 10 ] && [ "$listed" -lt 80 ] || fail "phonedb listed $listed rows of the half copy"

if "$phonedb" contacts "$work/mmssms.db" 2>"$work/err"; then fail "a database without the table was read"; fi
grep -q 'cannot scan the table "data"' "$work/err" || fail "no reason given for the missing table"
echo "phonedb: ok"
