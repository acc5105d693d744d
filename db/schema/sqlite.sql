-- Quendar Salary: the nine tables for the embedded SQLite database (demo and tests),
-- and the two month-end tables (month state and change trail) at the end.
--
-- The tables mirror sqlserver.sql column for column, and the rules below make
-- SQLite behave like SQL Server wherever the program relies on it:
--
-- * Declared types use the SQL Server names (nvarchar(6), money, bit, datetime,
--   date, int, char(1)) so that the data layer sees each column's type.
--   The one exception is payment.id: SQLite makes a 64-bit identity only of a
--   column declared exactly "INTEGER PRIMARY KEY"; AUTOINCREMENT keeps ids
--   increasing and never reuses the id of a deleted line.
-- * Text widths are enforced: the *_values_on_insert/update triggers refuse a
--   longer value with SQL Server's message, naming table and column. Widths
--   count characters (Thai vowel and tone marks are characters of their own,
--   as in an nvarchar column).
-- * money: a column declared "money" has NUMERIC affinity, so SQLite stores the
--   amount as a REAL (an IEEE double, exact to 15 significant digits, which
--   covers every amount a payroll line holds). The *_money_rounding triggers
--   round a stored amount to four decimals as SQL Server's money type does, and
--   text that is not a number is refused instead of being stored as text.
-- * Comparison of text ignores trailing blanks (COLLATE RTRIM), as SQL Server's
--   "=" does: the sign-in query relies on it for musr, and the code columns
--   and joins get it too. Identifiers match without regard to case already.
-- * Known difference: the item-class tests "(P.lcode - 100) < 100" read a
--   non-numeric item code as 0 here (an income item), where SQL Server stops
--   the statement with a conversion error.

CREATE TABLE employees (
  code        nvarchar(6)  COLLATE RTRIM NOT NULL PRIMARY KEY,
  employid    nvarchar(13) COLLATE RTRIM,
  name        nvarchar(50) COLLATE RTRIM,
  salary      money,
  positionid  nvarchar(5)  COLLATE RTRIM,
  banknumber  nvarchar(15) COLLATE RTRIM,
  idcard      nvarchar(13) COLLATE RTRIM,
  dept        nvarchar(5)  COLLATE RTRIM,
  groupdata   nvarchar(5)  COLLATE RTRIM,
  status      nvarchar(5)  COLLATE RTRIM,
  types       nvarchar(5)  COLLATE RTRIM,
  icare       nvarchar(5)  COLLATE RTRIM,
  sortby      nvarchar(10) COLLATE RTRIM,
  sent        char(1)      COLLATE RTRIM,
  password    nvarchar(13) COLLATE RTRIM,
  LastConnect datetime,
  LastIp      nvarchar(20) COLLATE RTRIM
);
CREATE INDEX employees_by_groupdata ON employees (groupdata, code);

CREATE TABLE payment (
  montid     nvarchar(6)  COLLATE RTRIM,
  code       nvarchar(6)  COLLATE RTRIM,
  lcode      nvarchar(3)  COLLATE RTRIM,
  lname      nvarchar(15) COLLATE RTRIM,
  lsname     nvarchar(8)  COLLATE RTRIM,
  money      money,
  id         INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  banknumber nvarchar(15) COLLATE RTRIM,
  inserted   date DEFAULT (date('now', 'localtime')),
  updated    date,
  insertBy   nvarchar(10) COLLATE RTRIM,
  updateBy   nvarchar(10) COLLATE RTRIM,
  sent       char(1)      COLLATE RTRIM
);
CREATE INDEX payment_by_month_person ON payment (montid, code, lcode);
CREATE INDEX payment_by_month_item ON payment (montid, lcode);

