#!/usr/bin/python3
"""Copies one SQL Server table into a new SQLite file the way a user would script it by hand:
pyodbc for the source, the sqlite3 module for the target, executemany in batches of 1000 rows
and a commit after every batch. Prints "rows N" when done.

    peer_pyodbc.py --port P --user U --password PW --database DB --table Rows1M --out new.db
"""
import argparse
import decimal
import sqlite3
import sys

import pyodbc

BATCH = 1000

# The Python type of a result column (cursor.description) to a SQLite column type.
SQLITE_TYPES = {int: "INTEGER", bool: "INTEGER", float: "REAL", decimal.Decimal: "NUMERIC",
                bytes: "BLOB", bytearray: "BLOB"}


def main():
    parser = argparse.ArgumentParser()
    for name in ("--port", "--user", "--password", "--database", "--table", "--out"):
        parser.add_argument(name, required=True)
    parser.add_argument("--schema", default="dbo")
    args = parser.parse_args()

    source = pyodbc.connect(
        f"DRIVER=FreeTDS;SERVER=127.0.0.1;PORT={args.port};DATABASE={args.database};"
        f"UID={args.user};PWD={args.password};TDS_Version=7.4;ClientCharset=UTF-8")
    cursor = source.cursor()
    cursor.execute(f"SELECT * FROM [{args.schema}].[{args.table}]")
    columns = [(d[0], SQLITE_TYPES.get(d[1], "TEXT")) for d in cursor.description]

    sqlite3.register_adapter(decimal.Decimal, str)  # sqlite3 cannot bind a Decimal itself
    target = sqlite3.connect(args.out)
    target.execute(f'CREATE TABLE "{args.table}" (' +
                   ", ".join(f'"{name}" {kind}' for name, kind in columns) + ")")
    insert = f'INSERT INTO "{args.table}" VALUES (' + ", ".join("?" * len(columns)) + ")"

    rows = 0
    while True:
        batch = cursor.fetchmany(BATCH)
        if not batch:
            break
        target.executemany(insert, batch)
        target.commit()
        rows += len(batch)
    target.close()
    source.close()
    print(f"rows {rows}")


if __name__ == "__main__":
    sys.exit(main())
