#!/usr/bin/python3
"""The test SQL Server seen by real clients: pyodbc over unixODBC and FreeTDS, FreeTDS tsql and freebcp,
and unixODBC isql. Each test class starts its own server with a fixture and stops it afterwards.

Usage: clients_test.py SERVER_PROGRAM FIXTURES_FOLDER [unittest options]
"""
import datetime
import decimal
import os
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

import pyodbc

SERVER = FIXTURES = None


class RunningServer:
    """The server program on a free port with one fixture, in a temporary folder."""

    def __init__(self, fixture, *options):
        self.folder = tempfile.TemporaryDirectory(prefix="zandolin-clients-")
        info = os.path.join(self.folder.name, "info")
        self.log = open(os.path.join(self.folder.name, "server.log"), "w+")
        self.process = subprocess.Popen(
            [SERVER, "--info-file", info, "--data-dir", os.path.join(self.folder.name, "data"), *options,
             os.path.join(FIXTURES, fixture)], stdout=self.log, stderr=subprocess.STDOUT)
        while not os.path.exists(info):
            if self.process.poll() is not None:
                self.log.seek(0)
                raise RuntimeError("server did not start: " + self.log.read())
            time.sleep(0.05)
        with open(info) as f:
            port, self.user, self.password, self.database = f.read().split(maxsplit=3)
        self.port = int(port)
        self.database = self.database.strip()

    def connection_string(self, password=None, database=None):
        return (f"DRIVER=FreeTDS;SERVER=127.0.0.1;PORT={self.port};UID={self.user};"
                f"PWD={password or self.password};DATABASE={database or self.database};"
                "TDS_Version=7.4;ClientCharset=UTF-8")

    def connect(self, **kwargs):
        return pyodbc.connect(self.connection_string(**kwargs), autocommit=True)

    def rss_kb(self):
        with open(f"/proc/{self.process.pid}/status") as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
        return 0

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=30)
        self.log.close()
        self.folder.cleanup()


def rows(cursor, sql, *params):
    cursor.execute(sql, *params)
    return [tuple(r) for r in cursor.fetchall()]


def described_rows(cursor, sql):
    """The result's column descriptions (name, type code, sizes, nullability) and its rows."""
    cursor.execute(sql)
    return cursor.description, [tuple(r) for r in cursor.fetchall()]


def error_number(exception):
    """The SQL Server error number FreeTDS puts at the end of its message: '... (208) (SQLExecDirectW)'."""
    text = str(exception)
    for part in reversed(text.replace(")", "(").split("(")):
        if part.strip().isdigit():
            return int(part)
    return None