CREATE TABLE datalist (
  lcode    nvarchar(3)   COLLATE RTRIM NOT NULL PRIMARY KEY,
  lcase    int,
  lname    nvarchar(250) COLLATE RTRIM,
  lsname   nvarchar(30)  COLLATE RTRIM,
  cstat    bit NOT NULL,
  inserted date DEFAULT (date('now', 'localtime')),
  updated  date,
  insertBy nvarchar(10)  COLLATE RTRIM,
  updateBy nvarchar(10)  COLLATE RTRIM,
  sent     char(1)       COLLATE RTRIM
);

-- No declared key: the sign-in takes the first matching row, and an account
-- row may lack any of its values.
CREATE TABLE musr (
  USRCODE     nvarchar(10)  COLLATE RTRIM,
  USRNAME     nvarchar(100) COLLATE RTRIM,
  USRLOG      nvarchar(30)  COLLATE RTRIM,
  USRPASS     nvarchar(30)  COLLATE RTRIM,
  USRSTS      nvarchar(5)   COLLATE RTRIM,
  groupdata   nvarchar(5)   COLLATE RTRIM,
  LastConnect datetime,
  LastIp      nvarchar(45)  COLLATE RTRIM
);
CREATE INDEX musr_by_login ON musr (USRLOG);

CREATE TABLE mdep (
  DEPCODE nvarchar(5)  COLLATE RTRIM NOT NULL PRIMARY KEY,
  DEPNAME nvarchar(50) COLLATE RTRIM
);

CREATE TABLE SRposition (
  pcode nvarchar(5)   COLLATE RTRIM NOT NULL PRIMARY KEY,
  pname nvarchar(100) COLLATE RTRIM
);

CREATE TABLE SRstatus (
  stcode nvarchar(5)   COLLATE RTRIM NOT NULL PRIMARY KEY,
  stname nvarchar(100) COLLATE RTRIM
);

CREATE TABLE SRtype (
  tcode nvarchar(5) COLLATE RTRIM NOT NULL PRIMARY KEY,
  tname varchar(50) COLLATE RTRIM
);

CREATE TABLE SRgroup (
  gcode nvarchar(5)   COLLATE RTRIM NOT NULL PRIMARY KEY,
  gname nvarchar(100) COLLATE RTRIM
);

-- Widths and money values, checked before every insert and update.

CREATE TRIGGER employees_values_on_insert BEFORE INSERT ON employees
BEGIN
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''employees'', column ''code''')
    WHERE length(NEW.code) > 6;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''employees'', column ''employid''')
    WHERE length(NEW.employid) > 13;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''employees'', column ''name''')
    WHERE length(NEW.name) > 50;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''employees'', column ''positionid''')
    WHERE length(NEW.positionid) > 5;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''employees'', column ''banknumber''')
    WHERE length(NEW.banknumber) > 15;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''employees'', column ''idcard''')
    WHERE length(NEW.idcard) > 13;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''employees'', column ''dept''')
    WHERE length(NEW.dept) > 5;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''employees'', column ''groupdata''')
    WHERE length(NEW.groupdata) > 5;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''employees'', column ''status''')
    WHERE length(NEW.status) > 5;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''employees'', column ''types''')
    WHERE length(NEW.types) > 5;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''employees'', column ''icare''')
    WHERE length(NEW.icare) > 5;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''employees'', column ''sortby''')
    WHERE length(NEW.sortby) > 10;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''employees'', column ''sent''')
    WHERE length(NEW.sent) > 1;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''employees'', column ''password''')
    WHERE length(NEW.password) > 13;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''employees'', column ''LastIp''')
    WHERE length(NEW.LastIp) > 20;
  SELECT RAISE(ABORT, 'Cannot convert a char value to money in table ''employees'', column ''salary''')
    WHERE typeof(NEW.salary) NOT IN ('integer', 'real', 'null');
END;

