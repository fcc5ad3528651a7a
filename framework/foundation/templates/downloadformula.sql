-- "downloadformula": the strategies a user downloaded from the file server.
-- The leading column fills itself; the terminal writes and reads the other three.
create table downloadLink(id integer primary key, formulaName text, Link text,
  downloadTime integer);
