-- The formula catalogue: "userformula.db" of every user (the user's formulas)
-- and the schema of every catalogue file the foundation creates. Columns are
-- read and inserted by position: keep their order.
create table Function(funcname text, type int, filename text, compiled int, para_type text,
  para_name text, "return" int, displayname text, ret_str text, pre_param text,
  post_param text, sub_type int, isMain int, detailInfo text);
create table SortIndicator(funcname text, sortIndex int);
create table CallRelation(caller text, becalled text);
create table Keyword(name text, code text, type int, en_name text, en_code text);
create table constant(en_name text, cn_name text, type int);
create table Policy(id int, name text, compiled int, script_path text, dll_path text,
  indi_cfg text, has_rule int, rule_cfg text, displayname text, type int, exchange_code text,
  exchange_name text, goods_code text, goods_name text, contract_code text, data_source int,
  avail_cycle text, product_property text, trade_kind text, contract_name text, number text,
  provider text, comment text);
create table FunCall(id int, DisplayName text, c2 text, c3 text, c4 text, c5 text, c6 text);