CREATE TRIGGER employees_values_on_update BEFORE UPDATE ON employees
BEGIN
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''employees'', column ''code''')
    WHERE length(NEW.code) > 6;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''employees'', column ''employid''')
    WHERE length(NEW.employid) > 13;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''employees'', column ''name''')
    WHERE length(NEW.name) > 50;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''employees'', column ''positionid''')
    WHERE length(NEW.positionid) > 5;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''employees'', column ''banknumber''')
    WHERE length(NEW.banknumber) > 15;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''employees'', column ''idcard''')
    WHERE length(NEW.idcard) > 13;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''employees'', column ''dept''')
    WHERE length(NEW.dept) > 5;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''employees'', column ''groupdata''')
    WHERE length(NEW.groupdata) > 5;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''employees'', column ''status''')
    WHERE length(NEW.status) > 5;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''employees'', column ''types''')
    WHERE length(NEW.types) > 5;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''employees'', column ''icare''')
    WHERE length(NEW.icare) > 5;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''employees'', column ''sortby''')
    WHERE length(NEW.sortby) > 10;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''employees'', column ''sent''')
    WHERE length(NEW.sent) > 1;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''employees'', column ''password''')
    WHERE length(NEW.password) > 13;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''employees'', column ''LastIp''')
    WHERE length(NEW.LastIp) > 20;
  SELECT RAISE(ABORT, 'Cannot convert a char value to money in table ''employees'', column ''salary''')
    WHERE typeof(NEW.salary) NOT IN ('integer', 'real', 'null');
END;

CREATE TRIGGER payment_values_on_insert BEFORE INSERT ON payment
BEGIN
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''payment'', column ''montid''')
    WHERE length(NEW.montid) > 6;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''payment'', column ''code''')
    WHERE length(NEW.code) > 6;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''payment'', column ''lcode''')
    WHERE length(NEW.lcode) > 3;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''payment'', column ''lname''')
    WHERE length(NEW.lname) > 15;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''payment'', column ''lsname''')
    WHERE length(NEW.lsname) > 8;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''payment'', column ''banknumber''')
    WHERE length(NEW.banknumber) > 15;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''payment'', column ''insertBy''')
    WHERE length(NEW.insertBy) > 10;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''payment'', column ''updateBy''')
    WHERE length(NEW.updateBy) > 10;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''payment'', column ''sent''')
    WHERE length(NEW.sent) > 1;
  SELECT RAISE(ABORT, 'Cannot convert a char value to money in table ''payment'', column ''money''')
    WHERE typeof(NEW.money) NOT IN ('integer', 'real', 'null');
END;

CREATE TRIGGER payment_values_on_update BEFORE UPDATE ON payment
BEGIN
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''payment'', column ''montid''')
    WHERE length(NEW.montid) > 6;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''payment'', column ''code''')
    WHERE length(NEW.code) > 6;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''payment'', column ''lcode''')
    WHERE length(NEW.lcode) > 3;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''payment'', column ''lname''')
    WHERE length(NEW.lname) > 15;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''payment'', column ''lsname''')
    WHERE length(NEW.lsname) > 8;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''payment'', column ''banknumber''')
    WHERE length(NEW.banknumber) > 15;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''payment'', column ''insertBy''')
    WHERE length(NEW.insertBy) > 10;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''payment'', column ''updateBy''')
    WHERE length(NEW.updateBy) > 10;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''payment'', column ''sent''')
    WHERE length(NEW.sent) > 1;
  SELECT RAISE(ABORT, 'Cannot convert a char value to money in table ''payment'', column ''money''')
    WHERE typeof(NEW.money) NOT IN ('integer', 'real', 'null');
END;

CREATE TRIGGER datalist_values_on_insert BEFORE INSERT ON datalist
BEGIN
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''datalist'', column ''lcode''')
    WHERE length(NEW.lcode) > 3;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''datalist'', column ''lname''')
    WHERE length(NEW.lname) > 250;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''datalist'', column ''lsname''')
    WHERE length(NEW.lsname) > 30;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''datalist'', column ''insertBy''')
    WHERE length(NEW.insertBy) > 10;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''datalist'', column ''updateBy''')
    WHERE length(NEW.updateBy) > 10;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''datalist'', column ''sent''')
    WHERE length(NEW.sent) > 1;
