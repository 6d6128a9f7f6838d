-- Benchmark installation, one tenant schema (SQLite; the same rows are copied
-- to PostgreSQL). Parameters, set by the caller with .parameter:
--   @persons    persons, one per badge of the tenant (numbers 0000001 ...)
--   @calendars  holiday calendars
-- Dates are written as 'YYYY-MM-DD', times as 'YYYY-MM-DD HH:MM:SS'.
PRAGMA journal_mode=OFF;
PRAGMA synchronous=OFF;

CREATE TEMP TABLE seq AS
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < max(@persons, 1000))
  SELECT i FROM n;
CREATE TEMP TABLE person AS SELECT i, printf('%07d', i) AS pnr FROM seq WHERE i <= @persons;
-- Days from 16 months ago to four months ahead, with the ISO weekday.
CREATE TEMP TABLE days AS
  WITH RECURSIVE d(n) AS (SELECT -500 UNION ALL SELECT n + 1 FROM d WHERE n < 120)
  SELECT n, date('now', 'localtime', n || ' days') AS day,
         (CAST(strftime('%w', 'now', 'localtime', n || ' days') AS INTEGER) + 6) % 7 + 1 AS wd
  FROM d;

INSERT INTO QVS300PNR (PNRNUM, PNRNAM, PNRSPR, PNRMTA, PNRSAL)
  SELECT pnr, CASE i % 4 WHEN 0 THEN 'Müller, Jürgen ' WHEN 1 THEN 'Berger, Anna ' WHEN 2 THEN 'Yilmaz, Mehmet '
                         ELSE 'Nowak, Zoë ' END || i,
         CASE WHEN i % 10 = 0 THEN 'E' ELSE 'D' END, '01', CASE i % 2 WHEN 0 THEN 'Herr' ELSE 'Frau' END
    FROM person;
INSERT INTO QVS310BSV (BSVPNR, BSVMAP, BSVGVO, BSVGBI)
  SELECT pnr, CASE WHEN i % 11 = 0 THEN NULL ELSE i % 3 END, date('now', 'localtime', '-2 years'), NULL FROM person;
INSERT INTO PERSONALSTAMM (PSTPNRNUM, PSTZUOKST, PSTBSVKAL)
  SELECT pnr, 'KS' || printf('%04d', i % 500), CAST(1 + i % 5 AS TEXT) FROM person;
INSERT INTO O1003KSTSTELLE (KSTNUM, KSTTXT, KSTERF, KSTAPZ, KSTSTA)
  SELECT 'KS' || printf('%04d', i - 1), 'Kostenstelle ' || (i - 1), 'admin', i % 60,
         CASE WHEN i % 50 = 0 THEN 8 WHEN i % 7 = 0 THEN NULL ELSE 0 END
    FROM seq WHERE i <= 510;

-- Day types and holidays: twelve holidays a year, two of them half days, for
-- last year, this year and next year in every calendar; working days of this
-- year in every calendar as well.
INSERT INTO QVS132TT2 (TT2NUM, TT2TXT, TT2KRT, TT2FTG) VALUES
  (1, 'Arbeitstag', 'A', 0), (2, 'Samstag', 'S', 0), (3, 'Sonntag', 'O', 0),
  (7, 'Feiertag', 'F', 1), (8, 'Halber Feiertag', 'H', 1);
CREATE TEMP TABLE holiday (md TEXT, ttp INTEGER);
INSERT INTO holiday VALUES ('01-01', 7), ('01-06', 7), ('05-01', 7), ('05-29', 7), ('06-09', 7), ('06-19', 7),
  ('08-15', 7), ('10-03', 7), ('11-01', 7), ('12-24', 8), ('12-25', 7), ('12-31', 8);
INSERT INTO QVS133KA2 (KA2NUM, KA2DTM, KA2TTP)
  SELECT c.i, (CAST(strftime('%Y', 'now', 'localtime') AS INTEGER) + y.i - 2) || '-' || md, ttp
    FROM seq c, seq y, holiday WHERE c.i <= @calendars AND y.i <= 3;
INSERT INTO QVS133KA2 (KA2NUM, KA2DTM, KA2TTP)
  SELECT c.i, day, 1 FROM seq c, days WHERE c.i <= @calendars AND wd <= 5 AND n BETWEEN -60 AND 60;
INSERT INTO QVS122DI2 (DI2KEY, DI2FNA, DI2SPR, DI2TXT) VALUES
  ('7#', 'TT2TXT', 1, 'Public holiday'), ('8#', 'TT2TXT', 1, 'Half holiday'),
  ('7#', 'TT2TXT', 2, 'Jour férié'), ('8#', 'TT2TXT', 2, 'Demi-journée fériée');

-- Function codes 1..40; every tenth is not exported, every 13th has no short text.
INSERT INTO QVS131FCD (FCDNUM, FCDKRT, FCDTXT, FCDTYP, FCDFCD, FCDMAP)
  SELECT i, CASE WHEN i % 13 = 0 THEN NULL ELSE char(64 + i % 26) END, 'Fehlzeit ' || i,
         CASE WHEN i % 3 = 0 THEN 'D' ELSE 'A' END, CASE WHEN i % 6 = 0 THEN NULL ELSE CAST(10 + i AS TEXT) END,
         CASE WHEN i % 10 = 0 THEN 0 ELSE 1 END
    FROM seq WHERE i <= 40;

