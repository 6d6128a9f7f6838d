-- Cost centres, holidays and function codes of the second tenant.
INSERT INTO O1003KSTSTELLE (KSTNUM, KSTTXT, KSTERF, KSTAPZ, KSTSTA) VALUES
  ('K-10', 'Vertrieb', 'pflege', 5, NULL),
  ('K-20', 'Service', 'pflege', NULL, NULL);

INSERT INTO QVS132TT2 (TT2NUM, TT2TXT, TT2KRT, TT2FTG) VALUES
  (7, 'Feiertag', 'F', 1);
INSERT INTO QVS133KA2 (KA2NUM, KA2DTM, KA2TTP) VALUES
  (1, date('now', 'start of year', '+9 months', '+2 days'), 7),
  (1, date('now', 'start of year', '-2 years'), 7);

INSERT INTO QVS131FCD (FCDNUM, FCDKRT, FCDTXT, FCDTYP, FCDFCD, FCDMAP)
  SELECT 1, 'UR', 'Urlaub', 'A', '10', 1
  WHERE NOT EXISTS (SELECT 1 FROM QVS131FCD WHERE FCDNUM = 1);
INSERT INTO QVS131FCD (FCDNUM, FCDKRT, FCDTXT, FCDTYP, FCDFCD, FCDMAP)
  SELECT 5, 'SU', 'Schulung', 'B', '', 1
  WHERE NOT EXISTS (SELECT 1 FROM QVS131FCD WHERE FCDNUM = 5);