END;

CREATE TRIGGER datalist_values_on_update BEFORE UPDATE ON datalist
BEGIN
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''datalist'', column ''lcode''')
    WHERE length(NEW.lcode) > 3;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''datalist'', column ''lname''')
    WHERE length(NEW.lname) > 250;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''datalist'', column ''lsname''')
    WHERE length(NEW.lsname) > 30;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''datalist'', column ''insertBy''')
    WHERE length(NEW.insertBy) > 10;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''datalist'', column ''updateBy''')
    WHERE length(NEW.updateBy) > 10;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''datalist'', column ''sent''')
    WHERE length(NEW.sent) > 1;
END;

CREATE TRIGGER musr_values_on_insert BEFORE INSERT ON musr
BEGIN
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''musr'', column ''USRCODE''')
    WHERE length(NEW.USRCODE) > 10;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''musr'', column ''USRNAME''')
    WHERE length(NEW.USRNAME) > 100;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''musr'', column ''USRLOG''')
    WHERE length(NEW.USRLOG) > 30;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''musr'', column ''USRPASS''')
    WHERE length(NEW.USRPASS) > 30;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''musr'', column ''USRSTS''')
    WHERE length(NEW.USRSTS) > 5;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''musr'', column ''groupdata''')
    WHERE length(NEW.groupdata) > 5;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''musr'', column ''LastIp''')
    WHERE length(NEW.LastIp) > 45;
END;

CREATE TRIGGER musr_values_on_update BEFORE UPDATE ON musr
BEGIN
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''musr'', column ''USRCODE''')
    WHERE length(NEW.USRCODE) > 10;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''musr'', column ''USRNAME''')
    WHERE length(NEW.USRNAME) > 100;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''musr'', column ''USRLOG''')
    WHERE length(NEW.USRLOG) > 30;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''musr'', column ''USRPASS''')
    WHERE length(NEW.USRPASS) > 30;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''musr'', column ''USRSTS''')
    WHERE length(NEW.USRSTS) > 5;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''musr'', column ''groupdata''')
    WHERE length(NEW.groupdata) > 5;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''musr'', column ''LastIp''')
    WHERE length(NEW.LastIp) > 45;
END;

CREATE TRIGGER mdep_values_on_insert BEFORE INSERT ON mdep
BEGIN
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''mdep'', column ''DEPCODE''')
    WHERE length(NEW.DEPCODE) > 5;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''mdep'', column ''DEPNAME''')
    WHERE length(NEW.DEPNAME) > 50;
END;

CREATE TRIGGER mdep_values_on_update BEFORE UPDATE ON mdep
BEGIN
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''mdep'', column ''DEPCODE''')
    WHERE length(NEW.DEPCODE) > 5;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''mdep'', column ''DEPNAME''')
    WHERE length(NEW.DEPNAME) > 50;
END;

CREATE TRIGGER SRposition_values_on_insert BEFORE INSERT ON SRposition
BEGIN
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''SRposition'', column ''pcode''')
    WHERE length(NEW.pcode) > 5;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''SRposition'', column ''pname''')
    WHERE length(NEW.pname) > 100;
END;

CREATE TRIGGER SRposition_values_on_update BEFORE UPDATE ON SRposition
BEGIN
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''SRposition'', column ''pcode''')
    WHERE length(NEW.pcode) > 5;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''SRposition'', column ''pname''')
    WHERE length(NEW.pname) > 100;
END;

CREATE TRIGGER SRstatus_values_on_insert BEFORE INSERT ON SRstatus
BEGIN
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''SRstatus'', column ''stcode''')
    WHERE length(NEW.stcode) > 5;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''SRstatus'', column ''stname''')
    WHERE length(NEW.stname) > 100;
END;

CREATE TRIGGER SRstatus_values_on_update BEFORE UPDATE ON SRstatus
BEGIN
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''SRstatus'', column ''stcode''')
    WHERE length(NEW.stcode) > 5;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''SRstatus'', column ''stname''')
    WHERE length(NEW.stname) > 100;
