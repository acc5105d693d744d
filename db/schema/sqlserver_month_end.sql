-- Quendar Salary: the two month-end tables, for a Microsoft SQL Server
-- installation that already holds the nine tables of sqlserver.sql.
--
-- Run once in the installation's database, for example:
--   sqlcmd -S <server> -d QuendarDB -i sqlserver_month_end.sql
-- Until it has run, closing and re-opening a month, the change history and
-- copying a month's lines say so; everything else works as before, and no
-- change is recorded.
--
-- monthstate: one row per data group and month that was ever closed; closed
-- is 1 while the month is closed. reason holds why it was last re-opened.
-- changetrail: one row per insert, edit or delete of a payment line or a
-- person, and per closing or re-opening of a month, written in the same
-- transaction as the change. detail lists the changed columns as
-- "column: old → new", one per line.

SET ANSI_NULLS ON;
SET QUOTED_IDENTIFIER ON;

CREATE TABLE dbo.monthstate (
  groupdata nvarchar(5)   NOT NULL,
  montid    nvarchar(6)   NOT NULL,
  closed    bit           NOT NULL,
  changedBy nvarchar(20)  NULL,
  changedAt datetime      NULL,
  reason    nvarchar(200) NULL,
  CONSTRAINT PK_monthstate PRIMARY KEY (groupdata, montid)
);

CREATE TABLE dbo.changetrail (
  id        bigint IDENTITY(1, 1) NOT NULL CONSTRAINT PK_changetrail PRIMARY KEY,
  changedAt datetime        NOT NULL,
  login     nvarchar(20)    NULL,
  address   nvarchar(45)    NULL,
  tablename nvarchar(20)    NOT NULL,
  rowkey    nvarchar(40)    NULL,
  action    nvarchar(10)    NOT NULL,
  groupdata nvarchar(5)     NULL,
  montid    nvarchar(6)     NULL,
  code      nvarchar(6)     NULL,
  detail    nvarchar(4000)  NULL
);
CREATE INDEX IX_changetrail_person_month ON dbo.changetrail (code, montid, id);
