-- Benchmark installation, system schema QVSYSTEM (SQLite; the same rows are
-- copied to PostgreSQL). Parameters, set by the caller with .parameter:
--   @badges   badges of tenant 1 (schema M001)
--   @badges2  badges of tenant 2 (schema M002)
--   @readers  readers; two or three per terminal, ten per control area
-- Dates are written as 'YYYY-MM-DD', times as 'YYYY-MM-DD HH:MM:SS', relative
-- to today, so that the windows of every file type find rows.
PRAGMA journal_mode=OFF;
PRAGMA synchronous=OFF;

CREATE TEMP TABLE seq AS
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < max(@badges, @badges2, @readers, 1000))
  SELECT i FROM n;
-- Days from 16 months ago to four months ahead, with the ISO weekday.
CREATE TEMP TABLE days AS
  WITH RECURSIVE d(n) AS (SELECT -500 UNION ALL SELECT n + 1 FROM d WHERE n < 120)
  SELECT n, date('now', 'localtime', n || ' days') AS day,
         (CAST(strftime('%w', 'now', 'localtime', n || ' days') AS INTEGER) + 6) % 7 + 1 AS wd
  FROM d;

INSERT INTO QVS110LIZ (LIZPRD, LIZVER) VALUES ('5821-004-01', '05.90');
INSERT INTO QVS112MND (MNDLIZ, MNDNUM, MNDNA1, MNDSTA, MNDDAT, MNDERF, MNDSCH, MNDSTO, MNDKON) VALUES
  ('L0001', '1', 'Werk Nord', '0', datetime('now', 'localtime', '-40 days'), 'admin', 'M001', '1000', 0),
  ('L0002', '2', 'Werk Süd', '0', datetime('now', 'localtime', '-12 days'), 'admin', 'M002', '2000', 0),
  ('L0003', '3', 'Stillgelegt', '9', '2020-01-31 12:00:00', 'admin', NULL, '1000', 1);

-- Badges: one per person; every 2000th has expired, every 7th ends in the future.
CREATE TEMP TABLE badge AS
  SELECT 'A' || printf('%07d', i) AS num, printf('%07d', i) AS pnr, i, '1' AS mnd, 'L0001' AS liz, '1000' AS sto
    FROM seq WHERE i <= @badges
  UNION ALL
  SELECT 'B' || printf('%07d', i), printf('%07d', i), i, '2', 'L0002', '2000' FROM seq WHERE i <= @badges2;
INSERT INTO QVS301ASW (ASWNUM, ASWPNR, ASWGVO, ASWGBI, ASWBKL, ASWPIN, ASWGRP, ASWLIZ, ASWMND,
                       ASWATP, ASWAAN, ASWSTA, ASWDAT, ASWERF)
  SELECT num, pnr, date('now', 'localtime', '-' || (200 + i % 1500) || ' days'),
         CASE WHEN i % 2000 = 0 THEN date('now', 'localtime', '-' || (1 + i % 30) || ' days')
              WHEN i % 7 = 0 THEN date('now', 'localtime', '+' || (30 + i % 700) || ' days') END,
         'K' || printf('%02d', 1 + i % 40), printf('%04d', i * 7919 % 10000), 'G' || (i % 5), liz, mnd,
         '01', CASE WHEN i % 9 = 0 THEN 'Ersatzausweis' ELSE 'Hauptausweis' END, '0',
         datetime('now', 'localtime', '-' || (i % 400) || ' days', '+' || (i % 86400) || ' seconds'), 'admin'
    FROM badge;
INSERT INTO QVS113AWV (AWVNUM, AWVSTO, AWVCOD) SELECT num, sto, 'C' || (i % 3) FROM badge;
-- Authorisation classes of the badges: the badge's own class, every second
-- badge a second one for a year, every tenth an expired third one.
INSERT INTO QVS301BKL (BKLASW, BKLBKL, BKLLIZ, BKLMND, BKLSTM, BKLGVO, BKLGBI)
  SELECT num, 'K' || printf('%02d', 1 + i % 40), liz, mnd, 'J', date('now', 'localtime', '-' || (200 + i % 1500) || ' days'), NULL
    FROM badge
  UNION ALL
  SELECT num, 'K' || printf('%02d', 1 + (i * 7 + 3) % 40), liz, mnd, 'N', date('now', 'localtime', '-1 month'),
         date('now', 'localtime', '+1 year')
    FROM badge WHERE i % 2 = 0
  UNION ALL
  SELECT num, 'K' || printf('%02d', 1 + (i * 11 + 5) % 40), liz, mnd, 'J', date('now', 'localtime', '-2 years'),
         date('now', 'localtime', '-1 month')
    FROM badge WHERE i % 10 = 0;

-- Control areas: 100, on five calendars, each with a weekly plan class T01..T20;
-- every 50th is dissolved.
INSERT INTO QVS402ZKO (ZKONUM, ZKOKAL, ZKOTFS, ZKOSTA)
  SELECT 'Z' || printf('%03d', i), 1 + i % 5, 'T' || printf('%02d', 1 + i % 20), CASE WHEN i % 50 = 0 THEN 8 ELSE 0 END
    FROM seq WHERE i <= 100;