-- Assignments and working-time models: full time, no target, half time.
INSERT INTO QVS311ZUO (ZUOPNR, ZUOABT, ZUOGVO, ZUOGBI)
  SELECT pnr, 'Abteilung ' || (i % 30), date('now', 'localtime', '-3 years'), NULL FROM person;
INSERT INTO QVS140AZV (AZVNUM, AZVGVO, AZVGBI, AZVSOL) VALUES
  (1, date('now', 'localtime', '-5 years'), NULL, 480),
  (2, date('now', 'localtime', '-5 years'), NULL, 0),
  (3, date('now', 'localtime', '-5 years'), NULL, 240);

-- Absences: fourteen per person over the last 15 months, one to five days
-- each, with mixed states and function codes.
CREATE TEMP TABLE gen (gk INTEGER, g INTEGER);
INSERT INTO gen VALUES (0, 2), (1, 3), (2, 5), (3, 7), (4, 9), (5, 10), (6, 1), (7, 4), (8, 12), (9, 14);
CREATE TEMP TABLE absence AS
  SELECT p.i, p.pnr, a.i - 1 AS k,
         date('now', 'localtime', 'start of month', '-15 months', '+' || ((a.i - 1) * 33 + p.i % 29) || ' days') AS von,
         (p.i + a.i) % 5 AS len
    FROM person p, seq a WHERE a.i <= 14;
INSERT INTO QVS382BVF (BVFPNR, BVFGEN, BVFVON, BVFBIS, BVFFC1, BVFKST, BVFUH1)
  SELECT pnr, g, von, date(von, '+' || len || ' days'), 1 + (i * 3 + k) % 40, 'KS' || printf('%04d', i % 500),
         CASE WHEN k % 3 = 0 THEN '2000-01-01 0' || (6 + i % 4) || ':' || printf('%02d', i % 60) || ':00' END
    FROM absence, gen WHERE gk = (i + 3 * k) % 10;

-- Day records on every working day from 15 months ago to yesterday; every
-- tenth person works half time, Fridays of every seventh have no target.
INSERT INTO QVS329ZTG (ZTGPNR, ZTGVON, ZTGAZT)
  SELECT pnr, day, CASE WHEN i % 10 = 0 THEN 3 WHEN i % 7 = 0 AND wd = 5 THEN 2 ELSE 1 END
    FROM person, days
   WHERE wd <= 5 AND day >= date('now', 'localtime', 'start of month', '-15 months') AND n < 0;

-- Balances: holiday carry-over this year and last year, monthly holiday
-- days, shift-free time of the last ten days for every third person, day
-- balances of the last 60 days, traffic-light account weekly.
INSERT INTO QVS332URV (URVPNR, URVJHR, URVVJR, URVGUR, URVVTG)
  SELECT pnr, strftime('%Y', 'now', 'localtime', '-1 years'), (i % 10) * 0.5, 25 + i % 6, (i % 4) * 0.5 FROM person
  UNION ALL
  SELECT pnr, strftime('%Y', 'now', 'localtime'), (i % 10) * 0.5, 25 + i % 6, (i % 4) * 0.5 FROM person;
INSERT INTO QVS332UTG (UTGPNR, UTGDTM, UTGGUT, UTGVTG, UTGRTG)
  SELECT pnr, date('now', 'localtime', 'start of month', '-' || (m - 1) || ' months'), 25 + i % 6, m % 4,
         20 - m % 10 + 0.5
    FROM person, (SELECT i AS m FROM seq WHERE i <= 15);
INSERT INTO QVS332SFZ (SFZPNR, SFZDTM, SFZANS, SFZGEN, SFZRST, SFZVPL, SFZANT)
  SELECT pnr, date('now', 'localtime', '-' || d || ' days'), 6, d % 3, 4, 1, 0.5
    FROM person, (SELECT i AS d FROM seq WHERE i <= 10) WHERE i % 3 = 0;
INSERT INTO QVS332SFV (SFVPNR, SFVJHR, SFVVTG)
  SELECT pnr, strftime('%Y', 'now', 'localtime', '-' || (y - 1) || ' years'), 1.5 * y
    FROM person, (SELECT i AS y FROM seq WHERE i <= 2) WHERE i % 3 = 0;
INSERT INTO QVS320TGB (TGBPNR, TGBDTM, TGBZTR, TGBSA1, TGBVT1, TGBSA2, TGBVT2, TGBSA3, TGBVT3,
                       TGBSA4, TGBVT4, TGBSA5, TGBVT5, TGBSA6, TGBVT6, TGBSA7, TGBVT7)
  SELECT pnr, day, 1, (i + n) % 240 - 120, 0, (i * 7 + n) % 3000 - 1500, n % 15, (i % 90) - 45, 0,
         480, 0, 0, 0, i % 120, 0, 0, 0
    FROM person, days WHERE wd <= 5 AND n BETWEEN -60 AND -1;
INSERT INTO QVS327TAG (TAGPNR, TAGTAG, TAGAKP)
  SELECT pnr, day, 1 + (i + n) % 3 FROM person, days WHERE wd = 5 AND n BETWEEN -105 AND -1;
