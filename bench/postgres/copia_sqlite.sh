#!/usr/bin/env bash
# copia_sqlite.sh FILE URI
#
# Copies the rows of a suite database on the embedded engine (a file made by
# "zdb demo", e.g. a scale database) into a PostgreSQL database that holds the
# suite's schema and routines and no rows, so that both engines answer from
# the same data: the balance sheet benchmark compares them side by side. Every
# table is copied as it is, the histories too, with the triggers switched off
# (the URI's user must be a superuser); the session tables are left out.
# DATE columns (days since 30/12/1899 on the embedded engine) become
# timestamps rounded to the second. The users' rows are copied; the login
# roles of the users are the administrator's business.
set -euo pipefail
file=$1
uri=$2
[ -r "$file" ] || { echo "copia_sqlite.sh: cannot read $file" >&2; exit 1; }

tables=$(sqlite3 "$file" "select name from sqlite_master where type = 'table'
                            and name like 'zelto%\_\_%' escape '\'
                            and name not in ('zelto__clausula_in', 'zelto__zelto_session')
                          order by name")
for t in $tables; do
    pg="${t/__/.}"
    # The PostgreSQL columns of the table, and which hold dates.
    cols=$(psql "$uri" -XAtq -c "select string_agg(column_name || ':' || replace(data_type, ' ', '_'), ' '
                                   order by ordinal_position)
                                  from information_schema.columns
                                 where table_schema || '.' || table_name = '$pg'")
    [ -n "$cols" ] || { echo "copia_sqlite.sh: $pg is not in the PostgreSQL database" >&2; exit 1; }
    select=""
    names=""
    for c in $cols; do
        name=${c%%:*}
        type=${c#*:}
        names+="${names:+,}$name"
        case "$type" in
            timestamp*|date)
                select+="${select:+,}strftime('%Y-%m-%d %H:%M:%S', $name + 2415018.5 + 0.5 / 86400)";;
            *) select+="${select:+,}$name";;
        esac
    done
    sqlite3 -csv "$file" "select $select from $t" |
        psql "$uri" -Xq -v ON_ERROR_STOP=1 \
            -c "set session_replication_role = replica" \
            -c "\\copy $pg ($names) from stdin with (format csv)"
done
psql "$uri" -Xq -c "analyze"
