-- Demo tenant 2: balances of person 2001.
INSERT INTO QVS332URV (URVPNR, URVJHR, URVVJR, URVGUR, URVVTG)
  VALUES ('2001', strftime('%Y', 'now', 'localtime'), 2, 25, 0);

INSERT INTO QVS332UTG (UTGPNR, UTGDTM, UTGGUT, UTGVTG, UTGRTG)
  VALUES ('2001', date('now', 'localtime'), 5, 2, 20);

INSERT INTO QVS320TGB (TGBPNR, TGBDTM, TGBZTR, TGBSA1, TGBVT1, TGBSA2, TGBVT2, TGBSA3, TGBVT3,
                       TGBSA4, TGBVT4, TGBSA5, TGBVT5, TGBSA6, TGBVT6, TGBSA7, TGBVT7)
  VALUES ('2001', date('now', 'localtime', '-1 day'), 1, 60, 5, 745, 0, -15, 0,
          465, 0, 0, 0, 0, 0, 0, 0);

INSERT INTO QVS327TAG (TAGPNR, TAGTAG, TAGAKP) VALUES ('2001', date('now', 'localtime', '-1 day'), 2);