-- Readers: two or three per terminal, the terminal's readers in one control area;
-- every tenth reader has its own weekly plan, every 100th is out of service.
CREATE TEMP TABLE reader AS
  SELECT i, 1 + ((i - 1) * 2) / 5 AS trm FROM seq WHERE i <= @readers;
INSERT INTO QVS401ZLS (ZLSTRM, ZLSLES, ZLSZKO, ZLSTFR, ZLSSTA)
  SELECT 'TRM' || printf('%04d', trm), row_number() OVER (PARTITION BY trm ORDER BY i),
         'Z' || printf('%03d', 1 + (trm - 1) % 100),
         CASE WHEN i % 10 = 0 THEN 'T' || printf('%02d', 1 + i % 20) END,
         CASE WHEN i % 100 = 0 THEN 4 ELSE 0 END
    FROM reader;
INSERT INTO QVS1140TRM (TRMNAM, TRMSPR)
  SELECT DISTINCT 'TRM' || printf('%04d', trm), trm % 3 FROM reader;

-- Time zones 1..60, in minutes after midnight; every fourth has a second
-- interval (split shift), every 30th an interval out of service.
INSERT INTO QVS402ZUZ (ZUZNUM, ZUZVON, ZUZBIS, ZUZSTA)
  SELECT CAST(i AS TEXT), 300 + (i % 12) * 30, 720 + (i % 10) * 45, 0 FROM seq WHERE i <= 60
  UNION ALL
  SELECT CAST(i AS TEXT), 780 + (i % 6) * 15, 1080 + (i % 8) * 30, CASE WHEN i % 30 = 0 THEN 8 ELSE 0 END
    FROM seq WHERE i <= 60 AND (i % 4 = 0 OR i % 30 = 0);

-- Authorisation entries: each badge class reaches 15 control areas with two
-- weekday zones, a Saturday and a Sunday zone.
CREATE TEMP TABLE classarea AS
  SELECT k.i AS k, 'K' || printf('%02d', k.i) AS cls, 'Z' || printf('%03d', 1 + (k.i * 7 + j.i * 13) % 100) AS area, j.i AS j
    FROM seq k, seq j WHERE k.i <= 40 AND j.i <= 15;
INSERT INTO QVS404ZBR (ZBRZBK, ZBRZKO, ZBRZZZ, ZBRTTP, ZBRZTB, ZBRSTA)
  SELECT cls, area, CAST(1 + (k + j) % 60 AS TEXT), 1, 1, 0 FROM classarea
  UNION ALL SELECT cls, area, CAST(1 + (k + j + 17) % 60 AS TEXT), 1, 0, 0 FROM classarea
  UNION ALL SELECT cls, area, CAST(1 + (k + j + 29) % 60 AS TEXT), 2, NULL, 0 FROM classarea
  UNION ALL SELECT cls, area, CAST(1 + (k + j + 41) % 60 AS TEXT), 3, 0, CASE WHEN j = 15 THEN 4 ELSE 0 END FROM classarea;
-- Weekly plans T01..T20 of the readers: three weekday zones, two on
-- Saturday, one on Sunday.
INSERT INTO QVS404ZBR (ZBRZBK, ZBRZKO, ZBRZZZ, ZBRTTP, ZBRZTB, ZBRSTA)
  SELECT 'T' || printf('%02d', p.i), NULL, CAST(1 + (p.i * 3 + z.i) % 60 AS TEXT),
         CASE WHEN z.i <= 3 THEN 1 WHEN z.i <= 5 THEN 2 ELSE 3 END, 1, 0
    FROM seq p, seq z WHERE p.i <= 20 AND z.i <= 6;

-- Calendars 1..5 from a month ago to two months ahead (day type 1 Monday to
-- Friday, 2 Saturday, 3 Sunday); the calendar of weekdays for every day.
INSERT INTO QVS133KAL (KALNUM, KALDTM, KALTTP)
  SELECT c.i, day, CASE wd WHEN 6 THEN 2 WHEN 7 THEN 3 ELSE 1 END
    FROM seq c, days WHERE c.i <= 5 AND n BETWEEN -30 AND 60;
INSERT INTO QVS133BAK (BAKDTM, BAKWTG) SELECT day, wd FROM days;

-- Download jobs: one badge, and ten badges.
INSERT INTO QVSASWDNL (DNLKEY, DNLLFD, DNLMND, DNLLIZ, DNLASW, DNLKZE, DNLKZU, DNLKMP, DNLBKL, DNLSTA, DNLERF)
  SELECT 'BENCHJOB000001', 1, '1', 'L0001', num, 0, 'N', 'N', NULL, 0, 'admin' FROM badge WHERE mnd = '1' AND i = 2
  UNION ALL
  SELECT 'BENCHJOB000010', i, '1', 'L0001', num, 0, 'N', 'N', NULL, 0, 'admin' FROM badge
   WHERE mnd = '1' AND i BETWEEN 1 AND 10;
