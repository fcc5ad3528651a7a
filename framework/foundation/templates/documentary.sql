-- "documentary.db": the copy-trading program's database. Its tables come with
-- the copy-trading program; until then the database is empty.
pragma user_version = 1;
