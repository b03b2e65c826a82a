-- The tables of the refresh benchmark: a million stored rows of ten columns of mixed types, copied
-- from a generated table when the server starts, twice: dbo.Items with a rowversion, dbo.Tracked with
-- Change Tracking on.
CREATE DATABASE ZandolinRefresh
GO
USE ZandolinRefresh
CREATE LOGIN zandolin WITH PASSWORD = 'Zandolin-Test-1', DEFAULT_DATABASE = ZandolinRefresh
GO
CREATE TABLE dbo.Made (Id int NOT NULL PRIMARY KEY, Big bigint NOT NULL, Amount decimal(18,4) NOT NULL,
    Name nvarchar(50) NOT NULL, Note varchar(200) NULL, Stamp datetime2(7) NOT NULL, Flag bit NOT NULL,
    Ratio float NOT NULL, Guid uniqueidentifier NOT NULL, Bytes varbinary(16) NOT NULL)
CREATE TABLE dbo.Items (Id int NOT NULL PRIMARY KEY, Big bigint NOT NULL, Amount decimal(18,4) NOT NULL,
    Name nvarchar(50) NOT NULL, Note varchar(200) NULL, Stamp datetime2(7) NOT NULL, Flag bit NOT NULL,
    Ratio float NOT NULL, Guid uniqueidentifier NOT NULL, Bytes varbinary(16) NOT NULL, Version rowversion)
CREATE TABLE dbo.Tracked (Id int NOT NULL PRIMARY KEY, Big bigint NOT NULL, Amount decimal(18,4) NOT NULL,
    Name nvarchar(50) NOT NULL, Note varchar(200) NULL, Stamp datetime2(7) NOT NULL, Flag bit NOT NULL,
    Ratio float NOT NULL, Guid uniqueidentifier NOT NULL, Bytes varbinary(16) NOT NULL)
GO
GENERATE 1000000 ROWS INTO dbo.Made (Id = ROW, Big = '90071992{row:08}', Amount = '{row}.{row%10000:04}',
    Name = N'Kunde Nr. {row} – Zoë', Note = 'order note {row} for the warehouse' NULL EVERY 10,
    Stamp = '2024-1{row%3}-1{row%10} {row%24:02}:{row%60:02}:{row%59:02}.{row%10000000:07}',
    Flag = '{row%2}', Ratio = '{row}.25e-3', Guid = '6F9619FF-8B86-D011-B42D-{row%1000000000000:012}',
    Bytes = '0x{row%100000000:08}00ff00ff')
GO
INSERT INTO dbo.Items (Id, Big, Amount, Name, Note, Stamp, Flag, Ratio, Guid, Bytes)
    SELECT Id, Big, Amount, Name, Note, Stamp, Flag, Ratio, Guid, Bytes FROM dbo.Made
GO
INSERT INTO dbo.Tracked (Id, Big, Amount, Name, Note, Stamp, Flag, Ratio, Guid, Bytes)
    SELECT Id, Big, Amount, Name, Note, Stamp, Flag, Ratio, Guid, Bytes FROM dbo.Made
GO
ALTER DATABASE ZandolinRefresh SET CHANGE_TRACKING = ON (CHANGE_RETENTION = 2 DAYS, AUTO_CLEANUP = ON)
GO
ALTER TABLE dbo.Tracked ENABLE CHANGE_TRACKING
GO
