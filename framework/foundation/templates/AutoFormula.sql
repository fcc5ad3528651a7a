-- "AutoFormula.db": the strategy generator's database. Its tables come with
-- the strategy generator; until then the database is empty.
pragma user_version = 1;
