-- "documentary.db": the copy-trading program's database (user/<id>/). Its
-- tables are read by column position: the order of the columns is part of
-- the file.
-- User: one row a followed account; strPwd only ever sealed with the user's key.
CREATE TABLE User (Id INTEGER PRIMARY KEY AUTOINCREMENT, strFutCom TEXT, strId TEXT, strPwd TEXT,
                   emDirection INTEGER, emDtaryPrice INTEGER, emType INTEGER, nJump INTEGER, nHandnum INTEGER,
                   IsPause INTEGER, strStatus TEXT, strCodeList TEXT, nTimesHandnum INTEGER, emOperate INTEGER);
-- Setting: the one row (Id 0) of the follow-order settings.
CREATE TABLE Setting (Id INTEGER PRIMARY KEY, nCancel INTEGER, nRepeatNum INTEGER, emRepeat INTEGER);
INSERT INTO Setting VALUES (0, 3, 0, 4);
-- RevTradeData: the followed trades received; SendTradeData: the follow orders sent.
-- strState: a sent order's outcome.
CREATE TABLE RevTradeData (Id INTEGER PRIMARY KEY AUTOINCREMENT, strUserId TEXT, strCode TEXT, direction INTEGER,
                           strTradeNo TEXT, tradePrice REAL, tradedVolume INTEGER, tradeTime TEXT,
                           strState TEXT DEFAULT '');
CREATE TABLE SendTradeData (Id INTEGER PRIMARY KEY AUTOINCREMENT, strUserId TEXT, strCode TEXT, direction INTEGER,
                            strTradeNo TEXT, tradePrice REAL, tradedVolume INTEGER, tradeTime TEXT,
                            strState TEXT DEFAULT '');
pragma user_version = 3;
