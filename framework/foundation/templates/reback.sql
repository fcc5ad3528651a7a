-- The replay tick database: one row per replay series; the series tables
-- are made by the program.
CREATE TABLE TickInfo (
  Instrument TEXT,
  Period INTEGER,
  StartTime TEXT,
  EndTime TEXT,
  nStartTime INTEGER,
  nEndTime INTEGER,
  TableName TEXT
);
