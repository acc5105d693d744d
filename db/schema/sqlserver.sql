-- Quendar Salary: the nine tables, for a Microsoft SQL Server installation.
--
-- Run once in an empty database (by default QuendarDB), for example:
--   sqlcmd -S <server> -d QuendarDB -i sqlserver.sql
-- The program creates no tables and changes no table definitions.
--
-- Text columns are nvarchar (Unicode) so Thai names keep their characters in
-- any database collation; SRtype.tname stays varchar as the installations have
-- it, so it needs a Thai collation (for example Thai_CI_AS) to hold Thai text.
-- Comparison with "=" ignores trailing blanks, which the sign-in relies on.
-- The database's collation must be case-insensitive (for example Thai_CI_AS):
-- the statements spell some names with different case (SRtype and SRType,
-- USRCODE and Usrcode).

SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;

CREATE TABLE dbo.employees (
  code        nvarchar(6)  NOT NULL CONSTRAINT PK_employees PRIMARY KEY,
  employid    nvarchar(13) NULL,
  name        nvarchar(50) NULL,
  salary      money        NULL,
  positionid  nvarchar(5)  NULL,
  banknumber  nvarchar(15) NULL,
  idcard      nvarchar(13) NULL,
  dept        nvarchar(5)  NULL,
  groupdata   nvarchar(5)  NULL,
  status      nvarchar(5)  NULL,
  types       nvarchar(5)  NULL,
  icare       nvarchar(5)  NULL,
  sortby      nvarchar(10) NULL,
  sent        char(1)      NULL,
  password    nvarchar(13) NULL,
  LastConnect datetime     NULL,
  LastIp      nvarchar(20) NULL
);
CREATE INDEX IX_employees_groupdata ON dbo.employees (groupdata, code);

CREATE TABLE dbo.payment (
  montid     nvarchar(6)  NULL,
  code       nvarchar(6)  NULL,
  lcode      nvarchar(3)  NULL,
  lname      nvarchar(15) NULL,
  lsname     nvarchar(8)  NULL,
  money      money        NULL,
  id         bigint IDENTITY(1, 1) NOT NULL CONSTRAINT PK_payment PRIMARY KEY,
  banknumber nvarchar(15) NULL,
  inserted   date         NULL CONSTRAINT DF_payment_inserted DEFAULT (CONVERT(date, GETDATE())),
  updated    date         NULL,
  insertBy   nvarchar(10) NULL,
  updateBy   nvarchar(10) NULL,
  sent       char(1)      NULL
);
CREATE INDEX IX_payment_month_person ON dbo.payment (montid, code, lcode);
CREATE INDEX IX_payment_month_item ON dbo.payment (montid, lcode);

CREATE TABLE dbo.datalist (
  lcode    nvarchar(3)   NOT NULL CONSTRAINT PK_datalist PRIMARY KEY,
  lcase    int           NULL,
  lname    nvarchar(250) NULL,
  lsname   nvarchar(30)  NULL,
  cstat    bit           NOT NULL,
  inserted date          NULL CONSTRAINT DF_datalist_inserted DEFAULT (CONVERT(date, GETDATE())),
  updated  date          NULL,
  insertBy nvarchar(10)  NULL,
  updateBy nvarchar(10)  NULL,
  sent     char(1)       NULL
);

-- No declared key: the sign-in takes the first matching row, and an account
-- row may lack any of its values.
CREATE TABLE dbo.musr (
  USRCODE     nvarchar(10)  NULL,
  USRNAME     nvarchar(100) NULL,
  USRLOG      nvarchar(30)  NULL,
  USRPASS     nvarchar(30)  NULL,
  USRSTS      nvarchar(5)   NULL,
  groupdata   nvarchar(5)   NULL,
  LastConnect datetime      NULL,
  LastIp      nvarchar(45)  NULL
);
CREATE INDEX IX_musr_login ON dbo.musr (USRLOG);

CREATE TABLE dbo.mdep (
  DEPCODE nvarchar(5)  NOT NULL CONSTRAINT PK_mdep PRIMARY KEY,
  DEPNAME nvarchar(50) NULL
);

CREATE TABLE dbo.SRposition (
  pcode nvarchar(5)   NOT NULL CONSTRAINT PK_SRposition PRIMARY KEY,
  pname nvarchar(100) NULL
);

CREATE TABLE dbo.SRstatus (
  stcode nvarchar(5)   NOT NULL CONSTRAINT PK_SRstatus PRIMARY KEY,
  stname nvarchar(100) NULL
);

CREATE TABLE dbo.SRtype (
  tcode nvarchar(5) NOT NULL CONSTRAINT PK_SRtype PRIMARY KEY,
  tname varchar(50) NULL
);

CREATE TABLE dbo.SRgroup (
  gcode nvarchar(5)   NOT NULL CONSTRAINT PK_SRgroup PRIMARY KEY,
  gname nvarchar(100) NULL
);