class SampleShop(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = RunningServer("sample.sql")
        cls.db = cls.server.connect()

    @classmethod
    def tearDownClass(cls):
        cls.db.close()
        cls.server.stop()

    def setUp(self):
        self.cursor = self.db.cursor()

    def test_login_errors_carry_sql_server_numbers(self):
        with self.assertRaises(pyodbc.Error) as wrong:
            self.server.connect(password="wrong")
        self.assertEqual(error_number(wrong.exception), 18456)
        self.assertIn("Login failed for user 'zandolin'.", str(wrong.exception))
        with self.assertRaises(pyodbc.Error) as missing:
            self.server.connect(database="NoSuchDb")
        self.assertEqual(error_number(missing.exception), 18456) # after 4060, which the driver keeps to itself

    def test_catalog_queries_answer_as_sql_server(self):
        schema_query = "select SCHEMA_NAME from INFORMATION_SCHEMA.SCHEMATA where left(schema_name,3)<>'db_'"
        field_types = ("SELECT COLUMN_NAME, DATA_TYPE, NUMERIC_PRECISION, NUMERIC_SCALE, CHARACTER_MAXIMUM_LENGTH "
                       "FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA='{}' and TABLE_NAME ='{}'")
        columns = ("SELECT COLUMN_NAME, DATA_TYPE, COLUMN_DEFAULT, IS_NULLABLE, NUMERIC_PRECISION, NUMERIC_SCALE, "
                   "CHARACTER_MAXIMUM_LENGTH FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_SCHEMA='{}' and "
                   "TABLE_NAME ='{}'")
        indexes = ("select i.is_unique,i.is_primary_key, i.name as IndexName, o.name as TableName,  co.[name] as "
                   "ColumnName from sys.indexes i  join sys.objects o on i.object_id = o.object_id join sys.schemas s "
                   "on s.schema_id = o.schema_id join sys.index_columns ic on ic.object_id = i.object_id  and "
                   "ic.index_id = i.index_id join sys.columns co on co.object_id = i.object_id  and co.column_id = "
                   "ic.column_id where ic.is_included_column = 0 and s.name='{}' and o.name='{}'")
        identity = ("select c.name as column_name from sys.objects o inner join sys.columns c on o.object_id = "
                    "c.object_id join sys.schemas s on s.schema_id = o.schema_id where c.is_identity = 1 and "
                    "s.name='{}' and o.name='{}'")
        identity_columns = ("select c.name as column_name from sys.objects o inner join SYS.IDENTITY_COLUMNS c on "
                            "o.object_id = c.object_id join sys.schemas s on s.schema_id = o.schema_id and "
                            "s.name='{}' and o.name='{}'")
        column_property = ("select COLUMN_NAME from INFORMATION_SCHEMA.COLUMNS where TABLE_SCHEMA = '{}' and "
                           "TABLE_NAME='{}' and COLUMNPROPERTY(object_id(TABLE_NAME), COLUMN_NAME, 'IsIdentity') = 1 ")
        cases = [
            (schema_query, [("dbo",), ("guest",), ("INFORMATION_SCHEMA",), ("sys",), ("Lager",)]),
            (field_types.format("dbo", "Products"), [
                ("ProductId", "int", 10, 0, None), ("Name", "nvarchar", None, None, 100),
                ("Unit Price", "decimal", 10, 2, None), ("Stock", "smallint", 5, 0, None),
                ("Discontinued", "bit", None, None, None), ("Notes", "nvarchar", None, None, -1),
                ("Picture", "varbinary", None, None, -1)]),
            (columns.format("dbo", "Customers"), [
                ("CustomerId", "int", None, "NO", 10, 0, None),
                ("Full Name", "nvarchar", None, "NO", None, None, 100),
                ("Email", "varchar", None, "YES", None, None, 200),
                ("City", "nvarchar", None, "YES", None, None, 60),
                ("Country", "char", "('FR')", "NO", None, None, 2),
                ("Credit", "money", "((0))", "NO", 19, 4, None),
                ("IsActive", "bit", "((1))", "NO", None, None, None),
                ("CreatedAt", "datetime", "(getdate())", "NO", None, None, None)]),
            (columns.format("Lager", "Bestände Übersicht"), [
                ("Artikel", "nvarchar", None, "NO", None, None, 50),
                ("Menge (Stück)", "int", None, "YES", 10, 0, None),
                ("Zuletzt geprüft", "date", None, "YES", None, None, None)]),
            (indexes.format("dbo", "Customers"), [
                (True, True, "PK_Customers", "Customers", "CustomerId"),
                (True, False, "UQ_Customers_Email", "Customers", "Email"),
                (False, False, "IX_Customers_City", "Customers", "City")]),
            (indexes.format("dbo", "Order Lines"), [
                (True, True, "PK_Order Lines", "Order Lines", "OrderId"),
                (True, True, "PK_Order Lines", "Order Lines", "Line No")]),
            (indexes.format("dbo", "Orders")[:-1] + "' and i.is_primary_key = 0", [
                (False, False, "IX_Orders_Customer", "Orders", "CustomerId"),
                (False, False, "IX_Orders_Customer", "Orders", "OrderDate")]),
            (identity.format("dbo", "Products"), [("ProductId",)]),
            (identity_columns.format("dbo", "Products"), [("ProductId",)]),
            (column_property.format("dbo", "Products"), [("ProductId",)]),
            # object_id() of an unqualified name looks in dbo only, as on a real server.
            (column_property.format("Lager", "Bestände Übersicht"), []),
            ("SELECT name AS DATABASENAME FROM master.dbo.sysdatabases",
             [("master",), ("tempdb",), ("model",), ("msdb",), ("ZandolinShop",)]),
            ("select TABLE_NAME, TABLE_TYPE from INFORMATION_SCHEMA.TABLES where TABLE_SCHEMA = 'dbo' and "
             "TABLE_NAME like 'O%' order by TABLE_NAME",
             [("Order Lines", "BASE TABLE"), ("Order Totals", "VIEW"), ("Orders", "BASE TABLE")]),
            ("select d.definition from sys.default_constraints d join sys.columns c on c.object_id = "
             "d.parent_object_id and c.column_id = d.parent_column_id where c.name = 'Status'", [("('new')",)]),
            ("select count(1) from (select * from [dbo].[Customers]) a", [(5,)]),
            ("select top 2 CustomerId from [dbo].[Customers] order by CustomerId desc", [(5,), (4,)]),
            ("declare @n int; set @n = 3; select [Full Name] from dbo.Customers where CustomerId = @n",
             [("O'Brien & Söhne",)]),
        ]
        for sql, expected in cases:
            with self.subTest(sql=sql):
                self.assertEqual(rows(self.cursor, sql), expected)

    def test_view_definitions_are_the_text_as_written(self):
        text = ("CREATE VIEW dbo.[Order Totals] AS\n"
                "SELECT o.OrderId, c.[Full Name] AS Customer, COUNT(*) AS Lines, SUM(l.Quantity) AS Items\n"
                "FROM dbo.Orders o\nJOIN dbo.Customers c ON c.CustomerId = o.CustomerId\n"
                "JOIN dbo.[Order Lines] l ON l.OrderId = o.OrderId\nGROUP BY o.OrderId, c.[Full Name]")
        by_module = ("SELECT definition FROM sys.sql_modules WHERE object_id = "
                     "OBJECT_ID(N'[dbo].[Order Totals]')")
        self.assertEqual(rows(self.cursor, by_module), [(text,)])
        self.assertEqual(rows(self.cursor, "select OBJECT_DEFINITION(OBJECT_ID('dbo.[Order Totals]')), "
                                           "OBJECT_DEFINITION(OBJECT_ID('dbo.Orders'))"), [(text, None)])
        self.assertEqual(rows(self.cursor, "select VIEW_DEFINITION from INFORMATION_SCHEMA.VIEWS "
                                           "where TABLE_NAME = 'Order Totals'"), [(text,)])

    def test_version_and_result_metadata(self):
        version = rows(self.cursor, "select @@version")[0][0]
        self.assertTrue(version.startswith("Microsoft SQL Server 2019 (RTM) - 15.0.2000.5"), version)
        self.cursor.execute("select * from [dbo].[Customers] where 1=0")
        self.assertEqual([d[0] for d in self.cursor.description],
                         ["CustomerId", "Full Name", "Email", "City", "Country", "Credit", "IsActive", "CreatedAt"])
        self.assertEqual(self.cursor.fetchall(), [])
        self.cursor.execute("select getdate(), count(1) as N from dbo.Orders")
        self.assertEqual([(d[0], d[1]) for d in self.cursor.description], [("", datetime.datetime), ("N", int)])
        self.assertEqual(self.cursor.fetchall()[0][1], 3)

    def test_batches_give_several_results_and_switch_databases(self):
        c = self.server.connect().cursor()
        c.execute("set nocount on; select 1 as a; select N'x' as b union all select N'y'; print 'done'")
        self.assertEqual(c.fetchall()[0][0], 1)
        self.assertTrue(c.nextset())
        self.assertEqual([r[0] for r in c.fetchall()], ["x", "y"])
        c.execute("use master")
        self.assertEqual(rows(c, "select db_name()"), [("master",)])
        self.assertEqual(rows(c, "select count(1) from sys.tables"), [(0,)])

    def test_errors_carry_numbers_and_texts(self):
        cases = [
            ("select * from dbo.Nope", 208, "Invalid object name 'dbo.Nope'."),
            ("select Nope from dbo.Customers", 207, "Invalid column name 'Nope'."),
            ("select * fro dbo.Customers", 102, "Incorrect syntax near"),
            ("create table dbo.Customers (a int)", 2714, "There is already an object named 'Customers' in the database."),
            ("drop table dbo.Nope", 3701, "Cannot drop the table 'Nope', because it does not exist or you do not have permission."),
            ("insert into dbo.Products (Name, [Unit Price]) values (N'Café Noir', 1)", 2601,
             "Cannot insert duplicate key row in object 'dbo.Products' with unique index 'UX_Products_Name'."),
            ("insert into dbo.Customers ([Full Name], Email) values (N'X', 'zoe@example.com')", 2627,
             "Violation of UNIQUE KEY constraint 'UQ_Customers_Email'."),
            ("insert into dbo.Orders (CustomerId) values (NULL)", 515,
             "Cannot insert the value NULL into column 'CustomerId', table 'ZandolinShop.dbo.Orders'; column does not allow nulls. INSERT fails."),
            ("insert into dbo.Orders (OrderId, CustomerId) values (9, 1)", 544,
             "Cannot insert explicit value for identity column in table 'Orders' when IDENTITY_INSERT is set to OFF."),
            ("select @undeclared", 137, 'Must declare the scalar variable "@undeclared".'),
            ("exec dbo.NoSuchProcedure", 2812, "Could not find stored procedure 'NoSuchProcedure'."),
            ("raiserror('custom %d', 16, 1, 42)", 50000, "custom 42"),
            ("insert into dbo.Events (EventId, Kind) values (1, 'x')", 4406, "Update or insert of view or function"),
        ]
        for sql, number, text in cases:
            with self.subTest(sql=sql):
                with self.assertRaises(pyodbc.Error) as caught:
                    self.cursor.execute(sql)
                self.assertEqual(error_number(caught.exception), number, str(caught.exception))
                self.assertIn(text, str(caught.exception))

    def test_writes_and_parameterised_statements(self):
        c = self.cursor
        c.execute("if object_id('dbo.Scratch') is not null drop table dbo.Scratch")
        c.execute("create table dbo.Scratch (Id int identity(10,5) primary key, Name nvarchar(40) not null "
                  "default N'abc', Amount decimal(38,10) null, Stamp datetime2(7) null, Day date null, "
                  "Data varbinary(max) null, Created datetime not null default getdate())")
        c.execute("create index IX_Scratch_Name on dbo.Scratch (Name)")
        c.execute("insert into dbo.Scratch (Name, Amount) values (N'Ünïcode', 1.5), (N'second', -2)")
        self.assertEqual(c.rowcount, 2)
        values = ("O'Brien ✓", decimal.Decimal("1234567890123456789012345678.0123456789"),
                  datetime.datetime(2024, 2, 29, 13, 14, 15), datetime.date(1900, 1, 1), b"\x00\xff\x00")
        c.execute("insert into dbo.Scratch (Name, Amount, Stamp, Day, Data) values (?, ?, ?, ?, ?)", *values)
        c.execute("insert into dbo.Scratch (Amount) values (?)", None)
        self.assertEqual(rows(c, "select Id, Name, Amount, Stamp, Day, Data from dbo.Scratch where Id >= ? order by Id", 15), [
            (15, "second", decimal.Decimal("-2.0000000000"), None, None, None),
            (20, *values),
            (25, "abc", None, None, None, None)])
        c.execute("update dbo.Scratch set Amount = Amount * 2 where Id < ?", 20)
        self.assertEqual(c.rowcount, 2)
        c.execute("delete dbo.Scratch where Name = ?", "abc")
        self.assertEqual(c.rowcount, 1)
        c.execute("set identity_insert dbo.Scratch on")
        c.execute("insert into dbo.Scratch (Id, Name) values (1000, N'explicit')")
        c.execute("set identity_insert dbo.Scratch off")
        c.execute("insert into dbo.Scratch (Name) values (N'after')")
        self.assertEqual(rows(c, "select max(Id) from dbo.Scratch"), [(1005,)])
        self.assertEqual(rows(c, "select count(1) from sys.indexes where object_id = object_id('dbo.Scratch')"), [(2,)])
        self.assertEqual(rows(c, "select COLUMN_DEFAULT from INFORMATION_SCHEMA.COLUMNS where TABLE_NAME = 'Scratch' "
                                 "and COLUMN_DEFAULT is not null"), [("(N'abc')",), ("(getdate())",)])
        # A prepared statement runs again with new values.
        for amount in (decimal.Decimal("0.0000000001"), decimal.Decimal("-99.5")):
            self.assertEqual(rows(c, "select ? + 0, count(1) from dbo.Scratch where Amount > ?", 1, amount)[0][1] >= 0, True)
        c.execute("drop table dbo.Scratch")
        self.assertEqual(rows(c, "select object_id('dbo.Scratch')"), [(None,)])

    def test_cancel_stops_a_running_statement(self):
        c = self.cursor
        timer = threading.Timer(0.3, c.cancel)
        timer.start()
        with self.assertRaises(pyodbc.Error) as caught:
            c.execute("waitfor delay '00:00:30'")
        timer.join()
        self.assertIn("cancel", str(caught.exception).lower())
        self.assertEqual(rows(c, "select 1"), [(1,)])

    def test_tsql_runs_queries_and_shows_errors(self):
        script = "select [Full Name] from dbo.Customers where CustomerId = 4\ngo\nselect * from dbo.Nope\ngo\nexit\n"
        out = subprocess.run(["tsql", "-H", "127.0.0.1", "-p", str(self.server.port), "-U", self.server.user,
                              "-P", self.server.password, "-D", self.server.database],
                             input=script, capture_output=True, text=True, env={**os.environ, "TDSVER": "7.4"},
                             timeout=120)
        self.assertIn("山田 太郎", out.stdout)
        self.assertIn("Msg 208", out.stderr + out.stdout)

    def test_isql_runs_a_catalog_query(self):
        out = subprocess.run(["isql", "-k", self.server.connection_string(), "-b", "-d|", "-c"],
                             input="select name from sys.tables order by name\n", capture_output=True, text=True,
                             timeout=120)
        names = [line for line in out.stdout.splitlines() if line and not line.startswith("SQLRowCount")]
        self.assertEqual(names, ["name", "Bestände Übersicht", "Customers", "Events", "Order Lines", "Orders",
                                 "Products", "TypeNumbers", "TypeTexts", "TypeTimes"])


def datetimeoffset(raw):
    """pyodbc leaves SQL_SS_TIMESTAMPOFFSET to the application: the driver's struct of 20 bytes."""
    y, mo, d, h, mi, s, ns, oh, om = struct.unpack("<6hI2h", raw)
    tz = datetime.timezone(datetime.timedelta(hours=oh, minutes=om))
    return datetime.datetime(y, mo, d, h, mi, s, ns // 1000, tz), ns


class EveryType(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = RunningServer("types.sql")
        cls.db = cls.server.connect()
        cls.db.add_output_converter(-155, datetimeoffset)

    @classmethod
    def tearDownClass(cls):
        cls.db.close()
        cls.server.stop()

    def test_values_and_type_codes_are_exact(self):
        D = decimal.Decimal
        dt = datetime.datetime
        cases = [
            ("TypeTinyint", "max", 255, int),
            ("TypeSmallint", "min", -32768, int),
            ("TypeInt", "min", -2147483648, int),
            ("TypeBigint", "beyond double", 9007199254740993, int),
            ("TypeBit", "true", True, bool),
            ("TypeDecimal", "max", D("9999999999999999999999999999.9999999999"), D),
            ("TypeDecimal", "smallest", D("-0.0000000001"), D),
            ("TypeNumeric", "negative", D("-1.5000"), D),
            ("TypeMoney", "min", D("-922337203685477.5808"), D),
            ("TypeSmallmoney", "max", D("214748.3647"), D),
            ("TypeFloat", "max", 1.7976931348623157e308, float),
            ("TypeFloat", "tenth", 0.1, float),
            ("TypeReal", "max", 3.4028234663852886e38, float),
            ("TypeDate", "min", datetime.date(1, 1, 1), datetime.date),
            ("TypeTime0", "max", datetime.time(23, 59, 59), datetime.time),
            ("TypeDatetime", "typical", dt(2024, 2, 29, 13, 14, 15, 997000), dt),
            ("TypeSmalldatetime", "max", dt(2079, 6, 6, 23, 59), dt),
            ("TypeDatetime2", "typical", dt(2024, 2, 29, 13, 14, 15, 123456), dt),
            ("TypeDatetime2p3", "five ms", dt(2019, 3, 4, 5, 6, 7, 5000), dt),
            ("TypeChar", "padded", "abc       ", str),
            ("TypeVarchar", "trailing blanks", "ab  ", str),
            ("TypeVarchar", "empty", "", str),
            ("TypeVarcharMax", "typical", "long text", str),
            ("TypeNchar", "padded", "日本        ", str),
            ("TypeNvarchar", "unicode", "Grüße 日本語 😀", str),
            ("TypeNvarcharMax", "empty", "", str),
            ("TypeText", "typical", "old text", str),
            ("TypeNtext", "unicode", "Ωmega", str),
            ("TypeBinary", "padded", b"\x00\xab\x00\x00", bytearray),
            ("TypeVarbinary", "zero byte", b"\x00", bytearray),
            ("TypeVarbinary", "empty", b"", bytearray),
            ("TypeVarbinaryMax", "typical", b"\x00\x01\x02\x03\x04", bytearray),
            ("TypeImage", "typical", b"\x89PNG", bytearray),
            ("TypeUniqueidentifier", "typical", "6F9619FF-8B86-D011-B42D-00C04FC964FF", str),
            ("TypeXml", "typical", '<order id="1"><item>Crème</item></order>', str),
            ("TypeSqlVariant", "text", "abc", str),
        ]
        cursor = self.db.cursor()
        for table, label, value, code in cases:
            with self.subTest(table=table, label=label):
                cursor.execute(f"select Value from dbo.{table} where Label = ?", label)
                self.assertEqual(cursor.description[0][1], code)
                self.assertEqual(cursor.fetchone()[0], value)
        for table in ("TypeInt", "TypeDecimal", "TypeDatetimeoffset", "TypeNvarchar", "TypeVarbinary", "TypeXml"):
            with self.subTest(table=table, label="null"):
                self.assertEqual(rows(cursor, f"select Value from dbo.{table} where Label = 'null'"), [(None,)])

    def test_datetimeoffset_keeps_its_offset_and_100ns(self):
        cursor = self.db.cursor()
        value, ns = rows(cursor, "select Value from dbo.TypeDatetimeoffset where Label = 'negative offset'")[0][0]
        self.assertEqual(value.isoformat(), "2024-02-29T13:14:15.123456-05:30")
        self.assertEqual(ns, 123456700)

    def test_cancel_stops_a_long_count(self):
        cursor = self.db.cursor()
        timer = threading.Timer(0.3, cursor.cancel)
        timer.start()
        with self.assertRaises(pyodbc.Error) as caught:
            cursor.execute("select count(1) from dbo.Numbers where Label like '%x%'")
            cursor.fetchall()
        timer.join()
        self.assertIn("cancel", str(caught.exception).lower())
        self.assertEqual(rows(cursor, "select count(1) from dbo.TypeInt"), [(5,)])

    def test_cancel_during_a_large_result_leaves_the_connection_usable(self):
        cursor = self.db.cursor()
        cursor.execute("select * from dbo.Numbers")
        self.assertEqual(cursor.fetchone()[0], 1)
        cursor.cancel()
        self.assertEqual(rows(cursor, "select count(1) from dbo.TypeInt"), [(5,)])

    def test_repeated_values_read_the_same_by_column_list_and_through_sqlite(self):
        cursor = self.db.cursor()
        streamed = described_rows(cursor, "select BigBytes, Id, BigText from dbo.LargeValues")
        filtered = described_rows(cursor, "select BigBytes, Id, BigText from dbo.LargeValues where Id > 0")
        self.assertEqual(streamed, filtered)
        self.assertEqual([(len(r[0]), r[1], len(r[2])) for r in streamed[1]], [(10485760, 1, 10485760),
                                                                                (10485760, 2, 10485760)])

    def test_ten_million_rows_stream_with_flat_memory(self):
        before = self.server.rss_kb()
        peak = [before]
        done = threading.Event()

        def sample():
            while not done.wait(0.2):
                peak[0] = max(peak[0], self.server.rss_kb())

        sampler = threading.Thread(target=sample)
        sampler.start()
        with tempfile.TemporaryDirectory() as folder:
            conf = os.path.join(folder, "freetds.conf")
            with open(conf, "w") as f:
                f.write(f"[zt]\n\thost = 127.0.0.1\n\tport = {self.server.port}\n\ttds version = 7.4\n")
            out = subprocess.run(["freebcp", f"{self.server.database}.dbo.Numbers", "out", "/dev/null", "-S", "zt",
                                  "-U", self.server.user, "-P", self.server.password, "-c"],
                                 capture_output=True, text=True, env={**os.environ, "FREETDSCONF": conf})
        done.set()
        sampler.join()
        self.assertIn("10000000 rows copied", out.stdout, out.stdout + out.stderr)
        # The whole result is 550 MB of text; the server may grow by buffers, never by rows.
        self.assertLess(peak[0] - before, 64 * 1024, f"RSS grew from {before} kB to {peak[0]} kB")


class GeneratedBenchRows(unittest.TestCase):
    def test_generated_rows_read_the_same_with_and_without_sqlite(self):
        server = RunningServer("bench.sql")
        try:
            cursor = server.connect().cursor()
            streamed = rows(cursor, "select top 10 * from dbo.Rows100k")
            filtered = rows(cursor, "select * from dbo.Rows100k where Id <= 10")
            self.assertEqual(streamed, filtered)
            self.assertEqual(streamed[1], (2, 9007199200000002, decimal.Decimal("2.0002"), "Kunde Nr. 2 – Zoë",
                                           "order note 2 for the warehouse",
                                           datetime.datetime(2024, 12, 12, 2, 2, 2), False, 0.00225,
                                           "6F9619FF-8B86-D011-B42D-000000000002",
                                           b"\x00\x00\x00\x02\x00\xff\x00\xff"))
            self.assertIsNone(streamed[9][4])
            self.assertEqual(rows(cursor, "select count(1) from dbo.Rows100k where Note is null"), [(10000,)])
            # A list of plain column names is streamed too: the same names, types and values as SQLite
            # gives for it, in the list's order, however the names are written and if one comes twice.
            for columns in ("[Id],[Big],[Amount],[Name],[Note],[Stamp],[Flag],[Ratio],[Guid],[Bytes]",
                            "[bytes], note, ID, Guid, id"):
                streamed = described_rows(cursor, f"select top 10 {columns} from [dbo].[Rows100k]")
                filtered = described_rows(cursor, f"select {columns} from [dbo].[Rows100k] where Id <= 10")
                self.assertEqual(streamed, filtered, columns)
            self.assertEqual([d[0] for d in streamed[0]], ["Bytes", "Note", "Id", "Guid", "Id"])
            self.assertEqual(streamed[1][9], (b"\x00\x00\x00\x10\x00\xff\x00\xff", None, 10,
                                              "6F9619FF-8B86-D011-B42D-000000000010", 10))
            with self.assertRaises(pyodbc.Error) as caught:
                rows(cursor, "select Id, Nope from dbo.Rows100k")
            self.assertEqual(error_number(caught.exception), 207)
        finally:
            server.stop()


FOREIGN_KEYS = """CREATE DATABASE Keys
GO
USE Keys
CREATE LOGIN keeper WITH PASSWORD = 'Keeper-Pass-1', DEFAULT_DATABASE = Keys
GO
CREATE SCHEMA Other
GO
CREATE TABLE dbo.Parent (Id int PRIMARY KEY, Code char(2) NOT NULL, Region int NOT NULL,
    CONSTRAINT [uq code] UNIQUE (Region, Code))
CREATE TABLE dbo.[Child Table] ([Parent Id] int REFERENCES Parent, Code char(2), Region int,
    Manager int CONSTRAINT [fk 'self'] FOREIGN KEY REFERENCES [Child Table] (Id), Id int NOT NULL PRIMARY KEY,
    CONSTRAINT FK_Child_Code FOREIGN KEY (Code, Region) REFERENCES dbo.Parent (Code, Region)
        ON DELETE CASCADE ON UPDATE SET NULL)
CREATE TABLE Other.Outside (Id int PRIMARY KEY, ParentId int)
GO
ALTER TABLE Other.Outside WITH NOCHECK ADD CONSTRAINT [FK Outside] FOREIGN KEY (ParentId) REFERENCES dbo.Parent (Id)
    ON DELETE SET DEFAULT
INSERT INTO dbo.[Child Table] ([Parent Id], Id) VALUES (42, 1)
"""


class ForeignKeys(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory(prefix="zandolin-keys-")
        cls.fixture = os.path.join(cls.folder.name, "keys.sql")
        with open(cls.fixture, "w") as f:
            f.write(FOREIGN_KEYS)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_keys_are_shown_as_sql_server_shows_them(self):
        server = RunningServer(self.fixture, "--lower-case-catalog")
        try:
            cursor = server.connect().cursor()
            keys = rows(cursor, "select fk.name, object_name(fk.parent_object_id), object_name(fk.referenced_object_id), "
                                "fk.delete_referential_action, fk.delete_referential_action_desc, "
                                "fk.update_referential_action_desc, fk.is_disabled, fk.is_system_named, o.type "
                                "from sys.foreign_keys fk join sys.objects o on o.object_id = fk.object_id "
                                "order by fk.is_system_named desc, fk.name")
            self.assertEqual(len(keys), 4)
            self.assertEqual(keys[1:], [
                ("fk 'self'", "Child Table", "Child Table", 0, "NO_ACTION", "NO_ACTION", False, False, "F "),
                ("fk outside", "Outside", "Parent", 3, "SET_DEFAULT", "NO_ACTION", False, False, "F "),
                ("fk_child_code", "Child Table", "Parent", 1, "CASCADE", "SET_NULL", False, False, "F ")])
            generated = keys[0]
            self.assertRegex(generated[0], r"^fk__child tab__parent__[0-9a-f]{16}$")  # lower-case catalog
            self.assertEqual(generated[1:], ("Child Table", "Parent", 0, "NO_ACTION", "NO_ACTION", False, True, "F "))
            columns = rows(cursor, "select fk.name, c.constraint_column_id, pc.name, rc.name "
                                   "from sys.foreign_keys fk join sys.foreign_key_columns c "
                                   "on c.constraint_object_id = fk.object_id join sys.columns pc on pc.object_id = "
                                   "c.parent_object_id and pc.column_id = c.parent_column_id join sys.columns rc on "
                                   "rc.object_id = c.referenced_object_id and rc.column_id = c.referenced_column_id "
                                   "order by fk.is_system_named desc, fk.name, c.constraint_column_id")
            self.assertEqual([c[1:] for c in columns], [(1, "parent id", "id"), (1, "manager", "id"),
                                                        (1, "parentid", "id"), (1, "code", "code"), (2, "region", "region")])
            self.assertEqual(rows(cursor, "select CONSTRAINT_NAME, UNIQUE_CONSTRAINT_NAME, UPDATE_RULE, DELETE_RULE "
                                          "from INFORMATION_SCHEMA.REFERENTIAL_CONSTRAINTS where CONSTRAINT_NAME = "
                                          "'FK_Child_Code'"), [("FK_Child_Code", "uq code", "SET NULL", "CASCADE")])
            # Rows are not checked against the keys.
            self.assertEqual(rows(cursor, "select [Parent Id] from [Child Table]"), [(42,)])
        finally:
            server.stop()

    def test_keys_sql_server_refuses_are_refused(self):
        server = RunningServer(self.fixture)
        try:
            cursor = server.connect().cursor()
            for sql, number in [
                    ("CREATE TABLE A1 (x int REFERENCES Nowhere (Id))", 1767),
                    ("CREATE TABLE A2 (x int, FOREIGN KEY (x) REFERENCES Parent (Nope))", 1770),
                    ("CREATE TABLE A3 (x int, FOREIGN KEY (y) REFERENCES Parent (Id))", 1769),
                    ("CREATE TABLE A4 (x int, FOREIGN KEY (x) REFERENCES Parent (Code))", 1776),
                    ("CREATE TABLE A5 (x int, y int, FOREIGN KEY (x, y) REFERENCES Parent (Id))", 8139),
                    ("CREATE TABLE A6 (Id int PRIMARY KEY, Up int REFERENCES A6 ON DELETE CASCADE)", 1785),
                    ("CREATE TABLE A7 (x int REFERENCES Other.Outside ON DELETE NOTHING)", 102),
                    ("DROP TABLE Parent", 3726)]:
                with self.assertRaises(pyodbc.Error, msg=sql) as caught:
                    cursor.execute(sql)
                self.assertEqual(error_number(caught.exception), number, sql)
            cursor.execute("DROP TABLE Other.Outside")
            self.assertEqual(rows(cursor, "select count(*) from sys.foreign_keys"), [(3,)])
        finally:
            server.stop()


if __name__ == "__main__":
    SERVER, FIXTURES = sys.argv[1], sys.argv[2]
    unittest.main(argv=[sys.argv[0], *sys.argv[3:]], verbosity=2)
