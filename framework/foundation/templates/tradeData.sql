-- The user's trade database: the current trade id of each trading
-- environment, the product codes of a trade id, the strategy models with
-- their settings and positions, and the trade, order and option lists that
-- the record writers of the evaluation programs fill.
CREATE TABLE DbInfo (Id INTEGER PRIMARY KEY AUTOINCREMENT, Version TEXT NOT NULL);
INSERT INTO DbInfo (Version) VALUES ('1.0');

CREATE TABLE TradeListInfo (Id INTEGER PRIMARY KEY AUTOINCREMENT, tradeId INTEGER, strCode TEXT,
  StartTime TEXT, EndTime TEXT, CreateTradeTime TEXT, HisOrReal INTEGER, OptionId INTEGER);
CREATE TABLE TradeCode (Id INTEGER PRIMARY KEY AUTOINCREMENT, tradeId INTEGER, strCode TEXT);

CREATE TABLE ModalOption (Id INTEGER PRIMARY KEY AUTOINCREMENT, TradeEnv INTEGER,
  strCode TEXT, strCodeName TEXT, strPolicyModel TEXT, nCycle INTEGER, hrType INTEGER, emCycleType INTEGER,
  emTradeMode INTEGER, emBuyType INTEGER, nBuyNum INTEGER, dAddPrice INTEGER, nCancelOrder INTEGER,
  emRepeat INTEGER, nRepeatNum INTEGER, nMaxPosition INTEGER, startTime REAL, isSetData INTEGER,
  tradeDate1 REAL, tradeDate2 REAL, isSetTradeTime INTEGER, tradeTime1 REAL, tradeTime2 REAL,
  isSetFilterTime1 INTEGER, filterTime1 REAL, filterTime2 REAL, isSetFilterTime2 INTEGER, filterTime3 REAL,
  filterTime4 REAL, isSetFilterTime3 INTEGER, filterTime5 REAL, filterTime6 REAL, isCloseEveryDay INTEGER,
  sellTime REAL, isCloseEndDay INTEGER, endCloseTime REAL, nDevPriceRatio INTEGER,
  ModalLongPosition INTEGER DEFAULT 0, ModalShortPosition INTEGER DEFAULT 0, ModalTotalPosition INTEGER DEFAULT 0,
  ModalLongPositionAvgPrice REAL DEFAULT 0, ModalShortPositionAvgPrice REAL DEFAULT 0,
  nSameDirectionPosition INTEGER, nLogicLongPosition INTEGER DEFAULT 0, nLogicShortPosition INTEGER DEFAULT 0,
  dLogicLongPositionAvgPrice REAL DEFAULT 0, dLogicShortPositionAvgPrice REAL DEFAULT 0);
CREATE INDEX ModalOptionByStart ON ModalOption (TradeEnv, startTime);

-- Trade, order and option lists of the three environments.
CREATE TABLE HisTradeListPlayBack (Id INTEGER PRIMARY KEY AUTOINCREMENT, tradeId INTEGER, Data TEXT);
CREATE TABLE SimTradeList (Id INTEGER PRIMARY KEY AUTOINCREMENT, tradeId INTEGER, Data TEXT);
CREATE TABLE RealTradeList (Id INTEGER PRIMARY KEY AUTOINCREMENT, tradeId INTEGER, Data TEXT);
CREATE TABLE HisEntrustList (Id INTEGER PRIMARY KEY AUTOINCREMENT, tradeId INTEGER, Data TEXT);
CREATE TABLE SimEntrustList (Id INTEGER PRIMARY KEY AUTOINCREMENT, tradeId INTEGER, Data TEXT);
CREATE TABLE RealEntrustList (Id INTEGER PRIMARY KEY AUTOINCREMENT, tradeId INTEGER, Data TEXT);
CREATE TABLE HisOptionList (Id INTEGER PRIMARY KEY AUTOINCREMENT, tradeId INTEGER, Data TEXT);
CREATE TABLE SimOptionList (Id INTEGER PRIMARY KEY AUTOINCREMENT, tradeId INTEGER, Data TEXT);
CREATE TABLE RealOptionList (Id INTEGER PRIMARY KEY AUTOINCREMENT, tradeId INTEGER, Data TEXT);
