-- "evaluationdb.db": the user's strategy evaluation records. Its tables come
-- with the evaluation program; until then the database is empty.
pragma user_version = 1;
