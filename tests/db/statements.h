/*
 * Holds the program's SQL as lists of lines that data::Query::setSql takes. Named parameters are
 * written as a colon and a name, and paramByName fills them before the query opens. Some
 * statements run alone and some as the detail of a master, where the link field narrows the rows
 * to the master's current row without appearing in the text. Item codes are text, but the income
 * and deduction statements compare lcode - 100 with 100, so the split goes by numeric value: below
 * 200 in one list, above 200 in the other, and exactly 200 in neither.
 */
#pragma once

#include <string>
#include <vector>

// The statements the program runs, line by line as the forms hold them.
namespace db_test::statements {

using Lines = std::vector<std::string>;

// Register: persons of the group with type, department, status and position names.
inline const Lines kUniQuery1 = {"SELECT E.*,T.tname, D.DEPNAME, S.stname  , P.pname",
                                 "FROM  employees AS E",
                                 "LEFT OUTER JOIN SRtype AS T on E.types = T.tcode",
                                 "LEFT OUTER JOIN mdep AS D on E.dept = D.DEPCODE",
                                 "LEFT OUTER JOIN SRstatus AS S on E.status = s.stcode",
                                 "LEFT OUTER JOIN SRposition AS P on E.positionid = P.pcode",
                                 "WHERE E.groupdata =:groupdata",
                                 "ORDER BY E.code"};
// The whole catalogue; the tests use it as the master of kUniQuery9, linked by lcode.
inline const Lines kUniQuery2 = {"select * from datalist"};
// Income lines of the month; linked to the person by code = code.
inline const Lines kUniQuery3 = {
    "select P.*, D.lname AS Dlname, D.lsname As Dlsname from payment AS P",
    "LEFT OUTER JOIN datalist AS D",
    "ON P.lcode = D.lcode",
    "where ((P.lcode - 100) < 100)",
    "AND P.montid = :montid",
    "ORDER BY P.montid,P.lcode"};
// The same lines as kUniQuery3 with the comparison turned, so only items valued above 200.
inline const Lines kUniQuery4 = {
    "select P.*, D.lname AS Dlname, D.lsname As Dlsname from payment AS P",
    "LEFT OUTER JOIN datalist AS D",
    "ON P.lcode = D.lcode",
    "where ((P.lcode - 100) > 100)",
    "AND P.montid = :montid",
    "ORDER BY P.montid,P.lcode"};
inline const Lines kUniQuery5 = {"select * from SRposition"};
inline const Lines kUniQuery6 = {"select * from SRstatus"};
// Catalogue items valued below 200, ordered as text, so "050" comes before "101".
inline const Lines kUniQuery7 = {"select * from datalist AS D", "where ((D.lcode - 100) < 100)",
                                 "order by D.lcode"};
inline const Lines kUniQuery8 = {"select * from datalist AS D", "where ((D.lcode - 100) > 100)",
                                 "order by D.lcode"};
// Lines of one item for the group in the month; linked to the item by lcode = lcode.
inline const Lines kUniQuery9 = {"SELECT P.*,T.tname, E.*, D.DEPNAME", "FROM payment AS P",
                                 "LEFT OUTER JOIN employees AS E",     "ON P.code = E.code",
                                 "LEFT OUTER JOIN SRType AS T",        "ON E.types = T.tcode",
                                 "LEFT OUTER JOIN mdep AS D",          "ON E.dept = D.DEPCODE",
                                 "WHERE E.groupdata =:groupdata",      "AND P.montid = :montid",
                                 "order by P.montid,P.lcode"};
// The same text as kUniQuery5.
inline const Lines kUniQuery11 = {"select * from SRposition"};
inline const Lines kUniQuery12 = {"select * from mdep"};
inline const Lines kUniQuery13 = {"select * from SRgroup"};
// The group's persons in code order, used as the master of kUniQuery3 and kUniQuery4 through the
// code field.
inline const Lines kUniQuery14 = {"SELECT * FROM employees", "WHERE groupdata =:groupdata",
                                  "ORDER BY code"};
// Only the code has its trailing blanks removed in the result; the other columns come back as
// stored.
inline const Lines kSignIn = {
    "select RTRIM(USRCODE) AS usercode, USRNAME as username,USRLOG AS userlogin,",
    "USRPASS AS userpassword, USRSTS AS userstatus,groupdata from musr",
    "where USRLOG =:usrlog and USRPASS =:usrpass"};
// Sets the connection time and address of one account, chosen by its code.
inline const Lines kStamp = {
    "update musr set LastConnect=:LastConnect, LastIp=:LastIp where Usrcode=:Usrcode"};

}  // namespace db_test::statements
