-- Demo access control: two control areas with readers on two terminals,
-- authorisation entries for the badge classes 100 and 200, time zones and a
-- calendar from a week ago to five weeks ahead with ISO weekday numbers.
INSERT INTO QVS402ZKO (ZKONUM, ZKOKAL, ZKOTFS, ZKOSTA) VALUES
  ('ZK1', 1, '100', 0),
  ('ZK2', 1, '200', 0);

INSERT INTO QVS401ZLS (ZLSTRM, ZLSLES, ZLSZKO, ZLSTFR, ZLSSTA) VALUES
  ('TERM01', 1, 'ZK1', NULL, 0),
  ('TERM01', 2, 'ZK1', NULL, 0),
  ('TERM02', 1, 'ZK2', NULL, 0),
  ('TERM02', 3, 'ZK2', '100', 0);

-- Time zones in minutes after midnight: early, core and late shift, weekend.
INSERT INTO QVS402ZUZ (ZUZNUM, ZUZVON, ZUZBIS, ZUZSTA) VALUES
  ('1', 360, 840, 0),
  ('2', 480, 1020, 0),
  ('3', 840, 1320, 0),
  ('4', 480, 720, 0);

-- Day types: 1 Monday to Friday, 2 Saturday, 3 Sunday (no access).
INSERT INTO QVS404ZBR (ZBRZBK, ZBRZKO, ZBRZZZ, ZBRTTP, ZBRZTB, ZBRSTA) VALUES
  ('100', 'ZK1', '1', 1, 1, 0),
  ('100', 'ZK1', '3', 1, 1, 0),
  ('100', 'ZK1', '4', 2, 0, 0),
  ('200', 'ZK2', '2', 1, 1, 0),
  ('200', 'ZK2', '4', 2, NULL, 0),
  ('100', 'ZK2', '1', 1, 0, 0);

INSERT INTO QVS133KAL (KALNUM, KALDTM, KALTTP)
  WITH RECURSIVE d(n) AS (SELECT -7 UNION ALL SELECT n + 1 FROM d WHERE n < 35)
  SELECT 1, date('now', 'localtime', n || ' days'),
         CASE strftime('%w', 'now', 'localtime', n || ' days') WHEN '6' THEN 2 WHEN '0' THEN 3 ELSE 1 END
  FROM d;

INSERT INTO QVS133BAK (BAKDTM, BAKWTG)
  WITH RECURSIVE d(n) AS (SELECT -7 UNION ALL SELECT n + 1 FROM d WHERE n < 35)
  SELECT date('now', 'localtime', n || ' days'),
         (CAST(strftime('%w', 'now', 'localtime', n || ' days') AS INTEGER) + 6) % 7 + 1
  FROM d;