END;

CREATE TRIGGER SRtype_values_on_insert BEFORE INSERT ON SRtype
BEGIN
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''SRtype'', column ''tcode''')
    WHERE length(NEW.tcode) > 5;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''SRtype'', column ''tname''')
    WHERE length(NEW.tname) > 50;
END;

CREATE TRIGGER SRtype_values_on_update BEFORE UPDATE ON SRtype
BEGIN
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''SRtype'', column ''tcode''')
    WHERE length(NEW.tcode) > 5;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''SRtype'', column ''tname''')
    WHERE length(NEW.tname) > 50;
END;

CREATE TRIGGER SRgroup_values_on_insert BEFORE INSERT ON SRgroup
BEGIN
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''SRgroup'', column ''gcode''')
    WHERE length(NEW.gcode) > 5;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''SRgroup'', column ''gname''')
    WHERE length(NEW.gname) > 100;
END;

CREATE TRIGGER SRgroup_values_on_update BEFORE UPDATE ON SRgroup
BEGIN
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''SRgroup'', column ''gcode''')
    WHERE length(NEW.gcode) > 5;
  SELECT RAISE(ABORT, 'String or binary data would be truncated in table ''SRgroup'', column ''gname''')
    WHERE length(NEW.gname) > 100;
END;

-- Amounts are kept to four decimals. Recursive triggers are off, so the
-- rounding update does not fire these triggers again.

CREATE TRIGGER employees_money_rounding_on_insert AFTER INSERT ON employees
  WHEN NEW.salary <> round(NEW.salary, 4)
BEGIN
  UPDATE employees SET salary = round(salary, 4) WHERE rowid = NEW.rowid;
END;

CREATE TRIGGER employees_money_rounding_on_update AFTER UPDATE OF salary ON employees
  WHEN NEW.salary <> round(NEW.salary, 4)
BEGIN
  UPDATE employees SET salary = round(salary, 4) WHERE rowid = NEW.rowid;
END;

CREATE TRIGGER payment_money_rounding_on_insert AFTER INSERT ON payment
  WHEN NEW.money <> round(NEW.money, 4)
BEGIN
  UPDATE payment SET money = round(money, 4) WHERE id = NEW.id;
END;

CREATE TRIGGER payment_money_rounding_on_update AFTER UPDATE OF money ON payment
  WHEN NEW.money <> round(NEW.money, 4)
BEGIN
  UPDATE payment SET money = round(money, 4) WHERE id = NEW.id;
END;

-- Month end: whether a data group's month is closed, and the trail of every
-- change to payment lines, persons and month states. SQL Server installations
-- add them with sqlserver_month_end.sql.
CREATE TABLE monthstate (
  groupdata nvarchar(5)   COLLATE RTRIM NOT NULL,
  montid    nvarchar(6)   COLLATE RTRIM NOT NULL,
  closed    bit           NOT NULL,
  changedBy nvarchar(20)  COLLATE RTRIM,
  changedAt datetime,
  reason    nvarchar(200) COLLATE RTRIM,
  PRIMARY KEY (groupdata, montid)
);

CREATE TABLE changetrail (
  id        INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,
  changedAt datetime      NOT NULL,
  login     nvarchar(20)  COLLATE RTRIM,
  address   nvarchar(45)  COLLATE RTRIM,
  tablename nvarchar(20)  COLLATE RTRIM NOT NULL,
  rowkey    nvarchar(40)  COLLATE RTRIM,
  action    nvarchar(10)  COLLATE RTRIM NOT NULL,
  groupdata nvarchar(5)   COLLATE RTRIM,
  montid    nvarchar(6)   COLLATE RTRIM,
  code      nvarchar(6)   COLLATE RTRIM,
  detail    nvarchar(4000) COLLATE RTRIM
);
CREATE INDEX changetrail_by_person_month ON changetrail (code, montid, id);
