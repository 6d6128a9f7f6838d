-- Calendar days of the past month (yesterday back to 30 days ago), with the
-- weekday (0 Sunday to 6 Saturday).
WITH RECURSIVE back(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM back WHERE n < 30)
INSERT INTO QVS133BAK (BAKDTM, BAKWTG)
SELECT date('now', 'localtime', '-' || n || ' days'),
       CAST(strftime('%w', date('now', 'localtime', '-' || n || ' days')) AS INTEGER)
  FROM back;
