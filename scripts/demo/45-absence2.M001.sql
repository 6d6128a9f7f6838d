-- Absences of tenant 1 with their function codes, the persons' assignments,
-- a working-time model with a target time and day records on the working days
-- of the past month.
INSERT INTO QVS131FCD (FCDNUM, FCDKRT, FCDTXT, FCDTYP, FCDFCD, FCDMAP) VALUES (71, 'U', 'Urlaub', 'A', 'U1', 1);
INSERT INTO QVS131FCD (FCDNUM, FCDKRT, FCDTXT, FCDTYP, FCDFCD, FCDMAP) VALUES (72, 'K', 'Krankheit', 'A', 'K1', 1);
INSERT INTO QVS131FCD (FCDNUM, FCDKRT, FCDTXT, FCDTYP, FCDFCD, FCDMAP) VALUES (73, 'D', 'Dienstreise', 'A', 'D1', 1);

INSERT INTO QVS311ZUO (ZUOPNR, ZUOABT, ZUOGVO, ZUOGBI) VALUES ('1001', 'Verwaltung', date('now', 'localtime', '-3 years'), NULL);
INSERT INTO QVS311ZUO (ZUOPNR, ZUOABT, ZUOGVO, ZUOGBI) VALUES ('1002', 'Produktion', date('now', 'localtime', '-3 years'), NULL);

INSERT INTO QVS140AZV (AZVNUM, AZVGVO, AZVGBI, AZVSOL) VALUES (1, date('now', 'localtime', '-3 years'), NULL, 480);

WITH RECURSIVE back(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM back WHERE n < 30)
INSERT INTO QVS329ZTG (ZTGPNR, ZTGVON, ZTGAZT)
SELECT p.pnr, date('now', 'localtime', '-' || n || ' days'), 1
  FROM back, (SELECT '1001' AS pnr UNION ALL SELECT '1002') p
 WHERE strftime('%w', date('now', 'localtime', '-' || n || ' days')) NOT IN ('0', '6');

INSERT INTO QVS382BVF (BVFPNR, BVFGEN, BVFVON, BVFBIS, BVFFC1, BVFKST, BVFUH1)
  VALUES ('1001', 5, date('now', 'localtime', '-10 days'), date('now', 'localtime', '-6 days'), 71, '1000', '2000-01-01 08:00:00');
INSERT INTO QVS382BVF (BVFPNR, BVFGEN, BVFVON, BVFBIS, BVFFC1, BVFKST, BVFUH1)
  VALUES ('1001', 10, date('now', 'localtime', '-3 days'), date('now', 'localtime', '-2 days'), 72, '1000', NULL);
INSERT INTO QVS382BVF (BVFPNR, BVFGEN, BVFVON, BVFBIS, BVFFC1, BVFKST, BVFUH1)
  VALUES ('1002', 7, date('now', 'localtime', '-15 days'), date('now', 'localtime', '-14 days'), 73, '2000', '2000-01-01 06:30:00');
INSERT INTO QVS382BVF (BVFPNR, BVFGEN, BVFVON, BVFBIS, BVFFC1, BVFKST, BVFUH1)
  VALUES ('1002', 2, date('now', 'localtime', '-14 months'), date('now', 'localtime', '-14 months', '+4 days'), 71, '2000', NULL);
