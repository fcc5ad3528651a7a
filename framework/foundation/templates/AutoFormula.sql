-- "AutoFormula.db": the strategy generator's database (user/<id>/). Its
-- tables are read by column position: the order of the columns is part of
-- the file.
-- UserSetting: one row, the options a new strategy starts with.
CREATE TABLE UserSetting (openCloseVol INTEGER, addPrice INTEGER, marketPriceType INTEGER,
                          usePreBar INTEGER, tipType INTEGER, nVar INTEGER, nVar1 INTEGER);
INSERT INTO UserSetting VALUES (1, 1, 1, 1, 0, 0, 1);
-- ModalOption: one row a generated strategy, keyed by modalName; the four
-- condition columns hold their map's keys joined by "|", strVar the time
-- filters and strVar1 the stop rules joined by a line feed; passWord only
-- ever in its protected form.
CREATE TABLE ModalOption (id INTEGER PRIMARY KEY AUTOINCREMENT, modalName TEXT, openCloseVol INTEGER,
                          addPrice INTEGER, marketPriceType INTEGER, usePreBar INTEGER, tipType INTEGER,
                          longBuyOption TEXT, longSellOption TEXT, shortBuyOption TEXT, shortSellOption TEXT,
                          passWord TEXT, longSellSameFlag INTEGER, shortSellSameFlag INTEGER, content TEXT,
                          nVar INTEGER, nVar1 INTEGER, dVar REAL DEFAULT 0, dVar1 REAL DEFAULT 0,
                          strVar TEXT, strVar1 TEXT);
-- IndicatorSetting: the parameter values last chosen for an indicator, joined by "|".
CREATE TABLE IndicatorSetting (indicatorName TEXT, varVec TEXT);
-- CommonIndicator: when an indicator was used last (seconds since 1970, UTC).
CREATE TABLE CommonIndicator (id INTEGER PRIMARY KEY AUTOINCREMENT, indicatorName TEXT, userFreq INTEGER);
pragma user_version = 2;
