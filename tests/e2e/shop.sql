-- A small shop for the end-to-end runs of the program: two similar yearly sales tables, customers
-- with an identity key and NULLs, in the schema dbo; one table in a second schema.
CREATE DATABASE Shop
GO
USE Shop
CREATE LOGIN reader WITH PASSWORD = 'Reader-Pass-1', DEFAULT_DATABASE = Shop
GO
CREATE TABLE dbo.Customers (
    CustomerId int IDENTITY(1,1) NOT NULL PRIMARY KEY,
    Name nvarchar(50) NOT NULL,
    City nvarchar(40) NULL
)
INSERT INTO dbo.Customers (Name, City) VALUES (N'Zoë', N'Genève'), (N'O''Brien', NULL), (N'山田', N'東京')
CREATE TABLE dbo.Sales2023 (SaleId int NOT NULL PRIMARY KEY, Item nvarchar(40) NULL, Amount decimal(10,2) NULL)
INSERT INTO dbo.Sales2023 VALUES (1, N'Crème', 4.50), (2, NULL, NULL)
CREATE TABLE dbo.Sales2024 (SaleId int NOT NULL PRIMARY KEY, Item nvarchar(40) NULL, Amount decimal(10,2) NULL)
INSERT INTO dbo.Sales2024 VALUES (3, N'Tarte', 18.00), (4, N'Café', 2.10), (5, N'Pain', 1.00)
GO
CREATE SCHEMA Archive
GO
CREATE TABLE Archive.[Old Orders] (OrderId int NOT NULL PRIMARY KEY, Note nvarchar(40) NULL)
INSERT INTO Archive.[Old Orders] VALUES (1, N'first'), (2, N'second')
GO
