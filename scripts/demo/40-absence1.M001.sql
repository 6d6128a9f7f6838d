-- Cost centres, holidays with an English translation, function codes.
INSERT INTO O1003KSTSTELLE (KSTNUM, KSTTXT, KSTERF, KSTAPZ, KSTSTA) VALUES
  ('1000', 'Verwaltung', 'admin', 12, NULL),
  ('2000', 'Produktion', 'admin', 48, 0),
  ('3000', 'Lager', 'admin', NULL, 0),
  ('9000', 'Aufgeloest', 'admin', 0, 8);

INSERT INTO QVS132TT2 (TT2NUM, TT2TXT, TT2KRT, TT2FTG) VALUES
  (1, 'Arbeitstag', 'A', 0),
  (7, 'Feiertag', 'F', 1),
  (8, 'Halber Feiertag', 'H', 1);
INSERT INTO QVS133KA2 (KA2NUM, KA2DTM, KA2TTP) VALUES
  (1, date('now', 'start of year', '-1 year'), 7),
  (1, date('now', 'start of year', '+4 months'), 7),
  (1, date('now', 'start of year', '+11 months', '+23 days'), 8),
  (1, date('now', 'start of year', '+1 year'), 7),
  (1, date('now', 'start of year', '+1 month'), 1),
  (2, date('now', 'start of year', '+11 months', '+23 days'), 7);
INSERT INTO QVS122DI2 (DI2KEY, DI2FNA, DI2SPR, DI2TXT) VALUES
  ('7#', 'TT2TXT', 1, 'Public holiday'),
  ('8#', 'TT2TXT', 1, 'Half holiday');

INSERT INTO QVS131FCD (FCDNUM, FCDKRT, FCDTXT, FCDTYP, FCDFCD, FCDMAP)
  SELECT 1, 'UR', 'Urlaub', 'A', '10', 1
  WHERE NOT EXISTS (SELECT 1 FROM QVS131FCD WHERE FCDNUM = 1);
INSERT INTO QVS131FCD (FCDNUM, FCDKRT, FCDTXT, FCDTYP, FCDFCD, FCDMAP)
  SELECT 2, 'KR', 'Krankheit', 'A', NULL, 1
  WHERE NOT EXISTS (SELECT 1 FROM QVS131FCD WHERE FCDNUM = 2);
INSERT INTO QVS131FCD (FCDNUM, FCDKRT, FCDTXT, FCDTYP, FCDFCD, FCDMAP)
  SELECT 3, 'DR', 'Dienstreise', 'D', '0', 1
  WHERE NOT EXISTS (SELECT 1 FROM QVS131FCD WHERE FCDNUM = 3);
INSERT INTO QVS131FCD (FCDNUM, FCDKRT, FCDTXT, FCDTYP, FCDFCD, FCDMAP)
  SELECT 9, 'IN', 'Intern', 'X', '99', 0
  WHERE NOT EXISTS (SELECT 1 FROM QVS131FCD WHERE FCDNUM = 9);
