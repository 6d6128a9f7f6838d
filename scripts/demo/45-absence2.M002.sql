-- Absences of tenant 2 with their function codes, the person's assignment, a
-- working-time model with a target time and day records on the working days
-- of the past month.
INSERT INTO QVS131FCD (FCDNUM, FCDKRT, FCDTXT, FCDTYP, FCDFCD, FCDMAP) VALUES (71, 'U', 'Urlaub', 'A', 'U1', 1);
INSERT INTO QVS131FCD (FCDNUM, FCDKRT, FCDTXT, FCDTYP, FCDFCD, FCDMAP) VALUES (74, 'S', 'Schulung', 'A', 'S1', 1);

INSERT INTO QVS311ZUO (ZUOPNR, ZUOABT, ZUOGVO, ZUOGBI) VALUES ('2001', 'Lager', date('now', 'localtime', '-3 years'), NULL);

INSERT INTO QVS140AZV (AZVNUM, AZVGVO, AZVGBI, AZVSOL) VALUES (1, date('now', 'localtime', '-3 years'), NULL, 450);

WITH RECURSIVE back(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM back WHERE n < 30)
INSERT INTO QVS329ZTG (ZTGPNR, ZTGVON, ZTGAZT)
SELECT '2001', date('now', 'localtime', '-' || n || ' days'), 1
  FROM back
 WHERE strftime('%w', date('now', 'localtime', '-' || n || ' days')) NOT IN ('0', '6');

INSERT INTO QVS382BVF (BVFPNR, BVFGEN, BVFVON, BVFBIS, BVFFC1, BVFKST, BVFUH1)
  VALUES ('2001', 9, date('now', 'localtime', '-8 days'), date('now', 'localtime', '-7 days'), 74, '3000', '2000-01-01 09:15:00');
INSERT INTO QVS382BVF (BVFPNR, BVFGEN, BVFVON, BVFBIS, BVFFC1, BVFKST, BVFUH1)
  VALUES ('2001', 5, date('now', 'localtime', '-20 days'), date('now', 'localtime', '-16 days'), 71, '3000', NULL);
